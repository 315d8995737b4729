#!/usr/bin/env bash
# Runs a test program under an X server of its own: Xvfb on a display number it finds
# free itself, the program on the xcb platform there, keys and clicks sent through the
# server. The server ends with the program, by its process id.
#   under-xvfb.sh PROGRAM [ARGUMENTS...]
# QV_XROAD_SCREEN sets the screen's size (1024x768 unless set). With QV_XROAD_WINDOW_MANAGER
# set, a window manager (openbox) runs on the server as on a shop's desktop, its bottom
# 40 pixels kept for a task bar: it frames, places, stacks and focuses the windows itself.
set -euo pipefail

work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display number and writes it to the
# descriptor once it accepts connections. Nothing is listened for but its local socket.
Xvfb -displayfd 3 -screen 0 "${QV_XROAD_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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

if [ -n "${QV_XROAD_WINDOW_MANAGER:-}" ]; then
  cat > "$work/rc.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
END
  DISPLAY=$display openbox --config-file "$work/rc.xml" 2>"$work/wm.log" &
  wm=$!
  # It manages the screen once it names itself on the root window.
  for _ in $(seq 1 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    if ! kill -0 "$wm" 2>/dev/null; then
      cat "$work/wm.log" >&2
      echo "the window manager did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
