// The free transform tool over a transform of a layer in a page shown in a window: the handle under the
// pointer, the cursors, the drags, the arrow-key nudge and the keys that end the transform.
#include "app/tools/transformtool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/dialogs/transformproperty.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/transform.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace transformtool_test {

int g_shift = 0;

uint32_t InkAt(QVLayer *layer, int x, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  const UCPoint p = layer->PageToLayer(UCPoint(x, y));
  if (!image || p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(p.x, p.y);
  const unsigned char *q = image->GetCurrentAddress();
  uint32_t v = 0;
  if (q) std::memcpy(&v, q, 4);
  return v >> 24 ? v : 0;
}
int Keys(int key) { return key == VK_SHIFT && g_shift; }

struct TransformFixture {
  TestPage page{300, 400, 1, 1};
  QVLayer *ink;
  CTransformTool tool;
  explicit TransformFixture(int mode, const UCRect *frame = nullptr) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    ink = page.Add(QVKIND_RASTER_V3, -1, 0, 32);
    ink->GetOffscreenImage()->RectFill(UCRect(100, 100, 200, 200), 0, 0xFF000000u);
    page.page->SetCurrentLayer(ink);
    ink->Select(1);
    EXPECT_EQ(1, page.handler->StartTransform(&page.view, mode, 1, 1, 0, nullptr, 1, nullptr, nullptr));
    if (frame) Transform()->SetFrameFromRect(*frame);
    tool.SetTransform(Transform());
    ulSetKeyStateProc(&Keys);
  }
  ~TransformFixture() {
    ulSetKeyStateProc(nullptr);
    g_shift = 0;
    page.handler->EndTransform(0, 1);
  }
  CTransform *Transform() { return page.handler->GetTransform(); }
  UCPointD Window(const UCPointD &p) {
    UCPointD w;
    page.view.PageToWindowPointD(w, p.x, p.y);
    return w;
  }
  UCPointD Corner(int i) { return Window(Transform()->GetCorners()[i]); }
  TOOL_EVENT At(double wx, double wy, uint32_t key = 0) {
    TOOL_EVENT e;
    e.view = &page.view;
    e.window = UCPoint(static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(wy)));
    page.view.WindowToPagePoint(e.page, e.window.x, e.window.y);
    e.key = key;
    return e;
  }
  // Hover, press, drag and release through window points.
  void Drag(const UCPointD &from, const UCPointD &to) {
    UCCursor cursor(static_cast<HWND>(page.view));
    tool.SetCursor(&page.view, static_cast<int>(from.x), static_cast<int>(from.y), cursor);
    tool.OnLButtonDown(At(from.x, from.y));
    tool.OnLButtonDrag(At((from.x + to.x) / 2, (from.y + to.y) / 2));
    tool.OnLButtonDrag(At(to.x, to.y));
    tool.OnLButtonUp(At(to.x, to.y));
  }
  double Angle(const UCPointD &a) {
    const UCPointD c = Transform()->GetCentre();
    return std::atan2(a.y - c.y, a.x - c.x) * 180 / 3.14159265358979323846;
  }
};

TEST(TransformToolHit, HandlesAndTheRotationZone) {
  for (int mode : {TRANSFORM_MODE_SCALE, TRANSFORM_MODE_SHEAR, TRANSFORM_MODE_FREE, TRANSFORM_MODE_PERSPECTIVE}) {
    SCOPED_TRACE(mode);
    TransformFixture f(mode);
    CPageView *v = &f.page.view;
    const UCPointD c0 = f.Corner(0), c2 = f.Corner(2);
    struct Case {
      double dx, dy;
      int handle, rotate;
    } cases[] = {
        {-10, -10, 3, 1},  // just outside corner 0
        {-17, 0, 3, 1},
        {-25, -25, 0, 0},  // beyond the wide tolerance
        {4, 4, 3, 0},      // inside, near the corner: the corner wins
    };
    for (const Case &k : cases) {
      SCOPED_TRACE(k.dx);
      EXPECT_EQ(k.handle, f.tool.HitTest(v, static_cast<int>(c0.x + k.dx), static_cast<int>(c0.y + k.dy), 6));
      EXPECT_EQ(k.rotate, f.tool.IsRotateZone());
    }
    const UCPointD mid((c0.x + c2.x) / 2, (c0.y + c2.y) / 2);
    EXPECT_EQ(TRANSFORM_HANDLE_CENTRE, f.tool.HitTest(v, static_cast<int>(mid.x), static_cast<int>(mid.y), 6));
    EXPECT_EQ(TRANSFORM_HANDLE_INSIDE, f.tool.HitTest(v, static_cast<int>(mid.x + 15), static_cast<int>(mid.y + 12), 6));
    // A tolerance above 6 never widens.
    EXPECT_EQ(0, f.tool.HitTest(v, static_cast<int>(c0.x - 10), static_cast<int>(c0.y - 10), 8));

    // Dragging just outside a corner turns the frame whatever the mode.
    const UCPointD start(c0.x - 10, c0.y - 10);
    const double before = f.Angle(f.Transform()->GetCorners()[0]);
    f.Drag(start, UCPointD(c0.x + 20, c0.y - 30));
    EXPECT_GT(std::fabs(f.Angle(f.Transform()->GetCorners()[0]) - before), 5);
    EXPECT_EQ(TRANSFORM_MODE_ROTATE, f.Transform()->GetHistory()[f.Transform()->GetHistory().GetSize() - 1].kind);
  }
}

TEST(TransformToolHit, OrderOfHandlesHiddenHandlesAndTheMesh) {
  // A frame a few window pixels high: corners, midpoints and edges all lie near one another.
  TransformFixture f(TRANSFORM_MODE_SCALE);
  CPageView *v = &f.page.view;
  UCPointD a, b;
  v->WindowToPagePointD(a, 100, 100);
  v->WindowToPagePointD(b, 104, 300);
  const UCRect thin(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  f.Transform()->SetFrameFromRect(thin);
  const UCPointD c0 = f.Corner(0), c1 = f.Corner(1), c2 = f.Corner(2);
  // Near corner 0 and the top midpoint: the corner.
  EXPECT_EQ(3, f.tool.HitTest(v, static_cast<int>(c0.x + 2), static_cast<int>(c0.y + 1), 6));
  // The left midpoint beats the right edge and the reference point between them.
  const UCPointD left((c0.x + c1.x) / 2, (c0.y + c1.y) / 2);
  EXPECT_EQ(7, f.tool.HitTest(v, static_cast<int>(left.x + 1), static_cast<int>(left.y), 6));
  // Half way between the midpoint and the corner of the left edge: the edge, before the reference point.
  EXPECT_EQ(7, f.tool.HitTest(v, static_cast<int>(c0.x + 2), static_cast<int>((c0.y + left.y) / 2), 6));
  // On the right edge of so thin a frame the left edge, tested first, is as near.
  EXPECT_EQ(7, f.tool.HitTest(v, static_cast<int>(c2.x), static_cast<int>((c2.y + left.y) / 2), 6));

  f.Transform()->SetFrameFromRect(UCRect(100, 100, 200, 200));
  f.Transform()->ToggleHandles();
  const UCPointD h0 = f.Corner(0), h2 = f.Corner(2);
  EXPECT_EQ(0, f.tool.HitTest(v, static_cast<int>(h0.x - 10), static_cast<int>(h0.y - 10), 6));
  EXPECT_EQ(0, f.tool.IsRotateZone());
  EXPECT_EQ(1, f.tool.HitTest(v, static_cast<int>(h0.x + 3), static_cast<int>(h0.y + 3), 6));
  EXPECT_EQ(1, f.tool.HitTest(v, static_cast<int>((h0.x + h2.x) / 2), static_cast<int>((h0.y + h2.y) / 2), 6));

  TransformFixture mesh(TRANSFORM_MODE_MESH);
  const UCPointD m0 = mesh.Corner(0);
  mesh.tool.HitTest(&mesh.page.view, static_cast<int>(m0.x - 10), static_cast<int>(m0.y - 10), 6);
  EXPECT_EQ(0, mesh.tool.IsRotateZone());
}

TEST(TransformToolCursor, ByHandleModeAndViewRotation) {
  EXPECT_EQ(148, CTransformTool::RotationCursorFor(0));
  EXPECT_EQ(148, CTransformTool::RotationCursorFor(359));
  EXPECT_EQ(150, CTransformTool::RotationCursorFor(45));
  EXPECT_EQ(149, CTransformTool::RotationCursorFor(90));
  EXPECT_EQ(153, CTransformTool::RotationCursorFor(337));
  EXPECT_EQ(148, CTransformTool::RotationCursorFor(400));
  EXPECT_EQ(329, CTransformTool::DirectionCursorFor(-1, 0));
  EXPECT_EQ(332, CTransformTool::DirectionCursorFor(1, 1));
  EXPECT_EQ(331, CTransformTool::DirectionCursorFor(0, -1));
  EXPECT_EQ(330, CTransformTool::DirectionCursorFor(-1, 1));

  struct Case {
    int mode, rotation;
    double dx, dy;  // from corner 0, in window pixels
    int cursor;
  } cases[] = {
      {TRANSFORM_MODE_SCALE, 0, 2, 2, 332},      // along the diagonal to corner 2
      {TRANSFORM_MODE_SCALE, 90, 2, 2, 330},     // the same corner in a turned view
      {TRANSFORM_MODE_SHEAR, 0, 2, 2, 328},
      {TRANSFORM_MODE_FREE, 0, 2, 2, 328},
      {TRANSFORM_MODE_SCALE, 0, -12, -12, 151},  // rotation zone up and left of the reference point
      {TRANSFORM_MODE_ROTATE, 0, 2, 2, 151},
      {TRANSFORM_MODE_SCALE, 0, 40, 30, 238},    // inside
      {TRANSFORM_MODE_SCALE, 0, -40, -40, 0},    // nothing
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.rotation << " " << k.dx);
    TransformFixture f(k.mode);
    f.page.view.SetRotationValue(k.rotation);
    f.page.view.RecalcLayout();
    // The frame's first corner on screen, wherever the view's turn put it.
    const UCPointD c0 = f.Corner(0), c2 = f.Corner(2);
    const double sx = c2.x > c0.x ? 1 : -1, sy = c2.y > c0.y ? 1 : -1;
    UCCursor cursor(static_cast<HWND>(f.page.view));
    f.tool.SetCursor(&f.page.view, static_cast<int>(c0.x + sx * k.dx), static_cast<int>(c0.y + sy * k.dy), cursor);
    EXPECT_EQ(k.cursor, f.tool.GetLastCursor());
  }
  TransformFixture f(TRANSFORM_MODE_SCALE);
  const UCPointD c0 = f.Corner(0), c1 = f.Corner(1);
  UCCursor cursor(static_cast<HWND>(f.page.view));
  f.tool.SetCursor(&f.page.view, static_cast<int>((c0.x + c1.x) / 2), static_cast<int>((c0.y + c1.y) / 2), cursor);
  EXPECT_EQ(329, f.tool.GetLastCursor()) << "an edge scales across itself";
}

TEST(TransformToolRotate, ShiftSnapsTheTotalToFortyFiveDegrees) {
  EXPECT_DOUBLE_EQ(35, CTransformTool::SnapRotation(10, 30));
  EXPECT_DOUBLE_EQ(-55, CTransformTool::SnapRotation(10, -70));  // a total of -60 snaps to -45
  EXPECT_DOUBLE_EQ(35, CTransformTool::SnapRotation(10, 12.5));  // half way goes up

  TransformFixture f(TRANSFORM_MODE_ROTATE);
  CPropertyTransformData pane;
  pane.angle = 10;
  f.Transform()->SetProperty(&pane);
  // From just inside corner 2, turned 30 degrees about the reference point.
  const UCPointD centre = f.Window(f.Transform()->GetCentre());
  const UCPointD start(f.Corner(2).x - 2, f.Corner(2).y - 2);
  const double a = 30 * 3.14159265358979323846 / 180, rx = start.x - centre.x, ry = start.y - centre.y;
  const UCPointD end(centre.x + rx * std::cos(a) - ry * std::sin(a), centre.y + rx * std::sin(a) + ry * std::cos(a));
  const double before = f.Angle(f.Transform()->GetCorners()[0]);
  g_shift = 1;
  f.Drag(start, end);
  double turned = f.Angle(f.Transform()->GetCorners()[0]) - before;
  if (turned < -180) turned += 360;
  EXPECT_NEAR(35, turned, 0.5);
  f.Transform()->SetProperty(nullptr);
}

TEST(TransformToolGesture, ReleasesNudgesRepeatsAndTheEndingKeys) {
  TransformFixture f(TRANSFORM_MODE_SCALE);
  CTransform *t = f.Transform();
  const int steps = t->GetHistory().GetSize();
  // A press and release on nothing records nothing.
  f.Drag(UCPointD(5, 5), UCPointD(8, 9));
  EXPECT_EQ(steps, t->GetHistory().GetSize());

  // A repeated position is ignored.
  const UCPointD inside((f.Corner(0).x + f.Corner(2).x) / 2 + 15, (f.Corner(0).y + f.Corner(2).y) / 2 + 15);
  UCCursor cursor(static_cast<HWND>(f.page.view));
  f.tool.SetCursor(&f.page.view, static_cast<int>(inside.x), static_cast<int>(inside.y), cursor);
  f.tool.OnLButtonDown(f.At(inside.x, inside.y));
  f.tool.OnLButtonDrag(f.At(inside.x + 10, inside.y));
  const int redraws = t->GetRedrawCount();
  f.tool.OnLButtonDrag(f.At(inside.x + 10, inside.y));
  EXPECT_EQ(redraws, t->GetRedrawCount());
  f.tool.OnLButtonUp(f.At(inside.x + 10, inside.y));
  EXPECT_EQ(steps + 1, t->GetHistory().GetSize());

  // A held arrow key moves on until its release, as one step.
  const UCPointD was = t->GetCorners()[0];
  for (int i = 0; i < 3; ++i) f.tool.OnKeyDown(f.At(inside.x, inside.y, VK_RIGHT));
  EXPECT_EQ(1, f.tool.IsNudging());
  EXPECT_EQ(steps + 1, t->GetHistory().GetSize());
  f.tool.OnKeyUp(f.At(inside.x, inside.y, VK_RIGHT));
  EXPECT_EQ(0, f.tool.IsNudging());
  EXPECT_EQ(steps + 2, t->GetHistory().GetSize());
  EXPECT_DOUBLE_EQ(was.x + 3, t->GetCorners()[0].x);
  EXPECT_DOUBLE_EQ(was.y, t->GetCorners()[0].y);
}

TEST(TransformToolGesture, EnterAppliesAndEscapeCancelsEvenDuringADrag) {
  for (int apply : {1, 0}) {
    SCOPED_TRACE(apply);
    TransformFixture f(TRANSFORM_MODE_SCALE);
    const UCPointD inside((f.Corner(0).x + f.Corner(2).x) / 2 + 15, (f.Corner(0).y + f.Corner(2).y) / 2 + 15);
    // One move recorded, then a second drag broken off by the key.
    f.Drag(inside, UCPointD(inside.x + 40, inside.y));
    f.tool.OnLButtonDown(f.At(inside.x + 40, inside.y));
    f.tool.OnLButtonDrag(f.At(inside.x + 60, inside.y));
    f.tool.OnKeyDown(f.At(inside.x + 60, inside.y, apply ? VK_RETURN : VK_ESCAPE));
    EXPECT_EQ(nullptr, f.page.handler->GetTransform());
    f.tool.SetTransform(nullptr);
    f.tool.OnLButtonUp(f.At(inside.x + 40, inside.y));
    // The square's left column: still black after Escape, left behind by the applied move.
    EXPECT_EQ(apply ? 0u : 0xFF000000u, InkAt(f.ink, 101, 150));
  }
}

}  // namespace transformtool_test
