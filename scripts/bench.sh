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
cmake --build "$out" -j"$(nproc)" --target paramtrans_bench paramtrans_rss paramtrans_stack \
  paramtrans_silent_logger
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores"
"$out/bench/paramtrans_bench" --benchmark_color=false "$@"

# The ratios again with the logging stand-in replaced by one that does nothing (a preloaded
# library): what the log costs a call is the difference.
echo
echo "the ratios with a logger that does nothing (bench/silentLogger.cpp, preloaded):"
LD_PRELOAD="$(cd "$out" && pwd -P)/bench/libparamtrans_silent_logger.so" \
  "$out/bench/paramtrans_bench" --benchmark_color=false --benchmark_filter='^ratio/'

# Whole processes: peak resident memory and time of one call against its floor, on the examples
# with every list holding N children, three runs each: N = 10,000 and 100,000
# (PARAMTRANS_BENCH_RSS_N to change them; 100,000 writes a 0.9 GB text and takes 3.3 GB).
sizes="${PARAMTRANS_BENCH_RSS_N:-10000 100000}"
root_out=$(cd "$out" && pwd -P)
settings=$(pwd -P)/examples/settings
work=$(mktemp -d "${TMPDIR:-/dev/shm}/paramtrans-rss.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
for n in $sizes; do
  echo
  echo "whole processes, every list with $n children: peak resident memory (MB) and elapsed time (s)"
  for example in paper copper; do
    config="$work/$example.json"
    "$out/bench/paramtrans_rss" write "examples/userconfig/$example.json" "$n" "$config"
    # The call writes the documents that its floor writes again.
    (cd "$work" && "$root_out/bench/paramtrans_rss" call "$config" "$settings" out) >/dev/null
    for mode in call floor; do
      line="  $example $mode:"
      for run in 1 2 3; do
        stats=$(cd "$work" && /usr/bin/time -v "$root_out/bench/paramtrans_rss" "$mode" "$config" \
          "$settings" out 2>&1 >/dev/null)
        rss=$(echo "$stats" | awk -F: '/Maximum resident set size/ {printf "%.0f", $2 / 1024}')
        took=$(echo "$stats" | awk '/Elapsed \(wall clock\)/ {print $NF}')
        line="$line  ${rss} MB ${took} s"
      done
      echo "$line"
    done
    rm -f "$config"
  done
done

# The stack of one call on a user config whose parameter is a chain of sections reaching level
# 4, 1,000 and 10,000 of the document (bench/paramtransStack.cpp).
echo
echo "stack of a call, a chain of sections to level N:"
for levels in 4 1000 10000; do
  "$out/bench/paramtrans_stack" write "$levels" "$work/chain.json"
  echo "  N = $levels: $(cd "$work" && "$root_out/bench/paramtrans_stack" call "$work/chain.json" \
    "$settings" out)"
done

# ---- The driver against the call (whole processes) ------------------------------------------
# The driver's modes (the normal run, --check, --check --json, --explain) against
# transParamsToSettings alone, on user configs in which every list holds N children (1,000 and
# 10,000) and on the Paper config with two million children of one rank in one list; then the
# normal run alone at 100,000 children, where the other modes would take several times its 4 GB:
# wall time and peak resident memory (bench/driverScale.sh; PARAMTRANS_DRIVER_SCALE_N,
# PARAMTRANS_DRIVER_SCALE_ONE_RANK, PARAMTRANS_DRIVER_SCALE_MODES and PARAMTRANS_DRIVER_SCALE_RUNS
# choose the sizes, modes and runs of the first).
cmake --build "$out" -j"$(nproc)" --target paramtrans_cli paramtrans_driver_scale
echo
echo "driver against the call (median of runs, range in brackets):"
bench/driverScale.sh "$out"
PARAMTRANS_DRIVER_SCALE_N=100000 PARAMTRANS_DRIVER_SCALE_ONE_RANK=0 PARAMTRANS_DRIVER_SCALE_MODES=run \
  bench/driverScale.sh "$out" | tail -n +2
# ---- end of the driver against the call -----------------------------------------------------
