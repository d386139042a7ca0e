#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once normally and once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}  # sound effects play into no speaker
# Leak checks are on by default; the front-end tests alone turn them off (see there).
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)

# The browser build needs nothing the native steps make, so it starts now and builds beside
# them (its log: build/web-build.log), using the time they leave a core idle; its tests run at
# the end, where web.sh finds it built, or builds it again in the open if this head start failed.
mkdir -p "$root/build"
bash "$root/scripts/web.sh" </dev/null >"$root/build/web-build.log" 2>&1 &
web_build=$!

# The folders under src/ include each other in layers, never in a cycle, and each folder's
# README names exactly the folders its code includes.
python3 "$root/scripts/check_includes.py"
python3 "$root/scripts/check_readmes.py"
# Every source is formatted with the checked-in .clang-format.
find "$root/src" "$root/apps" "$root/tests" "$root/bench" -name '*.cpp' -o -name '*.h' |
  sort | xargs clang-format --dry-run -Werror

bash "$root/scripts/build.sh" release
"$root/build/release/matchfire-levels" "$root/levels/build.json"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"
# Every runner output must stay byte-identical to the recorded one.
bash "$root/scripts/golden.sh" check
# A rating split into Slurm array tasks on a one-node cluster started for the test, merged to
# the bytes of one run, and a lost task resubmitted alone.
bash "$root/tests/slurm/run.sh" "$root/build/release"

# A plain Release configure, as a packager or a new contributor types it, must build the
# programs too: no warnings-as-errors there, whatever the compiler reports. The tests and
# benchmarks were built with the same compiler above; building them again at -O3 would add
# minutes and check nothing a packager installs.
cmake -S "$root" -B "$root/build/plain" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/plain" --parallel "$jobs" --target matchfire matchfire-sim matchfire-levels >/dev/null

bash "$root/scripts/build.sh" asan
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs"
# A small soak under the sanitizers: seeded random games on every shipped level, every board
# checked whenever it comes to rest (longer: matchfire-sim soak --games N --actions N).
# It plays on one core, so it runs beside the fuzz targets' build.
"$root/build/asan/matchfire-sim" soak --games 6 --actions 100 >/dev/null &
soak=$!

# The parsers under the fuzzer for a few seconds each (longer runs: scripts/fuzz.sh SECONDS).
bash "$root/scripts/fuzz.sh" 15
wait "$soak"

# The same game built for a browser: the core suite under node, every scenario fixture native
# against WebAssembly, and a touch test in headless Chromium.
wait "$web_build" || echo "test: the browser build's head start failed (build/web-build.log); building it again"
bash "$root/scripts/web.sh" --test
