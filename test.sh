#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test three times:
# a normal build, an AddressSanitizer + UBSan build, and the threaded suites under ThreadSanitizer;
# then builds the fuzz targets with clang and runs each for a short fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
# Leaks that libusb makes on its own threads at exit (see the file).
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt is not built with TSan; races inside it (the Qt Test watchdog among them) are not ours.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1

run_suite() {
  local dir=$1; shift
  local label=$1; shift
  echo "=== ${label}: configure (${dir})"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  echo "=== ${label}: build"
  cmake --build "$dir" -j "$jobs"
  echo "=== ${label}: test"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" ${CTEST_ARGS:-})
}

run_suite build "normal"
run_suite build-asan "address+undefined sanitizers" -DKX40T_SANITIZE=ON
CTEST_ARGS="-L threads" run_suite build-tsan "thread sanitizer" -DKX40T_TSAN=ON -DKX40T_BUILD_GUI=OFF
# Long runs: scripts/fuzz.sh SECONDS.
CTEST_ARGS="-L fuzz" run_suite build-fuzz "fuzz targets (clang, libFuzzer, address+undefined)" \
  -DKX40T_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
