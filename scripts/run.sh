#!/usr/bin/env bash
# Starts the application from a build folder. Without a display it renders an example recipe
# with the command-line renderer instead and says where the picture went.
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
    exit 0
fi
if [ ! -x "$app" ]; then
    echo "The application is not built yet."
    exit 1
fi
