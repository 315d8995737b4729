#!/usr/bin/env bash
# Fills a data folder with the shipped language files and sounds, and the first time
# (no Stock.db yet) with a small demo shop made by qv-make-demo-shop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=${1:?usage: make-demo-shop.sh <data folder>}
build=${BUILD_DIR:-$here/build}
mkdir -p "$data/language"
for f in "$here"/data/language/*.txt; do
  [ -e "$f" ] || continue
  [ -e "$data/language/$(basename "$f")" ] || cp "$f" "$data/language/"
done
for f in "$here"/data/sounds/*.wav; do
  [ -e "$f" ] || continue
  [ -e "$data/$(basename "$f")" ] || cp "$f" "$data/"
done
if [ ! -e "$data/Stock.db" ]; then
  "$build/bin/qv-make-demo-shop" "$data"
fi
