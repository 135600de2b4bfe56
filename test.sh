#!/usr/bin/env bash
# Builds everything and runs every test (window tests under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
BUILD=${MOLTARRA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=ON >/dev/null
JOBS=${MOLTARRA_JOBS:-$(nproc)}
cmake --build "$BUILD" -j"$JOBS"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"
fi
exec ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"
