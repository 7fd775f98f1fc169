# Install rules and packages.
#
# `cmake --install` lays the program out under a prefix: bin/quenlor and bin/quenlor-cli,
# share/quenlor/
# (images/ with Template.html, the shipped system.db), the desktop entry, hicolor icons,
# the AppStream metadata, the manual pages of quenlor and quenlor-cli, and in
# share/doc/quenlor the copyright file, the changelog and the user guide 使用说明.md (with
# Debian's lintian overrides for the .deb). The program recognises that layout
# and keeps its data in the user's data folder (src/base/datafolder.h), so the folder
# names are fixed here rather than taken from GNUInstallDirs.
#
# The portable archive holds the program folder instead (executables, images/, system.db
# side by side): its rules belong to the component
# "portable", which only the archive installs.
set(QUENLOR_APP_ID org.quenlor.Quenlor)
set(QUENLOR_ICON_SIZES 16 22 24 32 48 64 128 256)

set(QUENLOR_SCREENSHOT_URL "https://quenlor.example.org/screenshots" CACHE STRING
  "Where the AppStream metadata finds the README's screenshots (docs/*.png)")

# The manual page of quenlor-cli, from its own --help texts (a cross build cannot run it).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(QUENLOR_MANPAGE ${PROJECT_BINARY_DIR}/man/quenlor-cli.1.gz)
  add_custom_command(
    OUTPUT ${QUENLOR_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make-manpage.py $<TARGET_FILE:quenlor-cli> ${QUENLOR_MANPAGE}
    DEPENDS quenlor-cli ${PROJECT_SOURCE_DIR}/tools/make-manpage.py
    COMMENT "Writing the manual page of quenlor-cli from its --help texts"
    VERBATIM)
  # The manual page of quenlor and the Debian changelog, compressed as Debian wants them
  # (gzip -9, no name or time stamp in the header, so the same text gives the same bytes).
  set(QUENLOR_GZIPPED ${PROJECT_BINARY_DIR}/man/quenlor.1.gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  set(quenlor_gzip_sources ${PROJECT_SOURCE_DIR}/data/man/quenlor.1 ${PROJECT_SOURCE_DIR}/data/debian/changelog)
  foreach(out source IN ZIP_LISTS QUENLOR_GZIPPED quenlor_gzip_sources)
    add_custom_command(
      OUTPUT ${out}
      COMMAND Python3::Interpreter -c
        "import gzip, sys; d = open(sys.argv[1], 'rb').read(); f = open(sys.argv[2], 'wb'); g = gzip.GzipFile('', 'wb', 9, f, 0); g.write(d); g.close(); f.close()"
        ${source} ${out}
      DEPENDS ${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
  endforeach()
  add_custom_target(quenlor_manpage ALL DEPENDS ${QUENLOR_MANPAGE} ${QUENLOR_GZIPPED})
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/metainfo/${QUENLOR_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${QUENLOR_APP_ID}.metainfo.xml @ONLY)

# Installed layout.
install(TARGETS quenlor quenlor-cli RUNTIME DESTINATION bin COMPONENT system)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/images/ DESTINATION share/quenlor/images COMPONENT system
  PATTERN ORIGIN.md EXCLUDE PATTERN .gitkeep EXCLUDE)
install(FILES ${QUENLOR_PRESET_DB} DESTINATION share/quenlor COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${QUENLOR_APP_ID}.desktop DESTINATION share/applications
  COMPONENT system)
foreach(size ${QUENLOR_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/${QUENLOR_APP_ID}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT system)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/${QUENLOR_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT system)
if(QUENLOR_MANPAGE)
  install(FILES ${QUENLOR_MANPAGE} ${PROJECT_BINARY_DIR}/man/quenlor.1.gz DESTINATION share/man/man1 COMPONENT system)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION share/doc/quenlor COMPONENT system)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${PROJECT_SOURCE_DIR}/docs/使用说明.md
  DESTINATION share/doc/quenlor COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides DESTINATION share/lintian/overrides
  RENAME quenlor COMPONENT system)
# Debian strips what dh_strip strips: besides the symbols, the compiler's .comment section.
if(NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB quenlor_programs \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/quenlor*\")
      foreach(program IN LISTS quenlor_programs)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note \"\${program}\"
          RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR \"cannot strip \${program}\")
        endif()
      endforeach()
    endif()" COMPONENT system)
endif()

# Portable layout (the archive only).
install(TARGETS quenlor quenlor-cli RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/images/ DESTINATION images COMPONENT portable EXCLUDE_FROM_ALL
  PATTERN ORIGIN.md EXCLUDE PATTERN .gitkeep EXCLUDE)
install(FILES ${QUENLOR_PRESET_DB} DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
if(NOT WIN32)
  # The licence, the notices and the user guide beside the programs (the Windows folder
  # gets them in Windows line ends, QuenlorWindowsInstall.cmake).
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md ${PROJECT_SOURCE_DIR}/docs/使用说明.md
    DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/licenses/ DESTINATION licenses COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/src/transform/dict/LICENSE-Apache-2.0 DESTINATION licenses
    RENAME Apache-2.0.txt COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/src/transform/dict/NOTICE DESTINATION licenses RENAME OpenCC-NOTICE.txt
    COMPONENT portable EXCLUDE_FROM_ALL)
endif()

# Packages (scripts/package.sh): a .deb of the installed layout, a .tar.gz of the
# portable folder.
set(CPACK_PACKAGE_NAME quenlor)
set(CPACK_PACKAGE_VENDOR "Quenlor")
set(CPACK_PACKAGE_CONTACT "Quenlor maintainers <maintainers@quenlor.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard collector of share links and text chapters")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENLOR_DOWNLOAD_URL}")
# Library dependencies come from the shared libraries (dpkg-shlibdeps); the Qt platform
# plugins and a Chinese font are needed as well but are not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-wayland: the window on a Wayland desktop without XWayland, where the X11 platform
# has no display to open (the clipboard needs only libwayland-client, which the shared
# libraries name).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
# The summary above is the first line; cpack indents these lines and marks the empty ones.
# No line may begin with a dot (dpkg would read it as a control statement).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Quenlor watches the clipboard and harvests what you copy. Link capture finds
share links by rules (presets for the common Chinese cloud drives are
included) together with their extraction codes and archive passwords, into a
table that can be opened, de-duplicated, reordered and exported as text, as an
Excel workbook or as an HTML page. Text capture cleans each copied text, cuts
it by keywords or line lengths, numbers it as a chapter and collects it.

Quenlor 监听系统剪切板，捕获复制的内容。链接捕获按规则找出分享链接及其提取码和
解压密码（已附带常见网盘的预设规则），可打开、去重、排序并导出为文本、.xlsx 或
网页；文本捕获清理每次复制的文本，按关键字或行长截取，编上章节号后汇集在一起。

The package includes quenlor-cli, which runs the same functions on files and
pipes.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_ARCHIVE_FILE_NAME "Quenlor-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
if(WIN32)
  include(QuenlorWindowsInstall)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackPerGenerator.cmake.in ${PROJECT_BINARY_DIR}/CPackPerGenerator.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackPerGenerator.cmake)
include(CPack)
