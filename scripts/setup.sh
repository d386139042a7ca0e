#!/usr/bin/env bash
# Installs the Debian packages Matchfire needs to build, test and play (safe to run again), and
# any further packages named on the command line (scripts/web.sh names the browser build's).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libmimalloc-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core xvfb xauth
  python3 clang-format
  slurmctld slurmd slurm-client munge
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Another install running at the same time holds the lock for a while: wait for it.
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}"
fi
