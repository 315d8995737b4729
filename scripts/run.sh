#!/usr/bin/env bash
# Installs what is missing, builds, prepares a data folder with a small demo shop
# (the first time) and starts Quorva in it. DATA_DIR overrides the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${BUILD_DIR:-$here/build}
data=${DATA_DIR:-$here/demo-data}
"$here/scripts/make-demo-shop.sh" "$data"
cd "$data"
exec "$build/bin/Quorva" "$@"
