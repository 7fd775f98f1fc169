# stage and conversion tests
quenlor_core_test(test_transform_width SOURCES test_width.cpp DEPS quenlor_transform)
quenlor_core_test(test_transform_langconv SOURCES test_langconv.cpp DEPS quenlor_transform)
target_compile_definitions(test_transform_langconv PRIVATE QUENLOR_DICT_DIR="${QUENLOR_DICT_DIR}")
quenlor_core_test(test_transform_stage SOURCES test_stage.cpp DEPS quenlor_transform)
if(QUENLOR_GUI)
  quenlor_gui_test(test_transform_stagepanel SOURCES test_stagepanel.cpp DEPS quenlor_transform_widgets)
endif()
