# Install rules and packages.
#
# `cmake --install` lays the program out under a prefix: bin/quenlor and bin/quenlor-cli,
# share/quenlor/ (images/ with Template.html, the shipped system.db), the desktop entry, hicolor icons
# and the manual page of quenlor-cli. The program recognises that layout
# and keeps its data in the user's data folder (src/base/datafolder.h), so the folder
# names are fixed here rather than taken from GNUInstallDirs.
#
# The portable archive holds the program folder instead (executables, images/, system.db
# side by side): its rules belong to the component
# "portable", which only the archive installs.
set(QUENLOR_APP_ID org.quenlor.Quenlor)
set(QUENLOR_ICON_SIZES 16 22 24 32 48 64 128 256)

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
  add_custom_target(quenlor_manpage ALL DEPENDS ${QUENLOR_MANPAGE})
endif()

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
if(QUENLOR_MANPAGE)
  install(FILES ${QUENLOR_MANPAGE} DESTINATION share/man/man1 COMPONENT system)
endif()

# Portable layout (the archive only).
install(TARGETS quenlor quenlor-cli RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/images/ DESTINATION images COMPONENT portable EXCLUDE_FROM_ALL
  PATTERN ORIGIN.md EXCLUDE PATTERN .gitkeep EXCLUDE)
install(FILES ${QUENLOR_PRESET_DB} DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
# qt6-wayland: the window on a Wayland desktop without XWayland (the clipboard needs only
# libwayland-client, which the shared libraries name).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n, qt6-wayland")
# The summary above is the first line; cpack indents these lines and marks the empty ones.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Quenlor watches the clipboard and harvests what you copy. Link capture finds
share links by rules (presets for the common Chinese cloud drives are
included) together with their extraction codes and archive passwords, into a
table that can be opened, de-duplicated, reordered and exported as text,
.xlsx or an HTML page. Text capture cleans each copied text, cuts it by
keywords or line lengths, numbers it as a chapter and collects it.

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
