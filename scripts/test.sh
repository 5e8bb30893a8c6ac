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

# The Windows DLL, cross-built with MinGW-w64 into build-windows/ (left in place), its tests
# run by ctest under Wine in a prefix of its own in that folder. Wine's server and services
# are started first and detached: they inherit the standard output of whatever starts them,
# and ctest would wait on its pipe until they end. The code-page cases make their zh_CN.UTF-8
# locale in the build folder (localedef, from the locales package).
stage=$SECONDS
wine_prefix="$PWD/build-windows/wine-prefix"
stop_wine() { WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
mkdir -p "$wine_prefix"
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
# UNC names resolve under dosdevices/unc: with the folder there a missing host is a missing
# path, as on Windows; without it Wine calls every UNC name a device of the wrong type.
mkdir -p "$wine_prefix/dosdevices/unc"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-windows -j"$jobs"
# A test program that Wine failed to start (seen once in a fresh prefix on 15 cores: no
# output at all, 0.01 s) gets one more run; a test that fails twice fails the stage.
ctest --test-dir build-windows --output-on-failure -j"$jobs" --repeat until-pass:2
stop_wine
trap - EXIT
unset WINEPREFIX WINEDEBUG
echo "paramtrans: Windows build and tests under Wine took $((SECONDS - stage)) s"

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
