#!/usr/bin/env bash
# Writes examples/linen-texture.bmp: a 32 x 32 uncompressed 24-bit BMP of woven linen, the
# texture of the textured example recipe. Deterministic: the same bytes on every run.
set -euo pipefail

out="${1:-$(dirname "$0")/../examples/linen-texture.bmp}"
size=32
row_bytes=$((size * 3))  # already a multiple of 4: no row padding
pixel_bytes=$((row_bytes * size))

data=""
byte() { printf -v esc '\\%03o' "$(($1 & 255))"; data+="$esc"; }
le16() { byte "$1"; byte "$(($1 >> 8))"; }
le32() { le16 "$(($1 & 65535))"; le16 "$(($1 >> 16))"; }

# File header, then the 40-byte info header: 2835 pixels per metre is 72 dpi.
byte 66; byte 77; le32 $((54 + pixel_bytes)); le32 0; le32 54
le32 40; le32 "$size"; le32 "$size"; le16 1; le16 24; le32 0; le32 "$pixel_bytes"
le32 2835; le32 2835; le32 0; le32 0

# Rows bottom-up. Threads run in 4 x 4 cells, over and under in a checkerboard; each thread is
# lit in its middle and darker at its two sides, with a little hashed noise on top.
for ((y = size - 1; y >= 0; y--)); do
    for ((x = 0; x < size; x++)); do
        if ((((x / 4) + (y / 4)) % 2 == 0)); then
            across=$((y % 4))
        else
            across=$((x % 4))
        fi
        case $across in
            0) v=132 ;;
            1 | 2) v=176 ;;
            3) v=150 ;;
        esac
        h=$(((x * 73856093 ^ y * 19349663) & 0x7fffffff))
        h=$(((h * 1103515245 + 12345) & 0x7fffffff))
        n=$(((h >> 9) % 17 - 8))
        # Blue, green, red: a warm, unbleached colour; every value stays within 96..196.
        byte $((v + n - 28))
        byte $((v + n - 6))
        byte $((v + n + 12))
    done
done

printf "$data" >"$out"
