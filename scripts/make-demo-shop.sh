#!/usr/bin/env bash
# Fills a data folder with the shipped language files and a small demo shop, once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=$1
mkdir -p "$data/language"
for f in "$here"/data/language/*.txt; do
  [ -e "$f" ] || continue
  [ -e "$data/language/$(basename "$f")" ] || cp "$f" "$data/language/"
done
for f in "$here"/data/sounds/*.wav; do
  [ -e "$f" ] || continue
  [ -e "$data/$(basename "$f")" ] || cp "$f" "$data/"
done
if [ ! -e "$data/Stock.db" ] && [ -f "$here/data/demo/demo-shop.sql" ]; then
  build=${BUILD_DIR:-$here/build}
  # Let the program lay out every file and table first, then add the demo rows.
  (cd "$data" && "$build/bin/Utility" --create-data-files >/dev/null 2>&1 || true)
  sqlite3 "$data/Stock.db" < "$here/data/demo/demo-shop.sql"
fi
