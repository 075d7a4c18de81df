// Pixel access: every getter of every depth and every setter into every depth, against a reference
// written from the conversion tables, plus the cursor's steps and the static helpers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"

namespace ucvoffscreenpixel_test {

namespace {

// These match the mono thresholds a fresh image starts with, and no test here changes them, so the
// reference tables hold only for those defaults. Coverage must be above 127 to count as set, and
// grey below 128 counts as black, so 127 and 128 fall on opposite sides of both tests.
constexpr int kTrans = 127, kBW = 128;

// The weights 1, 4 and 2 add up to 7, so a pure grey maps to itself and white stays 255. The
// division truncates: r 30, g 200, b 10 gives 850 / 7 = 121.
int RefL(int r, int g, int b) { return (r + 4 * g + 2 * b) / 7; }
// Darkness scaled by alpha. Using a + 1 lets alpha 255 keep the full darkness (x * 256 >> 8) while
// alpha 0 always yields 0. Black with alpha 128 gives 255 * 129 >> 8 = 128, just above kTrans;
// with alpha 127 it gives 127 and does not count as set.
int RefD(int r, int g, int b, int a) { return ((255 - RefL(r, g, b)) * (a + 1)) >> 8; }

// A raw pixel: 1-bit b = p[0]; 2-bit v = p[0]; 8-bit d = p[0]; 16-bit (a, g) = (p[0], p[1]); 24-bit
// (B, G, R); 32-bit (B, G, R, A).
using Raw = std::array<int, 4>;

// The order is the column order of every v[] table in RefGet, which is indexed directly by the
// getter, so a new getter needs its entry at the same place in each table. kGetters is the loop
// bound.
enum Getter { G1, G2, G8, G16, G24, G32, GImage8, GImage24, GMask8, kGetters };

// Each depth builds the results of all nine getters for the raw pixel p and picks one. index holds
// the image's four index colours; only the 32-bit getter of the 1-, 2- and 8-bit depths uses them.
uint32_t RefGet(int bits, const Raw &p, Getter g, const uint32_t *index) {
  const uint32_t grey3 = 0x010101;
  switch (bits) {
    case 1: {
      // A set bit is black and a clear one white in the 24-bit forms, while the 32-bit form of a
      // clear bit is 0, whatever index colour 0 is. The mask is 255 for both.
      const bool b = p[0] != 0;
      const uint32_t v[] = {b, b ? 3u : 0u, b ? 255u : 0u, b ? 0xFF000000u : 0u, b ? 0u : 0xFFFFFFu,
                            b ? index[1] : 0u, b ? 255u : 0u, b ? 0u : 0xFFFFFFu, 255};
      return v[g];
    }
    case 2: {
      // 2 is white, 3 is black, and both 0 and 1 are transparent. Value 1 is the odd one: the
      // image getters read it as black (255 and 0), yet the mask and the 2-bit getter give 0 and
      // the 24-bit getter gives white.
      const int x = p[0];
      const uint32_t v[] = {x == 3, x == 1 ? 0u : uint32_t(x), x == 3 ? 255u : 0u,
                            x == 3 ? 0xFF000000u : (x == 2 ? 0xFFFFFFFFu : 0u), x == 3 ? 0u : 0xFFFFFFu,
                            x == 3 ? index[3] : (x == 2 ? index[2] : 0u), (x == 1 || x == 3) ? 255u : 0u,
                            (x == 1 || x == 3) ? 0u : 0xFFFFFFu, (x == 2 || x == 3) ? 255u : 0u};
      return v[g];
    }
    case 8: {
      // The stored byte is darkness, so the grey is its complement: 200 gives 55, read in 24-bit
      // form as 0xFF373737. The 16- and 32-bit forms carry the byte as alpha instead, over black
      // and over index colour 1.
      const uint32_t d = uint32_t(p[0]);
      const uint32_t c24 = 0xFF000000u | (255 - d) * grey3;
      const uint32_t v[] = {d > kTrans, d > kTrans ? 3u : 0u, d, d << 24, c24, d << 24 | (index[1] & 0xFFFFFF), d, c24, 255};
      return v[g];
    }
    case 16: {
      // The 1-bit and 8-bit getters look at alpha alone, so opaque white (255, 255) reads as 1 and
      // 255. Only the 2-bit and image getters take the grey into account.
      const uint32_t a = uint32_t(p[0]), gr = uint32_t(p[1]);
      const uint32_t c = a << 24 | gr * grey3;
      const uint32_t v[] = {a > kTrans, a <= kTrans ? 0u : (gr < kBW ? 3u : 2u), a, c, c, c, 255 - gr,
                            0xFF000000u | gr * grey3, a};
      return v[g];
    }
    case 24: {
      // Memory holds blue first, but a colour value keeps red in its low byte, so the bytes 10,
      // 200, 30 become 0x0AC81E. With no alpha, the 2-bit result is never the transparent 0.
      const int B = p[0], G = p[1], R = p[2];
      const int L = RefL(R, G, B);
      const uint32_t C = uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16;
      const uint32_t v[] = {L > kTrans, L < kBW ? 3u : 2u, uint32_t(255 - L), 0xFF000000u | C, C, 0xFF000000u | C,
                            uint32_t(255 - L), C, 255};
      return v[g];
    }
    default: {
      const int B = p[0], G = p[1], R = p[2], A = p[3];
      const int L = RefL(R, G, B), D = RefD(R, G, B, A);
      const uint32_t C = uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16;
      // The 24-bit form of a 32-bit pixel has its colour multiplied by alpha, that is, blended
      // towards black. For B, G, R, A = 100, 50, 25, 200 the channels become 78, 39 and 19, giving
      // 0xFF4E2713; GImage24 returns the colour unscaled.
      const uint32_t pre = 0xFF000000u | uint32_t((R * (A + 1)) >> 8) | uint32_t((G * (A + 1)) >> 8) << 8 |
                           uint32_t((B * (A + 1)) >> 8) << 16;
      const uint32_t v[] = {D > kTrans, A <= kTrans ? 0u : (L < kBW ? 3u : 2u), uint32_t(D),
                            uint32_t(A) << 24 | uint32_t(L) * grey3, pre, uint32_t(A) << 24 | C, uint32_t(255 - L),
                            0xFF000000u | C, uint32_t(A)};
      return v[g];
    }
  }
}

// What a getter gives when the cursor has no pixel memory. This is not the reading of a zeroed
// pixel: a stored 24-bit zero is black, but a missing one reads as white, and a stored 8-bit 0
// reads in 24-bit form as 0xFFFFFFFF, not 0xFFFFFF.
uint32_t RefNeutral(int bits, Getter g) {
  switch (g) {
    case G2:
      return bits == 24 ? 2 : 0;
    case G16:
      return bits == 32 ? 0xFFFFFFFFu : 0;
    case G24:
    case GImage24:
      return 0xFFFFFF;
    case GMask8:
      return (bits == 1 || bits == 8 || bits == 24) ? 255 : 0;
    default:
      return 0;
  }
}

// Reads at the cursor, so the caller must have locked the image and moved the cursor first. GMask8
// is the default case.
uint32_t Read(const UCVOffscreen *image, Getter g) {
  switch (g) {
    case G1: return image->Get1BitColor();
    case G2: return image->Get2BitColor();
    case G8: return image->Get8BitColor();
    case G16: return image->Get16BitColor();
    case G24: return image->Get24BitColor();
    case G32: return image->Get32BitColor();
    case GImage8: return image->Get8BitImage();
    case GImage24: return image->Get24BitImage();
    default: return image->Get8BitMask();
  }
}

// Pixel x of row 0 of the cursor's block, written and read as raw memory.
void PutRaw(UCVOffscreen *image, int x, const Raw &p) {
  // The base address is that of the block under the cursor, so the cursor must already hold a
  // block with memory, and x counts from that block's left edge.
  unsigned char *row = image->GetBaseAddress();
  switch (image->GetBitCount()) {
    case 1:
      // The leftmost pixel is the high bit: x = 3 uses mask 0x10. The bit is cleared before it is
      // set so that the other seven pixels of the byte survive.
      row[x >> 3] = static_cast<unsigned char>((row[x >> 3] & ~(0x80 >> (x & 7))) | (p[0] ? 0x80 >> (x & 7) : 0));
      break;
    case 2: {
      // Four pixels share a byte, the leftmost in the top two bits: x = 1 shifts by 4 and x = 3 by
      // 0.
      const int s = 6 - 2 * (x & 3);
      row[x >> 2] = static_cast<unsigned char>((row[x >> 2] & ~(3 << s)) | (p[0] << s));
      break;
    }
    default:
      // Only as many entries of p as the depth has bytes are stored; the rest are ignored.
      for (int i = 0; i < image->GetBitCount() / 8; ++i) row[x * image->GetBitCount() / 8 + i] = static_cast<unsigned char>(p[i]);
  }
}

// The inverse of PutRaw. Entries the depth does not use stay 0, which lets the tests compare whole
// Raw values.
Raw GetRaw(UCVOffscreen *image, int x) {
  const unsigned char *row = image->GetBaseAddress();
  Raw p{0, 0, 0, 0};
  switch (image->GetBitCount()) {
    case 1:
      p[0] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      break;
    case 2:
      p[0] = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      break;
    default:
      for (int i = 0; i < image->GetBitCount() / 8; ++i) p[i] = row[x * image->GetBitCount() / 8 + i];
  }
  return p;
}

// The values sit on both sides of the thresholds (127 and 128), at the extremes, and on unequal
// channels that would expose a swapped byte order. Each sample becomes one pixel of row 0, so a
// list must stay shorter than a block's width.
std::vector<Raw> Samples(int bits) {
  switch (bits) {
    case 1: return {{0}, {1}};
    case 2: return {{0}, {1}, {2}, {3}};
    case 8: return {{0}, {1}, {127}, {128}, {200}, {255}};
    case 16: return {{0, 0}, {0, 255}, {127, 40}, {128, 127}, {128, 128}, {255, 0}, {255, 255}, {200, 90}};
    case 24: return {{0, 0, 0}, {255, 255, 255}, {10, 200, 30}, {128, 128, 128}, {127, 127, 127}, {255, 0, 0}, {0, 0, 255}};
    default:
      return {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 0}, {10, 200, 30, 128},
              {128, 128, 128, 127}, {100, 50, 25, 200}, {0, 0, 0, 128}};
  }
}

TEST(PixelAccess, EveryGetterOfEveryDepthFollowsTheTables) {
  for (int bits : kAllDepths) {
    ImagePtr image(NewImage(bits, 300, 300));
    uint32_t index[4];
    // The index colours come from the image itself, so the test checks how they are used and not
    // which colours they are.
    for (int i = 0; i < 4; ++i) index[i] = uint32_t(image->GetIndexColor(i));
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    const std::vector<Raw> samples = Samples(bits);
    for (size_t s = 0; s < samples.size(); ++s) {
      image->MoveCursor(int(s), 0);
      PutRaw(image.get(), int(s), samples[s]);
      for (int g = 0; g < kGetters; ++g)
        EXPECT_EQ(Read(image.get(), Getter(g)), RefGet(bits, samples[s], Getter(g), index))
            << bits << "-bit sample " << s << " getter " << g;
      // GetColor must agree with the getter of the image's own depth.
      EXPECT_EQ(image->GetColor(), Read(image.get(), bits == 1 ? G1 : bits == 2 ? G2 : bits == 8 ? G8 : bits == 16 ? G16 : bits == 24 ? G24 : G32));
    }
  }
}

TEST(PixelAccess, MissingBlocksAndOutsideReadNeutral) {
  for (int bits : kAllDepths) {
    ImagePtr image(NewImage(bits, 300, 300));
    UCVOffscreenAutoLock lock(image.get(), 0);
    // The three positions are a block never allocated, a point left of the image, and x = 300,
    // which is past the image's edge although block column 1 spans 256 to 511.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{-1, 0}, std::pair{300, 5}}) {
      image->MoveCursor(x, y);
      EXPECT_EQ(image->GetCurrentAddress(), nullptr);
      for (int g = 0; g < kGetters; ++g) EXPECT_EQ(Read(image.get(), Getter(g)), RefNeutral(bits, Getter(g))) << bits << " " << g;
    }
    EXPECT_EQ(image->GetCursor().GetBlockIndex(), -1);
    EXPECT_FALSE(image->IsBlockExist());
  }
}

// What each setter writes, from the setter table.
Raw RefSet(int bits, int setter, uint32_t c) {
  // The setter numbers 0 to 5 stand for the 1-, 2-, 8-, 16-, 24- and 32-bit setters. The first
  // three take a plain value, here x; the others take a colour with red in the low byte and alpha
  // in the high one.
  const int R = int(c & 0xFF), G = int((c >> 8) & 0xFF), B = int((c >> 16) & 0xFF), A = int(c >> 24);
  const int x = int(c & 0xFF);
  const int L = RefL(R, G, B), D = RefD(R, G, B, A), g16 = B;  // a 16-bit colour's grey is bits 16-23
  // The 16-bit counterpart of RefD: 0x80400000 has grey 64 and alpha 128, so 191 * 129 >> 8 = 96,
  // which leaves a 1-bit pixel clear.
  const int d16 = ((255 - g16) * (A + 1)) >> 8;
  switch (bits) {
    case 1: {
      const bool v[] = {x != 0, x == 2 || x == 3, x > kTrans, d16 > kTrans, 255 - L > kTrans, D > kTrans};
      return {v[setter]};
    }
    case 2: {
      // Dark 24-bit colours are stored as the transparent 0, whereas the 32-bit setter stores an
      // opaque dark colour as 3. Inputs other than 2 and 3 to the 2-bit setter become 0.
      const int v[] = {x ? 3 : 0, (x == 2 || x == 3) ? x : 0, x > kTrans ? 3 : 0, A <= kTrans ? 0 : (g16 < kBW ? 3 : 2),
                       L < kBW ? 0 : 2, A <= kTrans ? 0 : (L < kBW ? 3 : 2)};
      return {v[setter]};
    }
    case 8: {
      // Any non-zero 2-bit value becomes 255 here, 1 included, unlike in the 1-bit depth, where
      // only 2 and 3 set the pixel.
      const int v[] = {x ? 255 : 0, x == 0 ? 0 : 255, x, d16, 255 - L, D};
      return {v[setter]};
    }
    case 16: {
      const Raw v[] = {{x ? 255 : 0, 0}, {x == 2 ? 255 : (x == 3 ? 255 : 0), x == 2 ? 255 : 0}, {x, 0}, {A, g16},
                       {255, L}, {A, L}};
      return v[setter];
    }
    case 24: {
      // Without alpha, transparent input turns into white, and the 16- and 32-bit setters simply
      // drop the alpha byte.
      const int grey = 255 - x;
      const Raw v[] = {x ? Raw{0, 0, 0} : Raw{255, 255, 255}, x == 3 ? Raw{0, 0, 0} : Raw{255, 255, 255},
                       {grey, grey, grey}, {B, G, R}, {B, G, R}, {B, G, R}};
      return v[setter];
    }
    default: {
      // An 8-bit value is stored as black with that value as alpha.
      const Raw v[] = {x ? Raw{0, 0, 0, 255} : Raw{0, 0, 0, 0},
                       x == 2 ? Raw{255, 255, 255, 255} : (x == 3 ? Raw{0, 0, 0, 255} : Raw{0, 0, 0, 0}),
                       {0, 0, 0, x}, {B, G, R, A}, {B, G, R, 255}, {B, G, R, A}};
      return v[setter];
    }
  }
}

void Write(UCVOffscreen *image, int setter, uint32_t c) {
  switch (setter) {
    case 0: image->Set1BitColor(static_cast<unsigned char>(c)); break;
    case 1: image->Set2BitColor(static_cast<unsigned char>(c)); break;
    case 2: image->Set8BitColor(static_cast<unsigned char>(c)); break;
    case 3: image->Set16BitColor(c); break;
    case 4: image->Set24BitColor(c); break;
    default: image->Set32BitColor(c); break;
  }
}

TEST(PixelAccess, EverySetterIntoEveryDepthFollowsTheTables) {
  // One list per setter, not per depth. Besides threshold values they hold inputs beyond a
  // setter's range, such as 4 for the 2-bit setter and 0xAB000000 for the 24-bit one, whose high
  // byte must have no effect.
  const std::vector<std::vector<uint32_t>> inputs = {
      {0, 1, 2, 255},
      {0, 1, 2, 3, 4},
      {0, 1, 127, 128, 200, 255},
      {0, 0xFF000000, 0xFFFFFFFF, 0x80400000, 0x7F7F0000, 0xC8FF10FF, 0xFF7F0000, 0x80800000},
      {0, 0xFFFFFF, 0x808080, 0x7F7F7F, 0x1E32C8, 0x0000FF, 0xFF0000, 0xAB000000},
      {0, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0x801EC80A, 0x7F808080, 0x80808080, 0xC8193264}};
  for (int bits : kAllDepths) {
    ImagePtr image(NewImage(bits, 300, 300));
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    for (int setter = 0; setter < 6; ++setter) {
      for (size_t i = 0; i < inputs[size_t(setter)].size(); ++i) {
        const uint32_t c = inputs[size_t(setter)][i];
        const int x = int(i) + 1;  // a neighbour on each side shows that only one pixel changes
        image->MoveCursor(x, 0);
        PutRaw(image.get(), x - 1, {0, 0, 0, 0});
        PutRaw(image.get(), x + 1, {1, 1, 1, 1});
        Write(image.get(), setter, c);
        EXPECT_EQ(GetRaw(image.get(), x), RefSet(bits, setter, c)) << bits << "-bit setter " << setter << " input " << std::hex << c;
        EXPECT_EQ(GetRaw(image.get(), x - 1), (Raw{0, 0, 0, 0}));
        // The right neighbour was written with ones, but only the bytes its depth has come back as
        // 1.
        EXPECT_EQ(GetRaw(image.get(), x + 1), (Raw{1, bits > 8 ? 1 : 0, bits > 16 ? 1 : 0, bits > 24 ? 1 : 0}));
      }
    }
    image->MoveCursor(0, 0);
    image->SetColor(image->MakeNativeColor(0xFF000000));  // opaque black in the depth's own form
    EXPECT_EQ(image->Get8BitColor(), 255) << bits;
  }
}

TEST(PixelAccess, TwoBitValueOneAndOtherEdges) {
  ImagePtr two(NewImage(2, 300, 300));
  {
    UCVOffscreenAutoLock lock(two.get(), 3, 0, 1);
    PutRaw(two.get(), 3, {1});
    EXPECT_EQ(two->Get2BitColor(), 0);
    EXPECT_EQ(two->Get8BitImage(), 255);
    EXPECT_EQ(two->Get8BitMask(), 0);
    two->Set24BitColor(0x000000);
    EXPECT_EQ(GetRaw(two.get(), 3)[0], 0);
    two->Set24BitColor(0xFFFFFF);
    EXPECT_EQ(GetRaw(two.get(), 3)[0], 2);
  }
  ImagePtr rgb(NewImage(24, 300, 300));
  UCVOffscreenAutoLock lock(rgb.get(), 0, 0, 1);
  // Black, mid grey and white all read as non-zero in 2-bit form, since a 24-bit pixel cannot be
  // transparent.
  for (uint32_t c : {0u, 0x808080u, 0xFFFFFFu}) {
    rgb->Set24BitColor(c);
    EXPECT_NE(rgb->Get2BitColor(), 0);
  }
}

TEST(PixelAccess, CursorStepsChangeBlocksAtTheBlockEdge) {
  // 300 pixels need two blocks each way, numbered row by row: 0 and 1 on top, 2 and 3 below.
  ImagePtr image(NewImage(8, 300, 300));
  UCVOffscreenAutoLock lock(image.get(), 255, 0, 1);
  image->Set8BitColor(1);
  image->NextCursorX();
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), 1);
  image->Set8BitColor(2);
  EXPECT_TRUE(image->GetBlockExist(1));
  // the step tests the block's columns, not the image width: past x = 299 the cursor stays in block 1
  image->MoveCursor(299, 0);
  image->NextCursorX();
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), 1);
  EXPECT_EQ(image->GetCurrentAddress(), image->GetBaseAddress() + 300 - 256);
  // Unlike a step, MoveCursor tests the image's bounds, so the same x = 300 now leaves the cursor
  // without a block.
  image->MoveCursor(300, 0);
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), -1);
  image->MoveCursor(10, 255);
  image->NextCursorY();
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), 2);
  image->PrevCursorY();
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), 0);
  image->MoveCursor(256, 3);
  image->PrevCursorX();
  EXPECT_EQ(image->GetCursor().GetBlockIndex(), 0);
  EXPECT_EQ(image->GetCursorPosX(), 255);
}

TEST(PixelAccess, OneBitStepsWalkTheBitsOfAByte) {
  ImagePtr image(NewImage(1, 300, 300));
  UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
  unsigned char *start = image->GetCurrentAddress();
  for (int i = 0; i < 8; ++i) {
    if (i == 5) image->Set1BitColor(1);
    image->NextCursorX();
  }
  EXPECT_EQ(image->GetCurrentAddress(), start + 1);
  // Step 5 sets bit 0x80 >> 5 = 0x04. The address moves on only after the eighth step, and
  // stepping back lands on the byte's last pixel, 0x01, which makes 0x05.
  EXPECT_EQ(start[0], 0x04);
  image->PrevCursorX();
  EXPECT_EQ(image->GetCurrentAddress(), start);
  image->Set1BitColor(1);
  EXPECT_EQ(start[0], 0x05);
}

TEST(PixelAccess, SpecialtyCellsHoldEightBitValues) {
  ImagePtr image(NewImage(1, 300, 300));
  auto *one = static_cast<UCVOffscreen1Bit *>(image.get());
  UCVOffscreenAutoLock lock(image.get(), 6, 3, 1);
  // The cursor stands inside the cell, not at its corner; the value still fills the whole cell of
  // 4 x 2 pixels around it.
  one->SetSpecialty8BitColor(0xA5);
  EXPECT_EQ(one->GetSpecialty8BitColor(), 0xA5);
  // cell (4..7, 2..3): upper row 1010, lower row 0101, the leftmost pixel the high bit
  image->MoveCursor(4, 2);
  EXPECT_EQ(image->Get1BitColor(), 1);
  image->MoveCursor(5, 2);
  EXPECT_EQ(image->Get1BitColor(), 0);
  image->MoveCursor(5, 3);
  EXPECT_EQ(image->Get1BitColor(), 1);
}

TEST(PixelAccess, CopyCurrentColorBetweenImagesOfOneKind) {
  for (int bits : kAllDepths) {
    ImagePtr a(NewImage(bits, 300, 300)), b(NewImage(bits, 300, 300));
    // Both images need their own lock, as the copy goes from the pixel under one cursor to the
    // pixel under the other.
    UCVOffscreenAutoLock la(a.get(), 1, 1, 1), lb(b.get(), 1, 1, 1);
    a->Set32BitColor(0xFF000000);
    b->CopyCurrentColor(a.get());
    EXPECT_EQ(b->Get32BitColor(), a->Get32BitColor()) << bits;
  }
}

TEST(PixelStatics, ConversionsAndComparisons) {
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE1(0x00808080), 1);
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE1(0x007F7F7F), 0);
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE2(0xFFFFFFFF), 2);
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE2(0xFF000000), 3);
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE2(0x7FFFFFFF), 0);
  // The low byte alone is taken as the grey: 255 - 16 = 239 = 0xEF. A weighted luminance would
  // give 16 / 7 = 2 and so 253.
  EXPECT_EQ(UCVOffscreen::ULCOLORREFtoBYTE8(0x10), 0xEF);
  EXPECT_EQ(UCVOffscreen::BYTE1toULCOLORREF(0), 0x00FFFFFFu);
  EXPECT_EQ(UCVOffscreen::BYTE1toULCOLORREF(1), 0u);
  EXPECT_EQ(UCVOffscreen::BYTE8toULCOLORREF(255), 0xFF000000u);
  // The margin is inclusive: a difference of 3 passes and 4 does not.
  EXPECT_EQ(UCVOffscreen::IsEqualB(10, 13, 3), 1);
  EXPECT_EQ(UCVOffscreen::IsEqualB(10, 14, 3), 0);
  EXPECT_EQ(UCVOffscreen::IsEqualRGB(0x00102030, 0xFF112131, 1), 1);
  // Alphas 0 and 1 are both within the margin of transparent, so the opposite colours do not
  // matter. In the next check the colours match but the alphas differ by 16, more than the margin.
  EXPECT_EQ(UCVOffscreen::IsEqualRGBA(0x00000000, 0x01FFFFFF, 1), 1);
  EXPECT_EQ(UCVOffscreen::IsEqualRGBA(0x10000000, 0x20000000, 1), 0);
  EXPECT_EQ(UCVOffscreen::IsEqualRGBANoMargin(0, 0x00FFFFFF), 1);
  EXPECT_EQ(UCVOffscreen::IsEqualRGBANoMargin(0xFF000000, 0), 0);
  EXPECT_EQ(UCVOffscreen::IsEqualRGBANoMargin(0x12345678, 0x12345678), 1);
}

TEST(PixelStatics, DitherTables) {
  const unsigned char row0[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(UCVOffscreen::GetDitherTable256()[i], row0[i]);
  // In the cell at x = 1, 128 sets the dot and 127 does not. Value 0 sets nothing, even in the
  // cell whose table entry is 0.
  EXPECT_EQ(UCVOffscreen::GetDitherValue255(128, 0, 0), 1);
  EXPECT_EQ(UCVOffscreen::GetDitherValue255(128, 1, 0), 1);
  EXPECT_EQ(UCVOffscreen::GetDitherValue255(127, 1, 0), 0);
  EXPECT_EQ(UCVOffscreen::GetDitherValue255(0, 0, 0), 0);
  EXPECT_EQ(UCVOffscreen::GetDitherValue255(255, 1, 0), 1);
  // level n sets exactly n of the 16 cells
  for (int level = 0; level <= 16; ++level) {
    int set = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) set += UCVOffscreen::GetDitherValue16(level, x, y);
    EXPECT_EQ(set, level);
  }
  // a value fills 16 x 16 pixels with exactly that many dots
  ImagePtr image(NewImage(8, 16, 16));
  // A read lock on an image without blocks is enough, because the dither result depends on the
  // cursor's position and not on pixel memory.
  UCVOffscreenAutoLock lock(image.get(), 0);
  for (int v : {0, 1, 17, 100, 255}) {
    int dots = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        image->MoveCursor(x, y);
        dots += image->GetDitherValue(v);
      }
    // The area has 256 pixels, so even 255 leaves one of them clear.
    EXPECT_EQ(dots, v) << v;
  }
}

}  // namespace

}  // namespace ucvoffscreenpixel_test
