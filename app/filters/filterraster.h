// Raster helpers several filters share: products divided by 255 for partial mask coverage, and the
// horizontal pass of the two-pass cubic resize of 8-bit images.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CFilterSmartDraw;
class QVLayer;
class UCVOffscreen;

// Products d * w with d in -255..255 and w in 0..254.
inline constexpr int kProductDiv255Limit = 255 * 254;

// Fills the table once for the whole process; every user calls it before reading the table.
void InitProductDiv255();
// Entry p (-kProductDiv255Limit..kProductDiv255Limit) holds p / 255 truncated toward zero.
const int32_t *ProductDiv255Table();

// Rows sy..sy+h-1, columns sx..sx+sw-1 of the 8-bit source resized across to dw columns at (dx, dy);
// the first and last columns of both spans coincide. A width of 1 takes the first source column.
void ResampleRowsCubic(UCVOffscreen *destination, int dx, int dy, int dw, UCVOffscreen *source, int sx, int sy, int sw,
                       int h);

// One row of an 8-bit image, under a lock the caller holds; missing blocks read as 0. Writing stops at
// the image's edge.
void ReadRow8(UCVOffscreen *image, int x, int y, int width, unsigned char *out);
void WriteRow8(UCVOffscreen *image, int x, int y, int width, const unsigned char *from);

// The four cubic Lagrange weights in 20-bit fixed point at u in [1, 2) for the nodes 0..3.
void CubicWeights(double u, int32_t weights[4]);

// What a pass works on, taken once per filter: the selection's bounds in the layer (the whole layer
// without one) into work, and the selection's mask for the layer when the selection is shaped, or also
// when rectangular with rectangularToo. The mask is the caller's to delete when owned comes back 1.
void TakeSelection(const CFilterSmartDraw &filter, QVLayer *layer, UCRect &work, UCVOffscreen *&mask, int32_t &owned,
                   int rectangularToo);

// Pixel codes of the conversions to 1 and 2 bits: nothing, white and ink as in 2-bit images, and a code
// that leaves the pixel as it is.
enum : uint8_t { kCodeNone = 0, kCodeWhite = 2, kCodeInk = 3, kCodeLeave = 0xFF };
// n codes of row y from x into a 1-, 2-, 8- or 32-bit image under the caller's write lock (1 and 8 bits
// keep ink only); a block is given memory only for a code that is not nothing.
void WriteCodeRow(UCVOffscreen *image, int x, int y, int n, const uint8_t *codes);
