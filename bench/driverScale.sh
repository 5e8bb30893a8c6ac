#!/usr/bin/env bash
# The driver (normal run) against the library call alone, as whole processes, on user configs in
# which every list holds N children: wall time and peak resident memory by /usr/bin/time, the
# median of RUNS runs with their range, and the driver's ratio to the call.
#
#   bench/driverScale.sh BUILD_DIR            (BUILD_DIR holds paramtrans and
#                                              bench/paramtrans_driver_scale, built in Release)
#   PARAMTRANS_DRIVER_SCALE_N="1000 10000"    the sizes (default 1000 10000; 100000 takes a 0.9 GB
#                                             text and about 4 GB of memory for Paper)
#   PARAMTRANS_DRIVER_SCALE_RUNS=5            runs of each (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "$1" && pwd)"
sizes="${PARAMTRANS_DRIVER_SCALE_N:-1000 10000}"
runs="${PARAMTRANS_DRIVER_SCALE_RUNS:-3}"
maker="$build/bench/paramtrans_driver_scale"
driver="$build/paramtrans"
work="$(mktemp -d /dev/shm/paramtrans-driver-scale.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

# "<seconds> <KiB>" of one run; the run's own output is dropped, a failure stops the script.
measure() {
  local report="$work/time.txt"
  if ! (cd "$work" && /usr/bin/time -f "%e %M" -o "$report" "$@" >/dev/null 2>&1); then
    echo "failed: $*" >&2
    exit 1
  fi
  cat "$report"
}

# The median and the range of a column of numbers: "median (min to max)".
summary() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%s (%s to %s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf '%-7s %7s %9s | %-22s %-22s %6s | %-22s %-22s %6s\n' variant N "text MB" \
  "call s" "driver s" ratio "call MB" "driver MB" ratio
for variant in copper paper; do
  for n in $sizes; do
    config="$work/$variant-$n.json"
    "$maker" make "examples/userconfig/$variant.json" "$n" "$config"
    : >"$work/call.txt"
    : >"$work/driver.txt"
    for _ in $(seq "$runs"); do
      measure "$maker" call "$config" "$PWD/examples/settings" "$work/out" >>"$work/call.txt"
      measure "$driver" "$config" "$PWD/examples/settings" "$work/out" >>"$work/driver.txt"
    done
    mb() { awk '{ printf "%.0f\n", $2 / 1024 }' "$1"; }
    callTime="$(cut -d' ' -f1 "$work/call.txt" | summary)"
    driverTime="$(cut -d' ' -f1 "$work/driver.txt" | summary)"
    callMem="$(mb "$work/call.txt" | summary)"
    driverMem="$(mb "$work/driver.txt" | summary)"
    timeRatio="$(awk -v a="$(cut -d' ' -f1 "$work/driver.txt" | median)" \
      -v b="$(cut -d' ' -f1 "$work/call.txt" | median)" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    memRatio="$(awk -v a="$(cut -d' ' -f2 "$work/driver.txt" | median)" \
      -v b="$(cut -d' ' -f2 "$work/call.txt" | median)" 'BEGIN { printf "%.2f", a / b }')"
    size="$(awk -v s="$(stat -c %s "$config")" 'BEGIN { printf "%.1f", s / 1e6 }')"
    printf '%-7s %7s %9s | %-22s %-22s %6s | %-22s %-22s %6s\n' "$variant" "$n" "$size" \
      "$callTime" "$driverTime" "$timeRatio" "$callMem" "$driverMem" "$memRatio"
    rm -f "$config"
  done
done
