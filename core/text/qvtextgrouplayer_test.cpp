/*
 * Checks the text group twice over: in memory, where material lookup, moving, thumbnail,
 * transparency and raster conversion are tried on groups built by hand, and through the archive,
 * where a group is written to bytes and read into a second one. Well-formed files come from the
 * group's own writer; older and damaged ones come from a crafted group that replaces the balloon's
 * sections with hand-written ones. Tests that draw or hold pixels first create the process-wide
 * virtual memory, since image buffers are allocated from it.
 */
#include "core/text/qvtextgrouplayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextlayer.h"
#include "core/text/testsupport/qvtexttest.h"

namespace qvtextgrouplayer_test {

namespace {

// A group whose own sections the test writes after the group layer's.
struct CraftedGroup : QVTextGroupLayer {
  // Must be set before the group is written: WriteSelf calls it without a test, and an empty
  // std::function throws std::bad_function_call.
  std::function<void(UCArchive &)> body;
  void WriteSelf(UCArchive &ar) override {
    // Calls the group layer's writer directly and so skips the text group's own sections; what
    // body writes lands exactly where the text group's reader looks for them.
    QVGroupLayer::WriteSelf(ar);
    body(ar);
  }
};

// The order given here must also be given to ReadInto, as the bytes are only meaningful to an
// archive opened the same way.
QVBytes Written(QVLayer &layer, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// Reads into a layer that already exists, so a test can set fields first and see which ones the
// read replaced. Exceptions pass through to the caller.
void ReadInto(QVLayer &layer, const QVBytes &bytes, uint32_t order = 4) {
  auto ar = qvLoadingArchive(bytes, order);
  layer.Read(*ar);
}

// Section 1 up to the inside colour; tails as given.
void SectionOne(UCArchive &ar, int32_t tails, int tailsWritten, bool controlPoints) {
  ar.BeginSection();
  // The values carry no tags, so their order and C++ types are the format itself; the casts and
  // the double literals fix the width of each one.
  ar << int32_t(1) << int32_t(0) << 1.5 << 2.0;
  for (int32_t v : {1, 2, 30, 40}) ar << v;
  ar << int32_t(3) << int32_t(4) << tails;
  // Each tail is three points of two doubles, 48 bytes. The announced count and the number written
  // are separate parameters so that a section can promise more tails than it holds.
  for (int i = 0; i < tailsWritten * 6; ++i) ar << double(i);
  // The ruler balloon test at the end relies on this line width of 1.0 and on both colours.
  ar << UCLength(1.0, 2, 600) << UCLength(0.5, 2, 600) << uint32_t(0xFF000000) << uint32_t(0x80FFFFFF);
  if (controlPoints)
    for (int i = 0; i < 8; ++i) ar << double(i + 1);
  ar.EndSection();
}

}  // namespace

// Adds the contents step by step, because the material type is worked out from the layers the
// group holds at the moment of the call.
TEST(QVTextGroupLayer, MaterialAndTextOfTheGroup) {
  QVPageDocument page;
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  EXPECT_EQ(group.GetLayerType(), QVKIND_TEXT_GROUP);
  EXPECT_EQ(group.GetMaterialType(), 0u);
  EXPECT_EQ(group.GetHaveTextLayer(), nullptr);
  group.SetFrameArea(UCRect(5, 6, 70, 80));
  EXPECT_EQ(group.GetUnionFrameArea(), UCRect(5, 6, 70, 80)) << "without a text, the frame area alone";

  QVLayer *ruler = QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0);
  group.AddLayer(ruler);
  EXPECT_EQ(group.GetMaterialType(), QVTEXTGROUP_MATERIAL_RULER);
  // Index 3 lies past the only ruler and still yields it, so a ruler material does not need an
  // index in range.
  EXPECT_EQ(group.GetMaterialLayer(3), ruler);
  EXPECT_EQ(group.GetMaterialLayerCount(), 1);
  QVLayer *raster = QVLayer::CreateLayer(QVKIND_BITMAP, 0xFFFFFFFFu, &page, 0);
  group.AddLayer(raster);
  EXPECT_EQ(group.GetMaterialType(), QVTEXTGROUP_MATERIAL_RASTER) << "raster wins over ruler";
  EXPECT_EQ(group.GetMaterialLayer(0), raster);
  // The ruler is still in the group but no longer counts as material once a raster layer is
  // present, so the count stays 1 with two layers held.
  EXPECT_EQ(group.GetMaterialLayerCount(), 1);

  auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0));
  group.SetTextLayer(text);
  EXPECT_EQ(group.GetHaveTextLayer(), text);
  group.DeleteHaveTextLayer();
  EXPECT_EQ(group.GetHaveTextLayer(), nullptr);
  // Only the text goes; the ruler and the raster layer remain.
  EXPECT_EQ(group.GetLayerCount(), 2);
}

// The thumbnail shows the balloon drawn by the material with the words over it.
TEST(QVTextGroupLayer, TheThumbnailHoldsMaterialAndWords) {
  QVTextTestFonts fonts;
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QVPageDocument page;
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  group.Create(200, 100, 32, 600, "balloon", 0);
  {
    // The second argument is 1 where pixels are written and 0 where they are only read. The braces
    // end the lock before the thumbnail is drawn from this image.
    UCVOffscreenAutoLock lock(group.GetOffscreenImage(), 1);
    group.GetOffscreenImage()->RectFill(UCRect(0, 0, 200, 100), 0, 0xFFFF0000u);
  }
  auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0));
  text->Create(600, nullptr);
  text->SetString(u"H", "QvFixture", 24);
  // Turns the string into pixels; it has to follow SetString, which supplies the text to draw.
  text->RefreshTextBitmap();
  group.AddLayer(text);
  UCVOffscreen32Bit thumb;
  thumb.Create(ucGetVirtualMemory(), 60, 60, 72);
  group.RenderThumbnail(&thumb, 0);
  int material = 0, words = 0;
  UCVOffscreenAutoLock lock(&thumb, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      thumb.MoveCursor(x, y);
      // Alpha is masked off so that colour alone decides: 0xFF0000 counts as material, 0 as words,
      // and a blend of the two as neither.
      const uint32_t c = thumb.Get32BitColor() & 0xFFFFFF;
      material += c == (0xFFFF0000u & 0xFFFFFF);
      words += c == 0;
    }
  EXPECT_GT(material, 0) << "the material is lost";
  EXPECT_GT(words, 0) << "the words are lost";
}

TEST(QVTextGroupLayer, MovingMovesControlPointsNotTails) {
  QVPageDocument page;
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  group.SetResolution(600);
  // The expected shift depends on this ratio of 1200 to 600, so a different page default stops the
  // test here instead of giving a puzzling number below.
  ASSERT_EQ(page.GetOffsetResolution(), 1200);
  UCTArray<_TAILINFO> tails;
  _TAILINFO t{};
  t.point[0] = UCPointD(1, 2);
  tails.Add(t);
  group.SetTailInfo(tails);
  group.SetCtrlPos(0, UCPointD(10, 10));
  // 20 pixels at the page's offset resolution of 1200 are 10 at 600: 0.4233 mm.
  group.OffsetOffset(UCPoint(20, 0));
  EXPECT_NEAR(group.GetCtrlPos(0).x, 10.4233, 1e-4);
  EXPECT_DOUBLE_EQ(group.GetCtrlPos(0).y, 10);
  EXPECT_DOUBLE_EQ(group.GetTailInfo(0).point[0].x, 1);
  // The offset stays in the page's offset resolution, hence 20 and not the 10 group pixels used
  // for the control points.
  EXPECT_EQ(group.GetOffset(), UCPoint(20, 0));
}

TEST(QVTextGroupLayerFile, SectionsRoundTripWithTheBackup) {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  for (uint32_t order : {4u, 8u}) {
    QVPageDocument page;
    QVTextGroupLayer group;
    group.SetPageDocument(&page);
    group.SetFit(1);
    group.SetZoom(1.25, 0.75);
    group.SetLineColor(0xFF123456);
    UCTArray<_TAILINFO> tails;
    _TAILINFO t{};
    t.point[2] = UCPointD(3.5, 4.5);
    tails.Add(t);
    group.SetTailInfo(tails);
    for (int i = 0; i < 4; ++i) group.SetCtrlPos(i, UCPointD(i, i + 1));
    group.SetDocumentFilePath(UCFilePath("/pages/p1/group.qtg"));
    auto *backup = new QVTextGroupLayer;
    // Differs from the default inside colour, so finding it after the read proves that the
    // backup's own fields were stored.
    backup->SetInsideColor(0x00FFFFFF);
    group.SetBackupTextFrame(backup);

    QVTextGroupLayer back;
    back.SetPageDocument(&page);
    // Set before reading, because the backup is created during the read and is expected to report
    // this same path, although the test never gives it one.
    back.SetDocumentFilePath(UCFilePath("/pages/p1/group.qtg"));
    ReadInto(back, Written(group, order), order);
    EXPECT_EQ(back.GetFit(), 1);
    double x = 0, y = 0;
    back.GetZoom(x, y);
    EXPECT_EQ(x, 1.25);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(back.GetLineColor(), 0xFF123456u);
    ASSERT_EQ(back.GetTailInfoCount(), 1);
    EXPECT_EQ(back.GetTailInfo(0).point[2].y, 4.5);
    EXPECT_EQ(back.GetCtrlPos(3).y, 4);
    ASSERT_NE(back.GetBackupTextFrame(), nullptr);
    EXPECT_EQ(back.GetBackupTextFrame()->GetInsideColor(), 0x00FFFFFFu);
    UCFilePath path;
    back.GetBackupTextFrame()->GetDocumentFilePath(path);
    EXPECT_EQ(std::string(static_cast<const char *>(path)), "/pages/p1/group.qtg");

    _INSERTTEXTFRAMEINFO info;
    EXPECT_EQ(back.GetTextFrameInfo(info), 1);
    // The group's own inside colour is still the opaque default while the backup's has alpha 0.
    EXPECT_EQ(info.fill, 1);
    ASSERT_EQ(info.tails.GetSize(), 1);
    // Millimetres become whole pixels by truncation: 3.5 * 9600 / 25.4 is 1322.83, which gives
    // 1322.
    EXPECT_EQ(info.tails[0].point[2].x, static_cast<int>(3.5 * 9600 / 25.4));
    _INSERTTEXTFRAMEINFO none;
    EXPECT_EQ(back.GetBackupTextFrame()->GetTextFrameInfo(none), 0) << "no backup, nothing filled";
    EXPECT_EQ(none.text, nullptr);
  }
}

// The frame is one inch by two at the page's base resolution, so the bottom-right control point
// must come out at 25.4 by 50.8 mm although none was set.
TEST(QVTextGroupLayerFile, AGroupWithoutAResolutionOfItsOwnWritesItsFrameInThePagesPixels) {
  QVPageDocument page;
  const double base = page.GetPageInfo()->GetBaseResolution();
  ASSERT_GT(base, 0);
  QVTextGroupLayer group, bare;
  group.SetPageDocument(&page);
  group.SetFrameArea(UCRect(0, 0, static_cast<int>(base), static_cast<int>(2 * base)));
  QVTextGroupLayer back;
  back.SetPageDocument(&page);
  ASSERT_NO_THROW(ReadInto(back, Written(group)));
  EXPECT_DOUBLE_EQ(back.GetCtrlPos(2).x, 25.4);
  EXPECT_DOUBLE_EQ(back.GetCtrlPos(2).y, 50.8);
  // Nor a page: nothing to measure the frame by, and nothing a reader would refuse.
  bare.SetFrameArea(UCRect(0, 0, 10, 10));
  QVTextGroupLayer backBare;
  ASSERT_NO_THROW(ReadInto(backBare, Written(bare)));
  // With neither a resolution nor a page the conversion has to yield 0; dividing by a zero
  // resolution would give infinity or NaN.
  EXPECT_EQ(backBare.GetCtrlPos(2).x, 0);
}

// Infinity and NaN are both used because they slip past different checks: a NaN makes every
// ordered comparison false, so a plain range test can miss it.
TEST(QVTextGroupLayerFile, InfiniteControlPointsOfEarlierFilesAreComputedAgain) {
  QVPageDocument page;
  const double base = page.GetPageInfo()->GetBaseResolution();
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  group.SetFrameArea(UCRect(0, 0, static_cast<int>(base), static_cast<int>(2 * base)));
  for (int i = 0; i < 4; ++i)
    group.SetCtrlPos(i, UCPointD(std::numeric_limits<double>::infinity(), std::nan("")));
  QVTextGroupLayer back;
  back.SetPageDocument(&page);
  ASSERT_NO_THROW(ReadInto(back, Written(group)));
  EXPECT_DOUBLE_EQ(back.GetCtrlPos(2).x, 25.4);
  EXPECT_DOUBLE_EQ(back.GetCtrlPos(2).y, 50.8);
}

TEST(QVTextGroupLayerFile, OlderSectionWithoutControlPointsComputesThem) {
  QVPageDocument page;
  CraftedGroup crafted;
  crafted.SetPageDocument(&page);
  crafted.body = [](UCArchive &ar) {
    SectionOne(ar, 0, 0, false);
    // The second section is present but empty, which the reader has to accept.
    ar.BeginSection();
    ar.EndSection();
  };
  // Goes out with the group layer's part of the file and gives the reader the scale for the
  // corners: 600 pixels are 25.4 mm, 1200 are 50.8 mm.
  crafted.SetResolution(600);
  crafted.SetFrameArea(UCRect(0, 0, 600, 1200));
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  ReadInto(group, Written(crafted));
  EXPECT_EQ(group.GetInsideColor(), 0x80FFFFFFu);
  // Corners of the frame area, one inch by two, in millimetres.
  EXPECT_DOUBLE_EQ(group.GetCtrlPos(0).x, 0);
  EXPECT_DOUBLE_EQ(group.GetCtrlPos(1).y, 50.8);
  EXPECT_DOUBLE_EQ(group.GetCtrlPos(2).x, 25.4);
  EXPECT_DOUBLE_EQ(group.GetCtrlPos(3).y, 0);
}

// The counts cover a negative number, four tails promised with one written, the largest int32, and
// 0x05555556, whose size at 48 bytes a tail is 2^32 + 32. In 32 bits that wraps to 32 and would
// look small enough to fit.
TEST(QVTextGroupLayerFile, DamagedCountsAndDeepBackupsAreRefused) {
  QVPageDocument page;
  const struct {
    int32_t count;
    int written;
  } counts[] = {{-1, 0}, {4, 1}, {0x7FFFFFFF, 0}, {0x05555556, 0}};
  for (const auto &c : counts) {
    CraftedGroup crafted;
    crafted.SetPageDocument(&page);
    crafted.body = [&](UCArchive &ar) {
      SectionOne(ar, c.count, c.written, true);
      ar.BeginSection();
      ar.EndSection();
    };
    QVTextGroupLayer group;
    group.SetPageDocument(&page);
    // The crafted section holds 0xFF000000 here, so this colour surviving shows that a refused
    // read did not store the line colour.
    group.SetLineColor(0xFF0000FF);
    try {
      ReadInto(group, Written(crafted));
      ADD_FAILURE() << c.count;
    } catch (const UCException &e) {
      // Only UCException is caught; a failed allocation or any other exception type would escape
      // and fail the test.
      EXPECT_EQ(static_cast<uint32_t>(e.GetErrorCode()), 0x2001000Bu) << c.count;
    }
    EXPECT_EQ(group.GetLineColor(), 0xFF0000FFu) << "left as it was";
  }

  for (int depth : {8, 9}) {
    QVTextGroupLayer top;
    top.SetPageDocument(&page);
    QVTextGroupLayer *at = &top;
    // Each group owns the next, so destroying top frees the whole chain.
    for (int i = 0; i < depth; ++i) {
      auto *next = new QVTextGroupLayer;
      at->SetBackupTextFrame(next);
      at = next;
    }
    const QVBytes bytes = Written(top);
    QVTextGroupLayer back;
    back.SetPageDocument(&page);
    // Eight nested backups are the deepest chain accepted and nine are refused. Writing has no
    // such limit, as the bytes for nine are produced without complaint. After a refusal no partly
    // built chain may stay attached.
    if (depth == 8) {
      EXPECT_NO_THROW(ReadInto(back, bytes));
    } else {
      EXPECT_THROW(ReadInto(back, bytes), UCException);
      EXPECT_EQ(back.GetBackupTextFrame(), nullptr);
    }
  }
}

// A half transparent group shows its material half transparent, as it shows its words.
TEST(QVTextGroupLayer, TheMaterialTakesTheGroupsTransparency) {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QVPageDocument page;
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  QVLayer *l = page.CreateNewLayer(0, 0, 8, page.GetBaseResolution(), "material", QVKIND_RASTER_V3, 1);
  ASSERT_NE(l, nullptr);
  {
    UCVOffscreenAutoLock lock(l->GetOffscreenImage(), 1);
    l->GetOffscreenImage()->RectFill(UCRect(10, 10, 40, 40), 0, 0xFF000000u);
  }
  group.AddLayer(l);
  // 256 is fully opaque. At 128 the material's alpha of 255 becomes about 127.5, hence the
  // tolerance of 2.
  for (const auto &[transparency, alpha] : {std::pair{256, 255}, std::pair{128, 128}}) {
    SCOPED_TRACE(transparency);
    group.SetTransparency(transparency);
    UCVOffscreen32Bit image;
    // Same resolution as the material, so pixels map one to one and (25, 25) falls inside the
    // inked square.
    image.Create(ucGetVirtualMemory(), 60, 60, page.GetBaseResolution());
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 60, 60);
    group.Render(&image, nullptr, info);
    UCVOffscreenAutoLock lock(&image, 0);
    image.MoveCursor(25, 25);
    EXPECT_NEAR(static_cast<int>(image.Get32BitColor() >> 24), alpha, 2);
    // If drawing left the group's value on the material, the next render would apply it a second
    // time.
    EXPECT_EQ(l->GetTransparency(), 256) << "the material's own setting stays";
  }
}

TEST(QVTextGroupLayer, ConvertRasterCropsEachMaterialToTheUnitedExtent) {
  QVTextTestFonts fonts;
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QVPageDocument page;
  const double base = page.GetBaseResolution();
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  // Two materials with ink at (20, 30)-(30, 40) and (50, 35)-(60, 70), and a text that is not material.
  const UCRect inks[2] = {UCRect(20, 30, 30, 40), UCRect(50, 35, 60, 70)};
  for (const UCRect &ink : inks) {
    QVLayer *l = page.CreateNewLayer(0, 0, 8, base, "material", QVKIND_RASTER_V3, 1);
    ASSERT_NE(l, nullptr);
    l->GetOffscreenImage()->RectFill(ink, 0, 0xFF000000u);
    group.AddLayer(l);
  }
  auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0));
  text->Create(base, nullptr);
  text->SetString(u"ab", "QvFixture", 12);
  group.SetTextLayer(text);
  // Smallest left and top, largest right and bottom of the two inks, so both copies are 40 by 40
  // pixels.
  const UCRect united(20, 30, 60, 70);
  const int sourceWidth = group.GetLayer(0)->GetOffscreenImage()->GetWidth();
  // Makes sure the crop really narrows the image; otherwise the width checks would prove nothing.
  ASSERT_GT(sourceWidth, united.right);

  const auto pixel = [](QVLayer *l, int x, int y) {
    UCVOffscreen *image = l->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, x, y, 0);
    image->MoveCursor(x, y);
    return image->Get24BitColor() & 0xFFFFFF;
  };
  for (int keepOrigin : {0, 1}) {
    SCOPED_TRACE(keepOrigin);
    QVLayerPtrArray out;
    group.ConvertRaster(out, keepOrigin);
    // Two, not three: the text layer is left out.
    ASSERT_EQ(out.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
      // The copies belong to the caller, who has to delete them.
      std::unique_ptr<QVLayer> l(out[i]);
      EXPECT_NE(l.get(), group.GetLayer(i)) << "a copy";
      EXPECT_EQ(l->GetWidth(), united.Width());
      EXPECT_EQ(l->GetHeight(), united.Height());
      EXPECT_EQ(l->GetOffscreenImage()->GetWidth(), united.Width());
      EXPECT_TRUE(l->IsModified());
      const double q = l->GetOffsetResolution();
      // Offsets count in the layer's offset resolution, not in image pixels. With q at twice the
      // base, (20, 30) would become (40, 60).
      const UCPoint at = keepOrigin ? UCPoint(0, 0)
                                    : UCPoint(static_cast<int>(20 * q / base), static_cast<int>(30 * q / base));
      EXPECT_EQ(l->GetOffset(), at);
      // The ink keeps its place against the united extent.
      const UCRect &ink = inks[i];
      EXPECT_EQ(pixel(l.get(), ink.left - 20, ink.top - 30), 0u);
      // Right and bottom edges are exclusive, so the last inked pixel is one less: for the first
      // ink 30 - 1 - 20 = 9 across and 40 - 1 - 30 = 9 down.
      EXPECT_EQ(pixel(l.get(), ink.right - 21, ink.bottom - 31), 0u);
      EXPECT_NE(pixel(l.get(), ink.left - 21, ink.top - 30), 0u) << "left of the ink";
    }
    EXPECT_EQ(group.GetLayer(0)->GetOffscreenImage()->GetWidth(), sourceWidth) << "the material stays";
  }
}

// A balloon read back draws its ruler material as line and fill, in the balloon's width and colours.
TEST(QVTextGroupLayerFile, ARulerBalloonReadBackDrawsLineAndFill) {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QVPageDocument page;
  qvTestGeometry(page, 600, 600);
  CraftedGroup crafted;
  crafted.SetPageDocument(&page);
  crafted.body = [](UCArchive &ar) {
    SectionOne(ar, 0, 0, true);
    ar.BeginSection();
    ar.EndSection();
  };
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0));
  ruler->Create("balloon");
  QVRulerObject *square = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(100, 100), UCPointD(300, 100), UCPointD(300, 300), UCPointD(100, 300)})
    square->AddVertex(UCPointD(p.x * 16, p.y * 16));
  square->SetClosed(1);
  // This draw mode and the thin width are placeholders that the read must replace with 3 and with
  // the balloon's 1.0.
  square->SetDrawMode(1);
  square->SetLineWidth(UCLength(0.1, 2, 600));
  ruler->AddRulerObject(square);
  group.AddLayer(ruler);
  // The ruler is added beforehand because the crafted group contains no layers; reading then has
  // to pass the balloon's width and colours on to the material already in place.
  ReadInto(group, Written(crafted));

  ASSERT_EQ(group.GetMaterialLayer(0), ruler);
  ASSERT_EQ(ruler->GetRulerCount(), 1);
  EXPECT_EQ(ruler->GetRulerObject(0)->GetDrawMode(), 3);
  EXPECT_EQ(ruler->GetRulerObject(0)->GetLineWidth(), UCLength(1.0, 2, 600));
  EXPECT_EQ(ruler->GetLineColor(), 0xFF000000u);
  EXPECT_EQ(ruler->GetInsideColor(), 0x80FFFFFFu);
  UCVOffscreen *image = ruler->GetOffscreenImage();
  // The test makes no drawing call of its own, so the image must be available once the group has
  // been read.
  ASSERT_NE(image, nullptr);
  const auto pixel = [&](int x, int y) {
    UCVOffscreenAutoLock lock(image, x, y, 0);
    image->MoveCursor(x, y);
    return image->Get32BitColor();
  };
  EXPECT_EQ(pixel(100, 200), 0xFF000000u) << "the line";
  // The inside colour keeps its alpha of 0x80 as a setting of the ruler layer, while the pixels in
  // the image are opaque white.
  EXPECT_EQ(pixel(200, 200), 0xFFFFFFFFu) << "the fill";
  EXPECT_EQ(pixel(50, 50) >> 24, 0u) << "nothing outside";
}

}  // namespace qvtextgrouplayer_test
