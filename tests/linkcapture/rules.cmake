# Rule manager and rule editor windows.
if(QUENLOR_GUI)
  quenlor_gui_test(test_linkcapture_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_rules.cpp
    DEPS quenlor_linkcapture_widgets)
endif()
