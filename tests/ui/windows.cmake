# Notice and About windows.
if(QUENLOR_GUI)
  quenlor_gui_test(test_ui_windows
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_readme.cpp ${CMAKE_CURRENT_LIST_DIR}/test_about.cpp
    DEPS quenlor_ui_widgets)
  target_compile_definitions(test_ui_windows PRIVATE
    QUENLOR_DOWNLOAD_URL="${QUENLOR_DOWNLOAD_URL}" QUENLOR_ACCESS_CODE="${QUENLOR_ACCESS_CODE}")
endif()
if(QUENLOR_GUI AND WIN32 AND CMAKE_CROSSCOMPILING)
  # Under Wine Qt's offscreen platform finds no fonts and measures every character one em
  # wide: the shortening of a long path to the label's width cannot be checked there.
  set_property(TEST test_ui_windows APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-AboutWindow.ShowsTheDataFolder")
endif()
