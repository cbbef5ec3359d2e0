#!/bin/sh
# Runs a program on a display of its own under a window manager:
#   with_desktop.sh <program> [arguments...]
# Starts Xvfb (no TCP) and openbox, runs the program with DISPLAY set and the
# xcb platform, and stops both afterwards. Exits 77 (skipped) where Xvfb or
# openbox is missing or does not start.
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done
tmp=$(mktemp -d)
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
    echo "SKIP: Xvfb did not start"
    cat "$tmp/xvfb.log"
    exit 77
fi
export DISPLAY=":$(cat "$tmp/display")"
XDG_CONFIG_HOME="$tmp" XDG_CACHE_HOME="$tmp" openbox >"$tmp/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it names itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
