// Pixel work on selection masks (1 or 8 bits). Rectangles are in mask pixels and clipped to the image;
// missing blocks read as not selected. Every function locks what it touches.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"

class CSelectArea;
class QVLayer;
class UCVOffscreen;

// A selection value 0-255 (a 1-bit pixel reads 0 or 255); the image must be locked.
int selectMaskValue(UCVOffscreen *img, int x, int y);

// The rectangle's values, one byte a pixel, row after row.
void readSelectMask(UCVOffscreen *img, const UCRect &r, std::vector<uint8_t> &out);
// Writes them back; runs of 0 over missing blocks stay unwritten.
void writeSelectMask(UCVOffscreen *img, const UCRect &r, const std::vector<uint8_t> &values);

// Copies the rectangle between images of either depth; a 1-bit target takes values above threshold.
void copySelectMask(UCVOffscreen *dst, UCVOffscreen *src, const UCRect &r, int threshold = 127);
// Selected becomes not selected and the reverse; missing blocks become selected.
void invertSelectMask(UCVOffscreen *img, const UCRect &r);
// mask × other / 256 over the rectangle; a 0 in other clears.
void intersectSelectMask(UCVOffscreen *img, UCVOffscreen *other, const UCRect &r);
// Whether every pixel of the rectangle of a 1-bit mask is selected.
int isSelectMaskFull(UCVOffscreen *img, const UCRect &r);

// Grows (n > 0) or shrinks (n < 0) the selection whose selected pixels lie inside bounds; area is the
// part that may change (bounds inflated by n for growing, clipped to the image).
void growSelectMask(UCVOffscreen *img, const UCRect &bounds, const UCRect &area, int n, int cornerType,
                    int abortable);
// The same on a flat buffer of w × h values (0 not selected); outside counts as not selected.
void growSelectValues(std::vector<uint8_t> &values, int w, int h, int n, int cornerType, int abortable);

// A shape drawn into work (the mask's size) joins mask 0 by the selection mode.
void combineSelectShape(CSelectArea &area, UCVOffscreen *work, const UCRect &rect, int mode);

// Paints mask pixels whose layer pixels match a listed colour (mode 3: match none).
void selectMaskByColours(UCVOffscreen *mask, QVLayer *maskLayer, UCVOffscreen *src, QVLayer *layer,
                         const UCRect &area, const uint32_t *colours, int count, double tolerance, int mode);
