# The Windows program folder (the portable component, packed as Quenlor-<version>-win64.zip
# by cpack's ZIP generator, and into Quenlor-<version>-win64-setup.exe by
# scripts/package.sh with NSIS): the executables, Qt's DLLs and the plugins the program
# loads, the mingw runtime, Debian's Chinese Qt translations, a qt.conf naming those
# folders, images/, the shipped system.db (QuenlorInstall.cmake), 使用说明.txt, the licence
# and the third-party notices with their licence texts (licenses/). Every DLL is stripped
# on installation.
# No console window. Qt's entry point for such programs renames main to qMain by a macro,
# which would also rename the main window's class; mingw's start-up calls main itself.
set_target_properties(quenlor PROPERTIES WIN32_EXECUTABLE ON qt_no_entrypoint ON)
# The icon, the version details and the application manifest of both programs, a resource
# compiled into each (data/windows/quenlor.rc.in, quenlor.manifest).
enable_language(RC)
set(QUENLOR_EXE_ICON "${PROJECT_SOURCE_DIR}/src/ui/resources/quenlor.ico")
set(QUENLOR_EXE_MANIFEST "${PROJECT_BINARY_DIR}/windows/quenlor.manifest")
set(QUENLOR_COMPANY "Quenlor")
set(QUENLOR_COPYRIGHT "© Quenlor 作者，以 GPL-3.0-or-later 许可发布")
configure_file(${PROJECT_SOURCE_DIR}/data/windows/quenlor.manifest ${QUENLOR_EXE_MANIFEST} @ONLY)
foreach(program quenlor quenlor-cli)
  set(QUENLOR_RC_NAME ${program})
  set(QUENLOR_RC_FILE ${program}.exe)
  if(program STREQUAL "quenlor")
    set(QUENLOR_RC_DESCRIPTION "Quenlor 剪切板捕获")
  else()
    set(QUENLOR_RC_DESCRIPTION "Quenlor 命令行工具")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/quenlor.rc.in ${PROJECT_BINARY_DIR}/windows/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${PROJECT_BINARY_DIR}/windows/${program}.rc)
  # The resource compiler does not see the manifest as an input of its own.
  set_source_files_properties(${PROJECT_BINARY_DIR}/windows/${program}.rc PROPERTIES
    OBJECT_DEPENDS "${QUENLOR_EXE_MANIFEST};${QUENLOR_EXE_ICON}")
endforeach()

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
# The texts users open in Notepad get Windows line ends (CR LF), so that every Notepad shows
# their lines: written into the build folder when a source changes (a re-run of cmake).
function(quenlor_windows_text out)
  set(text "")
  foreach(file IN LISTS ARGN)
    file(READ ${file} part)
    if(NOT text STREQUAL "")
      string(APPEND text "\n")
    endif()
    string(APPEND text "${part}")
  endforeach()
  string(REPLACE "\r\n" "\n" text "${text}")
  # The project's licence lines (tools/add-spdx.sh) are for the sources, not for readers.
  string(REGEX REPLACE "(^|\n)(<!-- )?SPDX-License-Identifier: [^\n]*\n" "\\1" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()
set(quenlor_texts ${PROJECT_BINARY_DIR}/windows/texts)
# 使用说明.txt: the Windows notes of data/windows followed by the user guide docs/使用说明.md.
quenlor_windows_text(${quenlor_texts}/使用说明.txt ${PROJECT_SOURCE_DIR}/data/windows/使用说明.txt
  ${PROJECT_SOURCE_DIR}/docs/使用说明.md)
# The licence and the notices (THIRD-PARTY.md lists them), with the licence texts.
quenlor_windows_text(${quenlor_texts}/LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
quenlor_windows_text(${quenlor_texts}/THIRD-PARTY.txt ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md)
file(GLOB quenlor_licences CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/licenses/*.txt)
set(quenlor_licence_texts)
foreach(file IN LISTS quenlor_licences)
  get_filename_component(name ${file} NAME)
  quenlor_windows_text(${quenlor_texts}/licenses/${name} ${file})
  list(APPEND quenlor_licence_texts ${quenlor_texts}/licenses/${name})
endforeach()
quenlor_windows_text(${quenlor_texts}/licenses/Apache-2.0.txt ${PROJECT_SOURCE_DIR}/src/transform/dict/LICENSE-Apache-2.0)
quenlor_windows_text(${quenlor_texts}/licenses/OpenCC-NOTICE.txt ${PROJECT_SOURCE_DIR}/src/transform/dict/NOTICE)
install(FILES ${PROJECT_SOURCE_DIR}/data/windows/qt.conf ${quenlor_texts}/使用说明.txt ${quenlor_texts}/LICENSE.txt
  ${quenlor_texts}/THIRD-PARTY.txt DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${quenlor_licence_texts} ${quenlor_texts}/licenses/Apache-2.0.txt
  ${quenlor_texts}/licenses/OpenCC-NOTICE.txt DESTINATION licenses COMPONENT portable EXCLUDE_FROM_ALL)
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
