#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: every figure is a ratio of
# our work against the bare cost of the same work, measured in the same run
# on data the benchmark makes itself. Extra arguments go to Google Benchmark
# (e.g. --benchmark_filter=listing). Benchmarks are not tests: nothing fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEDIDORE_BUILD_TESTS=OFF \
  -DDEDIDORE_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target dedidore_bench >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Each benchmark runs three times; the table takes the fastest of each.
./build/bench/bench/dedidore_bench --benchmark_color=false --benchmark_repetitions=3 "$@"
./build/bench/bench/dedidore_bench --peak-memory
./build/bench/bench/dedidore_bench --index-memory
./build/bench/bench/dedidore_bench --dictionary-memory
