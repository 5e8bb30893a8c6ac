#!/usr/bin/env bash
# Installs the Debian packages that paramtrans needs.
#   scripts/deps.sh demo   what the library and the driver need to build, and the demo to run
#   scripts/deps.sh [all]  that and everything the tests, benchmarks and fuzzing need
# Skips apt-get entirely when everything is already there. PARAMTRANS_DEPS_DRY_RUN=1 only
# prints the packages that would be installed.
set -euo pipefail

demo_packages=(build-essential cmake ninja-build nlohmann-json3-dev python3)
test_packages=(
  pkg-config
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang libclang-rt-14-dev
  python3-jsonschema strace
  g++-mingw-w64-x86-64-posix wine64 locales
  clang-16 lld-16 llvm-16 libwine-dev wine64-tools
)
case "${1:-all}" in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [demo|all]" >&2; exit 64 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ -n "${PARAMTRANS_DEPS_DRY_RUN:-}" ]; then
  echo "paramtrans: would install ${missing[*]}"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "paramtrans: missing packages: ${missing[*]}" >&2
  echo "run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "paramtrans: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
