#!/bin/sh
# Draws the 21 x 32 mouse-outline cursor (white on transparent, right button filled in) with ImageMagick.
set -eu
cd "$(dirname "$0")"
convert -size 21x32 xc:none -fill none -stroke white -strokewidth 1.6 \
    -draw "roundrectangle 1.5,1.5 19.5,30.5 9,9" \
    -draw "line 1.5,12.5 19.5,12.5" -draw "line 10.5,1.5 10.5,12.5" \
    -stroke none -fill white \
    -draw "path 'M 11.5,2.6 C 15.5,2.8 18.4,5.5 18.4,10 L 18.4,11.6 L 11.5,11.6 Z'" \
    PNG32:8193_mouse.png
