/*
 * Checks how a CToolView lays out, fits and fills its items, first on a bare view and then inside
 * a tool palette of a running application. The bare tests put items in by hand or build them from
 * a tool manager, then compare rectangles, widths and kinds. The application tests set fields of a
 * ToolApp, store their checks in its body and call RunApplication; CreateTools and
 * CreateMainWindows supply the tools and palettes that body then works on. The last test also
 * writes a tool setting file, applies it and reads it back after a variant is deleted.
 */
#include "app/palettes/toolview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/palettes/toolpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/palettes/toolsettingfile.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/shell/testsupport/shellhome.h"
#include "platform/win/windriver.h"

namespace toolview_test {

namespace {

struct ItemShape {
  int kind, width, height;
};

// A width or height of 0 leaves the size that the item's constructor chose, so a shape like {T, 0,
// 30} changes the height alone.
void fill(CToolView &view, std::initializer_list<ItemShape> shapes) {
  for (const ItemShape &s : shapes) {
    auto *item = new CToolItem(s.kind);
    if (s.width) item->width = s.width;
    if (s.height) item->height = s.height;
    view.GetItems().Add(item);
  }
}

std::vector<RECT> rectsOf(CToolView &view) {
  std::vector<RECT> out;
  for (int i = 0; i < view.GetItems().GetSize(); ++i) out.push_back(view.GetItems()[i]->rect);
  return out;
}

constexpr uint32_t kPen = 0x50454E20u, kHand = 0x48414E44u, kZoom = 0x5A4F4F4Du;
constexpr int T = TOOLITEM_TOOL, S = TOOLITEM_SEPARATOR, C = TOOLITEM_COLOR;

// The expected rectangles are absolute and start at the bounds' own left and top, here 2, so a
// layout that dropped the origin would fail on the first item.
TEST(ToolViewLayout, RowsWrapAndSeparatorsTurnAsTheRunsNeed) {
  struct Case {
    const char *what;
    RECT bounds;
    std::initializer_list<ItemShape> items;
    std::vector<RECT> expected;
  };
  // A default tool is 24 by 24 and is followed by a gap of 2, so bounds from 2 to 54 take two: 2
  // to 26 and 28 to 52. A separator is 5 thick. In the last case it stands upright because the
  // colours after it just fit: they start at 9 and need 16+1+16+1+16 = 50, which ends exactly at
  // 59. Counted with gaps of 2 they would end at 61 and push the separator across.
  const Case cases[] = {
      {"a full row wraps one pixel below its tallest item",
       {2, 2, 54, 200},
       {{T, 0, 0}, {T, 0, 30}, {T, 0, 0}},
       {{2, 2, 26, 26}, {28, 2, 52, 32}, {2, 33, 26, 57}}},
      {"a separator after a wrapped run lies across, though the next run would fit",
       {2, 2, 54, 200},
       {{T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {S, 0, 0}, {T, 0, 0}},
       {{2, 2, 26, 26}, {28, 2, 52, 26}, {2, 27, 26, 51}, {2, 52, 54, 57}, {2, 58, 26, 82}}},
      {"a separator opening a run after a horizontal one starts one pixel below it",
       {2, 2, 54, 200},
       {{T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {S, 0, 0}, {S, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}},
       {{2, 2, 26, 26}, {28, 2, 52, 26}, {2, 27, 26, 51}, {2, 52, 54, 57}, {2, 59, 54, 64}, {2, 65, 26, 89},
        {28, 65, 52, 89}, {2, 90, 26, 114}}},
      {"a separator inside a row stands as tall as its row and the items after it",
       {2, 2, 106, 200},
       {{T, 0, 0}, {S, 0, 0}, {T, 0, 40}},
       {{2, 2, 26, 26}, {28, 2, 33, 42}, {35, 2, 59, 42}}},
      {"gaps of one after items not 24 wide count in the run that decides a separator",
       {2, 2, 59, 200},
       {{S, 0, 0}, {C, 0, 0}, {C, 0, 0}, {C, 0, 0}},
       {{2, 2, 7, 26}, {9, 2, 25, 26}, {26, 2, 42, 26}, {43, 2, 59, 26}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CToolView view;
    fill(view, c.items);
    view.LayoutItems(c.bounds);
    const std::vector<RECT> got = rectsOf(view);
    // The sizes must agree before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].left, c.expected[i].left);
      EXPECT_EQ(got[i].top, c.expected[i].top);
      EXPECT_EQ(got[i].right, c.expected[i].right);
      EXPECT_EQ(got[i].bottom, c.expected[i].bottom);
    }
  }
}

TEST(ToolViewFit, TheWidthPicksTheColumnClass) {
  struct Case {
    int proposed, layoutWidth, color, tone, command;
  };
  // The first two cases sit on either side of a limit: 28 still gives one column with 24 wide
  // items, while 29 already moves up to the two column width of 54. Likewise 90 is raised to 106,
  // and 300 stays as proposed.
  for (const Case c : {Case{28, 28, 24, 24, 24}, Case{29, 54, 16, 50, 50}, Case{90, 106, 16, 50, 102},
                       Case{300, 300, 16, 50, 102}}) {
    SCOPED_TRACE(c.proposed);
    CToolView view;
    fill(view, {{T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0}, {T, 0, 0},
                {T, 0, 0}, {S, 0, 0}, {C, 0, 0}, {TOOLITEM_TONE, 0, 0}, {TOOLITEM_COMMAND, 0, 0}});
    const SIZE fitted = view.FitSize(SIZE{c.proposed, 400});
    EXPECT_EQ(view.FindItem(C, 0)->width, c.color);
    EXPECT_EQ(view.FindItem(TOOLITEM_TONE, 0)->width, c.tone);
    EXPECT_EQ(view.FindItem(TOOLITEM_COMMAND, 0)->width, c.command);
    EXPECT_EQ(view.FindItem(T, 0)->width, 24) << "tool buttons keep their size";
    // The layout width is the widest a row may grow: ten buttons fill it as far as they fit.
    const int perRow = std::min(10, (c.layoutWidth - 2) / 26);
    EXPECT_EQ(view.FindItem(T, perRow - 1)->rect.top, 2);
    // With all ten in the first row there is no eleventh tool button to look up.
    if (perRow < 10) {
      EXPECT_GT(view.FindItem(T, perRow)->rect.top, 2);
    }
    EXPECT_LE(fitted.cx, c.layoutWidth);
    RECT bounds;
    view.GetItemsBounds(bounds);
    // The 4 is the margin of 2 pixels on each of two opposite sides.
    EXPECT_EQ(fitted.cx, bounds.right - bounds.left + 4);
    EXPECT_EQ(fitted.cy, bounds.bottom - bounds.top + 4);
  }
}

// A tool manager of a few groups, the way the application lays them out.
struct Tools {
  CToolManager manager;
  CTool *pen = new CTool(kPen, 6050, 'P');
  CTool *pencil = new CTool(ToolFourCC("PNCL"), 6051, 'P');
  CTool *eraser = new CTool(ToolFourCC("ERAS"), 6052);
  CTool *hidden = new CTool(ToolFourCC("BRTK"), 0, 0, true);
  CTool *hand = new CTool(kHand, 0, 'H');
  Tools() {
    auto *group = new CToolGroup;
    group->AddTool(pen);
    group->AddTool(pencil);
    group->AddTool(eraser);
    manager.AddToolGroup(group);
    manager.AddBreak();
    // The hidden tool stands alone between two breaks, so a view that made one separator for each
    // break would show two in a row.
    manager.AddTool(hidden);
    manager.AddBreak();
    manager.AddTool(hand);
    manager.SelectTool(pen);
  }
};

TEST(ToolViewItems, GroupsBreaksAndColourSlotsFromTheToolManager) {
  Tools tools;
  CToolView view;
  view.SetToolManager(&tools.manager);
  // The list should read: one button for the group of three, a separator, the hand, a separator
  // and three colour slots. The second separator comes from the view itself, as the manager has no
  // break after the hand.
  view.BuildItemsFromTools();
  std::vector<int> kinds;
  for (int i = 0; i < view.GetItems().GetSize(); ++i) kinds.push_back(view.GetItems()[i]->kind);
  // The lone hidden tool makes neither a button nor the separator after it.
  EXPECT_EQ(kinds, (std::vector<int>{T, S, T, S, C, C, C}));
  EXPECT_EQ(view.FindItem(T, 0)->tools.GetSize(), 3);
  EXPECT_EQ(view.FindItem(C, 2)->colorCode, TOOLCOLOR_TRANS);

  UCTArray<CToolItem *> copy;
  auto *command = new CToolItem(TOOLITEM_COMMAND);
  view.GetItems().Add(command);
  // Copying with 1 splits the group's button into an item for each of its tools and drops the
  // command, so the eight items of the view become nine.
  view.CopyItems(copy, 1);
  kinds.clear();
  for (int i = 0; i < copy.GetSize(); ++i) kinds.push_back(copy[i]->kind);
  EXPECT_EQ(kinds, (std::vector<int>{T, T, T, S, T, S, C, C, C})) << "one item per tool, no command";
  EXPECT_EQ(copy[1]->tools.GetSize(), 1);
  EXPECT_EQ(copy[1]->tools[0], tools.pencil);
  EXPECT_EQ(copy[1]->fixedVariant, nullptr);
  // The array holds plain pointers, so the copied items are deleted explicitly.
  copy.AllDelete();
}

TEST(ToolViewItems, TheListTextNamesTheShortcutKey) {
  CTool keyed(kPen, 6050, 'P'), plain(kHand, 6051);
  UCString text, name;
  CToolView::GetToolEntryText(&keyed, text);
  const std::string shown(text);
  // Stops the test before the substr below, whose start would wrap around for a text shorter than
  // three characters. Four also demands something in front of the "(P)".
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "(P)");
  CToolView::GetToolEntryText(&plain, text);
  EXPECT_EQ(std::string(text).find('('), std::string::npos) << "a tool without a key shows its name only";
  EXPECT_FALSE(text.IsEmpty());
}

// ---- in a palette of a running application

// Three tools and the tool palette beside the document area; the tool option palette hidden.
class ToolApp : public HostApp {
 public:
  // These pointers stay null until CreateMainWindows has run, so tests use them from inside body.
  CToolPalette *palette = nullptr;
  CToolView *view = nullptr;
  CPaletteWindow *options = nullptr;
  // CreateTools reads this and grouped, so a test must set them before RunApplication.
  int extraTools = 0;
  // Tool buttons have the control ids from 2000 on in the order of the view. The result is null if
  // there is no such control or it is of another class.
  CBitmapButton *Button(int n) { return dynamic_cast<CBitmapButton *>(view->FindControl(2000 + n)); }
  // The pen and a second tool share the first button.
  int grouped = 0;

 protected:
  // The order matters to the tests: the pen is on button 0, the hand on 1 and the zoom on 2. Extra
  // tools come after them.
  int CreateTools(CToolManager *manager) override {
    if (grouped) {
      auto *group = new CToolGroup;
      group->AddTool(new CTool(kPen, 0, 'P'));
      group->AddTool(new CTool(ToolFourCC("ELSL"), 0, 'M'));
      manager->AddToolGroup(group);
    } else {
      manager->AddTool(new CTool(kPen, 0, 'P'));
    }
    manager->AddTool(new CTool(kHand, 0, 'H'));
    manager->AddTool(new CTool(kZoom, 0));
    // The ids count up from kPen + 1, so each extra tool differs from the pen and FindTool(kPen)
    // below stays unambiguous.
    for (int i = 0; i < extraTools; ++i) manager->AddTool(new CTool(kPen + 1 + static_cast<uint32_t>(i), 0));
    manager->SelectTool(manager->FindTool(kPen));
    return manager->FinishSetup();
  }
  void CreateMainWindows() override {
    // The base call goes first, as both palettes are created with frame as their parent.
    HostApp::CreateMainWindows();
    auto *tools = new CToolPaletteObject;
    AddPalette(tools);
    const RECT r{0, 0, 80, 400};
    tools->Create(frame, &r);
    palette = tools;
    view = tools->GetToolView();
    options = new CToolOptionPaletteObject;
    AddPalette(options);
    const RECT o{100, 0, 300, 200};
    options->Create(frame, &o);
    ::ShowWindow(*options, SW_HIDE);
  }
};

TEST(ToolPaletteInApp, TheCurrentToolIsCheckedAndAShortcutOrAClickMovesTheCheck) {
  ShellHome home;
  ToolApp app;
  // An ASSERT in here leaves only this lambda; the failure is still recorded for the test.
  app.body = [&](HostApp &) {
    CToolView *view = app.view;
    ASSERT_EQ(view->GetToolButtonCount(), 3);
    EXPECT_TRUE(app.Button(0)->IsChecked());
    EXPECT_FALSE(app.Button(1)->IsChecked());
    // As a tool key does: through the tool manager, whose event the view follows.
    app.GetToolManager()->SelectTool(app.GetToolManager()->FindTool(kZoom));
    EXPECT_FALSE(app.Button(0)->IsChecked());
    EXPECT_TRUE(app.Button(2)->IsChecked());
    EXPECT_EQ(view->GetHighlightedGroup(), 2);
    // The notification is handed over directly, without mouse input. Its third argument is 0 for a
    // click and 1 for a double click, as used further down.
    view->OnControlNotify(app.Button(1), 0, 0, nullptr);
    EXPECT_EQ(app.GetToolManager()->GetCurrentTool(), app.GetToolManager()->FindTool(kHand));
    EXPECT_TRUE(app.Button(1)->IsChecked());
    EXPECT_FALSE(app.Button(2)->IsChecked());

    // The palette's client is what the items take.
    RECT client{}, inner{};
    ::GetClientRect(*app.palette, &client);
    // Fitting the size the palette already has must change nothing, otherwise it would creep with
    // every fit.
    const SIZE fitted = view->FitSize(SIZE{client.right, client.bottom});
    EXPECT_EQ(client.right, fitted.cx);
    EXPECT_EQ(client.bottom, fitted.cy);
    ::GetClientRect(*view, &inner);
    EXPECT_EQ(inner.right, fitted.cx);

    // A long press on a tool without variants is not taken: the release reports a click.
    auto *button = dynamic_cast<CToolPopupListButton *>(app.Button(0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->OnLongPress(), 0);
    button->UpdateState();
    EXPECT_FALSE(button->GetButtonFlags() & BB_MARKER) << "no list mark";

    // Each double click shows or hides the tool option palette.
    view->OnControlNotify(app.Button(0), 0, 1, nullptr);
    EXPECT_TRUE(::IsWindowVisible(*app.options));
    view->OnControlNotify(app.Button(0), 0, 1, nullptr);
    EXPECT_FALSE(::IsWindowVisible(*app.options));

    // A palette narrower than 48 pixels answers its right edge as a sizing border.
    RECT window{};
    ::GetWindowRect(*app.palette, &window);
    ::MoveWindow(*app.palette, window.left, window.top, 40, window.bottom - window.top, FALSE);
    ::GetWindowRect(*app.palette, &window);
    // WM_NCHITTEST takes screen coordinates, and a window's right is one past its last pixel,
    // hence the minus 1. The next check takes a point 12 pixels in from the left, which must not
    // count as the border.
    EXPECT_EQ(::SendMessageA(*app.palette, WM_NCHITTEST, 0, MAKELPARAM(window.right - 1, window.top + 60)), HTRIGHT);
    EXPECT_NE(::SendMessageA(*app.palette, WM_NCHITTEST, 0, MAKELPARAM(window.left + 12, window.top + 60)), HTRIGHT);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The list of a button of two tools names both, the one not current too; the tip is the current one's.
TEST(ToolPaletteInApp, EveryEntryOfAToolButtonsListHasItsName) {
  ShellHome home;
  ToolApp app;
  app.grouped = 1;
  app.body = [&](HostApp &) {
    auto *button = dynamic_cast<CToolPopupListButton *>(app.Button(0));
    ASSERT_TRUE(button);
    ASSERT_EQ(button->GetResourceCount(), 2);
    CToolGroup *group = app.GetToolManager()->GetGroup(0);
    for (int k = 0; k < 2; ++k) {
      UCString want;
      // The wanted label comes from the same function the list text test checks, so this compares
      // the wiring of the list and not the wording.
      CToolView::GetToolEntryText(group->GetAt(k), want);
      EXPECT_FALSE(want.IsEmpty());
      EXPECT_STREQ(button->GetResource(k)->m_label, want) << k;
    }
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(ToolPaletteInApp, AFrameDraggedBeyondItsMonitorKeepsItsSize) {
  const WinDriverMonitor monitor{{0, 0, 1600, 1200}, {0, 0, 1600, 1200}};
  // The monitor is set before the application starts, so its windows already meet a screen 1200
  // high.
  winDriverSetMonitors(&monitor, 1);
  ShellHome home;
  ToolApp app;
  // Eighty buttons in one column are taller than the monitor.
  app.extraTools = 80;
  app.body = [&](HostApp &) {
    RECT client{};
    ::GetClientRect(*app.palette, &client);
    const SIZE kept = app.view->FitSize(SIZE{client.right, client.bottom});
    // With the pen, the hand and the zoom there are 83 buttons. In one column each takes 24 pixels
    // and a gap of 1, about 2075 in all against 1200, so the answer is the size the palette has
    // now.
    const SIZE got = app.palette->SizingClient(SIZE{20, 300});
    EXPECT_EQ(got.cx, kept.cx);
    EXPECT_EQ(got.cy, kept.cy);
    EXPECT_GT(app.palette->SizingClient(SIZE{700, 300}).cx, 100) << "a size that fits is taken";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

struct Variant : CToolParam {
  Variant(const TOOLKINDINFO *kind, const char *name) : CToolParam(kind) { m_name = name; }
  int HasVariantData() override { return 1; }
};

// A pen with two variants; the palette shows tool setting files.
class SettingApp : public ToolApp {
 public:
  CTool *pen = nullptr;
  Variant *gpen = nullptr, *maru = nullptr;

 protected:
  // Replaces the tool set of ToolApp entirely, so extraTools and grouped have no effect here. The
  // pen is added before its variants, which take their kind from it.
  int CreateTools(CToolManager *manager) override {
    pen = new CTool(*FindToolKindInfo(kPen));
    manager->AddTool(pen);
    manager->AddParam(pen, gpen = new Variant(&pen->GetKindInfo(), "G-pen"));
    manager->AddParam(pen, maru = new Variant(&pen->GetKindInfo(), "Maru"));
    return manager->FinishSetup();
  }
};

TEST(ToolPaletteInApp, AToolSettingIsShownAndADeletedVariantLeavesItOnce) {
  ShellHome home;
  SettingApp app;
  app.body = [&](HostApp &) {
    UCFilePath folder, path;
    app.GetUserEnvironment()->GetUserDataPath(folder, UE_CUSTOMDATA, 1);
    path = folder;
    path.CatSubPath("001.tps");
    UCTArray<CToolItem *> items;
    // The G-pen is entered twice on purpose: deleting it later must remove both buttons, not just
    // the first one found.
    for (Variant *v : {app.gpen, app.maru, app.gpen}) {
      auto *item = new CToolItem(TOOLITEM_TOOL);
      item->AddTool(app.pen, v);
      items.Add(item);
    }
    items.Add(new CToolItem(TOOLITEM_SEPARATOR));
    const ToolSettingFileInfo record{"Inking", path};
    ASSERT_EQ(WriteToolSettingFile(path, record, items), 1);
    // The file now holds the setting; the items that the view shows below are read from it and not
    // taken from this array.
    items.AllDelete();

    CToolView *view = app.view;
    view->SetFlags(TOOLVIEW_SETTING_MODE);
    ApplyToolSetting(app.palette, record);
    std::vector<int> kinds;
    for (int i = 0; i < view->GetItems().GetSize(); ++i) kinds.push_back(view->GetItems()[i]->kind);
    // The first three items are the view's own in setting mode; the other four are those written
    // to the file, in their order.
    EXPECT_EQ(kinds, (std::vector<int>{TOOLITEM_SETTINGLIST, TOOLITEM_MENU, S, T, T, T, S}));
    ToolSettingFileInfo current;
    view->GetCurrentToolSetting(current);
    EXPECT_STREQ(current.name, "Inking");
    EXPECT_EQ(view->GetToolButtonCount(), 3);
    RECT client{};
    ::GetClientRect(*app.palette, &client);
    EXPECT_EQ(client.right, view->FitSize(SIZE{client.right, client.bottom}).cx) << "fitted at the width it had";
    EXPECT_EQ(app.palette->GetPreferredSize().cx, view->FitSize(SIZE{106, 200}).cx) << "the drop-down's width";

    // The tool manager deletes a variant two buttons select: both go, and the file keeps the rest.
    view->OnEvent(TOOLEVENT_PARAM_DELETED, 0, app.gpen);
    kinds.clear();
    for (int i = 0; i < view->GetItems().GetSize(); ++i) kinds.push_back(view->GetItems()[i]->kind);
    EXPECT_EQ(kinds, (std::vector<int>{TOOLITEM_SETTINGLIST, TOOLITEM_MENU, S, T, S}));
    EXPECT_EQ(view->FindItem(T, 0)->fixedVariant, app.maru);
    ToolSettingFileInfo read;
    UCTArray<CToolItem *> back;
    ASSERT_EQ(ReadToolSettingFile(path, read, back, app.GetToolManager()), 1);
    // Four items were written and the two G-pen buttons are gone, which leaves the Maru button and
    // the separator. The read is given the tool manager, so the item can be matched to the very
    // variant object the application holds.
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0]->fixedVariant, app.maru);
    back.AllDelete();

    // A replaced variant is taken over in place.
    Variant other(&app.pen->GetKindInfo(), "Other");
    // The event carries a pair: the old variant first, then the one that takes its place.
    CToolParam *pair[2] = {app.maru, &other};
    view->OnEvent(TOOLEVENT_PARAM_REPLACED, 0, pair);
    EXPECT_EQ(view->FindItem(T, 0)->fixedVariant, &other);
    // The variant named other lives on this lambda's stack while the view lives on, so the button
    // is pointed back at maru before the lambda ends.
    view->FindItem(T, 0)->fixedVariant = app.maru;
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace

}  // namespace toolview_test
