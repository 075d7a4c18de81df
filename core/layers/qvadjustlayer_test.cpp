/*
 * Checks the adjustment layer from outside, by the pixels it leaves in a target and by the bytes
 * of its section. The rendering tests draw a 64 by 64 layer through the Adjustment fixture onto
 * targets of the same resolution and compare raw pixels. The archive tests store a layer, or build
 * a section by hand with a chosen length, and read it back to see what is kept, skipped or
 * refused.
 */
#include "core/layers/qvadjustlayer.h"

#include <gtest/gtest.h>

#include "common/archive/ucarchivemem.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;
using rendertest::SetRaw;

// A layer attached to a page, both at 600, with its mask still at 255 throughout; tests change
// single mask pixels from there.
struct Adjustment {
  Adjustment() {
    page.GetPageInfo()->SetBaseResolution(600);
    layer.SetPageDocument(&page);
    rendertest::EnsureMemory();
    layer.Create(64, 64, 8, 600, "adjust");
  }
  void Mask(int x, int y, unsigned char v) {
    UCVOffscreenAutoLock lock(layer.GetOffscreenImage(), 1);
    layer.GetOffscreenImage()->MoveCursor(x, y);
    layer.GetOffscreenImage()->Set8BitColor(v);
  }
  // Only the area from 0 to 64 is asked for, whatever the size of the target.
  void Render(UCVOffscreen *dst) {
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 64, 64);
    layer.Render(dst, nullptr, info);
  }
  // Declared before the layer so that it is destroyed after it, since the layer is given a pointer
  // to this page.
  QVPageDocument page;
  QVAdjustmentLayer layer;
};

// Every case sets the one pixel at (3, 3). Black looks up to 255; at mask 128 the mix of 0 and 255
// is 255 * 128 / 255 = 128, hence 0x80 in each channel. The last case has coverage 0 and must keep
// even its colour bytes.
TEST(AdjustmentLayer, InvertsWhatLiesBelowByMaskAndOpacity) {
  struct Case {
    const char *name;
    unsigned char mask;
    int opacity;
    uint32_t below, after;  // raw 32-bit pixels: blue, green, red, coverage from the low byte
  } cases[] = {
      {"full mask on opaque black", 255, 256, 0xFF000000, 0xFFFFFFFF},
      {"mask 128: strength 128", 128, 256, 0xFF000000, 0xFF808080},
      {"mask 0", 0, 256, 0xFF000000, 0xFF000000},
      {"opacity 0", 255, 0, 0xFF102030, 0xFF102030},
      {"opaque white turns black", 255, 256, 0xFFFFFFFF, 0xFF000000},
      {"unpainted stays unpainted", 255, 256, 0x00FFFFFF, 0x00FFFFFF},
  };
  for (const auto &c : cases) {
    Adjustment a;
    a.Mask(3, 3, c.mask);
    a.layer.SetTransparency(c.opacity);
    Image dst = MakeImage(32, 64, 64, 600);
    SetRaw(dst.get(), 3, 3, c.below);
    a.Render(dst.get());
    EXPECT_EQ(c.after, Raw(dst.get(), 3, 3)) << c.name;
  }
}

// At half coverage only a change of colour is required, not an exact value, while the coverage
// byte must stay 0x80. The gray pixel is opaque, so its 0 must become exactly 255.
TEST(AdjustmentLayer, CoverageStaysAndNothingIsAddedWhereNothingIsDrawn) {
  Adjustment a;
  Image dst = MakeImage(32, 300, 64, 600), gray = MakeImage(16, 64, 64, 600);
  SetRaw(dst.get(), 5, 5, 0x80000000);  // black at half coverage
  SetRaw(gray.get(), 5, 5, 0x00FF);     // gray 0, opaque
  a.Render(dst.get());
  a.Render(gray.get());
  EXPECT_EQ(0x80u, Raw(dst.get(), 5, 5) >> 24);
  EXPECT_NE(0u, Raw(dst.get(), 5, 5) & 0xFFFFFF);
  EXPECT_FALSE(dst->GetBlockExist(260, 5));  // the second block was never drawn into
  EXPECT_EQ(0xFFFFu, Raw(gray.get(), 5, 5));
}

// RenderRoute() returns for these depths before it chooses a path, so the raw value must be the
// same before and after.
TEST(AdjustmentLayer, EightAndOneBitTargetsAreLeftAlone) {
  for (int bits : {8, 1}) {
    Adjustment a;
    Image dst = MakeImage(bits, 64, 64, 600);
    {
      UCVOffscreenAutoLock lock(dst.get(), 1);
      dst->MoveCursor(2, 2);
      dst->Set8BitColor(200);
      dst->Set1BitColor(1);
    }
    const uint32_t before = Raw(dst.get(), 0, 2);
    a.Render(dst.get());
    EXPECT_EQ(before, Raw(dst.get(), 0, 2)) << bits;
  }
}

// Returns everything WriteSelf() stores, the raster section included, so a test finds the tables
// by counting back from the end.
QVBytes SectionBytes(QVAdjustmentLayer &layer) {
  auto ar = qvStoringArchive();
  layer.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// The raster section of a plain layer, then an adjustment section with the given length and fill.
QVBytes Crafted(int32_t mode, int32_t length, int bytesPerTable, unsigned char base) {
  QVBitmapLayer raster;
  auto ar = qvStoringArchive();
  raster.WriteSelf(*ar);
  ar->BeginSection();
  *ar << mode << length;
  // The bytes wrap at 256: with base 10, table 1 ends in 10 + 1 + 255 = 266, stored as 10. Adding
  // c makes the tables differ, so reading one at the wrong place shows.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < bytesPerTable; ++i) *ar << static_cast<unsigned char>(base + c + i);
  // The number written behind the section lets a test see that reading stopped exactly at the
  // section's end.
  ar->EndSection();
  *ar << int32_t(0x5EC7);
  return qvStoredBytes(*ar);
}

TEST(AdjustmentLayer, SectionHoldsTheReversingTablesAndReadsBack) {
  Adjustment a;
  a.layer.SetAdjustMode(7);
  a.layer.SetLookUpTableMaster(3);
  const QVBytes bytes = SectionBytes(a.layer);
  ASSERT_GE(bytes.size(), 3u * 256);
  // The last 768 bytes are the three tables in channel order; entry 0 of the second lies 512 bytes
  // before the end and must be 255.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(255 - i, bytes[bytes.size() - 3 * 256 + c * 256 + i]) << c << " " << i;
  QVAdjustmentLayer back;
  auto in = qvLoadingArchive(bytes);
  back.ReadSelf(*in);
  EXPECT_EQ(7, back.GetAdjustMode());
  EXPECT_EQ(256, back.GetTableLength());
  // A newly made layer would have 255 here, so 0 shows that the stored table was really loaded.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(0, back.GetTable(c).Get32BitTable()[255]);
}

TEST(AdjustmentLayer, StoredLengthsBeyondTheTablesOrBelowZero) {
  {
    QVAdjustmentLayer layer;
    auto in = qvLoadingArchive(Crafted(2, 300, 300, 10));
    layer.ReadSelf(*in);
    EXPECT_EQ(256, layer.GetTableLength());
    EXPECT_EQ(10, layer.GetTable(0).Get32BitTable()[0]);
    EXPECT_EQ(static_cast<unsigned char>(11 + 255), layer.GetTable(1).Get32BitTable()[255]);
    EXPECT_EQ(12, layer.GetTable(2).Get32BitTable()[0]);  // the 44 bytes past the first table were skipped
    int32_t after = 0;
    *in >> after;
    EXPECT_EQ(0x5EC7, after);
  }
  // The mode set to 5 differs from the 2 in the section, so a partly applied read would be
  // noticed.
  QVAdjustmentLayer layer;
  layer.SetAdjustMode(5);
  auto in = qvLoadingArchive(Crafted(2, -1, 0, 0));
  EXPECT_EQ(0x2001000B, qvErrorOf([&] { layer.ReadSelf(*in); }));
  EXPECT_EQ(5, layer.GetAdjustMode());
  EXPECT_EQ(256, layer.GetTableLength());
  EXPECT_EQ(200, layer.GetTable(0).Get32BitTable()[200]);  // still the identity
  // A table cut short by the end of the data is a damaged file too, and so is a length far beyond the
  // section, which must fail before anything is allocated for it.
  for (int32_t length : {256, 0x7FFFFFF0}) {
    // The first case claims 768 bytes but has 300. The second claims 3 * 0x7FFFFFF0 = 6442450896,
    // beyond 32 bits, which is why the reader compares in 64 bits.
    auto cut = qvLoadingArchive(Crafted(2, length, length == 256 ? 100 : 300, 0));
    EXPECT_EQ(0x2001000B, qvErrorOf([&] { layer.ReadSelf(*cut); })) << length;
  }
}

// Create() does not bring the tables back after Destroy(); the render has to make them before it
// fills them.
TEST(AdjustmentLayer, RendersAfterDestroyWithoutItsTables) {
  Adjustment a;
  a.layer.Destroy();
  a.layer.Create(64, 64, 8, 600, "again");
  Image dst = MakeImage(32, 64, 64, 600);
  SetRaw(dst.get(), 1, 1, 0xFF000000);
  a.Render(dst.get());
  EXPECT_EQ(0xFFFFFFFFu, Raw(dst.get(), 1, 1));
}

}  // namespace
