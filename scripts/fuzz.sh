#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) and runs each
# for SECONDS (default 60), side by side, from seed corpora made of the shipped files: level
# files, remote configuration and level table, the store file (whole files and bodies under a
# valid header), the store's decode-encode round trip, scenarios run for a few frames, the level
# plan, and rating records with targets.
#
#   scripts/fuzz.sh [SECONDS]
#
# Inputs found along the way collect in build/fuzz/corpus/<target>/ and are reused by the next
# run; a crash leaves build/fuzz/crash-<target>-* and makes the script fail, naming the target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;; esac
dir="$root/build/fuzz"
targets=(level_file remote_config store store_roundtrip scenario plan ratings)

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++-14 -DMATCHFIRE_FUZZ=ON -DMATCHFIRE_FRONTEND=OFF \
  -DMATCHFIRE_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]/%/_fuzz}"

# Seed corpora from what ships: the levels and the table, remote configurations carrying the
# table, a store file, the scenario fixtures.
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "${targets[@]/#/$seeds/}"
cp "$root"/levels/[0-9]*.json "$seeds/level_file/"
cp "$root/levels/plan.json" "$seeds/plan/"
cp "$root/levels/ratings.jsonl" "$root/levels/targets.json" "$seeds/ratings/"
head -n 3 "$root/levels/ratings.jsonl" >"$seeds/ratings/three.jsonl"
for f in "$root"/tests/scenarios/*.json; do
  case "$f" in *.expect.json) ;; *) cp "$f" "$seeds/scenario/" ;; esac
done
python3 - "$root/levels/table.json" "$seeds" <<'PY'
import json, sys, zlib
table_path, seeds = sys.argv[1], sys.argv[2]
table = open(table_path).read()
remote = {"string": {"LevelDataSettings": table}, "float": {"BurnedSpeed": 0.001, "HintTime": 10}}
open(f"{seeds}/remote_config/table.json", "w").write(json.dumps(remote))
open(f"{seeds}/remote_config/bare_table.json", "w").write(table)
# Valid store bodies: the store target gives a body its header and checksum, so mutations of
# these reach the body's own checks; one whole file exercises the header.
bodies = {
    "settings": {"float": {"Player_Money": 42.0},
                 "int": {"LEVEL": 3, "LevelIndex": 4, "LevelNumber": 2, "Sound": 1,
                         "Tutorial": 1, "Vibration": 0}},
    "empty": {"float": {}, "int": {}},
    "special_floats": {"float": {"a": "nan", "b": "inf", "c": "-inf", "d": -0.0,
                                 "e": 3.4028234663852886e38, "f": 1e-45}, "int": {}},
    "edges": {"float": {"Player_Money": 0.1}, "int": {"LEVEL": 2147483647, "x": -2147483648,
                                                      "caf\u00e9": 1, "": 0}},
}
for name, values in bodies.items():
    body = json.dumps(values, indent=2, sort_keys=True) + "\n"
    for target in ("store", "store_roundtrip"):
        open(f"{seeds}/{target}/{name}.body", "w").write(body)
    if name == "settings":
        store = "matchfire-store 1 %08x\n" % (zlib.crc32(body.encode()) & 0xffffffff) + body
        open(f"{seeds}/store/settings.store", "w").write(store)
PY

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  "$dir/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/crash-$t-" "$dir/corpus/$t" "$seeds/$t" >"$dir/$t.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || failed+=("${targets[$i]}")
done
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$t.log" | grep -o '[0-9]*$' || echo 0)
  echo "fuzz: $t: $runs inputs in ${seconds}s"
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "fuzz: $t failed; its log is $dir/$t.log:" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$dir/$t.log" | head -5 >&2 || true
  done
  exit 1
fi
