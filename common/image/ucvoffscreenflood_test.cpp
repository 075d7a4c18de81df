#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "common/base/ucexception.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/testsupport/transformtestutil.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

void Set1(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock l(image, x, y, 1);
  image->Set1BitColor(1);
}

// A closed square outline from (2, 2) to (8, 8) in a 12 x 12 1-bit reference.
ImagePtr Outline(bool cornerGap) {
  ImagePtr ref(NewImage(1, 12, 12));
  for (int i = 2; i <= 8; ++i) {
    Set1(ref.get(), i, 2), Set1(ref.get(), i, 8), Set1(ref.get(), 2, i), Set1(ref.get(), 8, i);
  }
  if (cornerGap) {
    UCVOffscreenAutoLock l(ref.get(), 2, 2, 1);
    ref->Set1BitColor(0);
  }
  return ref;
}

int CountSet(UCVOffscreen *image, uint32_t value) {
  const Snapshot s = Snap(image, Native);
  int n = 0;
  for (uint32_t v : s.v) n += v == value;
  return n;
}

TEST(FloodFill, FillsTheInsideOfAnOutlineAndADiagonalGapHolds) {
  for (bool gap : {false, true}) {
    ImagePtr ref = Outline(gap), target(NewImage(1, 12, 12));
    UCRect result;
    int count = -1;
    ASSERT_EQ(target->FloodFill(result, UCPoint(5, 5), 0xFF000000, ref.get(), nullptr, UCPoint(0, 0),
                                target->GetRect(), 0, &count, 0),
              1);
    EXPECT_EQ(count, 25) << gap;
    EXPECT_EQ(CountSet(target.get(), 1), 25) << gap;
    const Snapshot s = Snap(target.get(), Native);
    EXPECT_EQ(s.at(2, 5, 9), 0u);
    EXPECT_EQ(s.at(3, 3, 9), 1u);
    EXPECT_EQ(result, UCRect(3, 2, 8, 9)) << "filled columns, rows with the examined one above and below";
    // The seed is now filled: nothing more happens.
    UCRect again(1, 1, 1, 1);
    int untouched = -7;
    EXPECT_EQ(target->FloodFill(again, UCPoint(5, 5), 0xFF000000, ref.get(), nullptr, UCPoint(0, 0),
                                target->GetRect(), 0, &untouched, 0),
              0);
    EXPECT_EQ(untouched, -7);
    EXPECT_EQ(again, UCRect(1, 1, 1, 1));
  }
}

TEST(FloodFill, ASecondReferenceAlsoBoundsTheRegion) {
  // The first reference is empty; the second holds a wall at column 300, beyond the first block.
  ImagePtr ref(NewImage(1, 320, 4)), wall(NewImage(1, 320, 4)), target(NewImage(1, 320, 4));
  for (int y = 0; y < 4; ++y) Set1(wall.get(), 300, y);
  UCRect result;
  int count = 0;
  ASSERT_EQ(target->FloodFill(result, UCPoint(1, 1), 0xFF000000, ref.get(), wall.get(), UCPoint(0, 0),
                              target->GetRect(), 0, &count, 0),
            1);
  EXPECT_EQ(count, 300 * 4);
  EXPECT_EQ(wall->GetLockCount(), 0);
  // Without a first reference the second takes its place.
  ImagePtr other(NewImage(1, 320, 4));
  ASSERT_EQ(other->FloodFill(result, UCPoint(1, 1), 0xFF000000, nullptr, wall.get(), UCPoint(0, 0),
                             other->GetRect(), 0, &count, 0),
            1);
  EXPECT_EQ(count, 300 * 4);
  EXPECT_EQ(other->FloodFill(result, UCPoint(1, 1), 0xFF000000, nullptr, nullptr, UCPoint(0, 0), other->GetRect(), 0,
                             &count, 0),
            0);
}

TEST(FloodFill, MarginsOfAnEightBitReference) {
  ImagePtr ref(NewImage(8, 3, 1));
  {
    UCVOffscreenAutoLock l(ref.get(), 1);
    const unsigned char v[3] = {100, 104, 110};
    for (int x = 0; x < 3; ++x) {
      ref->MoveCursor(x, 0);
      ref->Set8BitColor(v[x]);
    }
  }
  for (auto [margin, want] : {std::pair{4, 2}, {10, 3}, {0, 1}}) {
    ImagePtr target(NewImage(8, 3, 1));
    UCRect result;
    int count = 0;
    target->FloodFill(result, UCPoint(0, 0), 0xFF000000, ref.get(), nullptr, UCPoint(0, 0), target->GetRect(),
                      margin, &count, 0);
    EXPECT_EQ(count, want) << margin;
  }
}

TEST(FloodFill, BoundsAndTheGenericWorker) {
  // The last row of the bounds never fills the row below.
  ImagePtr ref8(NewImage(8, 10, 10)), t8(NewImage(8, 10, 10));
  UCRect result;
  int count = 0;
  t8->FloodFill(result, UCPoint(3, 4), 0xFF000000, ref8.get(), nullptr, UCPoint(0, 0), UCRect(0, 0, 10, 5), 0,
                &count, 0);
  EXPECT_EQ(count, 50);
  // A 24-bit reference: the whole target limits the fill, not the bounds.
  ImagePtr ref24(NewImage(24, 10, 10)), t24(NewImage(24, 10, 10));
  t24->FloodFill(result, UCPoint(3, 4), 0x000000FF, ref24.get(), nullptr, UCPoint(0, 0), UCRect(0, 0, 10, 5), 0,
                 &count, 0);
  EXPECT_EQ(count, 100);
  // Colour 0 from a 32-bit reference: target pixels that read 0 count as filled already.
  ImagePtr ref32(NewImage(32, 10, 1)), t32(NewImage(32, 10, 1));
  {
    UCVOffscreenAutoLock l(t32.get(), 1);
    for (int x = 0; x < 10; ++x) {
      t32->MoveCursor(x, 0);
      t32->Set32BitColor(x == 6 ? 0u : 0xFF808080u);
    }
  }
  t32->FloodFill(result, UCPoint(2, 0), 0, ref32.get(), nullptr, UCPoint(0, 0), t32->GetRect(), 0, &count, 0);
  EXPECT_EQ(count, 6) << "columns 0-5";
}

TEST(FloodFill, ARingOnASixteenBitTargetTerminates) {
  // Red does not survive a 16-bit pixel: what the target reads back decides what is filled.
  ImagePtr ref(NewImage(16, 40, 40)), target(NewImage(16, 40, 40));
  {
    UCVOffscreenAutoLock l(ref.get(), 1);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool ring = x >= 5 && x < 35 && y >= 5 && y < 35 && !(x >= 15 && x < 25 && y >= 15 && y < 25);
        ref->MoveCursor(x, y);
        ref->Set16BitColor(ring ? 0xFF000000u : 0xFFFFFFFFu);
      }
  }
  UCRect result;
  int count = 0;
  ASSERT_EQ(target->FloodFill(result, UCPoint(6, 20), 0xFF0000FF, ref.get(), nullptr, UCPoint(0, 0),
                              target->GetRect(), 0, &count, 0),
            1);
  EXPECT_EQ(count, 30 * 30 - 10 * 10);
  EXPECT_EQ(result, UCRect(5, 4, 35, 36));
}

// The byte path of two 8-bit images against the pixel-by-pixel path, which a 16-bit target holding the
// same values as alpha takes: the same pixels, count and rectangle. The reference is noise: holes of
// random values in a field of one value, empty blocks (reading 0), and bytes past its edges that must
// not count. A quarter of the target is pre-filled unless the targets start without blocks.
struct BytesCase {
  const char *what;
  int w, h, rw, rh, seedX, seedY, offX, offY, margin;
  UCRect bounds;
  unsigned char field;
  int minCount;
  int speck = 0;  // non-zero: no noise, but one pixel of another value on a grid of this pitch
  int bar = 0;    // non-zero: the target also starts with broken rows of the fill on a pitch of this
  bool pockets = false;  // closed pockets whose only way in is through a row the target starts filled in
};

// A pocket in each cell of 150 x 90 target pixels: reference walls round 20 x 20 pixels, open on the side
// of a lid of 100 pixels that the target starts filled in, above or below by the cell.
bool PocketPart(int x, int y, bool lid) {
  const int cx = x % 150, cy0 = y % 90, cy = ((x / 150) + (y / 90)) % 2 ? 41 - cy0 : cy0;
  if (lid) return cy == 10 && cx >= 10 && cx <= 109;
  return (cy == 11 && cx >= 10 && cx <= 109 && (cx < 50 || cx > 69)) || ((cx == 49 || cx == 70) && cy >= 11 && cy <= 31) ||
         (cy == 31 && cx >= 49 && cx <= 70);
}

UCVOffscreen *NewImageOn(UCVirtualMemory *vm, int bits, int w, int h) {
  if (!vm) return NewImage(bits, w, h);
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(vm, w, h, 600);
  return image;
}

void ExpectBytesEqualPixels(const BytesCase &c, UCVirtualMemory *vm = nullptr, bool prefill = true) {
  SCOPED_TRACE(c.what);
  ImagePtr ref(NewImageOn(vm, 8, c.rw, c.rh)), target(NewImageOn(vm, 8, c.w, c.h)), want(NewImageOn(vm, 16, c.w, c.h));
  std::mt19937 rng(311);
  {
    UCVOffscreenAutoLock rl(ref.get(), 1);
    for (int y = 0; y < c.rh; ++y)
      for (int x = 0; x < c.rw; ++x) {
        if (c.field == 0 && ((x >> 8) + 2 * (y >> 8)) % 3 == 1) continue;
        if ((x >> 8) == 1 && (y >> 8) == 1) continue;
        if (c.pockets && x + c.offX >= 0 && y + c.offY >= 0 && PocketPart(x + c.offX, y + c.offY, false)) {
          PutRaw(ref.get(), x, y, c.field + 50);
          continue;
        }
        if (c.speck) {
          PutRaw(ref.get(), x, y, x % c.speck == 0 && y % c.speck == 0 ? c.field + 100 : c.field);
          continue;
        }
        const uint32_t v = rng();
        PutRaw(ref.get(), x, y, (v & 3) == 0 ? v >> 8 & 0xFF : c.field);
      }
    PutRaw(ref.get(), c.seedX - c.offX, c.seedY - c.offY, c.field);
    for (int y = 0; y < ((c.rh + 255) & ~255); ++y)
      for (int x = 0; x < c.rw; x += 256) {
        const int from = y >= c.rh ? 0 : std::min(c.rw - x, 256), last = std::min(y, c.rh - 1);
        int n = 0;
        unsigned char *row = ref->GetSpan(x, last, n);
        if (row && from < 256)
          std::memset(row + ptrdiff_t(y - last) * ref->GetBlockRowBytes() + from, 7, size_t(256 - from));
      }
  }
  if (prefill) {
    UCVOffscreenAutoLock tl(target.get(), 1), wl(want.get(), 1);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const bool bar = (c.bar && y % c.bar == 5 && (x / 40) % 4 != 0) || (c.pockets && PocketPart(x, y, true));
        const uint32_t v = (rng() % 61 == 0 || bar) && (x != c.seedX || y != c.seedY) ? 255 : 0;
        PutRaw(target.get(), x, y, v);
        PutRaw(want.get(), x, y, v);
      }
  }
  const UCPoint seed(c.seedX, c.seedY), off(c.offX, c.offY);
  UCRect got, wanted;
  int count = -1, wantCount = -2;
  const int filled = target->FloodFill(got, seed, 0xFF000000, ref.get(), nullptr, off, c.bounds, c.margin, &count, 0);
  const int wantFilled =
      want->FloodFill(wanted, seed, 0xFF000000, ref.get(), nullptr, off, c.bounds, c.margin, &wantCount, 0);
  EXPECT_EQ(filled, wantFilled);
  EXPECT_EQ(count, wantCount);
  EXPECT_GE(count, c.minCount);
  EXPECT_TRUE(got == wanted) << got.left << "," << got.top << "," << got.right << "," << got.bottom << " vs "
                             << wanted.left << "," << wanted.top << "," << wanted.right << "," << wanted.bottom;
  UCVOffscreenAutoLock tl(target.get(), 0), wl(want.get(), 0);
  int differ = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const uint32_t a = Raw(target.get(), x, y), b = Raw(want.get(), x, y);
      differ += (a == 0xDEAD ? 0 : a) != (b == 0xDEAD ? 0 : b & 0xFF);
    }
  EXPECT_EQ(differ, 0);
}

TEST(FloodFill, EightBitBytesEqualThePixelPathOnNoise) {
  const BytesCase cases[] = {
      {"more blocks than are held", 1800, 1536, 1800, 1536, 5, 5, 0, 0, 0, UCRect(0, 0, 1800, 1536), 9, 1000000},
      {"block edges apart, a margin, clipped", 900, 700, 900, 700, 400, 300, -37, 91, 3, UCRect(100, 60, 800, 650), 9,
       200000},
      {"field 0: outside and empty blocks fill", 800, 600, 500, 400, 300, 250, 150, 120, 0, UCRect(0, 0, 800, 600), 0,
       300000},
      {"a margin below 0 fills nothing", 300, 300, 300, 300, 10, 10, 0, 0, -1, UCRect(0, 0, 300, 300), 9, 0},
      {"a margin taking every value", 600, 300, 600, 300, 10, 10, 0, 0, 255, UCRect(0, 0, 600, 300), 9, 150000},
      {"a seed outside the bounds", 300, 300, 300, 300, 10, 10, 0, 0, 0, UCRect(50, 50, 300, 300), 9, 0},
      // Filled rows met again from the rows beside them: long runs of pixels that open nothing, and
      // some that do open in their midst.
      {"specks on a grid", 1100, 900, 1100, 900, 1, 1, 0, 0, 0, UCRect(0, 0, 1100, 900), 9, 900000, 37},
      {"specks, broken filled rows, clipped", 1000, 800, 1000, 800, 500, 7, 13, -5, 0, UCRect(3, 0, 990, 790), 9,
       500000, 37, 23},
      {"noise and broken filled rows, a margin", 700, 600, 700, 600, 10, 10, 0, 0, 2, UCRect(0, 0, 700, 600), 9,
       100000, 0, 17},
      {"pockets behind filled rows", 1000, 700, 1000, 700, 1, 1, 0, 0, 0, UCRect(0, 0, 1000, 700), 9, 500000, 37, 0,
       true},
      {"pockets, noise, offset and clipped", 900, 650, 900, 700, 600, 100, 7, -20, 1, UCRect(5, 0, 880, 640), 9, 200000, 0,
       0, true},
      {"specks at every other pixel, field 0", 520, 520, 600, 600, 1, 1, 0, 0, 0, UCRect(0, 0, 520, 520), 0, 100000, 2},
  };
  for (const BytesCase &c : cases) ExpectBytesEqualPixels(c);
}

// Fresh targets over memories of their own: a small one with a swap file, where blocks given back
// during the fill are written out and their memory taken by others, so that a byte path still reading
// them goes wrong; and one large enough that several blocks are held at once.
TEST(FloodFill, EightBitBytesOverSmallAndLargeMemories) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qvflood-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const unsigned budget : {4u << 20, 96u << 20}) {
    SCOPED_TRACE(budget);
    UCVirtualMemory vm;
    vm.Create(budget, folder.string().c_str(), 1);
    ExpectBytesEqualPixels({"fresh targets", 2300, 1800, 2300, 1800, 60, 60, -40, 30, 0, UCRect(0, 0, 2300, 1800), 9,
                            1000000},
                           &vm, false);
  }
  std::filesystem::remove_all(folder);
}

int g_abortCalls = 0;
int AbortAfterSome() { return ++g_abortCalls > 20 ? UCAbort::kStop : UCAbort::kContinue; }

TEST(FloodFill, AnAbortEndsWithTheCancelErrorAndTheCountSoFar) {
  ImagePtr ref(NewImage(8, 64, 64)), target(NewImage(8, 64, 64));
  g_abortCalls = 0;
  UCAbort::SetCallback(AbortAfterSome);
  UCRect result;
  int count = -1, code = 0;
  try {
    target->FloodFill(result, UCPoint(30, 30), 0xFF000000, ref.get(), nullptr, UCPoint(0, 0), target->GetRect(), 0,
                      &count, 1);
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  UCAbort::SetCallback(nullptr);
  EXPECT_EQ(code, 0x20010004);
  EXPECT_GT(count, 0);
  EXPECT_LT(count, 64 * 64);
  EXPECT_EQ(CountSet(target.get(), 255), count);
}

}  // namespace
