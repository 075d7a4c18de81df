/*
 * Exercises the indexed-colour layer: creation through the layer factory, the default palette,
 * colour lookup, index replacement, copying and the archive format. Most tests change a single
 * palette entry or pixel and check that it survives an operation. WrittenFile and Section supply
 * the bytes for the reading tests, the first from a real layer, the second by hand, so that the
 * stored entry count can disagree with the data behind it.
 */
#include "core/layers/qvcolorlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/qvpagedocument.h"

namespace {

TEST(QVColorLayer, IsTheIndexColourKindOfTheFactory) {
  QVPageDocument page;
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_COLOR, 0xFFFFFFFF, &page, 0));
  auto *colour = dynamic_cast<QVColorLayer *>(layer.get());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->IsIndexColorLayer(), 1);
  EXPECT_EQ(colour->GetPrintability(), 0u);
  EXPECT_EQ(colour->CanColorize(), 0);
  EXPECT_EQ(colour->GetColorLUT()->GetColorNum(), 256);
  EXPECT_EQ(colour->GetColorLUT()->GetColor(255), 0xFF00FF00u);
  EXPECT_EQ(colour->GetColorLUT()->GetColor(1), 0u);
}

// Entry 20 is entry 4 with each colour byte halved and rounded down: FF becomes 7F and 4C becomes
// 26, while alpha stays FF. Entry 32 is opaque black, and 33 is already an empty entry.
TEST(QVColorLayer, DefaultPalette) {
  QVColorLUT lut;
  QVColorLayer::InitColorLUT(lut);
  EXPECT_EQ(lut.GetColorNum(), 256);
  EXPECT_EQ(lut.GetColor(0), 0u);
  EXPECT_EQ(lut.GetColor(4), 0xFFFF4C4Cu);
  EXPECT_EQ(lut.GetColor(20), 0xFF7F2626u);  // half of entry 4
  EXPECT_EQ(lut.GetColor(17), 0xFF00007Fu);
  EXPECT_EQ(lut.GetColor(32), 0xFF000000u);
  EXPECT_EQ(lut.GetColor(33), 0u);
}

// A successful lookup replaces the colour with its index in the top byte, so entry 4 comes back as
// 0x04000000. The first colour has alpha 0 and yields 0. A layer that is no colour layer returns 0
// and leaves the colour as it was.
TEST(QVColorLayer, ColourToIndex) {
  QVColorLayer layer;
  QVColorLUT lut;
  QVColorLayer::InitColorLUT(lut);
  layer.SetColorLUT(&lut);
  uint32_t colour = 0x00FF4C4C;
  EXPECT_EQ(QVColorLayer::GetColorfromIndexColorLayer(&layer, &colour, 0), 1);
  EXPECT_EQ(colour, 0u);
  colour = 0xFFFF4C4C;
  EXPECT_EQ(QVColorLayer::GetColorfromIndexColorLayer(&layer, &colour, 1), 1);
  EXPECT_EQ(colour, 4u << 24);
  QVBitmapLayer raster;
  colour = 0xFF123456;
  EXPECT_EQ(QVColorLayer::GetColorfromIndexColorLayer(&raster, &colour, 1), 0);
  EXPECT_EQ(colour, 0xFF123456u);
}

TEST(QVColorLayer, ReplaceColorIndex) {
  QVColorLayer layer;
  layer.Create(300, 20, 8, 600, "Index");
  UCVOffscreen *image = layer.GetOffscreenImage();
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->MoveCursor(5, 7);
    image->Set8BitColor(4);
  }
  // Starts non-empty, so the check after the failed search proves that the call itself empties the
  // rectangle. After a hit it encloses the changed pixel with exclusive right and bottom edges:
  // (5, 7) gives (5, 7, 6, 8).
  UCRect changed(1, 1, 2, 2);
  EXPECT_EQ(layer.ReplaceColorIndex(changed, 9, 3), 0);
  EXPECT_TRUE(changed.IsRectEmpty());
  EXPECT_EQ(layer.ReplaceColorIndex(changed, 4, 6), 1);
  EXPECT_EQ(changed, UCRect(5, 7, 6, 8));
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(5, 7);
  EXPECT_EQ(image->Get8BitColor(), 6);
}

TEST(QVColorLayer, CopiesKeepThePalette) {
  QVPageDocument page;
  QVColorLayer layer;
  layer.SetPageDocument(&page);
  layer.Create(20, 10, 8, 600, "Index");
  layer.GetColorLUT()->SetColor(0xFF123456, 7);
  std::unique_ptr<QVLayer> copy(layer.CopyLayer(1, &page, 0, 0));
  ASSERT_TRUE(copy && copy->IsIndexColorLayer());
  EXPECT_EQ(static_cast<QVColorLayer *>(copy.get())->GetColorLUT()->GetColor(7), 0xFF123456u);
}

// The version has to be set before Write, because the layer is written in the format of the
// version it holds at that moment.
QVBytes WrittenFile(QVLayer &layer, uint16_t version) {
  auto ar = qvStoringArchive(4);
  layer.SetSerializeVersion(version);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// Entry 7 is the marker. A fresh layer holds 0 there, so 0 after reading version 0x200 means that
// the stored palette was not taken over.
TEST(QVColorLayer, PaletteIsWrittenAlwaysAndReadAbove0x200) {
  for (uint16_t version : {uint16_t(0x200), uint16_t(0x400), uint16_t(0x500)}) {
    QVPageDocument page;
    QVColorLayer layer;
    layer.SetPageDocument(&page);
    layer.Create(20, 10, 8, 600, "Index");
    layer.GetColorLUT()->SetColor(0xFF123456, 7);
    const QVBytes bytes = WrittenFile(layer, version);
    QVColorLayer back;
    back.SetPageDocument(&page);
    back.Read(*qvLoadingArchive(bytes));
    EXPECT_EQ(back.GetColorLUT()->GetColor(7), version > 0x200 ? 0xFF123456u : 0u) << std::hex << version;
  }
}

// The class section with a palette section of count entries, of which only given are stored.
QVBytes Section(uint16_t count, int given) {
  // The nesting and the order of the zero fields must match what ReadSelf expects, since the
  // palette section is reached only after them.
  auto ar = qvStoringArchive(4);
  ar->BeginSection();
  *ar << uint32_t(0);
  ar->BeginSection();
  *ar << int32_t(0);
  ar->EndSection();
  *ar << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0);
  ar->BeginSection();
  *ar << count;
  // Entry i is 0xFF000001 + i, so entry 2 reads 0xFF000003 and entry 3 reads 0xFF000004.
  for (int i = 0; i < given; ++i) *ar << uint32_t(0xFF000001u + i);
  ar->EndSection();
  ar->EndSection();
  return qvStoredBytes(*ar);
}

TEST(QVColorLayer, PaletteAlwaysHolds256Entries) {
  struct Case {
    uint16_t count;
    int given;
  };
  // Three stored entries leave entry 3 at 0; of 300, those beyond the table's 256 are dropped and
  // the table does not grow.
  for (const Case c : {Case{3, 3}, Case{300, 300}}) {
    QVColorLayer layer;
    layer.ReadSelf(*qvLoadingArchive(Section(c.count, c.given)));
    EXPECT_EQ(layer.GetColorLUT()->GetColorNum(), 256);
    EXPECT_EQ(layer.GetColorLUT()->GetColor(2), 0xFF000003u);
    EXPECT_EQ(layer.GetColorLUT()->GetColor(3), c.count > 3 ? 0xFF000004u : 0u);
  }
  // A count beyond the section is refused before anything is taken.
  QVColorLayer damaged;
  damaged.GetColorLUT()->SetColor(0xFF0000AA, 9);
  // Forty entries are announced but three are stored. Entry 9 would lie within the announced
  // forty, so its surviving value shows that the palette was left alone.
  EXPECT_EQ(qvErrorOf([&] { damaged.ReadSelf(*qvLoadingArchive(Section(40, 3))); }), 0x2001000B);
  EXPECT_EQ(damaged.GetColorLUT()->GetColor(9), 0xFF0000AAu);
}

}  // namespace
