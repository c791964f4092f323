#!/usr/bin/env bash
# Builds the Debian package as `make package` does, into a temporary folder, checks its control
# fields and dependencies, unpacks it with dpkg -x into a temporary root and checks the programs
# and files there as the install test does.
set -u
build=$1
source=$2
version=$3
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
. "$(dirname "$0")/installed_files_check.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"
[ "$(basename "$deb")" = "quorix_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb")"

# Control fields: the name, the version, and the dependencies found from the linked libraries,
# each of which must be a Debian package installed here.
[ "$(dpkg-deb -f "$deb" Package)" = quorix ] || fail "the package is not named quorix"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
packages=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*//' | grep .)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libpng16-16 libjpeg62-turbo libstdc++6; do
    grep -qxF "$library" <<<"$packages" || fail "the package does not depend on $library"
done
while read -r package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        fail "dependency $package is not an installed Debian package"
done <<<"$packages"

# Every file lies under /usr.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -E '^\./(usr(/.*)?)?$' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

dpkg -x "$deb" "$work/root" || { echo "FAIL: dpkg -x failed"; exit 1; }
check_installed_tree "$work/root/usr" "$source" "$version" /usr/share

if [ "$status" -eq 0 ] && [ ${#missing_tools[@]} -gt 0 ]; then
    echo "skipped: not installed: ${missing_tools[*]} (scripts/setup.sh installs them)"
    exit 77
fi
[ "$status" -eq 0 ] && echo "the package installs a complete Quorix"
exit "$status"
