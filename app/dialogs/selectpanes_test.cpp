// The selection tools' panes: the combination mode, the wand's growth, the object options and the
// layer selection marks over open pages.
#include "app/dialogs/selectpanes.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/selectobjecttool.h"
#include "app/tools/selecttool.h"
#include "app/view/pageeditview.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"

namespace selectpanes_test {

using namespace panetest;

// The tool exists only to make its parameter block and dies at the return. The caller owns the
// block, which is what the panes edit.
template <class Tool>
std::unique_ptr<CToolParam> blockOf() {
  Tool tool;
  return std::unique_ptr<CToolParam>(tool.CreateParam());
}

// Starts from mode 3 so that the first click lands on the button that is already pressed, the case
// in which a plain toggle would come up and leave no mode showing.
TEST(SelectPanes, TheLockedModeShowsPressedAndAClickOnItKeepsIt) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CSelectRectTool>();
    // The cast to a reference throws if the tool made another kind of block, so the test cannot go
    // on with a null one.
    auto &select = dynamic_cast<CSelectToolParamBase &>(*block);
    select.m_selectLock = 3;
    auto *pane = run.Make<CWSelectToolGeneralDlg>(*block, 1);
    ASSERT_TRUE(pane);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pane->GetModeButton(i).GetCheck(), i == 3 ? 1 : 0) << i;
    EXPECT_FALSE(shown(*pane, CWSelectToolGeneralDlg::kAntiAlias));
    // The flat button flips itself on the click; the pane puts it back.
    click(*pane, CWSelectToolGeneralDlg::kFirstMode + 3);
    EXPECT_EQ(select.m_selectLock, 3);
    // The block alone would not show the problem: m_selectLock stays 3 even if the button has
    // flipped itself up.
    EXPECT_EQ(pane->GetModeButton(3).GetCheck(), 1);
    click(*pane, CWSelectToolGeneralDlg::kFirstMode + 1);
    EXPECT_EQ(select.m_selectLock, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pane->GetModeButton(i).GetCheck(), i == 1 ? 1 : 0) << i;
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

TEST(SelectPanes, TheWandsGrowthWaitsForItsSwitchAndKeepsWithinAMillimetre) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CSelectWandTool>();
    CFloodParam &flood = dynamic_cast<CSelectWandToolParam &>(*block).m_flood;
    // Written before the pane is made, so the pane has to open with its growth controls already
    // off.
    flood.m_expandUse = 0;
    // The starting growth is remembered and not assumed, as the test does not set it.
    const UCLength before = flood.m_expand;
    auto *wandPane = run.Make<CWSelectWandToolDlg>(*block, 3);
    ASSERT_TRUE(wandPane);
    HWND pane = *wandPane;
    EXPECT_FALSE(shown(pane, CWSelectWandToolDlg::kExpandToDark));
    // The slider is asked for through the edit and not by a dialog id, so it is checked apart from
    // the two controls below.
    EXPECT_FALSE(sliderEnabled(wandPane->GetExpandEdit()));
    for (int id : {CWSelectWandToolDlg::kExpand, CWSelectWandToolDlg::kExpandToDark})
      EXPECT_FALSE(enabled(pane, id)) << id;
    retype(pane, CWSelectWandToolDlg::kExpand, "0.7");
    EXPECT_DOUBLE_EQ(flood.m_expand.GetAs(2), before.GetAs(2)) << "a disabled edit writes nothing";

    toggle(pane, CWSelectWandToolDlg::kExpandUse);
    EXPECT_EQ(flood.m_expandUse, 1);
    for (int id : {CWSelectWandToolDlg::kExpand, CWSelectWandToolDlg::kExpandToDark})
      EXPECT_TRUE(enabled(pane, id)) << id;
    EXPECT_TRUE(sliderEnabled(wandPane->GetExpandEdit()));
    // 0.5 and -0.3 are stored as typed, while 3 ends at 1.0 and -2 at -1.0: the growth may be
    // negative and is limited on both sides. The 2 given to GetAs reads the length in millimetres.
    struct Typed {
      const char *keys;
      double mm;
    } widths[] = {{"0.5", 0.5}, {"-0.3", -0.3}, {"3", 1.0}, {"-2", -1.0}};
    for (const Typed &t : widths) {
      retype(pane, CWSelectWandToolDlg::kExpand, t.keys);
      EXPECT_NEAR(flood.m_expand.GetAs(2), t.mm, 1e-6) << t.keys;
    }
    toggle(pane, CWSelectWandToolDlg::kContinuous);
    // Compared with the box and not with a fixed value, because the test never sets the starting
    // state of this switch.
    EXPECT_EQ(flood.m_pixelContinuous, checked(pane, CWSelectWandToolDlg::kContinuous) ? 1 : 0);
    click(pane, CWSelectWandToolDlg::kExpandToDark);
    // Expecting 1 after a single click relies on a fresh block starting with this setting off.
    EXPECT_EQ(flood.m_expandToDark, 1);
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

// Covers a box that has come to disagree with its setting: the click must turn the stored value
// round and then bring the box into line with it.
TEST(SelectPanes, AnObjectBoxTogglesTheStoredValueWhateverItShows) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CSelectObjectTool>();
    auto &object = dynamic_cast<CSelectObjectToolParam &>(*block);
    HWND pane = *run.Make(*block, 0);
    // Pairs a control id with the address of its field, so one loop can read the setting before
    // and after the click. A new check box needs just a row here.
    struct Box {
      int id;
      int32_t *field;
    } boxes[] = {{CWSelectObjectToolDlg::kContinuous, &object.m_continuous},
                 {CWSelectObjectToolDlg::kAddPoint, &object.m_addPoint},
                 {CWSelectObjectToolDlg::kMoveSnap, &object.m_moveSnap},
                 {CWSelectObjectToolDlg::kGuideSnap, &object.m_guideSnap},
                 {CWSelectObjectToolDlg::kAllLayers, &object.m_allLayers}};
    for (const Box &b : boxes) {
      const int32_t was = *b.field;
      // The box says the opposite of the setting before the click.
      SendMessageA(item(pane, b.id), BM_SETCHECK, was ? BST_UNCHECKED : BST_CHECKED, 0);
      click(pane, b.id);
      // With a setting of 1 the box is first forced to unchecked; the click must still store 0 and
      // leave the box unchecked. With 0 it is forced to checked and must end with 1 and a check.
      EXPECT_EQ(*b.field, was ? 0 : 1) << b.id;
      EXPECT_EQ(checked(pane, b.id), *b.field == 1) << b.id;
    }
    // 20 is above the upper limit, so 10 mm is stored.
    retype(pane, CWSelectObjectToolDlg::kInterval, "20");
    EXPECT_NEAR(object.m_guideInterval.GetAs(2), 10.0, 1e-6);
    // Empty text stores 2 mm; it does not keep the 10 left by the step before.
    retype(pane, CWSelectObjectToolDlg::kInterval, "");
    EXPECT_NEAR(object.m_guideInterval.GetAs(2), 2.0, 1e-6);
  });
}

// Uses two pages because the marks belong to the documents and not to the tool's block: clearing
// just one of the pages would pass with a single window.
TEST(SelectPanes, UncheckingTheLayerMarksClearsThemInEveryOpenPage) {
  runIn([](PaneApp &run) {
    CPageWindowObject *first = NewTestPageWindow(200, 100, 600);
    CPageWindowObject *second = NewTestPageWindow(200, 100, 600);
    QVPageDocument *pages[2] = {first->GetPageDocument(), second->GetPageDocument()};
    ASSERT_TRUE(pages[0] && pages[1] && pages[0] != pages[1]);
    // Marks the current layer of both pages. It is run a second time further down, once the first
    // marks have been cleared.
    auto mark = [&] {
      for (QVPageDocument *page : pages) page->AddSLToolSelect(page->GetCurrentLayer());
    };
    mark();
    auto block = blockOf<CSelectLayerTool>();
    auto &layer = dynamic_cast<CSelectLayerToolParam &>(*block);
    HWND pane = *run.Make(*block, 0);
    // The box has to start checked, otherwise the first toggle below would check it and not clear
    // anything.
    EXPECT_TRUE(checked(pane, CWSelectLayerToolDlg::kSelectShow));
    // Both views start painted, so a pending update after the click is the click's repaint.
    HWND views[2] = {*first->GetPageView(), *second->GetPageView()};
    for (HWND v : views) {
      ASSERT_TRUE(IsWindow(v));
      ValidateRect(v, nullptr);
      // With a null rectangle GetUpdateRect just reports whether an update is pending, and FALSE
      // keeps it from erasing the background.
      ASSERT_FALSE(GetUpdateRect(v, nullptr, FALSE));
    }
    toggle(pane, CWSelectLayerToolDlg::kSelectShow);
    EXPECT_EQ(layer.selectShow, 0);
    for (QVPageDocument *page : pages) EXPECT_EQ(page->GetSLToolSelectCount(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(GetUpdateRect(views[i], nullptr, FALSE)) << "page " << i << " not redrawn";
    // The marks are set again before the box is checked. Without this the count would still be 0
    // from the clearing, and the last expectation could not tell whether checking had cleared
    // anything.
    mark();
    toggle(pane, CWSelectLayerToolDlg::kSelectShow);
    EXPECT_EQ(layer.selectShow, 1);
    for (QVPageDocument *page : pages) EXPECT_EQ(page->GetSLToolSelectCount(), 1) << "checking clears nothing";
    second->DeleteWindow();
    first->DeleteWindow();
  });
}

}  // namespace selectpanes_test
