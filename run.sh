#!/usr/bin/env bash
# Builds the game and starts it: a window where there is a display, otherwise
# a headless race with the computer driving, which prints the result.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
BUILD=${MOLTARRA_BUILD_DIR:-build}
# Ninja when it is there: it starts the test programs' sources while the libraries still build.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=OFF -DMOLTARRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target moltarra -j"$(nproc)" >/dev/null
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]-} " in *" --headless "*) ;; *) args=(--headless --autopilot "${args[@]}") ;; esac
fi
exec "$BUILD/moltarra" "${args[@]}"
