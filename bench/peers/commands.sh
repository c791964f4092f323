# shellcheck shell=bash disable=SC2034  # peer_command is read by bench/run.sh
# The peers' commands for bench/run.sh, which sources this file. Each function sets the array
# peer_command to one outside program's command line for the button quorix-render draws in the
# same round: 4000 x 4000, the surface colour #80a0c0, corner radius 40, an edge 6 pixels deep
# lit from the top left. run.sh runs the array as it stands, so no shell sits between the timer
# and the program. The peers are only ever run as outside commands.
#
# Each function takes the program to run (its real path, checked by run.sh) and the output file.

# ImageMagick's -raise 6: a flat area of the surface colour with a 6-pixel frame lightened on
# the top and left and darkened on the bottom and right, written as a BMP. It is ImageMagick's
# own raised button and its cheapest way to one, though its corners are square and its edge is
# a flat tint rather than a lit slope.
imagemagick_raise() {
    peer_command=("$1" -size 4000x4000 "xc:#80a0c0" -raise 6 "$2")
}

# ImageMagick's closest equivalent of the lit rounded edge in one command: the rounded rectangle
# drawn as a white-on-black mask (kept as mpr:mask), blurred into a slope about 6 pixels wide
# (a standard deviation of 3, with black beyond the picture so that the straight sides slope
# too), lit from the top left as a height field by -shade (azimuth 135, elevation 30: a flat
# area comes out mid grey, which a hard-light composite leaves unchanged), hard-lit onto the
# surface colour, and laid through the mask over the grey #808080 background. Written as an
# 8-bit RGB PNG, as quorix-render writes its PNG (ImageMagick would write 16 bits per channel
# after the blur otherwise). With the memory limit of Debian's ImageMagick policy (256 MiB) its
# 4000 x 4000 pictures of 16 bits per channel do not all fit in memory, and some of its pixels
# go to memory-mapped files in the temporary folder: that is part of its time as installed.
imagemagick_shade() {
    peer_command=("$1" -size 4000x4000 xc:black -fill white
        -draw "roundrectangle 0,0 3999,3999 40,40" -write mpr:mask
        -virtual-pixel black -blur 0x3 -shade 135x30
        -size 4000x4000 "xc:#80a0c0" +swap -compose HardLight -composite
        -size 4000x4000 "xc:#808080" +swap mpr:mask -compose Over -composite
        -depth 8 "PNG24:$2")
}

# librsvg's rsvg-convert rendering bevel.svg beside this file (the usual SVG bevel: a blur of
# the shape's coverage lit by feSpecularLighting with a distant light, composited into the
# shape; see the comment in the SVG) to a PNG, the only raster format it writes.
rsvg_bevel() {
    peer_command=("$1" "$(dirname "${BASH_SOURCE[0]}")/bevel.svg" -o "$2")
}
