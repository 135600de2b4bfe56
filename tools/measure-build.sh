#!/usr/bin/env bash
# How fast the build answers: a clean build, the rebuild after touching Node.h (a header most
# of the code includes) and after touching Node.cpp (one source), each with the machine's load
# at the start. Builds in its own folder, so an existing build/ is left alone.
#   tools/measure-build.sh [BUILD_DIR]      (MOLTARRA_MEASURE_JOBS sets the parallelism, default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-measure}
JOBS=${MOLTARRA_MEASURE_JOBS:-15}
# Ninja when it is there: it starts the test programs' sources while the libraries still build.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs one build and prints its wall time, the processor time of everything it ran (user and
# system; much less sensitive to the machine's load than the wall time), the units it compiled
# and the programs it linked.
timed_build() {
  local label=$1 log times before logged=0
  log=$(mktemp)
  [ -f "$BUILD/.ninja_log" ] && logged=$(wc -l <"$BUILD/.ninja_log")
  times=$(mktemp)
  before=$(load)
  TIMEFORMAT='%R %U %S'
  { time cmake --build "$BUILD" -j"$JOBS" >"$log" 2>&1 || { cat "$log"; rm -f "$log" "$times"; exit 1; }; } 2>"$times"
  read -r wall user sys <"$times"
  printf "%-14s %6.1f s   %7.1f cpu-s   %4d units compiled, %3d programs or libraries linked   (load before: %s)\n" \
    "$label" "$wall" "$(echo "$user + $sys" | bc)" "$(grep -c 'Building C' "$log" || true)" \
    "$(grep -c 'Linking' "$log" || true)" "$before"
  rm -f "$log" "$times"
  # With Ninja: the longest chain and the same steps replayed on a few core counts from the
  # times just logged, which the machine's load affects less than the wall time above.
  if [ -f "$BUILD/.ninja_log" ] && command -v python3 >/dev/null 2>&1; then
    local steps="$BUILD/ninja-log-${label// /-}"
    { echo "# ninja log v5"; tail -n +$((logged + 1)) "$BUILD/.ninja_log" | grep -v '^#'; } >"$steps"
    tools/build-schedule.py "$BUILD" --log "$steps" --jobs 3 15 --top 3 | sed 's/^/    /'
  fi
}

rm -rf "$BUILD"
echo "$(nproc) cores, -j$JOBS, $(git rev-parse --short HEAD), generator ${CMAKE_GENERATOR:-default}"
configure_start=$(date +%s.%N)
configure_load=$(load)
cmake -S . -B "$BUILD" -DMOLTARRA_TESTS=ON -DMOLTARRA_BENCH=ON >/dev/null
configure_end=$(date +%s.%N)
printf "%-14s %6.1f s   (load before: %s)\n" "configure" "$(echo "$configure_end - $configure_start" | bc)" "$configure_load"
timed_build "clean build"
touch src/platform/core/Node.h
timed_build "touch Node.h"
touch src/platform/core/Node.cpp
timed_build "touch Node.cpp"

# Each unit's header dependencies: Ninja keeps them in its log, Make beside the objects.
dependencies() {
  if [ -f "$BUILD/build.ninja" ]; then
    ninja -C "$BUILD" -t deps
  else
    find "$BUILD" -name '*.o.d' -exec sh -c 'for f; do echo "$f:"; sed "s/^/ /" "$f"; done' sh {} +
  fi
}
units=$(dependencies | grep -c '^[^ ]' || true)
# How many units include a header (directly or through others).
units_with() { dependencies | awk -v header="$1" '/^[^ ]/ { unit = $1 } index($0, header) { print unit }' | sort -u | wc -l; }
echo "units expanding nlohmann/json.hpp: $(units_with nlohmann/json.hpp) of $units"
echo "units including platform/core/Node.h: $(units_with platform/core/Node.h) of $units"
