#!/usr/bin/env bash
# Builds every test and runs it twice: a plain build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export GST_DEBUG_NO_COLOR=1
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
}
# Little debug information keeps the two builds quick on a small machine; the sanitizers' reports still name
# functions and lines.
run_suite "$top/build-test" -DVP_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release
run_suite "$top/build-asan" -DVP_SANITIZE=ON -DVP_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1"
