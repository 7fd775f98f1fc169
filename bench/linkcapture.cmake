# linkcapture benchmarks (bench/compare_grep.sh compares whole processes with grep -oP)
quenlor_bench(bench_linkengine SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_linkengine.cpp DEPS quenlor_linkcapture)
