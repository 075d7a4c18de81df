/*
 * Puts a tab strip into a host window, drives it with direct calls and scripted clicks, and checks
 * tab geometry, the selection and the notifications the host logged. Caption widths depend on the
 * font, so expected sizes are built from naturalCaption instead of fixed numbers. The strip lies
 * 10 pixels down in the host at x 0, so click points add 10 to y while HitTest points do not. The
 * log accumulates and is compared whole, so it is cleared between steps.
 */
#include "app/controls/tabctrl.h"

#include <gtest/gtest.h>

#include "app/controls/testsupport/testhost.h"

namespace tabctrl_test {

namespace {

struct Sent {
  int code, value, veto, extra;
  bool operator==(const Sent &) const = default;
};

class TabHost : public QvTestHost {
 public:
  // The record is logged before the answer is written into it, so a refused change still shows
  // result 0 in the log. Only sent notifications are taken; posted ones return at once.
  int OnControlNotify(CBaseControl *, int sent, int code, CONTROLNOTIFY *record) override {
    if (!sent) return 0;
    auto *r = static_cast<TABCTRLNOTIFY *>(record);
    log.push_back(Sent{code, r->value, r->result, r->extra});
    if (code == 2) r->result = veto;
    return 0;
  }
  int hints() const { return GetToolHints() ? GetToolHints()->GetHintCount() : 0; }
  std::vector<Sent> log;
  int veto = 0;
};

struct Fixture {
  TabHost host;
  CTabCtrl *tabs;
  // Clearing the log last drops whatever adding the tabs reported, so each test starts from an
  // empty log.
  Fixture(uint32_t style, int width, int count, const char *text = "Layer") {
    const RECT r{20, 20, 420, 120};
    host.Create(nullptr, &r);
    tabs = new CTabCtrl(style);
    tabs->Create(&host, 100, RECT{0, 10, width, 32});
    host.AddControl(tabs);
    for (int i = 0; i < count; ++i) tabs->AddTab(text, static_cast<uint32_t>(i));
    host.log.clear();
  }
  // A point inside a tab's caption, in owner coordinates.
  POINT on(int index) const {
    // In a strip from the left the caption runs from left to textEdge, so this midpoint suits left
    // strips, the only ones clicked through it. The 11 is half the strip's height of 22.
    const CTabCtrl::TABINFO &t = tabs->GetTab(index);
    return POINT{(t.left + t.textEdge) / 2, 10 + 11};
  }
  void click(POINT from, POINT to) {
    // OnLButtonDown polls the mouse itself until release, so the move and the release have to be
    // queued before it runs.
    qvPressPolled(host, from, {qvMoveTo(host, to.x, to.y), qvRelease(host, to.x, to.y)},
                  [&] { tabs->OnLButtonDown(from, 0); });
  }
};

// The caption width of a text in the strip's measuring font.
int naturalCaption(const char *text) {
  // One tab in 400 pixels, measured at its natural width; in a strip from the right the caption
  // lies between textEdge and right.
  Fixture f(0, 400, 1, text);
  f.tabs->CalcNaturalWidth();
  return f.tabs->GetTab(0).right - f.tabs->GetTab(0).textEdge;
}

TEST(TabCtrl, RightAlignedRowEndsSixFromTheEdgeAndShiftsWhenTooWide) {
  Fixture f(0, 300, 3);
  f.tabs->CalcWidth();
  EXPECT_EQ(f.tabs->GetTab(2).right, 294);
  EXPECT_EQ(f.tabs->GetTab(1).right, f.tabs->GetTab(2).left + 8);
  EXPECT_EQ(f.tabs->GetTab(0).right, f.tabs->GetTab(1).left + 8);
  EXPECT_EQ(f.tabs->GetTab(2).right - f.tabs->GetTab(2).left, naturalCaption("Layer") + 14);
  // Six tabs at the least caption of 22 need 6 * 36 - 5 * 8 = 176 pixels, more than 100, so the
  // row is pushed to start at the left edge, or at 14 to leave room for the arrow.
  for (uint32_t style : {0u, static_cast<uint32_t>(TABCTRL_ARROW)}) {
    Fixture narrow(style, 100, 6);
    narrow.tabs->CalcWidth();
    EXPECT_EQ(narrow.tabs->GetTab(0).left, style ? 14 : 0);
    EXPECT_EQ(narrow.tabs->GetTab(0).right - narrow.tabs->GetTab(0).left, 22 + 14);
  }
  Fixture left(TABCTRL_LEFT | TABCTRL_ARROW, 300, 2);
  left.tabs->CalcWidth();
  EXPECT_EQ(left.tabs->GetTab(0).left, 20);
  EXPECT_EQ(left.tabs->GetTab(1).left, left.tabs->GetTab(0).right - 8);
  EXPECT_EQ(left.tabs->CalcWidth(), left.tabs->GetTab(1).right + 4);
}

TEST(TabCtrl, OnlyTabsCutByMoreThanSixPixelsGetAHint) {
  const int c = naturalCaption("Layer");
  struct Case {
    int width;
    int cut;
    int hints;
  };
  // Two tabs with the first selected: each caption gets (width - 14) / 2 - 6.
  for (const Case &k : {Case{2 * c + 14, 6, 0}, Case{2 * c + 12, 7, 2}}) {
    // At 2c + 14 each caption gets c - 6, a cut of 6 that is still tolerated; at 2c + 12 it gets c
    // - 7, and both tabs are hinted.
    Fixture f(0, k.width, 2);
    f.tabs->EnableToolTips(1);
    f.tabs->CalcWidth();
    for (int i = 0; i < 2; ++i) {
      const CTabCtrl::TABINFO &t = f.tabs->GetTab(i);
      EXPECT_EQ(t.right - t.textEdge, c - k.cut) << k.width;
      EXPECT_EQ(t.compressed, k.hints ? 1 : 0);
    }
    EXPECT_EQ(f.host.hints(), k.hints) << k.width;
    f.tabs->EnableToolTips(0);
    EXPECT_EQ(f.host.hints(), 0);
  }
  // Without a selection the tabs are cut alike too, not squeezed to the least caption.
  Fixture none(0, 2 * c, 2);
  // With width 2c the same formula gives (2c - 14) / 2 - 6 = c - 13 for both tabs.
  none.tabs->SetCurSel(-1, 0);
  none.tabs->CalcWidth();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(none.tabs->GetTab(i).right - none.tabs->GetTab(i).textEdge, c - 13);
}

TEST(TabCtrl, KeepingTheSelectedWidthShrinksOnlyTheOthers) {
  const int c = naturalCaption("Palette pane");
  struct Case {
    int width;
    int other;
  };
  // The selected tab takes c + 14, the other its caption + 14, less 8 for the overlap and plus 6
  // for the margin. Width c + 56 thus leaves 30 for the other caption; c + 40 would leave 14,
  // which is raised to the least caption of 22, so the selected width is not checked there.
  for (const Case &k : {Case{c + 56, 30}, Case{c + 40, 22}}) {
    Fixture f(TABCTRL_KEEP_SELECTED, k.width, 2, "Palette pane");
    f.tabs->SetCurSel(1, 0);
    f.tabs->CalcWidth();
    EXPECT_EQ(f.tabs->GetTab(0).right - f.tabs->GetTab(0).textEdge, k.other) << k.width;
    if (k.other > 22) {
      EXPECT_EQ(f.tabs->GetTab(1).right - f.tabs->GetTab(1).textEdge, c);
    }
  }
  // Without the style both shrink alike.
  Fixture f(0, c + 56, 2, "Palette pane");
  f.tabs->SetCurSel(1, 0);
  f.tabs->CalcWidth();
  EXPECT_EQ(f.tabs->GetTab(0).right - f.tabs->GetTab(0).textEdge, f.tabs->GetTab(1).right - f.tabs->GetTab(1).textEdge);
}

TEST(TabCtrl, ClickingAnotherTabAsksThenSelectsUnlessRefused) {
  Fixture f(TABCTRL_LEFT, 300, 3);
  f.click(f.on(2), f.on(2));
  EXPECT_EQ(f.tabs->GetCurSel(), 2);
  // Code 2 asks and code 1 reports the change; extra is 1 for a click, while SetCurSel reports
  // with extra 0.
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{2, 2, 0, 1}, {1, 2, 0, 1}}));
  f.host.log.clear();
  f.host.veto = 1;
  f.click(f.on(0), f.on(0));
  EXPECT_EQ(f.tabs->GetCurSel(), 2);
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{2, 0, 0, 1}}));
  f.host.log.clear();
  f.host.veto = 0;
  f.click(f.on(0), POINT{f.on(0).x, 80});  // released outside the pressed tab
  EXPECT_EQ(f.tabs->GetCurSel(), 2);
  EXPECT_TRUE(f.host.log.empty());
  // Clicking the tab that is already selected asks nothing and sends code 3 alone.
  f.click(f.on(2), f.on(2));
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{3, 2, 1, 0}}));
}

TEST(TabCtrl, ArrowAndCloseButtonsReportTheirClicks) {
  Fixture f(TABCTRL_LEFT | TABCTRL_ARROW, 300, 2);
  f.tabs->SetTabClose(0, 1);
  const POINT arrow{9, 21};
  f.click(arrow, arrow);
  EXPECT_EQ(f.tabs->GetArrowDirection(), 1);
  f.click(arrow, POINT{200, 80});  // released away: no toggle
  EXPECT_EQ(f.tabs->GetArrowDirection(), 1);
  const UCRect close = f.tabs->GetTab(0).closeRect;
  // closeRect is in strip coordinates, hence the added 10; 7 pixels in from the corner lands
  // inside the button.
  const POINT x{close.left + 7, 10 + close.top + 7};
  f.click(x, x);
  // The arrow sends code 4 with value -1, the close button code 5 with its tab's index. The arrow
  // press released elsewhere adds no entry.
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{4, -1, 1, 0}, {5, 0, 1, 0}}));
  EXPECT_EQ(f.tabs->GetCurSel(), 0);
}

TEST(TabCtrl, RemovingAndDeletingKeepTheSelectionInRange) {
  Fixture f(TABCTRL_LEFT, 300, 3);
  f.tabs->SetCurSel(2, 1);
  // A change made by code is reported with code 1 but not asked about with code 2, and selecting
  // the same tab again reports nothing.
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{1, 2, 0, 0}}));
  f.host.log.clear();
  f.tabs->SetCurSel(2, 1);
  EXPECT_TRUE(f.host.log.empty());
  f.tabs->RemoveTab(2);
  EXPECT_EQ(f.tabs->GetCurSel(), 1);
  EXPECT_EQ(f.host.log, (std::vector<Sent>{{1, 1, 0, 0}}));
  f.tabs->DeleteAllTabs();
  EXPECT_EQ(f.tabs->GetTabCount(), 0);
  // An emptied strip has selection 0, not -1, so GetCurSel alone does not prove that a tab exists.
  EXPECT_EQ(f.tabs->GetCurSel(), 0);
  EXPECT_EQ(f.tabs->CalcWidth(), 0);
}

// Neighbours overlap by 8 pixels; a point low in the overlap lies in both tabs' outlines and belongs to
// the tab drawn over the other: the selected one, else the later in a strip from the left and the
// earlier in a strip from the right.
TEST(TabCtrl, APointWhereTabsOverlapBelongsToTheTabDrawnOnTop) {
  struct Case {
    uint32_t style;
    // In disabled, -1 leaves all tabs enabled; in expected, -1 means no tab is hit. The last case
    // disables the tab on top, which must still cover the one below instead of letting the click
    // through.
    int selected, between, disabled, expected;  // between: the overlap of tabs between and between + 1
  } cases[] = {
      {TABCTRL_LEFT, 0, 0, -1, 0}, {TABCTRL_LEFT, 0, 1, -1, 2}, {TABCTRL_LEFT, 1, 0, -1, 1},
      {TABCTRL_LEFT, 2, 0, -1, 1}, {TABCTRL_LEFT, 2, 1, -1, 2}, {0, 0, 1, -1, 1},
      {0, 2, 1, -1, 2},           {0, 1, 0, -1, 1},           {TABCTRL_LEFT, 0, 1, 2, -1},
  };
  for (const Case &c : cases) {
    Fixture f(c.style, 400, 3);
    f.tabs->SetCurSel(c.selected, 0);
    if (c.disabled >= 0) f.tabs->EnableTab(c.disabled, 0);
    const CTabCtrl::TABINFO &earlier = f.tabs->GetTab(c.between), &later = f.tabs->GetTab(c.between + 1);
    ASSERT_EQ(earlier.right - later.left, 8);
    // The point is 2 pixels inside the overlap and near the foot of the 22-pixel strip, where both
    // slanted outlines contain it.
    const POINT low{(c.style & TABCTRL_LEFT) ? later.left + 2 : earlier.right - 2, 19};
    int index = -1;
    const int hit = f.tabs->HitTest(low, &index);
    EXPECT_EQ(c.expected < 0 ? 0 : static_cast<int>(CTabCtrl::HIT_TAB), hit) << c.style << " " << c.selected << " " << c.between;
    EXPECT_EQ(index, c.expected) << c.style << " " << c.selected << " " << c.between;
  }
  // A click there chooses the tab that shows there.
  Fixture f(TABCTRL_LEFT, 400, 3);
  const POINT at{f.tabs->GetTab(2).left + 2, 10 + 19};
  f.click(at, at);
  EXPECT_EQ(f.tabs->GetCurSel(), 2);
}

TEST(TabCtrl, DisabledTabIgnoresTheMouse) {
  Fixture f(TABCTRL_LEFT, 300, 2);
  f.tabs->EnableTab(1, 0);
  f.click(f.on(1), f.on(1));
  EXPECT_EQ(f.tabs->GetCurSel(), 0);
  // An empty log shows that the owner was not even asked with code 2.
  EXPECT_TRUE(f.host.log.empty());
}

}  // namespace

}  // namespace tabctrl_test
