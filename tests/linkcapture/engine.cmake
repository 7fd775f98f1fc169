# engine tests
quenlor_core_test(test_linkengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_engine.cpp DEPS quenlor_linkcapture)
quenlor_core_test(test_tablealgo SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tablealgo.cpp DEPS quenlor_linkcapture)
