#!/usr/bin/env bash
# Configures and builds everything with every core. BUILD_DIR overrides the folder,
# JOBS the number of parallel compile jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
