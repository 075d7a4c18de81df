// The drag constraint panes: which blocks make them, the enabling their switches give, and what typed
// ratios store.
#include "app/dialogs/oppanes.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"

namespace oppanes_test {

using namespace panetest;

// The tool is a local and is gone on return, so the block must be able to outlive the tool that
// made it. The caller owns the block.
template <class Tool>
std::unique_ptr<CToolParam> blockOf() {
  Tool tool;
  return std::unique_ptr<CToolParam>(tool.CreateParam());
}

// Shape blocks keep the drag pane at index 3, selection blocks at index 2. The block decides which
// of the two pane classes is built.
TEST(OpPanes, EachDraggedToolMakesItsOperationPane) {
  runIn([](PaneApp &run) {
    struct Case {
      std::unique_ptr<CToolParam> block;
      int index;
      bool face;
    } cases[] = {
        {blockOf<CShapeLineTool>(), 3, false},     {blockOf<CShapePolylineTool>(), 3, false},
        {blockOf<CShapeRectTool>(), 3, true},      {blockOf<CShapePolygonTool>(), 3, true},
        {blockOf<CSelectRectTool>(), 2, true},     {blockOf<CSelectEllipseTool>(), 2, true},
        {blockOf<CSelectPolylineTool>(), 2, false},
    };
    for (Case &c : cases) {
      UCWindow *pane = run.Make(*c.block, c.index);
      ASSERT_TRUE(pane) << c.index;
      // The face pane derives from the line pane, so the cast to the line class holds in each case
      // and only this one tells the two apart.
      EXPECT_EQ(dynamic_cast<CWOpFaceToolDlg *>(pane) != nullptr, c.face);
      EXPECT_TRUE(dynamic_cast<CWOpLineToolDlg *>(pane));
      EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(pane)->GetTemplateID(), c.face ? 901 : 902);
    }
    // The lasso is dragged freely: it has no operation pane.
    auto lasso = blockOf<CSelectLassoTool>();
    // With two panes the valid indexes are 0 and 1, so asking for index 2 must give null.
    EXPECT_EQ(lasso->GetPaneCount(), 2);
    EXPECT_EQ(run.Make(*lasso, 2), nullptr);
    // A face pane is not bound to a line block's index.
    auto line = blockOf<CShapeLineTool>(), rect = blockOf<CShapeRectTool>();
    UCWindow *facePane = run.Make(*rect, 3);
    // Both blocks use index 3, so the index alone cannot tell the panes apart. The attach must be
    // refused by pane type, leaving the pane with the rectangle's block.
    line->AttachPane(facePane, 3);
    EXPECT_EQ(dynamic_cast<CWToolOptionDlg *>(facePane)->GetParam(), rect.get());
  });
}

TEST(OpPanes, TurningGovernsTheAngleSnapAndTheRatioLockItsEdits) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapeRectTool>();
    CShapeOpParam &op = *ShapeOpOf(block.get());
    // Turning off with the snap on is the state where the two rules meet: the lock box stays
    // checked but is greyed, and so is the step.
    op.m_enableRotate = 0;
    op.m_angleLock = 1;
    op.m_rateLock = 1;
    op.m_horzRate = 2.5;
    op.m_vertRate = 4.0;
    HWND pane = *run.Make(*block, 3);
    // Cleared once the pane exists, so that the empty check at the end covers only what the edits
    // below would send.
    run.recorder.seen.clear();
    EXPECT_FALSE(enabled(pane, CWOpLineToolDlg::kAngleLock));
    EXPECT_FALSE(enabled(pane, CWOpLineToolDlg::kAngleStep)) << "locked although the snap is on";
    EXPECT_TRUE(checked(pane, CWOpLineToolDlg::kAngleLock));

    toggle(pane, CWOpFaceToolDlg::kEnableRotate);
    EXPECT_EQ(op.m_enableRotate, 1);
    EXPECT_TRUE(enabled(pane, CWOpLineToolDlg::kAngleLock));
    EXPECT_TRUE(enabled(pane, CWOpLineToolDlg::kAngleStep));
    // The snap inverts the stored value, whatever its box shows.
    SendMessageA(item(pane, CWOpLineToolDlg::kAngleLock), BM_SETCHECK, BST_UNCHECKED, 0);
    // The box was cleared without a click while the stored snap is still 1; the click must
    // therefore store 0.
    click(pane, CWOpLineToolDlg::kAngleLock);
    EXPECT_EQ(op.m_angleLock, 0);
    EXPECT_FALSE(enabled(pane, CWOpLineToolDlg::kAngleStep));

    struct Typed {
      const char *keys;
      double stored;
    } ratios[] = {{"3", 3.0}, {"0", 0.1}, {"", 1.0}, {"25", 20.0}};
    // The order matters: "25" comes last and leaves 20.0 in the block, which is the value expected
    // again after the ratio lock goes off.
    for (const Typed &t : ratios) {
      retype(pane, CWOpFaceToolDlg::kHorzRate, t.keys);
      EXPECT_DOUBLE_EQ(op.m_horzRate, t.stored) << t.keys;
    }
    toggle(pane, CWOpFaceToolDlg::kRateLock);
    EXPECT_EQ(op.m_rateLock, 0);
    // The labels are the edits' companions and must grey along with them. Switching the lock off
    // changes the enabling only; both ratios keep their numbers.
    for (int id : {CWOpFaceToolDlg::kHorzRate, CWOpFaceToolDlg::kVertRate, CWOpFaceToolDlg::kHorzLabel,
                   CWOpFaceToolDlg::kVertLabel})
      EXPECT_FALSE(enabled(pane, id)) << id;
    EXPECT_DOUBLE_EQ(op.m_horzRate, 20.0);
    EXPECT_DOUBLE_EQ(op.m_vertRate, 4.0);
    // The snap is off here, so the step edit is greyed, but a change of its text is still stored:
    // OnCommand does not look at the enabling.
    retype(pane, CWOpLineToolDlg::kAngleStep, "15");
    EXPECT_EQ(op.m_angleLockStep, 15);
    EXPECT_TRUE(run.recorder.seen.empty()) << "the drag panes tell nobody";
  });
}

// The line pane has no turn switch, so the snap alone governs the step. A new polyline block
// starts with the snap off, and one click has to set the value, the box and the enabling together.
TEST(OpPanes, TheLinePaneSnapsWithoutATurnSwitch) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CShapePolylineTool>();
    CShapeOpParam &op = *ShapeOpOf(block.get());
    HWND pane = *run.Make(*block, 3);
    EXPECT_FALSE(enabled(pane, CWOpLineToolDlg::kAngleStep));
    click(pane, CWOpLineToolDlg::kAngleLock);
    EXPECT_EQ(op.m_angleLock, 1);
    EXPECT_TRUE(checked(pane, CWOpLineToolDlg::kAngleLock));
    EXPECT_TRUE(enabled(pane, CWOpLineToolDlg::kAngleStep));
    // 120 lies above the largest step and is stored as 90.
    retype(pane, CWOpLineToolDlg::kAngleStep, "120");
    EXPECT_EQ(op.m_angleLockStep, 90);
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

}  // namespace oppanes_test
