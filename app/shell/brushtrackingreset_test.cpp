// The menu's reset of the stroke-correction curve inside a running application.
#include <gtest/gtest.h>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/brushtrackingmng.h"
#include "platform/win/dialog/windialog.h"

namespace {

// Sends the same menu command twice, answered first with No and then with Yes, and compares the
// manager's working curve with the preference fields after each, since the reset has to change
// both or neither.
TEST(StrokeCorrectionInApp, MenuResetNeedsYesAndResetsBothCurves) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&ran](HostApp &a) {
    ran = true;
    CAppPreference *p = a.GetPreferences();
    CBrushTrackingMng *m = a.GetToolManager()->GetBrushTrackingMng();
    // The middle point lies off the diagonal, so a reset shows twice: the count drops from 3 to 2
    // and point 1 moves from (1000, 3000) to (4096, 4096).
    p->m_pressurePoints[0] = POINT{0, 0};
    p->m_pressurePoints[1] = POINT{1000, 3000};
    p->m_pressurePoints[2] = POINT{4096, 4096};
    p->m_pressurePointCount = 3;
    // Writing the preference fields directly bypasses the manager, so its curve has to be loaded
    // from them first.
    m->RestoreCurveFromPreferences();
    ASSERT_EQ(m->GetTracking().GetCurve().count, 3);

    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("", IDNO);
    a.DoCommand(40091);
    EXPECT_EQ(m->GetTracking().GetCurve().count, 3);
    EXPECT_EQ(p->m_pressurePointCount, 3);
    winDriverAnswerMessageBox("", IDYES);
    a.DoCommand(40091);
    EXPECT_EQ(winDriverMessageBoxes().size(), 2u);
    for (const POINT *c : {m->GetTracking().GetCurve().points, static_cast<const POINT *>(p->m_pressurePoints)}) {
      EXPECT_EQ(c[1].x, 4096);
      EXPECT_EQ(c[1].y, 4096);
    }
    EXPECT_EQ(m->GetTracking().GetCurve().count, 2);
    EXPECT_EQ(p->m_pressurePointCount, 2);
    winDriverClearMessageBoxes();
  };
  ASSERT_EQ(RunApplication(app), 0);
  // The checks sit inside the body, so without this flag a body that never ran would pass.
  EXPECT_TRUE(ran);
}

}  // namespace
