/*
 * Drives the grid and crop mark dialogs with window messages and checks the page's data, the state
 * of the controls and the undo history. GridPage adds a grid layer and opens its dialog through
 * the palette, while Key, Type and ClickItem play the user. The tests look at what reaches the
 * page at once, and then at what Enter or Escape makes of it in the history.
 */
#include "app/dialogs/propertygriddlg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/windows/testsupport/storytest.h"
#include "platform/win/windriver.h"

namespace propertygriddlg_test {

// Offers the key to the application's PreTranslateMessage first and dispatches it only if it was
// not consumed there, as a message loop would.
void Key(HostApp &app, HWND to, WPARAM key) {
  MSG m{};
  m.hwnd = to;
  m.message = WM_KEYDOWN;
  m.wParam = key;
  if (!app.PreTranslateMessage(&m)) DispatchMessageA(&m);
}

// Sends EN_CHANGE explicitly so that the dialog's handler runs in any case. Should the edit report
// the change as well, the same value is merely applied twice.
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// Sends only the notification and does not toggle the box, so tests that need a new check state
// set it with CheckDlgItem first.
void ClickItem(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }
int Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) ? 1 : 0; }

// The unit defaults to 1, centimetres, so a typed interval of 2.5 means 25 mm. It is set before
// the dialog opens because UpdateControls takes the unit from the page.
struct GridPage {
  explicit GridPage(PropertyPage &p, int unit = 1) : p(p) {
    p.page->GetPageInfo()->SetUnit(unit);
    grid = dynamic_cast<QVGridLayer *>(p.Add(QVKIND_GRID));
    p.MakeCurrent(grid);
  }
  // Returns null when the palette does not switch to the grid or the dialog has no window. Tests
  // call it again after an edit has ended rather than keep the earlier pointer.
  CWPropertyGridDlg *Show() {
    if (!p.Click(PROPERTY_GRID)) return nullptr;
    auto *d = static_cast<CWPropertyGridDlg *>(p.palette->GetGridView()->GetDialog());
    return d && d->IsValid() ? d : nullptr;
  }
  QVGridLayer::_GRIDINFO Info() const {
    QVGridLayer::_GRIDINFO info;
    grid->GetGridInfo(info);
    return info;
  }
  double Mm(const UCLength &l) const { return l.GetAs(2); }
  PropertyPage &p;
  QVGridLayer *grid = nullptr;
};

TEST_F(PropertyTest, TheGridDialogShowsItsOriginPresetOrDisablesTheRadios) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    GridPage g(p);
    ASSERT_NE(g.grid, nullptr);
    const QVPageInfo &info = *p.page->GetPageInfo();
    const double w = info.GetWidth().GetAs(2), h = info.GetHeight().GetAs(2), res = info.GetBaseResolution();
    // The expected radio for each origin; 0 stands for an origin on no preset, such as a third of
    // the width.
    struct Case {
      double x, y;
      int checked;
    } cases[] = {{w / 2, h / 2, CWPropertyGridDlg::kOriginCentre},
                 {0, 0, CWPropertyGridDlg::kOrigin00},
                 {w, h, CWPropertyGridDlg::kOriginWH},
                 {0, h, CWPropertyGridDlg::kOrigin0H},
                 {w / 3, 0, 0}};
    for (const Case &c : cases) {
      QVGridLayer::_GRIDINFO set = g.Info();
      // Built with the page's base resolution, as OnOrigin does, because PresetOf compares for
      // exact equality.
      set.originX = UCLength(c.x, 2, res);
      set.originY = UCLength(c.y, 2, res);
      g.grid->SetGridInfo(set);
      CWPropertyGridDlg *d = g.Show();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(DlgItemChecked(*d, CWPropertyGridDlg::kPreset), c.checked != 0) << c.x;
      for (int id = CWPropertyGridDlg::kOrigin00; id <= CWPropertyGridDlg::kOriginCentre; ++id) {
        EXPECT_EQ(DlgItemChecked(*d, id), id == c.checked) << c.x << " " << id;
        EXPECT_EQ(Enabled(*d, id), c.checked != 0) << c.x << " " << id;
      }
      // Ends the edit so that the next case opens the dialog afresh on its own origin.
      p.palette->GetGridView()->Cancel();
    }

    // A radio moves the origin; the preset box only switches the radios.
    CWPropertyGridDlg *d = g.Show();
    // The last case left the origin at a third of the width, so the preset box opens unchecked and
    // this click leaves the radios disabled.
    ClickItem(*d, CWPropertyGridDlg::kPreset);
    EXPECT_EQ(Enabled(*d, CWPropertyGridDlg::kOriginWH), 0);
    CheckDlgItem(*d, CWPropertyGridDlg::kPreset, 1);
    ClickItem(*d, CWPropertyGridDlg::kPreset);
    EXPECT_EQ(Enabled(*d, CWPropertyGridDlg::kOriginWH), 1);
    ClickItem(*d, CWPropertyGridDlg::kOriginW0);
    EXPECT_DOUBLE_EQ(g.Mm(g.Info().originX), w);
    EXPECT_DOUBLE_EQ(g.Mm(g.Info().originY), 0);
    ClickItem(*d, CWPropertyGridDlg::kOriginCentre);
    EXPECT_DOUBLE_EQ(g.Mm(g.Info().originY), h / 2);
    // The origin is already on the page but not yet committed, which the view reports as a change.
    EXPECT_EQ(p.palette->GetGridView()->HasChanges(), 1);
  });
}

TEST_F(PropertyTest, TheGridIntervalAppliesLiveEnterCommitsAndEscapeReverts) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    GridPage g(p);
    const QVGridLayer::_GRIDINFO before = g.Info();
    CWPropertyGridDlg *d = g.Show();
    ASSERT_NE(d, nullptr);
    int beeps = 0;
    // The callback captures a local counter by reference, so it has to be removed before the
    // counter goes out of scope.
    winDriverOnBeep([&](UINT) { ++beeps; });

    // Below the least interval: nothing while typing, and Enter corrects it with a beep, committing nothing.
    const int items = p.History();
    Type(*d, CWPropertyGridDlg::kInterval, "0.3");
    EXPECT_EQ(g.Info().spacing, before.spacing);
    EXPECT_EQ(p.palette->GetGridView()->HasChanges(), 0);
    Key(p.app, *d, VK_RETURN);
    EXPECT_GT(beeps, 0);
    EXPECT_EQ(p.History(), items);
    EXPECT_EQ(DlgItemText(*d, CWPropertyGridDlg::kInterval), UCString("0.50 cm"));
    winDriverOnBeep(nullptr);

    // Typed and reverted: the old grid, no record.
    Type(*d, CWPropertyGridDlg::kInterval, "2.5");
    Type(*d, CWPropertyGridDlg::kDivisions, "7");
    // 2.5 cm read back in millimetres.
    EXPECT_DOUBLE_EQ(g.Mm(g.Info().spacing), 25);
    EXPECT_EQ(g.Info().divisions, 7);
    Key(p.app, *d, VK_ESCAPE);
    EXPECT_EQ(g.Info().spacing, before.spacing);
    EXPECT_EQ(g.Info().divisions, before.divisions);
    EXPECT_EQ(p.History(), items);

    // Typed and committed: one record, which undo takes back.
    d = g.Show();
    ASSERT_NE(d, nullptr);
    Type(*d, CWPropertyGridDlg::kInterval, "0.5");
    Type(*d, CWPropertyGridDlg::kDivisions, "11");  // out of range: not taken
    Key(p.app, *d, VK_RETURN);
    EXPECT_DOUBLE_EQ(g.Mm(g.Info().spacing), 5);
    EXPECT_EQ(p.History(), items);  // the divisions were corrected first, so nothing was committed
    Key(p.app, *d, VK_RETURN);
    EXPECT_EQ(p.History(), items + 1);
    // The typed 11 was corrected to the upper bound by the first Enter and committed by the
    // second.
    EXPECT_EQ(g.Info().divisions, 10);
    // A single undo has to restore both values, since the interval and the divisions went into one
    // record.
    p.handler->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(g.Info().spacing, before.spacing);
    EXPECT_EQ(g.Info().divisions, before.divisions);
  });
}

TEST_F(PropertyTest, TheCropMarkDialogShowsMergeOnlyForASpreadAndRefreshingChangesNothing) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    QVLayer *marks = p.Add(QVKIND_TOMBOW);
    QVPageInfo &info = *p.page->GetPageInfo();
    info.SetUnit(2);
    // Large enough for the size pane to accept on Enter.
    info.SetPageSize(UCLength(257, 2, 600), UCLength(364, 2, 600));
    info.SetTombowWidth(UCLength(182, 2, 600));
    info.SetTombowHeight(UCLength(257, 2, 600));
    // Structure 1 must hide the merge controls whether merging is on or off; structure 0 must show
    // them.
    struct Case {
      int structure, merge;
    } cases[] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (const Case &c : cases) {
      info.SetStructure(c.structure, 0);
      info.SetTombowMerge(c.merge, UCLength(2, 2, info.GetBaseResolution()));
      // A copy, because info refers to the page's live data and would change along with it.
      const QVPageInfo before = info;
      p.MakeCurrent(marks);
      ASSERT_TRUE(p.Click(PROPERTY_TOMBOW));
      CPropertyTombowView &v = *p.palette->GetTombowView();
      auto *d = static_cast<CWPropertyTombowDlg *>(v.GetDialog());
      ASSERT_TRUE(d && d->IsValid());
      EXPECT_TRUE(d->GetPane().IsValid());
      EXPECT_TRUE(IsWindowVisible(d->GetPane()));
      const int spread = c.structure == 0;
      for (int id : {int(CWPropertyTombowDlg::kMerge), int(CWPropertyTombowDlg::kDitch),
                     int(CWPropertyTombowDlg::kDitchButton), int(CWPropertyTombowDlg::kDitchLabel)}) {
        EXPECT_EQ(Visible(*d, id), spread) << c.structure << " " << id;
        // On a spread without merging only the merge box is enabled; the ditch controls are
        // visible but disabled.
        EXPECT_EQ(Enabled(*d, id), spread && (id == CWPropertyTombowDlg::kMerge || c.merge)) << c.structure << " " << id;
      }
      // Filling the controls must not count as an edit; this would fail if a refresh sent its
      // values back to the page.
      EXPECT_EQ(v.HasChanges(), 0);
      const int items = p.History();
      Key(p.app, *d, VK_ESCAPE);
      EXPECT_EQ(p.History(), items);
      EXPECT_EQ(info.GetTombowMergeSwitch(), before.GetTombowMergeSwitch());
      EXPECT_EQ(info.GetTombowMerge(), before.GetTombowMerge());
      EXPECT_EQ(info.GetTombowWidth(), before.GetTombowWidth());
    }

    // On a spread, the merge switch and ditch go live and Enter commits them.
    p.MakeCurrent(marks);
    ASSERT_TRUE(p.Click(PROPERTY_TOMBOW));
    auto *d = static_cast<CWPropertyTombowDlg *>(p.palette->GetTombowView()->GetDialog());
    CheckDlgItem(*d, CWPropertyTombowDlg::kMerge, 0);
    ClickItem(*d, CWPropertyTombowDlg::kMerge);
    EXPECT_EQ(info.GetTombowMergeSwitch(), 0);
    EXPECT_EQ(Enabled(*d, CWPropertyTombowDlg::kDitch), 0);
    CheckDlgItem(*d, CWPropertyTombowDlg::kMerge, 1);
    ClickItem(*d, CWPropertyTombowDlg::kMerge);
    // The page's unit is millimetres here, and -4 lies within the ditch's range of -10 to 10.
    Type(*d, CWPropertyTombowDlg::kDitch, "-4");
    EXPECT_EQ(info.GetTombowMergeSwitch(), 1);
    EXPECT_DOUBLE_EQ(info.GetTombowMerge().GetAs(2), -4);
    const int items = p.History();
    EXPECT_EQ(d->CanLeave(), 1);
    // Enter in one of the size pane's fields commits the whole dialog.
    Key(p.app, GetDlgItem(d->GetPane(), CWPageInputCtrl::FieldId(CWPageInputCtrl::F_BLEED)), VK_RETURN);
    EXPECT_EQ(p.History(), items + 1);
    // Committing also takes the palette back to its layer view.
    EXPECT_EQ(p.palette->GetCurrentViewKind(), PROPERTY_LAYER);
  });
}

}  // namespace propertygriddlg_test
