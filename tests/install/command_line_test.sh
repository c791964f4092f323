#!/usr/bin/env bash
# The window program's command line, run as a user runs it: --help and --version answer without
# a display and name the version quorix-render names; an unknown option is refused.
set -u
quorix=$1
renderer=$2
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config"
           XDG_RUNTIME_DIR="$work/runtime")

version=$("${nodisplay[@]}" "$quorix" --version) || fail "quorix --version exited with $?"
render_version=$("$renderer" --version) || fail "quorix-render --version exited with $?"
echo "quorix --version: $version; quorix-render --version: $render_version"
[[ $version =~ ^quorix\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "quorix --version printed '$version'"
[ "${version#quorix }" = "${render_version#quorix-render }" ] ||
    fail "the two programs name different versions"
[ "$("${nodisplay[@]}" "$quorix" -v)" = "$version" ] || fail "quorix -v differs from --version"

help=$("${nodisplay[@]}" "$quorix" --help) || fail "quorix --help exited with $?"
grep -q '^Usage: quorix \[--lang en|zh\] \[FILE\]' <<<"$help" || fail "quorix --help printed: $help"

# Refused after the application object has taken Qt's own options out.
"${nodisplay[@]}" QT_QPA_PLATFORM=offscreen "$quorix" -platform offscreen --bogus \
    >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] || fail "quorix --bogus exited with $code, not 2"
grep -q "^quorix: unknown option --bogus$" "$work/err" || fail "quorix --bogus said: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "quorix --bogus wrote to standard output"

"${nodisplay[@]}" QT_QPA_PLATFORM=offscreen "$quorix" a.bmp b.bmp 2>"$work/err"
code=$?
[ "$code" -eq 2 ] || fail "quorix with two files exited with $code, not 2"
grep -q "only one file" "$work/err" || fail "quorix with two files said: $(cat "$work/err")"

[ "$status" -eq 0 ] && echo "the command line of quorix works as documented"
exit "$status"
