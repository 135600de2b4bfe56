#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz, each for a given time, starting from seeds made
# from the shipped assets. Prints executions and crashes per target; a crash leaves its
# input in BUILD/fuzz/artifacts/TARGET/ and makes the script fail.
#
#   tools/fuzz.sh [--build DIR] [--seconds N] [TARGET...]     (default: every target, 60 s)
#
# The targets are built by the sanitizer build with clang:
#   CC=clang CXX=clang++ cmake -S . -B build-sanitize -DMOLTARRA_SANITIZE=ON && cmake --build build-sanitize --target fuzz_targets
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=build-sanitize
SECONDS_EACH=60
TARGETS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --seconds) SECONDS_EACH=$2; shift 2 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done
if [ ${#TARGETS[@]} -eq 0 ]; then
  for source in tests/fuzz/*.cpp; do TARGETS+=("$(basename "$source" .cpp)"); done
fi

# Seeds for one target, copied into DIR.
seed() {
  local target=$1 dir=$2
  mkdir -p "$dir"
  case "$target" in
    SceneFile) find assets/scenes assets/templates -name '*.json' -exec cp {} "$dir" \; ;;
    SpriteAtlas) cp assets/sprites/*.json "$dir" ;;
    Image) find assets tools -name '*.png' -size -64k -exec cp {} "$dir" \; ;;
    Sound) find assets/sounds -name '*.wav' -size -64k -exec cp {} "$dir" \; ;;
    PhysicsSettings) cp assets/settings/*.json "$dir" ;;
    TrackFile) cp assets/tracks/*.json "$dir" ;;
    AnimationLibrary) cp assets/animations/*.json "$dir" ;;
    Mesh) printf '%s\n' '{"name": "Ramp", "vertices": [[0,0,0],[0,1,1],[1,0,0],[1,1,1]], "uvs": [[0,0],[0,1],[1,0],[1,1]],' \
      ' "colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1],[1,1,1,1]], "subMeshes": [[0,1,2], [2,1,3]]}' > "$dir/ramp.json"
      printf '%s\n' '{"shape": "Torus", "radius": 2, "tubeRadius": 0.5, "segments": 12, "sides": 6}' > "$dir/torus.json"
      printf '%s\n' '{"shape": "Ribbon", "points": [[0,0,0],[5,0,1],[9,1,4]], "widths": [1,2,1], "closed": true}' \
        > "$dir/ribbon.json" ;;
    InputScript) printf '%s\n' '# a lap' '0.5 key down UpArrow' '90f key up UpArrow' '1.5s mouse down 0 10 20' \
      '2 mouse move 30 40' '2.1 click 100 200' '3 touch down 1 50 60' '3 touch move 1 55 65' '3.2 tap 2 7 8' \
      '4 tilt 0.4 0 -0.9' '5 text Ada Lovelace' '6 key press Return' > "$dir/lap.txt" ;;
    GhostFile) python3 - "$dir/lap.ghost" <<'PY' ;;
import math, struct, sys
# A three-sample lap of TestTrack, without the checksum the fuzz target adds.
out = b"MOLGHOST" + struct.pack("<II", 1, 9) + b"TestTrack" + struct.pack("<fI", 61.25, 3)
for i in range(3):
    half = 0.1 * i
    out += struct.pack("<13f", 2.0 * i, 0.5, -3.0 * i, 0, math.sin(half), 0, math.cos(half), 10.0 * i, 0, 0, 0, 5.0, 0)
open(sys.argv[1], "wb").write(out)
PY
    SettingsStore) python3 - "$dir/settings.db" <<'PY' ;;
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA journal_mode=DELETE")
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")
db.executemany("INSERT INTO settings VALUES(?, ?, ?)", [
    ("Currency", 0, 1500), ("Sound", 1, 0.5), ("PlayerName", 2, "Ada"), ("RaceType", 2, "Circuit"),
    ("BestTimeFloatTestTrack", 1, 61.25), ("Laps", 0, 3)])
db.commit()
PY
  esac
}

status=0
summary=()
for target in "${TARGETS[@]}"; do
  program="$BUILD/fuzz_$target"
  if [ ! -x "$program" ]; then
    echo "fuzz: no program $program (build the target fuzz_targets first)" >&2
    exit 2
  fi
  corpus="$BUILD/fuzz/corpus/$target"
  seeds="$BUILD/fuzz/seeds/$target"
  artifacts="$BUILD/fuzz/artifacts/$target/"
  rm -rf "$seeds"
  seed "$target" "$seeds"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
           -artifact_prefix="$artifacts" -dict="$ROOT/tests/fuzz/json.dict")
  case "$target" in
    Sound|Image|SettingsStore|GhostFile) options=(-max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072
                                         -print_final_stats=1 -artifact_prefix="$artifacts" -max_len=65536) ;;
    InputScript) options=("${options[@]:0:5}") ;;
    # An accepted track is built whole (road, barriers, scenery): under the sanitizers, on a
    # loaded machine, a long one takes more than 20 s without being stuck.
    TrackFile) options[1]=-timeout=90 ;;
  esac
  log="$BUILD/fuzz/$target.log"
  started=$SECONDS
  set +e
  ASAN_OPTIONS=detect_leaks=1 MOLTARRA_ASSETS="$ROOT/assets" "$program" "${options[@]}" "$corpus" "$seeds" > "$log" 2>&1
  result=$?
  set -e
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  # Slow inputs are kept beside them (slow-unit-*) but are not failures.
  crashes=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) \
    -newer "$seeds" | wc -l)
  line="$target: ${runs:-0} executions in $((SECONDS - started)) s, $crashes crashes"
  if [ $result -ne 0 ]; then
    line="$line (status $result; see $log)"
    status=1
  fi
  summary+=("$line")
  echo "fuzz $line"
done
exit $status
