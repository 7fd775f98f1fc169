# engine tests
quenlor_core_test(test_linkengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_engine.cpp DEPS quenlor_linkcapture)
quenlor_core_test(test_tablealgo SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tablealgo.cpp DEPS quenlor_linkcapture)
if(QUENLOR_GUI)
  quenlor_gui_test(test_linkpanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_linkpanel.cpp
    DEPS quenlor_linkcapture_widgets)
endif()
