#!/bin/sh
# Every kind of run the suite makes — headless, a window, screenshots of the menu and a
# level, a scripted window, the machine player and the installed game — made with the
# refusing shim preloaded: none may ask for an address off this machine.
# Usage: check_no_outside.sh GAME SHIM SOURCE_DIR BUILD_DIR WORK_DIR
set -u
game=$1 shim=$2 src=$3 build=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
log=$work/outside.log
failed=0

# Mesa keeps some allocations to the end of the process; leaks are the headless tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0"
export SDL_AUDIODRIVER=dummy

run() {  # NAME COMMAND...: runs it with the shim; a failed run fails the check too
    name=$1; shift
    FD_OUTSIDE_LOG=$log LD_PRELOAD=$shim "$@" >"$work/$name.out" 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: the $name run exited $status:"; tail -20 "$work/$name.out"; failed=1
    fi
}

# The shim itself: a connect to a documentation address is caught (and goes nowhere).
FD_OUTSIDE_LOG=$work/control.log LD_PRELOAD=$shim bash -c 'exec 3<>/dev/tcp/192.0.2.1/9' 2>/dev/null
if ! grep -q "connect 192.0.2.1 port 9" "$work/control.log" 2>/dev/null; then
    echo "FAIL: the shim did not catch a connect to 192.0.2.1: the check would see nothing"; exit 1
fi

level_script=$work/level.fds
# In a window too the script's network holds: these two steps fail where it is not scripted.
cat >"$level_script" <<'FDS'
prefs clear
network lan
ping answer
ads consent obtained
load startup
frames 1
press Canvas/PolicyPanel/Accept
seconds 2
press Canvas/Parts/Part0
press Canvas/Part0Panel/Levels/Level0
seconds 4
expect scene gameplay
FDS

win="env SDL_VIDEODRIVER=offscreen"
run headless_scenario "$game" --headless --script "$src/tests/scenarios/full_cycle.fds" --data-dir "$work/d1"
run window_menu_shot $win "$game" --windowed --mute --frames 240 --screenshot "$work/menu.png" --data-dir "$work/d2"
run window_level_shot $win "$game" --windowed --mute --script "$level_script" --screenshot "$work/level.png" --data-dir "$work/d3"
run window_play $win "$game" --windowed --mute --seconds 8 --data-dir "$work/d4"
run headless_autoplay "$game" --headless --autoplay 0 --data-dir "$work/d5"
# A watched autoplay runs at the clock's pace: ended after a while, as a player closes it.
FD_OUTSIDE_LOG=$log LD_PRELOAD=$shim $win timeout -s TERM 15 "$game" --windowed --mute --autoplay 1 \
    --data-dir "$work/d6" >"$work/window_autoplay.out" 2>&1
if ! grep -q "saved progress in" "$work/window_autoplay.out"; then
    echo "FAIL: the window autoplay run did not start:"; tail -20 "$work/window_autoplay.out"; failed=1
fi

# The installed game, from a prefix of its own, in a window.
if cmake --install "$build" --prefix "$work/prefix" >"$work/install.out" 2>&1; then
    run installed_window $win "$work/prefix/bin/familyday" --windowed --mute --seconds 8 --data-dir "$work/d7"
    run installed_headless "$work/prefix/bin/familyday" --headless --seconds 8 --data-dir "$work/d8"
else
    echo "FAIL: cmake --install"; tail -20 "$work/install.out"; failed=1
fi

if [ -s "$log" ]; then
    echo "FAIL: asked for addresses off this machine:"; sort "$log" | uniq -c; failed=1
fi
[ "$failed" -eq 0 ] && echo "no run asked for an address off this machine"
exit "$failed"
