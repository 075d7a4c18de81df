/*
 * Drives the tool option palette inside a hosted application and checks its menus, the reuse of
 * its panes, its popup lists, its stored view mode and its size. runIn starts the application,
 * OptionApp adds the tools and palettes while it starts up, and the test's body then acts through
 * the tool manager or the palette's own commands. Variant counts the panes it is asked to make and
 * records those it is attached to, so reuse shows in counts and pointers. Menus are answered by a
 * chooser installed in the window driver, which has to be in place before a menu is shown.
 */
#include "app/palettes/tooloptionpalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/tabctrl.h"
#include "app/controls/testsupport/patternfolders.h"
#include "app/palettes/toolpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/erasertool.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/dialogs/tooloptiondlg.h"
#include "common/pref/ucregkey.h"
#include "platform/win/menu/winmenu.h"

namespace tooloptionpalette_test {

namespace {

// Each kind repeats one letter in all four bytes, so the cast to char in GetPaneInfo gives that
// letter whatever the byte order: kA is titled "Pane A".
constexpr uint32_t kA = 0x41414141u, kB = 0x42424242u, kC = 0x43434343u, kD = 0x44444444u, kE = 0x45454545u;

// A variant with panes of the given kinds that counts what the palette asks of it.
struct Variant : CToolParam {
  Variant(const TOOLKINDINFO *kind, const char *name, std::vector<uint32_t> paneKinds, int variants = 1)
      : CToolParam(kind), kinds(std::move(paneKinds)), offersVariants(variants) {
    m_name = name;
  }
  int HasVariantData() override { return offersVariants; }
  int GetPaneCount() override { return static_cast<int>(kinds.size()); }
  // An index outside 0 to GetPaneCount() - 1 answers 0 and leaves info as it was.
  int GetPaneInfo(PANEINFO &info, int index) override {
    if (index < 0 || index >= GetPaneCount()) return 0;
    info.kind = kinds[static_cast<size_t>(index)];
    info.style = 3;
    std::snprintf(info.title, sizeof info.title, "Pane %c", static_cast<char>(info.kind));
    return 1;
  }
  // Emptied first, so states already in the array do not mix with this variant's own. The order
  // follows kinds, the same order the pane indexes use.
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override {
    panes.SetSize(0);
    for (uint32_t k : kinds) panes.Add(PANEVIEWSTATE{k, 0});
  }
  // Counted before the base class makes the pane, so a creation that fails counts too. The tests
  // compare this number to show that a pane was reused and not made again.
  UCWindow *CreatePane(UCWindow *parent, int index) override {
    ++created;
    return CToolParam::CreatePane(parent, index);
  }
  // Only records the call and does not pass it to the base class. The pair is the pane window and
  // the pane's index within this variant; entries pile up over the whole test.
  void AttachPane(UCWindow *dialog, int index) override { bound.emplace_back(dialog, index); }

  std::vector<uint32_t> kinds;
  int offersVariants;
  int created = 0;
  std::vector<std::pair<UCWindow *, int>> bound;
};

// A pen of three variants with panes A B C, an eraser with A D, a hand whose one variant has no variant
// support; each tool a group of its own, and the tool option palette.
class OptionApp : public HostApp {
 public:
  CTool *pen = nullptr, *eraser = nullptr, *hand = nullptr;
  Variant *pens[3] = {};
  Variant *eraserVariant = nullptr, *handVariant = nullptr;
  CToolOptionPalette *palette = nullptr;
  CToolPalette *tools = nullptr;
  bool withToolPalette = false;
  CCustombrushToolParam *customBrush = nullptr;  // with the custom brush only
  bool withCustomBrush = false;
  CPenToolParam *realPen = nullptr;  // with the line tools' own blocks only
  CEraserToolParam *realEraser = nullptr;
  bool withLineBlocks = false;

  CToolManager &Manager() { return *GetToolManager(); }
  CToolParam *Current() { return Manager().GetCurrentParam(Manager().GetCurrentTool()->GetKindId()); }
  int CreatedCount() const { return palette->GetCreatedPanes().GetSize(); }
  // Searches the palette's records and not its container, so it also finds panes that are hidden
  // because the current tool has no use for them. Null means that no pane of the kind was made.
  CWPaneViewDlg *CreatedPane(uint32_t kind) const {
    for (int i = 0; i < palette->GetCreatedPanes().GetSize(); ++i)
      if (palette->GetCreatedPanes()[i].kind == kind) return palette->GetCreatedPanes()[i].pane;
    return nullptr;
  }

 protected:
  // A tool is added before its variants, and the pen is selected once every variant is in. The
  // real line tool variants come after the counting ones, so that pens[0] is still the variant the
  // tests find current at the start.
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(pen = new CTool(*FindToolKindInfo(ToolFourCC("PEN "))));
    manager->AddTool(eraser = new CTool(*FindToolKindInfo(ToolFourCC("ERAS"))));
    manager->AddTool(hand = new CTool(*FindToolKindInfo(ToolFourCC("HAND"))));
    const char *names[] = {"G-pen", "Maru", "Kabura"};
    for (int i = 0; i < 3; ++i) manager->AddParam(pen, pens[i] = new Variant(&pen->GetKindInfo(), names[i], {kA, kB, kC}));
    manager->AddParam(eraser, eraserVariant = new Variant(&eraser->GetKindInfo(), "Hard", {kA, kD}));
    manager->AddParam(hand, handVariant = new Variant(&hand->GetKindInfo(), "Hand", {kE}, 0));
    if (withLineBlocks) {
      manager->AddParam(pen, realPen = new CPenToolParam);
      manager->AddParam(eraser, realEraser = new CEraserToolParam);
    }
    if (withCustomBrush) {
      auto *brush = new CCustombrushTool;
      manager->AddTool(brush);
      manager->AddParam(brush, customBrush = new CCustombrushToolParam);
    }
    manager->SelectTool(pen);
    return manager->FinishSetup();
  }
  // The base class runs first because both palettes are created on its frame. The option palette
  // starts 200 wide, from 100 to 300, a number the size test below depends on.
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    if (withToolPalette) {
      auto *t = new CToolPaletteObject;
      AddPalette(t);
      const RECT tr{0, 0, 80, 300};
      t->Create(frame, &tr);
      tools = t;
    }
    auto *p = new CToolOptionPaletteObject;
    AddPalette(p);
    const RECT r{100, 0, 300, 200};
    p->Create(frame, &r);
    palette = p;
  }
};

// The flags are set before RunApplication because CreateTools and CreateMainWindows read them
// during startup. An ASSERT that fails in a body leaves only that body; the application still ends
// in the normal way and its result is checked here. home is declared before app and so outlives
// it.
void runIn(const std::function<void(OptionApp &)> &body, bool withToolPalette = false, bool withCustomBrush = false,
           bool withLineBlocks = false) {
  ShellHome home;
  OptionApp app;
  app.withToolPalette = withToolPalette;
  app.withCustomBrush = withCustomBrush;
  app.withLineBlocks = withLineBlocks;
  app.body = [&](HostApp &) { body(app); };
  ASSERT_EQ(RunApplication(app), 0);
}

// The menu's rows: the command ids, a checked one with "*", "-" for a separator.
std::vector<std::string> rowsOf(HMENU menu) {
  // Read by position, since separators have no command id to look them up by. A checked 41500
  // becomes "41500*".
  std::vector<std::string> rows;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      rows.emplace_back("-");
      continue;
    }
    rows.push_back(std::to_string(GetMenuItemID(menu, i)) + ((state & MF_CHECKED) ? "*" : ""));
  }
  return rows;
}

using Rows = std::vector<std::string>;

TEST(ToolOptionMenu, TheRowsFollowWhatTheVariantOffers) {
  runIn([](OptionApp &app) {
    CRasterbrushToolParam brush;
    Variant many(&app.pen->GetKindInfo(), "Many", {kA, kB, kC});
    struct Case {
      const char *what;
      CToolParam *variant;
      int viewMode;
      Rows rows;
    };
    // These eleven rows end with a separator of their own, so a tail can follow directly. With an
    // empty head and the two preference rows as tail, the menu has thirteen rows.
    const Rows variantRows{"41503", "41504", "41505", "-", "41506", "41507", "-", "41511", "41510", "41512", "-"};
    const auto with = [&](Rows head, Rows tail) {
      head.insert(head.end(), variantRows.begin(), variantRows.end());
      head.insert(head.end(), tail.begin(), tail.end());
      return head;
    };
    const Case cases[] = {
        {"three panes in tabs", app.pens[0], 2, with({"41500*", "41501", "-"}, {"41508", "41509"})},
        {"three panes in a list", app.pens[0], 1, with({"41500", "41501*", "-"}, {"41508", "41509"})},
        {"two panes: no view mode rows", app.eraserVariant, 2, with({}, {"41508", "41509"})},
        // Of the variant rows only "export all" stays; the hand has no cursor preferences.
        {"no variant support, one pane", app.handVariant, 2, {"41512", "-", "41508"}},
        {"a brush: the stroke preview, checked; a variant of no tool has no cursor row", &brush, 2,
         with({"41500*", "41501", "-", "41502*", "-"}, {"41508"})},
    };
    // Keeps one entry for each menu shown, so the size check of 1 catches a menu that never came
    // up as well as one that came up twice. The rows are copied as text while the menu is open.
    std::vector<Rows> shown;
    winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
      shown.push_back(rowsOf(menu));
      return 0;
    });
    // The view mode is set before each menu because the check mark follows the palette's mode and
    // not the variant: 2 checks 41500, 1 checks 41501.
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      app.palette->SetViewMode(c.viewMode);
      shown.clear();
      EXPECT_EQ(app.palette->ShowOptionMenu(c.variant, 10, 10, nullptr, 0), 0) << "dismissed";
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.rows);
    }

    // The tool menu: the tools of the variant's tool group that have variants, its own checked.
    winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
      // Replaces the first chooser and picks 63001. Ids count up from TOOLMENU_FIRST_ID, so this
      // is the menu's second tool, the eraser, which then becomes the current one.
      shown.push_back(rowsOf(menu));
      return TOOLMENU_FIRST_ID + 1;
    });
    shown.clear();
    EXPECT_EQ(app.palette->ShowToolMenu(app.pens[0], 10, 10, nullptr, 0), app.eraser);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Rows{"63000*", "63001"})) << "the hand is of another group";
    EXPECT_EQ(app.Manager().GetCurrentTool(), app.eraser);
    // The chooser refers to shown, a local of this body, so it is taken out before the body ends.
    winDriverSetMenuChooser(nullptr);

    // The menu's commands: the view mode and the preview here; the variant ones need a variant entry.
    EXPECT_EQ(app.palette->DoMenuCommand(app.pens[0], TOOLOPTION_LIST_VIEW), 1);
    EXPECT_EQ(app.palette->GetViewMode(), 1);
    EXPECT_EQ(app.palette->DoMenuCommand(app.pens[0], TOOLOPTION_TAB_VIEW), 1);
    EXPECT_EQ(app.palette->GetViewMode(), 2);
    // The preview starts at 1, which is why the brush's row was checked above; running the command
    // once turns it to 0.
    EXPECT_EQ(app.palette->DoMenuCommand(&brush, TOOLOPTION_STROKE_VIEW), 1);
    EXPECT_EQ(app.palette->GetParameterPreview(), 0);
    // The loop below depends on this: with no variant entry behind the pen, each of the eight
    // commands must answer 0.
    ASSERT_EQ(app.pens[0]->GetVariant(), nullptr);
    for (int id : {41503, 41504, 41505, 41506, 41507, 41510, 41511, 41512}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(app.palette->DoMenuCommand(app.pens[0], id), 0);
    }
  });
}

TEST(ToolOptionPalette, PanesLiveOnAcrossViewModesAndTools) {
  runIn([](OptionApp &app) {
    CToolOptionPalette &palette = *app.palette;
    ASSERT_EQ(palette.GetViewMode(), 2);
    ASSERT_EQ(palette.GetContainer().GetPaneCount(), 3);
    ASSERT_EQ(palette.GetContainer().GetTabCtrl()->GetTabCount(), 3);
    std::vector<HWND> windows;
    // Window handles are kept, not pane pointers, so that a pane whose window was destroyed and
    // made again would be noticed.
    for (int i = 0; i < 3; ++i) windows.push_back(*palette.GetContainer().GetPaneView(i));

    // Tabs to a list: the same windows, now under captions.
    palette.SetViewMode(1);
    ASSERT_EQ(palette.GetContainer().GetPaneCount(), 3);
    EXPECT_EQ(app.pens[0]->created, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<HWND>(*palette.GetContainer().GetPaneView(i)), windows[static_cast<size_t>(i)]);
      EXPECT_TRUE(palette.GetContainer().GetPane(i).caption);
      EXPECT_TRUE(IsWindow(windows[static_cast<size_t>(i)]));
    }

    // The eraser takes the pen's A pane over and gets a D pane; B and C wait hidden.
    CWPaneViewDlg *a = app.CreatedPane(kA);
    app.Manager().SelectTool(app.eraser);
    ASSERT_EQ(palette.GetContainer().GetPaneCount(), 2);
    EXPECT_EQ(palette.GetContainer().GetPaneView(0), a);
    EXPECT_EQ(app.eraserVariant->created, 1);
    // Only the A pane is attached. The D pane came out of the eraser variant's own CreatePane and
    // is not attached a second time. The pen's three panes and this one make the four records
    // expected next.
    EXPECT_EQ(app.eraserVariant->bound, (std::vector<std::pair<UCWindow *, int>>{{a, 0}}));
    EXPECT_EQ(app.CreatedCount(), 4);
    EXPECT_FALSE(IsWindowVisible(*app.CreatedPane(kB)));
    EXPECT_FALSE(IsWindowVisible(*app.CreatedPane(kC)));
    EXPECT_TRUE(IsWindowVisible(*app.CreatedPane(kD)));
    app.Manager().SelectTool(app.pen);
    EXPECT_EQ(app.CreatedCount(), 4);
    EXPECT_EQ(app.pens[0]->created, 3) << "nothing made again";
    EXPECT_FALSE(IsWindowVisible(*app.CreatedPane(kD)));

    // The palette is moved, never sized by its borders.
    RECT r{};
    GetWindowRect(palette, &r);
    // The point is the last pixel column of the right border, halfway down, in screen coordinates
    // as the message expects; r.right itself lies just outside the window. HTBORDER instead of
    // HTRIGHT keeps Windows from starting to size the window there.
    EXPECT_EQ(SendMessageA(palette, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, (r.top + r.bottom) / 2)), HTBORDER);
  });
}

TEST(ToolOptionPalette, AnotherVariantIsBoundToThePanesThatAreThere) {
  runIn([](OptionApp &app) {
    const int made = app.CreatedCount();
    std::vector<UCWindow *> panes;
    for (int i = 0; i < app.palette->GetContainer().GetPaneCount(); ++i)
      panes.push_back(app.palette->GetContainer().GetPaneView(i));
    // The tool manager tells the new variant with event 5.
    ASSERT_EQ(app.Manager().SelectToolParam(app.pens[1]), 1);
    // The tool stays the same, so the three panes are only attached to the new variant, in pane
    // order, and none is made.
    EXPECT_EQ(app.pens[1]->created, 0);
    EXPECT_EQ(app.CreatedCount(), made);
    EXPECT_EQ(app.pens[1]->bound,
              (std::vector<std::pair<UCWindow *, int>>{{panes[0], 0}, {panes[1], 1}, {panes[2], 2}}));
    // A variant of a tool that is not current has no panes here.
    app.FireEvent(TOOLEVENT_PARAM_CHANGED, 0, app.eraserVariant, nullptr);
    EXPECT_TRUE(app.eraserVariant->bound.empty());
  });
}

TEST(ToolOptionPalette, NextAndPreviousVariantWrapUnlessTheListIsOpen) {
  runIn(
      [](OptionApp &app) {
        CToolOptionPalette &palette = *app.palette;
        // The pen's last variant is the starting point, so the next one wraps round to pens[0],
        // and the previous one from there wraps back to pens[2].
        app.Manager().SelectToolParam(app.pens[2]);
        EXPECT_EQ(palette.GetCommandState(TOOLOPTION_NEXT_VARIANT), APPCMD_ENABLED);
        EXPECT_EQ(palette.DoCommand(TOOLOPTION_NEXT_VARIANT), 1);
        EXPECT_EQ(app.Current(), app.pens[0]);
        palette.DoCommand(TOOLOPTION_PREVIOUS_VARIANT);
        EXPECT_EQ(app.Current(), app.pens[2]);

        // A long press on the pen's button, alone in its group, opens the variant list.
        auto *button = dynamic_cast<CToolPopupListButton *>(app.tools->GetToolView()->FindControl(2000));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->OnLongPress(), 1);
        ASSERT_TRUE(palette.IsVariantListShown());
        CWToolListPopup *list = palette.GetVariantList();
        EXPECT_EQ(list->GetList().GetCount(), 3);
        // Both values come from the initial m_toolList, {0, 0, 33, 2, 0}. The brush settings have
        // 1 where this has 2, so the display kind tells which of the two was used.
        EXPECT_EQ(list->GetViewMode(), 33);
        EXPECT_EQ(list->GetViewModeEx(), 2) << "the settings of other tools than brushes";
        palette.DoCommand(TOOLOPTION_NEXT_VARIANT);
        EXPECT_EQ(app.Current(), app.pens[2]) << "the open list keeps the variant";

        // A choice in the list selects its variant and keeps the list's size for the next time.
        int pick = -1;
        // Looked up by variant, so the test does not depend on the order the list sorts its
        // entries in.
        for (int i = 0; i < list->GetList().GetCount(); ++i)
          if (list->GetList().GetItem(i).param == app.pens[1]) pick = i;
        ASSERT_GE(pick, 0);
        list->Choose(pick);
        EXPECT_FALSE(palette.IsVariantListShown());
        EXPECT_EQ(app.Current(), app.pens[1]);
        // Neither 220 nor 200 is among the initial settings, so finding them here shows that
        // closing the list stored its size.
        EXPECT_EQ(palette.GetListSettings(0).width, CWToolListPopup::kDefaultWidth);
        EXPECT_EQ(palette.GetListSettings(0).height, CWToolListPopup::kDefaultHeight);
      },
      true);
}

TEST(ToolOptionPalette, TheStoredViewModeIsTakenOnlyWhenItIsOne) {
  runIn([](OptionApp &) {
    // The palette is built after the value is written and the key closed, and its constructor
    // alone has to pick the mode up. EXPECT is used because ASSERT returns nothing and cannot
    // stand in a lambda that returns a value.
    const auto stored = [](uint16_t mode) {
      UCRegKey key;
      EXPECT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "ToolOptionPalette"), UCRegKey::kWrite));
      key.SetValue(mode, "ViewMode");
      key.Close();
      CToolOptionPalette palette;
      return palette.GetViewMode();
    };
    // 5 is no view mode, so the default of 2 stays. 0 is one, and must not be taken for a missing
    // value.
    EXPECT_EQ(stored(5), 2);
    EXPECT_EQ(stored(1), 1);
    EXPECT_EQ(stored(0), 0);
  });
}

TEST(ToolOptionPalette, EachToolKeepsItsActiveTab) {
  runIn([](OptionApp &app) {
    CToolOptionPalette &palette = *app.palette;
    ASSERT_EQ(palette.GetViewMode(), 2);
    palette.GetContainer().SelectTab(1);
    // The palette hears of a tab choice through this notification, called directly here with the
    // tab control as sender. It stores the index in the current tool, not in itself.
    palette.OnControlNotify(palette.GetContainer().GetTabCtrl(), 1, 1, nullptr);
    EXPECT_EQ(app.pen->GetActivePane(), 1);
    app.Manager().SelectTool(app.eraser);
    // The eraser has had no tab chosen and opens on its first. The pen's 1 must survive that and
    // come back from the tool, since the container itself was at 0 in between.
    EXPECT_EQ(palette.GetContainer().GetSelectedTab(), 0);
    app.Manager().SelectTool(app.pen);
    EXPECT_EQ(palette.GetContainer().GetSelectedTab(), 1);
    EXPECT_TRUE(IsWindowVisible(*palette.GetContainer().GetPaneView(1)));
    EXPECT_FALSE(IsWindowVisible(*palette.GetContainer().GetPaneView(0)));
  });
}

}  // namespace

TEST(ToolOptionPalette, PenToEraserKeepsTheSharedPanesAndSwapsTheGeneralOne) {
  runIn(
      [](OptionApp &app) {
        CToolOptionPalette &palette = *app.palette;
        app.Manager().SelectToolParam(app.realPen);
        ASSERT_EQ(app.Current(), app.realPen);
        // Only a new tool makes panes; the pen's other variants had panes of their own kinds.
        palette.RebuildPanes();
        // Kinds that the pen and the eraser both show. PNGL is the pen's alone and ESGL the
        // eraser's.
        const uint32_t shared[] = {ToolFourCC("STNG"), ToolFourCC("BCMN"), ToolFourCC("BRSH")};
        CWPaneViewDlg *before[3] = {};
        // The single = is meant: it stores the pane and checks it for null in one step.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(before[i] = app.CreatedPane(shared[i])) << i;
        CWPaneViewDlg *penGeneral = app.CreatedPane(ToolFourCC("PNGL"));
        ASSERT_TRUE(penGeneral);

        // Selecting a variant of another tool changes the tool as well, and that makes the palette
        // sort its panes anew.
        app.Manager().SelectToolParam(app.realEraser);
        ASSERT_EQ(app.Manager().GetCurrentTool(), app.eraser);
        ASSERT_EQ(app.Current(), app.realEraser);
        // Also false when the kind has no record at all, so a false for PNGL means "hidden" only
        // because penGeneral was found above.
        const auto used = [&](uint32_t kind) {
          for (int i = 0; i < palette.GetCreatedPanes().GetSize(); ++i)
            if (palette.GetCreatedPanes()[i].kind == kind) return palette.GetCreatedPanes()[i].used != 0;
          return false;
        };
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(app.CreatedPane(shared[i]), before[i]) << "made once: " << i;
          auto *pane = dynamic_cast<CWToolOptionDlg *>(before[i]);
          ASSERT_TRUE(pane);
          EXPECT_EQ(pane->GetParam(), app.realEraser) << i;
          EXPECT_TRUE(used(shared[i])) << i;
        }
        EXPECT_FALSE(used(ToolFourCC("PNGL")));
        // Reads the window's own style bit. IsWindowVisible would also answer false when merely a
        // parent window is hidden.
        EXPECT_FALSE(GetWindowLongA(*penGeneral, GWL_STYLE) & WS_VISIBLE) << "the pen's general pane is hidden";
        EXPECT_TRUE(used(ToolFourCC("ESGL")));
        EXPECT_TRUE(dynamic_cast<CWToolOptionDlg *>(app.CreatedPane(ToolFourCC("ESGL"))));
      },
      false, false, true);
}

// Every tool option change fired, by its code.
struct Changes : CEventHandler {
  void OnEvent(int type, intptr_t value, void *) override {
    if (type == 6) codes.push_back(static_cast<int>(value));
  }
  std::vector<int> codes;
};

// The first entry of the kind in list order, -1 when there is none.
int entryOfKind(CWPatternListPopup &popup, int kind) {
  for (int i = 0; i < popup.GetList().GetCount(); ++i)
    if (popup.GetList().GetItemInfo(i).kind == kind) return i;
  return -1;
}

TEST(ToolOptionPalette, ItIsPlacedAtTheSizeItsPanesTake) {
  runIn(
      [](OptionApp &app) {
        CToolOptionPalette &palette = *app.palette;
        app.Manager().SelectToolParam(app.realPen);
        palette.RebuildPanes();
        int widest = 0;
        for (int i = 0; i < palette.GetContainer().GetPaneCount(); ++i)
          if (HWND view = *palette.GetContainer().GetPaneView(i)) {
            RECT r{};
            GetWindowRect(view, &r);
            widest = std::max<int>(widest, r.right - r.left);
          }
        // The palette was created 200 wide. Were the widest pane 200 too, the checks below would
        // pass even if the palette had never taken its panes' size.
        ASSERT_NE(widest, 200) << "the panes must differ from the empty palette's size to show anything";
        RECT client{};
        GetClientRect(palette, &client);
        EXPECT_EQ(client.right, widest);
        const SIZE wanted = palette.GetPreferredSize();
        EXPECT_EQ(wanted.cx, client.right);
        EXPECT_EQ(wanted.cy, client.bottom);
        // Placed to the left of a neighbour at x = 900, it ends there and cuts no pane off.
        const RECT placed = app.PlacePaletteAt(&palette, 900, 40, 2, 0);
        // With the right edge fixed at 900, the left edge has to come from the palette's real
        // width. The window itself is measured below as well, not just the answered rectangle.
        EXPECT_EQ(placed.right, 900);
        GetClientRect(palette, &client);
        EXPECT_EQ(client.right, widest);
        RECT window{};
        GetWindowRect(palette, &window);
        EXPECT_EQ(window.right, 900);
      },
      false, false, true);
}

TEST(PatternLists, TheFixedListSetsTheHeadKindAndTellsOnlyOfAChange) {
  runIn([](OptionApp &app) {
    CToolOptionPalette &palette = *app.palette;
    Changes changes;
    // changes lives in this body while the application lives on after it, so the handler is
    // removed again at the end.
    app.AddEventHandler(&changes);
    CBrushShapeParam shape;
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(palette.ShowPatternList(app.frame, 10, 10, &shape, 1), 1);
      EXPECT_TRUE(palette.IsPatternListShown());
      CWPatternListPopup *popup = palette.GetPatternList(1);
      // Each of the two lists is made only when asked for, so showing the fixed one leaves the
      // other null.
      ASSERT_TRUE(popup && !palette.GetPatternList(0));
      UCString name;
      popup->GetWndClassName(name);
      EXPECT_STREQ(name, "CWFixedPatternListPopup");
      EXPECT_EQ(popup->GetList().GetCount(), 3) << "the fixed head kinds";
      popup->Choose(entryOfKind(*popup, 1));
      EXPECT_FALSE(palette.IsPatternListShown());
      EXPECT_EQ(shape.m_headType, 1);
    }
    // Round one sets the head type to 1 and tells it with code 7. Round two chooses the same kind
    // again, and the list must stay at one code.
    EXPECT_EQ(changes.codes, (std::vector<int>{7})) << "the second choice changed nothing";
    app.RemoveEventHandler(&changes);
  });
}

TEST(PatternLists, APatternFileLoadsOnlyIntoTheCurrentCustomBrush) {
  QvPatternFolders folders;
  folders.Folder("user/Inks");
  const UCFilePath tip = folders.Tip("user/Inks/0001.brp", "Spatter");
  // Set before runIn, so the application finds the test's folder from its start.
  SetUserBrushPatternFolderForTests(folders.Path("user"));
  runIn([&](OptionApp &app) {
    CToolOptionPalette &palette = *app.palette;
    Changes changes;
    app.AddEventHandler(&changes);
    CCustombrushToolParam *custom = app.customBrush;
    ASSERT_TRUE(custom);
    // Never handed to the tool manager, so it cannot be the current brush.
    CCustombrushToolParam idle;
    struct Case {
      CCustombrushToolParam *brush;
      bool current;
    } cases[] = {{&idle, false}, {custom, true}};
    // The idle brush goes first, so the custom brush is still current and holds the loaded pattern
    // when the last list is opened after the loop.
    for (const Case &c : cases) {
      // Emptied before the brush is selected, so the exact comparison below also shows that
      // selecting it tells no tool option change.
      changes.codes.clear();
      if (c.current) {
        app.Manager().SelectToolParam(custom);
        ASSERT_EQ(app.Current(), custom);
      }
      CBrushShapeParam &shape = c.brush->m_shape;
      ASSERT_TRUE(shape.GetPatternParam()) << "a custom brush's head has a pattern part";
      // A pattern head without a set of its own opens on the user's first set.
      shape.m_headType = 3;
      ASSERT_EQ(palette.ShowPatternList(app.frame, 10, 10, &shape, 0), 1);
      CWPatternListPopup *popup = palette.GetPatternList(0);
      ASSERT_TRUE(popup && palette.IsPatternListShown());
      UCString name;
      popup->GetWndClassName(name);
      EXPECT_STREQ(name, "CWBrushPatternListPopup");
      const int entry = entryOfKind(*popup, 3);
      ASSERT_GE(entry, 0) << "the user's set lists its pattern";
      ::SetWindowPos(*popup, nullptr, 0, 0, 230, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The choice closes the list, which was just sized to 230 by 260. That size is kept for the
      // idle brush too, although its choice loads nothing.
      popup->Choose(entry);
      CBrushPattern *loaded = shape.GetPatternParam()->GetAt(0);
      EXPECT_EQ(loaded != nullptr, c.current);
      if (loaded) {
        EXPECT_TRUE(loaded->GetFilePath() == tip);
      }
      // Only the loading changed anything.
      EXPECT_EQ(changes.codes, c.current ? std::vector<int>{7} : std::vector<int>{});
      EXPECT_EQ(palette.GetPatternListSettings().width, 230);
      EXPECT_EQ(palette.GetPatternListSettings().height, 260);
    }
    // The next list opens on the loaded pattern's set and entry.
    ASSERT_EQ(palette.ShowPatternList(app.frame, 10, 10, &custom->m_shape, 0), 1);
    CWPatternListPopup *popup = palette.GetPatternList(0);
    ASSERT_GE(popup->GetList().GetSelected(), 0);
    EXPECT_TRUE(popup->GetList().GetItemInfo(popup->GetList().GetSelected()).path == tip);
    EXPECT_EQ(popup->GetSize().cx, 230);
    app.RemoveEventHandler(&changes);
  }, false, true);
}

}  // namespace tooloptionpalette_test
