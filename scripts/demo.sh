#!/usr/bin/env bash
# Installs what is missing for the library and the driver, builds them, and translates each bundled user config over the bundled
# settings folder into a fresh output folder; shows what was written, how many settings changed
# in each document, and the log.
# PARAMTRANS_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${PARAMTRANS_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

scripts/deps.sh demo
# The library and the driver alone (the tests need a toolchain of their own: scripts/test.sh);
# that is every installed target, so `cmake --install` of this build folder works afterwards.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARAMTRANS_BUILD_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# Prints how many settings (leaf values) differ between the document read and the one
# written, and in which sections. Numbers count as equal when they agree as 32-bit floats,
# since float settings are written widened (0.05 comes back as 0.05000000074505806).
# "removed" counts leaves of the settings file that the written document does not hold: the
# elements past the first of the lists that the translation cuts to one element, and the
# members of the panel-info section, read from "OnlinePanelInfo" and written renamed as
# "POnlinePanelInfo" (whose members then count as added).
summarize() {
  python3 - "$1" "$2" <<'PY'
import json, struct, sys
def leaves(value, path=()):
    if isinstance(value, dict):
        for key, item in value.items():
            yield from leaves(item, path + (key,))
    elif isinstance(value, list):
        for index, item in enumerate(value):
            yield from leaves(item, path + (str(index),))
    else:
        yield path, value
def same(a, b):
    numbers = (int, float)
    if isinstance(a, numbers) and isinstance(b, numbers) and not isinstance(a, bool) \
            and not isinstance(b, bool):
        return struct.pack("f", a) == struct.pack("f", b)
    return a == b
old, new = (dict(leaves(json.load(open(name)))) for name in sys.argv[1:3])
changed = [p for p in old if p in new and not same(old[p], new[p])]
added = [p for p in new if p not in old]
removed = [p for p in old if p not in new]
sections = sorted({p[0] for p in changed + added + removed if p})
print(f"  {len(changed)} of {len(old)} settings changed, {len(added)} added, {len(removed)} removed")
if sections:
    print(f"  in: {', '.join(sections)}")
renamed = [p for p in removed if p[:1] == ("OnlinePanelInfo",)]
in_cut_lists = [p for p in removed if p not in renamed and len(p) > 1 and p[-2].isdigit()]
cut = sorted({".".join(p[:-2]) for p in in_cut_lists})
if renamed:
    print(f"  removed: {len(renamed)} under OnlinePanelInfo, written as POnlinePanelInfo")
if cut:
    print(f"  removed: {len(in_cut_lists)} elements past the first of {len(cut)} lists cut to one"
          f" element ({', '.join(cut[:2])}{', ...' if len(cut) > 2 else ''})")
if len(removed) > len(renamed) + len(in_cut_lists):
    print(f"  removed otherwise: {len(removed) - len(renamed) - len(in_cut_lists)}")
PY
}

work=$(mktemp -d "${TMPDIR:-/tmp}/paramtrans-demo.XXXXXX")
mkdir -p "$work/out"
echo "paramtrans demo: working in $work"
echo "driver: $build/paramtrans (paramtrans --help; install everything with"
echo "        cmake --install $build --prefix <folder>)"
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
    [ -e "$f" ] && summarize "$root/examples/settings/$(basename "$f")" "$f"
  done
done
echo
echo "log: $work/DebugMessage/Quarvel.log"
cat "$work/DebugMessage/Quarvel.log"
