#!/usr/bin/env bash
# Builds the game and starts it: a window where there is a display, otherwise
# a headless race with the computer driving, which prints the result.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
BUILD=${MOLTARRA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=OFF -DMOLTARRA_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target moltarra -j"$(nproc)" >/dev/null
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]-} " in *" --headless "*) ;; *) args=(--headless --autopilot "${args[@]}") ;; esac
fi
exec "$BUILD/moltarra" "${args[@]}"
