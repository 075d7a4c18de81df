// The display kernels: plain C functions that compose one block piece of a layer image into gray (coverage,
// value) or colour (blue, green, red, coverage) display pixels, the colour already composited over white.
// Layer kinds and the main program call them by name. They keep no state, allocate nothing and check
// nothing: the caller passes rectangles inside locked blocks.
//
// Sections: gray kernels, colour kernels, depth conversions at 1:1, copy and merge of display blocks.
#pragma once

#include <cstdint>

#include "core/render/qvrenderparam.h"
#include "platform/ulw/ulwtypes.h"

extern "C" {

// Gray display kernels.
void RenderGRAYX00_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t srcX, int32_t flag);
// The fixed scales drop zoom and srcX, which the X00 form takes. The number in a name is the scale
// in percent, with an underscore for the decimal point: 012_5 is 12.5 %. The six fixed 1-bit
// kernels share one parameter list and can sit in one table of function pointers; the X00 form
// cannot.
void RenderGRAY100_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// At 50 % a display pixel stands for 2 by 2 source pixels. Eight 1-bit pixels share a byte, so one
// source byte covers four display columns.
void RenderGRAY050_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// At 25 % a display pixel stands for 4 by 4 source pixels, which is half a byte in each of four
// rows.
void RenderGRAY025_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// At 12.5 % eight source columns make one display column. That is exactly one byte if the group
// starts at a multiple of 8; from column 3 on, each group lies in two bytes.
void RenderGRAY012_5_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// At 6.25 % the group is 16 by 16, so 256 source pixels stand behind one display pixel, two bytes
// in each of 16 rows.
void RenderGRAY006_25_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// At 3.125 % the group is 32 by 32, or 1024 source pixels. Its last row lies 31 times srcStride
// after its first, so a source piece whose height is not a multiple of 32 ends in a partial group.
void RenderGRAY003_125_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);

// Four 2-bit pixels share a byte, so an address alone cannot name a source column: column 6 is in
// byte 1, two pixels in. srcX is passed besides src, as in the 1-bit form. color1 and color2 have
// one type and stand side by side, so the compiler accepts them in the wrong order.
void RenderGRAYX00_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t zoom,
                        int32_t srcX, int32_t flag);
// Without srcX, only src and rect are left to say where the piece starts in the source. The second
// colour makes this list differ from the 1-bit one, so a function pointer for one depth does not
// fit the other.
void RenderGRAY100_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);
// Two columns are half a byte of a 2-bit row, so one source byte covers two display columns.
void RenderGRAY050_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);
// Four source columns fill one byte of a 2-bit row if the group starts at a multiple of 4. From
// column 2 on, each group lies in two bytes.
void RenderGRAY025_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);
// Eight columns take two bytes of a 2-bit row, over eight rows.
void RenderGRAY012_5_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);
// Sixteen columns take four bytes of a 2-bit row, so a display pixel stands for 64 source bytes in
// all.
void RenderGRAY006_25_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);
// The 32 columns behind one display pixel take 8 bytes of a 2-bit row, twice as much as in 1-bit
// data.
void RenderGRAY003_125_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t flag);

// An 8-bit pixel fills its byte, so src can point at any source column and srcX is gone.
// RenderGRAY100_8bitThreshold has the same parameter types with the threshold where zoom stands
// here, so a mixed-up function pointer compiles.
void RenderGRAYX00_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t flag);
// The parameter types are those of the fixed 1-bit and dither kernels as well. A pointer picked
// for the wrong depth is accepted by the compiler and would treat packed pixels as whole bytes, or
// the other way round.
void RenderGRAY100_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// The second source row of each pair is found through srcStride, not through the width of the
// rectangle. If the source piece has an odd height, its last row has no partner.
void RenderGRAY050_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// Sixteen source bytes stand behind one display pixel, four in each of four rows.
void RenderGRAY025_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// Eight bytes in each of eight rows stand behind one display pixel. A source piece 256 pixels wide
// gives 32 display columns.
void RenderGRAY012_5_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// The same 256 source columns give only 16 display columns at this scale.
void RenderGRAY006_25_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// Here 256 source columns shrink to 8. An edge that is off by one display pixel is off by 32
// source pixels, so the rounding of a piece's edges counts most at this scale.
void RenderGRAY003_125_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);

// Zoom comes before the threshold. The parameter types match RenderGRAYX00_1bit, where srcX stands
// in the place of the threshold.
void RenderGRAYX00_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t threshold,
                                 int32_t flag);
// The threshold stands before flag, and both are int32_t, so the compiler does not notice an
// exchange. The source holds 0 to 255; a threshold far outside that range puts every pixel on the
// same side.
void RenderGRAY100_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold, int32_t flag);
// Only the scale differs from the 1:1 kernel; the threshold refers to source values of 0 to 255
// and does not have to be scaled with the picture.
void RenderGRAY050_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold, int32_t flag);
void RenderGRAY025_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold, int32_t flag);
// A wrong pick between this and the plain X00 kernel compiles through a function pointer, and the
// threshold would then be taken as zoom.
void RenderGRAY012_5_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                   int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                   int32_t flag);
void RenderGRAY006_25_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                    int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                    int32_t flag);
// Threshold and flag keep their places at every fixed scale, so one call site can serve all six
// through a pointer.
void RenderGRAY003_125_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                     int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                     int32_t flag);

// The parameter types equal those of RenderGRAYX00_8bit; only the name tells them apart. No seed
// is passed and the kernels keep no state, so the same arguments on the same buffer contents give
// the same dots on each call.
void RenderGRAYX00_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                              int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t flag);
// Unlike the mosaic kernels, the dither ones get no phase. A position in the dot pattern can come
// only from the rectangle and the other arguments.
void RenderGRAY100_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                              int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
void RenderGRAY050_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                              int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// Choosing between this and RenderGRAY025_8bit needs no change in the arguments, just another
// function.
void RenderGRAY025_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                              int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
void RenderGRAY012_5_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
void RenderGRAY006_25_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
// The source is read at 32 columns and 32 rows to a display pixel, but dots can be no finer than
// the display pixels themselves.
void RenderGRAY003_125_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                  int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);

// A table of colours takes the place of the single colour. No length comes with it, so the kernel
// cannot check a source value against its end; the caller provides enough entries and keeps them
// alive during the call.
void RenderGRAYX00_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t zoom, int32_t flag);
// Here 16bit is the depth of the source. In Copy100_16bit and its companions at the end, the same
// suffix stands for the display pixel.
void RenderGRAY100_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);
// A source pixel takes two bytes, so the 2 by 2 group behind a display pixel is 4 bytes in each of
// two rows.
void RenderGRAY050_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);
void RenderGRAY025_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);
// Eight source pixels are 16 bytes of a row, over eight rows.
void RenderGRAY012_5_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);
void RenderGRAY006_25_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);
// The group behind one display pixel is 64 bytes wide and 32 rows high.
void RenderGRAY003_125_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, const uint32_t *colorTable, int32_t flag);

// No colour is passed, so it can come only from the source pixels. Each takes three bytes: pixel 5
// starts at byte 15, which is not a multiple of 4, so a row cannot be walked as one aligned 32-bit
// word per pixel.
void RenderGRAYX00_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t zoom, int32_t flag);
// The 24-bit and 32-bit gray kernels have equal parameter lists. With the wrong one the source
// position drifts by a byte per pixel: pixel 10 starts at byte 30 in 24-bit data and at byte 40 in
// 32-bit data.
void RenderGRAY100_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY050_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
// Four source pixels are 12 bytes in each of four rows.
void RenderGRAY025_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY012_5_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY006_25_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, int32_t flag);
// The 32 columns behind a display pixel take 96 bytes of a 24-bit row.
void RenderGRAY003_125_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, int32_t flag);

// Neither a clip nor a blend mode is passed, though the 32-bit colour side has them. A layer's
// blend mode therefore cannot reach gray output through this call.
void RenderGRAYX00_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t zoom, int32_t flag);
// This one keeps the plain fixed-scale list, so the six gray kernels of this depth are
// interchangeable in a pointer table. In the colour family the 1:1 kernel is the exception.
void RenderGRAY100_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY050_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
// Four source pixels are 16 bytes in each of four rows.
void RenderGRAY025_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY012_5_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, int32_t flag);
void RenderGRAY006_25_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, int32_t flag);
// A display pixel stands for 128 bytes in each of 32 rows, 4 KB of source in all, so a small
// display area at this scale already spans much source memory.
void RenderGRAY003_125_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, int32_t flag);

// The three tables stand last, after zoom and flag. They have one type, so their order is not
// checked by the compiler. They are const: the kernel reads them and the caller keeps them.
void RenderGRAYX00_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t flag,
                             const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
// No lengths come with the tables. The source values run from 0 to 255, so a table indexed by them
// needs 256 entries, or a high value reads past its end.
void RenderGRAY100_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                             const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderGRAY050_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                             const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
// The tables make this list longer than that of RenderGRAY025_8bit, so a pointer to one does not
// fit the other, and a caller has to branch between plain and lookup drawing.
void RenderGRAY025_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                             const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderGRAY012_5_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                               const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderGRAY006_25_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                                const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
// The tables do not depend on the scale as far as the arguments go, so the same three can be
// passed to each kernel of this family.
void RenderGRAY003_125_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag,
                                 const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);

// Neither an opacity nor a colour is passed, so the result can be built only from dst, src and
// strength. The list begins with rect and ends with zoom and srcX, without a flag after them.
void RenderGRAYX00_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength, int32_t zoom, int32_t srcX);
// The parameter types equal those of RenderGRAY100_Mask and of the colour Reverse and Mask
// kernels, so a wrong pick through a pointer compiles.
void RenderGRAY100_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength);
void RenderGRAY050_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength);
// strength keeps its place as the last argument at every fixed scale; in the X00 form two more
// follow it.
void RenderGRAY025_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength);
void RenderGRAY012_5_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                             int32_t srcStride, uint32_t strength);
void RenderGRAY006_25_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                              int32_t srcStride, uint32_t strength);
void RenderGRAY003_125_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                               int32_t srcStride, uint32_t strength);

// The list is that of RenderGRAYX00_Reverse, type for type. strength is unsigned while zoom and
// srcX are signed, so a negative number passed one place too early turns into a very large
// strength.
void RenderGRAYX00_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                        int32_t srcStride, uint32_t strength, int32_t zoom, int32_t srcX);
// Whatever a mask kernel does to the display depends on what dst holds at that moment, so its
// place in the order of drawing calls matters.
void RenderGRAY100_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                        int32_t srcStride, uint32_t strength);
void RenderGRAY050_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                        int32_t srcStride, uint32_t strength);
// No opacity argument exists here. Code that forwards the arguments of a layer kernel has to drop
// it, not pass it as the first value.
void RenderGRAY025_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                        int32_t srcStride, uint32_t strength);
void RenderGRAY012_5_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength);
void RenderGRAY006_25_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength);
void RenderGRAY003_125_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                            int32_t srcStride, uint32_t strength);

// The kernel gets one piece and keeps no state, so where this piece lies in the cell grid can be
// told only through the phases. With 10-pixel cells, a piece starting at image column 64 begins 4
// columns into a cell, since 64 is 6 times 10 plus 4.
void RenderGRAYX00_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY, int32_t zoom,
                          int32_t srcX);
// Cells that cross a border between two pieces are drawn by two calls. Both calls need phases from
// the same grid, or the cells do not meet at the border.
void RenderGRAY100_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
// There is no strength, and the three last arguments are all int32_t, so an exchange of cellSize
// and a phase is not noticed by the compiler.
void RenderGRAY050_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
void RenderGRAY025_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
// At 12.5 % a 16-pixel cell of the source is just two display pixels wide.
void RenderGRAY012_5_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                            int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
void RenderGRAY006_25_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                             int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
// At 3.125 % a 16-pixel cell of the source is half a display pixel, so the mosaic can no longer
// show as separate cells.
void RenderGRAY003_125_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                              int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);

// Colour display kernels.
void RenderRGBX00_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t srcX,
                       int32_t keepCoverage);
// The parameter types are those of the gray kernel, but dst has four values per pixel instead of
// two. A gray display buffer passed here would be overrun, and the compiler does not notice it.
// keepCoverage stands where the gray kernels have flag.
void RenderRGB100_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
// The reductions follow the gray side: 2 by 2 source pixels to a display pixel here, doubling in
// both directions with each step down to 32 by 32.
void RenderRGB050_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB025_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB012_5_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB006_25_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
// The list matches the other fixed 1-bit colour kernels, so a caller can choose the scale by
// pointer and pass the same arguments.
void RenderRGB003_125_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
// The one erase kernel into colour pixels; it exists for 1-bit sources at 25 % only. It takes
// neither a colour nor keepCoverage, so it does not fit a pointer to RenderRGB025_1bit.
void EraseRGB025_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                      int32_t dstStride, int32_t srcStride);

// Zoom and srcX stand between the two colours and keepCoverage, the same places as in the gray
// 2-bit form.
void RenderRGBX00_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t zoom,
                       int32_t srcX, int32_t keepCoverage);
// Both colours are plain uint32_t values, so exchanging them compiles and only shows on the
// screen. The types equal those of RenderGRAY100_2bit, whose display pixel is half as large.
void RenderRGB100_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t keepCoverage);
void RenderRGB050_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t keepCoverage);
// At this scale one aligned byte of a 2-bit row stands behind each display column.
void RenderRGB025_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t keepCoverage);
void RenderRGB012_5_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t keepCoverage);
void RenderRGB006_25_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2, int32_t keepCoverage);
// Eight bytes in each of 32 source rows stand behind one four-value display pixel.
void RenderRGB003_125_2bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, uint32_t color1, uint32_t color2,
                           int32_t keepCoverage);

// A pointer to _QVLRENDERPARAM replaces the single colour of the gray 8-bit kernels. Gray and
// colour therefore need different calls at this depth, and their function pointers are not
// interchangeable.
void RenderRGBX00_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t zoom,
                       int32_t keepCoverage);
// param is const and the kernels keep no state, so one structure can serve all pieces of a layer,
// at each scale, as long as it lives through the calls.
void RenderRGB100_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);
void RenderRGB050_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);
// Only 8-bit kernels of the plain and lookup kinds take param; the threshold and dither ones below
// have a plain colour.
void RenderRGB025_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);
void RenderRGB012_5_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                         int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);
void RenderRGB006_25_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);
// A thin line one source pixel wide is 1/32 of a display column here.
void RenderRGB003_125_8bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage);

// The colour is a plain uint32_t again, and zoom precedes the threshold. The types match the gray
// X00 threshold kernel.
void RenderRGBX00_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t threshold,
                                int32_t keepCoverage);
// A call written for RenderRGB100_8bit does not compile here, since the colour is a value and not
// a structure. The threshold goes before keepCoverage; both are int32_t, so that order is left to
// the caller.
void RenderRGB100_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                int32_t keepCoverage);
void RenderRGB050_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                int32_t keepCoverage);
// The threshold is an argument of each call, so changing it needs no change in the source image,
// just a new drawing of the pieces.
void RenderRGB025_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                int32_t keepCoverage);
void RenderRGB012_5_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                  int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                  int32_t keepCoverage);
void RenderRGB006_25_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                   int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                   int32_t keepCoverage);
// As at the other scales, the threshold refers to 8-bit source values, not to display pixels.
void RenderRGB003_125_8bitThreshold(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                    int32_t dstStride, int32_t srcStride, uint32_t color, int32_t threshold,
                                    int32_t keepCoverage);

// The types are the same as in RenderGRAYX00_8bitDither, while RenderRGBX00_8bit differs by its
// param pointer. Switching a colour layer from plain to dithered drawing therefore changes the
// arguments, on the gray side only the function.
void RenderRGBX00_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t keepCoverage);
// One colour is passed for the whole piece. With no state kept between calls, pieces can be drawn
// in any order as long as they do not share display pixels.
void RenderRGB100_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB050_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB025_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                             int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB012_5_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
void RenderRGB006_25_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);
// The list is again that of the fixed 1-bit colour kernels, so the name has to be chosen with
// care: both compile with the same arguments.
void RenderRGB003_125_8bitDither(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t keepCoverage);

// ramp has the type of colorTable in the gray family, and again no length is passed. The caller
// makes sure that it has an entry for whatever the source can ask for.
void RenderRGBX00_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t zoom, int32_t keepCoverage);
// The types match RenderGRAY100_16bit, so a pointer table that mixes gray and colour kernels is
// accepted although the display pixels differ in size.
void RenderRGB100_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);
void RenderRGB050_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);
// Four source pixels of two bytes each are 8 bytes in each of four rows.
void RenderRGB025_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);
void RenderRGB012_5_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);
void RenderRGB006_25_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);
// The ramp is read only, so one ramp can serve all scales and all pieces of an image.
void RenderRGB003_125_16bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const uint32_t *ramp, int32_t keepCoverage);

// Zoom and keepCoverage are both int32_t. RenderRGB050_32bit ends in two int32_t as well,
// keepCoverage and blendMode, so a mix-up between these two compiles with each value taken for
// another.
void RenderRGBX00_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t zoom, int32_t keepCoverage);
// Source and display pixels differ in size, three bytes against four values, so the two strides
// differ for the same width and must not be exchanged.
void RenderRGB100_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t keepCoverage);
void RenderRGB050_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t keepCoverage);
// Only opacity, the geometry and keepCoverage are passed; the colours come from the pixels, with
// no table in between.
void RenderRGB025_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t keepCoverage);
void RenderRGB012_5_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, int32_t keepCoverage);
void RenderRGB006_25_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, int32_t keepCoverage);
// The source group is 96 bytes wide and 32 rows high.
void RenderRGB003_125_24bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, int32_t keepCoverage);

// Three int32_t values end the list: zoom, keepCoverage, blendMode. No clip is passed, unlike at
// 1:1.
void RenderRGBX00_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t zoom, int32_t keepCoverage, int32_t blendMode);
// The one 32-bit kernel with a second rectangle, clip, placed before keepCoverage. It therefore
// cannot share a pointer type with the reduced scales, and a caller has to treat 1:1 as a case of
// its own.
void RenderRGB100_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, const RECT *clip, int32_t keepCoverage,
                        int32_t blendMode);
// From here down to 3.125 % the clip is gone, so rect alone limits the area drawn.
void RenderRGB050_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t keepCoverage, int32_t blendMode);
void RenderRGB025_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride, int32_t keepCoverage, int32_t blendMode);
// blendMode is the last argument at each scale of this depth. The other colour depths have none,
// so a blend mode has to be dealt with elsewhere for them.
void RenderRGB012_5_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                          int32_t dstStride, int32_t srcStride, int32_t keepCoverage, int32_t blendMode);
void RenderRGB006_25_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride, int32_t keepCoverage, int32_t blendMode);
// One display pixel stands for 1024 source pixels of four bytes each.
void RenderRGB003_125_32bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, int32_t keepCoverage, int32_t blendMode);

// param, zoom and keepCoverage come before the tables. The plain X00 kernel has the same list
// without the three tables.
void RenderRGBX00_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t zoom,
                            int32_t keepCoverage, const unsigned char *table1, const unsigned char *table2,
                            const unsigned char *table3);
// Both a param structure and three tables are passed, while the gray lookup kernels take one
// colour and three tables. The tables have one type, so keep their order the same at each call.
void RenderRGB100_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage,
                            const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderRGB050_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage,
                            const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
// Reduced or not, the source stays 8-bit, so the tables are the same ones as at 1:1 and need not
// be rebuilt when the scale changes.
void RenderRGB025_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                            int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage,
                            const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderRGB012_5_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                              int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage,
                              const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
void RenderRGB006_25_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param, int32_t keepCoverage,
                               const unsigned char *table1, const unsigned char *table2, const unsigned char *table3);
// Sixteen times as many source pixels stand behind a display pixel here as at 12.5 %, and the
// arguments stay the same.
void RenderRGB003_125_8bit_Lkup(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, const _QVLRENDERPARAM *param,
                                int32_t keepCoverage, const unsigned char *table1, const unsigned char *table2,
                                const unsigned char *table3);

// As on the gray side, there is no opacity, colour or keepCoverage. The list is the same as for
// gray, so only the name says that dst has four values per pixel.
void RenderRGBX00_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength, int32_t zoom, int32_t srcX);
// Applying a reversing step twice is not the same as applying it once, so overlapping pieces can
// show along their border. Let the rectangles meet without overlap.
void RenderRGB100_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength);
void RenderRGB050_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength);
// rect comes first and strength last; between them lie the two buffers and their strides,
// destination before source in both pairs.
void RenderRGB025_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength);
void RenderRGB012_5_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                            int32_t srcStride, uint32_t strength);
void RenderRGB006_25_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                             int32_t srcStride, uint32_t strength);
void RenderRGB003_125_Reverse(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                              int32_t srcStride, uint32_t strength);

// The types are those of RenderRGBX00_Reverse. zoom and srcX can be exchanged without an error
// from the compiler.
void RenderRGBX00_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                       int32_t srcStride, uint32_t strength, int32_t zoom, int32_t srcX);
// A mask gets no colour of its own here; dst, src and strength are all it can work from.
void RenderRGB100_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                       int32_t srcStride, uint32_t strength);
void RenderRGB050_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                       int32_t srcStride, uint32_t strength);
void RenderRGB025_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                       int32_t srcStride, uint32_t strength);
void RenderRGB012_5_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                         int32_t srcStride, uint32_t strength);
// Sixteen source columns stand behind one display column, so a mask edge can be placed no finer
// than 16 source pixels.
void RenderRGB006_25_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                          int32_t srcStride, uint32_t strength);
void RenderRGB003_125_Mask(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, uint32_t strength);

// Five int32_t values follow the strides: cell size, two phases, zoom and srcX. Their order is the
// same as in the gray mosaic.
void RenderRGBX00_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                         int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY, int32_t zoom,
                         int32_t srcX);
// The phases have to be worked out for each piece from its place in the image. Passing 0 for all
// of them would restart the grid at every piece unless the pieces are whole multiples of the cell.
void RenderRGB100_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                         int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
void RenderRGB050_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                         int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
// At 25 % a 16-pixel cell of the source is four display pixels wide.
void RenderRGB025_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                         int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
void RenderRGB012_5_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
void RenderRGB006_25_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                            int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);
// Cells of fewer than 32 source pixels are smaller than one display pixel at this scale.
void RenderRGB003_125_Mosaic(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                             int32_t srcStride, int32_t cellSize, int32_t phaseX, int32_t phaseY);

// Depth conversions into 1-, 2- and 8-bit images at 1:1, and the 25 % 1-bit into 8-bit pair.
void Render100_1bit_To1bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// dstX is passed because a packed destination column is in general not the start of a byte: column
// 13 of a 2-bit row lies in byte 3, one pixel in. The destination row needs twice as many bytes as
// the source row.
void Render100_1bit_To2bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// Without dstX, since each 8-bit pixel has an address of its own and dst can point at it. A source
// byte becomes eight destination bytes.
void Render100_1bit_To8bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride);
// Four source values have to fit into two, so converting there and back does not restore a 2-bit
// image. In a 1-bit row, column 13 lies in byte 1, five pixels in.
void Render100_2bit_To1bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// The depth stays the same, but source and destination columns can start at different places
// within a byte: source column 4 begins a byte, destination column 6 lies two pixels in.
void Render100_2bit_To2bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// A source byte becomes four destination bytes, so the two strides differ for the same width.
void Render100_2bit_To8bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride);
// No threshold is passed, unlike in the 8-bit threshold kernels, so the caller has no say in which
// values become set pixels.
void Render100_8bit_To1bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// Pieces can meet inside a byte: with dstX 6 and width 4, columns 6 to 9 lie in bytes 1 and 2
// beside columns of other pieces. Two threads must not write such neighbours at once.
void Render100_8bit_To2bit(const RECT *rect, int32_t dstX, unsigned char *dst, const unsigned char *src,
                           int32_t dstStride, int32_t srcStride);
// Source and destination have the same depth and whole-byte pixels, so neither side needs a column
// within a byte.
void Render100_8bit_To8bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t dstStride,
                           int32_t srcStride);
// Goes from packed 1-bit pixels to bytes at 25 %, with an opacity but no colour: the destination
// is an 8-bit image and not a display buffer.
void Render8Bit025_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                        int32_t dstStride, int32_t srcStride);
// The counterpart of Render8Bit025_1bit, with the same parameter types, so a pointer to the wrong
// one compiles and drawing turns into erasing.
void Erase8Bit025_1bit(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                       int32_t dstStride, int32_t srcStride);

// Copy and merge of whole display areas; one stride for every buffer.
void Copy100_16bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t stride);
// With one source, dst is both an input and the result, so it must hold valid gray pixels before
// the call. Copy100_16bit has the same types and takes only src as its picture.
void Merge100_16bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t stride);
// Takes two const sources and writes the result to a third buffer, so neither input is lost. All
// three must share the one stride.
void MergeCopy100_16bit(const RECT *rect, unsigned char *dst, const unsigned char *srcA, const unsigned char *srcB,
                        int32_t stride);
// For display pixels of four values. At the same width a colour row is twice as long as a gray
// one, so the stride of a gray buffer does not fit here.
void Copy100_32bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t stride);
// dst has to be filled before the call, as in the gray merge. A different result comes out if the
// same source is merged in at another point of the sequence, so the order of merges has to follow
// the order of the layers.
void Merge100_32bit(const RECT *rect, unsigned char *dst, const unsigned char *src, int32_t stride);
// The sources are named src and other here, but have the places of srcA and srcB in the 16-bit
// form. Both have one type, so an exchange compiles.
void MergeCopy100_32bit(const RECT *rect, unsigned char *dst, const unsigned char *src, const unsigned char *other,
                        int32_t stride);

}  // extern "C"
