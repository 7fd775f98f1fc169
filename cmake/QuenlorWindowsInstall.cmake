# The Windows program folder (the portable component, packed as Quenlor-<version>-win64.zip
# by cpack's ZIP generator): the executables, Qt's DLLs and the plugins the program loads,
# the mingw runtime, Debian's Chinese Qt translations, a qt.conf naming those folders,
# images/, the shipped system.db (QuenlorInstall.cmake) and 使用说明.txt. Every DLL is
# stripped on installation.
# No console window. Qt's entry point for such programs renames main to qMain by a macro,
# which would also rename the main window's class; mingw's start-up calls main itself.
set_target_properties(quenlor PROPERTIES WIN32_EXECUTABLE ON qt_no_entrypoint ON)
# The icon and version details of quenlor.exe, a resource compiled into it.
enable_language(RC)
set(QUENLOR_EXE_ICON "${PROJECT_SOURCE_DIR}/src/ui/resources/quenlor.ico")
configure_file(${PROJECT_SOURCE_DIR}/data/windows/quenlor.rc.in ${PROJECT_BINARY_DIR}/quenlor.rc @ONLY)
target_sources(quenlor PRIVATE ${PROJECT_BINARY_DIR}/quenlor.rc)

if(QUENLOR_WIN_DEPS)
  set(qt "${QUENLOR_WIN_DEPS}")
  set(QUENLOR_WIN_DLLS ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll ${qt}/bin/Qt6Network.dll
    ${QUENLOR_MINGW_RUNTIME_DLLS})
  install(FILES ${QUENLOR_WIN_DLLS} DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES ${qt}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles COMPONENT portable
    EXCLUDE_FROM_ALL)
  install(FILES ${qt}/plugins/imageformats/qico.dll DESTINATION plugins/imageformats COMPONENT portable
    EXCLUDE_FROM_ALL)
  install(FILES ${qt}/translations/qtbase_zh_CN.qm DESTINATION translations COMPONENT portable EXCLUDE_FROM_ALL)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/windows/qt.conf ${PROJECT_SOURCE_DIR}/data/windows/使用说明.txt
  DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(CODE "
  file(GLOB_RECURSE quenlor_dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
  foreach(dll IN LISTS quenlor_dlls)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"cannot strip \${dll}\")
    endif()
  endforeach()" COMPONENT portable EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_FILE_NAME "Quenlor-${PROJECT_VERSION}-win64")
