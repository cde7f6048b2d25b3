#!/usr/bin/env bash
# Installs what is missing, builds Zelvaron and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Zelvaron_Standalone
exec "${ZELVARON_BUILD_DIR:-$root/build}/Zelvaron_artefacts/Release/Standalone/Zelvaron" "$@"
