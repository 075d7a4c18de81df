// The stretch-copy kernels: plain C functions that copy a rectangle of pixels between buffers of 1, 8,
// 16, 24 and 32 bits, at the same size (Copy), reduced (MinimizeCopy) or enlarged (MaximizeCopy), each
// destination pixel taking the one source pixel an integer error term picks. Names are the kind, then
// source x destination depth. They clip nothing, check nothing and allocate nothing: both rectangles lie
// inside their buffers and every size is at least 1.
//
// 16-bit pixels are (alpha, gray); 24-bit (blue, green, red); 32-bit (blue, green, red, alpha); 1-bit rows
// keep the leftmost pixel in bit 7.
#pragma once

#include <cstdint>

extern "C" {

// C linkage leaves parameter types out of the symbol, so a signature changed here but not at its
// definition can still link, and no two of these functions may share a name. Bit positions differ
// between the two sides whenever srcX and dstX differ modulo 8: source pixel 3 is bit 4 of its
// byte, while destination pixel 6 is bit 1, so whole bytes can't simply be moved.
void Copy1x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
             const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Eight destination bytes come from one source byte. A run of 20 pixels from srcX 4 covers source
// pixels 4 to 23, which is bytes 0 to 2 of the row, and fills 20 destination bytes.
void Copy1x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
             const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Each source bit becomes an alpha byte and a gray byte, so 20 pixels fill 40 bytes and a dstX of
// 3 starts 6 bytes into the row.
void Copy1x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The destination column is a multiple of three bytes: dstX 5 starts at byte 15. Three-byte pixels
// don't line up with machine words, so a row can begin or end at an odd address.
void Copy1x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// One source byte spreads over 32 destination bytes, so a destination row needs at least (dstX +
// width) * 4 bytes while the source needs one bit per pixel.
void Copy1x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The trailing threshold gives this function a different type from the other plain copies, so it
// can't share a function pointer table with them. It is unsigned: a negative argument converts to
// a huge value, above the 255 that an 8-bit sample can reach.
void Copy8x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
             const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes, uint32_t threshold);
// One byte per pixel on both sides, so a row is width bytes long. The two row strides are separate
// arguments because padding may differ between the buffers.
void Copy8x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
             const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Pixel x of the destination occupies bytes 2x (alpha) and 2x + 1 (gray), while the source has one
// byte for it. Pixel 6 goes from byte 6 to bytes 12 and 13.
void Copy8x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Each source byte yields three destination bytes, so 10 pixels read 10 bytes and write 30.
void Copy8x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Each source byte yields four destination bytes, and the source has no separate alpha to fill the
// fourth.
void Copy8x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
              const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Alpha and gray travel as a pair: pixel 7 is bytes 14 and 15 on both sides when srcX and dstX
// match. An offset that is wrong by one byte would swap the two meanings.
void Copy16x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The source carries alpha but the destination pixel has no byte to hold it. Pixel 4 is read at
// bytes 8 and 9 and written at bytes 12 to 14.
void Copy16x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Alpha changes place here: it is the first byte of a source pixel and the last byte of a
// destination pixel, so this can't be done by widening the bytes in order.
void Copy16x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Row strides must be the buffers' real ones rather than width * 3. Rows padded to four bytes, as
// in Windows bitmaps, hold 10 pixels in 30 bytes but advance by 32.
void Copy24x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The first three bytes have the same order on both sides, and the destination's alpha has no
// counterpart in the source. Pixel 5 goes from bytes 15 to 17 to bytes 20 to 23.
void Copy24x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The destination has no room for the source's fourth byte, so copying a picture here and back
// through Copy24x32 can't bring its alpha back.
void Copy32x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// Both sides use the same four-byte layout, so a row is width * 4 bytes and a pixel keeps its
// alpha slot at byte 3.
void Copy32x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
               const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes);
// The reducing form takes a size for each rectangle, with the source size placed between srcY and
// srcRowBytes. All the numbers are int32_t, so swapped arguments compile without a complaint.
// Reducing 8 columns to 4 reads 4 of them and drops the others without averaging, so a line one
// pixel wide can vanish.
void MinimizeCopy1x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// Since one source bit decides each destination byte, reduction mixes no neighbours: a dithered
// 1-bit area doesn't turn into intermediate levels here.
void MinimizeCopy1x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// The output row is dstWidth * 2 bytes whatever the source width: 100 source pixels reduced to 30
// write 60 bytes.
void MinimizeCopy1x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// The output row is dstWidth * 3 bytes. The source extent is counted in bits: srcX 4 with srcWidth
// 100 reaches pixel 103, in byte 12.
void MinimizeCopy1x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// The sizes are enough to work out the stretch, unlike MinimizeCopyDDA1x32, where the caller
// supplies the ratio and the starting error.
void MinimizeCopy1x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// The threshold applies to the one sample picked for each destination pixel, not to an average of
// the samples it stands for, so thin detail falls away or stays according to where the picks land.
void MinimizeCopy8x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes, uint32_t threshold);
// With equal depths the work is choosing columns and rows. Reducing 9 by 6 to 3 by 2 writes 6 of
// the 54 source bytes.
void MinimizeCopy8x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// Offsets use the destination depth on one side and the source depth on the other, so a column
// picked at source byte 9 can land at destination bytes 4 and 5, which are pixel 2.
void MinimizeCopy8x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// Each picked byte supplies a whole three-byte pixel, so the destination stride must cover (dstX +
// dstWidth) * 3 bytes.
void MinimizeCopy8x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// Reduced width doesn't mean fewer bytes: 100 source pixels brought down to 50 read from a
// 100-byte run and write 200 bytes.
void MinimizeCopy8x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// A pick must move by whole two-byte pixels. Skipping one pixel is a skip of two bytes, which
// keeps alpha and gray together.
void MinimizeCopy16x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Skipping in the source goes by two bytes a pixel and writing goes by three, so the two positions
// need separate advances.
void MinimizeCopy16x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// The same change of order as in Copy16x32 applies to each picked pixel: alpha moves from byte 0
// to byte 3.
void MinimizeCopy16x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// A source column is three bytes, so taking every second pixel moves the read position by six
// bytes and the write position by three.
void MinimizeCopy24x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Colour bytes keep their order and the pixel grows by one byte: source pixel 8, at byte 24, may
// become destination pixel 4, at byte 16.
void MinimizeCopy24x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Fourth bytes of the picked pixels have no destination slot, and pixels that aren't picked leave
// no trace in the result.
void MinimizeCopy32x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Source and destination offsets share a factor of four. Reducing 12 columns to 4 writes 16 bytes
// of a 48-byte source run.
void MinimizeCopy32x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// The caller supplies the ratio already divided, plus the starting errors, instead of the source
// size. Width and height describe the destination, and the remainders sit where MinimizeCopy1x32
// has srcWidth and srcHeight. For 10 columns onto 4, the division is 2 whole pixels with 2 left
// over out of 4, and the error term decides which steps take one pixel more.
void MinimizeCopyDDA1x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t xStep,
                         int32_t yStep, int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xRemainder,
                         int32_t yRemainder, int32_t srcRowBytes);
// Steps count pixels, so a whole step of 2 is four bytes in this source, while the destination
// moves on by three bytes each time.
void MinimizeCopyDDA16x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t xStep,
                          int32_t yStep, int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xRemainder,
                          int32_t yRemainder, int32_t srcRowBytes);
// Having xError and yError as arguments leaves the phase to the caller: the same ratio with
// another starting error can pick other columns. A step of 2 is eight source bytes.
void MinimizeCopyDDA32x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t xStep,
                          int32_t yStep, int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xRemainder,
                          int32_t yRemainder, int32_t srcRowBytes);
// Enlarging repeats source pixels and blends nothing. Stretching 3 columns to 7 can't give equal
// shares: with each used at least twice, one is used three times.
void MaximizeCopy1x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// One source byte can feed far more than eight destination bytes: at four times the width it
// covers 32.
void MaximizeCopy1x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// Repeats are whole three-byte pixels. A bit shown twice writes six bytes, so the destination
// position moves even when the source bit doesn't.
void MaximizeCopy1x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// The source position is a byte and a bit, so moving on from pixel 7 to pixel 8 must change the
// byte as well as the mask.
void MaximizeCopy1x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// Rows repeat as columns do: 2 rows enlarged to 6 use each source row three times on an even
// split.
void MaximizeCopy8x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                     int32_t srcHeight, int32_t srcRowBytes);
// Enlarging 5 columns to 15 reads 5 bytes of the row and writes 45.
void MaximizeCopy8x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// Destination bytes per row are dstWidth * 4 while the source run is srcWidth bytes, so 8 columns
// enlarged to 24 write 96 bytes.
void MaximizeCopy8x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, int32_t srcRowBytes);
// Repeating must copy the pair, not the byte: doubling gives alpha, gray, alpha, gray.
void MaximizeCopy16x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// The read position moves by two bytes only when the error term calls for the next pixel, while
// the write position moves by three for each destination pixel.
void MaximizeCopy16x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Each repeated pixel has alpha in byte 3, although it is read from byte 0.
void MaximizeCopy16x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Three bytes are repeated as a unit; repeating single bytes would mix the blue, green and red of
// one pixel.
void MaximizeCopy24x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// A source pixel shown three times reads the same three bytes and covers 12 destination bytes.
void MaximizeCopy24x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// A doubled pixel covers six destination bytes and comes from four source bytes, one of which has
// no place there.
void MaximizeCopy32x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// Equal depths mean a repeated pixel can be moved as one four-byte value.
void MaximizeCopy32x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcWidth,
                       int32_t srcHeight, int32_t srcRowBytes);
// No whole steps are passed, unlike in the reducing DDA form: when enlarging, the source moves by
// at most one pixel for each destination pixel, so a numerator over a denominator is enough. The
// numerators take the places where MaximizeCopy1x1 has srcWidth and srcHeight.
void MaximizeCopyDDA1x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                        int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError, int32_t dstRowBytes,
                        const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator, int32_t yNumerator,
                        int32_t srcRowBytes);
void MaximizeCopyDDA1x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                        int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError, int32_t dstRowBytes,
                        const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator, int32_t yNumerator,
                        int32_t srcRowBytes);
// Enlarging 1-bit pixels to 16 bits is declared in this DDA form alone, so a caller holding two
// sizes must first turn them into ratio and error arguments.
void MaximizeCopyDDA1x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA1x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA1x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
// Among the enlarging functions this one takes the threshold, as the last argument after
// srcRowBytes. Because a source pixel is repeated unblended, its copies all fall on the same side
// of the threshold.
void MaximizeCopyDDA8x1(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                        int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError, int32_t dstRowBytes,
                        const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator, int32_t yNumerator,
                        int32_t srcRowBytes, uint32_t threshold);
void MaximizeCopyDDA8x8(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                        int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError, int32_t dstRowBytes,
                        const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator, int32_t yNumerator,
                        int32_t srcRowBytes);
// As with 1-bit sources, the 16-bit destination is reached through the DDA form alone when
// enlarging.
void MaximizeCopyDDA8x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA8x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA8x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                         int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                         int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA16x16(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
// Width and height are destination sizes; no argument gives the source size, so the ratio and
// starting errors must keep the picks inside the source.
void MaximizeCopyDDA16x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA16x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA24x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA24x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
// The horizontal and vertical ratios are independent, so a picture can be stretched by different
// amounts in each direction.
void MaximizeCopyDDA32x24(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
void MaximizeCopyDDA32x32(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                          int32_t xDenominator, int32_t yDenominator, int32_t xError, int32_t yError,
                          int32_t dstRowBytes, const unsigned char *src, int32_t srcX, int32_t srcY, int32_t xNumerator,
                          int32_t yNumerator, int32_t srcRowBytes);
// The overlay has its own position and stride but no size, so width by height pixels must be
// available from (overlayX, overlayY) as well as from (srcX, srcY). The const pointers mark both
// as inputs.
void Copy16x24_2(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
                 const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes,
                 const unsigned char *overlay, int32_t overlayX, int32_t overlayY, int32_t overlayRowBytes);
// It has the same type as Copy16x24_2, so the compiler can't catch one used for the other. For 100
// pixels this one takes 400 source bytes a row, against 200 there.
void Copy32x24_2(unsigned char *dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t dstRowBytes,
                 const unsigned char *src, int32_t srcX, int32_t srcY, int32_t srcRowBytes,
                 const unsigned char *overlay, int32_t overlayX, int32_t overlayY, int32_t overlayRowBytes);

}  // extern "C"
