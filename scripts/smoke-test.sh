#!/usr/bin/env bash
# Starts the built app on the current X display, waits for its window,
# takes a screenshot, closes the window and expects a clean exit.
set -uo pipefail
app="$1"
shots="$2"
mkdir -p "$shots"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" >"$shots/app-output.txt" 2>&1 &
pid=$!

source "$(dirname "${BASH_SOURCE[0]}")/app-window.sh"
if ! wait_for_window "$pid"; then cat "$shots/app-output.txt"; kill -9 "$pid" 2>/dev/null; exit 1; fi

sleep 2
if ! kill -0 "$pid" 2>/dev/null; then echo "app died after showing its window"; exit 1; fi
import -window root "$shots/app-window.png" 2>/dev/null || true

# Ask the app to quit: JUCE turns SIGINT into an orderly quit (the same path
# as the window's close button: state saved, window and processor destroyed).
kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "app did not exit"; kill -9 "$pid"; exit 1; fi
wait "$pid"; rc=$?
if [ "$rc" -ne 0 ]; then echo "app exited with $rc"; cat "$shots/app-output.txt"; exit 1; fi
echo "app window shown, screenshot in $shots/app-window.png, clean exit"
