#!/usr/bin/env bash
# Runs the core, recipe and canvas benchmarks, then times whole commands for one 4000 x 4000
# raised, arched, rounded button: quorix-render alone (with its peak memory), and each peer that
# is installed against quorix-render in the same rounds: ImageMagick's `-raise 6` (to BMP, once
# by default and once with both on huge pages, GLIBC_TUNABLES=glibc.malloc.hugetlb=1),
# ImageMagick's rounded mask lit with `-shade` and librsvg's `rsvg-convert` with an SVG bevel
# filter (both to PNG, against our PNG and our BMP); and a 4000 x 4000 glossy button written to
# BMP, PNG and WebP by quorix-render, in turns. The peers' commands and the SVG are in
# bench/peers/. A peer that is not installed is named and its cases are left out. It ends with
# the README's performance table for this run (bench/table.py); the results stay in
# BENCH_RESULTS (build/bench-results by default). BENCH_REPETITIONS sets the repetitions of the
# benchmark programs (3), BENCH_PEER_ROUNDS the rounds of the whole commands (5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
results=${BENCH_RESULTS:-$build/bench-results}
repetitions=${BENCH_REPETITIONS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$results"
rm -f "$results"/*.json "$results/peers.txt" "$results/machine.txt"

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

# shellcheck source=bench/peers/commands.sh
source bench/peers/commands.sh
rounds=${BENCH_PEER_ROUNDS:-5}

# The first of the given programs that is the named peer (by the first line of its version text),
# or nothing. Real paths only: a program of the same name elsewhere on PATH may be another one.
find_peer() {
    local pattern=$1 version_option=$2
    shift 2
    local candidate
    for candidate in "$@"; do
        if [ -x "$candidate" ] && "$candidate" "$version_option" 2>/dev/null | head -n 1 |
            grep -q "$pattern"; then
            echo "$candidate"
            return
        fi
    done
}
imagemagick=$(find_peer '^Version: ImageMagick' -version "${BENCH_IMAGEMAGICK:-}" \
    /usr/bin/convert-im6.q16 /usr/bin/convert)
rsvg=$(find_peer '^rsvg-convert version' --version "${BENCH_RSVG_CONVERT:-}" /usr/bin/rsvg-convert)

{
    echo "date $(date -u +%Y-%m-%d)"
    echo "cpu $(grep -m 1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
    echo "cores $(grep -c '^processor' /proc/cpuinfo)"
    echo "load $(cut -d ' ' -f 1 /proc/loadavg)"
    echo "rounds $rounds"
    if [ -n "$imagemagick" ]; then
        echo "imagemagick $("$imagemagick" -version | head -n 1 | cut -d ' ' -f 3-4)"
    fi
    if [ -n "$rsvg" ]; then
        echo "rsvg $("$rsvg" --version | head -n 1 | cut -d ' ' -f 3)"
    fi
} >"$results/machine.txt"

# One timed run of a command, its output thrown away afterwards. Appends to peers.txt the line
#   CASE MODE ROUND WHO WALL_SECONDS CPU_SECONDS PEAK_MIB
# (wall time to the microsecond from the shell's clock; user plus system time and the peak
# resident memory from /usr/bin/time). A command that fails ends the script with its messages.
timed_run() {
    local case=$1 mode=$2 round=$3 who=$4 output=$5
    shift 5
    local tunables=()
    if [ "$mode" = hugepages ]; then
        tunables=(env GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
    fi
    local start end
    start=$EPOCHREALTIME
    if ! /usr/bin/time -o "$work/time.txt" -f '%U %S %M' "${tunables[@]}" "$@" \
        >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "bench/run.sh: $who failed in case $case: $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    end=$EPOCHREALTIME
    rm -f "$output"
    local user system peak
    read -r user system peak < <(tail -n 1 "$work/time.txt")
    awk -v c="$case" -v m="$mode" -v r="$round" -v w="$who" -v s="$start" -v e="$end" \
        -v u="$user" -v y="$system" -v k="$peak" \
        'BEGIN { printf "%s %s %s %s %.6f %.2f %.1f\n", c, m, r, w, e - s, u + y, k / 1024 }' |
        tee -a "$results/peers.txt"
}

# One case: ROUNDS rounds, each running the listed commands one after another, in the listed
# order in odd rounds and in the reverse order in even ones, so that neither side always runs
# first (on a warmer or a busier machine). Each command is given as WHO OUTPUT; its command line
# comes from the function command_for.
run_case() {
    local case=$1 mode=$2
    shift 2
    local entries=("$@") round i
    for round in $(seq 1 "$rounds"); do
        local order=()
        for ((i = 0; i < ${#entries[@]}; i += 2)); do
            order+=("$i")
        done
        if ((round % 2 == 0)); then
            local reversed=()
            for ((i = ${#order[@]} - 1; i >= 0; i--)); do
                reversed+=("${order[i]}")
            done
            order=("${reversed[@]}")
        fi
        for i in "${order[@]}"; do
            local who=${entries[i]} output=${entries[i + 1]}
            command_for "$case" "$who" "$output"
            timed_run "$case" "$mode" "$round" "$who" "$output" "${peer_command[@]}"
        done
    done
}

# The command line of WHO in CASE writing OUTPUT, into peer_command.
command_for() {
    local case=$1 who=$2 output=$3
    case $who in
        ours-*)
            local recipe=$work/shape.json
            [ "$case" = glossy ] && recipe=$work/glossy.json
            peer_command=("$build/src/cli/quorix-render" "$recipe" -o "$output")
            ;;
        theirs)
            case $case in
                raise) imagemagick_raise "$imagemagick" "$output" ;;
                shade) imagemagick_shade "$imagemagick" "$output" ;;
                rsvg) rsvg_bevel "$rsvg" "$output" ;;
            esac
            ;;
    esac
}

document_mib=$(awk 'BEGIN { printf "%.1f", (4032 * 4032 * 3 + 4000 * 4000 * 3) / 1048576 }')
echo
echo "Whole commands, $rounds rounds each (case mode round who wall_s cpu_s peak_MiB)."
echo "quorix-render's document plus its one undo copy: ${document_mib} MiB (goal: peak at most"
echo "1.2 times that)."

# quorix-render alone, and beside ImageMagick's -raise: by default, and with both programs' large
# allocations on huge pages.
for mode in default hugepages; do
    run_case alone "$mode" ours-bmp "$work/ours.bmp"
    if [ -n "$imagemagick" ]; then
        run_case raise "$mode" ours-bmp "$work/ours.bmp" theirs "$work/theirs.bmp"
    fi
done
# The lit rounded edge beside each peer's closest equivalent, each peer's PNG beside ours and
# our BMP beside both.
if [ -n "$imagemagick" ]; then
    run_case shade default ours-png "$work/ours.png" theirs "$work/theirs.png" \
        ours-bmp "$work/ours.bmp"
else
    echo "ImageMagick is not installed: its cases (-raise, -shade) are left out"
    echo "  (apt-get install imagemagick to include them)"
fi
if [ -n "$rsvg" ]; then
    run_case rsvg default ours-png "$work/ours.png" theirs "$work/theirs.png" \
        ours-bmp "$work/ours.bmp"
else
    echo "rsvg-convert is not installed: its case (an SVG bevel filter) is left out"
    echo "  (apt-get install librsvg2-bin to include it)"
fi

# The same command for a glossy button written as BMP, PNG and lossless WebP, the three taking
# turns in every round so that they meet the same load.
cat >"$work/glossy.json" <<'JSON'
{"steps": [{"op": "shape", "from": [0, 0], "to": [3999, 3999], "depth": 6, "radius": 40, "gloss": 120}]}
JSON
run_case glossy default ours-bmp "$work/glossy.bmp" ours-png "$work/glossy.png" \
    ours-webp "$work/glossy.webp"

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
