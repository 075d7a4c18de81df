#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/tools/selectobjecttool.h"
#include "app/tools/testsupport/rulertoolpage.h"
#include "core/documents/qvmain.h"
#include "core/frames/qvrulercubicbezier.h"

namespace {

struct EditPage : RulerToolPage {
  CSelectObjectTool tool;
  CSelectObjectToolParam *param = new CSelectObjectToolParam;
  QVLayer *frames = nullptr;
  // Panels on a frame border layer, or rulers on a ruler layer, which may be left open.
  explicit EditPage(bool rulerLayer = false) {
    tool.SetParam(param);
    View()->SetScale(1.0, 0, nullptr, 1);
    if (rulerLayer) {
      frames = Add(QVKIND_RULER, -1, 0, 0);
      Layers().SetCurrentLayer(frames, 1, 1);
    } else {
      frames = Frames("frames");
    }
  }
  ~EditPage() {
    tool.SetParam(nullptr);
    delete param;
  }
  void Drag(double x0, double y0, double x1, double y1) {
    tool.OnLButtonDown(At(x0, y0));
    tool.OnLButtonDrag(At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(x1, y1));
    tool.OnLButtonUp(At(x1, y1));
  }
  void Click(double x, double y) { Drag(x, y, x, y); }
  QVRulerFunction *Holder() { return Rulers(frames); }
  QVRulerObject *Ruler(int i) { return Holder()->GetRulerObject(i); }
  // An open straight ruler through page points.
  QVRulerObject *Open(std::vector<UCPointD> points) {
    for (UCPointD &p : points) p = UCPointD(p.x * kRulerPx, p.y * kRulerPx);
    QVRulerObject *r = qvPanel(points, 0, kRulerPx);
    frames->GetRulerData()->AddObject(r);
    return r;
  }
  // A vertex in page pixels.
  static UCPointD At(const QVRulerObject *r, int i) {
    const UCPointD p = r->GetPoint(i);
    return UCPointD(p.x / kRulerPx, p.y / kRulerPx);
  }
  using RulerToolPage::At;
};

TEST(SelectObjectEdit, AClickOnALineAddsAVertexUnlessAVertexIsNear) {
  EditPage p;
  p.param->m_addPoint = 1;
  QVRulerObject *panel = EditPage::Panel(p.frames, 20, 20, 120, 380);
  // Five pixels from a corner: nothing is added (the click selects the corner).
  p.Click(25, 20);
  EXPECT_EQ(panel->GetVertexCount(), 4);
  const int steps = p.History().GetCount();
  // The middle of the top side: a vertex after the first, selected alone.
  p.Click(70, 20);
  ASSERT_EQ(panel->GetVertexCount(), 5);
  EXPECT_NEAR(EditPage::At(panel, 1).x, 70, 0.01);
  EXPECT_NEAR(EditPage::At(panel, 1).y, 20, 0.01);
  EXPECT_EQ(panel->GetSelectedVertexCount(), 1);
  EXPECT_EQ(panel->IsVertexSelected(1), 1);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  // The closing side, from the last vertex back to the first: the new vertex comes first.
  p.Click(20, 120);
  ASSERT_EQ(panel->GetVertexCount(), 6);
  EXPECT_NEAR(EditPage::At(panel, 0).y, 120, 0.01);
  EXPECT_NEAR(EditPage::At(panel, 1).x, 20, 0.01);
  p.History().Undo(nullptr, 0);
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(p.Ruler(0)->GetVertexCount(), 4);
  // Out of add-point mode a click on the line adds nothing.
  p.param->m_addPoint = 0;
  p.Click(70, 20);
  EXPECT_EQ(p.Ruler(0)->GetVertexCount(), 4);
}

TEST(SelectObjectEdit, ADraggedCornerKeepsAGutterFromOrLinesUpWithTheNextFrame) {
  struct Case {
    double dragTo;
    int gutters;  // the expected x: the right frame's corner less this many gutters, or the drag's end
    int snap;
  };
  const Case cases[] = {
      {170, 0, 1},  // within half a gutter of the right frame's corner: lined up
      {150, 1, 1},  // between half and two gutters: one gutter away
      {150, 0, 0},  // without move snapping the corner stays where it was dragged
  };
  for (const Case &c : cases) {
    EditPage p;
    // Gutters of 1 mm, so that the test frames' other corners lie beyond two of them.
    QVMain::GetMain()->m_horzFrameGap = UCLength(1, 2);
    QVMain::GetMain()->m_vertFrameGap = UCLength(1, 2);
    p.param->m_moveSnap = c.snap;
    QVRulerObject *left = EditPage::Panel(p.frames, 20, 20, 120, 380);
    EditPage::Panel(p.frames, 180, 20, 280, 380);
    p.Click(120, 20);
    ASSERT_EQ(left->GetSelectedVertexCount(), 1);
    p.Drag(120, 20, c.dragTo, 20);
    const double G = QVMain::GetMain()->m_horzFrameGap.GetAsPixelD(600);
    const double expect = c.snap ? 180 - c.gutters * G : c.dragTo;
    const UCPointD corner = EditPage::At(left, 1);
    EXPECT_NEAR(corner.x, expect, 0.5) << c.dragTo << " " << c.snap;
    EXPECT_NEAR(corner.y, 20, 0.5);
  }
}

TEST(SelectObjectEdit, ADraggedSideKeepsOneGutterFromAParallelSide) {
  EditPage p;
  QVMain::GetMain()->m_horzFrameGap = UCLength(1, 2);
  QVMain::GetMain()->m_vertFrameGap = UCLength(1, 2);
  p.param->m_moveSnap = 1;
  QVRulerObject *left = EditPage::Panel(p.frames, 20, 20, 120, 380);
  EditPage::Panel(p.frames, 180, 20, 280, 380);
  // The left frame's right side, selected by a click on its middle, dragged 20 pixels toward the other frame.
  p.Click(120, 100);
  ASSERT_EQ(left->GetSelectedLineCount(), 1);
  p.Drag(120, 100, 140, 100);
  const double G = QVMain::GetMain()->m_horzFrameGap.GetAsPixelD(600);
  EXPECT_NEAR(EditPage::At(left, 1).x, 180 - G, 0.5);
  EXPECT_NEAR(EditPage::At(left, 2).x, 180 - G, 0.5);
  // Its corners slid along the frame's top and bottom sides.
  EXPECT_NEAR(EditPage::At(left, 1).y, 20, 0.5);
  EXPECT_NEAR(EditPage::At(left, 2).y, 380, 0.5);
  // Far from any side it stays where the drag put it.
  p.Drag(156, 100, 100, 100);
  EXPECT_NEAR(EditPage::At(left, 1).x, 180 - G - 56, 1);
}

TEST(SelectObjectEdit, ThreeOpenRulersConnectByTheirClosestEndsAndClose) {
  EditPage p(true);
  p.Open({{20, 20}, {160, 20}});
  p.Open({{20, 140}, {20, 26}});      // its second end is nearest the first ruler's start
  p.Open({{162, 24}, {158, 140}});    // its first end is nearest the first ruler's end
  // A rectangle round all three selects them whole.
  p.param->m_continuous = 1;
  p.Drag(5, 5, 180, 160);
  ASSERT_EQ(p.Holder()->GetSelectedRulerCount(), 3);
  ASSERT_EQ(CSelectObjectTool::ConnectRulers(p.Holder(), 1), 1);
  const int steps = p.History().GetCount();
  EXPECT_EQ(p.tool.ConnectCommand(p.View(), 0, 0), 1);
  ASSERT_EQ(p.Holder()->GetRulerCount(), 1);
  QVRulerObject *joined = p.Ruler(0);
  EXPECT_EQ(joined->IsClosed(), 1);
  EXPECT_EQ(joined->GetVertexCount(), 6);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(p.Holder()->GetRulerCount(), 3);
}

TEST(SelectObjectEdit, UnconnectAtAVertexOpensAClosedRulerThere) {
  EditPage p(true);
  EditPage::Panel(p.frames, 20, 20, 120, 380);
  p.Click(120, 20);
  ASSERT_EQ(p.Holder()->GetSelectedVertexCount(0, 0), 1);
  EXPECT_EQ(p.tool.ConnectCommand(p.View(), 1, 1), 1);
  EXPECT_EQ(p.tool.ConnectCommand(p.View(), 1, 0), 1);
  ASSERT_EQ(p.Holder()->GetRulerCount(), 1);
  QVRulerObject *r = p.Ruler(0);
  EXPECT_EQ(r->IsClosed(), 0);
  ASSERT_EQ(r->GetVertexCount(), 5);
  EXPECT_NEAR(EditPage::At(r, 0).x, 120, 0.01);
  EXPECT_NEAR(EditPage::At(r, 0).y, 20, 0.01);
  EXPECT_NEAR(EditPage::At(r, 4).x, 120, 0.01);
  EXPECT_NEAR(EditPage::At(r, 4).y, 20, 0.01);
  // An open ruler splits in two at an inner vertex, and not at an end.
  EditPage q(true);
  q.Open({{20, 20}, {100, 20}, {180, 20}});
  q.Click(100, 20);
  EXPECT_EQ(q.tool.ConnectCommand(q.View(), 1, 0), 1);
  ASSERT_EQ(q.Holder()->GetRulerCount(), 2);
  EXPECT_EQ(q.Ruler(0)->GetVertexCount() + q.Ruler(1)->GetVertexCount(), 4);
  q.Click(20, 20);
  EXPECT_EQ(q.tool.ConnectCommand(q.View(), 1, 1), 0) << "an open ruler's end";
  // Frame borders are never left open.
  EditPage frames;
  EditPage::Panel(frames.frames, 20, 20, 120, 380);
  frames.Click(120, 20);
  ASSERT_EQ(frames.Holder()->GetSelectedVertexCount(0, 0), 1);
  EXPECT_EQ(frames.tool.ConnectCommand(frames.View(), 1, 1), 0);
}

TEST(SelectObjectEdit, ClosedNeedsThreeVerticesButForACubicRuler) {
  EditPage p(true);
  QVRulerObject *two = p.Open({{20, 20}, {100, 100}});
  two->SetSelectID(1);
  EXPECT_EQ(p.tool.CloseRulers(p.View(), 1), 0);
  const int steps = p.History().GetCount();
  p.tool.CloseRulers(p.View(), 0);
  EXPECT_EQ(two->IsClosed(), 0);
  EXPECT_EQ(p.History().GetCount(), steps) << "nothing changed, nothing recorded";
  auto *cubic = new QVRulerCubicBezier;
  cubic->AddVertex(UCPointD(200 * kRulerPx, 20 * kRulerPx), UCPointD(190 * kRulerPx, 20 * kRulerPx),
                   UCPointD(210 * kRulerPx, 20 * kRulerPx), 0);
  cubic->AddVertex(UCPointD(200 * kRulerPx, 200 * kRulerPx), UCPointD(190 * kRulerPx, 200 * kRulerPx),
                   UCPointD(210 * kRulerPx, 200 * kRulerPx), 0);
  p.frames->GetRulerData()->AddObject(cubic);
  cubic->SetSelectID(1);
  EXPECT_EQ(p.tool.CloseRulers(p.View(), 1), 1);
  p.tool.CloseRulers(p.View(), 0);
  EXPECT_EQ(cubic->IsClosed(), 1);
  EXPECT_EQ(two->IsClosed(), 0);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
}

TEST(SelectObjectEdit, EdgeDoublesTheSelectedInnerVerticesOfACurve) {
  EditPage p(true);
  QVRulerObject *curve = QVRuler::CreateRulerObject(1);
  for (const UCPointD &v : {UCPointD(20, 20), UCPointD(80, 60), UCPointD(140, 20)})
    curve->AddVertex(UCPointD(v.x * kRulerPx, v.y * kRulerPx));
  p.frames->GetRulerData()->AddObject(curve);
  EXPECT_EQ(p.tool.MakeEdges(p.View(), 1), 0) << "nothing selected";
  // The first and the inner vertex selected: an open curve's end is no corner.
  curve->SelectVertex(0, 1);
  curve->SelectVertex(1, 1);
  EXPECT_EQ(p.tool.MakeEdges(p.View(), 1), 1);
  const int steps = p.History().GetCount();
  p.tool.MakeEdges(p.View(), 0);
  ASSERT_EQ(curve->GetVertexCount(), 4);
  EXPECT_TRUE(curve->GetPoint(1) == curve->GetPoint(2));
  EXPECT_EQ(p.History().GetCount(), steps + 1);
}

TEST(SelectObjectEdit, AReleaseTurnsSnappingToTheRulersThereWithoutSwitchingItOn) {
  EditPage p;
  EditPage::Panel(p.frames, 20, 20, 120, 380);
  p.View()->SetSnap(0);
  p.View()->SetSnapMode(0);
  p.Click(200, 100);
  EXPECT_NE(p.View()->GetSnapMode() & QVSNAP_RULER_LAYER, 0u) << "the only kind of object there: rulers";
  EXPECT_EQ(p.View()->GetSnapMode() & QVSNAP_GUIDE, 0u);
  EXPECT_EQ(p.View()->IsSnap(), 0) << "snapping itself stays off";
}

TEST(SelectObjectEdit, TheContextMenuHoldsTheRulerCommandsInOrder) {
  CRulerConnectMenuMap map;
  const int expected[] = {41320, 41321, 41322, 41323, 40603, 0, 40633, 0, 40600, 40601, 40602};
  ASSERT_EQ(map.GetRoot()->GetChildCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(map.GetRoot()->GetChild(i)->GetCommandId(), expected[i]) << i;
  UCString name;
  EXPECT_TRUE(map.GetCommandName(name, 41322));
  EXPECT_EQ(name, UCString("RULER_CONNECT"));
}

}  // namespace
