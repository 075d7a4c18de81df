#include "app/canvas/pageresizecontrol.h"

#include <gtest/gtest.h>

#include <map>

#include "app/controls/resourceid.h"
#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulhooks.h"

namespace pageresizecontrol_test {

std::map<int, int> g_keys;
int KeyState(int key) { return g_keys.count(key) ? g_keys[key] : 0; }

struct Fixture {
  TestPage t;
  QVBitmapLayer *folder;
  CPageResizeControl control{t.page};
  // 10 mm at 600 dpi.
  static constexpr int kTenMm = 236;

  explicit Fixture(int pageWidth = 1200, int pageHeight = 1600, UCRect area = UCRect(100, 200, 700, 1000))
      : t(pageWidth, pageHeight, 1, 1) {
    g_keys.clear();
    ulSetKeyStateProc(KeyState);
    t.view.SetScaleAt(1.0, nullptr, 1);
    folder = dynamic_cast<QVBitmapLayer *>(t.Add(QVKIND_FRAME_FOLDER));
    folder->SetFrameArea(area);
    t.view.SetViewFlag(4, 1, 0);
    control.SetTarget(t.page, folder);
  }
  ~Fixture() { ulSetKeyStateProc(nullptr); }
  CPageView *view() { return &t.view; }
  UCPoint Handle(int i) const {
    const UCPointD p = control.GetHandle(i).pos;
    return UCPoint(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  UCRectD Rect() const {
    UCRectD r;
    control.GetRect(r);
    return r;
  }
  // Presses handle i, drags it to the point and releases there.
  void Drag(int i, const UCPoint &to) {
    ASSERT_EQ(control.OnPress(Handle(i), view()), 1);
    EXPECT_EQ(control.OnDrag(to, view()), 1);
    EXPECT_EQ(control.OnRelease(to, view()), 1);
  }
};

TEST(CPageResizeControl, HandlesStopAtThePageEdgeAndAtTheSmallestSize) {
  struct Case {
    int pageW, pageH;
    UCPoint to;
    UCRectD expected;
  } cases[] = {
      {1200, 1600, {5000, 5000}, {100, 200, 1200, 1600}},                    // the page's edges
      {1200, 1600, {110, 210}, {100, 200, 100 + 236, 200 + 236}},           // 10 mm
      {200, 1600, {50, 210}, {0, 200, 200, 200 + 236}},                      // no wider than the page
      {1200, 1600, {900, 1200}, {100, 200, 900, 1200}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pageW << " " << c.to.x << "," << c.to.y);
    Fixture f(c.pageW, c.pageH, UCRect(100, 200, std::min(700, c.pageW), 1000));
    if (c.pageW < 700) {
      // The narrow page: drag the left edge first onto the page's left.
      f.Drag(0, UCPoint(0, 200));
    }
    f.Drag(4, c.to);
    EXPECT_EQ(f.Rect(), c.expected);
    EXPECT_EQ(f.folder->GetFrameArea(), UCRect(static_cast<int>(c.expected.left), static_cast<int>(c.expected.top),
                                               static_cast<int>(c.expected.right),
                                               static_cast<int>(c.expected.bottom)));
  }
}

TEST(CPageResizeControl, ShiftKeepsTheProportionsByXAndAltKeepsTheCentre) {
  {
    Fixture f;  // 600 x 800
    g_keys[VK_SHIFT] = 1;
    f.Drag(0, UCPoint(100, 500));  // only y moved: nothing changes
    EXPECT_EQ(f.Rect(), UCRectD(100, 200, 700, 1000));
    f.Drag(0, UCPoint(400, 0));  // x alone decides: 300 wide, 400 high against the bottom-right corner
    EXPECT_EQ(f.Rect(), UCRectD(400, 600, 700, 1000));
  }
  {
    Fixture f;
    g_keys[VK_MENU] = 1;
    f.Drag(4, UCPoint(800, 1100));
    const UCRectD r = f.Rect();
    EXPECT_DOUBLE_EQ((r.left + r.right) / 2, 400);
    EXPECT_DOUBLE_EQ((r.top + r.bottom) / 2, 600);
    EXPECT_DOUBLE_EQ(r.right - r.left, 700);
    EXPECT_DOUBLE_EQ(r.bottom - r.top, 900);
  }
}

TEST(CPageResizeControl, EachReleaseIsOneUndoItemAndUndoGivesTheAreaBack) {
  Fixture f;
  CDoManager *history = f.t.handler->GetDoManager();
  const int before = history->GetCount();
  // A press and release without a move still records the change.
  ASSERT_EQ(f.control.OnPress(f.Handle(4), f.view()), 1);
  EXPECT_EQ(f.control.OnRelease(f.Handle(4), f.view()), 1);
  EXPECT_EQ(history->GetCount(), before + 1);
  EXPECT_EQ(f.control.OnRelease(f.Handle(4), f.view()), 0);  // nothing pressed

  f.Drag(4, UCPoint(900, 1300));
  EXPECT_EQ(f.folder->GetFrameArea(), UCRect(100, 200, 900, 1300));
  history->Undo(f.view(), 0);
  EXPECT_EQ(f.folder->GetFrameArea(), UCRect(100, 200, 700, 1000));
  history->Redo(f.view(), 0);
  EXPECT_EQ(f.folder->GetFrameArea(), UCRect(100, 200, 900, 1300));
}

TEST(CPageResizeControl, ArrowKeysMoveOnlyTheRectangleUntilTheNextRelease) {
  Fixture f;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.control.OnKey(VK_RIGHT, 1, f.view()), 1);
  EXPECT_EQ(f.control.OnKey(VK_DOWN, 1, f.view()), 1);
  EXPECT_EQ(f.control.OnKey(VK_DOWN, 0, f.view()), 1);
  EXPECT_EQ(f.Rect(), UCRectD(103, 201, 703, 1001));
  EXPECT_EQ(f.folder->GetFrameArea(), UCRect(100, 200, 700, 1000));
  ASSERT_EQ(f.control.OnPress(f.Handle(0), f.view()), 1);
  f.control.OnRelease(f.Handle(0), f.view());
  EXPECT_EQ(f.folder->GetFrameArea(), UCRect(103, 201, 703, 1001));
}

// The folder of the fixture given one panel, (150, 250) to (650, 950) with a 10-pixel line, and no frame
// space: the frame area the program gives it is the panel's bounds with the line, (140, 240) to (660, 960).
void GivePanel(Fixture &f) {
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(f.folder);
  ASSERT_TRUE(folder);
  const double u = 16;  // 9600 units an inch at 600 dpi
  folder->AddRulerObject2(qvPanel({UCPointD(150 * u, 250 * u), UCPointD(650 * u, 250 * u), UCPointD(650 * u, 950 * u),
                                   UCPointD(150 * u, 950 * u)},
                                  1, 10 * u));
  folder->SetFrameSpace(UCLength(0, 2, 600));
  folder->CalcFrameArea();
  ASSERT_EQ(folder->GetFrameArea(), UCRect(140, 240, 660, 960));
  f.control.SetTarget(f.t.page, folder);
}

TEST(CPageResizeControl, APanelsFrameAreaGrowsOutwardButNoHandleCutsIntoThePanel) {
  // Each handle dragged to the panel's middle, as a drag begun there by another tool drags it: the
  // frame area keeps the whole panel. Outward, the area follows the pointer.
  struct Case {
    int handle;
    UCPoint to;
    bool alt, shift;
    UCRect expected;
  } cases[] = {
      {5, {400, 600}, false, false, {140, 240, 660, 960}},
      {1, {400, 600}, false, false, {140, 240, 660, 960}},
      {7, {400, 600}, false, false, {140, 240, 660, 960}},
      {3, {400, 300}, false, false, {140, 240, 660, 960}},
      {0, {500, 700}, false, false, {140, 240, 660, 960}},
      {4, {300, 400}, true, false, {140, 240, 660, 960}},
      {6, {300, 700}, false, true, {140, 240, 660, 960}},
      {5, {900, 600}, false, false, {140, 240, 900, 960}},
      {7, {400, 100}, false, false, {140, 100, 660, 960}},
      {5, {500, 600}, true, false, {140, 240, 660, 960}},  // the centre kept would bring the left in
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "handle " << c.handle << " to " << c.to.x << "," << c.to.y);
    Fixture f;
    GivePanel(f);
    g_keys[VK_MENU] = c.alt ? 1 : 0;
    g_keys[VK_SHIFT] = c.shift ? 1 : 0;
    ASSERT_EQ(f.control.OnPress(f.Handle(c.handle), f.view()), 1);
    f.control.OnDrag(c.to, f.view());
    // While dragging the rectangle shows what the release writes.
    const UCRectD shown = f.Rect();
    f.control.OnRelease(c.to, f.view());
    EXPECT_EQ(f.folder->GetFrameArea(), c.expected);
    EXPECT_EQ(UCRect(static_cast<int>(shown.left), static_cast<int>(shown.top), static_cast<int>(shown.right),
                     static_cast<int>(shown.bottom)),
              c.expected);
  }
  // The arrow keys move the rectangle without leaving a side of the panel outside it.
  Fixture f;
  GivePanel(f);
  EXPECT_EQ(f.control.OnKey(VK_RIGHT, 1, f.view()), 1);
  EXPECT_EQ(f.Rect(), UCRectD(140, 240, 661, 960));
}

TEST(CPageResizeControl, TheCursorsTurnAndMirrorWithTheView) {
  struct Case {
    int rotation, mirrorH;
    int handle0, handle1;
  } cases[] = {{0, 0, 332, 329}, {90, 0, 330, 331}, {0, 1, 330, 329}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rotation << " " << c.mirrorH);
    Fixture f;
    f.t.view.SetRotationValue(c.rotation);
    f.t.view.SetReverse(c.mirrorH, 0);
    CResourceID cursor;
    EXPECT_EQ(f.control.OnHover(f.Handle(0), 0, &cursor, f.view()), 1);
    EXPECT_EQ(cursor.GetID(), c.handle0);
    EXPECT_EQ(f.control.OnHover(f.Handle(1), 0, &cursor, f.view()), 1);
    EXPECT_EQ(cursor.GetID(), c.handle1);
    EXPECT_EQ(f.control.OnHover(UCPoint(400, 600), 0, &cursor, f.view()), 0);
  }
}

TEST(CPageResizeControl, TheFrameIsDrawnInvertedOverThePageImageOnlyWhileActive) {
  Fixture f;
  QVBitmap overlay, under;
  overlay.Create(400, 300, 32);
  under.Create(400, 300, 32);
  overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
  const uint32_t clear = *reinterpret_cast<const uint32_t *>(overlay.GetBaseAddress());
  under.RectFill(UCRect(0, 0, 400, 300), 0xFF102030u, 0);
  UCPoint at;
  f.t.view.WindowToPagePoint(at, 200, 150);
  f.control.SetRect(at.x - 50, at.y - 50, at.x + 50, at.y + 50);
  auto pixel = [&](int x, int y) {
    const unsigned char *p = overlay.GetBaseAddress() + y * overlay.GetRowBytes() + x * 4;
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  };
  UCPoint corner;
  f.t.view.PageToWindowPoint(corner, at.x - 50, at.y - 50);
  f.t.view.SetOutputPreviewMode(1);
  f.control.BitmapBlendRender(overlay, f.view(), UCRect(0, 0, 400, 300), under);
  EXPECT_EQ(pixel(corner.x, corner.y), clear);
  f.t.view.SetOutputPreviewMode(0);
  f.control.BitmapBlendRender(overlay, f.view(), UCRect(0, 0, 400, 300), under);
  // The handle's middle is the page image itself; its outline the image flipped by the frame colour.
  const uint32_t under0 = *reinterpret_cast<const uint32_t *>(under.GetBaseAddress());
  EXPECT_EQ(pixel(corner.x, corner.y), under0 | 0xFF000000u);
  EXPECT_EQ(pixel(corner.x - 3, corner.y), under0 ^ 0x0000FFFFu);  // green and blue of the frame colour
  EXPECT_EQ(pixel(200, 150), clear);  // inside the frame nothing is drawn
}

}  // namespace pageresizecontrol_test
