#include "app/palettes/listpopup.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/testsupport/patternfolders.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/palettes/patternlistpopup.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/tools/brushparam.h"
#include "platform/win/windriver.h"

namespace listpopup_test {

TEST(ListPopupPlace, PlacementsPutTheRightEdgeTheCentreOrTheLeftEdgeAtX) {
  struct Case {
    int placement, left;
  } cases[] = {{2, 420}, {1, 339}, {0, 500}, {7, 500}};
  for (const Case &c : cases) {
    const RECT r = CWListPopupBase::PlaceRect(500, 40, 161, 200, c.placement);
    EXPECT_EQ(r.left, c.left) << c.placement;
    EXPECT_EQ(r.right - r.left, 161) << c.placement;
    EXPECT_EQ(r.top, 40) << c.placement;
    EXPECT_EQ(r.bottom, 240) << c.placement;
  }
}

// A frame dragged below 300 x 200 stops there, the edges the drag does not move staying put.
TEST(ListPopupPlace, TheMinimumKeepsTheOppositeEdges) {
  struct Case {
    int edge;
    RECT want;
  } cases[] = {{WMSZ_LEFT, {-100, -100, 200, 100}},    {WMSZ_TOPLEFT, {-100, -100, 200, 100}},
               {WMSZ_RIGHT, {100, 50, 400, 250}},      {WMSZ_BOTTOMRIGHT, {100, 50, 400, 250}},
               {WMSZ_TOP, {100, -100, 400, 100}},      {WMSZ_TOPRIGHT, {100, -100, 400, 100}},
               {WMSZ_BOTTOM, {-100, 50, 200, 250}},    {WMSZ_BOTTOMLEFT, {-100, 50, 200, 250}}};
  for (const Case &c : cases) {
    RECT frame{100, 50, 200, 100};  // 100 x 50 proposed
    CWListPopupBase::KeepMinimum(frame, c.edge, SIZE{300, 200});
    EXPECT_EQ(frame.left, c.want.left) << c.edge;
    EXPECT_EQ(frame.top, c.want.top) << c.edge;
    EXPECT_EQ(frame.right, c.want.right) << c.edge;
    EXPECT_EQ(frame.bottom, c.want.bottom) << c.edge;
  }
  RECT large{0, 0, 500, 400};
  CWListPopupBase::KeepMinimum(large, WMSZ_BOTTOMRIGHT, SIZE{300, 200});
  EXPECT_EQ(large.right, 500);
  EXPECT_EQ(large.bottom, 400);
}

class ListPopup : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(owner.Open(100, 100, 200, 100)); }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const QvCommand &c : owner.commands)
      if (c.code == LISTPOPUP_CREATED || c.code == LISTPOPUP_DESTROYED) out.push_back(c.code);
    return out;
  }
  QvButtonParent owner;
};

// The owner hears of the window while it is made and while it goes; by then the object holds its final
// size. An empty list's status bar shows the count for 0; deactivation closes it once.
TEST_F(ListPopup, TellsItsOwnerOfTheWindowAndShowsTheCountOfAnEmptyList) {
  CWLayerListPopup popup;
  ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{LISTPOPUP_CREATED}));
  const SIZE size = popup.GetSize();
  EXPECT_EQ(size.cx, 161);
  EXPECT_EQ(size.cy, 200);
  RECT r;
  ::GetWindowRect(popup, &r);
  EXPECT_EQ(r.left, 300 - 80);
  EXPECT_EQ(r.top, 200);
  UCString format;
  format.LoadStringA(4950);
  UCString zero;
  zero.SetNumber(0, format.IsEmpty() ? "%d" : static_cast<const char *>(format));
  EXPECT_STREQ(popup.GetStatusText(), zero);
  EXPECT_EQ(popup.GetViewButtonCount(), 5);
  ::SendMessageA(popup, WM_NCACTIVATE, FALSE, 0);
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(Codes(), (std::vector<int>{LISTPOPUP_CREATED, LISTPOPUP_DESTROYED}));
  EXPECT_EQ(popup.m_width, 161);
  EXPECT_EQ(popup.m_height, 200);
}

// Opened against the right or bottom edge of the screen, the popup lies wholly inside the work area with
// its size kept.
TEST_F(ListPopup, StaysInsideTheMonitorsWorkArea) {
  RECT work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    int x, y;
  } cases[] = {{work.right - 10, 50}, {50, work.bottom - 10}, {work.left - 100, work.top - 50}};
  for (const Case &c : cases) {
    CWLayerListPopup popup;
    ASSERT_EQ(popup.Popup(owner, 0, c.x, c.y, 0, 0), 1);
    RECT r;
    ::GetWindowRect(popup, &r);
    EXPECT_GE(r.left, work.left) << c.x;
    EXPECT_GE(r.top, work.top) << c.y;
    EXPECT_LE(r.right, work.right) << c.x;
    EXPECT_LE(r.bottom, work.bottom) << c.y;
    EXPECT_EQ(r.right - r.left, 161);
    EXPECT_EQ(r.bottom - r.top, 200);
  }
}

// A click on an item, the selected one or another, takes it and closes the popup.
TEST_F(ListPopup, AClickOnAnItemClosesThePopupWithTheChoice) {
  for (int code : {TLN_CLICK, TLN_SELCHANGE}) {
    CWLayerListPopup popup;
    std::vector<CLayerListCtrl::LAYERFILEINFO> entries(2);
    entries[0].name = "ink";
    entries[1].name = "tone";
    popup.SetEntries(entries);
    ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
    popup.GetList().SetSelected(1);
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(CWListPopupBase::kListId, code),
                   reinterpret_cast<LPARAM>(HWND(popup.GetList())));
    EXPECT_FALSE(::IsWindow(popup)) << code;
    CLayerListCtrl::LAYERFILEINFO chosen;
    ASSERT_TRUE(popup.GetChosen(chosen)) << code;
    EXPECT_STREQ(chosen.name, "tone") << code;
  }
}

// While a dialog of the popup runs (the polygon settings of the fixed shapes, the pattern set settings of a
// brush's patterns) it stays open through a deactivation; the next one closes it.
TEST_F(ListPopup, StaysOpenWhileItsDialogRuns) {
  QvPatternFolders dir;
  dir.Folder("user/inks");
  CPatternFilePathArray folders;
  folders.AddPath(dir.Path("user"));
  CBrushShapeParam shape;
  CWFixedPatternListPopup fixed;
  fixed.GetList().ResetPatternSet();
  fixed.SetShape(&shape);
  CWBrushPatternListPopup brush(folders);
  struct Case {
    CWListPopupBase *popup;
    int button;
    const char *dialog;
  } cases[] = {{&fixed, CWFixedPatternListPopup::kPolygonButton, "#918"},
               {&brush, CWBrushPatternListPopup::kSettingsButton, "#922"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dialog);
    ASSERT_EQ(c.popup->Popup(owner, 0, 300, 200, 2, 0), 1);
    bool ran = false, openDuring = false;
    winDriverOnDialog(c.dialog, [&](HWND d) {
      ran = true;
      ::SendMessageA(*c.popup, WM_NCACTIVATE, FALSE, 0);
      openDuring = ::IsWindow(*c.popup) != 0;
      ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    HWND button = ::GetDlgItem(*c.popup, c.button);
    ASSERT_TRUE(button);
    ::SendMessageA(*c.popup, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    winDriverClearDialogScripts();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(openDuring);
    ASSERT_TRUE(::IsWindow(*c.popup));
    ::SendMessageA(*c.popup, WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(::IsWindow(*c.popup));
  }
}

// A brush tool's popup has a sixth view button, so its separator and menu button lie 24 further right.
TEST_F(ListPopup, ABrushToolPopupHasTheStrokeViewButton) {
  int menuLeft[2] = {0, 0};
  for (int brush : {0, 1}) {
    CWToolListPopup popup(brush ? 3 : 0);
    ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
    EXPECT_EQ(popup.GetViewButtonCount(), brush ? 6 : 5);
    RECT r;
    ::GetWindowRect(popup.GetMenuButton(), &r);
    menuLeft[brush] = r.left;
    EXPECT_EQ(popup.GetSize().cx, 220);
  }
  EXPECT_EQ(menuLeft[1] - menuLeft[0], 24);
}

// The brush pattern popup's top row by the kind of the shown set: the pattern mode box only for a set on
// disk, the polygon button otherwise, and the set's button disabled without any set.
TEST_F(ListPopup, TheBrushPatternPopupsTopRowFollowsTheSetKind) {
  QvPatternFolders dir;
  dir.Folder("user/inks");
  dir.Tip("user/inks/dot.brp", "Dot", 12);
  dir.Tip("user/inks/blot.brp", "Blot", 24);
  CPatternFilePathArray folders;
  folders.AddPath(dir.Path("user"));
  struct Case {
    int kind;
    bool modeBox, polygon, setEnabled;
  } cases[] = {{PATTERNSET_NONE, false, true, false},
               {PATTERNSET_DEFAULT, false, true, true},
               {PATTERNSET_DISK, true, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    CWBrushPatternListPopup popup(folders);
    PATTERNSETFILEINFO inks;
    inks.name = "inks";
    inks.path = dir.Path("user/inks");
    if (c.kind == PATTERNSET_DEFAULT) popup.GetList().ResetPatternSet();
    if (c.kind == PATTERNSET_DISK) popup.GetList().SetPatternSet(&inks);
    ASSERT_EQ(popup.GetList().GetCurrentSet().kind, c.kind);
    ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
    const auto shown = [&](int id) { return ::IsWindowVisible(::GetDlgItem(popup, id)) != FALSE; };
    EXPECT_EQ(shown(CWBrushPatternListPopup::kModeBox), c.modeBox);
    EXPECT_EQ(shown(CWBrushPatternListPopup::kPolygonButton), c.polygon);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(popup, CWBrushPatternListPopup::kSetButton)) != FALSE, c.setEnabled);
    for (int id : {CWBrushPatternListPopup::kMenuButton, CWBrushPatternListPopup::kSettingsButton,
                   CWBrushPatternListPopup::kCurrentLabel, CWBrushPatternListPopup::kCurrentList})
      EXPECT_TRUE(shown(id)) << id;
    ::DestroyWindow(popup);
  }
}

// A pattern mode other than 0 chosen while nothing is selected selects the first pattern; mode 0 selects
// nothing; the owner reads the mode back. A click on the one-row list of the pattern in use closes too.
TEST_F(ListPopup, APatternModeSelectsTheFirstPatternWhenNoneIs) {
  QvPatternFolders dir;
  dir.Folder("user/inks");
  dir.Tip("user/inks/dot.brp", "Dot", 12);
  dir.Tip("user/inks/blot.brp", "Blot", 24);
  CPatternFilePathArray folders;
  folders.AddPath(dir.Path("user"));
  PATTERNSETFILEINFO inks;
  inks.name = "inks";
  inks.path = dir.Path("user/inks");
  const struct {
    int mode, selected;
  } cases[] = {{0, -1}, {2, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    CWBrushPatternListPopup popup(folders);
    popup.GetList().SetPatternSet(&inks);
    popup.SetPatternMode(c.mode == 0 ? 1 : 0);
    PATTERNFILEINFO current;
    current.kind = 3;
    current.name = "Dot";
    current.path = dir.Path("user/inks/dot.brp");
    popup.SetCurrentPattern(current);
    ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
    popup.GetList().SetSelected(-1);
    HWND box = ::GetDlgItem(popup, CWBrushPatternListPopup::kModeBox);
    ::SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(c.mode), 0);
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(CWBrushPatternListPopup::kModeBox, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(popup.GetPatternMode(), c.mode);
    EXPECT_EQ(popup.GetList().GetSelected(), c.selected);
    EXPECT_EQ(popup.GetCurrentList().GetCount(), 1);
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(CWBrushPatternListPopup::kCurrentList, TLN_CLICK),
                   reinterpret_cast<LPARAM>(HWND(popup.GetCurrentList())));
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_EQ(popup.GetPatternMode(), c.mode);
  }
}

// Escape closes a tool list without a choice, whether the focus is on the popup, in its list or on one of
// its buttons, and the main window (under a dialog, the owner) has the keys again; another key leaves it
// open.
TEST(ListPopupInApp, EscapeClosesItWithoutAChoiceWhereverItsFocusIs) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &) {
    QvButtonParent owner;
    ASSERT_TRUE(owner.Open(100, 100, 200, 100));
    const auto pump = [&] {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!app.PreTranslateMessage(&m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
    };
    const auto press = [&](int vk) {
      winInjectKey(vk, true);
      winInjectKey(vk, false);
      pump();
    };
    for (int part : {0, 1, 2}) {
      CWToolListPopup popup(0);
      ASSERT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
      HWND focus = part == 0 ? HWND(popup) : part == 1 ? HWND(popup.GetList()) : HWND(popup.GetViewButton(0));
      ::SetFocus(focus);
      ASSERT_EQ(::GetFocus(), focus) << part;
      press(VK_DOWN);
      ASSERT_TRUE(::IsWindow(popup)) << part;
      press(VK_ESCAPE);
      EXPECT_FALSE(::IsWindow(popup)) << part;
      EXPECT_EQ(popup.GetChosen(), nullptr) << part;
      EXPECT_EQ(owner.commands.back().code, LISTPOPUP_DESTROYED) << part;
      const HWND main = app.GetMainWindow(), now = ::GetFocus();
      EXPECT_TRUE(now == main || ::IsChild(main, now)) << part;
    }
    // While a dialog holds the main window the keys go back to the popup's owner in it.
    ::EnableWindow(app.GetMainWindow(), FALSE);
    CWToolListPopup popup(0);
    EXPECT_EQ(popup.Popup(owner, 0, 300, 200, 2, 0), 1);
    ::SetFocus(popup.GetList());
    press(VK_ESCAPE);
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_EQ(::GetFocus(), HWND(owner));
    ::EnableWindow(app.GetMainWindow(), TRUE);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace listpopup_test
