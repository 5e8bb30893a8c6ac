#!/usr/bin/env bash
# The driver's modes against the library call alone, as whole processes, on large user configs:
# the examples with N children in every list, and the Paper example with one ranked list of
# ONE_RANK children of one rank. For each config and mode: wall time and peak resident memory by
# /usr/bin/time, the median of RUNS runs with their range, the mode's ratio to the call, and the
# lines the mode printed on standard output (of its last run).
#
#   bench/driverScale.sh BUILD_DIR            (BUILD_DIR holds paramtrans and
#                                              bench/paramtrans_driver_scale, built in Release)
#   PARAMTRANS_DRIVER_SCALE_N="1000 10000"    the sizes (default 1000 10000; 100000 takes a 0.9 GB
#                                             text and about 4 GB of memory for Paper in the
#                                             normal run, several times that in the others)
#   PARAMTRANS_DRIVER_SCALE_ONE_RANK=2000000  the children of the one-rank config (default two
#                                             million, a text of about 110 MB; 0 for none)
#   PARAMTRANS_DRIVER_SCALE_MODES="run check check-json explain"
#                                             the modes (default all four): the normal run,
#                                             --check, --check --json, --explain (without
#                                             OUTPUT_DIR: in memory)
#   PARAMTRANS_DRIVER_SCALE_RUNS=5            runs of each (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "$1" && pwd)"
sizes="${PARAMTRANS_DRIVER_SCALE_N:-1000 10000}"
oneRank="${PARAMTRANS_DRIVER_SCALE_ONE_RANK:-2000000}"
modes="${PARAMTRANS_DRIVER_SCALE_MODES:-run check check-json explain}"
runs="${PARAMTRANS_DRIVER_SCALE_RUNS:-3}"
maker="$build/bench/paramtrans_driver_scale"
driver="$build/paramtrans"
settings="$PWD/examples/settings"
work="$(mktemp -d /dev/shm/paramtrans-driver-scale.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

# "<seconds> <KiB>" of one run; its standard output goes to $work/stdout.txt, its standard error
# is dropped. An exit status other than the ones given (a list like "0 3") stops the script.
measure() {
  local allowed="$1" report="$work/time.txt" status=0
  shift
  (cd "$work" && /usr/bin/time -f "%e %M" -o "$report" "$@" >"$work/stdout.txt" 2>/dev/null) ||
    status=$?
  if [[ " $allowed " != *" $status "* ]]; then
    echo "failed with exit status $status: $*" >&2
    exit 1
  fi
  tail -n 1 "$report"
}

# One run of the driver in a mode on a config: "<seconds> <KiB>". --check exits 3 when the
# config has mistakes.
runMode() {
  local mode="$1" config="$2"
  case "$mode" in
    run) measure "0" "$driver" "$config" "$settings" "$work/out" ;;
    check) measure "0 3" "$driver" --check "$config" "$settings" ;;
    check-json) measure "0 3" "$driver" --check --json "$config" "$settings" ;;
    explain) measure "0" "$driver" --explain "$config" "$settings" ;;
    *)
      echo "unknown mode $mode (known: run check check-json explain)" >&2
      exit 64
      ;;
  esac
}

# The median and the range of a column of numbers: "median (min to max)".
summary() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%s (%s to %s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

mb() { awk '{ printf "%.0f\n", $2 / 1024 }' "$1"; }

ratio() {
  awk -v a="$(cut -d' ' -f"$3" "$1" | median)" -v b="$(cut -d' ' -f"$3" "$2" | median)" \
    'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}

# One config: the call, then each mode, a line each.
measureConfig() {
  local name="$1" n="$2" config="$3" size mode
  size="$(awk -v s="$(stat -c %s "$config")" 'BEGIN { printf "%.1f", s / 1e6 }')"
  : >"$work/call.txt"
  for _ in $(seq "$runs"); do
    measure "0" "$maker" call "$config" "$settings" "$work/out" >>"$work/call.txt"
  done
  for mode in $modes; do
    : >"$work/mode.txt"
    for _ in $(seq "$runs"); do runMode "$mode" "$config" >>"$work/mode.txt"; done
    printf '%-14s %8s %7s %-10s | %-22s %-24s %7s | %-22s %-24s %6s | %8s\n' "$name" "$n" "$size" \
      "$mode" "$(cut -d' ' -f1 "$work/call.txt" | summary)" \
      "$(cut -d' ' -f1 "$work/mode.txt" | summary)" "$(ratio "$work/mode.txt" "$work/call.txt" 1)" \
      "$(mb "$work/call.txt" | summary)" "$(mb "$work/mode.txt" | summary)" \
      "$(ratio "$work/mode.txt" "$work/call.txt" 2)" "$(wc -l <"$work/stdout.txt")"
  done
  rm -f "$config" "$work/stdout.txt"
}

printf '%-14s %8s %7s %-10s | %-22s %-24s %7s | %-22s %-24s %6s | %8s\n' config N "text MB" mode \
  "call s" "mode s" ratio "call MB" "mode MB" ratio lines
for variant in copper paper; do
  for n in $sizes; do
    config="$work/$variant-$n.json"
    "$maker" make "examples/userconfig/$variant.json" "$n" "$config"
    measureConfig "$variant" "$n" "$config"
  done
done
if [ "$oneRank" -gt 0 ]; then
  config="$work/paper-one-rank-$oneRank.json"
  "$maker" make-one-rank examples/userconfig/paper.json "$oneRank" "$config"
  measureConfig "paper-one-rank" "$oneRank" "$config"
fi
