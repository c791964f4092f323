#!/usr/bin/env bash
# Runs the core benchmarks, then times the whole quorix-render command for a 4000 x 4000 raised,
# arched, rounded shape written to a BMP, with its peak memory, next to ImageMagick's
# `convert -raise 6` on the same machine when ImageMagick is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/quorix_bench" --benchmark_repetitions=${BENCH_REPETITIONS:-3} \
    --benchmark_report_aggregates_only=true

"$build/bench/recipe_bench" --benchmark_repetitions=${BENCH_REPETITIONS:-3} \
    --benchmark_report_aggregates_only=true

if [ -x "$build/bench/canvas_bench" ]; then
    QT_QPA_PLATFORM=offscreen "$build/bench/canvas_bench" --benchmark_repetitions=${BENCH_REPETITIONS:-3} \
        --benchmark_report_aggregates_only=true
fi

cat >"$work/shape.json" <<'JSON'
{"steps": [{"op": "shape", "from": [0, 0], "to": [3999, 3999], "depth": 6, "radius": 40}]}
JSON

# Fastest of five runs of a command, in seconds; the peak resident memory of the last, in MiB.
best_of_five() {
    local best=999 peak=0
    for _ in 1 2 3 4 5; do
        local out
        out=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
        best=$(awk -v a="$best" -v b="${out% *}" 'BEGIN { print (b < a) ? b : a }')
        peak=$(awk -v k="${out#* }" 'BEGIN { printf "%.1f", k / 1024 }')
    done
    echo "$best $peak"
}

read -r ours ours_peak < <(best_of_five "$build/src/cli/quorix-render" "$work/shape.json" -o "$work/ours.bmp")
document_mib=$(awk 'BEGIN { printf "%.1f", (4032 * 4032 * 3 + 4000 * 4000 * 3) / 1048576 }')
echo
echo "quorix-render, 4000 x 4000 rounded arched shape to BMP: ${ours} s, peak ${ours_peak} MiB"
echo "  (document plus its one undo copy: ${document_mib} MiB; goal at most 1.2 times that)"

if convert -version 2>/dev/null | grep -q ImageMagick; then
    read -r theirs theirs_peak < <(best_of_five convert -size 4000x4000 "xc:#80a0c0" -raise 6 "$work/theirs.bmp")
    echo "convert -size 4000x4000 xc:'#80a0c0' -raise 6 out.bmp: ${theirs} s, peak ${theirs_peak} MiB"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "quorix-render takes %.2f of its time (goal: under 0.5)\n", a / b }'
else
    echo "ImageMagick is not installed: the comparison with convert -raise is left out"
    echo "  (apt-get install imagemagick to include it)"
fi
