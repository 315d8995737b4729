#!/usr/bin/env bash
# Runs a test program under an X server of its own: Xvfb on a display number it finds
# free itself, the program on the xcb platform there, keys and clicks sent through the
# server. The server ends with the program, by its process id.
#   under-xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display number and writes it to the
# descriptor once it accepts connections. Nothing is listened for but its local socket.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb gave no display number" >&2
  exit 1
fi
display=":$(tr -d '[:space:]' < "$work/display")"

DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
