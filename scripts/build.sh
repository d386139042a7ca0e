#!/usr/bin/env bash
# Configures and builds one flavour of Matchfire: release (default) or asan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
# Debug information is line tables only (-g1): stack traces, sanitizer reports and profiles keep
# their files and lines, and the builds take a quarter less time than with full -g. For a
# debugger session that shows variables, configure a build of your own with -g.
case "$flavour" in
  release) dir="$root/build/release"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DMATCHFIRE_WERROR=ON) ;;
  asan) dir="$root/build/asan"; extra=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DMATCHFIRE_SANITIZE=ON -DMATCHFIRE_BENCH=OFF -DMATCHFIRE_WERROR=ON) ;;
  *) echo "build: unknown flavour '$flavour' (release or asan)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
