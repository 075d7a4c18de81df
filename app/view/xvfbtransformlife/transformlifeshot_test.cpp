// A page in a real window on a virtual X server, its transform begun and ended by the page handler: a
// test tool fed by injected pointer moves scales and then turns a selection, each release completing a
// step, and the transform is applied into the page; then a 4 x 4 mesh has a point dragged. Runs in its
// own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/history/domanager.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/transformshot.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

enum Drag { DRAG_SCALE, DRAG_TURN, DRAG_MESH };

// The transform tool's part these moves need; the layer, or the floating preview while it exists, is
// painted under the frame or the mesh.
class ShotView : public TestPageView {
 public:
  QVLayer *art = nullptr;
  int drag = DRAG_SCALE;
  int moves = 0;
  UCPointD press, last, pressCentre;

  CTransform *T() { return GetDocHandler() ? GetDocHandler()->GetTransform() : nullptr; }
  UCPointD Page(POINT pt) {
    UCPointD p;
    WindowToPagePointD(p, pt.x, pt.y);
    return p;
  }
  void OnMouseMove(POINT pt) override {
    CTransform *t = T();
    if (!t) return;
    ++moves;
    const UCPointD p = Page(pt);
    if (drag == DRAG_SCALE) {
      t->DragScale(UCPoint(static_cast<int>(p.x), static_cast<int>(p.y)), 0, TRANSFORM_HANDLE_CORNER0 + 2, 0,
                   pressCentre);
    } else if (drag == DRAG_TURN) {
      const UCPointD c = t->GetCentre();
      const double ax = press.x - c.x, ay = press.y - c.y, bx = p.x - c.x, by = p.y - c.y;
      t->RotateBy(std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / M_PI);
    } else {
      t->GetMesh()->MovePoint(5, int(p.x) - int(last.x), int(p.y) - int(last.y));
      last = UCPointD(int(p.x), int(p.y));
    }
    // Every drag step shows in the floating preview, as with the live preference.
    t->TransformLayer(t->GetFloatingLayer(), nullptr, nullptr, nullptr, 1, nullptr);
    for (int i = 0; i < 200 && t->OnPreviewTimer(); ++i) {
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  void OnPaint() override {
    CTransform *t = T();
    QVLayer *shown = t && t->GetFloatingLayer() ? t->GetFloatingLayer() : art;
    UCVOffscreen *image = shown ? shown->GetOffscreenImage() : nullptr;
    QvPaintUnderFrame(*this, m_hWnd, image, [&](const UCPointD &p) { return shown->PageToLayer(p); }, t);
  }
  void EndShot(CPageDocHandler *handler) {
    if (handler->GetTransform()) handler->EndTransform(0, 1);
  }
};

void Moves(ShotView &view, int count) {
  for (int i = 0; i < 400 && view.moves < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pump();
  }
}

QImage Shot(const char *name, const POINT &probe, QRgb want) {
  QImage shot;
  for (int i = 0; i < 300; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (!shot.isNull() && shot.pixel(probe.x, probe.y) == want) break;
  }
  EXPECT_TRUE(shot.save(name));
  return shot;
}

TEST(TransformLifeOnScreen, InjectedDragsScaleTurnAndApplyASelectionThenWarpAMesh) {
  QvTestXServer x;
  if (!x.Start("960x740x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QvTransformShotPage<ShotView> s;
  ASSERT_TRUE(winDriverHasNativeWindow(s.view));
  s.view.SetScaleValue(2048);
  s.view.RecalcLayout();

  QVLayer *layer = s.page->CreateNewLayer(0, 0, 32, 600, "art", QVKIND_RASTER_V3, 0);
  ASSERT_TRUE(layer && layer->GetOffscreenImage());
  s.page->InsertLayer(layer, -1, 0);
  s.page->GetLayerArray()->SetCurrentLayer(layer, 0, 0);
  layer->GetOffscreenImage()->RectFill(UCRect(60, 50, 160, 120), 0, 0xFFC04020u);
  layer->GetOffscreenImage()->RectFill(UCRect(60, 50, 160, 60), 0, 0xFF20A040u);
  s.view.art = layer;
  CSelectArea *area = s.handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&s.view, UCRect(40, 40, 180, 140), SELECT_NEW, 0, 0);

  ASSERT_EQ(1, s.handler->StartTransform(&s.view, TRANSFORM_MODE_SCALE, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  CTransform *t = s.handler->GetTransform();
  ASSERT_NE(nullptr, t);
  // Corner 2 from (180, 140) to (208, 161): 120 % both ways.
  for (int i = 1; i <= 7; ++i) {
    winInjectMouseMove(QvScreenOf(s.view, 180 + 4 * i, 140 + 3 * i));
    pump();
  }
  Moves(s.view, 7);
  t->UpdatePreview(1, 2, 1, 5);  // the release completes the step
  EXPECT_NEAR(t->GetCorners()[2].x, 208, 2);

  const UCPointD c = t->GetCentre();
  const double r = 60;
  s.view.press = UCPointD(c.x + r, c.y);
  s.view.drag = DRAG_TURN;
  const int before = s.view.moves;
  for (int i = 1; i <= 3; ++i) {
    const double a = 5.0 * i * M_PI / 180;
    winInjectMouseMove(QvScreenOf(s.view, c.x + r * std::cos(a), c.y + r * std::sin(a)));
    pump();
  }
  Moves(s.view, before + 3);
  t->UpdatePreview(1, 3, 1, 0);
  EXPECT_EQ(3, t->GetHistory().GetSize());
  const UCPointD *k = t->GetCorners();
  EXPECT_NEAR(std::atan2(k[3].y - k[0].y, k[3].x - k[0].x) * 180 / M_PI, 15, 1.5);
  const UCPointD mid((k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2);

  s.handler->EndTransform(1, 0);
  EXPECT_EQ(nullptr, s.handler->GetTransform());
  EXPECT_EQ(1, s.handler->GetDoManager()->GetCount());
  ::InvalidateRect(s.view, nullptr, FALSE);
  // The middle of the moved art is red on the page itself now.
  const QImage applied = Shot("transform_applied.png", QvScreenOf(s.view, mid.x, mid.y), qRgb(0x20, 0x40, 0xC0));
  EXPECT_EQ(applied.pixel(QvScreenOf(s.view, mid.x, mid.y).x, QvScreenOf(s.view, mid.x, mid.y).y), qRgb(0x20, 0x40, 0xC0));

  // A 4 x 4 mesh over the same selection: point 5 dragged 20 pixels right and down.
  area->SelectRect(&s.view, UCRect(40, 40, 190, 190), SELECT_NEW, 0, 0);
  ASSERT_EQ(1, s.handler->StartTransform(&s.view, TRANSFORM_MODE_MESH, 1, 0, 0, nullptr, 1, nullptr, nullptr));
  t = s.handler->GetTransform();
  t->GetMesh()->SetGrid(4, 4);
  const UCPoint p5 = t->GetMesh()->GetPoints()[5];
  s.view.drag = DRAG_MESH;
  s.view.last = UCPointD(p5.x, p5.y);
  const int meshBefore = s.view.moves;
  for (int i = 1; i <= 4; ++i) {
    winInjectMouseMove(QvScreenOf(s.view, p5.x + 5 * i, p5.y + 5 * i));
    pump();
  }
  Moves(s.view, meshBefore + 4);
  t->UpdatePreview(1, 9, 1, 0);
  EXPECT_EQ(2, t->GetMesh()->GetUndoCount());
  const UCPoint moved = t->GetMesh()->GetPoints()[5];
  EXPECT_NEAR(moved.x, p5.x + 20, 2);
  ::InvalidateRect(s.view, nullptr, FALSE);
  // The handle square of the moved point is white inside.
  Shot("mesh_screenshot.png", QvScreenOf(s.view, moved.x, moved.y), qRgb(255, 255, 255));
  s.handler->EndTransform(1, 0);
}

}  // namespace
