#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Tests that open windows run on a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${ZELVARON_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
