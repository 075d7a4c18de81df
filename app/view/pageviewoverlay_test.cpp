/*
 * Checks the overlay image and the selection outline by reading pixels back from a real view. The
 * fixture puts a 300 x 300 page into a 400 x 300 window with scroll bars. Tests then select a
 * rectangle, render, and compare single pixels, whole copies of the image or the animation phase.
 * A selection change must invalidate the outline's mask before the next render, which the
 * fixture's Select does. Whether the view counts as the active one is decided by a field that
 * tests can switch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"

namespace {

// The store is created once for the whole test program, and only if nothing else has created it
// already.
class OverlayMemory : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, which is why nothing deletes it here.
const auto *const kOverlayMemory = ::testing::AddGlobalTestEnvironment(new OverlayMemory);

class OverlayView : public TestPageView {
 public:
  // RenderOverlay and AnimateSelection pass this answer on to SetTopView, so setting it to 0 turns
  // the outline off at the next step.
  int active = 1;
  int IsInActiveWindow() override { return active; }
  void SetPending(int n) { pendingRedraws = n; }
  void AddScrollBars() {
    for (int id = 0; id < 2; ++id) {
      // For a child window the menu argument carries the control's identifier: 0 for the
      // horizontal bar, 1 for the vertical one. The range of 2000 leaves room for the scroll
      // positions that the tests set.
      HWND bar = ::CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | (id ? SBS_VERT : SBS_HORZ), 0, 0, 10,
                                   10, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
      ::SetScrollRange(bar, SB_CTL, 0, 2000, FALSE);
    }
  }
  // Scrolls the page's centre to the middle of the view.
  void Centre(const UCRect &view) {
    // The middle of the 300 x 300 page. Half the view is subtracted because a scroll position
    // names the left or top edge.
    UCPoint c;
    PageToCanvas(c, 150, 150);
    SetHScrollPos(c.x - view.Width() / 2);
    SetVScrollPos(c.y - view.Height() / 2);
  }
  void Minimize() { ::ShowWindow(m_hWnd, SW_MINIMIZE); }
  void Turn(int degrees) {
    SetRotationValue(degrees);
    RecalcLayout();
  }
};

// A 300 x 300 page in a 400 x 300 window, a rectangle selection on it.
struct Overlay {
  // Declared first, so it is set up before the handler and the document are created and is torn
  // down after the view.
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  OverlayView view;
  CSelectArea *area;

  explicit Overlay(int window = 1) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(300, 0, 600), UCLength(300, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    if (window) {
      const RECT r{0, 0, 400, 300};
      view.Create(nullptr, &r);
      view.AddScrollBars();
    }
    view.AttachDocHandler(handler);
    view.RecalcLayout();
    area = handler->GetSelectArea();
    // The masks must exist before Select can put a rectangle into them.
    area->CreateMaskLayers(1);
  }
  ~Overlay() {
    // The view lets go of the document before the handler is released, so it never refers to a
    // handler that is gone.
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
  // The destructor releases a raw pointer; a copy would release it a second time.
  Overlay(const Overlay &) = delete;
  Overlay &operator=(const Overlay &) = delete;

  void Select(const UCRect &r) {
    area->SelectRect(&view, r, SELECT_NEW, 0, 0);
    // Makes the next drawing build its mask from the new selection instead of using the previous
    // one.
    view.SetSelectionMaskValid(0);
  }
  uint32_t Pixel(int x, int y) {
    QVBitmap *o = view.GetOverlayImage();
    uint32_t v;
    // Copies the four bytes instead of casting the pointer, which avoids any alignment or aliasing
    // trouble.
    std::memcpy(&v, o->GetBaseAddress() + static_cast<size_t>(y) * o->GetRowBytes() + 4 * x, 4);
    return v;
  }
  void Mark(int x, int y) {
    QVBitmap *o = view.GetOverlayImage();
    // Fills all four bytes, so the pixel reads back as 0x7F7F7F7F and shows whether a redraw
    // cleared it.
    std::memset(o->GetBaseAddress() + static_cast<size_t>(y) * o->GetRowBytes() + 4 * x, 0x7F, 4);
  }
  UCPoint Window(int pageX, int pageY) {
    UCPoint p;
    view.PageToWindowPoint(p, pageX, pageY);
    return p;
  }
  std::vector<uint8_t> Bytes() {
    QVBitmap *o = view.GetOverlayImage();
    // A copy of its own, so it can be compared after the image has been drawn again.
    return std::vector<uint8_t>(o->GetBaseAddress(), o->GetBaseAddress() + o->GetRowBytes() * o->GetHeight());
  }
};

bool maskBit(const QVBitmap *m, int x, int y) {
  // Eight pixels to a byte with the leftmost in the top bit: x = 10 is bit 0x20 of byte 1.
  return (m->GetBaseAddress()[static_cast<size_t>(y) * m->GetRowBytes() + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

TEST(PageViewOverlay, RedrawsKeepOrClearByKeyAndRequest) {
  Overlay o;
  o.Select(UCRect(20, 20, 120, 100));
  o.view.RenderOverlay(1);
  ASSERT_TRUE(o.view.GetOverlayImage());
  // The first point lies on the selection's corner, where the outline runs. The second is well
  // inside, where nothing may be drawn, so a mark placed there stays visible to the test.
  const UCPoint corner = o.Window(20, 20), inside = o.Window(60, 60);
  EXPECT_NE(o.Pixel(corner.x, corner.y), 0u) << "the outline is drawn";
  EXPECT_EQ(o.Pixel(inside.x, inside.y), 0u);

  // An unchanged view asked for the outline keeps the rest.
  o.Mark(inside.x, inside.y);
  // Neither scroll, scale nor size has changed, so the call returns after the outline and the mark
  // survives.
  o.view.RenderOverlay(0);
  EXPECT_EQ(o.Pixel(inside.x, inside.y), 0x7F7F7F7Fu);
  // A clear rectangle clears only itself.
  o.Mark(5, 5);
  // Two pixels wide and high around the mark; the other mark at 5, 5 is outside and has to
  // survive.
  UCRect clear(inside.x - 1, inside.y - 1, inside.x + 1, inside.y + 1);
  o.view.RenderOverlay(1, &clear);
  EXPECT_EQ(o.Pixel(inside.x, inside.y), 0u);
  EXPECT_EQ(o.Pixel(5, 5), 0x7F7F7F7Fu);
  o.view.RenderOverlay(1);
  EXPECT_EQ(o.Pixel(5, 5), 0u);

  // After a scroll even an outline request clears and rebuilds, at the new place.
  o.Mark(inside.x, inside.y);
  // The scroll position is part of the image's key, so the request for the outline alone turns
  // into a full rebuild.
  o.view.SetHScrollPos(30);
  o.view.RenderOverlay(0);
  EXPECT_EQ(o.Pixel(inside.x, inside.y), 0u);
  const UCPoint moved = o.Window(20, 20);
  // Scrolling 30 to the right moves the page 30 to the left in the window.
  EXPECT_EQ(moved.x, corner.x - 30);
  EXPECT_NE(o.Pixel(moved.x, moved.y), 0u);
  EXPECT_EQ(o.view.IsSelectionMaskValid(), 1);
}

TEST(PageViewOverlay, AnEmptyViewMakesNoImageAndTheSegmentLeavesNoTrace) {
  {
    // Without a window the view rectangle is empty, so rendering stops before it allocates an
    // image, and the segment call finds none to draw on.
    Overlay o(0);
    o.view.RenderOverlay(1);
    EXPECT_EQ(o.view.GetOverlayImage(), nullptr);
    o.view.DrawFeedbackSegment(UCPoint(0, 0), UCPoint(5, 5), 0);
    EXPECT_EQ(o.view.GetOverlayImage(), nullptr);
  }
  Overlay o;
  o.Select(UCRect(20, 20, 120, 100));
  o.view.RenderOverlay(1);
  const std::vector<uint8_t> plain = o.Bytes();
  o.view.DrawFeedbackSegment(UCPoint(150, 150), UCPoint(250, 200), 0);
  // The middle of the segment from 150, 150 to 250, 200.
  EXPECT_NE(o.Pixel(200, 175), 0u);
  EXPECT_NE(o.Bytes(), plain);
  o.view.DrawFeedbackSegment(UCPoint(150, 150), UCPoint(250, 200), 1);
  // Whole images can be compared because no animation step runs in between, so the outline is
  // drawn at the same phase each time.
  EXPECT_EQ(o.Bytes(), plain);
}

// A guide layer that counts how it was asked to draw itself into the overlay.
class CountingGuides : public QVGuideLayer {
 public:
  // The overrides draw nothing; they only count which of the two ways RenderOverlay chose.
  int plain = 0, blended = 0;
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override { ++plain; }
  void BitmapBlendRender(QVBitmap &, QVPageView *, const UCRect &, const QVBitmap &) override { ++blended; }
};

TEST(PageViewOverlay, LayersBlendOnlyOverABaseImageOfTheirSize) {
  Overlay o;
  auto *guides = new CountingGuides;
  guides->SetPageDocument(o.page);
  o.page->InsertLayer(guides, -1, 0);
  // RenderOverlay walks a prepared list of layers, which has to be rebuilt to contain the one just
  // inserted.
  o.view.RebuildCurrentLayerArray();
  o.view.UpdateBaseImage(1);
  ASSERT_TRUE(o.view.GetBaseImage());
  o.view.RenderOverlay(1);
  ASSERT_EQ(o.view.GetBaseImage()->GetWidth(), o.view.GetOverlayImage()->GetWidth());
  EXPECT_EQ(guides->blended, 1);
  EXPECT_EQ(guides->plain, 0);
  // An outline request leaves the layers alone.
  o.view.RenderOverlay(0);
  EXPECT_EQ(guides->blended, 1);
  // A base image of another size: drawn plainly.
  o.view.GetBaseImage()->Destroy();
  // The base image is not part of the overlay's key, so the view state stays the same and only the
  // size comparison sends the layer to plain drawing.
  o.view.GetBaseImage()->Create(10, 10, 32);
  o.view.RenderOverlay(1);
  EXPECT_EQ(guides->plain, 1);
  EXPECT_EQ(guides->blended, 1);
}

// A raster layer keeps its rulers in a layer of its own below it: while the raster layer is current they
// show over the page in a colour that stands out on white paper, and not once its rulers are hidden.
TEST(PageViewOverlay, TheRulerKeptBelowARasterLayerShowsOnThePaper) {
  Overlay o;
  UCRect R;
  o.view.GetViewRect(R, 1);
  // Puts the middle of the page, where the ruler runs, into the middle of the view; the lambda
  // below checks that the sampled stretch is visible.
  o.view.Centre(R);
  QVLayer *raster = o.page->CreateNewLayer(0, 0, 8, 600, "ink", QVKIND_RASTER_V3, 0);
  o.page->InsertLayer(raster, -1, 0);
  QVLayer *ruler = raster->CreateLowerRuler(QVKIND_RULER);
  ASSERT_TRUE(ruler);
  // Inserted at the raster layer's own index.
  o.page->InsertLayer(ruler, o.page->GetLayerArray()->GetIndex(raster), 0);
  o.page->GetLayerArray()->SetCurrentLayer(raster, 0, 1);
  auto *rulers = dynamic_cast<QVRulerFunction *>(ruler);
  ASSERT_TRUE(rulers);
  QVRulerObject *line = QVRuler::CreateRulerObject(0);
  // The ruler object keeps its vertices in layer coordinates, so the page points are converted
  // first.
  line->AddVertex(rulers->PageToLayer(UCPointD(50, 150)));
  line->AddVertex(rulers->PageToLayer(UCPointD(250, 150)));
  rulers->AddRulerObject(line);
  // Pixels along the ruler's middle that are drawn, and drawn in another colour than white.
  const auto coloured = [&] {
    // Rebuilt at each call, so that the switch hiding the rulers has its effect on the list that
    // is drawn.
    o.view.RebuildCurrentLayerArray();
    o.view.RenderOverlay(1);
    const UCPoint a = o.Window(100, 150), b = o.Window(200, 150);
    EXPECT_TRUE(a.x >= 0 && b.x < R.Width() && a.y >= 3 && a.y + 3 < R.Height());
    int n = 0;
    for (int x = a.x; x <= b.x; ++x)
      for (int y = a.y - 3; y <= a.y + 3; ++y) {
        const uint32_t p = o.Pixel(x, y);
        // Counts a pixel only if its alpha is not zero and its colour is not white. A white line
        // would be there but could not be seen on the paper.
        n += (p >> 24) != 0 && (p & 0xFFFFFFu) != 0xFFFFFFu;
      }
    return n;
  };
  // The stretch is sampled over seven rows, so this asks for more coloured pixels than there are
  // steps from one end to the other.
  EXPECT_GT(coloured(), o.Window(200, 150).x - o.Window(100, 150).x) << "the raster layer's ruler does not show";
  raster->SetInvisibleRuler(1);
  EXPECT_EQ(coloured(), 0) << "hidden rulers are drawn";
}

TEST(PageViewOutline, GatesOfTheAnimation) {
  struct Case {
    const char *name;
    // A plain function pointer is enough, because none of the lambdas captures anything.
    void (*set)(Overlay &);
  };
  const Case cases[] = {
      {"captured", [](Overlay &o) { o.view.SetCapture(nullptr); }},
      {"iconic", [](Overlay &o) { o.view.Minimize(); }},
      {"deferred redraws", [](Overlay &o) { o.view.SetPending(1); }},
      {"outline off", [](Overlay &o) { o.area->SetShowOutline(0); }},
      {"hidden", [](Overlay &o) { o.view.SetHideSelectArea(1); }},
      {"not the top view", [](Overlay &o) { o.view.active = 0; }},
      {"no selection", [](Overlay &o) { o.area->Clear(1, 0, 1); }},
  };
  for (const Case &c : cases) {
    Overlay o;
    o.Select(UCRect(20, 20, 120, 100));
    o.view.RenderOverlay(1);
    // The same view has to animate before the condition is applied; only then does the refusal
    // below say something about that condition.
    ASSERT_EQ(o.view.AnimateSelection(nullptr), 1) << c.name;
    const int phase = o.view.GetSelectionPhase();
    c.set(o);
    EXPECT_EQ(o.view.AnimateSelection(nullptr), 0) << c.name;
    // A refused step must not move the phase, or the dashes would jump when the animation resumes.
    EXPECT_EQ(o.view.GetSelectionPhase(), phase) << c.name;
    // Mouse capture does not belong to the fixture, so it is given back before the next case
    // builds a new view.
    if (o.view.IsCaptured(nullptr)) o.view.ReleaseCapture();
  }
}

TEST(PageViewOutline, AnimationMovesTheDashes) {
  Overlay o;
  o.Select(UCRect(20, 20, 120, 100));
  o.view.RenderOverlay(1);
  const std::vector<uint8_t> before = o.Bytes();
  // The first step draws the phase the redraw used, the next one moves on.
  ASSERT_EQ(o.view.AnimateSelection(nullptr), 1);
  EXPECT_EQ(o.Bytes(), before);
  // The first step raised the phase after drawing, so this one draws the dashes one step on.
  ASSERT_EQ(o.view.AnimateSelection(nullptr), 1);
  const std::vector<uint8_t> after = o.Bytes();
  EXPECT_NE(after, before);
  // Only pixels of the outline changed.
  const UCPoint inside = o.Window(60, 60);
  EXPECT_EQ(o.Pixel(inside.x, inside.y), 0u);
}

TEST(PageViewOutline, SelectionOffScreenAndUnrenderedTurnedView) {
  {
    Overlay o;
    o.Select(UCRect(20, 20, 120, 100));
    o.view.RenderOverlay(1);
    // Far below the 300 x 300 page, so no part of the selection is left in view.
    o.view.SetVScrollPos(1000);
    o.view.SetSelectionMaskValid(0);
    // Starts out not empty, so the check afterwards proves that the call emptied it.
    UCRect changed(1, 1, 2, 2);
    EXPECT_EQ(o.view.DrawSelectionOutline(&changed), 0);
    EXPECT_TRUE(changed.IsRectEmpty());
    // Still invalid, so the mask is built once the selection scrolls back into view.
    EXPECT_EQ(o.view.IsSelectionMaskValid(), 0);
  }
  {
    Overlay o;
    o.Select(UCRect(20, 20, 120, 100));
    o.view.Turn(30);
    o.view.RenderOverlay(1);
    // The outline is drawn only for the top view, so this is set explicitly before the direct
    // call.
    o.view.SetTopView(1);
    o.view.SetSelectionMaskValid(0);
    UCRect changed(1, 1, 2, 2);
    EXPECT_EQ(o.view.DrawSelectionOutlineTransformed(&changed), 1);
    EXPECT_TRUE(changed.IsRectEmpty());
    // Unlike the straight view above, the turned one marks its mask valid although it holds no
    // memory, because no page content has been rendered for it.
    EXPECT_EQ(o.view.IsSelectionMaskValid(), 1);
    ASSERT_TRUE(o.view.GetSelectionMask());
    EXPECT_EQ(o.view.GetSelectionMask()->GetBaseAddress(), nullptr);
  }
}

// The masks against the view's own page mapping, pixel by pixel.
TEST(PageViewOutline, MasksOfStraightAndTurnedViews) {
  for (const int degrees : {0, 30}) {
    Overlay o;
    const UCRect sel(40, 30, 200, 170);
    o.Select(sel);
    o.view.Turn(degrees);
    UCRect R;
    o.view.GetViewRect(R, 1);
    // Brings the selection into view on all sides, so that its outline can be followed all the way
    // round.
    o.view.Centre(R);
    const int hs = o.view.GetHScrollPos(), vs = o.view.GetVScrollPos();
    QVBitmap mask;
    if (degrees == 0) {
      o.view.RenderOverlay(1);
      ASSERT_EQ(o.view.DrawSelectionOutline(nullptr), 1);
      mask.Copy(*o.view.GetSelectionMask());
    } else {
      // The same nine values in the same order as GetSelectionMapping writes them. The builder is
      // called directly because the drawing method would drop the mask while no page content is
      // rendered.
      const int32_t map[9] = {o.view.GetScaleValue(),
                              o.view.GetPageOffset().x,
                              o.view.GetPageOffset().y,
                              o.view.GetToViewMatrix()[0],
                              o.view.GetToViewMatrix()[1],
                              o.view.GetToViewMatrix()[2],
                              o.view.GetToViewMatrix()[3],
                              o.view.GetToPageOffset().x,
                              o.view.GetToPageOffset().y};
      ASSERT_EQ(o.view.BuildSelectionMaskTransformed(&mask, o.area->GetOffscreen(0), map,
                                                     UCRect(hs, vs, hs + R.Width(), vs + R.Height())),
                1);
      // The builder returns a filled shape; this leaves the edge, as the drawing method would.
      mask.DigSelectArea(UCRect(0, 0, R.right, R.bottom));
    }
    ASSERT_EQ(mask.GetWidth(), R.right + 2);
    // Every outline pixel lies on the selection's edge: its page point is inside, a neighbour's outside.
    int outline = 0, wrong = 0;
    for (int y = 1; y < R.bottom; ++y)
      for (int x = 1; x < R.right; ++x) {
        if (!maskBit(&mask, x, y)) continue;
        ++outline;
        UCPointD p;
        // The mask has a border of one pixel, so its pixel x belongs to window pixel x - 1; the
        // half addresses that pixel's centre.
        o.view.WindowToPagePointD(p, x - 1 + 0.5, y - 1 + 0.5);
        // Accepts a band of two page units on either side of the selection's edge, which leaves
        // room for rounding and for slanted edges.
        const bool nearEdge = p.x > sel.left - 2 && p.x < sel.right + 2 && p.y > sel.top - 2 && p.y < sel.bottom + 2 &&
                              !(p.x > sel.left + 2 && p.x < sel.right - 2 && p.y > sel.top + 2 && p.y < sel.bottom - 2);
        wrong += !nearEdge;
      }
    EXPECT_EQ(wrong, 0) << degrees;
    // The outline runs all round: about the perimeter in window pixels (less along slanted edges).
    EXPECT_GT(outline, 2 * (sel.Width() + sel.Height()) * 3 / 4) << degrees;
    EXPECT_LT(outline, 2 * (sel.Width() + sel.Height()) * 3 / 2) << degrees;
  }
}

}  // namespace
