#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
echo "paramtrans: normal build and tests took ${SECONDS} s"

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
