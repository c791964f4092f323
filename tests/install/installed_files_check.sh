# Checks shared by the install and package tests: sourced, not run. check_installed_tree PREFIX
# SOURCE VERSION looks at a Quorix installed under PREFIX (the folder holding bin/ and share/)
# as a user would, and calls fail for every fault. It sets missing_tools when a validator is not
# installed.

missing_tools=()

have_tool() {
    if command -v "$1" >/dev/null 2>&1; then
        return 0
    fi
    missing_tools+=("$1")
    return 1
}

# The width and height of a PNG file, from its header.
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

check_installed_tree() {
    local prefix=$1 source=$2 version=$3 scratch
    scratch=$(mktemp -d)

    local file
    for file in bin/quorix bin/quorix-render share/applications/com.vendrake.quorix.desktop \
        share/metainfo/com.vendrake.quorix.metainfo.xml share/man/man1/quorix.1 \
        share/man/man1/quorix-render.1 share/bash-completion/completions/quorix-render \
        share/doc/quorix/guide.html share/doc/quorix/recipe-format.html \
        share/doc/quorix/examples/glossy-button.json; do
        [ -f "$prefix/$file" ] || fail "$file is not installed"
    done

    # The renderer: its version, and a recipe rendered byte for byte as from the source tree.
    local printed
    printed=$("$prefix/bin/quorix-render" --version) || fail "quorix-render --version failed"
    [ "$printed" = "quorix-render $version" ] || fail "quorix-render --version printed '$printed'"
    echo "installed $printed"
    if "$prefix/bin/quorix-render" "$prefix/share/doc/quorix/examples/glossy-button.json" \
        -o "$scratch/installed.png"; then
        echo "installed quorix-render rendered glossy-button.json"
        cmp -s "$scratch/installed.png" "$source/docs/images/examples/glossy-button.png" ||
            fail "the installed renderer's picture differs from docs/images/examples/glossy-button.png"
    else
        fail "the installed quorix-render could not render glossy-button.json"
    fi
    printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorix" --version) ||
        fail "quorix --version failed"
    [ "$printed" = "quorix $version" ] || fail "quorix --version printed '$printed'"

    # The icons, one per size, each as large as its folder says.
    local size found
    for size in 16 22 24 32 48 64 128 256; do
        file=$prefix/share/icons/hicolor/${size}x${size}/apps/quorix.png
        if [ -f "$file" ]; then
            found=$(png_size "$file")
            [ "$found" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $found"
        else
            fail "no ${size}x${size} icon"
        fi
    done

    # The menu entry and the AppStream record.
    local desktop=$prefix/share/applications/com.vendrake.quorix.desktop
    if have_tool desktop-file-validate; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate refused the menu entry"
    fi
    grep -qx 'Exec=quorix %f' "$desktop" || fail "the menu entry does not start 'quorix %f'"
    grep -qx 'Icon=quorix' "$desktop" || fail "the menu entry does not name the icon"
    grep -q '^Categories=.*Graphics;' "$desktop" || fail "the menu entry is not under Graphics"
    grep -q '^MimeType=.*image/bmp;' "$desktop" || fail "the menu entry does not open BMP files"
    if have_tool appstreamcli; then
        appstreamcli validate --no-net "$prefix/share/metainfo/com.vendrake.quorix.metainfo.xml" ||
            fail "appstreamcli refused the AppStream record"
    fi
    grep -q "<release version=\"$version\"" "$prefix/share/metainfo/com.vendrake.quorix.metainfo.xml" ||
        fail "the AppStream record does not name version $version"

    # The manual pages render without a warning and name the installed guide.
    local page
    if have_tool man; then
        for page in quorix quorix-render; do
            if LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
                "$prefix/share/man/man1/$page.1" >"$scratch/$page.txt" 2>"$scratch/$page.err"; then
                [ ! -s "$scratch/$page.err" ] || fail "man $page warns: $(cat "$scratch/$page.err")"
                grep -q "^NAME" "$scratch/$page.txt" || fail "man $page has no NAME section"
                grep -Eq "^ +$page +- " "$scratch/$page.txt" || fail "man $page does not name $page"
                echo "man -l $page.1: $(grep -c . "$scratch/$page.txt") lines"
            else
                fail "man -l $page.1 failed: $(cat "$scratch/$page.err")"
            fi
        done
        grep -q "$4/doc/quorix/guide.html" "$scratch/quorix.txt" ||
            fail "man quorix does not name the installed guide $4/doc/quorix/guide.html"
    fi

    # Every picture and page the guide links to is installed beside it.
    local link
    for page in guide recipe-format; do
        while read -r link; do
            [ -e "$prefix/share/doc/quorix/$link" ] || fail "$page.html links to missing $link"
        done < <(grep -o -E '(src|href)="[^"#:]+"' "$prefix/share/doc/quorix/$page.html" |
                 sed -E 's/^(src|href)="//; s/"$//')
    done
    grep -q 'src="images/tool-windows.png"' "$prefix/share/doc/quorix/guide.html" ||
        fail "the guide shows no picture of the tool windows"

    # The completion offers the options and the recipes.
    local offered
    mkdir -p "$scratch/recipes"
    touch "$scratch/recipes/button.json" "$scratch/recipes/notes.txt"
    offered=$(cd "$scratch/recipes" && bash -c '
        source "$1"
        complete_words() {
            COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorix_render
            echo "${COMPREPLY[*]}"
        }
        complete_words quorix-render --s
        complete_words quorix-render ""
        complete_words quorix-render button.json --scale ""' _ \
        "$prefix/share/bash-completion/completions/quorix-render")
    [ "$offered" = $'--scale --scales --sheet\nbutton.json\n1 2 3 4 5 6 7 8' ] ||
        fail "the bash completion offered: $offered"

    rm -rf "$scratch"
}
