# transform benchmarks (bench/compare_opencc.sh compares quenlor-cli with opencc)
quenlor_bench(bench_transform SOURCES bench_transform.cpp DEPS quenlor_transform)
target_compile_definitions(bench_transform PRIVATE QUENLOR_DICT_DIR="${QUENLOR_DICT_DIR}")
