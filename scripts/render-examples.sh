#!/usr/bin/env bash
# Renders every recipe in examples/ with quorix-render into docs/images/examples/NAME.png, the
# pictures of the README's gallery. The cli tests check that these pictures are what the
# program renders now, so run this again whenever a recipe or the rendering changes.
#
# Usage: scripts/render-examples.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
renderer="$build/src/cli/quorix-render"

if [ ! -x "$renderer" ]; then
    if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
        cmake --build "$build" --target quorix-render
    else
        echo "error: $renderer is not built; configure $build with CMake first" >&2
        exit 1
    fi
fi

out="$root/docs/images/examples"
mkdir -p "$out"
for recipe in "$root"/examples/*.json; do
    name="$(basename "$recipe" .json)"
    "$renderer" "$recipe" -o "$out/$name.png"
    echo "examples/$name.json -> docs/images/examples/$name.png"
done
