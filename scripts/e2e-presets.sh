#!/usr/bin/env bash
# The preset controls in the real app on the current X display: a preset is
# chosen from the menu, stepped with the arrow, renamed, saved to the user
# folder, and found again by the arrows after a restart. Every run starts the
# app with a temporary HOME, clicks at canvas points converted to window
# pixels, types into menus and dialogs, quits by the window's close button (the
# app saves its state) and reads the saved preset name back with the probe tool.
#
#   scripts/e2e-presets.sh <app> <presetprobe> <factory archive> <output folder>
#
# Exits 77 (skipped) while the app still shows JUCE's generic editor.
set -uo pipefail
app="$1"
probe="$2"
archive="$3"
out="$4"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/app-window.sh"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

settings="$home/.config/Zelvaron.settings"
presets="$home/Music/Ombrisk/Zelvaron/Presets"
pid=""
window=""
run=0

start_app() {
    run=$((run + 1))
    HOME="$home" "$app" >"$out/app-run$run.txt" 2>&1 &
    pid=$!
    wait_for_window "$pid" || fail "run $run"
    wait_for_steady_picture "$pid" "$out/run$run-start.png" || fail "run $run"
    xdotool windowfocus --sync "$window" 2>/dev/null

    # The window is the editor inside JUCE's frame: a 4-pixel border and a 26-pixel title bar.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    originX=$((X + 4))
    originY=$((Y + 30))
    editorW=$((WIDTH - 8))
    editorH=$((HEIGHT - 34))
    local wanted=$(((editorW * 4200 + 2850) / 5700))
    if [ $((editorH - wanted)) -gt 1 ] || [ $((wanted - editorH)) -gt 1 ]; then
        echo "the app shows no sprite panel (editor ${editorW}x${editorH}): skipped"
        kill -INT "$pid"
        wait "$pid"
        exit 77
    fi
}

# A click at a point of the 5700 x 4200 design canvas.
click_canvas() {
    local x=$(((${1} * editorW + 2850) / 5700 + originX))
    local y=$(((${2} * editorW + 2850) / 5700 + originY))
    xdotool mousemove --sync "$x" "$y" click 1
    sleep 0.7
}

keys() {
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.25
    done
    sleep 0.5
}

shot() { import -window root "$out/$1.png" 2>/dev/null || true; }

# The window's close button: the app saves its state and quits. (SIGINT would
# quit without saving: JUCE's handler calls quit() directly.)
quit_app() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + WIDTH - 20)) $((Y + 17)) click 1
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "run $run: the app did not quit"
    wait "$pid" || fail "run $run: the app exited with $?"
    pid=""
}

saved_name() { "$probe" state "$settings"; }

expect_name() {
    local name
    name="$(saved_name)" || fail "run $run: no saved state"
    [ "$name" = "$1" ] || fail "run $run: preset name '$name', expected '$1'"
    echo "run $run: preset name '$name'"
}

# The entry after $1 in menu order, wrapping.
next_in_menu_order() {
    HOME="$home" "$probe" names menu "$archive" | awk -v name="$1" '
        NR == 1 { first = $0 } found && ! done { print; done = 1 } $0 == name && ! seen { found = 1; seen = 1 }
        END { if (found && ! done) print first }'
}

label=(2700 262)   # the preset label, left of the arrows
down=(3335 292)    # next preset

# 1. The first preset by name, chosen in "All Presets".
first="$(HOME="$home" "$probe" names byname "$archive" | head -n 1)"
[ -n "$first" ] || fail "the probe lists no presets"
start_app
click_canvas "${label[@]}"
shot run1-menu
keys Down Down Right Return
quit_app
expect_name "$first"

# 2. The arrow steps to the next preset in menu order.
start_app
click_canvas "${down[@]}"
quit_app
expect_name "$(next_in_menu_order "$first")"

# 3. Renamed on the label, then saved as a user preset ("Bass" is preselected).
start_app
click_canvas "${label[@]}"
keys Up Up Return # "Rename"
xdotool type --delay 60 "E2E Sound"
keys Return
click_canvas "${label[@]}"
keys Up Up Up Return # "Save preset..."
shot run3-dialog
keys Return # "Save"
quit_app
expect_name "E2E Sound"
file="$presets/E2E Sound.zelvpreset"
[ -f "$file" ] || fail "no file $file"
grep -q 'name="E2E Sound"' "$file" || fail "the saved file holds another name"
grep -q 'category="Bass"' "$file" || fail "the saved file holds another category"
echo "saved: $file"

# 4. After a restart the arrows find the saved preset in the list: one step
#    on and one back lands on it again (an unknown name would go to the ends).
start_app
click_canvas "${down[@]}"
click_canvas 3335 234 # previous preset
shot run4
quit_app
expect_name "E2E Sound"
HOME="$home" "$probe" names menu "$archive" | grep -qx "E2E Sound" || fail "the library does not list the saved preset"
echo "preset controls: chosen, stepped, renamed, saved and found again after a restart"
