/*
 * Checks the page selection by running its operations on a real page and reading the mask pixels,
 * bounds, state word and events back. A fixture couples a 300 x 300 page with a selection whose
 * event and arrow-key hooks are replaced, and a test environment sets up the virtual memory before
 * the first test. The tests are mostly tables of cases, and a case that must not inherit an
 * earlier selection builds its own fixture. Many rectangles straddle 256, where image blocks end,
 * so that code working block by block is exercised on both sides of the edge.
 */
#include "app/view/selectarea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/view/selectmaskops.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

class MaskMemory : public ::testing::Environment {
 public:
  // The check lets this share a program with other tests that may have created the memory already;
  // without it a second Create could follow the first.
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// The variable exists so that the registration runs during static initialisation, before main
// starts the tests. googletest takes ownership of the environment, so nothing here deletes it.
const auto *const kMaskMemory = ::testing::AddGlobalTestEnvironment(new MaskMemory);

// Overrides the two virtual hooks that reach outside the selection: state events are counted
// instead of going through the application, and the arrow-key move comes from the test instead of
// the modifier keys held at the moment.
class CountingArea : public CSelectArea {
 public:
  using CSelectArea::CSelectArea;
  // Set to 0 by a test after its preparation, so that the number covers just the change under
  // test.
  int events = 0;
  UCPoint keyMove;

 protected:
  void FireStateEvent() override { ++events; }
  // Answers 1 even when keyMove is (0, 0), so MoveByKey also meets a key that is handled but has
  // no distance.
  int KeyOffset(int, UCPoint &offset) override {
    offset = keyMove;
    return 1;
  }
};

// A 300 x 300 page (blocks end at 256) with its selection.
struct Sel {
  // Must stay declared before area: area's initialiser reads page.handler, and members are
  // destroyed in reverse order, so the selection goes while its page still exists.
  TestPage page{300, 300};
  CountingArea area{page.handler};
  // EXPECT and not ASSERT, because the fatal macros return from the enclosing function with a
  // value expression that a constructor does not allow.
  explicit Sel(int bits = 1) { EXPECT_TRUE(area.CreateMaskLayers(bits)); }
  UCRect Bounds() {
    UCRect r;
    area.GetRect(r, 0);
    return r;
  }
  // Reads one mask pixel as 0 to 255 whatever the mask depth; the lock lasts until the value has
  // been computed.
  int At(int x, int y) {
    UCVOffscreen *img = area.GetOffscreen(0);
    UCVOffscreenAutoLock lock(img, 0);
    return selectMaskValue(img, x, y);
  }
  // Counts pixels that are not 0, so in an 8-bit mask a partly selected pixel counts as much as a
  // full one.
  int Count() {
    std::vector<uint8_t> v;
    readSelectMask(area.GetOffscreen(0), area.GetOffscreen(0)->GetRect(), v);
    int n = 0;
    for (uint8_t x : v) n += x != 0;
    return n;
  }
  void Rect(const UCRect &r, int mode = SELECT_NEW) { area.SelectRect(&page.view, r, mode, 0, 0); }
};

TEST(SelectArea, StatesOfRectangleModes) {
  struct Case {
    const char *name;
    int mode;
    bool before;  // a selection (50, 50, 150, 150) first
    UCRect rect;
    int state;
    UCRect bounds;
  };
  // The state tells how a selection came about, not what it looks like: subtracting (100, 0, 300,
  // 300) leaves a plain 50 x 100 rectangle, yet the state is SHAPE. Intersecting while nothing is
  // selected acts like a new selection, hence RECT in that case.
  const Case cases[] = {
      {"new", SELECT_NEW, true, UCRect(240, 240, 280, 290), SELECTAREA_RECT, UCRect(240, 240, 280, 290)},
      {"add", SELECT_ADD, true, UCRect(100, 100, 270, 270), SELECTAREA_SHAPE, UCRect(50, 50, 270, 270)},
      {"subtract part", SELECT_SUBTRACT, true, UCRect(100, 0, 300, 300), SELECTAREA_SHAPE, UCRect(50, 50, 100, 150)},
      {"subtract all", SELECT_SUBTRACT, true, UCRect(0, 0, 300, 300), SELECTAREA_NONE, UCRect()},
      {"intersect", SELECT_INTERSECT, true, UCRect(100, 120, 260, 260), SELECTAREA_SHAPE, UCRect(100, 120, 150, 150)},
      {"intersect apart", SELECT_INTERSECT, true, UCRect(200, 200, 260, 260), SELECTAREA_NONE, UCRect()},
      {"intersect empty", SELECT_INTERSECT, false, UCRect(20, 30, 270, 280), SELECTAREA_RECT,
       UCRect(20, 30, 270, 280)},
      // The bounds of a rectangle beyond the image stay inside it.
      {"beyond the image", SELECT_NEW, false, UCRect(-20, 250, 400, 500), SELECTAREA_RECT, UCRect(0, 250, 300, 300)},
  };
  for (const Case &c : cases) {
    Sel s;
    if (c.before) s.Rect(UCRect(50, 50, 150, 150));
    s.area.events = 0;
    s.Rect(c.rect, c.mode);
    EXPECT_EQ(s.area.GetState(), uint32_t(c.state)) << c.name;
    EXPECT_EQ(s.Bounds(), c.bounds) << c.name;
    // A lower limit, since a mode may pass through more than one state change on its way.
    EXPECT_GE(s.area.events, 1) << c.name;
    const int area = s.Bounds().Width() * s.Bounds().Height();
    // The added rectangles overlap in 50 x 50 pixels, so 10000 + 28900 - 2500 = 36400 are
    // selected, fewer than the bounds hold. The other results fill their bounds, and an empty
    // result gives 0 for both.
    EXPECT_EQ(s.Count(), c.mode == SELECT_ADD ? 100 * 100 + 170 * 170 - 50 * 50 : area) << c.name;
  }
}

TEST(SelectArea, SelectAllMoveShapesAndRectangularity) {
  {
    Sel s;
    s.area.SelectAll(&s.page.view);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_ALL));
    EXPECT_EQ(s.Bounds(), UCRect(0, 0, 300, 300));
    s.area.events = 0;
    // Once shifted, the selection no longer stands for the whole page, so ALL has to fall back to
    // RECT, with a single event.
    s.area.MoveBy(6, 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_RECT));
    EXPECT_EQ(s.area.events, 1);
    // Inverting the whole page leaves nothing.
    Sel t;
    t.area.SelectAll(&t.page.view);
    t.area.events = 0;
    t.area.Invert(&t.page.view, 1);
    EXPECT_EQ(t.area.GetState(), uint32_t(SELECTAREA_NONE));
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.area.events, 1);
  }
  {
    // With a target frame the frame's area is selected, as a rectangle.
    Sel s;
    QVLayer *frame = s.page.Add(QVKIND_RASTER_V3);
    dynamic_cast<QVBitmapLayer *>(frame)->SetFrameArea(UCRect(20, 40, 120, 290));
    s.page.view.SetTargetLayer(frame);
    s.area.SelectAll(&s.page.view);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_RECT));
    EXPECT_EQ(s.Bounds(), UCRect(20, 40, 120, 290));
    s.page.view.SetTargetLayer(nullptr);
  }
  {
    Sel s;
    s.area.SelectEllipse(&s.page.view, UCRect(200, 200, 300, 300), SELECT_NEW, 0, 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE));
    EXPECT_EQ(s.At(250, 250), 255);
    // The circle has its centre at (250, 250) and radius 50. This pixel is inside the bounding
    // rectangle but about 69 away from the centre, so a filled rectangle would fail here.
    EXPECT_EQ(s.At(201, 201), 0);
    EXPECT_EQ(s.area.CheckRectangular(), 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE));
    // Subtracting the identical ellipse must hit exactly the same pixels; one left over would keep
    // the state at SHAPE.
    s.area.SelectEllipse(&s.page.view, UCRect(200, 200, 300, 300), SELECT_SUBTRACT, 0, 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_NONE));
  }
  {
    // A polygon that is a rectangle across a block edge is promoted by the test.
    Sel s;
    const double square[] = {240, 230, 280, 230, 280, 270, 240, 270};
    s.area.SelectPolygon(&s.page.view, square, 4, SELECT_NEW, 1, 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE));
    s.area.events = 0;
    // The corners are whole numbers, so the polygon fills 40 x 40 pixels without gaps. The test
    // has to find that across the edge at 256 in both directions, then change the state and report
    // it once.
    EXPECT_EQ(s.area.CheckRectangular(), 1);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_RECT));
    EXPECT_EQ(s.area.events, 1);
    // A soft polygon makes the mask 8 bits deep and stays a shape.
    s.area.SelectPolygon(&s.page.view, square, 4, SELECT_NEW, 2, 0);
    EXPECT_EQ(s.area.GetOffscreen(0)->GetBitCount(), 8);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE));
    EXPECT_EQ(s.At(260, 250), 255);
  }
}

TEST(SelectArea, GrowAndShrinkByCornerType) {
  // A rectangle across the block edge grown by 10.
  struct Case {
    int corner;
    int corner0;  // the pixel just off the corner diagonally, (99 - 7, 99 - 7)
    int count;
  };
  const int w = 100, h = 80, n = 10;
  // Square corners give 120 x 100 = 12000 pixels. Cut corners lose 10 * 11 / 2 = 55 pixels at each
  // of four corners, leaving 11780. The -1 marks the round type, for which no count is checked.
  const Case cases[] = {
      {0, 255, (w + 2 * n) * (h + 2 * n)},
      {1, 0, (w + 2 * n) * (h + 2 * n) - 4 * (n * (n + 1) / 2)},
      {2, 0, -1},
  };
  for (const Case &c : cases) {
    Sel s;
    s.Rect(UCRect(200, 200, 200 + w, 200 + h));
    s.area.Grow(n, c.corner, 0);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE)) << c.corner;
    // The image edge at 300 cuts the growth on the right.
    EXPECT_EQ(s.Bounds(), UCRect(190, 190, 300, 290)) << c.corner;
    EXPECT_EQ(s.At(190, 250), 255);
    EXPECT_EQ(s.At(250, 289), 255);
    // This pixel is 8 columns and 8 rows off the corner pixel (200, 200). The cut type reaches
    // pixels whose two distances add up to at most 10, and 16 is too far; the round type reaches
    // about 10, and the diagonal is 11.3.
    EXPECT_EQ(s.At(192, 192), c.corner0) << c.corner;
    if (c.corner == 2) {
      // 6 and 6 off the corner is a distance of 8.5, within the radius of 10. The next pixel, 9
      // and 8 off, is at about 12 and stays out.
      EXPECT_EQ(s.At(194, 194), 255) << "inside the quarter disc";
      EXPECT_EQ(s.At(191, 192), 0);
    }
  }
  // On a flat buffer without an edge: the counts.
  for (const Case &c : cases) {
    if (c.count < 0) continue;
    // A margin of 20 on every side is wider than the growth of 10, so the buffer's edge cannot cut
    // the counts as the image edge does above.
    const int W = w + 40, H = h + 40;
    std::vector<uint8_t> v(W * H, 0);
    for (int y = 20; y < 20 + h; ++y)
      for (int x = 20; x < 20 + w; ++x) v[y * W + x] = 255;
    growSelectValues(v, W, H, n, c.corner, 0);
    int count = 0;
    for (uint8_t x : v) count += x != 0;
    EXPECT_EQ(count, c.count) << c.corner;
  }
  // A 20-pixel square reduced by 5 keeps its middle 10 x 10 in every type; one at the image edge
  // loses 5 pixels there too.
  for (int corner = 0; corner <= 2; ++corner) {
    Sel s;
    s.Rect(UCRect(250, 100, 270, 120));
    s.area.Grow(-5, corner, 0);
    EXPECT_EQ(s.Bounds(), UCRect(255, 105, 265, 115)) << corner;
    EXPECT_EQ(s.Count(), 100) << corner;
    Sel e;
    e.Rect(UCRect(280, 0, 300, 20));
    e.area.Grow(-5, corner, 0);
    EXPECT_EQ(e.Bounds(), UCRect(285, 5, 295, 15)) << corner;
    // The remaining 10 x 10 square loses 5 pixels from each side and nothing is left, so the state
    // must return to NONE instead of staying SHAPE with empty bounds.
    e.area.Grow(-5, corner, 0);
    EXPECT_EQ(e.area.GetState(), uint32_t(SELECTAREA_NONE)) << corner;
  }
}

TEST(SelectArea, ColoursOfEightAndThirtyTwoBitLayers) {
  {
    Sel s;
    QVLayer *gray = s.page.Add(QVKIND_BITMAP, -1, 0, 8);
    UCVOffscreen *img = gray->GetOffscreenImage();
    img->RectFill(UCRect(0, 0, 256, 256), 0, UCVOffscreen::BYTE8toULCOLORREF(128));  // the first block
    img->RectFill(UCRect(10, 10, 20, 20), 0, UCVOffscreen::BYTE8toULCOLORREF(129));
    // Tolerance 0 selects only the listed value.
    const uint32_t mid = 0x80000000u;
    // For an 8-bit layer the listed colour carries the value in its top byte, so 0x80000000 means
    // 128. The square of 129 drops out: 65536 - 100 pixels.
    s.area.SelectColors(&s.page.view, gray, &mid, 1, 0, SELECT_NEW);
    EXPECT_EQ(s.Count(), 256 * 256 - 100);
    EXPECT_EQ(s.At(15, 15), 0);
    // The missing blocks count as transparent.
    const uint32_t clear = 0;
    s.area.SelectColors(&s.page.view, gray, &clear, 1, 0, SELECT_NEW);
    EXPECT_EQ(s.Count(), 300 * 300 - 256 * 256);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_SHAPE));
    // Intersect keeps the pixels that match: none of them is 0x81.
    const uint32_t other = 0x81000000u;
    // The selection held at this point is the area outside the first block, while 129 occurs only
    // inside it, so the two share no pixel.
    s.area.SelectColors(&s.page.view, gray, &other, 1, 0, SELECT_INTERSECT);
    EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_NONE));
    // 1 % is 2 values either side.
    s.area.SelectColors(&s.page.view, gray, &mid, 1, 1, SELECT_NEW);
    // 129 lies within 128 plus or minus 2, so the small square is selected along with the rest of
    // the block.
    EXPECT_EQ(s.Count(), 256 * 256);
  }
  {
    Sel s;
    QVLayer *colour = s.page.Add(QVKIND_BITMAP, -1, 0, 32);
    UCVOffscreen *img = colour->GetOffscreenImage();
    img->RectFill(UCRect(0, 0, 10, 10), 0, 0xFFFF0000u);
    img->RectFill(UCRect(10, 0, 20, 10), 0, 0x80FF0000u);
    // Clear pixels that still hold a colour. Listing 0 must take them too, which is why that case
    // expects 90000 minus just the two red patches of 100 pixels.
    img->RectFill(UCRect(20, 0, 30, 10), 0, 0x00123456u);
    struct Case {
      uint32_t listed;
      int tolerance;
      int count;
    };
    const Case cases[] = {
        {0xFFFF0000u, 0, 100},           // opaque red only
        {0x80FF0000u, 0, 100},           // the half-transparent red only
        {0x80000000u, 0, 0},             // alpha matches, colour does not
        {0x00000000u, 0, 300 * 300 - 200},  // alpha 0 takes the clear pixels and every colour of alpha 0
    };
    for (const Case &c : cases) {
      s.area.SelectColors(&s.page.view, colour, &c.listed, 1, c.tolerance, SELECT_NEW);
      EXPECT_EQ(s.Count(), c.count) << std::hex << c.listed;
    }
  }
}

TEST(SelectArea, ColoursOfOneAndTwoBitLayersOffTheirBlockEdges) {
  for (int bits : {1, 2}) {
    Sel s;
    QVLayer *thin = s.page.Add(QVKIND_BITMAP, -1, 0, bits);
    UCVOffscreen *img = thin->GetOffscreenImage();
    // Runs that start and end inside bytes, and one across a block edge.
    img->RectFill(UCRect(3, 5, 13, 9), 0, UCVOffscreen::ccrBlack32Bit);
    img->RectFill(UCRect(250, 20, 262, 22), 0, UCVOffscreen::ccrBlack32Bit);
    if (bits == 2) img->RectFill(UCRect(40, 40, 45, 41), 0, UCVOffscreen::ccrWhite32Bit);
    const uint32_t black = UCVOffscreen::ccrBlack32Bit, white = UCVOffscreen::ccrWhite32Bit;
    s.area.SelectColors(&s.page.view, thin, &black, 1, 0, SELECT_NEW);
    // The first run is 10 x 4 pixels and the second 12 x 2, with 6 columns on either side of 256.
    // In the 2-bit layer the 5 white pixels must not be counted as black.
    EXPECT_EQ(s.Count(), 40 + 24) << bits;
    EXPECT_GT(s.At(3, 5), 0) << bits;
    EXPECT_EQ(s.At(13, 5), 0) << bits;
    if (bits == 2) {
      s.area.SelectColors(&s.page.view, thin, &white, 1, 0, SELECT_NEW);
      EXPECT_EQ(s.Count(), 5);
    }
  }
}

TEST(SelectArea, ReducedMasksAndMaskForAHalfResolutionLayer) {
  Sel s;
  s.Rect(UCRect(40, 80, 240, 280));
  struct Case {
    double resolution;
    int factor;
    bool image;
  };
  // The factor is the mask's resolution of 600 divided by the one asked for. 200 gives 3, which
  // has no reduced copy: the result is null, but the factor is still passed out.
  const Case cases[] = {{600, 1, true}, {300, 2, true}, {150, 4, true}, {75, 8, true}, {200, 3, false}};
  for (const Case &c : cases) {
    int f = 0;
    UCVOffscreen *r = s.area.GetReducedMask(c.resolution, &f);
    EXPECT_EQ(f, c.factor);
    ASSERT_EQ(r != nullptr, c.image) << c.factor;
    if (!r) continue;
    EXPECT_EQ(r->GetWidth(), 300 / c.factor);
    UCVOffscreenAutoLock lock(r, 0);
    // The pixel coordinates shrink with the factor: at 8, 100 becomes 12, which covers 96 to 103
    // in the full mask, inside the selection. 20 becomes 2, covering 16 to 23, outside it.
    EXPECT_EQ(selectMaskValue(r, 100 / c.factor, 100 / c.factor), 255) << c.factor;
    EXPECT_EQ(selectMaskValue(r, 20 / c.factor, 20 / c.factor), 0) << c.factor;
    EXPECT_EQ(s.area.GetReducedMask(c.resolution, &f), r) << "cached";
  }
  // A layer at half the resolution gets the reduced mask itself: the rectangles agree.
  QVLayer *half = s.page.page->CreateNewLayer(0, 0, 8, 300, "half", QVKIND_BITMAP, 0);
  s.page.page->InsertLayer(half, -1, 0);
  int owned = -1;
  UCVOffscreen *m = s.area.GetMaskForLayer(&owned, half);
  ASSERT_TRUE(m);
  // Zero means that the image belongs to the selection's cache; a caller deleting it would leave
  // the cache with a dangling pointer.
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(m->GetResolution(), 300);
  // Moved, the layer needs its own copy.
  half->SetOffset(UCPoint(40, 0));
  const UCRect there = s.area.GetLayer(0)->LayerToLayer(UCRect(40, 80, 240, 280), *half);
  // Unmoved, the selection would start at 100 / 2 = 20 less the 40 * 0 shift, that is column 20 of
  // the layer. Moving the layer right must bring it further left, or the pixel checks below would
  // prove nothing about the offset.
  ASSERT_LT(there.left, 20);
  m = s.area.GetMaskForLayer(&owned, half);
  ASSERT_TRUE(m);
  EXPECT_EQ(owned, 1);
  {
    // The inner block ends the lock before the image is deleted.
    UCVOffscreenAutoLock lock(m, 0);
    EXPECT_EQ(selectMaskValue(m, there.left + 1, 50), 255);
    EXPECT_EQ(selectMaskValue(m, there.left - 1, 50), 0);
    EXPECT_EQ(selectMaskValue(m, there.right - 1, 50), 255);
  }
  UCVOffscreen::DeleteOffscreen(m);
  // Without a selection every pixel is selected.
  s.area.Clear(1, 0, 1);
  // With nothing selected a tool may work on the whole layer, so the answer is a full mask that
  // the caller must delete, not null.
  m = s.area.GetMaskForLayer(&owned, half);
  ASSERT_TRUE(m);
  EXPECT_EQ(owned, 1);
  {
    UCVOffscreenAutoLock lock(m, 0);
    EXPECT_EQ(selectMaskValue(m, 149, 149), 255);
  }
  UCVOffscreen::DeleteOffscreen(m);
  // A change drops the cache.
  s.Rect(UCRect(0, 0, 10, 10));
  // At factor 2 this pixel stands for (200, 200), which the first rectangle covered and the new
  // one does not. A stale copy would still answer 255.
  int f = 0;
  UCVOffscreen *again = s.area.GetReducedMask(300, &f);
  UCVOffscreenAutoLock lock(again, 0);
  EXPECT_EQ(selectMaskValue(again, 100, 100), 0);
}

TEST(SelectArea, ArrowKeyMoveGoesToTheHistoryOnlyWhenItMoved) {
  for (const UCPoint move : {UCPoint(0, 3), UCPoint(0, 0)}) {
    Sel s;
    s.Rect(UCRect(10, 10, 20, 20));
    const int before = s.page.handler->GetDoManager()->GetCount();
    s.area.keyMove = move;
    const int handled = s.area.MoveByKey(&s.page.view, VK_DOWN, 1);
    if (move.y == 0) {
      EXPECT_EQ(handled, 0);
      EXPECT_EQ(s.area.GetMoveRecord(), nullptr);
      continue;
    }
    EXPECT_EQ(handled, 1);
    // A second press without a release, as key repeat sends it, joins the running move record: 3 +
    // 3 = 6. The release then closes the record, and both steps become one history entry.
    s.area.MoveByKey(&s.page.view, VK_DOWN, 1);
    EXPECT_EQ(s.area.GetMoveRecord()->GetTotal(), UCPoint(0, 6));
    EXPECT_EQ(s.area.MoveByKey(&s.page.view, VK_DOWN, 0), 1);
    EXPECT_EQ(s.area.GetMoveRecord(), nullptr);
    EXPECT_EQ(s.page.handler->GetDoManager()->GetCount(), before + 1);
  }
  // Moves that add up to nothing are dropped.
  Sel s;
  s.Rect(UCRect(10, 10, 20, 20));
  const int before = s.page.handler->GetDoManager()->GetCount();
  s.area.keyMove = UCPoint(2, 0);
  s.area.MoveByKey(&s.page.view, VK_RIGHT, 1);
  s.area.keyMove = UCPoint(-2, 0);
  // The total is 2 - 2 = 0, so the release ends the record without adding an entry to the history.
  s.area.MoveByKey(&s.page.view, VK_LEFT, 1);
  s.area.MoveByKey(&s.page.view, VK_LEFT, 0);
  EXPECT_EQ(s.page.handler->GetDoManager()->GetCount(), before);
}

TEST(SelectArea, EveryChangeSavesItsAreas) {
  struct Case {
    const char *name;
    void (*change)(Sel &);
    UCRect first;  // the first area reported
  };
  const Case cases[] = {
      {"rectangle", [](Sel &s) { s.Rect(UCRect(5, 5, 400, 9)); }, UCRect(5, 5, 300, 9)},
      {"ellipse", [](Sel &s) { s.area.SelectEllipse(&s.page.view, UCRect(1, 2, 30, 40), SELECT_ADD, 0, 0); },
       UCRect(1, 2, 30, 40)},
      {"polygon",
       [](Sel &s) {
         // The area expected for this triangle lies outside its points: 10.5 goes down to 10,
         // while 40 goes to 41 and 30.2 to 32, one pixel past the rounded-up value.
         const double tri[] = {10.5, 10, 40, 12, 20, 30.2};
         s.area.SelectPolygon(&s.page.view, tri, 3, SELECT_NEW, 0, 0);
       },
       UCRect(10, 10, 41, 32)},
      {"invert", [](Sel &s) { s.area.Invert(&s.page.view, 1); }, UCRect(0, 0, 300, 300)},
      {"grow", [](Sel &s) { s.area.Grow(3, 0, 0); }, UCRect(47, 47, 153, 153)},
      {"clear", [](Sel &s) { s.area.Clear(1, 0, 1); }, UCRect(50, 50, 150, 150)},
      {"select all", [](Sel &s) { s.area.SelectAll(&s.page.view); }, UCRect(50, 50, 150, 150)},
  };
  for (const Case &c : cases) {
    Sel s;
    s.Rect(UCRect(50, 50, 150, 150));
    CDoItemSelectArea record(s.page.handler);
    // Begins after the first rectangle, so the record covers only the change under test.
    record.Begin(&s.area);
    c.change(s);
    // The record's area is the union of what the selection reported.
    UCRect covered = record.GetArea();
    // Joining an area already covered changes nothing, so comparing the union with the record's
    // area tests containment. Equality with c.first would be too strict, as a change may report
    // further areas, such as the old bounds.
    covered.UnionRect(&c.first);
    EXPECT_EQ(covered, record.GetArea()) << c.name;
    EXPECT_EQ(record.End(), 1) << c.name;
    // The record is a local object, so a pointer to it left in the selection would dangle after
    // this iteration.
    EXPECT_EQ(s.area.GetRecord(), nullptr);
  }
}

TEST(SelectArea, MaskValuesRoundTripAcrossBlocksAndOddEdges) {
  for (const int bits : {1, 8}) {
    Sel s(bits);
    UCVOffscreen *img = s.area.GetOffscreen(0);
    // A pattern over a rectangle that starts inside a byte and crosses the block edge at 256.
    const UCRect r(3, 250, 299, 262);
    std::vector<uint8_t> v(r.Width() * r.Height());
    uint32_t seed = 7;
    for (uint8_t &x : v) {
      // A fixed seed and unsigned arithmetic, which wraps on overflow, give the same pattern on
      // every run. The value is taken from bit 16 because the lowest bits of such a generator
      // repeat after very few steps; 0 and 255 are values that a 1-bit mask can hold as well.
      seed = seed * 1103515245u + 12345u;
      x = (seed >> 16) & 1 ? 255 : 0;
    }
    writeSelectMask(img, r, v);
    std::vector<uint8_t> back;
    readSelectMask(img, r, back);
    EXPECT_EQ(back, v) << bits;
    UCVOffscreenAutoLock lock(img, 0);
    // Mismatches are added up, so a broken read gives one failure instead of up to 296 * 12 =
    // 3552.
    int wrong = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) wrong += selectMaskValue(img, x, y) != v[(y - r.top) * r.Width() + x - r.left];
    EXPECT_EQ(wrong, 0) << bits;
    // In the 1-bit mask column 2 shares a byte with column 3, where the written rectangle starts;
    // the write must leave that neighbour's bit alone.
    EXPECT_EQ(selectMaskValue(img, 2, 250), 0);
  }
}

TEST(SelectArea, DepthAndSnapshots) {
  Sel s;
  s.Rect(UCRect(0, 0, 100, 100));
  // Soft keeps nothing of a new selection but the shape; a soft add keeps the old content.
  s.area.SelectRect(&s.page.view, UCRect(200, 200, 210, 210), SELECT_ADD, 1, 0);
  EXPECT_EQ(s.area.GetOffscreen(0)->GetBitCount(), 8);
  EXPECT_EQ(s.At(50, 50), 255);
  EXPECT_EQ(s.At(205, 205), 255);
  // Back to 1 bit through the threshold.
  ASSERT_TRUE(s.area.ConvertMaskLayerDepth(s.area.GetLayer(0)));
  EXPECT_EQ(s.area.GetOffscreen(0)->GetBitCount(), 1);
  EXPECT_EQ(s.At(50, 50), 255);
  s.area.MatchSecondMask();
  EXPECT_EQ(s.area.GetOffscreen(1)->GetBitCount(), 1);
  s.area.Invert(&s.page.view, 1);
  ASSERT_TRUE(s.area.GetSnapshot());
  UCVOffscreen *snap = s.area.GetSnapshot()->GetOffscreenImage();
  UCVOffscreenAutoLock lock(snap, 0);
  // The snapshot holds the mask from before the inversion, so it still has this pixel selected
  // while the live mask has it cleared.
  EXPECT_EQ(selectMaskValue(snap, 50, 50), 255);
  EXPECT_EQ(s.At(50, 50), 0);
  EXPECT_EQ(s.At(150, 50), 255);
  s.area.ClearBoth(0);
  EXPECT_EQ(s.area.GetState(), uint32_t(SELECTAREA_NONE));
  EXPECT_EQ(s.area.GetShowOutline(), 1);
}

}  // namespace
