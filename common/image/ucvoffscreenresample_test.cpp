/*
 * Checks the resampling and bitmap copying of UCVOffscreen, first on small images with results
 * worked out by hand, then on large ones compared pixel by pixel. Pixels are written through a
 * cursor under a lock, the fixtures drop their write locks before the resample call, and the
 * result is mostly compared through a Snapshot. Area results have two yardsticks: AreaReference
 * sums a snapshot in its own code, PlainArea goes through CalcPixelValue one destination pixel at
 * a time. Both take their cells from SetResolutionTable, which has a test of its own. The
 * wide-kernel switch lives outside the images, so the test that changes it restores it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/image/testsupport/transformtestutil.h"
#include "common/image/ucvoffscreenresample_p.h"
#include "platform/ulw/ulmath.h"

namespace {

using Table = UCVOffscreen::_UCRESOLUTIONTABLE;

// A table describes which source cells the interval start..end covers, and how much of the two
// outer ones. For 1.5..4.25 that is half of cell 1, cells 2 and 3 whole and a quarter of cell 4:
// 0.5 + 1 + 1 + 0.25 = 2.75, the interval's length. An end on a whole number does not touch the
// next cell, so 0.5..2.0 ends at cell 1 with weight 1. An interval inside one cell has span 0, its
// whole length in firstWeight and 0 in lastWeight.
TEST(Resample, ResolutionTables) {
  struct Case {
    double start, end;
    int first, last, span;
    double firstWeight, lastWeight;
  } cases[] = {
      {0.5, 2.0, 0, 1, 1, 0.5, 1.0},
      {0.0, 1.0, 0, 0, 0, 1.0, 0.0},
      {0.25, 0.75, 0, 0, 0, 0.5, 0.0},
      {1.5, 4.25, 1, 4, 3, 0.5, 0.25},
      {2.0, 3.0, 2, 2, 0, 1.0, 0.0},
  };
  for (const Case &c : cases) {
    Table t;
    UCVOffscreen::SetResolutionTable(&t, c.start, c.end);
    EXPECT_EQ(t.first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(t.last, c.last) << c.start << ".." << c.end;
    EXPECT_EQ(t.span, c.span) << c.start << ".." << c.end;
    EXPECT_DOUBLE_EQ(t.firstWeight, c.firstWeight) << c.start << ".." << c.end;
    EXPECT_DOUBLE_EQ(t.lastWeight, c.lastWeight) << c.start << ".." << c.end;
  }
}

// Fills an 8-bit image from row-major values; the vector must hold at least width times height
// entries, as the index is not checked. Values above 255 keep only their low byte.
void Set8(UCVOffscreen *image, const std::vector<int> &values) {
  UCVOffscreenAutoLock l(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // Set8BitColor takes no position, so the cursor has to be on the pixel first.
      image->MoveCursor(x, y);
      image->Set8BitColor(static_cast<unsigned char>(values[size_t(y * image->GetWidth() + x)]));
    }
}

TEST(Resample, BoxModeAveragesAndRepeats) {
  ImagePtr src(NewImage(8, 4, 4));
  std::vector<int> v(16);
  // Sixteen different values, the largest 15 * 13 = 195, so each fits a byte and a pixel taken
  // from the wrong place shows.
  for (int i = 0; i < 16; ++i) v[size_t(i)] = i * 13;
  Set8(src.get(), v);
  ImagePtr small(NewImage(8, 2, 2));
  small->ChangeResolution(0, 0, 2, 2, src.get(), 0, 0, 4, 4, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  const Snapshot s = Snap(small.get(), Native);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // The four source pixels under destination (x, y), row by row. For (0, 0) they are 0, 13, 52
      // and 65: the sum 130 gives 32, as the box average drops the fraction instead of rounding.
      const int a = v[size_t(2 * y * 4 + 2 * x)], b = v[size_t(2 * y * 4 + 2 * x + 1)], c = v[size_t((2 * y + 1) * 4 + 2 * x)],
                d = v[size_t((2 * y + 1) * 4 + 2 * x + 1)];
      EXPECT_EQ(int(s.at(x, y, 0)), (a + b + c + d) / 4);
    }
  ImagePtr big(NewImage(8, 8, 8));
  big->ChangeResolution(0, 0, 8, 8, src.get(), 0, 0, 4, 4, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  const Snapshot b = Snap(big.get(), Native);
  // Going up by two, each source pixel fills a 2 x 2 square without blending: destination (7, 7)
  // reads index 3 * 4 + 3 = 15, the value 195.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(int(b.at(x, y, 0)), v[size_t(y / 2 * 4 + x / 2)]);

  // A tie between ones and zeros gives 0.
  ImagePtr mono(NewImage(1, 2, 1)), one(NewImage(1, 1, 1));
  {
    // This form of the lock also sets the cursor, here to (0, 0), so no MoveCursor is needed.
    // Pixel 1 is left as NewImage made it, which gives the one-to-one tie.
    UCVOffscreenAutoLock l(mono.get(), 0, 0, 1);
    mono->Set1BitColor(1);
  }
  one->ChangeResolution(0, 0, 1, 1, mono.get(), 0, 0, 2, 1, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  UCVOffscreenAutoLock l(one.get(), 0, 0, 0);
  EXPECT_EQ(one->Get1BitColor(), 0);
}

TEST(Resample, BoxIntoColourShowsInkAndPaperAsTheyShowOverWhite) {
  // Each 2 x 2 box of a 300-pixel source (across its block edge) becomes one colour pixel.
  struct Case {
    // The wanted shade is white less the average ink. Grey: (0 + 100 + 200 + 40) / 4 = 85 and 255
    // - 85 = 170, 0xAA. Half inked line: 255 * 2 / 4 = 127 and 255 - 127 = 128, 0x80. For 2-bit
    // the shades themselves are averaged, clear pixels counting as white: (0 + 3 * 255) / 4 = 191,
    // 0xBF.
    const char *what;
    int bits;
    unsigned char box[4];
    uint32_t want;
  } cases[] = {
      {"line, half inked", 1, {1, 0, 0, 1}, 0x808080},
      {"line, paper only", 1, {0, 0, 0, 0}, 0xFFFFFF},
      {"grey, as reduced at its own depth", 8, {0, 100, 200, 40}, 0xAAAAAA},
      {"grey, full ink", 8, {255, 255, 255, 255}, 0x000000},
      {"2-bit, black, white and two clear", 2, {3, 2, 0, 0}, 0xBFBFBF},
  };
  for (const Case &c : cases) {
    ImagePtr src(NewImage(c.bits, 300, 300)), dst(NewImage(24, 150, 150));
    {
      UCVOffscreenAutoLock l(src.get(), 1);
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
          src->MoveCursor(x, y);
          // The low bits of y and x pick the entry, so the 2 x 2 pattern repeats from even
          // coordinates and lines up with the boxes of the 300 to 150 reduction. Every destination
          // pixel must therefore come out alike.
          const unsigned char v = c.box[(y & 1) * 2 + (x & 1)];
          if (c.bits == 1) src->Set1BitColor(v);
          else if (c.bits == 2) src->Set2BitColor(v);
          else src->Set8BitColor(v);
        }
    }
    dst->ChangeResolution(0, 0, 150, 150, src.get(), 0, 0, 300, 300, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    // The mask drops the top byte, so only the three colour channels are compared.
    const Snapshot s = Snap(dst.get(), [](UCVOffscreen *i) { return i->Get24BitColor() & 0xFFFFFFu; });
    // Counting first gives one failure line per case in place of up to 22,500. The pixel printed,
    // (127, 128), is reduced from source columns 254 and 255 and rows 256 and 257, next to the
    // block edge.
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x) wrong += s.at(x, y, 0) != c.want;
    EXPECT_EQ(wrong, 0) << c.what << ": " << std::hex << s.at(127, 128, 0);
  }
}

TEST(Resample, AreaModeWeighsCoveredCells) {
  // 3 columns onto 2: each destination cell covers 1.5 source cells.
  ImagePtr src(NewImage(8, 3, 1)), dst(NewImage(8, 2, 1));
  Set8(src.get(), {90, 30, 210});
  dst->ChangeResolution(0, 0, 2, 1, src.get(), 0, 0, 3, 1, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  const Snapshot s = Snap(dst.get(), Native);
  EXPECT_EQ(s.at(0, 0, 0), 70u);   // (90 + 0.5 * 30) / 1.5
  EXPECT_EQ(s.at(1, 0, 0), 150u);  // (0.5 * 30 + 210) / 1.5
  // 32-bit: colours averaged by area, alpha too.
  ImagePtr c(NewImage(32, 3, 1)), cd(NewImage(32, 2, 1));
  {
    UCVOffscreenAutoLock l(c.get(), 1);
    // Opaque blue, opaque green and a clear white. The second cell is half green plus all of the
    // white: alpha 0.5 * 255 / 1.5 = 85 (0x55), red and blue 255 / 1.5 = 170 (0xAA), green 255.
    // The white keeps its full say in the colour although its alpha is 0.
    const uint32_t px[3] = {0xFF0000FFu, 0xFF00FF00u, 0x00FFFFFFu};
    for (int x = 0; x < 3; ++x) {
      c->MoveCursor(x, 0);
      c->Set32BitColor(px[x]);
    }
  }
  cd->ChangeResolution(0, 0, 2, 1, c.get(), 0, 0, 3, 1, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  const Snapshot t = Snap(cd.get(), Colour32);
  EXPECT_EQ(t.at(0, 0, 0), 0xFF0055AAu);
  EXPECT_EQ(t.at(1, 0, 0), 0x55AAFFAAu) << "channels by area, not by alpha";
}

// The area-weighted colour of one destination cell, summed in the resampler's order.
uint32_t AreaReference(const Snapshot &s, int bits, const Table &col, const Table &row, double k) {
  // Each row is summed across first and then weighted by its height; k comes last. Floating-point
  // sums depend on their order, and another order could tip a value lying near a rounding limit to
  // the next integer.
  double S[4] = {0, 0, 0, 0};
  for (int i = 0; i <= row.span; ++i) {
    const int y = row.first + i;
    // The cell borders are running sums of a step that may not be exact, so the last table can
    // reach a hair past the image. A row or column out there is left out, not read.
    if (y >= s.h) break;
    // The test for the first row must come before the one for the last: with a span of 0 both are
    // true, and lastWeight is then 0, which would lose the cell.
    const double wy = i == 0 ? row.firstWeight : (i == row.span ? row.lastWeight : 1.0);
    double R[4] = {0, 0, 0, 0};
    for (int j = 0; j <= col.span; ++j) {
      const int x = col.first + j;
      if (x >= s.w) break;
      const double w = j == 0 ? col.firstWeight : (j == col.span ? col.lastWeight : 1.0);
      const uint32_t c = s.at(x, y, 0);
      if (bits == 8) {
        R[0] += w * double(c);
      } else {
        R[0] += w * double((c >> 16) & 0xFF), R[1] += w * double((c >> 8) & 0xFF);
        R[2] += w * double(c & 0xFF), R[3] += w * double(c >> 24);
      }
    }
    for (int c = 0; c < 4; ++c) S[c] += wy * R[c];
  }
  auto cap = [](double v) { return uint32_t(std::min(ulDouble2Int(v), 255)); };
  if (bits == 8) {
    // An 8-bit average becomes the opacity of black: 151 gives 0x97000000. An average of 0 gives
    // clear white, 0x00FFFFFF, not all zeros, and anything from 256 up is held at full opacity so
    // that the shift cannot overflow.
    const int e = ulDouble2Int(k * S[0]);
    return e >= 256 ? 0xFF000000u : (e <= 0 ? 0x00FFFFFFu : uint32_t(e) << 24);
  }
  return cap(k * S[3]) << 24 | cap(k * S[0]) << 16 | cap(k * S[1]) << 8 | cap(k * S[2]);
}

// Weighted cells on both axes, whole columns of three with weighted rows, and whole cells on both (a
// row of cells that is not a multiple of four, too).
TEST(Resample, AreaModeEqualsABruteForceReferenceAcrossBlocks) {
  // Source steps per cell from 600 x 300: about 4.6 by 1.76, 3 by 1.76, 3 by 3, and 4 by 3. The
  // last has 150 cells in a row, two more than a multiple of four.
  const struct {
    int dw, dh;
  } sizes[] = {{130, 170}, {200, 170}, {200, 100}, {150, 100}};
  for (int bits : {8, 32})
    for (const auto &size : sizes) {
      const int dw = size.dw, dh = size.dh;
      ImagePtr src(NewImage(bits, 600, 300)), dst(NewImage(32, dw, dh));
      FillRandom(src.get(), 11);
      const Snapshot s = bits == 8 ? Snap(src.get(), [](UCVOffscreen *i) { return uint32_t(i->Get8BitColor()); })
                                   : Snap(src.get(), Colour32);
      dst->ChangeResolution(0, 0, dw, dh, src.get(), 0, 0, 600, 300, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
      const Snapshot d = Snap(dst.get(), Colour32);
      const double sx = 600.0 / dw, sy = 300.0 / dh, k = 1.0 / (sx * sy);
      std::vector<Table> cols(static_cast<size_t>(dw));
      double start = 0;
      for (Table &t : cols) {
        // The border is carried on by adding, not computed as x * sx: the two round differently in
        // the last bits and could fall on different sides of a whole number. It also makes each
        // cell start exactly where the one before ended.
        const double end = start + sx;
        UCVOffscreen::SetResolutionTable(&t, start, end);
        start = end;
      }
      double rowStart = 0;
      for (int y = 0; y < dh; ++y) {
        Table row;
        const double rowEnd = rowStart + sy;
        UCVOffscreen::SetResolutionTable(&row, rowStart, rowEnd);
        rowStart = rowEnd;
        for (int x = 0; x < dw; ++x)
          ASSERT_EQ(d.at(x, y, 0), AreaReference(s, bits, cols[size_t(x)], row, k))
              << bits << " to " << dw << ": " << x << "," << y;
      }
    }
}

// The area resampler one destination pixel at a time through the source's own cell sums: the plain path
// the row resampler has to match byte for byte.
void PlainArea(UCVOffscreen *dst, int dx, int dy, int dw, int dh, UCVOffscreen *src, int sx, int sy, int sw, int sh,
               int merge) {
  // k is one over the area of a cell in source pixels, and turns the weighted sum into an average.
  const double stepX = double(sw) / dw, stepY = double(sh) / dh, k = 1.0 / (stepX * stepY);
  std::vector<Table> cols(static_cast<size_t>(dw));
  double start = 0;
  for (Table &t : cols) {
    const double end = start + stepX;
    UCVOffscreen::SetResolutionTable(&t, start, end);
    start = end;
  }
  // Both locks stay open over the whole loop, the source for reading and the destination for
  // writing, since PutByte and PutColour read the old pixel as well when they merge.
  UCVOffscreenAutoLock ls(src, 0), ld(dst, 1);
  double rowStart = 0;
  for (int y = 0; y < dh; ++y) {
    Table row;
    const double rowEnd = rowStart + stepY;
    UCVOffscreen::SetResolutionTable(&row, rowStart, rowEnd);
    rowStart = rowEnd;
    for (int x = 0; x < dw; ++x) {
      dst->MoveCursor(dx + x, dy + y);
      uint32_t c = 0;
      // The tables count from the corner of the source rectangle; sx and sy shift them to its
      // place in the image.
      src->CalcPixelValue(&cols[size_t(x)], &row, sx, sy, k, c);
      // An 8-bit destination takes the top byte, where the ink of a grey source sits. With the
      // merge, 50 over 100 gives 255 - 155 * 205 / 255 = 131.
      if (dst->GetBitCount() == 8)
        ucvresample::PutByte(dst, c >> 24, merge);
      else
        ucvresample::PutColour(dst, c, merge);
    }
  }
}

// Cells of 37 x 29 pixels of one value each, every block present: the flat content of a scan.
void FillCells(UCVOffscreen *image, uint32_t seed) {
  std::mt19937 rng(seed);
  // Both divisions round up, so the partial cells at the right and bottom have an entry too: 600 x
  // 300 needs 17 x 11 cells.
  std::vector<uint32_t> cells(size_t((image->GetWidth() + 36) / 37) * size_t((image->GetHeight() + 28) / 29));
  // The top byte is forced to 0xFF, so the colour cells are opaque; an 8-bit image uses only the
  // random low byte.
  for (uint32_t &c : cells) c = rng() | 0xFF000000u;
  const size_t across = size_t((image->GetWidth() + 36) / 37);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // Neither 37 nor 29 divides 256, so flat cells run across the block edges: columns 222 to
      // 258 are one cell, and so are rows 232 to 260.
      const uint32_t v = cells[size_t(y / 29) * across + size_t(x / 37)];
      if (image->GetBitCount() == 8)
        image->Set8BitColor(static_cast<unsigned char>(v));
      else if (image->GetBitCount() == 16)
        image->Set16BitColor(v);
      else
        image->Set32BitColor(v);
    }
}

// Pixels and block states in which two images of one size differ; first: the first such, row-major.
int PixelsApart(UCVOffscreen *a, UCVOffscreen *b, int &first) {
  // Both images must have the same size, as the second snapshot is indexed by the length of the
  // first.
  const Snapshot f = Snap(a, Native), p = Snap(b, Native);
  int wrong = 0;
  first = -1;
  // Equal values are not enough: a pixel also counts as different when only one of the images has
  // storage for it. With no difference, first stays -1.
  for (size_t i = 0; i < f.v.size(); ++i)
    if (f.v[i] != p.v[i] || f.exists[i] != p.exists[i]) {
      ++wrong;
      if (first < 0) first = int(i);
    }
  return wrong;
}

// Reductions by whole and broken ratios, enlargements, rectangles inside both images, over every depth
// pair the row resampler takes, with and without the merge, on noise with empty blocks and on flat cells,
// through the wide kernels where the processor has them and through the plain ones: every destination
// byte and block as the plain path leaves them.
TEST(Resample, AreaModeMatchesThePlainPathByteForByte) {
  // Kept so that the setting found on entry can be put back after each resample.
  const bool wide = ucvresample::WideKernels();
  struct Case {
    int sbits, dbits, sw, sh, dw, dh, sx, sy, dx, dy;
  } cases[] = {
      {32, 32, 600, 300, 200, 100, 0, 0, 0, 0},   {32, 32, 600, 300, 199, 97, 0, 0, 0, 0},
      {32, 32, 520, 290, 131, 101, 37, 5, 3, 20}, {32, 32, 90, 70, 250, 160, 100, 200, 0, 0},
      {32, 32, 600, 300, 7, 3, 0, 0, 1, 1},       {8, 8, 600, 300, 200, 100, 0, 0, 0, 0},
      {8, 8, 600, 300, 199, 97, 0, 0, 0, 0},      {8, 8, 513, 270, 171, 90, 40, 10, 5, 3},
      {8, 8, 90, 70, 250, 160, 100, 200, 0, 0},   {8, 8, 600, 300, 201, 3, 0, 0, 0, 0},
      {8, 32, 600, 300, 200, 100, 0, 0, 0, 0},    {32, 8, 600, 300, 199, 97, 0, 0, 0, 0},
      {16, 32, 600, 300, 199, 97, 0, 0, 0, 0},    {24, 32, 600, 300, 200, 100, 0, 0, 0, 0},
      {24, 24, 600, 300, 199, 97, 0, 0, 0, 0},    {16, 8, 600, 300, 200, 100, 0, 0, 0, 0},
  };
  for (int kernels = 0; kernels < 2; ++kernels)
  for (const Case &c : cases)
    for (int flat = 0; flat < 2; ++flat)
      for (int merge = 0; merge < 2; ++merge) {
        // The first pass asks for the wide kernels, the second for the plain ones.
        ucvresample::SetWideKernels(kernels == 0);
        ImagePtr src(NewImage(c.sbits, 600, 300)), fast(NewImage(c.dbits, 260, 170)), plain(NewImage(c.dbits, 260, 170));
        if (flat) FillCells(src.get(), 5); else FillRandom(src.get(), 5);
        // Both destinations start from the same seed and so hold the same pixels. The merge reads
        // them, and the comparison covers the whole image, so a write outside the destination
        // rectangle shows as well.
        FillRandom(fast.get(), 6);
        FillRandom(plain.get(), 6);
        fast->ChangeResolution(c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh,
                               UCVOffscreen::CHANGE_RESOLUTION_AREA, merge);
        // Restored right after the call under test, before any check, so later tests run with the
        // setting they expect.
        ucvresample::SetWideKernels(wide);
        PlainArea(plain.get(), c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh, merge);
        int first = -1;
        const int wrong = PixelsApart(fast.get(), plain.get(), first);
        EXPECT_EQ(wrong, 0) << c.sbits << " to " << c.dbits << ", " << c.sw << " x " << c.sh << " onto " << c.dw
                            << " x " << c.dh << (flat ? ", flat" : ", noise") << (merge ? ", merged" : "")
                            << (kernels ? ", plain kernels" : "")
                            << ": first at " << first % 260 << "," << first / 260;
      }
}

// Rows that repeat the row above in runs, each run's first row differing from the one before in a
// single pixel: at a block edge, in a cell that straddles one, at either end of the row. One block is
// left without storage. A row taken as the one above must be the same in every byte its cells read.
TEST(Resample, AreaModeOnRepeatedRowsMatchesThePlainPath) {
  // The source has 540 rows, so it reaches into a third row of blocks. The enlargements read from
  // (220, 240) to (309, 309), which crosses a block edge on both axes and takes in part of the
  // block without storage.
  struct Case {
    int bits, sw, sh, dw, dh, sx, sy, dx, dy;
  } cases[] = {
      {32, 600, 540, 200, 180, 0, 0, 0, 0}, {32, 600, 540, 199, 97, 0, 0, 0, 0}, {32, 520, 500, 131, 151, 37, 5, 3, 20},
      {32, 90, 70, 250, 160, 220, 240, 0, 0}, {8, 600, 540, 200, 180, 0, 0, 0, 0}, {8, 600, 540, 199, 97, 0, 0, 0, 0},
      {8, 513, 500, 171, 167, 40, 10, 5, 3},  {8, 90, 70, 250, 160, 220, 240, 0, 0},
  };
  // With cells three wide, columns 255 to 257 form one cell across the edge at 256, and 510 to 512
  // one across the edge at 512. A comparison of rows that overlooks the part of a cell beyond the
  // edge would miss these changes.
  const int spots[] = {255, 0, 256, 599, 300, 511, 512, 257, 254, 100};
  for (const Case &c : cases)
    for (int merge = 0; merge < 2; ++merge) {
      ImagePtr src(NewImage(c.bits, 600, 540)), fast(NewImage(c.bits, 260, 190)), plain(NewImage(c.bits, 260, 190));
      {
        std::mt19937 rng(9);
        std::vector<uint32_t> line(600);
        for (uint32_t &v : line) v = rng() | 0xFF000000u;
        UCVOffscreenAutoLock lock(src.get(), 1);
        // run counts the rows left in the current run. It starts at 0, so row 0 opens the first
        // run; each run then lasts 1 to 6 rows, and the changed column moves on through spots,
        // starting over after ten.
        for (int y = 0, run = 0, spot = 0; y < 540; ++y, --run) {
          if (run <= 0) {
            line[size_t(spots[spot++ % 10])] = rng() | 0xFF000000u;
            run = 1 + int(rng() % 6);
          }
          for (int x = 0; x < 600; ++x) {
            // Skips columns and rows 256 to 511. A row can thus differ from the one above although
            // line has not changed: row 256 has no pixels in this block, while row 255 has them in
            // the block above.
            if (x >> 8 == 1 && y >> 8 == 1) continue;
            src->MoveCursor(x, y);
            if (c.bits == 8)
              src->Set8BitColor(static_cast<unsigned char>(line[size_t(x)]));
            else
              src->Set32BitColor(line[size_t(x)]);
          }
        }
      }
      FillRandom(fast.get(), 6);
      FillRandom(plain.get(), 6);
      // The kernel choice is left as it stands here; only the test before this one goes through
      // both.
      fast->ChangeResolution(c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh,
                             UCVOffscreen::CHANGE_RESOLUTION_AREA, merge);
      PlainArea(plain.get(), c.dx, c.dy, c.dw, c.dh, src.get(), c.sx, c.sy, c.sw, c.sh, merge);
      int first = -1;
      const int wrong = PixelsApart(fast.get(), plain.get(), first);
      EXPECT_EQ(wrong, 0) << c.bits << " bits, " << c.sw << " x " << c.sh << " onto " << c.dw << " x " << c.dh
                          << (merge ? ", merged" : "") << ": first at " << first % 260 << "," << first / 260;
    }
}

TEST(Resample, AreaResultPerSourceDepth) {
  // Two source pixels onto one: every cell weighs a half.
  struct Case {
    // Halves round up in most of these: 8-bit (100 + 201) / 2 = 150.5 gives 151, 0x97, and one
    // inked pixel of two gives alpha 0x80. A 24-bit source comes out opaque. In the 32-bit case
    // the blue is halved together with the alpha, as the empty pixel counts in both.
    int bits;
    uint32_t a, b, want;
  } cases[] = {
      {1, 1, 0, 0x80000000u},           {1, 1, 1, 0xFF000000u},          {1, 0, 0, 0x00FFFFFFu},
      {2, 3, 2, 0xFF7F7F7Fu},           {8, 100, 201, 0x97000000u},      {16, 0xFF646464u, 0, 0x80323232u},
      {24, 0x0000FFu, 0x00FF00u, 0xFF008080u}, {32, 0xFF0000FFu, 0, 0x80000080u},
  };
  for (const Case &c : cases) {
    ImagePtr src(NewImage(c.bits, 2, 1)), dst(NewImage(32, 1, 1));
    {
      UCVOffscreenAutoLock l(src.get(), 1);
      for (int x = 0; x < 2; ++x) {
        src->MoveCursor(x, 0);
        const uint32_t v = x ? c.b : c.a;
        if (c.bits == 16)
          src->Set16BitColor(v);
        else if (c.bits >= 24)
          src->Set32BitColor(v);
        else
          src->SetColor(v);
      }
    }
    dst->ChangeResolution(0, 0, 1, 1, src.get(), 0, 0, 2, 1, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    UCVOffscreenAutoLock l(dst.get(), 0, 0, 0);
    EXPECT_EQ(dst->Get32BitColor(), c.want) << c.bits << " bits";
  }
}

TEST(Resample, BoxModeTwoBitAndColourRulesWithTheMerge) {
  // 2-bit: 3 more frequent than 2 and others fewer gives 3; with the merge only an empty pixel takes it.
  ImagePtr two(NewImage(2, 3, 1)), one(NewImage(2, 2, 1));
  {
    UCVOffscreenAutoLock l(two.get(), 1);
    const unsigned char v[3] = {3, 3, 2};
    for (int x = 0; x < 3; ++x) {
      two->MoveCursor(x, 0);
      two->Set2BitColor(v[x]);
    }
    UCVOffscreenAutoLock m(one.get(), 1, 0, 1);
    one->Set2BitColor(2);
  }
  // The same three pixels go first onto the empty pixel 0, then onto pixel 1, which already holds
  // 2.
  one->ChangeResolutionLow(0, 0, 1, 1, two.get(), 0, 0, 3, 1, 1);
  one->ChangeResolutionLow(1, 0, 1, 1, two.get(), 0, 0, 3, 1, 1);
  Snapshot s = Snap(one.get(), Native);
  EXPECT_EQ(s.at(0, 0, 9), 3u);
  EXPECT_EQ(s.at(1, 0, 9), 2u) << "a set pixel stays under the merge";
  // Colour: alpha over all pixels, channels over the visible ones only.
  ImagePtr rgba(NewImage(32, 2, 1)), out(NewImage(32, 1, 1));
  {
    UCVOffscreenAutoLock l(rgba.get(), 0, 0, 1);
    rgba->Set32BitColor(0xFF0000C8);
  }
  // Alpha is 255 / 2 = 127, 0x7F, with the fraction dropped. Blue stays 200, 0xC8, because the
  // clear pixel has no say in the colour; the area mode would halve it.
  out->ChangeResolution(0, 0, 1, 1, rgba.get(), 0, 0, 2, 1, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  s = Snap(out.get(), Colour32);
  EXPECT_EQ(s.at(0, 0, 0), 0x7F0000C8u);
}

TEST(Resample, SecondFormPicksFixedRatiosWithinTheTolerance) {
  // A 100 x 100 source of one value per 2 x 2 cell: the doubling repeats it exactly, resampling blurs.
  ImagePtr src(NewImage(8, 100, 100));
  std::vector<int> v(100 * 100);
  // Modulo 256, neighbours differ by 37 across and by 116 down, so a result shifted by one pixel
  // either way is noticed.
  for (int i = 0; i < 100 * 100; ++i) v[size_t(i)] = (i * 37) & 0xFF;
  Set8(src.get(), v);
  struct Case {
    int w, h;
    bool doubled;
  } cases[] = {{202, 199, true}, {203, 200, false}, {210, 200, false}};
  for (const Case &c : cases) {
    ImagePtr a(NewImage(8, c.w, c.h)), b(NewImage(8, c.w, c.h));
    // The choice is checked by its result: the output must equal that of the doubling or of the
    // general resampler, called directly. Sizes of 202 x 199 still count as double 100 x 100,
    // while 203 in one direction is already too far.
    a->ChangeResolution2(0, 0, c.w, c.h, src.get(), 0, 0, 100, 100, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    if (c.doubled)
      b->ChangeResolutionDouble(0, 0, c.w, c.h, src.get(), 0, 0, 0);
    else
      b->ChangeResolution(0, 0, c.w, c.h, src.get(), 0, 0, 100, 100, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    EXPECT_TRUE(UCVOffscreen::IsEqual(a.get(), b.get())) << c.w << " x " << c.h;
  }
  // Equal sizes copy.
  ImagePtr same(NewImage(8, 100, 100));
  same->ChangeResolution(0, 0, 100, 100, src.get(), 0, 0, 100, 100, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  EXPECT_TRUE(UCVOffscreen::IsEqual(same.get(), src.get()));
}

TEST(Resample, CopyBitmapRowsAndDepths) {
  // Two rows of 24-bit pixels stored bottom-up: the last stored row lands on top.
  unsigned char bits[2][8] = {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}};
  ImagePtr dst(NewImage(24, 2, 2));
  // Each stored row is 8 bytes long: two pixels of 3 bytes and 2 of padding. The height of -2
  // marks the bottom-up order, so destination row 0 comes from bits[1] and row 1 from bits[0].
  dst->CopyBitmap(0, 0, 2, 2, &bits[0][0], 24, 8, 2, 1, 0, 0, 0, 0, 2, -2, UCVOffscreen::CHANGE_RESOLUTION_BOX);
  Snapshot s = Snap(dst.get(), Native);
  EXPECT_EQ(s.at(0, 0, 0), 0x070809u);  // blue byte 9 at offset 0 of a pixel (7, 8, 9): red 9
  EXPECT_EQ(s.at(1, 1, 0), 0x040506u);
  // 16-bit buffers copy nothing; rescaled copies go through a temporary.
  ImagePtr untouched(NewImage(24, 2, 2));
  untouched->CopyBitmap(0, 0, 2, 2, &bits[0][0], 16, 8, 2, 1, 0, 0, 0, 0, 2, 2, UCVOffscreen::CHANGE_RESOLUTION_BOX);
  // The refused depth must leave no trace: the image has not even been given a block.
  EXPECT_FALSE(untouched->IsBlockExist());
  unsigned char grey[1][4] = {{10, 20, 30, 40}};
  ImagePtr wide(NewImage(8, 8, 2));
  // Four pixels onto eight columns and one row onto two: column 7 reads source pixel 7 / 2 = 3,
  // the value 40, and both rows repeat the only one there is.
  wide->CopyBitmap(0, 0, 8, 2, &grey[0][0], 8, 4, 0, 0, 0, 0, 0, 0, 4, 1, UCVOffscreen::CHANGE_RESOLUTION_BOX);
  s = Snap(wide.get(), Native);
  EXPECT_EQ(s.at(0, 1, 0), 10u);
  EXPECT_EQ(s.at(7, 0, 0), 40u);
}

}  // namespace
