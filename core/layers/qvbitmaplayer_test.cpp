/*
 * Checks a raster layer from its creation through reading, writing, destroying and copying.
 * SectionBytes builds class sections without using the layer's own writer, so ReadSelf is tested
 * against known bytes and WrittenSection can be compared with them. Tests whose sections name a
 * plug-in first make a QVTestMain and then a PlugIns on it, so that the reader can look the
 * plug-in up. The copy tests start from FramedLayer and vary the resolutions of layer and target
 * page to show how pixels, frame area and filter offset change together.
 */
#include "core/layers/qvbitmaplayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/archive/ucarchivemem.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvformerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvlpimodule.h"
#include "core/layers/testsupport/qvtestlpientry.h"
#include "core/documents/qvpagedocument.h"

namespace {

// PlugIns registers 7 and 9 but not 44, so a section naming 44 refers to a plug-in the reader
// cannot find.
constexpr int32_t kPlainPlugIn = 7, kSettingsPlugIn = 9, kMissingPlugIn = 44;

// Two installed plug-ins, one of them carrying settings, for the test's core library.
struct PlugIns {
  explicit PlugIns(QVTestMain &main) : m_main(main) {
    manager.AddModule(new QVLPIModule(kPlainPlugIn, 0));
    manager.AddModule(new QVLPIModule(kSettingsPlugIn, QVLPI_USE_SETTING_PARAM, qvTestLPIEntry));
    // The core library only borrows the manager, which lives inside this object. The destructor
    // clears the pointer again, so declare PlugIns after the QVTestMain: it is then destroyed
    // first, while the main object still exists.
    main->m_lpiManager = &manager;
  }
  ~PlugIns() { m_main->m_lpiManager = nullptr; }
  QVLPIManager manager;
  QVTestMain &m_main;
};

// The tests fill this by position, as in {2, 0, 7, 9, UCRect(10, 12, 200, 100)}, so the order of
// the fields must stay as it is.
struct Section {
  uint32_t filterType = 0;
  int32_t plugIn = 0;  // 0 none, else its id
  int32_t offsetX = 0, offsetY = 0;
  UCRect frame;
  // Where the section ends early: 1 after the filter, 2 after the plug-in, 3 after the offset.
  int endAfter = 0;
};

// A class section as a file holds it: a default filter of the type, the settings as bytes of their own.
QVBytes SectionBytes(const Section &s, uint32_t order) {
  auto ar = qvStoringArchive(order);
  ar->BeginSection();
  *ar << s.filterType;
  // Where CreateFilter returns null for the type, the type number stands alone in the bytes.
  if (std::unique_ptr<QVFilter> filter{QVFilter::CreateFilter(s.filterType)}) filter->Serialize(*ar);
  if (s.endAfter != 1) {
    // A flag of 1 or 0 comes first and the id follows only after a 1. The settings are the 8
    // characters without the terminating zero, written for 9 and 44 but not for the plain plug-in
    // 7.
    ar->BeginSection();
    *ar << int32_t(s.plugIn ? 1 : 0);
    if (s.plugIn) *ar << s.plugIn;
    if (s.plugIn == kSettingsPlugIn || s.plugIn == kMissingPlugIn) ar->Write("settings", 8);
    ar->EndSection();
    if (s.endAfter != 2) {
      *ar << s.offsetX << s.offsetY;
      if (s.endAfter != 3) *ar << int32_t(s.frame.left) << int32_t(s.frame.top) << int32_t(s.frame.right) << int32_t(s.frame.bottom);
    }
  }
  ar->EndSection();
  return qvStoredBytes(*ar);
}

// Gives the class section alone, in the same form as SectionBytes, so the two can be compared byte
// for byte.
QVBytes WrittenSection(QVBitmapLayer &layer, uint32_t order) {
  auto ar = qvStoringArchive(order);
  layer.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// Gives the whole layer as Write stores it, which CreateLayer and Read can take in again.
QVBytes WrittenFile(QVLayer &layer, uint32_t order) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// A value after the section shows where reading the section stopped.
constexpr int32_t kMarker = 0x12345678;
// The four bytes are kMarker with its low byte first, which fits the sections of order 4 that the
// tests put before it.
QVBytes WithMarker(QVBytes bytes) {
  bytes.insert(bytes.end(), {0x78, 0x56, 0x34, 0x12});
  return bytes;
}
int32_t NextValue(UCArchive &ar) {
  int32_t v = 0;
  ar >> v;
  return v;
}

// Sets the order under both values of the second argument. It works on the current main object, so
// a QVTestMain must exist when it is called.
void UseByteOrder(uint32_t order) {
  QVMain::GetMain()->SetEndianMode(order, 0);
  QVMain::GetMain()->SetEndianMode(order, 1);
}

}  // namespace

TEST(QVBitmapLayer, IsTheRasterKindOfTheFactory) {
  QVPageDocument page;
  // The factory hands over a new layer that the caller must delete; the raster pointer below only
  // looks into it.
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 0xFFFFFFFFu, &page, 0));
  auto *raster = dynamic_cast<QVBitmapLayer *>(layer.get());
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->GetLayerType(), QVKIND_BITMAP);
  EXPECT_TRUE(raster->IsDrawable());
  EXPECT_EQ(raster->GetPrintability(), 1u);
  EXPECT_EQ(raster->GetOffscreenImage(), nullptr);
  EXPECT_TRUE(raster->IsUseSpecialAttribute());
  UCString ext;
  raster->GetExtension(ext);
  EXPECT_EQ(ext, "qbt");

  raster->Create(300, 40, 8, 600, "Ink");
  ASSERT_NE(raster->GetOffscreenImage(), nullptr);
  EXPECT_EQ(raster->GetOffscreenImage()->GetBitCount(), 8);
  EXPECT_EQ(raster->GetExtentOff(), UCRect(0, 0, 300, 40));
  EXPECT_EQ(raster->GetName(), "Ink");
  EXPECT_TRUE(raster->IsGradationLayer());
  // Creating again replaces the image of the same layer: with 8 bits it counted as a gradation
  // layer, with 2 bits it no longer does.
  raster->Create(30, 40, 2, 600, "Ink");
  EXPECT_FALSE(raster->IsGradationLayer());
}

// Every combination written into a layer file, read back through the factory, gives the same section.
TEST(QVBitmapLayer, ClassSectionRoundTripsThroughTheLayerFile) {
  QVTestMain main;
  PlugIns plugIns(main);
  QVPageDocument page;
  // The loops give 2 orders, 4 depths, 4 filter types, 3 plug-in choices and 2 frames, 192 cases
  // in all.
  for (uint32_t order : {4u, 8u}) {
    UseByteOrder(order);
    for (int bits : {1, 2, 8, 32})
      for (uint32_t type : {0u, 1u, 2u, 3u})
        for (int32_t plugIn : {0, kPlainPlugIn, kSettingsPlugIn})
          for (const UCRect &frame : {UCRect(), UCRect(-5, 3, 120, 80)}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " bits " << bits << " type " << type
                                            << " plug-in " << plugIn << " frame " << frame.right);
            // A negative offset and one above 32767 would both come back changed if a field were
            // read as unsigned or cut to 16 bits.
            const Section s{type, plugIn, -17, 40000, frame};
            const QVBytes section = SectionBytes(s, order);
            QVBitmapLayer layer;
            layer.SetPageDocument(&page);
            layer.Create(40, 30, bits, 600, "Layer");
            // Some ink in the image gives the later pixel comparison more to compare than a blank
            // area.
            layer.GetOffscreenImage()->RectFill(UCRect(10, 20, 35, 28), 0, 0xFF000000u);
            layer.ReadSelf(*qvLoadingArchive(section, order));

            EXPECT_EQ(layer.IsValidFilter(), type != 0);
            if (type) {
              EXPECT_EQ(layer.GetFilter()->GetType(), type);
            }
            EXPECT_EQ(layer.IsUseSetting(), plugIn != 0);
            if (plugIn) {
              EXPECT_EQ(layer.GetLPIModule()->GetID(), plugIn);
            }
            EXPECT_EQ(layer.GetLPISettingParam().IsValid(), plugIn == kSettingsPlugIn);
            EXPECT_EQ(layer.GetFilterOffset(), UCPoint(-17, 40000));
            EXPECT_EQ(layer.GetFrameArea(), frame);

            const QVBytes file = WrittenFile(layer, order);
            // One archive serves both steps: CreateLayer makes the layer from it, then Read goes
            // on from where the archive stands. The order cannot be swapped.
            auto in = qvLoadingArchive(file, order);
            std::unique_ptr<QVLayer> read(QVLayer::CreateLayer(*in, &page, 0));
            auto *back = dynamic_cast<QVBitmapLayer *>(read.get());
            ASSERT_NE(back, nullptr);
            back->Read(*in);
            EXPECT_EQ(back->GetBitCount(), bits);
            EXPECT_TRUE(UCVOffscreen::IsEqual(back->GetOffscreenImage(), layer.GetOffscreenImage()));
            // Comparing bytes also covers the contents of the plug-in settings, of which the
            // checks above only see whether they are there.
            EXPECT_EQ(WrittenSection(*back, order), section);
          }
  }
  // Goes back to order 4, which the other tests use for their sections.
  UseByteOrder(4);
}

TEST(QVBitmapLayer, ShortOlderSectionsReadWithDefaults) {
  QVTestMain main;
  PlugIns plugIns(main);
  // Each case pairs a section with what the layer should hold after reading it. The third ends
  // after the plug-in, so filter 3 and plug-in 9 arrive while the offset is (0, 0), although the
  // section was given (4, 5).
  const struct {
    Section s;
    bool filter, plugIn;
    UCPoint offset;
    UCRect frame;
  } cases[] = {
      {{0, kPlainPlugIn, 4, 5, UCRect(1, 2, 3, 4), 1}, false, false, UCPoint(0, 0), UCRect()},
      {{2, kPlainPlugIn, 4, 5, UCRect(1, 2, 3, 4), 1}, true, false, UCPoint(0, 0), UCRect()},
      {{3, kSettingsPlugIn, 4, 5, UCRect(1, 2, 3, 4), 2}, true, true, UCPoint(0, 0), UCRect()},
      {{0, kPlainPlugIn, 4, 5, UCRect(1, 2, 3, 4), 3}, false, true, UCPoint(4, 5), UCRect()},
      // A plug-in that is not installed: its settings are skipped with its section.
      {{1, kMissingPlugIn, 4, 5, UCRect(1, 2, 3, 4), 0}, true, false, UCPoint(4, 5), UCRect(1, 2, 3, 4)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.s.endAfter);
    QVBitmapLayer layer;
    // Frame and offset start with other values, so the defaults expected below show that reading
    // resets them and does not merely leave them alone.
    layer.SetFrameArea(UCRect(9, 9, 99, 99));
    layer.SetFilterOffset(UCPoint(8, 8));
    auto in = qvLoadingArchive(WithMarker(SectionBytes(c.s, 4)));
    layer.ReadSelf(*in);
    // The marker comes next only if ReadSelf moved to the end of the section, whether values were
    // absent or settings were left unread.
    EXPECT_EQ(NextValue(*in), kMarker);
    EXPECT_EQ(layer.IsValidFilter(), c.filter);
    EXPECT_EQ(layer.IsUseSetting(), c.plugIn);
    EXPECT_EQ(layer.GetFilterOffset(), c.offset);
    EXPECT_EQ(layer.GetFrameArea(), c.frame);
  }
}

TEST(QVBitmapLayer, WithoutItsPixelsTheSectionIsSkippedWhole) {
  QVTestMain main;
  PlugIns plugIns(main);
  QVBitmapLayer layer;
  layer.SetNoReadImage(1);
  // The bytes carry a filter, a plug-in, an offset and a frame, so the empty results below come
  // from the skipping and not from an empty section.
  auto in = qvLoadingArchive(WithMarker(SectionBytes({2, kSettingsPlugIn, 4, 5, UCRect(1, 2, 3, 4)}, 4)));
  layer.ReadSelf(*in);
  EXPECT_EQ(NextValue(*in), kMarker);
  EXPECT_FALSE(layer.IsValidFilter());
  EXPECT_FALSE(layer.IsUseSetting());
  EXPECT_EQ(layer.GetFilterOffset(), UCPoint(0, 0));
  EXPECT_TRUE(layer.GetFrameArea().IsRectEmpty());
}

TEST(QVBitmapLayer, DamagedSectionsAreRefused) {
  QVTestMain main;
  PlugIns plugIns(main);
  // Unlike the short sections, which are closed early, these are cut off after closing: to 2
  // bytes, to 6 bytes and to all but the last 2. Such a cut must raise a file format error and not
  // pass for an older section.
  const QVBytes good = SectionBytes({1, kSettingsPlugIn, 4, 5, UCRect(1, 2, 3, 4)}, 4);
  for (size_t cut : {size_t(2), size_t(6), good.size() - 2}) {
    SCOPED_TRACE(cut);
    QVBytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    QVBitmapLayer layer;
    EXPECT_EQ(ucErrorOf([&] { layer.ReadSelf(*qvLoadingArchive(bytes)); }), UC_ERR_FILE_FORMAT);
  }
}

TEST(QVBitmapLayer, DestroyReleasesImageFilterAndSettings) {
  QVTestMain main;
  PlugIns plugIns(main);
  QVBitmapLayer layer;
  layer.Create(10, 10, 8, 600, "a");
  layer.ReadSelf(*qvLoadingArchive(SectionBytes({3, kSettingsPlugIn, 1, 1, UCRect(0, 0, 5, 5)}, 4)));
  // Without this check the expectations after Destroy would also hold for a layer that never had a
  // filter or settings.
  ASSERT_TRUE(layer.IsValidFilter() && layer.IsUseSetting());
  layer.Destroy();
  EXPECT_EQ(layer.GetOffscreenImage(), nullptr);
  EXPECT_FALSE(layer.IsValidFilter());
  EXPECT_FALSE(layer.IsUseSetting());
  EXPECT_FALSE(layer.GetLPISettingParam().IsValid());
}

namespace {

// A drawn raster layer on the page with a frame area, a filter and a filter offset.
std::unique_ptr<QVBitmapLayer> FramedLayer(QVPageDocument &page, double resolution) {
  auto layer = std::make_unique<QVBitmapLayer>();
  layer->SetPageDocument(&page);
  layer->Create(300, 257, 8, resolution, "Ink");
  layer->GetOffscreenImage()->RectFill(UCRect(10, 20, 290, 40), 0, 0xFF000000u);
  layer->SetOffset(UCPoint(100, 50));
  layer->SetOffsetOnlyMove(1);
  layer->ReadSelf(*qvLoadingArchive(SectionBytes({2, 0, 7, 9, UCRect(10, 12, 200, 100)}, 4)));
  return layer;
}

}  // namespace

TEST(QVBitmapLayer, CopyIntoAPageOfTheSameResolutionsKeepsEverything) {
  QVTestMain main;
  QVPageDocument from, to;
  auto layer = FramedLayer(from, 600);
  std::unique_ptr<QVLayer> made(layer->CopyLayer(1, &to, 0, 0));
  auto *copy = dynamic_cast<QVBitmapLayer *>(made.get());
  ASSERT_NE(copy, nullptr);
  // The copy must have an image and a filter of its own, equal in content but at another address,
  // since each layer releases its own on Destroy.
  ASSERT_NE(copy->GetOffscreenImage(), layer->GetOffscreenImage());
  EXPECT_TRUE(UCVOffscreen::IsEqual(copy->GetOffscreenImage(), layer->GetOffscreenImage()));
  EXPECT_EQ(copy->GetResolution(), 600);
  EXPECT_EQ(copy->GetOffset(), UCPoint(100, 50));
  EXPECT_EQ(copy->GetFrameArea(), UCRect(10, 12, 200, 100));
  EXPECT_EQ(copy->GetFilterOffset(), UCPoint(7, 9));
  EXPECT_EQ(copy->GetOffsetOnlyMove(), 1);
  ASSERT_TRUE(copy->IsValidFilter());
  EXPECT_NE(copy->GetFilter(), layer->GetFilter());
  EXPECT_EQ(copy->GetFilter()->GetType(), 2u);
  EXPECT_EQ(WrittenSection(*copy, 4), WrittenSection(*layer, 4));

  // Without its image the copy keeps no frame area.
  std::unique_ptr<QVLayer> bare(layer->CopyLayer(0, &to, 0, 0));
  EXPECT_TRUE(bare->GetFrameArea().IsRectEmpty());
  // Even when the pixels are left out, the copy gets an image of the source's depth.
  ASSERT_NE(bare->GetOffscreenImage(), nullptr);
  EXPECT_EQ(bare->GetOffscreenImage()->GetBitCount(), 8);
}

// A 300 dpi layer of a 600 dpi page (offsets at 1200) copied into a 300 dpi page (offsets at 300):
// the image is copied and frame area and filter offset follow the change of the layer's offset.
TEST(QVBitmapLayer, CopyIntoAPageOfOtherOffsetsMovesFrameAndFilterOffset) {
  QVTestMain main;
  QVPageDocument from, to;
  // The target's resolution has to be set before the copy, which takes its scale from the page it
  // goes into.
  to.GetPageInfo()->SetBaseResolution(300);
  auto layer = FramedLayer(from, 300);
  std::unique_ptr<QVLayer> made(layer->CopyLayer(1, &to, 0, 0));
  auto *copy = dynamic_cast<QVBitmapLayer *>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(UCVOffscreen::IsEqual(copy->GetOffscreenImage(), layer->GetOffscreenImage()));
  EXPECT_EQ(copy->GetOffsetResolution(), 300);
  // The old offset in the copy's pixels is (25, 12), its real offset (100, 50): d = (75, 38).
  EXPECT_EQ(copy->GetFrameArea(), UCRect(10 - 75, 12 - 38, 200 - 75, 100 - 38));
  // The filter offset is scaled from 1200 to 300 first and moved after that. In whole numbers 7 /
  // 4 is 1 and 9 / 4 is 2, so the result is (-74, -36). The frame above is only moved, because the
  // layer's pixels stay at 300 dpi.
  EXPECT_EQ(copy->GetFilterOffset(), UCPoint(7 / 4 - 75, 9 / 4 - 38));
}

// A 600 dpi layer copied into a 300 dpi page is converted to 300 dpi over the page: its ink lands at
// half its real offset and the frame area, halved, follows the change of offset.
TEST(QVBitmapLayer, CopyLayerInto300DpiPageHalvesTheFrameAreaAndMovesIt) {
  QVTestMain main;
  QVPageDocument from, to;
  to.GetPageInfo()->SetBaseResolution(300);
  auto layer = FramedLayer(from, 600);
  std::unique_ptr<QVLayer> made(layer->CopyLayer(1, &to, 0, 0));
  auto *copy = dynamic_cast<QVBitmapLayer *>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetResolution(), 300);
  EXPECT_EQ(copy->GetOffset(), UCPoint(0, 0));
  // Ink (10, 20)-(290, 40) at real offset (50, 25) is (30, 22)-(170, 32) at 300 dpi.
  UCVOffscreen *image = copy->GetOffscreenImage(), *source = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0), sourceLock(source, 0);
  // The point (200, 30) lies inside the source's ink. In the copy (100, 27) lies inside the moved
  // ink and (100, 40) below it. Ink that was halved but not moved would end at row 20 and miss the
  // first of these.
  source->MoveCursor(200, 30);
  const unsigned char ink = source->Get8BitColor();
  image->MoveCursor(100, 27);
  EXPECT_EQ(image->Get8BitColor(), ink);
  image->MoveCursor(100, 40);
  EXPECT_NE(image->Get8BitColor(), ink);
  // (5, 6, 100, 50) moved by the old offset in the copy's pixels, (25, 12).
  EXPECT_EQ(copy->GetFrameArea(), UCRect(30, 18, 125, 62));
}

TEST(QVBitmapLayer, ReducedCopiesAreKeptOnlyForSmallLowestResolutions) {
  QVPageDocument page;
  const double lowest = page.GetPageInfo()->GetLowestResolution();
  const double ratio = page.GetPageInfo()->GetBaseResolution() / lowest;
  for (int bits : {1, 2, 8, 32}) {
    SCOPED_TRACE(bits);
    QVBitmapLayer layer;
    layer.SetPageDocument(&page);
    layer.Create(300, 257, bits, 600, "a");
    struct Probe : QVBitmapLayer {
      using QVBitmapLayer::NeedRefreshMipmap;
    };
    // Images of 1 and 2 bits need a ratio of at least 8, deeper ones only more than 2. At a ratio
    // of 4 the four depths would give 0, 0, 1, 1.
    const int expected = ratio >= 8 || (bits >= 8 && ratio > 2);
    EXPECT_EQ(static_cast<Probe &>(layer).NeedRefreshMipmap(), expected);
  }
}
