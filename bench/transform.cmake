# transform benchmarks (bench/compare_opencc.sh compares quenlor-cli with opencc)
quenlor_bench(bench_transform SOURCES bench_transform.cpp DEPS quenlor_transform)
