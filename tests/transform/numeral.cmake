# numeral tests
quenlor_core_test(test_transform_numeral SOURCES test_numeral.cpp DEPS quenlor_transform)
