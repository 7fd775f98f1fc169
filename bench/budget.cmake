# Capture budget benchmark: catastrophic expressions and keywords through the capture roads.
quenlor_bench(bench_budget SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_budget.cpp DEPS quenlor_textcapture quenlor_linkcapture)
