#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt-get as root, or through sudo for any other user.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev qt6-translations-l10n
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libwebp-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev python3 time
    # Labels, icons and masks: text shaped and rasterised, SVG drawn to coverage.
    libharfbuzz-dev libfreetype-dev libfontconfig-dev librsvg2-dev fonts-dejavu-core
    clang libclang-rt-14-dev
    fonts-wqy-zenhei xvfb xauth x11-utils openbox xdotool
    cmark-gfm desktop-file-utils appstream man-db dpkg-dev
    # The browser tests (ctest -L browser) draw the style sheets and sprite sheets headless.
    chromium
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
