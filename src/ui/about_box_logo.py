#!/usr/bin/env python3
"""Draws the about box's logo: 125 x 40 pixels, 8 bits per pixel with a 256-entry palette, on
the panel colour (red 204, green 187, blue 170). The word "QUORIX" stands out of the panel in
blue, lit from the upper left like the program's own buttons, and casts a soft shadow.

Usage: about_box_logo.py OUTPUT.bmp
"""

import math
import struct
import sys

WIDTH, HEIGHT = 125, 40
BACKGROUND = (204, 187, 170)
FACE = (58, 110, 220)  # the blue of the selected tool buttons
SCALE = 3

# 5 x 7 letter cells, '#' is ink.
GLYPHS = {
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
}


def ink_mask(word):
    gap = SCALE
    cell = 5 * SCALE
    total = len(word) * cell + (len(word) - 1) * gap
    left = (WIDTH - total) // 2
    top = (HEIGHT - 7 * SCALE) // 2
    mask = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for n, letter in enumerate(word):
        x0 = left + n * (cell + gap)
        for row, line in enumerate(GLYPHS[letter]):
            for col, ch in enumerate(line):
                if ch != "#":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        mask[top + row * SCALE + dy][x0 + col * SCALE + dx] = 1.0
    return mask


def blur(field, radius):
    out = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            total, count = 0.0, 0
            for dy in range(-radius, radius + 1):
                for dx in range(-radius, radius + 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < HEIGHT and 0 <= xx < WIDTH:
                        total += field[yy][xx]
                    count += 1
            out[y][x] = total / count
    return out


def at(field, x, y):
    x = min(max(x, 0), WIDTH - 1)
    y = min(max(y, 0), HEIGHT - 1)
    return field[y][x]


def draw():
    mask = ink_mask("QUORIX")
    height = blur(mask, 1)
    shadow = blur([[at(mask, x - 2, y - 2) for x in range(WIDTH)] for y in range(HEIGHT)], 1)
    light = (-1.0, -1.0, 1.4)
    norm = math.sqrt(sum(c * c for c in light))
    light = tuple(c / norm for c in light)
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if mask[y][x] > 0:
                nx = -(at(height, x + 1, y) - at(height, x - 1, y)) * 2.0
                ny = -(at(height, x, y + 1) - at(height, x, y - 1)) * 2.0
                length = math.sqrt(nx * nx + ny * ny + 1.0)
                lit = (nx * light[0] + ny * light[1] + light[2]) / length / light[2]
                level = round(max(0.0, min(2.0, lit)) * 60) / 60  # 121 steps of light
                row.append(tuple(min(255, round(c * level)) for c in FACE))
            else:
                dark = round(shadow[y][x] * 8) / 8 * 0.35  # 9 steps of shadow
                row.append(tuple(round(c * (1 - dark)) for c in BACKGROUND))
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    palette = [BACKGROUND]
    for row in pixels:
        for colour in row:
            if colour not in palette:
                palette.append(colour)
    assert len(palette) <= 256, len(palette)
    index = {colour: i for i, colour in enumerate(palette)}
    palette += [(0, 0, 0)] * (256 - len(palette))
    stride = (WIDTH + 3) // 4 * 4
    image_size = stride * HEIGHT
    offset = 14 + 40 + 256 * 4
    data = bytearray()
    data += struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, image_size, 3780, 3780, 256, 0)
    for red, green, blue in palette:
        data += bytes((blue, green, red, 0))
    for row in reversed(pixels):  # bottom-up rows
        line = bytes(index[colour] for colour in row)
        data += line + bytes(stride - WIDTH)
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    write_bmp(sys.argv[1], draw())
