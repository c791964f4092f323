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
targets=(bmp jpeg png recipe adjustments)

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
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=20 \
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
