# Shell functions for the scripts that drive the built app on an X display.

# Waits for the window named Zelvaron of the app whose process id is $1 and
# sets `window`; says why and returns 1 when the app dies first or no window shows.
wait_for_window() {
    local pid="$1"
    window=""
    for _ in $(seq 1 200); do
        window="$(xdotool search --name '^Zelvaron$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "app died before showing its window"; return 1; }
        sleep 0.1
    done
    echo "no window named Zelvaron"
    return 1
}
