#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as `make install` does and checks what a user gets:
# the programs run, the icons, the menu entry and AppStream record validate, the manual pages
# render, the guide's links hold and the completion completes. Then installs once more under
# another prefix, without DESTDIR, and checks that the pages follow it.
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi
echo "installed $(grep -c 'Installing:' "$work/install.log") files into DESTDIR/usr"
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files installed outside the prefix: $outside"
check_installed_tree "$work/root/usr" "$source" "$version" /usr/share

if cmake --install "$build" --prefix "$work/opt" >"$work/install-opt.log" 2>&1; then
    [ -x "$work/opt/bin/quorix-render" ] || fail "--prefix $work/opt: no bin/quorix-render"
    grep -q "$work/opt/share/doc/quorix/guide.html" "$work/opt/share/man/man1/quorix.1" ||
        fail "--prefix $work/opt: man quorix names another guide"
else
    cat "$work/install-opt.log"
    fail "cmake --install --prefix $work/opt failed"
fi

if [ "$status" -eq 0 ] && [ ${#missing_tools[@]} -gt 0 ]; then
    echo "skipped: not installed: ${missing_tools[*]} (scripts/setup.sh installs them)"
    exit 77
fi
[ "$status" -eq 0 ] && echo "the installed tree is complete"
exit "$status"
