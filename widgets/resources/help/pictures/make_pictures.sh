#!/bin/sh
# Draws the help file's pictures (light grey on transparent, for the dark bubbles) with ImageMagick.
# The file name's leading number is the image id that help texts name as "hres://<id>".
# Drawn at 64 x 64 and scaled to 32 x 32: they stand inline in the help texts.
set -eu
cd "$(dirname "$0")"
C='#e6e6e6'
T='#48b3b3'
draw() { name=$1; shift; convert -size 64x64 xc:none -stroke "$C" -strokewidth 3 -fill none "$@" -resize 32x32 "PNG32:$name"; }

# 1: press and hold (a mouse with a ring around its left button)
draw 01_press_and_hold.png -draw "roundrectangle 18,10 46,56 13,13" -draw "line 18,28 46,28" -draw "line 32,10 32,28" \
    -stroke "$T" -draw "circle 25,19 25,4"
# 2: the help button
draw 02_help_button.png -draw "circle 32,32 32,6" -stroke none -fill "$C" -pointsize 36 -gravity center -annotate +0+2 "?"
# 3: pointing arrow
draw 03_arrow.png -draw "line 8,32 52,32" -draw "line 38,18 54,32" -draw "line 38,46 54,32"
# 4: a desktop station (box with a speaker grille)
draw 04_station.png -draw "roundrectangle 6,14 58,50 6,6" -fill "$C" -draw "circle 20,32 20,26" \
    -draw "rectangle 32,24 50,27" -draw "rectangle 32,31 50,34" -draw "rectangle 32,38 50,41"
# 5: a beltpack
draw 05_beltpack.png -draw "roundrectangle 18,8 46,58 6,6" -draw "line 24,4 24,8" -fill "$C" -draw "rectangle 24,16 40,26" \
    -draw "circle 32,42 32,37"
# 6: a speaker station
draw 06_speaker_station.png -draw "roundrectangle 4,18 60,46 4,4" -draw "circle 16,32 16,25" -draw "circle 48,32 48,25" \
    -draw "line 26,26 38,26" -draw "line 26,32 38,32" -draw "line 26,38 38,38"
# 7: a network of three devices
draw 07_network.png -draw "line 32,14 12,48" -draw "line 32,14 52,48" -draw "line 12,48 52,48" -fill "$T" \
    -draw "circle 32,14 32,7" -draw "circle 12,48 12,41" -draw "circle 52,48 52,41"
# 8: a folder
draw 08_folder.png -draw "path 'M 6,16 L 24,16 L 29,22 L 58,22 L 58,52 L 6,52 Z'"
# 9: a disk
draw 09_save.png -draw "path 'M 8,8 L 48,8 L 56,16 L 56,56 L 8,56 Z'" -draw "rectangle 18,8 44,22" -draw "rectangle 16,34 48,56"
# 10: done
draw 10_done.png -stroke "$T" -strokewidth 5 -draw "line 12,34 26,48" -draw "line 26,48 54,16"
