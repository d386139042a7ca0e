#!/usr/bin/env bash
# Configures and builds one flavour of Matchfire: release (default) or asan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
case "$flavour" in
  release) dir="$root/build/release"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMATCHFIRE_WERROR=ON) ;;
  asan) dir="$root/build/asan"; extra=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DMATCHFIRE_SANITIZE=ON -DMATCHFIRE_BENCH=OFF -DMATCHFIRE_WERROR=ON) ;;
  *) echo "build: unknown flavour '$flavour' (release or asan)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
