#!/usr/bin/env bash
# Installs what is missing, builds, and translates each bundled user config over the bundled
# settings folder into a fresh output folder; shows what was written and the log.
# PARAMTRANS_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${PARAMTRANS_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target paramtrans_cli >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/paramtrans-demo.XXXXXX")
mkdir -p "$work/out"
echo "paramtrans demo: working in $work"
echo "settings folder: $root/examples/settings"
for config in examples/userconfig/*.json; do
  name=$(basename "$config" .json)
  out="$work/out/$name"
  mkdir -p "$out"
  echo
  echo "== $config -> $out"
  status=0
  (cd "$work" && "$build/paramtrans" "$root/$config" "$root/examples/settings" "$out") || status=$?
  echo "exit status: $status"
  for f in "$out"/*.json; do
    [ -e "$f" ] && echo "written: $f ($(wc -c <"$f") bytes)"
  done
done
echo
echo "log: $work/DebugMessage/Quarvel.log"
cat "$work/DebugMessage/Quarvel.log"
