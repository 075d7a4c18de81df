#!/usr/bin/env bash
# Writes the Photoshop documents the reader's tests take, with ImageMagick, and ImageMagick's own decode
# of every layer beside them: NAME.psd, NAME.txt (per layer: index, width, height, x, y) and
# NAME_N.raw (layer N's pixels: RGBA for RGB and grey, CMYK ink for CMYK). Run it from this folder.
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert

make() {
  local name="$1" format="$2"
  shift 2
  "$im" "$@" -depth 8 "$name.psd"
  identify -format '%s %w %h %X %Y\n' "$name.psd" >"$name.txt"
  local count
  count=$(wc -l <"$name.txt")
  for ((i = 1; i < count; i++)); do
    "$im" "$name.psd[$i]" -depth 8 "$format:$name""_$i.raw"
  done
}

make rgb_packbits rgba -size 8x6 gradient:red-blue \
  \( -size 3x2 gradient:yellow-green -alpha set -channel A -evaluate set 60% +channel -repage +2+1 \) \
  \( -size 4x3 pattern:checkerboard -repage -1-1 \) \
  \( -size 3x4 gradient:white-navy -repage +6+3 \) -compress RLE
make rgb_raw rgba -size 8x6 gradient:red-blue \
  \( -size 3x2 gradient:yellow-green -repage +2+1 \) \
  \( -size 4x3 pattern:checkerboard -repage -1-1 \) -compress None
make grey_packbits rgba -size 8x6 gradient:white-black \
  \( -size 3x2 gradient:gray20-gray80 -repage +2+1 \) \
  \( -size 5x2 pattern:gray50 -repage +4+5 \) -colorspace gray -compress RLE
make grey_raw rgba -size 8x6 gradient:white-black \
  \( -size 3x2 gradient:gray20-gray80 -repage -2+1 \) -colorspace gray -compress None
make cmyk_packbits cmyk -size 8x6 gradient:red-blue \
  \( -size 3x2 gradient:yellow-green -repage +5+4 \) \
  \( -size 4x2 gradient:cyan-magenta -repage +6+5 \) -colorspace cmyk -compress RLE
