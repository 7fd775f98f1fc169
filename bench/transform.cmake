# transform benchmarks
