# stage and conversion tests
quenlor_core_test(test_transform_width SOURCES test_width.cpp DEPS quenlor_transform)
quenlor_core_test(test_transform_langconv SOURCES test_langconv.cpp DEPS quenlor_transform)
target_compile_definitions(test_transform_langconv PRIVATE QUENLOR_DICT_DIR="${QUENLOR_DICT_DIR}")
quenlor_core_test(test_transform_stage SOURCES test_stage.cpp DEPS quenlor_transform)
if(QUENLOR_GUI)
  quenlor_gui_test(test_transform_stagepanel SOURCES test_stagepanel.cpp DEPS quenlor_transform_widgets)
endif()
if(QUENLOR_GUI AND WIN32 AND CMAKE_CROSSCOMPILING)
  # Under Wine Qt's offscreen platform finds no fonts and measures every character one em
  # wide: whether the rows fit the window cannot be checked there.
  set_property(TEST test_transform_stagepanel APPEND PROPERTY ENVIRONMENT
    "GTEST_FILTER=-StagePanelTest.RowsFitTheWindowWithoutOverlap")
endif()
