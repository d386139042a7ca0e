#!/usr/bin/env bash
# The web tests, on a build made by scripts/web.sh: the core suite under node, every scenario
# fixture byte for byte against the native runner, and the browser test in three engines.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wasm="$root/build/wasm"
native="$root/build/release"
jobs=$(nproc)
node=(node --no-experimental-fetch)
out="$root/build/web-test"
mkdir -p "$out"

for f in "$wasm/matchfire_tests.js" "$wasm/matchfire-sim.js" "$root/build/web/matchfire.wasm"; do
  [ -f "$f" ] || {
    echo "web tests: $f is missing (bash scripts/web.sh builds it)" >&2
    exit 1
  }
done
[ -x "$native/matchfire-sim" ] || bash "$root/scripts/build.sh" release

# --- the core suite under node, in shards side by side (tests of processes killed mid-save or
# of FIFOs skip themselves there: no fork, no threads)
shards=$((jobs < 8 ? jobs : 8))
echo "web: core suite under node ($shards shards)"
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i GTEST_COLOR=no \
    "${node[@]}" "$wasm/matchfire_tests.js" >"$out/core-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    grep -E "^\[  FAILED  \]|Failure" "$out/core-$i.log" >&2 || tail -n 20 "$out/core-$i.log" >&2
  fi
done
passed=$(cat "$out"/core-*.log | grep -cE "^\[       OK \]" || true)
skipped=$(cat "$out"/core-*.log | grep -E "^\[  SKIPPED \] [A-Za-z0-9_./]+$" | sed 's/^\[  SKIPPED \] //' | sort -u || true)
failures=$(cat "$out"/core-*.log | grep -E "^\[  FAILED  \] [A-Za-z].*\(" | sort -u | wc -l || true)
echo "web: core suite under node: $passed passed, $failures failed"
# Each skipped test says why in its log (fork, threads, FIFOs).
for t in $skipped; do echo "web: skipped under node: $t"; done
[ "$failed" = 0 ] || exit 1

# --- every scenario fixture: the same bytes and exit code from the native and the wasm runner
echo "web: scenario fixtures, native against wasm"
compare() {
  local scenario=$1 out=$2 name
  name=$(basename "$scenario" .json)
  local a="$out/fixture-$name.native" b="$out/fixture-$name.wasm" ra=0 rb=0
  "$native/matchfire-sim" run "$scenario" >"$a" 2>&1 || ra=$?
  node --no-experimental-fetch "$wasm/matchfire-sim.js" run "$scenario" >"$b" 2>&1 || rb=$?
  if [ "$ra" != "$rb" ] || ! cmp -s "$a" "$b"; then
    echo "web: $name differs between native (exit $ra) and wasm (exit $rb):" >&2
    diff "$a" "$b" | head -n 10 >&2
    return 1
  fi
}
export -f compare
export native wasm
fixtures=()
for f in "$root"/tests/scenarios/*.json; do
  case "$f" in *.expect.json) continue ;; esac
  fixtures+=("$f")
done
if ! printf '%s\n' "${fixtures[@]}" | xargs -P "$jobs" -I{} bash -c 'compare "$1" "$2"' _ {} "$out"; then
  exit 1
fi
echo "web: ${#fixtures[@]} of ${#fixtures[@]} scenario fixtures byte-identical"

# --- the dev server: faults answered with a status, no symbolic link out of its folder
echo "web: dev server"
(cd "$root/tests/web" && timeout 60 node --test --test-reporter=tap server.test.mjs >"$out/server.log" 2>&1) ||
  { tail -n 30 "$out/server.log" >&2; exit 1; }

# --- the browser tests: play in each engine installed (Chromium, Firefox ESR, WebKitGTK), and
# the layout on two phones upright and turned, and the storage rules (Chromium)
echo "web: browser tests (Chromium, Firefox ESR, WebKitGTK)"
(cd "$root/tests/web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
# The whole browser test is bounded; its server and browsers stop with it.
(cd "$root/tests/web" && timeout 480 node --test --test-reporter=tap browser.test.mjs layout.test.mjs storage.test.mjs)
