#!/bin/bash
# Measures the player's 4x4 grid playback from what reaches the screen.
#   run.sh DAY_FOLDER OUT_FOLDER [SCENARIO...]
# Scenarios: sync (Sync Play on), nosync, busy (Sync Play on beside 8 busy
# loops), busy-nosync, turns (Sync Play on at SPEED: six Reverse clicks 1-4 s
# apart from half a second before the file change), busy-turns. Default: sync nosync.
# Each: start the player in a private Xvfb, 4x4 grid, double-click the day
# (all 16 channels play), play 20 s, click Reverse, 20 s more, while ffmpeg
# grabs the grid; screencode.py reads the frame code of every window in every
# grab. Needs Xvfb, xdotool, ImageMagick's import, ffmpeg, python3.
# Environment: FPS (grab rate, default 50), PROGRAM (default the release build),
# FORWARD_S / REVERSE_S (default 20 each), SPEED (1, 2, 4, 8 or 16: set on
# the speed slider just before Reverse; default 1), SCREEN (1920x1080, the
# default, or 1600x1000).
set -euo pipefail
day=${1:?usage: run.sh DAY_FOLDER OUT_FOLDER [SCENARIO...]}
out=${2:?usage: run.sh DAY_FOLDER OUT_FOLDER [SCENARIO...]}
shift 2
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(sync nosync)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${PROGRAM:-$root/build/release/src/App/lumivex}
fps=${FPS:-50}
forward_s=${FORWARD_S:-20}
reverse_s=${REVERSE_S:-20}
speed=${SPEED:-1}
screen=${SCREEN:-1920x1080}
code="python3 $here/screencode.py"

# Screen places with the main window maximized: the file list and the layout
# buttons keep their places, the play bar stays centred under the grid.
LAYOUT_4X4="283 263"
DAY_NODE="115 131"      # the day's node "2024-03-01" under Cam01 in the file list
PARK="1000 40"          # the pointer rests on the empty tool bar
case $screen in
    1920x1080)
        SYNC_PLAY="880 955"; REVERSE="918 955"; PLAY_PAUSE="965 955"; STOP="1014 955"
        SPEED_1X_X=1204; SPEED_Y=956
        SPEED_CROP="400x50+810+931"
        GRAB="1620x840"; GRAB_AT="300,90"; GRID_IN_GRAB="12 7 1615 835" ;;
    1600x1000)
        SYNC_PLAY="720 874"; REVERSE="758 874"; PLAY_PAUSE="805 874"; STOP="854 874"
        SPEED_1X_X=1044; SPEED_Y=875
        SPEED_CROP="400x50+650+850"
        GRAB="1300x760"; GRAB_AT="300,90"; GRID_IN_GRAB="12 8 1293 753" ;;
    *) echo "SCREEN: 1920x1080 or 1600x1000"; exit 1 ;;
esac
SPEED_STEP_X=9          # the slider's steps: 1/64X .. 64X, 1X in the middle
# GRAB: the grid and a margin; GRID_IN_GRAB: the 4x4 grid's bounds in the grab.

export TZ=UTC
mkdir -p "$out"
out=$(cd "$out" && pwd)
"$here/make_day.sh" "$day" "$root/build/release/tools/KvxWriter/kvxwrite"
day=$(cd "$day" && pwd)

# A program folder of our own: the settings, index and lock live beside the program.
app="$out/app"
if [ ! -x "$app/lumivex" ]; then
    mkdir -p "$app"
    src=$(dirname "$program")
    cp -r "$program" "$src/Lang_1.xml" "$src/Lumivex_Style.css" "$src/Skin" "$app/"
    [ -f "$src/qt.conf" ] && cp "$src/qt.conf" "$app/"
fi
home="$out/home"
mkdir -p "$home"
chmod 700 "$home"
export HOME="$home" XDG_RUNTIME_DIR="$home" TMPDIR="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

display=""
for n in $(seq 71 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
export DISPLAY=$display

xvfb_pid=""
app_pid=""
busy_pids=()
cleanup() {
    for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$display" -screen 0 ${screen}x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 2
echo "Xvfb $display pid $xvfb_pid"

now() { date +%s.%N; }
# A click; CLICKED: the time just after it (xdotool sends the press and,
# 12 ms later, the release at its end; starting it takes most of the time it
# takes, CLICK_SPAN).
click() {
    xdotool mousemove $1 $2; sleep 0.05
    local t=$(now); xdotool click 1; local u=$(now)
    CLICKED=$u; CLICK_SPAN=$(echo "$u - $t" | bc)
    xdotool mousemove $PARK
}
double_click() {
    xdotool mousemove $1 $2; sleep 0.05
    local t=$(now); xdotool click --repeat 2 --delay 80 1; local u=$(now)
    CLICKED=$u; CLICK_SPAN=$(echo "$u - $t" | bc)
    xdotool mousemove $PARK
}
shot() { import -window root "$1"; }

start_app() {
    "$app/lumivex" "$day" >"$1/app.log" 2>&1 &
    app_pid=$!
    echo "player pid $app_pid"
    local win=""
    for _ in $(seq 50); do
        win=$(xdotool search --name '^Lumivex Player$' 2>/dev/null | head -1) && [ -n "$win" ] && break
        sleep 0.2
    done
    [ -n "$win" ] || { echo "no player window"; return 1; }
    sleep 3
    # The offer to associate file types (a box titled "Prompt", its window
    # named after the program): Cancel.
    local w
    for w in $(xdotool search --onlyvisible --classname '^lumivex$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -gt 100 ] && [ "$WIDTH" -lt 600 ]; then
            echo "prompt at ${X},${Y} ${WIDTH}x${HEIGHT}: Cancel"
            shot "$1/0-prompt.png"
            click $((X + WIDTH * 194 / 301)) $((Y + HEIGHT - 25))
            sleep 1
        fi
    done
    eval "$(xdotool getwindowgeometry --shell "$win")"
    if [ "${WIDTH}x${HEIGHT}" != "$screen" ]; then
        click $((X + WIDTH - 46)) $((Y + 15))   # maximize
        sleep 1.5
    fi
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "${WIDTH}x${HEIGHT}" = "$screen" ] || { echo "window not maximized: ${WIDTH}x${HEIGHT}"; return 1; }
    click $LAYOUT_4X4
    sleep 1
}

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

grab_still() {
    ffmpeg -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size $GRAB -i "$display+$GRAB_AT" \
        -frames:v 1 -pix_fmt gray -f rawvideo "$1"
}

# Sets the speed slider to SPEED.
set_speed() {
    local steps=0 x=1
    while [ $x -lt "$speed" ]; do x=$((x * 2)); steps=$((steps + 1)); done
    click $((SPEED_1X_X + steps * SPEED_STEP_X)) $SPEED_Y
    echo "speed $CLICKED $speed" >>"$1"
}

play_then_reverse() {
    sleep "$forward_s"
    if [ "$speed" != 1 ]; then
        set_speed "$1"
        sleep 0.5
        import -window root -crop $SPEED_CROP "$2/5-speed.png"
    fi
    click $REVERSE
    echo "reverse $CLICKED $CLICK_SPAN" >>"$1"
    sleep "$reverse_s"
}

# At SPEED from the day's start, six Reverse clicks (back, forward, ...) from
# half a second before the first file's end, the gaps the main page's bench
# takes, so that the turns straddle the change of file.
quick_turns() {
    sleep 0.3
    set_speed "$1"
    sleep "$(echo "60 / $speed - 0.8" | bc -l)"
    local gaps="1.0 1.5 1.0 2.0 1.0 4.0"
    [ "$speed" -lt 16 ] || gaps="1.0 1.0 1.0 1.0 1.0 1.5"
    local gap
    for gap in $gaps; do
        click $REVERSE
        echo "turn $CLICKED $CLICK_SPAN" >>"$1"
        sleep "$gap"
    done
}

run_scenario() {
    local name=$1 sync=0 busy=0 turns=0
    case $name in
        sync) sync=1 ;;
        nosync) ;;
        busy) sync=1; busy=1 ;;
        busy-nosync) busy=1 ;;
        turns) sync=1; turns=1 ;;
        busy-turns) sync=1; busy=1; turns=1 ;;
        *) echo "unknown scenario $name"; return 1 ;;
    esac
    local dir="$out/$name"
    rm -rf "$dir"; mkdir -p "$dir/keep"
    local ev="$dir/events"
    echo "load $(cat /proc/loadavg)" >"$ev"
    start_app "$dir"
    shot "$dir/1-grid.png"
    # Open the day once: Sync Play takes only open day files.
    double_click $DAY_NODE
    sleep 4
    if [ $sync = 1 ]; then click $SYNC_PLAY; sleep 1; fi
    import -window root -crop $SPEED_CROP "$dir/2-playbar.png"
    local tries=0
    until grab_still "$dir/still.gray" &&
        $code locate "$dir/still.gray" ${GRAB%x*} ${GRAB#*x} $GRID_IN_GRAB >"$dir/layout.json"; do
        tries=$((tries + 1))
        [ $tries -lt 5 ] || return 1
        sleep 0.3
    done
    $code read "$dir/layout.json" "$dir/still.gray" ${GRAB%x*} ${GRAB#*x} >"$dir/still.txt"
    shot "$dir/3-playing.png"
    if [ $busy = 1 ]; then
        for _ in $(seq 8); do (while :; do :; done) & busy_pids+=($!); done
        sleep 5
    fi
    echo "loadnow $(cat /proc/loadavg)" >>"$ev"
    local total=$(( forward_s + reverse_s + 3 ))
    [ $turns = 0 ] || total=$(( 60 / speed + 14 ))
    # The grab runs at a higher priority where allowed, so that it keeps its
    # rate beside busy loops; the player keeps the normal one.
    local nice=()
    nice -n -10 true 2>/dev/null && nice=(nice -n -10)
    "${nice[@]}" ffmpeg -hide_banner -nostats -loglevel info -copyts -f x11grab -framerate "$fps" -draw_mouse 0 \
        -t "$total" -video_size $GRAB -i "$display+$GRAB_AT" -vf showinfo -fps_mode passthrough \
        -pix_fmt gray -f rawvideo pipe:1 2>"$dir/ffmpeg.log" |
        "${nice[@]}" $code decode "$dir/layout.json" ${GRAB%x*} ${GRAB#*x} "$dir/codes.txt" "$dir/keep" &
    local grab_pid=$!
    sleep 1.5
    # Play the day from its start (Sync Play, when on, stays on).
    double_click $DAY_NODE
    echo "play $CLICKED $CLICK_SPAN" >>"$ev"
    if [ $turns = 1 ]; then
        quick_turns "$ev"
    else
        play_then_reverse "$ev" "$dir"
    fi
    echo "end $(now)" >>"$ev"
    wait $grab_pid || true
    for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    busy_pids=()
    shot "$dir/4-after.png"
    stop_app
    local analysis=analyze
    [ $turns = 0 ] || analysis=turns
    $code $analysis "$dir/codes.txt" "$dir/ffmpeg.log" "$ev" "$name at ${speed}X (grab $fps/s)" | tee "$dir/table.txt"
    grep -E "^frame=|drop|dup" "$dir/ffmpeg.log" | tail -2 || true
}

for s in "${scenarios[@]}"; do
    run_scenario "$s"
done
