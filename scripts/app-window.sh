# Shell functions for the scripts that drive the built app on an X display.

# Says what failed, kills the app the script started (its id in `pid`) and exits.
fail() {
    echo "FAIL: $*"
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# Waits for the window named Zelvaron of the app whose process id is $1 to show
# and sets `window`; says why and returns 1 when the app dies first or no window
# shows. (The window exists unshown while the wrapper still sets itself up.)
wait_for_window() {
    local pid="$1"
    window=""
    for _ in $(seq 1 200); do
        window="$(xdotool search --onlyvisible --name '^Zelvaron$' 2>/dev/null | head -n 1)"
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "app died before showing its window"; return 1; }
        sleep 0.1
    done
    echo "no window named Zelvaron"
    return 1
}

# Waits until the screen shows a steady picture: two screenshots half a second
# apart agree and the screen is no longer black (the first paint builds the
# sprite cache, which takes a while on a busy machine). $1 is the app's
# process id, $2 the file that keeps the last screenshot. Returns 1 when the
# app dies first or the picture never settles.
wait_for_steady_picture() {
    local pid="$1" shot="$2" previous="$2.previous.png" brightness
    for _ in $(seq 1 60); do
        sleep 0.5
        kill -0 "$pid" 2>/dev/null || { echo "app died after showing its window"; return 1; }
        import -window root "$shot" 2>/dev/null || continue
        brightness="$(convert "$shot" -format '%[fx:mean]' info: 2>/dev/null || echo 0)"
        if [ -f "$previous" ] && awk "BEGIN { exit !($brightness > 0.02) }" \
            && [ "$(compare -metric AE "$shot" "$previous" null: 2>&1)" = "0" ]; then
            rm -f "$previous"
            return 0
        fi
        cp "$shot" "$previous"
    done
    rm -f "$previous"
    echo "the window never showed a steady picture"
    return 1
}
