#!/usr/bin/env bash
# Configures and builds everything with every core. BUILD_DIR overrides the folder,
# JOBS the number of parallel compile jobs, QV_CMAKE_ARGS adds options to a first
# configuration (a folder configured before keeps its own).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
if [ ! -f "$build/build.ninja" ]; then
  # shellcheck disable=SC2086 # the options are words
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QV_CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
