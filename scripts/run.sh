#!/usr/bin/env bash
# Starts the application from a build folder. Without a display it renders an example recipe
# with the command-line renderer instead, says where the picture went and how to render one's
# own recipe.
set -euo pipefail
build=${1:-build}
app="$build/src/ui/quorix"
renderer="$build/src/cli/quorix-render"

if [ -x "$app" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$app"
fi

if [ -x "$app" ]; then
    echo "There is no display here (DISPLAY is not set), so the window cannot open."
fi
if [ -x "$renderer" ] && [ -f examples/glossy-button.json ]; then
    out="$build/glossy-button.png"
    "$renderer" examples/glossy-button.json -o "$out"
    echo "Rendered examples/glossy-button.json with quorix-render to $out"
    echo
    echo "To render your own button, write a recipe (docs/recipe-format.md describes them; start"
    echo "from a copy: cp examples/glossy-button.json my-button.json) and run:"
    echo "    $renderer my-button.json -o my-button.png"
    echo "The renderer is $(cd "$(dirname "$renderer")" && pwd)/$(basename "$renderer");"
    echo "'$renderer --help' lists its options, and 'sudo make install' installs both programs."
    exit 0
fi
if [ ! -x "$app" ]; then
    echo "The application is not built yet."
    exit 1
fi
