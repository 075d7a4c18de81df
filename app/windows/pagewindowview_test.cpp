// The view commands of a page window as the menus and keys run them through the application: their
// states and what each does to the page view.
#include <gtest/gtest.h>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"

namespace {

struct ViewState {
  int rotation, reverseH, reverseV, scale;
};

ViewState Read(CPageEditView &v) {
  return {((v.GetRotation() % 360) + 360) % 360, v.GetReverseH(), v.GetReverseV(), v.GetScaleValue()};
}

TEST(PageWindowViewCommands, EachCommandsStateAndEffect) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    a.GetPreferences()->m_scaleAnglePrintScaleView = 50;
    CPageEditView &v = *w->GetPageView();
    const int fitted = v.GetScaleValue();
    ASSERT_GT(fitted, 0);
    struct Case {
      int id;
      int before;  // the state before the command runs
      int after;   // and after it ran
      ViewState expected;
    } cases[] = {
        {40301, APPCMD_ENABLED, APPCMD_CHECKED, {90, 0, 0, fitted}},
        {40300, APPCMD_ENABLED, APPCMD_CHECKED, {0, 0, 0, fitted}},
        {40340, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, fitted}},  // one step: set below
        {40339, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, fitted}},
        {40303, APPCMD_ENABLED, APPCMD_CHECKED, {270, 0, 0, fitted}},
        {40302, APPCMD_ENABLED, APPCMD_CHECKED, {180, 0, 0, fitted}},
        // A mirror turns the rotation the other way.
        {40304, APPCMD_ENABLED, APPCMD_CHECKED, {180, 1, 0, fitted}},
        {40305, APPCMD_ENABLED, APPCMD_CHECKED, {180, 1, 1, fitted}},
        {40304, APPCMD_CHECKED, APPCMD_ENABLED, {180, 0, 1, fitted}},
        {40305, APPCMD_CHECKED, APPCMD_ENABLED, {180, 0, 0, fitted}},
        {40300, APPCMD_ENABLED, APPCMD_CHECKED, {0, 0, 0, fitted}},
        {40804, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, 4096}},
        {40802, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, -1}},  // larger than before
        {40803, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, 4096}},
        {40806, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, 2048}},
        {40805, APPCMD_ENABLED, APPCMD_ENABLED, {0, 0, 0, -2}},  // a power of two that fits
    };
    for (Case &c : cases) {
      SCOPED_TRACE(c.id);
      const ViewState was = Read(v);
      if (c.id == 40340) c.expected.rotation = a.GetPreferences()->m_scaleAngleDegreeStepV2 % 360;
      EXPECT_EQ(a.QueryCommandState(c.id), c.before);
      EXPECT_EQ(a.DispatchCommand(c.id), 1);
      const ViewState now = Read(v);
      EXPECT_EQ(now.rotation, c.expected.rotation);
      EXPECT_EQ(now.reverseH, c.expected.reverseH);
      EXPECT_EQ(now.reverseV, c.expected.reverseV);
      if (c.expected.scale == -1) {
        EXPECT_GT(now.scale, was.scale);
      } else if (c.expected.scale == -2) {
        EXPECT_LE(now.scale, fitted);
        EXPECT_EQ(now.scale & (now.scale - 1), 0) << now.scale;
      } else {
        EXPECT_EQ(now.scale, c.expected.scale);
      }
      EXPECT_EQ(a.QueryCommandState(c.id), c.after);
    }
    // A zoomed view keeps its scale when the page redraws.
    a.DispatchCommand(40804);
    v.Update(0, nullptr);
    EXPECT_EQ(v.GetScaleValue(), 4096);
    // Zoom stops at its ends.
    for (int i = 0; i < 40; ++i) a.DispatchCommand(40802);
    EXPECT_EQ(a.QueryCommandState(40802), APPCMD_DISABLED);
    EXPECT_EQ(a.DispatchCommand(40802), 0);
    for (int i = 0; i < 40; ++i) a.DispatchCommand(40803);
    EXPECT_EQ(a.QueryCommandState(40803), APPCMD_DISABLED);
    w->DeleteWindow();
    for (int id : {40300, 40304, 40339, 40802, 40805}) EXPECT_EQ(a.QueryCommandState(id), APPCMD_DISABLED) << id;
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Snapping: the master switch and the three targets, in the view's core snap words. Switching a target
// on also switches snapping on; switching it off leaves the master switch as it is.
TEST(PageWindowViewCommands, SnapCommandsSwitchTheViewsSnapWords) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    CPageEditView &v = *w->GetPageView();
    v.SetSnap(0);
    v.SetSnapMode(0);
    const struct {
      int id;
      int snap;      // the master switch afterwards
      uint32_t mode; // the snap mode word afterwards
    } cases[] = {
        {40321, 1, 0},
        {40321, 0, 0},
        {40322, 1, QVSNAP_RULER_LAYER},
        {40329, 1, QVSNAP_RULER_LAYER | QVSNAP_GUIDE},
        {40330, 1, QVSNAP_RULER_LAYER | QVSNAP_GUIDE | QVSNAP_GRID},
        {40321, 0, QVSNAP_RULER_LAYER | QVSNAP_GUIDE | QVSNAP_GRID},
        {40322, 0, QVSNAP_GUIDE | QVSNAP_GRID},
        {40329, 0, QVSNAP_GRID},
        {40330, 0, 0},
    };
    const auto state = [&](int id) {
      switch (id) {
        case 40321: return v.IsSnap();
        case 40322: return v.IsSnapRulerLayer();
        case 40329: return v.IsSnapGuide();
        default: return v.IsSnapGrid();
      }
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(a.QueryCommandState(c.id), state(c.id) ? APPCMD_CHECKED : APPCMD_ENABLED);
      EXPECT_EQ(a.DispatchCommand(c.id), 1);
      EXPECT_EQ(v.IsSnap(), c.snap);
      EXPECT_EQ(v.GetSnapMode(), c.mode);
      EXPECT_EQ(a.QueryCommandState(c.id), state(c.id) ? APPCMD_CHECKED : APPCMD_ENABLED);
    }
    w->DeleteWindow();
    for (int id : {40321, 40322, 40329, 40330}) EXPECT_EQ(a.QueryCommandState(id), APPCMD_DISABLED) << id;
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// While the stroke-correction tool is current, snapping and the ruler manipulator are off the menus and
// keys; with another tool they come back as they were.
TEST(PageWindowViewCommands, TheStrokeCorrectionToolTakesSnappingAndTheRulerManipulatorAway) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    CToolManager *tools = a.GetToolManager();
    tools->AddTool(new CTool(0x4252544Bu, 0));  // 'BRTK'
    tools->AddTool(new CTool(0x50454E20u, 0));  // 'PEN '
    const int ids[] = {40321, 40322, 40329, 40330, 40331};
    tools->SelectTool(tools->FindTool(0x4252544Bu));
    for (int id : ids) {
      EXPECT_EQ(a.QueryCommandState(id), APPCMD_DISABLED) << id;
      EXPECT_EQ(a.DispatchCommand(id), 0) << id;
    }
    EXPECT_EQ(w->GetPageView()->IsShowRulerManipulator(), 0);
    tools->SelectTool(tools->FindTool(0x50454E20u));
    for (int id : ids) EXPECT_NE(a.QueryCommandState(id), APPCMD_DISABLED) << id;
    EXPECT_EQ(a.DispatchCommand(40331), 1);
    EXPECT_EQ(w->GetPageView()->IsShowRulerManipulator(), 1);
    w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
