#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz and runs each for SECONDS (default 60) from its seed corpus, made from examples/
# and tests/data. Non-zero when any target finds something; the input that did is kept in
# build-fuzz/findings/TARGET/. Inputs that found new paths accumulate in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
jobs=$(nproc)
out="${PARAMTRANS_FUZZ_DIR:-$root/build-fuzz}"

CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPARAMTRANS_BUILD_FUZZ=ON -DPARAMTRANS_BUILD_TESTS=OFF \
  -DPARAMTRANS_SANITIZE=address,undefined >/dev/null
cmake --build "$out" -j"$jobs" --target paramtrans_fuzz

python3 fuzz/makeSeeds.py "$root" "$out/seeds"

# The targets log like the library does, into DebugMessage/Quarvel.log under the working
# folder; there the log is /dev/null, so long runs fill no disk.
work="$out/run"
mkdir -p "$work/DebugMessage"
ln -sfn /dev/null "$work/DebugMessage/Quarvel.log"

status=0
for target in $(cat "$out/fuzz/targets.txt"); do
  mkdir -p "$out/corpus/$target" "$out/findings/$target"
  echo "== $target: ${seconds} s"
  if (cd "$work" && "$out/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/paramtrans.dict" \
      -artifact_prefix="$out/findings/$target/" \
      "$out/corpus/$target" "$out/seeds/$target") >"$out/$target.log" 2>&1; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" |
      grep -o '[0-9]*$' || true)
    echo "$target: clean, ${runs:-?} inputs in ${seconds} s"
  else
    status=1
    echo "$target: FINDING (see $out/$target.log and $out/findings/$target/)"
    grep -E -m20 'ERROR|SUMMARY|runtime error|terminate|Finding|deadly|timeout|leak' \
      "$out/$target.log" || tail -n 40 "$out/$target.log"
  fi
done
exit $status
