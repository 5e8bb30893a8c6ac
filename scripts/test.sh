#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh all
jobs=$(nproc)

# The tests are asked for: a build folder that scripts/demo.sh made has them off.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARAMTRANS_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
echo "paramtrans: normal build and tests took ${SECONDS} s"

# Wine for the two Windows stages: a prefix of its own in each build folder. Wine's server and
# services are started first and detached: they inherit the standard output of whatever starts
# them, and ctest would wait on its pipe until they end. Only the prefix's folder is made
# before the first boot: a dosdevices folder made earlier keeps Wine from making its drive
# links (c: and z:), and every program then hangs. A first boot under load can return before
# the prefix holds its system DLLs, so it is tried again then. UNC names resolve under
# dosdevices/unc: with the folder there a missing host is a missing path, as on Windows;
# without it Wine calls every UNC name a device of the wrong type.
start_wine() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  for attempt in 1 2 3; do
    /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
    [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] && break
  done
  mkdir -p "$WINEPREFIX/dosdevices/unc"
}
stop_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; fi
  unset WINEPREFIX WINEDEBUG
}
trap stop_wine EXIT
# A test program that Wine failed to start (seen once in a fresh prefix on 15 cores: no
# output at all, 0.01 s) gets one more run, and only such a one: any test that started and
# failed fails the stage at once (scripts/unstarted_tests.py tells them apart).
run_wine_tests() {
  local junit="$PWD/$1/Testing/wine-tests.xml" unstarted
  if ! ctest --test-dir "$1" --output-on-failure -j"$jobs" --output-junit "$junit"; then
    unstarted=$(scripts/unstarted_tests.py "$junit") || exit 1
    [ -n "$unstarted" ] || exit 1
    echo "paramtrans: run again, as Wine did not start them:" $unstarted
    ctest --test-dir "$1" --output-on-failure -R "$(echo "$unstarted" | paste -sd'|')"
  fi
}

# The Windows DLL, cross-built with MinGW-w64 into build-windows/ (left in place), its tests
# run by ctest under Wine. The code-page cases make their zh_CN.UTF-8 locale in the build
# folder (localedef, from the locales package).
stage=$SECONDS
start_wine "$PWD/build-windows/wine-prefix"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows -j"$jobs"
run_wine_tests build-windows
stop_wine
echo "paramtrans: Windows build and tests under Wine took $((SECONDS - stage)) s"

# The DLL with MSVC's C++ ABI, the one the application links: clang-cl and lld-link over
# Microsoft's STL, from the toolchain kit in ../shared (set up into build-msvc/toolchain, again
# when the kit changes), configured as a host's developer would (no build type: the project's
# release default), its tests under Wine. A checkout without the kit skips the stage; CI sets
# PARAMTRANS_REQUIRE_MSVC=1, which makes it required.
stage=$SECONDS
msvc_kit=../shared/toolchains/msvc-abi
if [ ! -x "$msvc_kit/setup.sh" ]; then
  if [ "${PARAMTRANS_REQUIRE_MSVC:-0}" = 1 ]; then
    echo "paramtrans: the MSVC-ABI stage needs $msvc_kit/setup.sh, which is missing" >&2
    exit 1
  fi
  echo "paramtrans: MSVC-ABI stage skipped: no toolchain kit at $msvc_kit"
else
  msvc_root="$PWD/build-msvc/toolchain"
  if [ ! -f "$msvc_root/clang-cl-msvc.cmake" ] ||
     [ -n "$(find "$msvc_kit" -newer "$msvc_root/clang-cl-msvc.cmake" -print -quit)" ]; then
    "$msvc_kit/setup.sh" "$msvc_root" >/dev/null
  fi
  start_wine "$PWD/build-msvc/wine-prefix"
  cmake -S . -B build-msvc -G Ninja -DCMAKE_TOOLCHAIN_FILE="$msvc_root/clang-cl-msvc.cmake" \
    -Dnlohmann_json_DIR=/usr/share/cmake/nlohmann_json \
    -DPARAMTRANS_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
  cmake --build build-msvc -j"$jobs"
  run_wine_tests build-msvc
  stop_wine
  echo "paramtrans: MSVC-ABI build and tests under Wine took $((SECONDS - stage)) s"
fi
trap - EXIT

# The same library under the sanitizers. Every report halts the process that made it, so a
# test that trips one fails; leaks are reported when a test process exits.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# The whole suite with AddressSanitizer and UndefinedBehaviorSanitizer. Unoptimised, with line
# tables only: the sanitizers see the same faults, and it builds in a fraction of the time.
stage=$SECONDS
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DPARAMTRANS_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "paramtrans: address,undefined build and tests took $((SECONDS - stage)) s"

# The concurrency test with ThreadSanitizer: only what it needs is built.
stage=$SECONDS
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DPARAMTRANS_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target paramtrans_e2e_tests
ctest --test-dir build-tsan --output-on-failure --no-tests=error -R '^ConcurrencyTest\.'
echo "paramtrans: thread build and concurrency test took $((SECONDS - stage)) s"

# Each fuzz target for a short run from its seed corpus.
stage=$SECONDS
scripts/fuzz.sh 20
echo "paramtrans: fuzzing took $((SECONDS - stage)) s"
echo "paramtrans: all stages took ${SECONDS} s"
