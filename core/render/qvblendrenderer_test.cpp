// The blend renderer writes what its pixel blender answers, inside both bitmaps; blend-mode names.
#include "core/render/qvblendrenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvpixelblender.h"
#include "core/render/testsupport/bitmaptest.h"
#include "platform/res/qvres.h"

namespace {

// Answers the source pixel's first byte as red and counts its calls.
class SourceRed : public QVPixelBlender {
 public:
  // Replaces only the red byte of the colour, so a test can tell from the written pixel which
  // source pixel was passed in.
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    ++calls;
    return (colour & 0xFFFFFF00u) | source[0];
  }
  int calls = 0;
};

TEST(QVBitmapBlendRenderer, WritesWhatTheBlenderAnswers) {
  QVBitmap t24 = qvFilledBitmap(4, 4, 24, 0), t32 = qvFilledBitmap(4, 4, 32, 0), t16 = qvFilledBitmap(4, 4, 16, 0x11);
  const QVBitmap src = qvFilledBitmap(4, 4, 24, 0);
  // The colour reads as blue 0x10, green 0x20, red 0x30 and alpha 0x80; a 24-bit target has no
  // place for the alpha.
  QVBitmapBlendRenderer(t24, nullptr).DrawSegment(src, 0, 0, 3, 0, 1, 0x80102030);
  EXPECT_EQ(qvPixelBytes(t24, 3, 0), (std::vector<int>{0x10, 0x20, 0x30}));
  QVBitmapBlendRenderer(t32, nullptr).DrawSegment(src, 0, 0, 3, 0, 1, 0x80102030);
  EXPECT_EQ(qvPixelBytes(t32, 3, 0), (std::vector<int>{0x10, 0x20, 0x30, 0x80}));
  // 16 bits is not a drawable depth, so the fill value 0x11 has to survive.
  QVBitmapBlendRenderer(t16, nullptr).DrawSegment(src, 0, 0, 3, 3, 2, 0xFF000000);
  EXPECT_EQ(qvPixelBytes(t16, 1, 1), (std::vector<int>{0x11, 0x11}));

  // A segment beyond a smaller source stops at its edge.
  QVBitmap wide = qvFilledBitmap(8, 2, 8, 0);
  // The common width is min(8, 3) = 3, so columns 0 to 2 are drawn and column 3 keeps its 0.
  const QVBitmap narrow = qvFilledBitmap(3, 2, 8, 0);
  QVBitmapBlendRenderer(wide, nullptr).DrawSegment(narrow, 0, 0, 7, 0, 1, 0xFFFFFFFF);
  EXPECT_EQ(*qvPixelAt(wide, 2, 0), 255);
  EXPECT_EQ(*qvPixelAt(wide, 3, 0), 0);

  // The source pixel at the same place reaches the blender.
  QVBitmap target = qvFilledBitmap(4, 1, 24, 0), source = qvFilledBitmap(4, 1, 24, 0);
  // The blender moves this first byte into red, which is stored as the third byte of a 24-bit
  // pixel; hence the check of index 2 below.
  qvPixelAt(source, 2, 0)[0] = 0x77;
  SourceRed blender;
  QVBitmapBlendRenderer r(target, &blender);
  EXPECT_EQ(r.GetPixelBlenderHandle(), &blender);
  r.DrawSimpleSegment(source, 0, 0, 0, 4, 0xFF000000);
  EXPECT_EQ(qvPixelAt(target, 2, 0)[2], 0x77);
  // One call for each of the four pixels in the run.
  EXPECT_EQ(blender.calls, 4);
}

// The rectangle and polygon fills draw through DrawSimpleSegment, so its depth test covers all
// three calls.
TEST(QVBitmapBlendRenderer, RunsNeedEqualDepths) {
  const UCPoint tri[3] = {UCPoint(0, 0), UCPoint(3, 0), UCPoint(0, 3)};
  QVBitmap t = qvFilledBitmap(4, 4, 24, 0);
  const QVBitmap other = qvFilledBitmap(4, 4, 32, 0);
  QVBitmapBlendRenderer r(t, nullptr);
  r.DrawSimpleSegment(other, 1, 0, 0, 4, 0xFFFFFFFF);
  r.RectFill(other, UCRect(0, 0, 4, 4), 0xFFFFFFFF);
  r.FillPolygonConvex(other, tri, 3, 0xFFFFFFFF);
  // Compares whole rows, including any padding bytes, and stops at the first byte that changed.
  for (int i = 0; i < t.GetRowBytes() * 4; ++i) ASSERT_EQ(t.GetBaseAddress()[i], 0);
  // Equal depths: the rectangle is clipped to the smaller bitmap, the polygon scanned inside it.
  const QVBitmap small = qvFilledBitmap(2, 4, 24, 0);
  // Left -1 becomes 0 and right 9 becomes 2, the width of the smaller bitmap; only row 1 is
  // filled.
  r.RectFill(small, UCRect(-1, 1, 9, 2), 0xFFFFFFFF);
  EXPECT_EQ(*qvPixelAt(t, 1, 1), 255);
  EXPECT_EQ(*qvPixelAt(t, 2, 1), 0);
  const QVBitmap same = qvFilledBitmap(4, 4, 24, 0);
  // Opaque red. Pixel (1, 0) was still 0, because the rectangle above touched row 1 only.
  r.FillPolygonConvex(same, tri, 3, 0xFF0000FF);
  EXPECT_EQ(qvPixelBytes(t, 1, 0), (std::vector<int>{0, 0, 255}));
}

TEST(QVBitmapBlendRenderer, WindowBitmapsDrawInverted) {
  UCBitmap w24;
  w24.Create(nullptr, 2, 1, 24, 1);
  w24.Lock();
  const unsigned char px[6] = {255, 255, 255, 255, 0, 255};  // white, then magenta
  std::memcpy(w24.GetBaseAddress(), px, 6);
  w24.Unlock();
  // The 0x40 fill tells a skipped pixel from one drawn black: white inverts to 0, 0, 0 with alpha
  // 255, while magenta leaves all four bytes at 0x40.
  QVBitmap t = qvFilledBitmap(2, 1, 32, 0x40);
  const QVBitmap src = qvFilledBitmap(2, 1, 32, 0);
  QVBitmapBlendRenderer(t, nullptr).Copy(src, w24, 0, 0, 1);
  EXPECT_EQ(qvPixelBytes(t, 0, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(qvPixelBytes(t, 1, 0), (std::vector<int>{0x40, 0x40, 0x40, 0x40}));

  UCBitmap w32;
  w32.Create(nullptr, 2, 1, 32, 1);
  w32.Lock();
  // Two pixels, blue first. Alpha 254 keeps the first from being drawn; the second inverts to 245,
  // 235, 225.
  const unsigned char px32[8] = {0, 0, 0, 254, 10, 20, 30, 255};
  std::memcpy(w32.GetBaseAddress(), px32, 8);
  w32.Unlock();
  QVBitmap u = qvFilledBitmap(2, 1, 32, 0x40);
  QVBitmapBlendRenderer(u, nullptr).Copy(src, w32, 0, 0, 1);
  EXPECT_EQ(qvPixelBytes(u, 0, 0), (std::vector<int>{0x40, 0x40, 0x40, 0x40}));
  EXPECT_EQ(qvPixelBytes(u, 1, 0), (std::vector<int>{245, 235, 225, 255}));
  // With enable 0 even the opaque pixel, which was drawn just above, must not appear.
  QVBitmap off = qvFilledBitmap(2, 1, 32, 0x40);
  QVBitmapBlendRenderer(off, nullptr).Copy(src, w32, 0, 0, 0);
  EXPECT_EQ(qvPixelBytes(off, 1, 0), (std::vector<int>{0x40, 0x40, 0x40, 0x40}));
}

TEST(QVLayerBlendModeUtility, NamesOfTheKnownModes) {
  QVTestMain main;
  UCString text("unchanged");
  // The modes that start at 0x101 end at 0x105, so 0x106 matches no entry and the text must stay
  // as it is.
  EXPECT_EQ(QVLayerBlendModeUtility::GetLayerBlendModeName(text, 0x106), 0);
  EXPECT_STREQ(text.GetStr(), "unchanged");
  UCString want;
  // The expected name is read from the string table itself, under the id paired with 0x402, so the
  // test does not depend on its wording.
  ASSERT_EQ(main->GetStringResource()->LoadStringA(want, 1418), 1);
  EXPECT_EQ(QVLayerBlendModeUtility::GetLayerBlendModeName(text, 0x402), 1);
  EXPECT_STREQ(text.GetStr(), want.GetStr());
  // Every mode has a name of its own.
  const int kinds[] = {0,     0x101, 0x102, 0x103, 0x104, 0x105, 0x201, 0x202, 0x203, 0x204,
                       0x205, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x401, 0x402};
  std::vector<std::string> names;
  for (int k : kinds) {
    UCString name;
    ASSERT_EQ(QVLayerBlendModeUtility::GetLayerBlendModeName(name, k), 1) << k;
    names.push_back(name.GetStr());
  }
  // std::unique drops only neighbouring duplicates, so the names are sorted first; an unchanged
  // end means that no two are equal.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(QVLayerBlendModeUtility, NamesExistInBothLanguages) {
  HMODULE m = qvResGetModule();
  for (WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
    // A new table for each language, so that strings of one cannot stand in for those missing from
    // the other.
    UCStringResource table;
    ASSERT_EQ(table.AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(2), language)), 1) << language;
    // The id range of the blend-mode name table. EXPECT lets the loop go on, so one run reports
    // every id that fails.
    for (int id = 1400; id <= 1418; ++id) {
      UCString text;
      EXPECT_EQ(table.LoadStringA(text, id), 1) << id << " in " << language;
      EXPECT_FALSE(text.IsEmpty()) << id << " in " << language;
    }
  }
}

}  // namespace
