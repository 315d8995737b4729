#!/usr/bin/env bash
# Builds and runs one benchmark: scripts/bench.sh NAME [ARGUMENTS...]. The start benchmark
# measures the programs under a display, and the resume benchmark times a resume there:
# without one they run under a virtual X server (installed here when missing), as a
# shop's screen would show them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
name=${1:?usage: scripts/bench.sh NAME [ARGUMENTS...]}
shift
"$here/scripts/install-deps.sh"
if { [ "$name" = program_start_bench ] || [ "$name" = resume_bench ]; } && [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run > /dev/null; then
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends xvfb xauth
  fi
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
else
  runner=()
fi
"$here/scripts/build.sh"
cmake --build "$build" --target "$name" --parallel "${JOBS:-$(nproc)}"
exec "${runner[@]}" "$build/bench/$name" "$@"
