#!/usr/bin/env bash
# Instructions per device sample of processBlock for processor benchmarks,
# counted by callgrind (stable where wall-clock times on a shared machine are not).
#
#   scripts/callgrind-bench.sh                 every Processor/ scenario
#   scripts/callgrind-bench.sh 'Unison1_4x$'   scenarios matching a regex
#
# Runs the scenarios in parallel, one per core; output: name, blocks, Ir per sample.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELVARON_BUILD_DIR:-$root/build}"
bench="$build/ZelvaronBench"
filter="${1:-.}"
jobs="${ZELVARON_CALLGRIND_JOBS:-$(nproc)}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

mapfile -t names < <("$bench" --benchmark_list_tests=true | sed "s#/min_time:.*##; s#/iterations:.*##" | grep "^Processor/" | grep -E -- "$filter" || true)
if ((${#names[@]} == 0)); then
    echo "no scenario matches $filter" >&2
    exit 1
fi

run_one() {
    local name="$1" file="$2"
    ZELVARON_BENCH_QUICK=1 valgrind --tool=callgrind --callgrind-out-file="$file" \
        "$bench" --benchmark_filter="^${name}(/|\$)" >/dev/null 2>&1
}
export -f run_one
export bench

i=0
for name in "${names[@]}"; do
    printf '%s\0%s\0' "$name" "$out/$i.out"
    i=$((i + 1))
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$0" "$1"'

i=0
for name in "${names[@]}"; do
    python3 - "$name" "$out/$i.out" <<'PY'
import re, sys
name, path = sys.argv[1], sys.argv[2]
target = "OrviksynthAudioProcessor::processBlock"
ids, calls, inclusive = {}, 0, 0
current_cfn = None
pending_calls = None
with open(path) as f:
    for line in f:
        line = line.rstrip("\n")
        m = re.match(r"cfn=\((\d+)\)(?: (.*))?$", line)
        if m:
            if m.group(2):
                ids[m.group(1)] = m.group(2)
            current_cfn = ids.get(m.group(1), "")
            continue
        m = re.match(r"calls=(\d+)", line)
        if m:
            pending_calls = int(m.group(1)) if current_cfn and current_cfn.startswith(target) else None
            continue
        if pending_calls is not None:
            # The line after calls= holds the inclusive cost of those calls.
            parts = line.split()
            if len(parts) >= 2:
                calls += pending_calls
                inclusive += int(parts[1])
            pending_calls = None
        # fn= lines also define names
        m = re.match(r"c?fn=\((\d+)\) (.*)$", line)
        if m:
            ids[m.group(1)] = m.group(2)
        m = re.match(r"fn=\((\d+)\)$", line)
blocks = calls
print(f"{name:60s} blocks={blocks:4d} Ir/sample={inclusive / max(1, blocks * 512):10.0f}")
PY
    i=$((i + 1))
done
