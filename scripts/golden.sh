#!/usr/bin/env bash
# Records and checks the headless runner's outputs byte for byte.
#
#   scripts/golden.sh record [SIM]     run every scenario, store the sha256 of each output in
#                                      tests/golden/hashes.txt
#   scripts/golden.sh check [SIM]      run them again and name every output that differs
#   scripts/golden.sh show NAME [SIM]  print one scenario's output (to diff two builds)
#
# The scenarios are every fixture in tests/scenarios/ ("fixture/NAME") and, for every level
# scene of levels/build.json, two long seeded random-play scenarios written by
# tools/golden_scenarios.py ("random/NAME"). SIM defaults to build/release/matchfire-sim.
# A change meant to keep the game's behaviour keeps every hash; a change of behaviour on
# purpose records them again in a commit of its own that says what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hashes="$root/tests/golden/hashes.txt"
work="$root/build/golden"
mode=${1:-}
case "$mode" in
  record | check) sim=${2:-$root/build/release/matchfire-sim} ;;
  show)
    [ $# -ge 2 ] || { echo "golden: show needs a scenario name (e.g. random/scene02_play)" >&2; exit 2; }
    sim=${3:-$root/build/release/matchfire-sim} ;;
  *) echo "usage: golden.sh record|check [SIM] | show NAME [SIM]" >&2; exit 2 ;;
esac
[ -x "$sim" ] || { echo "golden: no runner at $sim (build it: scripts/build.sh release)" >&2; exit 2; }
sim=$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")
# The runner would read another build list from here; the recorded outputs use the shipped one.
unset MATCHFIRE_LEVELS

rm -rf "$work/scenarios"
mkdir -p "$work/scenarios/fixture" "$work/scenarios/random"
python3 "$root/tools/golden_scenarios.py" "$root/levels/build.json" "$work/scenarios/random"
for f in "$root"/tests/scenarios/*.json; do
  case "$f" in *.expect.json) continue ;; esac
  cp "$f" "$work/scenarios/fixture/"
done

# Runs one scenario NAME into out/NAME.json; a runner that fails leaves out/NAME.err.
run_one() {
  local name=$1 out="$work/out/$1"
  mkdir -p "$(dirname "$out")"
  # Fixtures name their levels relative to the source tree, as the tests run them.
  if ! (cd "$root" && "$sim" run "$work/scenarios/$name.json" >"$out.json" 2>"$out.err"); then
    echo "golden: $name: the runner failed: $(head -c 400 "$out.err")" >&2
    return 1
  fi
  rm -f "$out.err"
}

if [ "$mode" = show ]; then
  name=$2
  [ -f "$work/scenarios/$name.json" ] || { echo "golden: no scenario $name" >&2; exit 2; }
  cd "$root" && exec "$sim" run "$work/scenarios/$name.json"
fi

rm -rf "$work/out"
mkdir -p "$work/out"
export -f run_one
export work root sim
names=$(cd "$work/scenarios" && find . -name '*.json' | sed 's|^\./||; s|\.json$||' | LC_ALL=C sort)
if ! printf '%s\n' $names | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}; then
  echo "golden: some scenarios did not run (above)" >&2
  exit 1
fi
current=$(cd "$work/out" && for n in $names; do printf '%s  %s\n' "$(sha256sum <"$n.json" | cut -d' ' -f1)" "$n"; done)

if [ "$mode" = record ]; then
  mkdir -p "$(dirname "$hashes")"
  printf '%s\n' "$current" >"$hashes"
  echo "golden: recorded $(printf '%s\n' "$current" | wc -l) outputs in ${hashes#"$root"/}"
  exit 0
fi

[ -f "$hashes" ] || { echo "golden: nothing recorded yet (scripts/golden.sh record)" >&2; exit 1; }
bad=$(LC_ALL=C join -j 2 -a 1 -a 2 -e MISSING -o 0,1.1,2.1 \
  <(LC_ALL=C sort -k 2 "$hashes") <(printf '%s\n' "$current" | LC_ALL=C sort -k 2) |
  awk '$2 != $3 { if ($2 == "MISSING") print $1 ": not recorded (a new scenario)";
                  else if ($3 == "MISSING") print $1 ": recorded but no longer produced";
                  else print $1 ": output differs from the recorded one" }')
if [ -n "$bad" ]; then
  echo "golden: $(printf '%s\n' "$bad" | wc -l) of $(printf '%s\n' $names | wc -l) outputs differ:" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  first=$(printf '%s\n' "$bad" | head -1 | cut -d: -f1)
  cat >&2 <<EOF
This build's outputs are in ${work#"$root"/}/out/. To see what changed, build the commit that
recorded the hashes (git log -1 -- tests/golden/hashes.txt) in another worktree and diff:
  diff <(scripts/golden.sh show $first OTHER_TREE/build/release/matchfire-sim) \\
       ${work#"$root"/}/out/$first.json
A change of behaviour on purpose records the hashes again (scripts/golden.sh record) in a
commit of its own that says which behaviour changed and why.
EOF
  exit 1
fi
echo "golden: all $(printf '%s\n' $names | wc -l) outputs match the recorded ones"
