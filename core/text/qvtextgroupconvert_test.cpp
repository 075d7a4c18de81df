/*
 * Builds old text groups in memory, converts them and compares the resulting balloons with values
 * worked out from the input. The first fixture supplies a page and a ready ruler group, which the
 * tests change by adding a fitting area, a raster picture or a backup. One test takes the group
 * through a saved file and the placeholder layer that opening it yields. The second fixture
 * extends the first with a text and a text folder in the page, and reads pixels from what the
 * folder draws. Layers go to a group or page as raw pointers, while converted results are held by
 * the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvunknownlayer.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/text/qvtextfolderlayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"

namespace qvtextgroupconvert_test {

// A 600 x 400 pixel page at 600 dpi.
class Convert : public testing::Test {
 protected:
  Convert() {
    // The virtual memory is shared by the whole process and the fixture is built anew for each
    // test, so only the first one creates it, with 64 MB.
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, 600, 400);
  }
  // A group with a ruler balloon (one closed ellipse-like curve), its text and two tails in millimetres.
  std::unique_ptr<QVTextGroupLayer> RulerGroup() {
    // The ruler is added first because a ruler group's material is read from layer 0. Ruler and
    // text are handed over as raw pointers, so the group owns them from then on.
    auto group = std::make_unique<QVTextGroupLayer>();
    group->SetPageDocument(&page);
    group->SetName("old balloon");
    auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0));
    ruler->SetPageDocument(&page);
    ruler->Create("outline");
    QVRulerObject *curve = QVRuler::CreateRulerObject(1);
    for (int i = 0; i < 8; ++i) {
      const double a = i * 3.14159265358979 / 4;
      // Eight points 45 degrees apart, in page pixels times 16, which turns 600 per inch into the
      // rulers' 9600. The first is (450, 200), stored as (7200, 3200), and the curve spans 150 to
      // 450 across and 100 to 300 down.
      curve->AddVertex(UCPointD((300 + 150 * std::cos(a)) * 16, (200 + 100 * std::sin(a)) * 16));
    }
    curve->SetClosed(1);
    // Starts in mode 1, so that the mode 3 expected after conversion shows that the conversion set
    // it.
    curve->SetDrawMode(1);
    ruler->AddRulerObject(curve);
    group->AddLayer(ruler);
    auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0));
    text->SetPageDocument(&page);
    text->SetString("old words");
    text->SetOffset(UCPoint(280, 180));
    text->SetMainColor(0xFF102030u);
    group->SetTextLayer(text);
    UCTArray<_TAILINFO> tails;
    // The second point is one inch by two, which gives round numbers to check: 9600 and 19200.
    tails.Add(_TAILINFO{{UCPointD(12.7, 8.5), UCPointD(25.4, 50.8), UCPointD(20, 16)}});
    tails.Add(_TAILINFO{{UCPointD(15, 10), UCPointD(20, 14), UCPointD(24, 17)}});
    group->SetTailInfo(tails);
    group->SetLineColor(0xFF000000u);
    group->SetInsideColor(0xFFFFFFFFu);
    group->SetLineWidth(UCLength(0.5, 2, 600));
    group->SetTailWidth(UCLength(2, 2, 600));
    return group;
  }
  // Declared ahead of page, so it is built before the page and destroyed after it.
  QVTestMain main;
  QVPageDocument page;
};

TEST_F(Convert, ARulerBalloonBecomesRulersTailsAndTheText) {
  std::unique_ptr<QVTextGroupLayer> group = RulerGroup();
  std::unique_ptr<QVLayer> made(group->ConvertV4(QVKIND_TEXT_FRAME_V4, 0));
  auto *frame = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  ASSERT_NE(frame, nullptr);
  // One outline and two tails.
  ASSERT_EQ(frame->GetRulerCount(), 3);
  int outlines = 0, tails = 0;
  for (int i = 0; i < frame->GetRulerCount(); ++i) {
    const QVRulerObject *r = frame->GetRulerObject(i);
    if (r->IsTail()) {
      ++tails;
      EXPECT_EQ(r->GetVertexCount(), 3);
      EXPECT_EQ(r->GetTailWidth(), UCLength(2, 2, 600));
    } else {
      ++outlines;
      EXPECT_EQ(r->GetDrawMode(), 3u);
      EXPECT_EQ(r->GetLineWidth(), UCLength(0.5, 2, 600));
    }
  }
  EXPECT_EQ(outlines, 1);
  EXPECT_EQ(tails, 2);
  // The outline goes in first, so object 1 is the first tail, and its point 1 is the (25.4, 50.8)
  // given in millimetres.
  const UCPointD tip = frame->GetRulerObject(1)->GetPoint(1);
  EXPECT_EQ(tip.x, 9600);
  EXPECT_EQ(tip.y, 19200);
  ASSERT_NE(frame->GetFrameTextLayer(), nullptr);
  EXPECT_EQ(frame->GetFrameTextLayer()->GetString(), UCString("old words"));
  EXPECT_EQ(frame->GetFrameTextLayer()->GetOffset(), UCPoint(280, 180));
  EXPECT_EQ(frame->GetFrameTextLayer()->GetMainColor(), 0xFF102030u);
  EXPECT_EQ(frame->GetName(), UCString("old balloon"));
  EXPECT_NE(frame->GetOffscreenImage(), nullptr) << "drawn at the top level";
  EXPECT_FALSE(frame->GetFitRect().IsRectEmpty());
  EXPECT_EQ(frame->GetUserFit(), 0) << "no fitting area: the balloon finds its own";

  // Neither a balloon nor a folder is asked for, so nothing is made.
  EXPECT_EQ(group->ConvertV4(QVKIND_TEXT, 0), nullptr);
}

// The first case is inset by 1 pixel on each side, within the tolerance of 3, so the balloon
// computes its own area. The second starts at 50 and 40, so it is kept and marked as the user's.
TEST_F(Convert, TheFittingAreaIsKeptOnlyWhenVisiblySmaller) {
  struct Case {
    UCRect area, fitting;
    int userFit;
  } cases[] = {
      {UCRect(0, 0, 300, 200), UCRect(1, 1, 299, 199), 0},
      {UCRect(0, 0, 300, 200), UCRect(50, 40, 250, 160), 1},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QVTextGroupLayer> group = RulerGroup();
    group->SetResolution(600);
    group->SetFrameArea(c.area);
    // With 1 the rectangle is stored as given, already counted from the frame's corner.
    group->SetFittingArea(c.fitting, 1);
    std::unique_ptr<QVLayer> made(group->ConvertV4(QVKIND_TEXT_FRAME_V4, 0));
    auto *frame = static_cast<QVTextFrameV4Layer *>(made.get());
    EXPECT_EQ(frame->GetUserFit(), c.userFit) << c.fitting.left;
    if (c.userFit) {
      const UCRectD f = frame->QVLayer::LayerToPage(frame->GetFitRect());
      // The area keeps its 200 x 120 pixels although the balloon's extent differs from the old
      // frame; the margin of 2 takes up halving and rounding.
      EXPECT_NEAR(f.Width(), 200, 2);
      EXPECT_NEAR(f.Height(), 120, 2);
    }
  }
}

TEST_F(Convert, ARasterBalloonGivesRasterFramesAndABackupConvertsNested) {
  auto group = std::make_unique<QVTextGroupLayer>();
  group->SetPageDocument(&page);
  QVLayer *picture = QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0);
  picture->SetPageDocument(&page);
  picture->Create(600, 400, 8, 600, "picture");
  {
    UCVOffscreen *image = picture->GetOffscreenImage();
    // The inner block ends the lock before the group is converted.
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(UCRect(100, 80, 300, 220), 0, 0xFF000000u);
  }
  group->AddLayer(picture);
  std::unique_ptr<QVLayer> made(group->ConvertV4(QVKIND_TEXT_FRAME_V4, 0));
  auto *frame = static_cast<QVTextFrameV4Layer *>(made.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->IsUseRasterFrame(), 1);
  EXPECT_EQ(frame->GetRasterFrameCount(), 1);
  EXPECT_EQ(frame->GetRasterFrames(1).GetSize(), 1) << "the sources copy the frames without a backup";
  ASSERT_EQ(frame->GetRulerCount(), 1) << "a box over the extent";
  EXPECT_EQ(frame->GetRulerObject(0)->GetVertexCount(), 4);

  // A raster group whose backup holds the ruler balloon takes the backup's rulers, zoomed.
  std::unique_ptr<QVTextGroupLayer> backup = RulerGroup();
  // The group keeps its picture and owns the backup from here on. Having raster material itself,
  // it passes over the first route and takes the backup's rulers.
  group->SetBackupTextFrame(backup.release());
  group->SetZoom(2, 1);
  std::unique_ptr<QVLayer> nested(group->ConvertV4(QVKIND_TEXT_FRAME_V4, 0));
  auto *fromBackup = static_cast<QVTextFrameV4Layer *>(nested.get());
  ASSERT_NE(fromBackup, nullptr);
  EXPECT_EQ(fromBackup->IsUseRasterFrame(), 0);
  int outlines = 0;
  // Tails are left out of the count, since those of the backup are carried over beside its
  // outline.
  for (int i = 0; i < fromBackup->GetRulerCount(); ++i) outlines += fromBackup->GetRulerObject(i)->IsTail() ? 0 : 1;
  EXPECT_EQ(outlines, 1);
}

TEST_F(Convert, ATextGroupOfASavedPageConvertsThroughItsPlaceholder) {
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  UCRect written;
  {
    std::unique_ptr<QVTextGroupLayer> group = RulerGroup();
    // The text is drawn before it is measured and saved, so that the area noted here can be
    // compared with the one after reopening.
    group->GetHaveTextLayer()->RefreshTextBitmap();
    written = group->GetHaveTextLayer()->GetTextAreaForPage(0);
    group->SetPaletteIndent(0);
    // Hidden on purpose: a newly built group is visible, so a 0 at the end must have come from the
    // saved layer.
    group->SetVisibility(0);
    page.GetLayerArray()->SimpleInsert(group.release(), -1);
    ASSERT_TRUE(page.OnSaveDocument(&path));
  }
  QVPageDocument opened;
  ASSERT_TRUE(opened.OnOpenDocument(path));
  auto *held = dynamic_cast<QVUnknownLayer *>(opened.GetLayer(opened.GetLayerCount() - 1));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetOrgLayerType(), QVKIND_TEXT_GROUP);
  QVLayerPtrArray out;
  held->ConvertCurrentlyLayer(out);
  ASSERT_EQ(out.GetSize(), 1);
  // The array gives out a bare pointer, and the test takes over its deletion.
  std::unique_ptr<QVLayer> made(out[0]);
  auto *frame = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetRulerCount(), 3);
  EXPECT_EQ(frame->GetFrameTextLayer()->GetString(), UCString("old words"));
  EXPECT_EQ(frame->IsVisibility(), 0) << "the source's visibility";
  EXPECT_EQ(frame->GetPaletteIndent(), 0);
  const UCRect shown = frame->GetFrameTextLayer()->GetTextAreaForPage(0);
  EXPECT_EQ(shown.Width(), written.Width()) << "the words keep their size";
  EXPECT_EQ(shown.Height(), written.Height());
  EXPECT_EQ(shown.left, written.left) << "and their place";
  EXPECT_EQ(shown.top, written.top);
}

// ---- the text folder

class TextFolder : public Convert {
 protected:
  // The page owns both layers, and the members only point at them. The text is drawn at once so
  // that its area can be asked for in the tests.
  TextFolder() {
    text = static_cast<QVTextLayer *>(qvAddLayer(page, QVKIND_TEXT, 8, "words", 1));
    text->SetString("ink");
    text->SetOffset(UCPoint(100, 100));
    text->RefreshTextBitmap();
    folder = static_cast<QVTextFolderLayer *>(qvAddLayer(page, QVKIND_TEXT_FOLDER, 2, "texts"));
    folder->SetOpen(0);
  }
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> Drawn(int resolution = 600) {
    // Keeps the page's proportions: 600 gives 600 x 400 and 300 gives 300 x 200.
    const int w = 600 * resolution / 600, h = 400 * resolution / 600;
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, w, h, resolution),
                                                                    UCVOffscreen::DeleteOffscreen);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, w, h);
    folder->Render(target.get(), nullptr, info);
    return target;
  }
  // Returns the lowest value of one colour channel in the rectangle, with right and bottom
  // excluded. Pixels with an alpha of 0 are skipped, so an area where nothing was drawn gives 255
  // and does not pass for dark.
  static int Darkest(UCVOffscreen *image, const UCRect &r) {
    int least = 255;
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        image->MoveCursor(x, y);
        const unsigned char *p = image->GetCurrentAddress();
        if (p && p[3]) least = std::min<int>(least, p[2]);
      }
    return least;
  }
  QVTextLayer *text = nullptr;
  QVTextFolderLayer *folder = nullptr;
};

TEST_F(TextFolder, ItRendersItsTextsWithItsOpacityAndStaysOrdinary) {
  EXPECT_EQ(folder->GetLayerType(), QVKIND_TEXT_FOLDER);
  folder->SetLayerCategory(7);
  EXPECT_EQ(folder->GetLayerCategory(), 1u);
  const UCRect area = text->GetTextAreaForPage(0);
  auto full = Drawn();
  EXPECT_LT(Darkest(full.get(), area), 40) << "without a view and an output image the members' text shows";
  // 128 of 256 is half, so black ink should come out near the middle of 0 to 255; the limits of 90
  // and 170 leave room for the drawing.
  folder->SetTransparency(128);
  auto half = Drawn();
  const int grey = Darkest(half.get(), area);
  EXPECT_GT(grey, 90);
  EXPECT_LT(grey, 170);
  EXPECT_EQ(text->GetTransparency(), 256) << "the text's own opacity comes back";
}

TEST_F(TextFolder, TheOutputImageOfACoarserTargetIsMergedAtTheBaseResolution) {
  auto *balloon = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &page, 0));
  balloon->SetPageDocument(&page);
  balloon->Create("balloon", 1, 0);
  QVRulerObject *box = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(200, 100), UCPointD(400, 100), UCPointD(400, 300), UCPointD(200, 300)})
    box->AddVertex(UCPointD(p.x * 16, p.y * 16));
  box->SetClosed(1);
  box->SetDrawMode(3);
  box->SetLineWidth(UCLength(6, 0, 600));
  balloon->AddRulerObject(box);
  balloon->RefreshRulerImage();
  balloon->SetPaletteIndent(1);
  // Inserted at the folder's index with an indent of 1, which makes the balloon one of the layers
  // the folder draws.
  page.GetLayerArray()->SimpleInsert(balloon, page.GetLayerArray()->GetIndex(folder));
  // Half the page's resolution, so page positions are halved in the checks: the box from (200,
  // 100) to (400, 300) is expected from (100, 50) to (200, 150).
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(32, 300, 200, 300),
                                                                  UCVOffscreen::DeleteOffscreen);
  folder->InternalRender(target.get());
  UCVOffscreen *out = folder->GetOutputImage();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetWidth(), 300);
  EXPECT_EQ(out->GetResolution(), 300);
  // The outline at (100, 50)-(200, 150) of the coarser image, the text left out.
  auto at = [&](int x, int y) {
    UCVOffscreenAutoLock lock(out, 0);
    out->MoveCursor(x, y);
    const unsigned char *p = out->GetCurrentAddress();
    return p ? int(p[0]) : -1;
  };
  // x = 100 lies on the box's left edge and (150, 100) is its centre.
  EXPECT_LT(at(100, 100), 128) << "the outline";
  EXPECT_GT(at(150, 100), 200) << "the white inside";
  const UCRect words = text->GetTextAreaForPage(0);
  int inked = 0;
  for (int y = words.top / 2; y < words.bottom / 2; ++y)
    for (int x = words.left / 2; x < words.right / 2; ++x) inked += at(x, y) >= 0 && at(x, y) < 128;
  EXPECT_EQ(inked, 0) << "no text in the output image";
}

}  // namespace qvtextgroupconvert_test
