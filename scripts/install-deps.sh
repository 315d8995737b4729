#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only where missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  qt6-serialport-dev qt6-multimedia-dev qt6-translations-l10n
  libsodium-dev libzint-dev libxlsxwriter-dev zlib1g-dev libzbar-dev libfontconfig-dev
  sqlite3 libsqlite3-dev mdbtools
  postgresql libqt6sql6-psql libpq-dev fonts-liberation2 fonts-liberation socat
  cups-daemon cups-client printer-driver-cups-pdf poppler-utils
  xvfb xauth x11-utils xdotool libxcb1-dev openbox
)

# One query for all of them: this runs before every build and test run.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
