/*
 * Draws simple line art on pages of 300 x 400 pixels, runs the wand on them and checks its
 * answers, the rectangles it reports and single pixels or pixel counts of the target. The wand
 * must gather its references and work rectangle with Execute before a seed fill or an area fill
 * can run, and the fixture's own fill helper does both steps in one call. The fixture keeps the
 * line art and the painted result on separate layers, so a fill does not change what it reads,
 * except where a test makes the line layer the target. Table cases get a new page each, because
 * the paint of one fill would otherwise show up in the checks of the next.
 */
#include "app/tools/selectwand.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/tools/testsupport/filltest.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"

namespace selectwand_test {

using namespace filltest;

// Line art on the current layer "lines" of the page, the result written into "paint".
struct WandPage : InkPage {
  QVLayer *paint = nullptr;
  UCVOffscreen *target = nullptr;
  explicit WandPage(int lineBits = 8, int paintBits = 8) : InkPage(lineBits) {
    paint = qvAddLayer(*p.page, QVKIND_RASTER_V3, paintBits, "paint");
    target = paint->GetOffscreenImage();
    // With flags 0 the current layer is the one reference, so the line art has to be current when
    // a fill starts; with paint current the wand would read its own output layer.
    p.page->SetCurrentLayer(ink);
  }
  // Seed fill at the point, written into paint.
  int FillAt(uint32_t flags, UCPoint at, uint32_t colour, double margin, int expand, UCRect &out) {
    CSelectWand wand(flags);
    // A failed Execute answers -1 and not 0, so a test that expects 0 for a refused seed cannot
    // pass just because the setup failed.
    if (!wand.Execute(nullptr, p.page, paint, nullptr, nullptr, nullptr)) return -1;
    return wand.FillAt(at, colour, 0, margin, expand, 255, out, nullptr, nullptr);
  }
};

TEST(SelectWandExecute, GathersReferencesAndTheirDepth) {
  // The order counts: the code below takes kTone and what follows it as tone layers, and the range
  // kDraft to kDraftRuler as drafts. A new value has to go into the matching range.
  enum Extra { kNone, kHidden, kHalf, kDraft, kDraftOther, kDraftTarget, kDraftRuler, kTone, kToneTarget };
  struct Case {
    const char *name;
    uint32_t flags;
    Extra extra;
    size_t references;
    int depth;  // of the image the engine reads
    int targetTone;
  } cases[] = {
      {"the current layer is read in place", 0, kNone, 1, 8, 0},
      {"1 and 8 bits merge into 16", 0x10, kNone, 2, 16, 0},
      {"a hidden layer is no reference", 0x10, kHidden, 2, 16, 0},
      {"a half-transparent one forces 32", 0x10, kHalf, 3, 32, 0},
      {"a tone layer forces 32", 0x10, kTone, 3, 32, 0},
      {"a tone target is left out", 0x10, kToneTarget, 2, 16, 1},
      {"the target alone", 0x80, kNone, 1, 1, 0},
      {"a draft layer is a reference", 0x10, kDraft, 3, 16, 0},
      {"unless drafts are left out", 0x110, kDraft, 2, 16, 0},
      {"usage 3 is a draft too", 0x110, kDraftOther, 2, 16, 0},
      {"a draft target still counts", 0x110, kDraftTarget, 3, 16, 0},
      {"a draft target alone", 0x180, kDraftTarget, 1, 8, 0},
      {"a ruler of a draft", 0x10, kDraftRuler, 4, 32, 0},
      {"a ruler of a draft is left out", 0x110, kDraftRuler, 2, 16, 0},
  };
  for (const Case &c : cases) {
    // The line layer has 8 bits and paint has 1, which is why merging the two gives depth 16 while
    // the target alone gives 1.
    WandPage page(8, 1);
    QVLayer *target = page.paint;
    if (c.extra != kNone) {
      QVLayer *extra = qvAddLayer(*page.p.page, c.extra >= kTone ? QVKIND_TONE : QVKIND_RASTER_V3, 8, "extra");
      if (c.extra == kHidden) extra->SetVisibility(0);
      if (c.extra == kHalf) extra->SetTransparency(128);
      // Here the extra layer becomes the target and paint stays behind as an ordinary layer. So
      // the tone target case counts ink and paint, and the draft target case counts these two and
      // the draft itself.
      if (c.extra == kToneTarget || c.extra == kDraftTarget) target = extra;
      if (c.extra >= kDraft && c.extra <= kDraftRuler) extra->SetPrintability(c.extra == kDraftOther ? 3 : 2);
      // The ruler raises the count from 3 to 4 and the depth to 32; leaving drafts out drops the
      // ruler together with the draft that holds it. release() gives up the smart pointer's hold,
      // so the image outlives this statement.
      if (c.extra == kDraftRuler)  // a ruler with an image of its own, held by the draft
        qvAddLayer(*page.p.page, QVKIND_RULER, 8, "ruler", 1)->SetOffscreenImage(NewImage(8, 300, 400).release());
    }
    page.p.page->SetCurrentLayer(page.ink);
    CSelectWand wand(c.flags);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, target, nullptr, nullptr, nullptr)) << c.name;
    EXPECT_EQ(c.references, wand.GetReferences().size()) << c.name;
    EXPECT_EQ(c.depth, wand.GetReferenceDepth()) << c.name;
    EXPECT_EQ(c.targetTone, wand.IsTargetTone()) << c.name;
  }
}

TEST(SelectWandExecute, SelectionLimitsTheWorkAndOutsideSeedsAnswerZero) {
  WandPage page;
  page.area->SelectEllipse(nullptr, UCRect(13, 20, 60, 70), SELECT_NEW, 0, 0);
  CSelectWand wand(0);
  ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, page.area, nullptr, nullptr));
  const UCRect work = wand.GetWorkRect();
  // Left and right must lie on byte bounds, so 13 may become 8 and 60 may become 64. Rows need no
  // such rounding, and the top stays at exactly 20.
  EXPECT_EQ(work.left % 8, 0);
  EXPECT_EQ(work.right % 8, 0);
  EXPECT_LE(work.left, 13);
  EXPECT_GE(work.right, 60);
  EXPECT_EQ(work.top, 20);
  UCRect out;
  EXPECT_EQ(0, wand.FillAt(UCPoint(200, 200), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr));
  // A refused seed must not even create a block in the target.
  EXPECT_FALSE(page.target->IsBlockExist());
  // Inside, the fill stays within the ellipse.
  EXPECT_EQ(1, wand.FillAt(UCPoint(36, 45), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr));
  EXPECT_EQ(255, Native(page.target, 36, 45));
  // This pixel is in the ellipse's box but outside its curve: measured from the centre (36.5, 45)
  // with radii 23.5 and 25, the squared distances add up to about 1.76, well over 1. It shows that
  // the selection's shape limits the fill, not just its box.
  EXPECT_EQ(0, Native(page.target, 14, 21));
}

TEST(SelectWandExecute, FrameFolderLimitsTheWork) {
  WandPage page;
  auto *frame = dynamic_cast<QVBitmapLayer *>(qvAddLayer(*page.p.page, QVKIND_FRAME_FOLDER, 2, "frame"));
  ASSERT_NE(frame, nullptr);
  frame->SetFrameArea(UCRect(20, 30, 120, 130));
  // The indent puts paint inside the frame folder that was added after it; without it the frame
  // would not limit the work.
  page.paint->SetPaletteIndent(1);
  page.p.page->SetCurrentLayer(page.ink);
  CSelectWand wand(0);
  ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
  // The frame's sides are kept as they are, 20 and not 16, unlike the byte-rounded sides that a
  // selection gives.
  EXPECT_EQ(UCRect(20, 30, 120, 130), wand.GetWorkRect());
  UCRect out;
  EXPECT_EQ(0, wand.FillAt(UCPoint(200, 200), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr)) << "outside";
  ASSERT_EQ(1, wand.FillAt(UCPoint(50, 50), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr));
  EXPECT_EQ(UCRect(20, 30, 120, 130), out);
  // A selection target takes the current layer's frame, which it has not.
  page.paint->SetPaletteIndent(0);
  CSelectWand selection(0x2);
  ASSERT_EQ(1, selection.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
  EXPECT_EQ(UCRect(0, 0, 300, 400), selection.GetWorkRect());
}

TEST(SelectWandExecute, FolderPreviewStandsForItsMembers) {
  WandPage page;
  QVLayer *member = qvAddLayer(*page.p.page, QVKIND_RASTER_V3, 8, "member", 1);
  auto *folder = dynamic_cast<QVFolderLayer *>(qvAddLayer(*page.p.page, QVKIND_FOLDER, 8, "folder"));
  ASSERT_NE(folder, nullptr);
  // The references must hold exactly one of the two: the member without the preview, the folder
  // with it. Listing both would merge the same drawing twice.
  for (int preview : {0, 1}) {
    folder->SetUsePreview(preview);
    folder->SetOpen(0);
    CSelectWand wand(0x10);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    const auto &refs = wand.GetReferences();
    EXPECT_EQ(preview, std::count(refs.begin(), refs.end(), static_cast<QVLayer *>(folder))) << preview;
    EXPECT_EQ(!preview, std::count(refs.begin(), refs.end(), member)) << preview;
  }
}

// A horizontal vector stroke of the given width (pixels) along row y.
void VectorLine(QVLayer *layer, int y, int width) {
  auto *vector = dynamic_cast<QVVectorV4Layer *>(layer);
  ASSERT_NE(vector, nullptr);
  QVVec4DataBase *store = vector->GetDataBase();
  PEN_HEAD_STRUCT head{};
  head.ratio = 1;
  // Vector coordinates count sixteenths of a pixel, and the added 8 aims at the pixel's centre:
  // row 100 becomes 1608. The width is scaled in the same way, so 20 pixels become 320.
  const UCPoint a(8, y * 16 + 8), b(299 * 16 + 8, y * 16 + 8);
  QVVStroke *s =
      store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&head), width * 16, 0xFF000000, nullptr);
  // The point between is the middle of a and b, so the curve is a straight line. The box is
  // computed once both ends are set and before the search structure gets the stroke, and the
  // drawing comes last because the wand reads pixels.
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  s->RecalcRect();
  vector->GetSearch()->AddStrokeDirect(s);
  vector->DrawOffscreen(UCRect(0, 0, 300, 400), nullptr);
}

TEST(SelectWandExecute, CentreLinesOfVectorLayersAreWalls) {
  // A stroke 20 px wide: by its centre line the fill reaches under the stroke and stops at row 100.
  for (uint32_t centre : {0u, 0x200u}) {
    WandPage page;
    VectorLine(qvAddLayer(*page.p.page, QVKIND_VECTOR_V4, 8, "vector"), 100, 20);
    page.p.page->SetCurrentLayer(page.ink);
    CSelectWand wand(0x10 | centre);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    ASSERT_EQ(1, wand.FillAt(UCPoint(50, 20), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr)) << centre;
    // The stroke covers about rows 91 to 110, so row 95 lies under it and is painted in centre
    // line mode alone. The max turns a negative answer into 0, so both count as unpainted.
    EXPECT_EQ(centre ? 255 : 0, std::max<int64_t>(0, Native(page.target, 50, 95))) << centre;
    EXPECT_NE(255, Native(page.target, 50, 150)) << centre;
    EXPECT_LE(out.bottom, 101) << centre;
  }
}

TEST(SelectWandRegion, FourConnectedAndByMargin) {
  {
    // A one-pixel diagonal line is not crossed.
    WandPage page;
    for (int i = 0; i < 300; ++i) SetNative(page.image, UCRect(i, i, i + 1, i + 1), 255);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(0, UCPoint(5, 100), 0xFF000000u, 10, 0, out));
    int above = 0, below = 0;
    for (int y = 0; y < 400; y += 7)
      for (int x = 0; x < 300; x += 7) {
        // The wall itself is skipped. Of the samples, 1548 lie below the line, on the seed's side,
        // and 903 above it. A fill that also stepped to diagonal neighbours would slip between two
        // wall pixels and paint the upper side.
        if (x == y) continue;
        (x > y ? above : below) += Native(page.target, x, y) == 255;
      }
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 1000);
  }
  // Left half and right half differ by 10 levels; margins in percent.
  struct Case {
    int bits;
    uint32_t left, right;
    double margin;
    uint32_t flags;
    int crosses;
  } cases[] = {
      {8, 90, 100, 3, 0, 0},   {8, 90, 100, 4, 0, 1},
      {32, 0xFF5A5A5A, 0xFF646464, 3, 0, 0},  {32, 0xFF5A5A5A, 0xFF646464, 4, 0, 1},
      {32, 0x00000000, 0x05646464, 3, 0, 1},  // both nearly transparent
      {1, 0, 1, 100, 0, 0},    {2, 3, 2, 100, 0, 0},
      {8, 0, 0, 0, 0x1000, 1},  // region kind: transparent, the blank right half too
  };
  // Ten levels are 3.9 percent of 255: a margin of 3 allows 7.65 levels and stops at the middle, 4
  // allows 10.2 and crosses. At 1 and 2 bits different levels stay apart even at 100 percent.
  for (const Case &c : cases) {
    WandPage page(c.bits);
    SetNative(page.image, UCRect(0, 0, 150, 400), c.left);
    // A right value of 0 is not drawn at all, so that half stays blank as the page was made.
    if (c.right) SetNative(page.image, UCRect(150, 0, 300, 400), c.right);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(c.flags, UCPoint(5, 5), 0xFF000000u, c.margin, 0, out)) << c.bits;
    EXPECT_EQ(c.crosses ? 300 : 150, out.Width()) << c.bits << " " << c.margin;
  }
  {
    // Not contiguous: the right half of the same colour beyond a wall is taken too.
    for (uint32_t flags : {0u, 0x4u}) {
      WandPage page;
      SetNative(page.image, UCRect(140, 0, 160, 400), 255);
      UCRect out;
      ASSERT_EQ(1, page.FillAt(flags, UCPoint(5, 5), 0xFF000000u, 10, 0, out));
      EXPECT_EQ(flags ? 255 : 0, Native(page.target, 200, 200)) << flags;
      EXPECT_EQ(0, Native(page.target, 150, 200)) << flags;
    }
  }
  {
    // A seed on a wall answers 0.
    WandPage page;
    SetNative(page.image, UCRect(0, 0, 10, 10), 255);
    page.image->RectFill(UCRect(20, 0, 300, 400), 0, UCVOffscreen::BYTE8toULCOLORREF(100));
    UCRect out;
    EXPECT_EQ(0, page.FillAt(0x2000, UCPoint(50, 50), 0xFF000000u, 50, 0, out));
  }
}

TEST(SelectWandWrite, PlainWriterPerDepth) {
  struct Case {
    int bits;
    // Colours carry alpha in the high byte and red in the lowest, while before and after use the
    // image's own form, so 0xFF0000FF reads back as 0xFFFF0000 at 32 bits. An 8-bit target keeps
    // the alpha alone, 0xC8 being 200. A 2-bit one stores 3 for black, 2 for white and 0 for alpha
    // 0, which erases.
    uint32_t colour, flags;
    uint32_t before;
    int64_t after;
  } cases[] = {
      {1, 0xFF000000u, 0, 0, 1},          {1, 0x00FFFFFFu, 0, 1, 0},
      {2, 0xFFFFFFFFu, 0, 0, 2},          {2, 0xFF000000u, 0, 0, 3},  {2, 0x00FFFFFFu, 0, 3, 0},
      {8, 0xC8000000u, 0, 0, 200},        {32, 0xFF0000FFu, 0, 0x00FFFFFF, 0xFFFF0000},
      {32, 0xFF0000FFu, 0x2000000, 0x80000000, 0x80FF0000},  {32, 0x00000000u, 0, 0xFF123456, 0},
  };
  for (const Case &c : cases) {
    WandPage page(8, c.bits);
    // This wall splits the page, so the pixel at x 200 has to keep its former value while x 100
    // takes the colour.
    SetNative(page.image, UCRect(150, 0, 152, 400), 255);
    SetNative(page.target, page.target->GetRect(), c.before);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(c.flags, UCPoint(5, 5), c.colour, 10, 0, out)) << c.bits;
    EXPECT_EQ(c.after, Native(page.target, 100, 100)) << c.bits << " " << std::hex << c.colour;
    EXPECT_EQ(c.before, Native(page.target, 200, 100)) << c.bits;
  }
}

TEST(SelectWandGrowth, EvenAndTowardsDarker) {
  {
    WandPage page;
    page.image->RectFill(page.image->GetRect(), 0, UCVOffscreen::BYTE8toULCOLORREF(255));
    SetNative(page.image, UCRect(100, 100, 101, 101), 0);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(0, UCPoint(100, 100), 0xFF000000u, 0, 3, out));
    // One pixel grown by 3 on each side gives 7 x 7 = 49. The wider window shows that nothing was
    // painted beyond that, the exact one that the 49 pixels form the square from 97 to 103.
    EXPECT_EQ(49, Count(page.target, UCRect(90, 90, 110, 110), 255));
    EXPECT_EQ(49, Count(page.target, UCRect(97, 97, 104, 104), 255));
  }
  {
    // An anti-aliased vertical line: growth stops at its darkest column.
    WandPage page;
    const int line[] = {64, 128, 255, 128, 64};
    for (int i = 0; i < 5; ++i) SetNative(page.image, UCRect(100 + i, 0, 101 + i, 400), uint32_t(line[i]));
    UCRect out;
    // The fill itself ends at column 99, and growth by 10 would reach column 109. It climbs over
    // 64 and 128 to the 255 at column 102 and stops there, as the next column is lighter.
    ASSERT_EQ(1, page.FillAt(0x800000, UCPoint(5, 5), 0xFF000000u, 0, 10, out));
    EXPECT_EQ(255, Native(page.target, 102, 50));
    EXPECT_EQ(0, Native(page.target, 103, 50));
    EXPECT_EQ(0, Native(page.target, 200, 50));
  }
}

TEST(SelectWandWrite, CoverageAndSmoothWriters) {
  {
    // Anti-aliasing with growth goes through the coverage image and the edge smoother.
    WandPage page;
    SetNative(page.image, UCRect(150, 0, 300, 400), 255);
    UCRect out;
    // The fill ends at column 149 and growth by 2 carries it to 151. The edge is straight, so
    // smoothing must leave it hard: full at 151 and empty at 152.
    ASSERT_EQ(1, page.FillAt(0x1000000, UCPoint(5, 5), 0xFF000000u, 10, 2, out));
    EXPECT_EQ(255, Native(page.target, 151, 9));
    EXPECT_EQ(0, Native(page.target, 152, 9));
  }
  {
    // A wall that steps one pixel right every 8 rows: the smoothed coverage leaves in-between values
    // along the fill's staircase edge, none away from it.
    WandPage page;
    for (int y = 0; y < 400; ++y) SetNative(page.image, UCRect(150 + y / 8, y, 300, y + 1), 255);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(0x1000000, UCPoint(5, 5), 0xFF000000u, 10, 2, out));
    int soft = 0;
    for (int y = 8; y < 390; ++y)
      for (int x = 140; x < 210; ++x) {
        const int64_t v = Native(page.target, x, y);
        soft += v > 0 && v < 255;
      }
    // The 382 rows hold 47 steps, so more than 300 soft pixels means over six for each step: the
    // smoothing has to work along the edge and not just at the corners.
    EXPECT_GT(soft, 300);
    EXPECT_EQ(255, Native(page.target, 100, 200));
    EXPECT_EQ(0, Native(page.target, 250, 200));
  }
  {
    // Without growth the smooth writer softens a band outside (low margin) or the inner edge (high margin).
    struct Case {
      double margin;
      int x;
      int64_t value;
    } cases[] = {{50, 149, 255}, {50, 150, 110}, {50, 151, 0}, {80, 148, 255}, {80, 149, 67}, {80, 150, 0}};
    for (const Case &c : cases) {
      WandPage page;
      // At margin 50 column 149 is blank and the wall of 200 starts at 150, so the soft pixel is
      // 150, outside the region. At margin 80 column 149 has level 150, still under 80 percent of
      // 255 (204), so the region takes it in and it becomes the soft inner edge.
      SetNative(page.image, UCRect(149, 0, 150, 400), c.margin >= 80 ? 150 : 0);
      SetNative(page.image, UCRect(150, 0, 300, 400), 200 + 55 * (c.margin >= 80));
      UCRect out;
      ASSERT_EQ(1, page.FillAt(0x1000000, UCPoint(5, 5), 0xFF000000u, c.margin, 0, out));
      EXPECT_EQ(c.value, Native(page.target, c.x, 9)) << c.margin << " " << c.x;
    }
  }
  {
    // Keeping alpha holds on the soft edge too.
    WandPage page(8, 32);
    SetNative(page.image, UCRect(150, 0, 300, 400), 200);
    SetNative(page.target, page.target->GetRect(), 0x80000000);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(0x3000000, UCPoint(5, 5), 0xFF0000FFu, 50, 0, out));
    EXPECT_EQ(0x80FF0000, Native(page.target, 100, 9));
    // Column 150 is the soft pixel at margin 50. Its partial coverage may change the colour, but
    // the alpha has to stay at 0x80.
    EXPECT_EQ(0x80, Native(page.target, 150, 9) >> 24);
    EXPECT_NE(0, Native(page.target, 150, 9) & 0xFF0000) << "the soft edge is written";
  }
}

TEST(SelectWandArea, ClosedAreaModes) {
  struct Case {
    const char *name;
    uint32_t flags;
    int64_t inside, ring, outside;
  } cases[] = {
      {"edge fill", 0, 0, 0, 255},
      {"transparent areas", 0x1000, 255, 0, 0},
      {"drawn areas", 0x2000, 0, 255, 0},
      {"silhouette", 0x200000, 255, 255, 0},
      {"two passes", 0x100000, 255, 255, 0},
  };
  for (const Case &c : cases) {
    WandPage page;
    page.image->RectFill(UCRect(50, 50, 150, 150), 0, UCVOffscreen::BYTE8toULCOLORREF(255));
    // Clearing the inside leaves a ring 2 pixels wide, with columns 50 and 51 as its left side.
    page.image->RectFill(UCRect(52, 52, 148, 148), 1, 0);
    CSelectWand wand(c.flags | 3);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    ASSERT_EQ(1, wand.FillArea(nullptr, UCRect(0, 0, 300, 400), 0xFF000000u, 0, 0, 0, 255, out)) << c.name;
    // The three probes tell the modes apart. The edge fill comes in from the border and stops at
    // the ring, so it paints the outside alone. In the other modes the outside is left out because
    // it touches the border, and the flags decide between the inside, the ring or both.
    EXPECT_EQ(c.inside, Native(page.target, 100, 100)) << c.name;
    EXPECT_EQ(c.ring, Native(page.target, 51, 100)) << c.name;
    EXPECT_EQ(c.outside, Native(page.target, 10, 10)) << c.name;
  }
}

TEST(SelectWandArea, SmallAreasAtTheirLargestSize) {
  // Drawn blobs of 5 x 5, 6 x 6 and 7 x 3, a 3 x 3 speck inside a closed ring, a 2 x 2 blob on the page
  // border; the work starts at x 16, so the centres and the out rectangle must be moved back.
  const UCRect five(20, 20, 25, 25), six(60, 20, 66, 26), wide(100, 20, 107, 23), speck(99, 99, 102, 102),
      border(200, 398, 202, 400);
  const auto draw = [&](WandPage &page) {
    for (const UCRect &r : {five, six, wide, speck, border})
      page.image->RectFill(r, 0, UCVOffscreen::BYTE8toULCOLORREF(255));
    // The ring is drawn as four bars because filling a square and clearing its inside would wipe
    // out the speck drawn just before.
    SetNative(page.image, UCRect(50, 50, 150, 52), 255);
    SetNative(page.image, UCRect(50, 148, 150, 150), 255);
    SetNative(page.image, UCRect(50, 50, 52, 150), 255);
    SetNative(page.image, UCRect(148, 50, 150, 150), 255);
  };
  const auto centre = [](const UCRect &r) { return UCPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  struct Case {
    // The limit applies to width and height separately: the 7 x 3 blob fails at 6 although its 21
    // pixels are fewer than the 36 of the 6 x 6 one. At 2 the 2 x 2 blob would fit, but it touches
    // the page border and so is not closed.
    int largest;
    std::vector<UCRect> kept;
  } cases[] = {
      {2, {}},
      {5, {five, speck}},
      {6, {five, six, speck}},
      {7, {five, six, wide, speck}},
  };
  for (const Case &c : cases) {
    for (const bool withList : {true, false}) {
      WandPage page;
      draw(page);
      CSelectWand wand(0x2003);
      ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
      // The entry put in beforehand must still be there afterwards, which shows that centres are
      // appended and the list is not cleared. The comparison below also fixes their order.
      std::vector<UCPoint> centres{UCPoint(-1, -1)};
      UCRect out;
      const int answer = wand.FillSmallAreas(nullptr, UCRect(16, 0, 300, 400), 0xFF000000u, c.largest, out,
                                             withList ? &centres : nullptr);
      EXPECT_EQ(c.kept.empty() ? 0 : 1, answer) << c.largest;
      // The box starts empty and grows over the kept blobs; when none is kept, the out rectangle
      // has to be empty too.
      UCRect box;
      std::vector<UCPoint> expected{UCPoint(-1, -1)};
      for (const UCRect &r : c.kept) {
        box |= r;
        expected.push_back(centre(r));
      }
      EXPECT_EQ(box, out) << c.largest;
      if (withList) {
        EXPECT_EQ(expected, centres) << c.largest;
      }
      for (const UCRect &r : {five, six, wide, speck, border}) {
        const bool kept = std::find(c.kept.begin(), c.kept.end(), r) != c.kept.end();
        EXPECT_EQ(kept ? r.Width() * r.Height() : 0, Count(page.target, r, 255)) << c.largest << " " << r.left;
      }
      EXPECT_EQ(0, Count(page.target, UCRect(50, 50, 52, 150), 255)) << "the ring is too large";
    }
  }
  {
    // Only the closed areas inside the area image count.
    WandPage page;
    draw(page);
    Image areaImage = NewImage(1, 300, 400);
    // The area covers columns 0 to 49, so of the blobs that fit the limit of 7 only the one at x
    // 20 to 24 lies inside it.
    SetNative(areaImage.get(), UCRect(0, 0, 50, 400), 1);
    CSelectWand wand(0x2003);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    ASSERT_EQ(1, wand.FillSmallAreas(areaImage.get(), UCRect(0, 0, 300, 400), 0xFF000000u, 7, out, nullptr));
    EXPECT_EQ(five, out);
  }
  {
    // As the line-art filter uses it: small blobs of the layer itself are erased.
    WandPage page;
    draw(page);
    UCRect out;
    CSelectWand noKind(0x80);  // without a kind nothing tells a closed area from the rest
    ASSERT_EQ(1, noKind.Execute(nullptr, page.p.page, page.ink, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, noKind.FillSmallAreas(nullptr, UCRect(0, 0, 300, 400), 0x00FFFFFFu, 5, out, nullptr));
    // The refused run must leave the blob in place, since the next wand works on the same page and
    // has to find it there.
    EXPECT_EQ(five.Width() * five.Height(), Count(page.image, five, 255));
    CSelectWand wand(0x2080);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.ink, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, wand.FillSmallAreas(nullptr, UCRect(0, 0, 300, 400), 0x00FFFFFFu, 5, out, nullptr));
    EXPECT_EQ(0, Count(page.image, five, 255));
    EXPECT_EQ(six.Width() * six.Height(), Count(page.image, six, 255));
    EXPECT_EQ(0, Count(page.image, speck, 255));
  }
}

// A ring of 2-pixel lines round (52, 52)-(148, 148) with an opening of 4 pixels in its right side.
void DrawRing(WandPage &page, bool open = true) {
  page.image->RectFill(UCRect(50, 50, 150, 150), 0, UCVOffscreen::BYTE8toULCOLORREF(255));
  page.image->RectFill(UCRect(52, 52, 148, 148), 1, 0);
  // The opening takes rows 98 to 101 out of columns 148 and 149. The clearing above wipes the
  // whole inside, so a test that draws within the ring has to do so after this call.
  if (open) page.image->RectFill(UCRect(148, 98, 150, 102), 1, 0);
}

TEST(SelectWandRegion, GapClosing) {
  struct Case {
    int gap;
    uint32_t flags;
    UCPoint seed;
    int64_t inside, nearLine, outside;
  } cases[] = {
      {8, 0, {100, 100}, 255, 255, 0},
      {2, 0, {100, 100}, 255, 255, 255},
      {0, 0, {100, 100}, 255, 255, 255},
      {8, 0x4000000, {100, 100}, 255, 255, 0},
      {8, 0x4000000, {53, 100}, 255, 255, 0},  // a seed one pixel off the line still starts
      {2, 0x4000000, {100, 100}, 255, 255, 255},
  };
  for (const Case &c : cases) {
    WandPage page;
    DrawRing(page);
    CSelectWand wand(c.flags);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    // The opening is 4 pixels high, so a gap of 8 closes it and a gap of 2 lets the fill run out.
    // Closing it must not cost the region its rim: the corner and the pixel beside the right line
    // are still painted.
    ASSERT_EQ(1, wand.FillAt(c.seed, 0xFF000000u, c.gap, 10, 0, 255, out, nullptr, nullptr)) << c.gap;
    EXPECT_EQ(c.inside, Native(page.target, 100, 100)) << c.gap << " " << c.flags;
    EXPECT_EQ(c.nearLine, Native(page.target, 52, 52)) << c.gap << " reaches the corner";
    EXPECT_EQ(c.nearLine, Native(page.target, 147, 120)) << c.gap;
    EXPECT_EQ(c.outside, Native(page.target, 10, 10)) << c.gap;
    EXPECT_EQ(c.outside, Native(page.target, 151, 100)) << c.gap << " beyond the opening";
    if (c.flags && c.gap == 8) {
      // Soaking seals the opening with a segment of one pixel, painted across it.
      int sealed = 0;
      // The seal may lie in either column of the 2-pixel wall, so both are tried for four painted
      // rows.
      for (int x = 148; x < 150; ++x) sealed += Count(page.target, UCRect(x, 98, x + 1, 102), 255) == 4;
      EXPECT_GE(sealed, 1);
    }
  }
}

TEST(SelectWandRegion, GapClosingTakesInSmallPockets) {
  // Inside the closed ring, boxes of 1-pixel walls open by 3 pixels on their left: a pocket of 18 x 18 is
  // at most 8 g g pixels for g = 8 and is taken in, one of 30 x 30 is not.
  struct Case {
    // The walls take one pixel on each side: 20 leaves 18 x 18 = 324 pixels, under the bound of 8
    // x 8 x 8 = 512, while 32 leaves 30 x 30 = 900.
    int side;
    int64_t inside;
  } cases[] = {{20, 255}, {32, 0}};
  for (const Case &c : cases) {
    WandPage page;
    DrawRing(page, false);
    const int l = 90, t = 90, r = l + c.side, b = t + c.side;
    page.image->RectFill(UCRect(l, t, r, b), 0, UCVOffscreen::BYTE8toULCOLORREF(255));
    page.image->RectFill(UCRect(l + 1, t + 1, r - 1, b - 1), 1, 0);
    page.image->RectFill(UCRect(l, t + c.side / 2 - 1, l + 1, t + c.side / 2 + 2), 1, 0);
    CSelectWand wand(0);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    ASSERT_EQ(1, wand.FillAt(UCPoint(60, 60), 0xFF000000u, 8, 10, 0, 255, out, nullptr, nullptr));
    EXPECT_EQ(c.inside, Native(page.target, r - 3, b - 3)) << c.side;
  }
}

TEST(SelectWandArea, GapClosingInClosedAreaModes) {
  // The open ring is a closed area only once its opening is closed.
  struct Case {
    uint32_t flags;
    int gap;
    int64_t inside;
  } cases[] = {{0x1000, 8, 255}, {0x1000, 0, 0}, {0x200000, 8, 255}, {0x200000, 0, 0}, {0x100000, 8, 255}};
  for (const Case &c : cases) {
    WandPage page;
    DrawRing(page);
    CSelectWand wand(c.flags | 3);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr));
    UCRect out;
    // The answer is not checked, because without gap closing there may be no closed area to write;
    // the pixels decide.
    wand.FillArea(nullptr, UCRect(0, 0, 300, 400), 0xFF000000u, c.gap, 0, 0, 255, out);
    const auto painted = [&](int x, int y) { return std::max<int64_t>(0, Native(page.target, x, y)); };
    EXPECT_EQ(c.inside, painted(100, 100)) << std::hex << c.flags << std::dec << " " << c.gap;
    EXPECT_EQ(c.inside, painted(60, 140)) << std::hex << c.flags << std::dec << " " << c.gap;
    EXPECT_EQ(0, painted(10, 10)) << std::hex << c.flags;
  }
}

TEST(SelectWandGrowth, NegativeGrowthShrinks) {
  {
    WandPage page;
    DrawRing(page, false);
    UCRect out;
    ASSERT_EQ(1, page.FillAt(0, UCPoint(100, 100), 0xFF000000u, 10, -3, out));
    // The inside of the ring is 96 pixels wide, and 3 off each side leaves 90, from 55 to 144.
    // Counting in the wider window as well rules out paint elsewhere.
    EXPECT_EQ(90 * 90, Count(page.target, UCRect(40, 40, 160, 160), 255));
    EXPECT_EQ(90 * 90, Count(page.target, UCRect(55, 55, 145, 145), 255));
  }
  {
    // Shrunk to nothing: nothing is written.
    WandPage page;
    page.image->RectFill(UCRect(50, 50, 60, 60), 0, UCVOffscreen::BYTE8toULCOLORREF(255));
    page.image->RectFill(UCRect(52, 52, 56, 56), 1, 0);
    UCRect out;
    // The hole is 4 x 4, so taking 3 off each side leaves nothing.
    EXPECT_EQ(0, page.FillAt(0, UCPoint(53, 53), 0xFF000000u, 10, -3, out));
    EXPECT_FALSE(page.target->IsBlockExist());
  }
}

TEST(SelectWandRegion, WallsAcrossBytesAndBlocksPerDepth) {
  // A rectangle selection from x = 13 puts the second block's walls off the bitmap's bytes; a wall column at
  // 258 stops the fill there at every reference depth.
  struct Case {
    int bits;
    uint32_t wall;
  } cases[] = {{1, 1}, {2, 3}, {2, 2}, {8, 255}, {32, 0xFF000000}};
  for (const Case &c : cases) {
    WandPage page(c.bits);
    SetNative(page.image, UCRect(258, 0, 259, 400), c.wall);
    SetNative(page.image, UCRect(20, 0, 21, 30), c.wall);
    page.area->SelectRect(nullptr, UCRect(13, 5, 290, 395), SELECT_NEW, 0, 0);
    CSelectWand wand(0);
    ASSERT_EQ(1, wand.Execute(nullptr, page.p.page, page.paint, page.area, nullptr, nullptr)) << c.bits;
    UCRect out;
    ASSERT_EQ(1, wand.FillAt(UCPoint(100, 100), 0xFF000000u, 0, 10, 0, 255, out, nullptr, nullptr)) << c.bits;
    EXPECT_EQ(UCRect(13, 5, 258, 395), out) << c.bits;
    // The box is 258 - 13 = 245 wide and 395 - 5 = 390 high. The short wall at column 20 ends at
    // row 29, so 25 of its rows lie within the selection and are missing from the count.
    EXPECT_EQ(245 * 390 - 25, Count(page.target, UCRect(0, 0, 300, 400), 255)) << c.bits;
    EXPECT_EQ(255, Native(page.target, 257, 300)) << c.bits;
    EXPECT_EQ(0, Native(page.target, 258, 300)) << c.bits;
    EXPECT_EQ(0, Native(page.target, 20, 10)) << c.bits;
    EXPECT_EQ(255, Native(page.target, 21, 10)) << c.bits;
  }
}

int stopNow() { return UCAbort::kStop; }

TEST(SelectWand, AnAbortLeavesTheTargetAsItWas) {
  WandPage page(8, 32);
  SetNative(page.target, UCRect(0, 0, 300, 10), 0xFF123456);
  // The callback asks for a stop whenever it is polled. It is static state shared with the other
  // tests, so it has to be taken out again.
  UCAbort::SetCallback(stopNow);
  UCRect out;
  const int seed = page.FillAt(0, UCPoint(5, 50), 0xFF0000FFu, 10, 0, out);
  CSelectWand wand(0x1000 | 3);
  wand.Execute(nullptr, page.p.page, page.paint, nullptr, nullptr, nullptr);
  const int area = wand.FillArea(nullptr, UCRect(0, 0, 300, 400), 0xFF000000u, 0, 0, 0, 255, out);
  // The answers are stored first and checked after this reset: an ASSERT placed before it could
  // leave the test early with the callback still set.
  UCAbort::SetCallback(nullptr);
  EXPECT_EQ(0, seed);
  EXPECT_EQ(0, area);
  EXPECT_EQ(3000, Count(page.target, UCRect(0, 0, 300, 10), 0xFF123456));
  // The strip drawn beforehand covers just the first ten rows, so this block would exist only if a
  // stopped fill had made it.
  EXPECT_FALSE(page.target->GetBlockExist(2)) << "no block was made";
}

}  // namespace selectwand_test
