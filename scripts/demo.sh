#!/usr/bin/env bash
# Installs what is missing, builds, and translates the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target paramtrans_cli >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/paramtrans-demo.XXXXXX")
mkdir -p "$work/out"
echo "paramtrans demo: working in $work"
for config in examples/userconfig/*.json; do
  name=$(basename "$config" .json)
  out="$work/out/$name"
  mkdir -p "$out"
  echo
  echo "== $config -> $out"
  status=0
  (cd "$work" && "$root/build/paramtrans" "$root/$config" "$root/examples/settings" "$out") || status=$?
  echo "exit status: $status"
  for f in "$out"/*.json; do
    [ -e "$f" ] && echo "written: $f"
  done
done
echo
echo "log: $work/DebugMessage/Quarvel.log"
cat "$work/DebugMessage/Quarvel.log"
