# linkcapture benchmarks
