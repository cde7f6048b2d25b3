#!/usr/bin/env bash
# The app starts whatever its settings file holds. On the current X display, the
# app is started with a temporary HOME three times: with a settings file JUCE's
# parser loops on, with one nested 300,000 deep (it overflowed the stack), and
# with a valid one. Each time its window must show; a bad file must be moved
# aside unchanged (and said so on stderr), a valid one must be read (the window
# opens where it says) and stay where it is with its entries.
#
#   scripts/e2e-settings.sh <app> <output folder>
set -uo pipefail
app="$1"
out="$2"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/app-window.sh"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
settings="$home/.config/Zelvaron.settings"
pid=""

# Starts the app on the settings file as it is, waits for its window, then quits.
run_app() {
    local name="$1"
    HOME="$home" "$app" >"$out/$name.txt" 2>&1 &
    pid=$!
    wait_for_window "$pid" || fail "$name: $(cat "$out/$name.txt")"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    kill -INT "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$name: the app did not exit"
    wait "$pid" || fail "$name: the app exited with $?"
    pid=""
}

check_bad_file() {
    local name="$1"
    rm -rf "$home/.config"
    mkdir -p "$home/.config"
    cat >"$settings"
    cp "$settings" "$out/$name.settings"
    run_app "$name"
    cmp -s "$settings.bad" "$out/$name.settings" || fail "$name: not kept unchanged as $settings.bad"
    grep -qF "$settings" "$out/$name.txt" && grep -qF "$settings.bad" "$out/$name.txt" \
        || fail "$name: stderr does not name both files"
    echo "$name: window shown, file moved aside"
}

check_bad_file instruction-loop < <(printf '<PROPERTIES><?x?>y</PROPERTIES>')
check_bad_file deep < <(printf '<PROPERTIES>'; yes '<x>' | head -n 300000 | tr -d '\n'; printf '</PROPERTIES>')

# A valid file: the window opens at its position (not the centre), and the file stays with its entries.
rm -rf "$home/.config"
mkdir -p "$home/.config"
cat >"$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="windowX" val="30"/>
  <VALUE name="windowY" val="20"/>
  <VALUE name="lastStateFile" val="/tmp/kept.state"/>
</PROPERTIES>
EOF
run_app valid
[ "$X,$Y" = "30,20" ] || fail "valid: the window opened at $X,$Y, not at the saved 30,20"
ls "$home/.config" | grep -q '\.bad' && fail "valid: a valid file was moved aside"
grep -q 'name="lastStateFile" val="/tmp/kept.state"' "$settings" || fail "valid: the entries were not kept"
echo "valid: window shown at the saved position, file kept"
