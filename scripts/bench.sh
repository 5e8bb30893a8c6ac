#!/usr/bin/env bash
# Builds the benchmark in Release into build-bench and runs it: every example call against its
# floor, the scaling runs, then the summary table. Extra arguments go to Google Benchmark
# (e.g. --benchmark_filter=call).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${PARAMTRANS_BENCH_DIR:-build-bench}"

scripts/deps.sh
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARAMTRANS_BUILD_BENCH=ON \
  -DPARAMTRANS_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target paramtrans_bench
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores"
"$out/bench/paramtrans_bench" --benchmark_color=false "$@"

# ---- The driver against the call (whole processes) ------------------------------------------
# The normal run of tools/paramtrans against transParamsToSettings alone, on user configs in
# which every list holds N children: wall time and peak resident memory (bench/driverScale.sh;
# PARAMTRANS_DRIVER_SCALE_N and PARAMTRANS_DRIVER_SCALE_RUNS choose the sizes and runs).
cmake --build "$out" -j"$(nproc)" --target paramtrans_cli paramtrans_driver_scale
echo
echo "driver against the call, every list with N children (median of runs, range in brackets):"
bench/driverScale.sh "$out"
# ---- end of the driver against the call -----------------------------------------------------
