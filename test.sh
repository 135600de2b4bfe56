#!/usr/bin/env bash
# Builds everything and runs every test (window tests under Xvfb when there is no display).
#
#   ./test.sh              the normal build and its tests
#   ./test.sh --fuzz       the same, then each fuzz target of tests/fuzz for a few seconds (needs clang)
#   ./test.sh --sanitize   the whole suite built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer (in build-sanitize), fuzz targets included
#
# Other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
SANITIZE=0
FUZZ=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
elif [ "${1:-}" = "--fuzz" ]; then
  FUZZ=1
  shift
fi
JOBS=${MOLTARRA_JOBS:-$(nproc)}
# Ninja when it is there: it starts the test programs' sources while the libraries still build.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi
SANITIZE_BUILD=${MOLTARRA_SANITIZE_BUILD_DIR:-build-sanitize}

# The sanitizer build uses clang when it is there (it also makes the fuzz targets), else the default compiler.
configure_sanitize_build() {
  local compilers=()
  if [ ! -f "$SANITIZE_BUILD/CMakeCache.txt" ] && command -v clang++ >/dev/null 2>&1; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S . -B "$SANITIZE_BUILD" "${compilers[@]}" -DMOLTARRA_SANITIZE=ON -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=OFF >/dev/null
}

run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x720x24" ctest "$@"
  else
    ctest "$@"
  fi
}

if [ $SANITIZE -eq 1 ]; then
  configure_sanitize_build
  cmake --build "$SANITIZE_BUILD" -j"$JOBS"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/sanitize/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  run_ctest --test-dir "$SANITIZE_BUILD" --output-on-failure -j"$JOBS" "$@"
  exit 0
fi

BUILD=${MOLTARRA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=ON -DMOLTARRA_WERROR="${MOLTARRA_WERROR:-OFF}" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
run_ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"
if [ $FUZZ -eq 1 ] && command -v clang++ >/dev/null 2>&1; then
  configure_sanitize_build
  if grep -q '^CMAKE_CXX_COMPILER_ID:.*Clang\|CMAKE_CXX_COMPILER:.*clang' "$SANITIZE_BUILD/CMakeCache.txt"; then
    cmake --build "$SANITIZE_BUILD" -j"$JOBS" --target fuzz_targets
    tools/fuzz.sh --build "$SANITIZE_BUILD" --seconds 3
  fi
fi
