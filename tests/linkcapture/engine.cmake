# engine tests
quenlor_core_test(test_linkengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_engine.cpp DEPS quenlor_linkcapture)
quenlor_core_test(test_tablealgo SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tablealgo.cpp DEPS quenlor_linkcapture)
if(QUENLOR_GUI)
  quenlor_gui_test(test_linkpanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_linkpanel.cpp
    DEPS quenlor_linkcapture_widgets)
endif()
# the engine's shortcuts, UTF-8 decoding and indentation stripping against plain versions
quenlor_core_test(test_linkengine_diff SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_engine_diff.cpp DEPS quenlor_linkcapture)
# the capture in pieces against the capture of the whole text
quenlor_core_test(test_linkpieces SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pieces.cpp DEPS quenlor_linkcapture)
# catastrophic rules end in time (the capture budget)
quenlor_core_test(test_linkbudget SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_budget.cpp DEPS quenlor_linkcapture)
