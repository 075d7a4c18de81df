/*
 * Runs the focus line and speed line dialogs inside a hosted application and drives them with
 * window messages on a real layer. Run starts the application, opens the property page and passes
 * the view, the filter and the dialog window to the test's body. The bodies then compare the
 * filter's record, the controls and the render count, which shows whether a change caused exactly
 * one drawing or none.
 */
#include "app/dialogs/linefilterdlgs.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/commands/filtercommands.h"
#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertyfilterview.h"
#include "app/dialogs/testsupport/linefilterrun.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/windows/testsupport/storytest.h"
#include "common/window/ucwcombobox.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"

namespace linefilterdlgs_test {

namespace {

// SendMessage returns after the dialog has handled the command, so the result can be checked on
// the next line.
void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, EN_CHANGE);
}

// A line filter edited on a raster layer of the bit count; the body drives the view's dialog while the
// edit waits, and the edit is cancelled after it.
class LineFilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scripts and message box answers are global to the driver, so leftovers of an earlier test
    // are removed first.
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
    qvTestProgramTexts();
  }
  void Run(uint32_t kind, int bits, const std::function<void(CPropertyFilterView &, QVFilterLineBase &, HWND)> &body) {
    HostApp app;
    bool ran = false, drove = false;
    app.body = [&](HostApp &a) {
      ran = true;
      PropertyPage p(a);
      drove = DriveLineFilter(p, kind, bits, body);
    };
    RunApplication(app);
    // Two flags tell the failures apart: ran means the application reached its body, drove that
    // the filter's dialog appeared.
    ASSERT_TRUE(ran);
    EXPECT_TRUE(drove) << "the filter's dialog never showed";
  }
  ShellHome home;
};

// Casting to a reference throws std::bad_cast if the filter is of the other kind, so a wrong kind
// cannot go unnoticed.
QVFilterCLData &Focus(QVFilterLineBase &f) { return dynamic_cast<QVFilterConcentrateLine &>(f).m_clData; }
QVFilterSLData &Speed(QVFilterLineBase &f) { return dynamic_cast<QVFilterStreamLine &>(f).m_slData; }

}  // namespace

TEST_F(LineFilterDialogs, FocusLineEditsTurnTheirVariationsAndIntervalKindsOn) {
  Run(QVFILTER_FOCUS_LINE, 8, [](CPropertyFilterView &view, QVFilterLineBase &f, HWND d) {
    QVFilterCLData &data = Focus(f);
    data.UseDWidth = 0;
    // The record was changed behind the dialog's back; Refresh brings box 1257 in line before the
    // count is taken.
    view.GetDialog()->Refresh();
    const int renders = f.GetRenderCount();
    Type(d, 1360, "1.5");
    EXPECT_EQ(data.UseDLength, 1);
    EXPECT_EQ(DlgItemChecked(d, 1254), 1);
    EXPECT_DOUBLE_EQ(data.DisturbLength, 1.5);
    EXPECT_EQ(f.GetRenderCount(), renders + 1);
    Type(d, 1024, "0");
    EXPECT_EQ(data.UseDWidth, 0);
    EXPECT_EQ(DlgItemChecked(d, 1257), 0);
    // A distance interval chooses its radio button; OK then checks that interval only.
    Type(d, 2559, "5");
    EXPECT_EQ(data.UseIntervalAngle, 0);
    EXPECT_EQ(DlgItemChecked(d, 2563), 1);
    EXPECT_EQ(DlgItemChecked(d, 2556), 0);
    // 999 is above the maximum of 50, but the distance interval is chosen, so this edit is not
    // checked. After a valid 3 has switched the kind to the angle, the same 999 stops CanLeave.
    SetDlgItemTextA(d, 2562, "999");
    EXPECT_EQ(view.GetDialog()->CanLeave(), 1);
    Type(d, 2562, "3");
    EXPECT_EQ(data.UseIntervalAngle, 1);
    SetDlgItemTextA(d, 2562, "999");
    EXPECT_EQ(view.GetDialog()->CanLeave(), 0);
    // The line lag tools take the random distance off.
    data.UseDDistance = 1;
    CheckDlgItem(d, 1261, 1);
    Command(d, 1267, BN_CLICKED);
    EXPECT_EQ(data.UseDDistance, 0);
    EXPECT_EQ(DlgItemChecked(d, 1261), 0);
    EXPECT_EQ(f.GetEditMode(), 3);
  });
}

TEST_F(LineFilterDialogs, WithoutWhiteThreeColourRowsAndARefreshNeverRenders) {
  Run(QVFILTER_FOCUS_LINE, 1, [](CPropertyFilterView &view, QVFilterLineBase &f, HWND d) {
    ASSERT_EQ(f.CanUseWhite(), 0);
    // Colour 1 has no row of its own without white, and is shown as row 0.
    Focus(f).Color = 1;
    const int renders = f.GetRenderCount();
    // Cleared first so that the later IsModify check proves the refresh did not set it.
    f.SetModify(0);
    view.GetDialog()->Refresh();
    UCWComboBox colours(GetDlgItem(d, 1258));
    EXPECT_EQ(colours.GetCount(), 3);
    EXPECT_EQ(colours.GetCurSel(), 0);
    EXPECT_EQ(f.GetRenderCount(), renders);
    EXPECT_EQ(f.IsModify(), 0);
    // Row 2 of the short list stores colour 3, not 2.
    colours.SetCurSel(2);
    Command(d, 1258, CBN_SELCHANGE);
    EXPECT_EQ(Focus(f).Color, 3);
  });
  struct Case {
    int row, white;
    int32_t code;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 3}, {1, 1, 1}, {4, 1, 4}};
  for (const Case &c : cases) EXPECT_EQ(QVFilterLineBase::IndexToColor(c.row, c.white), c.code) << c.row;
  // Colour 4 shares row 2 with colour 3 when white is not available.
  EXPECT_EQ(QVFilterLineBase::ColorToIndex(4, 0), 2);
  EXPECT_EQ(QVFilterLineBase::ColorToIndex(1, 0), 0);
}

TEST_F(LineFilterDialogs, SpeedLineCountsArrangementAndLagsAreStored) {
  Run(QVFILTER_SPEED_LINE, 8, [](CPropertyFilterView &, QVFilterLineBase &f, HWND d) {
    QVFilterSLData &data = Speed(f);
    const int renders = f.GetRenderCount();
    Type(d, 1256, "12");
    EXPECT_EQ(data.LineCount, 12);
    Type(d, 1256, "12");
    EXPECT_EQ(f.GetRenderCount(), renders + 1) << "an equal value stores nothing";
    Command(d, 2308, BN_CLICKED);
    EXPECT_EQ(data.ArrangeType, 2);
    EXPECT_EQ(DlgItemChecked(d, 2308), 1);
    EXPECT_EQ(DlgItemChecked(d, 2307), 0);
    // Filled with a value other than 0, so that the check after button 5 proves the table was
    // reset.
    data.LineLagTable.fill(3);
    Command(d, 5, BN_CLICKED);
    EXPECT_DOUBLE_EQ(data.LineLagTable[7], 0);
    Command(d, 1267, BN_CLICKED);
    EXPECT_EQ(f.GetEditMode(), 3);
  });
}

}  // namespace linefilterdlgs_test
