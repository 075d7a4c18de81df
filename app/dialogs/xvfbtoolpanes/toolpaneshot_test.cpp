// The option panes of the shape, selection, fill, frame, layer move, ruler cut, colour pick, text and
// view tools, and the shape tools' head pane, on a virtual X server: each made over its tool's block in
// a window of its own, its toggles, boxes and lists clicked and its values typed with injected input,
// what it wrote checked in the block and its face compared with its golden picture drawn with the
// fixture font. Runs in its own process, as the display is chosen first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/fillpanes.h"
#include "app/dialogs/framepanes.h"
#include "app/dialogs/headshapepanes.h"
#include "app/dialogs/oppanes.h"
#include "app/dialogs/pickpanes.h"
#include "app/dialogs/selectpanes.h"
#include "app/dialogs/shapepanes.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/viewpane.h"
#include "app/tools/buckettool.h"
#include "app/tools/frametool.h"
#include "app/tools/layermovetool.h"
#include "app/tools/rulercuttool.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"
#include "app/tools/spuittool.h"
#include "app/tools/texttool.h"
#include "app/tools/viewtools.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// Makes a new parameter block each time it is called. The tool lives only for the call, while the
// block passes to the caller. The table stores the function itself, so a row's block is made when
// its turn comes.
template <class Tool>
std::unique_ptr<CToolParam> blockOf() {
  Tool tool;
  return std::unique_ptr<CToolParam>(tool.CreateParam());
}

// What a person does in a pane: clicks a control, types over an edit's text, or picks a list's entry
// by its keys.
struct STEP {
  // Decides which of the other fields count: kType reads text, kPick reads downs, and kClick needs
  // the id alone.
  enum Kind { kClick, kType, kPick } kind;
  int id;
  const char *text = nullptr;
  int downs = 0;
};
STEP click(int id) { return {STEP::kClick, id}; }
STEP type(int id, const char *text) { return {STEP::kType, id, text}; }
STEP pick(int id, int downs) { return {STEP::kPick, id, nullptr, downs}; }

// Input goes to the host window, while the control is looked up in the pane. A missing control
// fails the test but leaves only this function, so the caller still goes on to the next step.
void work(HWND host, HWND pane, const STEP &step) {
  HWND control = GetDlgItem(pane, step.id);
  ASSERT_TRUE(control) << step.id;
  switch (step.kind) {
    case STEP::kClick: DialogShotClick(host, control); break;
    case STEP::kType: DialogShotType(host, control, step.text); break;
    case STEP::kPick:
      // The click opens the list and Home goes to its first entry, so the result does not depend
      // on what the block had selected. Downs therefore counts from the top: 0 takes the first
      // entry, 2 the third. Return settles the choice.
      DialogShotClick(host, control);
      DialogShotKey(host, VK_HOME);
      for (int i = 0; i < step.downs; ++i) DialogShotKey(host, VK_DOWN);
      DialogShotKey(host, VK_RETURN);
      break;
  }
}

// One row of the table. The name serves as both the trace label and the name of the golden
// picture, and index tells the block which of its panes to make.
struct SHOT {
  const char *name;
  std::function<std::unique_ptr<CToolParam>()> block;
  int index;
  std::vector<STEP> steps;
  // What the steps wrote, read back from the block.
  std::function<void(CToolParam &)> check;
};

// The cast is to a reference, so a block of another type throws std::bad_cast instead of handing
// back a null pointer.
template <class T>
T &as(CToolParam &p) {
  return dynamic_cast<T &>(p);
}

TEST(ToolPanesOnScreen, EachPaneIsDrivenAndCaptured) {
  // Declared first and so destroyed last, after everything below that may hold windows on its
  // display.
  QvTestXServer x;
  if (!DialogShotScreen(x, 800, 600)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  AddProgramTexts();
  QVTestMain main;
  const DialogShotPaneResources resources;

  using Shape = CWShapeToolGeneralDlg;
  // Each row starts from its tool's default values. A click on a check box flips that default, so
  // a changed default can break an expected value here even when the pane still works.
  const SHOT shots[] = {
      {"op_line", blockOf<CShapeLineTool>, 3, {click(CWOpLineToolDlg::kAngleLock), type(CWOpLineToolDlg::kAngleStep, "15")},
       [](CToolParam &b) {
         EXPECT_EQ(ShapeOpOf(&b)->m_angleLock, 1);
         EXPECT_EQ(ShapeOpOf(&b)->m_angleLockStep, 15);
       }},
      {"op_face", blockOf<CShapeRectTool>, 3,
       {click(CWOpFaceToolDlg::kRateLock), type(CWOpFaceToolDlg::kHorzRate, "2.5"), click(CWOpFaceToolDlg::kEnableRotate)},
       [](CToolParam &b) {
         EXPECT_EQ(ShapeOpOf(&b)->m_rateLock, 1);
         EXPECT_DOUBLE_EQ(ShapeOpOf(&b)->m_horzRate, 2.5);
         EXPECT_EQ(ShapeOpOf(&b)->m_enableRotate, 1);
         // The angle lock was not clicked, so it has to keep its 0 although rotation was switched
         // on. The loop below checks separately that its box can be used by then.
         EXPECT_EQ(ShapeOpOf(&b)->m_angleLock, 0);
       }},
      {"select_general", blockOf<CSelectRectTool>, 1, {click(CWSelectToolGeneralDlg::kFirstMode + 2)},
       [](CToolParam &b) { EXPECT_EQ(as<CSelectToolParamBase>(b).m_selectLock, 2); }},
      {"select_wand", blockOf<CSelectWandTool>, 3,
       {click(CWSelectWandToolDlg::kExpandUse), type(CWSelectWandToolDlg::kExpand, "0.5")},
       [](CToolParam &b) {
         EXPECT_EQ(as<CSelectWandToolParam>(b).m_flood.m_expandUse, 1);
         // The length is read back in unit 2, the one in which the typed 0.5 comes back as 0.5.
         // The comparison has a tolerance because lengths go through a conversion.
         EXPECT_NEAR(as<CSelectWandToolParam>(b).m_flood.m_expand.GetAs(2), 0.5, 1e-6);
       }},
      {"select_object", blockOf<CSelectObjectTool>, 0,
       {click(CWSelectObjectToolDlg::kContinuous), type(CWSelectObjectToolDlg::kInterval, "3")},
       [](CToolParam &b) {
         EXPECT_EQ(as<CSelectObjectToolParam>(b).m_continuous, 1);
         EXPECT_NEAR(as<CSelectObjectToolParam>(b).m_guideInterval.GetAs(2), 3.0, 1e-6);
       }},
      {"select_layer", blockOf<CSelectLayerTool>, 0, {click(CWSelectLayerToolDlg::kSelectShow)},
       [](CToolParam &b) { EXPECT_EQ(as<CSelectLayerToolParam>(b).selectShow, 0); }},
      {"shape_general", blockOf<CShapePolylineTool>, 1,
       {click(Shape::kTypeIds[2]), click(Shape::kFillClose), type(Shape::kWidth, "2"), click(Shape::kTaperIn)},
       [](CToolParam &b) {
         auto &s = as<CShapeDrawToolParamBase>(b);
         // The stored type is the button's place in kTypeIds: entry 2 was clicked, so 2 is
         // expected.
         EXPECT_EQ(s.m_createType, 2);
         EXPECT_EQ(s.m_fillClose, 1);
         EXPECT_NEAR(s.m_general.m_size.GetAs(2), 2.0, 1e-6);
         EXPECT_EQ(s.m_sampling.m_taperIn, 1);
       }},
      {"shape_polygon", blockOf<CShapePolygonTool>, 1, {type(CWShapePolygonToolDlg::kCorners, "6"), click(Shape::kSharpCorner)},
       [](CToolParam &b) {
         EXPECT_EQ(as<CShapePolygonToolParam>(b).m_polyPoints, 6);
         EXPECT_EQ(as<CShapePolygonToolParam>(b).m_sampling.m_sharpCorner, 1);
       }},
      {"head_shape", blockOf<CShapeRectTool>, 2, {type(CWShapePaneBase::kRate, "60")},
       [](CToolParam &b) { EXPECT_EQ(as<CShapeDrawToolParamBase>(b).m_shape.m_circleRate, 60); }},
      {"fill_refer", blockOf<CBucketTool>, 1,
       {click(CWFillReferToolDlg::kMultiLayer), pick(CWFillReferToolDlg::kLayerType, 1),
        type(CWFillReferToolDlg::kColorMargin, "25")},
       [](CToolParam &b) {
         auto &f = as<CBucketToolParam>(b).m_flood;
         EXPECT_EQ(f.m_referMultiLayer, 1);
         // One step down from the top of the list is its second entry, stored as 1.
         EXPECT_EQ(f.m_referLayerType, 1);
         EXPECT_DOUBLE_EQ(f.m_colorMargin, 25.0);
       }},
      {"bucket", blockOf<CBucketTool>, 2, {type(CWBuckerToolDlg::kOpacity, "60"), click(CWBuckerToolDlg::kExpandUse)},
       [](CToolParam &b) {
         // The same tool as in fill_refer, but pane 2 instead of pane 1. Both panes write into the
         // m_flood of their block.
         EXPECT_EQ(as<CBucketToolParam>(b).m_color.m_opacity, 60);
         EXPECT_EQ(as<CBucketToolParam>(b).m_flood.m_expandUse, 1);
       }},
      {"frame", blockOf<CFrameTool>, 0, {pick(CWFrameToolDlg::kResolution, 1)},
       [](CToolParam &b) { EXPECT_DOUBLE_EQ(as<CFrameToolParam>(b).m_resolution, 300.0); }},
      {"layer_move", blockOf<CLayerMoveTool>, 0, {click(CWLayerMoveToolDlg::kLayerMode), pick(CWLayerMoveToolDlg::kToneMove, 2)},
       [](CToolParam &b) {
         EXPECT_EQ(as<CLayerMoveToolParam>(b).selectLayerMode, 1);
         EXPECT_EQ(as<CLayerMoveToolParam>(b).toneMoveMode, 2);
       }},
      {"ruler_cut", blockOf<CRulerCutTool>, 0, {type(CWRulerCutToolDlg::kHorz, "3"), click(CWRulerCutToolDlg::kAngleLock)},
       [](CToolParam &b) {
         EXPECT_NEAR(as<CRulerCutToolParam>(b).m_cutIntervalHorz.GetAs(2), 3.0, 1e-6);
         EXPECT_EQ(as<CRulerCutToolParam>(b).m_angleLock, 1);
       }},
      {"colour_pick", blockOf<CSpuitTool>, 0, {pick(CWSpuitToolDlg::kReferType, 2), click(CWSpuitToolDlg::kUseRound)},
       [](CToolParam &b) {
         EXPECT_EQ(as<CSpuitToolParam>(b).referType, 2);
         EXPECT_EQ(as<CSpuitToolParam>(b).useRound, 1);
       }},
      {"text", blockOf<CTextTool>, 0, {click(CWTextToolDlg::kTextFolder)},
       [](CToolParam &b) { EXPECT_EQ(as<CTextToolParam>(b).m_textFolder, 1); }},
      {"view_zoom", blockOf<CZoomTool>, 0, {click(CWViewToolDlg::kZoomOut), click(CWViewToolDlg::kZoomCenter)},
       [](CToolParam &b) {
         EXPECT_EQ(as<CZoomToolParam>(b).m_zoomExpand, 0);
         EXPECT_EQ(as<CZoomToolParam>(b).m_zoomCenter, 1);
       }},
  };
  // Every row gets its own host window and block, so no value or focus carries over from one pane
  // to the next.
  for (const SHOT &shot : shots) {
    SCOPED_TRACE(shot.name);
    HWND host = DialogShotHost(20, 20, 400, 300);
    std::unique_ptr<CToolParam> block = shot.block();
    UCWindow parent(host);
    // CreatePane hands back a raw pointer, which is owned here from now on. A null result ends the
    // whole test, not just this row.
    std::unique_ptr<UCWindow> made(block->CreatePane(&parent, shot.index));
    ASSERT_TRUE(made);
    HWND pane = *made;
    SetWindowPos(pane, nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(pane, SW_SHOW);
    // The pane is updated and its messages are handled before the first step, so that input meets
    // a finished pane.
    dynamic_cast<CWToolOptionDlg *>(made.get())->UpdatePane();
    DialogShotPump(host);
    for (const STEP &step : shot.steps) work(host, pane, step);
    // There is no OK button to press: the panes must have written each value to the block by the
    // time the steps end.
    shot.check(*block);
    // Only this row switches rotation on. The angle lock's id comes from the line pane's class, as
    // the face pane uses the same id; if the control were absent, the check would fail too.
    if (std::string(shot.name) == "op_face") {
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(pane, CWOpLineToolDlg::kAngleLock)));
    }
    // Away from the edits, so that no caret blinks in the picture.
    SetFocus(host);
    DialogShotCompare(host, shot.name, pane);
    // The window goes before its object, and the pane before its host. The block is freed last, at
    // the end of the pass, so it outlives the pane made over it. The final pump handles what the
    // closing windows left behind.
    DestroyWindow(pane);
    made.reset();
    DestroyWindow(host);
    DialogShotPump(nullptr);
  }
}

}  // namespace
