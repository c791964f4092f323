#!/usr/bin/env bash
# `make run` on a machine without a display: scripts/run.sh renders the example, and the command
# line it prints for one's own recipe works when followed as written.
set -u
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

output=$(cd "$source" && env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh "$build") || {
    echo "FAIL: scripts/run.sh exited with $?: $output"
    exit 1
}
echo "$output"
status=0
grep -q "^Rendered examples/glossy-button.json with quorix-render to $build/glossy-button.png$" \
    <<<"$output" || { echo "FAIL: no word of the example picture"; status=1; }
[ -f "$build/glossy-button.png" ] || { echo "FAIL: $build/glossy-button.png was not written"; status=1; }

# Follow the advice: copy the example, then run the printed command.
command=$(grep -A1 -- '^from a copy: cp examples/glossy-button.json my-button.json) and run:$' \
    <<<"$output" | tail -n 1 | sed 's/^ *//')
[ "$command" = "$build/src/cli/quorix-render my-button.json -o my-button.png" ] || {
    echo "FAIL: the printed command is '$command'"
    exit 1
}
cp "$source/examples/glossy-button.json" "$work/my-button.json"
(cd "$work" && $command) || { echo "FAIL: the printed command failed"; exit 1; }
cmp -s "$work/my-button.png" "$source/docs/images/examples/glossy-button.png" || {
    echo "FAIL: the printed command rendered another picture"
    status=1
}
[ "$status" -eq 0 ] && echo "the advice of make run without a display works"
exit "$status"
