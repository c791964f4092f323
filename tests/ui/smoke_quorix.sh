#!/usr/bin/env bash
# Starts the real program under a virtual X server and waits for its main window to be shown
# (mapped and viewable) with the caption of a new document. Exits 77 (skipped) when the X tools are not installed.
set -u
binary=$1
for tool in xvfb-run xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

# Inside the X session: start the program, look for its window, then end the program.
cat >"$work/session.sh" <<'INNER'
#!/usr/bin/env bash
"$1" &
pid=$!
found=1
for _ in $(seq 1 100); do
    if xwininfo -name "New.bmp - Quorix" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        found=0
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program ended before its window appeared"
        break
    fi
    sleep 0.1
done
xwininfo -root -tree | grep -E '"(New.bmp - Quorix|外形|表面)"'
xwininfo -name "New.bmp - Quorix" | grep -E 'Absolute|Width|Height|Map State'
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $found
INNER
chmod +x "$work/session.sh"

XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$work/session.sh" "$binary"
status=$?
if [ "$status" -eq 0 ]; then
    echo "main window \"New.bmp - Quorix\" appeared"
else
    echo "main window \"New.bmp - Quorix\" did not appear"
fi
exit "$status"
