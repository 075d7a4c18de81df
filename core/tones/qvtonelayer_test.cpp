/*
 * Exercises tone layers end to end: saving and loading, point density, masks, copies, thumbnails
 * and rendering. Most tests build a TonePage, change the layer through its setters, and either
 * write it to a memory archive and read it back or draw it into a small image. Drawings come back
 * as plain byte vectors, so two layers are compared pixel by pixel, measured as a share of ink or
 * reduced to a hash. The page has to outlive the layers attached to it, and a layer gets its page
 * before it is created or read.
 */
#include "core/tones/qvtonelayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"

namespace qvtonelayer_test {

// The defaults, 60 lines at 30 % density and 45 degrees, are what the ink thresholds and the fixed
// hashes below rely on, so changing them changes the expected results of many tests.
QVTone Halftone(double line = 60, int density = 30) {
  QVTone tone;
  tone.SetLine(line);
  tone.SetDensity(density);
  tone.SetScreeningAngle(45);
  tone.SetViewType(1);
  return tone;
}

// A 1-bit tone layer on a 600 dpi page, masked over rect.
struct TonePage {
  // Members are destroyed in reverse order: the layer goes first, then the page it points to, and
  // main outlives both.
  QVTestMain main;
  QVPageDocument page;
  std::unique_ptr<QVToneLayer> layer;

  explicit TonePage(const UCRect &rect, int w = 200, int h = 160, const QVTone &tone = Halftone()) {
    // The page resolution equals the layer's 600 dpi, so a picture drawn at 600 maps one layer
    // pixel to one target pixel.
    page.GetPageInfo()->SetBaseResolution(600);
    layer.reset(static_cast<QVToneLayer *>(QVLayer::CreateLayer(QVKIND_TONE, 1, &page, 0)));
    layer->SetPageDocument(&page);
    // The layer needs its size and resolution before SetToneAndMask can fill the rectangle in its
    // mask.
    layer->Create(w, h, 1, 600, "Tone");
    layer->SetToneAndMask(tone, 1, &rect);
  }
  QVToneLayer &operator*() const { return *layer; }
  QVToneLayer *operator->() const { return layer.get(); }
};

// The layer drawn into a fresh 8-bit image at resolution res.
std::vector<unsigned char> Drawn(QVToneLayer &layer, double res, int w, int h, uint32_t flags = 0) {
  // The image is new for each call, so nothing from an earlier drawing can leak into a comparison.
  // The size and res must fit together: a 200 x 160 layer at 600 dpi needs 100 x 80 at 300.
  QVTestImage target = qvTestImage(8, w, h, res);
  target->RectFill(UCRect(0, 0, w, h), 0, 255);  // coverage 0
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, w, h);
  info.renderFlags = flags;
  layer.Render(target.get(), nullptr, info);
  std::vector<unsigned char> out;
  // Pixels are read through a cursor under a lock. The second argument is 0 for reading; the tests
  // that set pixels pass 1.
  UCVOffscreenAutoLock lock(target.get(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      target->MoveCursor(x, y);
      const unsigned char *p = target->GetCurrentAddress();
      // A position without an address counts as no ink. Rows are appended from the top with x
      // running fastest, which gives the y * w + x index that Ink uses.
      out.push_back(p ? *p : 0);
    }
  return out;
}

// The share of ink (coverage 0 .. 1) over a rectangle of a drawn picture of width w.
double Ink(const std::vector<unsigned char> &b, int w, const UCRect &r) {
  // A byte of 255 is full coverage, so a half inked area gives 0.5. The rectangle must be
  // non-empty and lie inside the picture, and w must be the width given to Drawn.
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) sum += b[size_t(y * w + x)];
  return sum / (255.0 * r.Width() * r.Height());
}

// Each byte is mixed in before the multiplication, which wraps at 64 bits, so the result depends
// on the order of the pixels as well as their values. GoldenPictures stores results of this
// function, so neither constant may change without new expected hashes.
uint64_t Hash(const std::vector<unsigned char> &b) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char v : b) h = (h ^ v) * 1099511628211ull;
  return h;
}

// The order given here must also be given to ReadBack for the same bytes. The tests use 4 and 8
// for the two byte orders.
QVBytes Written(QVToneLayer &layer, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

std::unique_ptr<QVToneLayer> ReadBack(QVPageDocument &page, const QVBytes &bytes, uint32_t order = 4) {
  auto layer = std::make_unique<QVToneLayer>();
  // The page is attached before reading and is only pointed to, so it has to live as long as the
  // returned layer.
  layer->SetPageDocument(&page);
  layer->Read(*qvLoadingArchive(bytes, order));
  return layer;
}

TEST(ToneLayer, SectionRoundTripsInBothByteOrders) {
  TonePage p(UCRect(20, 20, 120, 90));
  // Fractional values show that the exact points are stored: whole numbers alone could not give
  // back 10.25 and -3.5.
  p->SetToneOffset(UCPointD(10.25, -3.5));
  p->SetToneAnglePoint(UCPointD(60.75, 40));
  p->SetMovedAnglePoint(1);
  p->SetVisibleMaskArea(1);
  p->SetEnableDistortion(1, 0);
  p->SetDistortSpot(1);
  {
    // The displacement image is fetched after distortion was enabled above. One pixel gets a value
    // with a positive and a negative part, so that a lost sign or swapped parts would show in the
    // packed word.
    UCVOffscreenAutoLock lock(p->GetDistortionOffscreen(), 1);
    p->GetDistortionOffscreen()->MoveCursor(30, 40);
    p->GetDistortionOffscreen()->SetDistortPixel(7, -5);
  }
  // Taken after the last setter, so the reference picture includes the offset, the pivot and the
  // displacement.
  const std::vector<unsigned char> before = Drawn(*p, 600, 200, 160);
  for (uint32_t order : {4u, 8u}) {
    auto back = ReadBack(p.page, Written(*p, order), order);
    EXPECT_EQ(back->GetLayerType(), QVKIND_TONE);
    EXPECT_EQ(back->GetToneOffset().x, 10.25);
    EXPECT_EQ(back->GetToneOffset().y, -3.5);
    EXPECT_EQ(back->GetToneAnglePoint().x, 60.75);
    EXPECT_EQ(back->IsMovedAnglePoint(), 1);
    EXPECT_EQ(back->IsVisibleMaskArea(), 1);
    EXPECT_EQ(back->IsDistortion(), 1);
    EXPECT_EQ(back->IsDistortSpot(), 1);
    // A fatal check, because ReadWord on the next line needs the image.
    ASSERT_NE(back->GetDistortionOffscreen(), nullptr);
    EXPECT_EQ(QVDistortionOffscreen::ReadWord(back->GetDistortionOffscreen(), 30, 40),
              QVDistortionOffscreen::Pack(7, -5));
    EXPECT_EQ(back->GetTone().GetLine(), 60.0);
    EXPECT_EQ(back->GetTone().GetDensity(), 30);
    // Tone and mask come back: the layer draws the same picture.
    EXPECT_EQ(Drawn(*back, 600, 200, 160), before) << order;
  }
}

TEST(ToneLayer, ReadAndWrittenAgainKeepsItsBytes) {
  TonePage p(UCRect(10, 10, 80, 60), 100, 80);
  p->GetTone().SetLineRevision(0);
  p->GetTone().SetLineRevisionDpi(1200);
  p->SetToneOffset(UCPointD(3.5, 7));
  // Colours as a file holds them: readers give every layer colour its top byte.
  p->SetMainColor(p->GetMainColor() | 0xFF000000u);
  p->SetSubColor(p->GetSubColor() | 0xFF000000u);
  p->SetPaletteColor(p->GetPaletteColor() | 0xFF000000u);
  p->SetMaskColor(p->GetMaskColor() | 0xFF000000u);
  for (uint32_t order : {4u, 8u}) {
    // The first writing is the reference. Comparing bytes also catches fields that no getter here
    // looks at, since a value lost or altered in reading changes the second writing.
    const QVBytes first = Written(*p, order);
    auto back = ReadBack(p.page, first, order);
    EXPECT_EQ(back->GetTone().IsLineRevision(), 0);
    EXPECT_EQ(back->GetTone().GetLineRevisionDpi(), 1200.0);
    EXPECT_EQ(Written(*back, order), first) << order;
  }
}

// A linear gradation 2.54 cm long: one table entry per layer pixel.
QVTone LinearGradation() {
  QVTone tone;
  tone.SetToneType(QVTone::TONE_GRADATION);
  tone.SetGradationType(1);
  tone.SetRepeatType(3);
  // 2.54 cm is one inch, so at 600 pixels per inch the table has 600 entries.
  tone.SetRepeatSize(2.54);
  // A straight line from 0 to 255 leaves the density curve unchanged.
  const tagPOINT points[2] = {{0, 0}, {255, 255}};
  tone.SetCtrlPoint(points, 2);
  return tone;
}

TEST(ToneLayer, PointDensityFollowsTheLayersPlacement) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  QVToneLayer layer;
  layer.SetPageDocument(&page);
  // A fractional resolution is cut to whole pixels per inch for the table.
  layer.Create(40, 40, 1, 600.9, "Gradation");
  layer.SetToneAndMask(LinearGradation(), 1, nullptr);
  layer.SetToneOffset(UCPointD(20, 0));
  // The expected values come from a separate table made for a whole 600, while the layer was
  // created with 600.9. They match only if the layer drops the fraction.
  QVToneWorkData expected;
  expected.MakeGradationTable(layer.GetTone(), 100, 600);
  const std::vector<int32_t> &table = expected.GetGradationTable();
  ASSERT_EQ(table.size(), 600u);

  // Without a lock there is no table to look in, and the density is 0 for any point.
  EXPECT_EQ(layer.GetPointDensity(25, 0), 0) << "before the lock";
  // The table is made before the lock, because locking keeps the address of its data.
  layer.MakeGradationTable();
  layer.GetPointDensityLock();
  const struct {
    // The offset of 20 is subtracted first: x = 25 gives entry 5 and x = 619 gives entry 599. This
    // tone does not repeat, so -100 stays at the first entry and 5000 at the last.
    int x, entry;
  } cases[] = {{-100, 0}, {20, 0}, {25, 5}, {20 + 599, 599}, {5000, 599}};
  // The y of 9 has no effect, since a linear gradation measures along x only.
  for (const auto &c : cases) EXPECT_EQ(layer.GetPointDensity(c.x, 9), table[size_t(c.entry)]) << c.x;
  layer.GetPointDensityUnlock();
  EXPECT_EQ(layer.GetPointDensity(25, 0), 0) << "after the unlock";

  // The colour form fills the same table with colours between the nodes.
  const QVTone::MULTI_GRAD_NODE_PARAM nodes[2] = {{0xFF000000u, 0.0f}, {0xFFFFFFFFu, 1.0f}};
  // Rebuilt while unlocked, since filling the table anew may move the data a lock points to. The
  // offset is still 20, so x = 0 falls before the start and takes the first colour, and x = 619
  // takes the last.
  layer.MakeGradationTable(nodes, 2, 0);
  layer.GetPointDensityLock();
  EXPECT_EQ(uint32_t(layer.GetPointDensity(0, 0)), 0xFF000000u);
  EXPECT_EQ(uint32_t(layer.GetPointDensity(20 + 599, 0)), 0xFFFFFFFFu);
  layer.GetPointDensityUnlock();
}

// The sections of older writers: without the distortion fields, or without the exact points.
class OlderToneLayer : public QVToneLayer {
 public:
  int withDistortion = 0;
  // Calls the folder layer's writer directly and so bypasses the tone layer's own section. The
  // integers are the offset (11, -4), the pivot (50, 60) and the visible mask flag. The tone
  // itself follows after the section has ended.
  void WriteSelf(UCArchive &ar) override {
    QVBitmapFolderLayer::WriteSelf(ar);
    ar.BeginSection();
    ar << int32_t(11) << int32_t(-4) << int32_t(50) << int32_t(60) << int32_t(1);
    if (withDistortion) ar << int32_t(1) << int32_t(1) << int32_t(0);
    ar.EndSection();
    GetTone().Serialize(ar);
  }
};

TEST(ToneLayer, OlderSectionsReadTheIntegerPoints) {
  QVTestMain main;
  QVPageDocument page;
  for (int withDistortion : {0, 1}) {
    OlderToneLayer old;
    old.SetPageDocument(&page);
    old.Create(40, 40, 1, 600, "Old");
    old.withDistortion = withDistortion;
    auto ar = qvStoringArchive(4);
    old.Write(*ar);
    auto back = ReadBack(page, qvStoredBytes(*ar));
    EXPECT_EQ(back->GetToneOffset().x, 11.0);
    EXPECT_EQ(back->GetToneOffset().y, -4.0);
    EXPECT_EQ(back->GetToneAnglePoint().y, 60.0);
    EXPECT_EQ(back->IsMovedAnglePoint(), 0);
    EXPECT_EQ(back->IsVisibleMaskArea(), 1);
    // A section that ends before the distortion fields must read as distortion off, not as an
    // error.
    EXPECT_EQ(back->IsDistortion(), withDistortion);
    // The flag can be on without a displacement image, so code that uses the image has to test the
    // pointer and not only IsDistortion.
    EXPECT_EQ(back->GetDistortionOffscreen(), nullptr);
  }
}

TEST(ToneLayer, OlderPageVersionsGetAKnownScreening) {
  TonePage p(UCRect(0, 0, 10, 10), 40, 40);
  p->GetTone().SetScreeningType(12);
  p->SetSerializeVersion(0x400);
  const QVBytes bytes = Written(*p);
  // The replacement is made in the written bytes only; the layer in memory keeps its type 12.
  EXPECT_EQ(p->GetTone().GetScreeningType(), 12);
  p->SetSerializeVersion(0x500);
  // Both readings happen under the same conditions, yet the first bytes give 1 and the later ones
  // 12. So the type was replaced while writing for 0x400, not while reading.
  EXPECT_EQ(ReadBack(p.page, bytes)->GetTone().GetScreeningType(), 1);
  EXPECT_EQ(ReadBack(p.page, Written(*p))->GetTone().GetScreeningType(), 12);
}

TEST(ToneLayer, ACutSectionIsADamagedFile) {
  TonePage p(UCRect(0, 0, 30, 30), 40, 40);
  const QVBytes whole = Written(*p);
  // The cut counts bytes removed from the end: the last 7, then half, then all but the first 3.
  // This covers a break near the end, in the middle and at the very start.
  for (size_t cut : {size_t(7), whole.size() / 2, whole.size() - 3}) {
    QVBytes part(whole.begin(), whole.end() - static_cast<long>(cut));
    QVToneLayer layer;
    layer.SetPageDocument(&p.page);
    EXPECT_NE(qvErrorOf([&] { layer.Read(*qvLoadingArchive(part)); }), 0) << cut;
  }
}

TEST(ToneLayer, SpotColourAndAnglePoint) {
  TonePage p(UCRect(0, 0, 10, 10), 40, 40);
  const struct {
    // Only two values are ever stored here: 0x0000FF becomes full white, while 0x01000000, which
    // has just its top byte set, becomes 0.
    uint32_t given, stored;
  } colours[] = {{0x0000FF, 0xFFFFFF}, {0x01000000, 0}, {0xFFFFFF, 0xFFFFFF}, {0, 0}};
  for (const auto &c : colours) {
    p->SetSpotColor(c.given);
    EXPECT_EQ(p->GetSpotColor(), c.stored) << std::hex << c.given;
  }

  p->SetToneOffset(UCPointD(10, 0));
  p->SetToneAnglePoint(UCPointD(0, 0));
  // The return value tells whether anything changed; an equal point gives 0.
  EXPECT_EQ(p->ChangeToneAnglePoint(UCPointD(0, 0)), 0);
  // Without rotation the pivot does not move the screen.
  p->GetTone().SetScreeningAngle(0);
  EXPECT_EQ(p->ChangeToneAnglePoint(UCPointD(5, 5)), 1);
  EXPECT_NEAR(p->GetToneOffset().x, 10, 1e-9);
  EXPECT_NEAR(p->GetToneOffset().y, 0, 1e-9);
  EXPECT_EQ(p->GetToneAnglePoint().x, 5.0);
  // A turned screen: the offset follows so that the screen stays.
  p->GetTone().SetScreeningAngle(90);
  p->SetToneAnglePoint(UCPointD(0, 0));
  p->SetToneOffset(UCPointD(10, 0));
  EXPECT_EQ(p->ChangeToneAnglePoint(UCPointD(10, 0)), 1);
  // The new offset is the old one plus the pivot's shift minus that shift turned by the screen
  // angle: (10, 0) + (10, 0) - (0, -10) = (20, 10). At angle 0 the two shifts cancel, which is why
  // the offset above stayed at 10.
  EXPECT_NEAR(p->GetToneOffset().x, 20, 1e-9);
  EXPECT_NEAR(p->GetToneOffset().y, 10, 1e-9);
  p->GetTone().SetToneType(QVTone::TONE_GRAY);
  // A grey tone has no screen to turn, so the call is refused even though the point differs.
  EXPECT_EQ(p->ChangeToneAnglePoint(UCPointD(1, 1)), 0);
}

class MipmapLayer : public QVToneLayer {
 public:
  using QVToneLayer::CreateMipmap;
};

TEST(ToneLayer, MipmapOnlyBelowTheLayerResolution) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  // Taken from the page rather than written as a number, so the test follows the page's own limit.
  // The check below makes sure the two loop cases really differ.
  const double lowest = page.GetPageInfo()->GetLowestResolution();
  ASSERT_LT(lowest, 600);
  for (double res : {600.0, lowest}) {
    MipmapLayer layer;
    layer.SetPageDocument(&page);
    layer.Create(512, 512, 1, res, "T");
    layer.SetToneAndMask(Halftone(), 1, nullptr);
    layer.CreateMipmap();
    // A layer at 600 dpi gets one reduced image. One already at the page's lowest resolution gets
    // none, as there is nothing lower to prepare.
    EXPECT_EQ(layer.GetLowOffscreen().GetCount(), res == lowest ? 0 : 1) << res;
    EXPECT_EQ(layer.GetSpotColor(), 0u);
    // Emptied (an undo of the only paint): the old reduced image goes too.
    layer.GetOffscreenImage()->DestroyAllBlock();
    layer.CreateMipmap();
    EXPECT_EQ(layer.GetLowOffscreen().GetCount(), 0) << res;
  }
}

TEST(ToneLayer, CopyToAnotherResolutionKeepsDisplacementsInPlace) {
  TonePage p(UCRect(0, 0, 200, 160));
  p->SetEnableDistortion(1, 0);
  {
    UCVOffscreenAutoLock lock(p->GetDistortionOffscreen(), 1);
    p->GetDistortionOffscreen()->MoveCursor(100, 60);
    p->GetDistortionOffscreen()->SetDistortPixel(8, -4);
  }
  p->SetToneOffset(UCPointD(40, 20));
  QVPageDocument low;
  low.GetPageInfo()->SetBaseResolution(300);
  // The caller owns the returned layer.
  std::unique_ptr<QVLayer> made(p->CopyLayer(1, &low, 0, 0));
  auto *copy = dynamic_cast<QVToneLayer *>(made.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetResolution(), 300);
  ASSERT_NE(copy->GetDistortionOffscreen(), nullptr);
  EXPECT_EQ(copy->GetToneOffset().x, 20.0);
  // From 600 to 300 dpi positions and displacements are both halved: (100, 60) moves to (50, 30)
  // and the shift (8, -4) becomes (4, -2). The neighbour at 51 must stay 0, so the value is not
  // spread while scaling.
  EXPECT_EQ(QVDistortionOffscreen::ReadWord(copy->GetDistortionOffscreen(), 50, 30), QVDistortionOffscreen::Pack(4, -2));
  EXPECT_EQ(QVDistortionOffscreen::ReadWord(copy->GetDistortionOffscreen(), 51, 30), 0u);
}

// A 1-bit checker pattern of 8 x 8 cells, 100 dpi.
QVTone Checker() {
  QVTestImage image = qvTestImage(1, 16, 16, 100);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        image->MoveCursor(x, y);
        // The sum of the cell indices is even or odd in turn: cell (0, 0) gives 0 and transmits,
        // cell (1, 0) gives 1 and does not.
        image->Set1BitColor((x / 8 + y / 8) % 2 ? UCVOffscreen::cbNotTransmit1Bit : UCVOffscreen::cbTransmit1Bit);
      }
  }
  QVTone tone;
  // release gives the image up to the tone, so it must not be used or freed here afterwards.
  tone.SetPatternOffscreen(image.release(), nullptr);
  tone.SetImageResolution(100);
  return tone;
}

// A pattern tone's image lies in the file its layer was read from; every copy must draw it once that
// file is gone or rewritten, and save it again.
TEST(ToneLayer, PatternImagesOutliveTheFileTheyWereReadFrom) {
  TonePage p(UCRect(10, 10, 150, 120), 200, 160, Checker());
  const std::vector<unsigned char> before = Drawn(*p, 600, 200, 160);
  // Guards against an empty reference: if the pattern drew nothing, the comparisons below would
  // pass without proving anything.
  ASSERT_GT(Ink(before, 200, UCRect(10, 10, 150, 120)), 0.2);

  // Read from memory while the layer knows a file of other bytes.
  const std::string other = ::testing::TempDir() + "tonelayer_other.bin";
  {
    std::FILE *f = std::fopen(other.c_str(), "wb");
    std::vector<unsigned char> junk(4096, 0x5A);
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  {
    auto layer = std::make_unique<QVToneLayer>();
    layer->SetPageDocument(&p.page);
    UCFilePath otherPath(other.c_str());
    // The path is set before Read, so a layer that looked for its pattern in the named file
    // instead of the archive would draw from the junk bytes.
    layer->SetDocumentFilePath(otherPath);
    layer->Read(*qvLoadingArchive(Written(*p)));
    EXPECT_EQ(Drawn(*layer, 600, 200, 160), before);
  }

  const uint32_t order = QVDocument::GetEndianModeStatic(1);
  const std::string file = ::testing::TempDir() + "tonelayer_pattern.qtn";
  auto writeFile = [&](const QVBytes &bytes) {
    std::FILE *f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  writeFile(Written(*p, order));
  UCFilePath path(file.c_str());
  std::unique_ptr<QVLayer> opened(QVLayer::CreateLayerAndSerialize(path, &p.page, 0));
  auto *source = dynamic_cast<QVToneLayer *>(opened.get());
  ASSERT_NE(source, nullptr);
  // Three ways to take over the tone are set up while the file is still intact: copying the layer,
  // assigning the tone to another layer, and copying the tone with HoldImages.
  std::unique_ptr<QVLayer> copied(source->CopyLayer(1, &p.page, 0, 0));
  TonePage assigned(UCRect(10, 10, 150, 120));
  assigned->AssignTone(*source);
  QVTone kept(source->GetTone());
  kept.HoldImages();

  // The source file rewritten: a tone that kept its positions would now read a different pattern.
  writeFile(QVBytes(8192, 0));
  auto *copy = dynamic_cast<QVToneLayer *>(copied.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Drawn(*copy, 600, 200, 160), before);
  // Writing the copy again proves that it holds the image itself and not just a place in the old
  // file.
  EXPECT_EQ(Drawn(*ReadBack(p.page, Written(*copy)), 600, 200, 160), before);
  EXPECT_EQ(Drawn(*assigned, 600, 200, 160), before);
  ASSERT_NE(kept.GetOffImage(), nullptr);
  // Position 0 with an image present means the tone no longer refers to the file.
  EXPECT_EQ(kept.GetPatternImagePosition(), 0u);
  std::remove(file.c_str());
  std::remove(other.c_str());
}

std::vector<uint32_t> Pixels32(UCVOffscreen *image) {
  std::vector<uint32_t> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      // Joins the first three bytes and leaves out the fourth, so alpha does not take part in
      // comparisons. White is therefore 0xFFFFFF.
      out.push_back(p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 : 0);
    }
  return out;
}

// The palette picture shows the tone itself, also where the mask is empty; kind 1 the layer as placed.
TEST(ToneLayer, PaletteThumbnailShowsTheTone) {
  TonePage p(UCRect(0, 0, 20, 20));
  QVTestImage own = qvTestImage(32, 48, 48, 72), expected = qvTestImage(32, 48, 48, 72);
  // Only the expected image is filled with white. The layer's own call has to paint its ground, or
  // the two would differ.
  expected->RectFill(UCRect(0, 0, 48, 48), 0, 0xFFFFFFFFu);
  QVTone tone = p->GetTone();
  tone.RenderThumbnail(expected.get(), nullptr);
  p->RenderThumbnail(own.get(), 0);
  const std::vector<uint32_t> drawn = Pixels32(own.get());
  EXPECT_EQ(drawn, Pixels32(expected.get()));
  // Ink in the corner the mask leaves empty.
  int inked = 0;
  // The mask covers 20 of 200 pixels across, about 5 of the 48 thumbnail pixels, so the corner
  // from 36 on lies far outside it.
  for (int y = 36; y < 48; ++y)
    for (int x = 36; x < 48; ++x) inked += drawn[size_t(y * 48 + x)] != 0xFFFFFFu;
  EXPECT_GT(inked, 0);
  p->RenderThumbnail(own.get(), 1);
  EXPECT_NE(Pixels32(own.get()), drawn);
}

// A borrowed mask draws like its owner's and is freed once, by its owner.
TEST(ToneLayer, SetMaskBorrowsTheOtherLayersImage) {
  auto owner = std::make_unique<TonePage>(UCRect(30, 20, 90, 70));
  {
    TonePage borrower(UCRect(0, 0, 10, 10));
    borrower->SetMask(owner->layer.get());
    EXPECT_EQ(borrower->GetOffscreenImage(), (*owner)->GetOffscreenImage());
    EXPECT_EQ(Drawn(*borrower, 600, 200, 160), Drawn(**owner, 600, 200, 160));
  }
  // The borrower is gone by now. Ink in the owner's rectangle shows that its destruction left the
  // shared image alone.
  EXPECT_GT(Ink(Drawn(**owner, 600, 200, 160), 200, UCRect(30, 20, 90, 70)), 0.2);
}

TEST(ToneLayer, ConvertRefusesDamagedOlderData) {
  struct Case {
    int32_t w, h, n, m;
    // The first row is the valid one. Each of the others changes a single value of it, so a
    // refusal points to that value.
    bool ok;
  } cases[] = {{16, 2, 1, 8, true}, {16, 2, 1, 7, false}, {0, 2, 1, 8, false}, {16, -1, 1, 8, false},
               {16, 2, 0, 8, false}, {16, 2, 33, 8, false}, {1 << 20, 2, 1, 8, false}};
  for (const Case &c : cases) {
    // The process id keeps test runs at the same time from overwriting each other's file.
    const std::string name = "/tmp/qvtonelayer_test_" + std::to_string(getpid()) + ".bin";
    UCFilePath file(name.c_str());
    {
      auto ar = qvStoringArchive(4);
      *ar << int32_t(0) << int32_t(100) << int32_t(0) << int32_t(0) << c.w << c.h << c.n << c.m;
      for (int i = 0; i < 8; ++i) *ar << uint8_t(0xFF);
      const QVBytes bytes = qvStoredBytes(*ar);
      FILE *f = std::fopen(name.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    TonePage q(UCRect(0, 0, 0, 0), 64, 64);
    const int error = qvErrorOf([&] { q->Convert(file, 3, nullptr, nullptr, nullptr, nullptr); });
    std::remove(name.c_str());
    EXPECT_EQ(error, c.ok ? 0 : int(UC_ERR_FILE_FORMAT)) << c.w << " " << c.m;
    // A refused file must also leave the mask empty, so the check has to come before any pixel is
    // stored.
    EXPECT_EQ(qvTestPixel(q->GetOffscreenImage(), 3, 1) != 0, c.ok) << c.w;
  }
}

// ---- rendering

TEST(ToneLayerRender, NothingAtTransparencyZeroOrWithoutToneOutput) {
  TonePage p(UCRect(10, 10, 90, 70), 100, 80);
  // Coverage 0 everywhere, that is, a picture without ink.
  const std::vector<unsigned char> white(100 * 80, 0);
  EXPECT_NE(Drawn(*p, 600, 100, 80), white);
  p->SetTransparency(0);
  EXPECT_EQ(Drawn(*p, 600, 100, 80), white);
  EXPECT_EQ(Drawn(*p, 600, 100, 80, QVRENDER_OUTPUT), white);
  // Opaque again, so that the missing ink below can only come from the tone output setting.
  p->SetTransparency(256);
  ASSERT_NE(p.main->m_writeSettings, nullptr);
  p.main->m_writeSettings->m_details.m_tone = 0;
  EXPECT_EQ(Drawn(*p, 600, 100, 80, QVRENDER_OUTPUT), white);
}

TEST(ToneLayerRender, MonochromeBlackRevisionLowersTheDensity) {
  TonePage p(UCRect(0, 0, 100, 80), 100, 80, Halftone(60, 30));
  ASSERT_NE(p.main->m_writeSettings, nullptr);
  QVOutputDetails &d = p.main->m_writeSettings->m_details;
  d.m_tone = 1;
  d.m_colorMode = 0;
  d.m_revisionBlack = 1;
  // The fraction is dropped: 5.7 lowers the density by 5, so 30 draws like 25.
  d.m_revisionBlackValue = 5.7;
  d.m_revisionTrans = 0;
  const std::vector<unsigned char> revised = Drawn(*p, 600, 100, 80, QVRENDER_OUTPUT);
  // The lower density applies to the drawing only and must not stay in the tone.
  EXPECT_EQ(p->GetTone().GetDensity(), 30);
  d.m_revisionBlack = 0;
  p->GetTone().SetDensity(25);
  EXPECT_EQ(Drawn(*p, 600, 100, 80, QVRENDER_OUTPUT), revised);
}

TEST(ToneLayerRender, HalfSizeTruncatesTheOrigin) {
  TonePage p(UCRect(0, 0, 200, 160));
  const auto at = [&](double offset) {
    p->SetToneOffset(UCPointD(offset, 0));
    return Drawn(*p, 300, 100, 80);
  };
  const std::vector<unsigned char> fifty = at(100);
  // At half size an offset of 101 becomes 50.5 and is cut to 50, the same as for 100. An offset of
  // 102 gives 51 and moves the screen by a pixel.
  EXPECT_EQ(at(101), fifty);
  EXPECT_NE(at(102), fifty);
}

TEST(ToneLayerRender, TooFineAScreenPaintsTheMask) {
  TonePage p(UCRect(0, 0, 200, 160), 200, 160, Halftone(60, 40));
  // At 75 dpi a screen of 60 lines has only 1.25 pixels per cell, too few to form dots.
  QVTestImage target = qvTestImage(32, 25, 20, 75);
  target->RectFill(UCRect(0, 0, 25, 20), 0, 0xFFFFFFFFu);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 25, 20);
  p->Render(target.get(), nullptr, info);
  // Flat: the mask in the dot colour at 40 % of the opacity.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 25; ++x) EXPECT_NEAR(qvTestPixel(target.get(), x, y) & 0xFF, 255 * 0.60, 3) << x << "," << y;
}

TEST(ToneLayerRender, AMovingLayerDrawsWithoutItsMask) {
  TonePage p(UCRect(0, 0, 50, 50), 200, 160, Halftone(60, 50));
  // Lies wholly outside the 50 x 50 mask, so ink here can only come from drawing without it.
  const UCRect outside(100, 80, 200, 160);
  EXPECT_EQ(Ink(Drawn(*p, 600, 200, 160), 200, outside), 0.0);
  p->SetMoving(1);
  EXPECT_NEAR(Ink(Drawn(*p, 600, 200, 160), 200, outside), 0.5, 0.05);
}

// Fixed pictures of a 60 L 30 % tone layer on an 8-bit target at 100 % and 25 %.
TEST(ToneLayerRender, GoldenPictures) {
  const struct {
    double res;
    int w, h;
    uint64_t hash;
  } cases[] = {{600, 128, 96, 9987944142271191463ull}, {150, 32, 24, 15858540774782701187ull}};
  for (const auto &c : cases) {
    TonePage p(UCRect(16, 16, 112, 80), 128, 96);
    if (c.res == 150) p->GetTone().SetViewType(3);
    const std::vector<unsigned char> b = Drawn(*p, c.res, c.w, c.h);
    // The scale is 1 or 4. At 150 dpi the mask runs from 4 to 28 across and 4 to 20 down; the ink
    // is measured from 6 to 26 and 6 to 18, which keeps mixed edge pixels out.
    const int q = 600 / static_cast<int>(c.res);
    EXPECT_NEAR(Ink(b, c.w, UCRect(16 / q + 2, 16 / q + 2, 112 / q - 2, 80 / q - 2)), 0.30, 0.04) << c.res;
    EXPECT_EQ(Ink(b, c.w, UCRect(0, 0, c.w, 16 / q - 1)), 0.0) << c.res;
    // The ink checks tell a wrong picture from one that merely changed; the hash catches a
    // difference in even a single pixel.
    EXPECT_EQ(Hash(b), c.hash) << c.res;
  }
}

}  // namespace qvtonelayer_test
