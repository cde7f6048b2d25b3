#!/usr/bin/env bash
# Starts the built app on the current X display, waits for its window to show
# the panel, takes a screenshot, closes the window and expects a clean exit.
# Given the test program too, it checks that the screenshot shows the panel
# as the editor paints it headless at the same size.
set -uo pipefail
app="$1"
shots="$2"
tests="${3:-}"
mkdir -p "$shots"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" >"$shots/app-output.txt" 2>&1 &
pid=$!

source "$(dirname "${BASH_SOURCE[0]}")/app-window.sh"
if ! wait_for_window "$pid"; then cat "$shots/app-output.txt"; kill -9 "$pid" 2>/dev/null; exit 1; fi

shot="$shots/app-window.png"
if ! wait_for_steady_picture "$pid" "$shot"; then kill -9 "$pid" 2>/dev/null; exit 1; fi

# Ask the app to quit: JUCE turns SIGINT into an orderly quit that destroys
# the window and the processor (unlike the close button, it saves no state).
kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "app did not exit"; kill -9 "$pid"; exit 1; fi
wait "$pid"; rc=$?
if [ "$rc" -ne 0 ]; then echo "app exited with $rc"; cat "$shots/app-output.txt"; exit 1; fi
echo "app window shown, screenshot in $shot, clean exit"

if [ -n "$tests" ]; then
    ZELVARON_APP_SCREENSHOT="$shot" "$tests" --gtest_filter='AppScreenshot.*' || exit 1
fi
