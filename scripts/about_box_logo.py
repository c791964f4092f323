#!/usr/bin/env python3
"""Draws the about box's logo: 125 x 40 pixels, 8 bits per pixel with a 256-entry palette, on
the panel colour (red 204, green 187, blue 170). It shows what the program makes: a glossy blue
pill-shaped button and a tan disc, both raised with an arched edge, lit from the upper left,
casting a soft shadow.

Each pixel is sampled 4 x 4 times. The palette holds the background exactly and 255 colours
found by median cut over the rest.

Usage: scripts/about_box_logo.py src/ui/about_box_logo.bmp
"""

import math
import struct
import sys

WIDTH, HEIGHT = 125, 40
BACKGROUND = (204, 187, 170)
SAMPLES = 4
DEPTH = 5.0
LIGHT = (-1.0, -1.0, 1.4)
HALFWAY = (-0.5, -0.5, 2.2)  # between the light and the viewer, for the gloss


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


LIGHT_DIR = normalise(LIGHT)
HALF_DIR = normalise(HALFWAY)


def rounded_box(cx, cy, hx, hy, radius):
    """Signed distance to a rounded rectangle (negative inside) and its gradient."""

    def sdf(x, y):
        qx = abs(x - cx) - (hx - radius)
        qy = abs(y - cy) - (hy - radius)
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        outside = math.hypot(ox, oy)
        inside = min(max(qx, qy), 0.0)
        return outside + inside - radius

    return sdf


SHAPES = [
    # (distance function, colour)
    (rounded_box(45.0, 19.5, 37.0, 13.0, 13.0), (58, 110, 220)),
    (rounded_box(103.5, 19.5, 13.5, 13.5, 13.5), (196, 160, 112)),
]


def height(d):
    """Arched raised edge: a quarter circle from the outline (d = 0) up to the flat top."""
    if d >= 0:
        return 0.0
    inside = min(-d, DEPTH)
    return math.sqrt(max(0.0, DEPTH * DEPTH - (DEPTH - inside) ** 2))


def shade(sdf, colour, x, y):
    e = 0.05
    dx = (height(sdf(x + e, y)) - height(sdf(x - e, y))) / (2 * e)
    dy = (height(sdf(x, y + e)) - height(sdf(x, y - e))) / (2 * e)
    n = normalise((-max(-8.0, min(8.0, dx)), -max(-8.0, min(8.0, dy)), 1.0))
    diffuse = max(0.0, sum(a * b for a, b in zip(n, LIGHT_DIR))) / LIGHT_DIR[2]
    gloss = max(0.0, sum(a * b for a, b in zip(n, HALF_DIR))) ** 60 * 150
    return tuple(min(255.0, c * diffuse + gloss) for c in colour)


def sample(x, y):
    for sdf, colour in SHAPES:
        if sdf(x, y) < 0:
            return shade(sdf, colour, x, y)
    # The soft shadow: the shapes moved 2 pixels down and right, fading over 3 pixels.
    dark = 0.0
    for sdf, _ in SHAPES:
        d = sdf(x - 2.0, y - 2.0)
        dark = max(dark, min(1.0, max(0.0, (1.5 - d) / 3.0)))
    return tuple(c * (1 - 0.3 * dark) for c in BACKGROUND)


def draw():
    pixels = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    for i in range(3):
                        total[i] += c[i]
            row.append(tuple(round(t / SAMPLES**2) for t in total))
        pixels.append(row)
    return pixels


def median_cut(colours, count):
    boxes = [sorted(set(colours))]
    while len(boxes) < count:
        boxes.sort(key=lambda b: max(max(c[i] for c in b) - min(c[i] for c in b) for i in range(3)))
        box = boxes.pop()
        if len(box) < 2:
            boxes.append(box)
            break
        channel = max(range(3), key=lambda i: max(c[i] for c in box) - min(c[i] for c in box))
        box.sort(key=lambda c: c[channel])
        middle = len(box) // 2
        boxes += [box[:middle], box[middle:]]
    return [tuple(round(sum(c[i] for c in b) / len(b)) for i in range(3)) for b in boxes if b]


def write_bmp(path, pixels):
    others = [c for row in pixels for c in row if c != BACKGROUND]
    palette = [BACKGROUND] + median_cut(others, 255)
    nearest = {}
    for colour in set(others):
        nearest[colour] = 1 + min(
            range(len(palette) - 1),
            key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i + 1])),
        )
    nearest[BACKGROUND] = 0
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
        data += bytes(nearest[c] for c in row) + bytes(stride - WIDTH)
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    write_bmp(sys.argv[1], draw())
