#!/usr/bin/env bash
# Builds everything and runs every test (window tests under Xvfb when there is no display).
#
#   ./test.sh              the normal build and its tests, then each fuzz target of tests/fuzz for a
#                          few seconds (built with clang in build-sanitize; skipped where clang is missing)
#   ./test.sh --no-fuzz    the normal build and its tests only
#   ./test.sh --sanitize   the whole suite built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer (in build-sanitize), fuzz targets included
#
# Other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
SANITIZE=0
FUZZ=1
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
elif [ "${1:-}" = "--no-fuzz" ]; then
  FUZZ=0
  shift
elif [ "${1:-}" = "--fuzz" ]; then  # the default; kept for scripts that still ask for it
  shift
fi
JOBS=${MOLTARRA_JOBS:-$(nproc)}
# With no session bus named, the D-Bus library that SDL opens for each window forks to start
# one; a fork while other threads run can leave the child stuck in the sanitizer's allocator,
# and the test that opened the window waits for ever. The tests need no desktop session.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/moltarra-tests-have-no-session-bus}
# Ninja when it is there: it starts the test programs' sources while the libraries still build.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi
SANITIZE_BUILD=${MOLTARRA_SANITIZE_BUILD_DIR:-build-sanitize}

# The sanitizer build uses clang when it is there (it also makes the fuzz targets), else the default compiler.
configure_sanitize_build() {
  local compilers=()
  if [ ! -f "$SANITIZE_BUILD/CMakeCache.txt" ] && command -v clang++ >/dev/null 2>&1; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S . -B "$SANITIZE_BUILD" "${compilers[@]}" -DMOLTARRA_SANITIZE=ON -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=OFF \
    -DMOLTARRA_WERROR="${MOLTARRA_WERROR:-OFF}" >/dev/null
}

CTEST=(ctest)
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x720x24" "${CTEST[@]}" "$@"
  else
    "${CTEST[@]}" "$@"
  fi
}

# Mesa's GL driver, loaded for each window and unloaded again: once unloaded, what it keeps
# for itself until the program ends is reported as leaks of an unknown module, which no
# suppression can name. Loaded from the start, it stays mapped and its memory reachable.
gl_driver_preload() {
  local preload="" dir lib
  for dir in /usr/lib/"$(gcc -print-multiarch 2>/dev/null)" /usr/lib64 /usr/lib; do
    for lib in libGLX_mesa.so.0 dri/swrast_dri.so; do
      [ -e "$dir/$lib" ] && preload="${preload:+$preload:}$dir/$lib"
    done
    [ -n "$preload" ] && break
  done
  echo "$preload"
}

if [ $SANITIZE -eq 1 ]; then
  configure_sanitize_build
  cmake --build "$SANITIZE_BUILD" -j"$JOBS"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/sanitize/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  preload=$(gl_driver_preload)
  [ -n "$preload" ] && CTEST=(env "LD_PRELOAD=$preload" ctest)
  run_ctest --test-dir "$SANITIZE_BUILD" --output-on-failure -j"$JOBS" "$@"
  exit 0
fi

BUILD=${MOLTARRA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=ON -DMOLTARRA_WERROR="${MOLTARRA_WERROR:-OFF}" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
run_ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"
if [ $FUZZ -eq 1 ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: skipped, clang++ is not installed (tools/install-deps.sh --test installs it)"
    exit 0
  fi
  configure_sanitize_build
  if ! grep -q '^CMAKE_CXX_COMPILER_ID:.*Clang\|^CMAKE_CXX_COMPILER:.*clang' "$SANITIZE_BUILD/CMakeCache.txt"; then
    echo "fuzz: skipped, $SANITIZE_BUILD was configured with another compiler than clang"
    exit 0
  fi
  cmake --build "$SANITIZE_BUILD" -j"$JOBS" --target fuzz_targets
  tools/fuzz.sh --build "$SANITIZE_BUILD" --seconds "${MOLTARRA_FUZZ_SECONDS:-3}"
fi
