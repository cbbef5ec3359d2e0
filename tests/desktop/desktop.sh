#!/usr/bin/env bash
# The desktop the desktop tests run on: an X server of its own (Xvfb, local
# connections only, on whatever display number is free, so build trees
# testing side by side never meet) with openbox managing its windows.
#   desktop.sh start <state folder>   starts both; writes <state>/display
#   desktop.sh stop <state folder>    ends both
#   desktop.sh run <state folder> <command...>
#                                     runs the command on that desktop, or
#                                     skips (exit 77) with a message when
#                                     there is none
# Where Xvfb or openbox is missing or does not start, "start" still succeeds
# but leaves no display behind, and every test of the group skips.
# VELMORA_DESKTOP_DISPLAY=N takes display :N only, for a machine whose
# display numbers are handed out to its users.
set -u
action=$1
state=$2
shift 2

# Waits (at most five seconds) for each to end: a server still ending holds
# its display number, which a start right after (ctest --repeat) wants again.
stop() {
    for name in openbox xvfb; do
        if [ -f "$state/$name.pid" ]; then
            pid=$(cat "$state/$name.pid")
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            rm -f "$state/$name.pid"
        fi
    done
    rm -f "$state/display"
}

case $action in
start)
    mkdir -p "$state"
    stop
    if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
        echo "no Xvfb or openbox: the desktop tests will skip" >"$state/why"
        exit 0
    fi
    rm -f "$state/why"
    : >"$state/number"
    # A display number of our own, claimed through Xvfb's lock file: with
    # -displayfd Xvfb takes no lock, and servers started in other network
    # namespaces (whose abstract sockets it cannot see) would share a number.
    for n in ${VELMORA_DESKTOP_DISPLAY:-$(seq 60 199)}; do
        [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: the server would otherwise reset when the probe below
        # leaves it, and an openbox connecting at that moment fails.
        setsid Xvfb ":$n" -nolisten tcp -noreset -screen 0 1280x1024x24 \
            >"$state/xvfb.log" 2>&1 </dev/null &
        echo $! >"$state/xvfb.pid"
        for _ in $(seq 100); do
            kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
            # Another tree's server may have taken the number a moment before
            # ours: the display is ours only when the lock names our server.
            [ "$(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' \n')" = "$(cat "$state/xvfb.pid")" ] || {
                sleep 0.1
                continue
            }
            if [ -S "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                echo "$n" >"$state/number"
                break
            fi
            sleep 0.1
        done
        [ -s "$state/number" ] && break
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    done
    if [ ! -s "$state/number" ]; then
        echo "Xvfb did not start (see $state/xvfb.log): the desktop tests will skip" >"$state/why"
        stop
        exit 0
    fi
    display=":$(tr -d '[:space:]' <"$state/number")"
    # openbox is ready once it names itself on the root window. On a busy
    # machine that can take a while, and a test that starts before it would
    # see its windows unmanaged: wait for it up to a minute, starting it
    # again should it end without managing the display.
    for _ in $(seq 600); do
        if ! kill -0 "$(cat "$state/openbox.pid" 2>/dev/null)" 2>/dev/null; then
            DISPLAY=$display setsid openbox --sm-disable >>"$state/openbox.log" 2>&1 </dev/null &
            echo $! >"$state/openbox.pid"
        fi
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            break
        sleep 0.1
    done
    echo "$display" >"$state/display"
    ;;
stop)
    stop
    ;;
run)
    if [ ! -s "$state/display" ]; then
        cat "$state/why" 2>/dev/null || echo "no desktop was started: the desktop tests skip"
        exit 77
    fi
    DISPLAY=$(cat "$state/display") QT_QPA_PLATFORM=xcb exec "$@"
    ;;
esac
