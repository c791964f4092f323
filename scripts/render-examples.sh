#!/usr/bin/env bash
# Renders every recipe in examples/ with quorix-render into docs/images/examples/NAME.png, the
# pictures of the README's gallery. Recipes named transparent-*.json are rendered with
# --transparent, and NAME.svg shows that picture over a checkerboard. Recipes named *-states.json
# describe state sets: they are rendered as sprite sheets at scales 1 and 2, NAME.png and
# NAME@2x.png. The cli tests check that
# these pictures are what the program renders now, so run this again whenever a recipe or the
# rendering changes.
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

# An SVG of the PNG laid over a grey and white checkerboard, the PNG embedded, so that its
# transparent pixels show wherever the SVG is displayed.
checkerboard() {
    local png="$1" width height
    width=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
    height=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
    cat <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$width" height="$height">
<defs><pattern id="c" width="16" height="16" patternUnits="userSpaceOnUse">
<rect width="16" height="16" fill="#ffffff"/><rect width="8" height="8" fill="#c8c8c8"/>
<rect x="8" y="8" width="8" height="8" fill="#c8c8c8"/></pattern></defs>
<rect width="$width" height="$height" fill="url(#c)"/>
<image width="$width" height="$height" href="data:image/png;base64,$(base64 -w0 "$png")"/>
</svg>
SVG
}

out="$root/docs/images/examples"
mkdir -p "$out"
for recipe in "$root"/examples/*.json; do
    name="$(basename "$recipe" .json)"
    case "$name" in
    *-states)
        "$renderer" "$recipe" -o "$out/$name.png" --sheet --scales 1,2
        # The sheets' atlases describe the frames for engines; the documentation shows pictures.
        rm -f "$out/$name".atlas.json "$out/$name".sprites.json \
            "$out/$name"@2x.atlas.json "$out/$name"@2x.sprites.json
        echo "examples/$name.json -> docs/images/examples/$name.png, $name@2x.png"
        ;;
    transparent-*)
        "$renderer" "$recipe" -o "$out/$name.png" --transparent
        checkerboard "$out/$name.png" >"$out/$name.svg"
        echo "examples/$name.json -> docs/images/examples/$name.png, $name.svg"
        ;;
    *)
        "$renderer" "$recipe" -o "$out/$name.png"
        echo "examples/$name.json -> docs/images/examples/$name.png"
        ;;
    esac
done
