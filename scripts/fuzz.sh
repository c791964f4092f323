#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for the given number of seconds (default 60),
# starting from the seed corpus in fuzz/corpus/. New interesting inputs collect in the build
# folder's corpus, so later runs go on from there; crashing inputs are written to
# <build>/crashes/ and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(bmp jpeg png webp recipe recipe_structure adjustments svg font)

# Per input, no target may take longer than this many seconds: a slower input is reported as a
# failure (libFuzzer's "timeout"), so unbounded work is found like a crash.
per_input_seconds=${FUZZ_INPUT_SECONDS:-5}

# Memory that libraries outside the program keep to the end of the process (fontconfig's fonts,
# an SVG's few declared entities) is not reported as a leak; see fuzz/lsan.supp.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/fuzz/lsan.supp"

# Options of each target beyond the common ones: the PNG decoder gets chunk names and large
# declared lengths; the SVG target gets SVG's tokens; the recipe parser gets the format's tokens and
# inputs large enough to nest deeply (256 KiB); the structure-aware target writes texts of up to
# 16 MiB from short programs.
options_for() {
    case $1 in
        recipe) echo "-dict=fuzz/recipe.dict -max_len=262144" ;;
        png) echo "-dict=fuzz/png.dict" ;;
        recipe_structure) echo "-max_len=512" ;;
        svg) echo "-dict=fuzz/svg.dict" ;;
        *) echo "" ;;
    esac
}

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_FUZZ=ON -DQUORIX_BUILD_UI=OFF \
    -DQUORIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/crashes"
status=0
passed=0
failed=0
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    echo "fuzzing $t for ${seconds}s"
    # shellcheck disable=SC2046
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2560 \
        -timeout="$per_input_seconds" $(options_for "$t") \
        -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 \
        "$build/corpus/$t" "fuzz/corpus/$t" 2>"$build/fuzz-$t.log"; then
        echo "fuzz_$t found a failure; see $build/fuzz-$t.log and $build/crashes/" >&2
        tail -n 40 "$build/fuzz-$t.log" >&2
        status=1
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    grep -E '^stat::number_of_executed_units' "$build/fuzz-$t.log" | sed "s/^/  $t /" || true
done
echo "fuzz: $passed passed, $failed failed"
exit $status
