#!/usr/bin/env bash
# Starts quorix under a virtual X server (Xvfb, 24-bit) with fresh settings and saves a picture
# of its windows as they first appear to docs/images/main-window.png (or the path given second).
# The program itself takes the picture: with QUORIX_SCREENSHOT set it paints each visible window
# into one PNG at the window's place once the main window is shown, then closes.
set -euo pipefail
build=${1:-build}
out=${2:-docs/images/main-window.png}
app="$build/src/ui/quorix"

if [ ! -x "$app" ]; then
    echo "$app is not built yet." >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (Debian package xvfb)." >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime" "$(dirname "$out")"
chmod 700 "$work/runtime"
target=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    QUORIX_SCREENSHOT="$target" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$app"
echo "Saved $out"
