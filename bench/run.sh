#!/usr/bin/env bash
# Runs the core, recipe and canvas benchmarks, then times the whole quorix-render command for a
# 4000 x 4000 raised, arched, rounded shape written to a BMP, with its peak memory, next to
# ImageMagick's `convert -raise 6` when ImageMagick is installed: once by default and once with
# both on huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1). It ends with the README's
# performance table for this run (bench/table.py); the results stay in BENCH_RESULTS
# (build/bench-results by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
results=${BENCH_RESULTS:-$build/bench-results}
repetitions=${BENCH_REPETITIONS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$results"
rm -f "$results"/*.json "$results/commands.txt"

# One benchmark program: its table on the terminal, its figures as JSON for the table.
run_benchmark() {
    local name=$1
    shift
    "$@" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_out="$results/$name.json" --benchmark_out_format=json
}

run_benchmark core "$build/bench/quorix_bench"
run_benchmark recipe "$build/bench/recipe_bench"
if [ -x "$build/bench/canvas_bench" ]; then
    QT_QPA_PLATFORM=offscreen run_benchmark canvas "$build/bench/canvas_bench"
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

have_convert=0
if convert -version 2>/dev/null | grep -q ImageMagick; then
    have_convert=1
fi
document_mib=$(awk 'BEGIN { printf "%.1f", (4032 * 4032 * 3 + 4000 * 4000 * 3) / 1048576 }')

# By default, and with both programs' large allocations on huge pages.
for mode in default hugepages; do
    tunables=()
    if [ "$mode" = hugepages ]; then
        tunables=(env GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
    fi
    read -r ours ours_peak < <(best_of_five "${tunables[@]}" "$build/src/cli/quorix-render" \
        "$work/shape.json" -o "$work/ours.bmp")
    echo "ours $mode $ours $ours_peak" >>"$results/commands.txt"
    echo
    echo "[$mode] quorix-render, 4000 x 4000 rounded arched shape to BMP: ${ours} s, peak ${ours_peak} MiB"
    echo "  (document plus its one undo copy: ${document_mib} MiB; goal at most 1.2 times that)"
    if [ "$have_convert" = 1 ]; then
        read -r theirs theirs_peak < <(best_of_five "${tunables[@]}" convert -size 4000x4000 \
            "xc:#80a0c0" -raise 6 "$work/theirs.bmp")
        echo "convert $mode $theirs $theirs_peak" >>"$results/commands.txt"
        echo "[$mode] convert -size 4000x4000 xc:'#80a0c0' -raise 6 out.bmp: ${theirs} s, peak ${theirs_peak} MiB"
        awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "  quorix-render takes %.2f of its time\n", a / b }'
    fi
done
if [ "$have_convert" = 0 ]; then
    echo "ImageMagick is not installed: the comparison with convert -raise is left out"
    echo "  (apt-get install imagemagick to include it)"
fi

# 1000 small buttons: one command of 1000 recipes against one command per recipe (timed over
# the first BENCH_SEPARATE of them, 100 by default, and scaled to 1000), each into a fresh
# folder so that both create their files. Each recipe saves its own PNG.
buttons="$work/buttons"
mkdir -p "$buttons"
recipes=()
for i in $(seq 1 1000); do
    printf '{"steps": [{"op": "shape", "from": [10, 10], "to": [129, 49], "depth": 5, "radius": 12, "gloss": 120}, {"op": "save", "file": "b%d.png"}]}\n' \
        "$i" >"$buttons/r$i.json"
    recipes+=("r$i.json")
done
render=$(realpath "$build/src/cli/quorix-render")
separate=${BENCH_SEPARATE:-100}
best_together=999
best_apart=999
for _ in 1 2 3; do
    rm -f "$buttons"/b*.png
    start=$(date +%s.%N)
    (cd "$buttons" && "$render" "${recipes[@]}")
    end=$(date +%s.%N)
    best_together=$(awk -v a="$best_together" -v s="$start" -v e="$end" \
        'BEGIN { t = e - s; print (t < a) ? t : a }')
    rm -f "$buttons"/b*.png
    start=$(date +%s.%N)
    (cd "$buttons" && for i in $(seq 1 "$separate"); do "$render" "r$i.json"; done)
    end=$(date +%s.%N)
    best_apart=$(awk -v a="$best_apart" -v s="$start" -v e="$end" -v n="$separate" \
        'BEGIN { t = (e - s) * 1000 / n; print (t < a) ? t : a }')
done
echo "buttons one-command $best_together 0" >>"$results/commands.txt"
echo "buttons separate-commands $best_apart 0" >>"$results/commands.txt"
echo
echo "1000 small buttons: one quorix-render of 1000 recipes ${best_together} s;"
echo "  as 1000 commands ${best_apart} s (${separate} timed, scaled to 1000)"
awk -v a="$best_together" -v b="$best_apart" 'BEGIN { printf "  one command is %.1f times as fast (goal: under 1 s)\n", b / a }'

echo
echo "The performance table of this run (README, Performance):"
echo
python3 bench/table.py "$results"
