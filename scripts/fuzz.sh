#!/usr/bin/env bash
# Fuzzes one reader for the given minutes: scripts/fuzz.sh <fuzz build folder> <reader> [minutes] [extra libFuzzer options]
# The working corpus starts from the committed seeds; new finds stay in <build>/fuzz-corpus/<reader>.
# Crashes, hangs and out-of-memory inputs are written to <build>/fuzz-artifacts/<reader>/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
reader="$2"
minutes="${3:-10}"
shift $(($# < 3 ? $# : 3))

corpus="$build/fuzz-corpus/$reader"
artifacts="$build/fuzz-artifacts/$reader"
mkdir -p "$corpus" "$artifacts"
cp -n "$root/tests/fuzz/corpus/$reader/"* "$corpus/" 2>/dev/null || true
# The known findings of this reader start the run too.
case "$reader" in
    preset) patterns="*.zelvpreset *.xml" ;;
    state) patterns="*.state" ;;
    archive) patterns="*.zip" ;;
    layout) patterns="*.json" ;;
    picture) patterns="*.gif *.jpg" ;;
    font) patterns="*.ttf" ;;
    *) echo "unknown reader $reader" >&2; exit 2 ;;
esac
for pattern in $patterns; do
    cp -n "$root/tests/fuzz/findings/"$pattern "$corpus/" 2>/dev/null || true
done

# The archive reader decodes pictures on several threads; malloc limits and timeouts are per input.
exec "$build/fuzz_$reader" "$corpus" \
    -max_total_time=$((minutes * 60)) -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"
