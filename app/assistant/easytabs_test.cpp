/*
 * Runs the drafting and drawing tabs inside a host application and checks their buttons, tools and
 * layout against its tool manager and a scripted command table. Each test sets app.body before it
 * calls RunApplication, and the body creates its tabs as children of the app's frame, so they are
 * destroyed when the body returns. Tabs and tests meet in two pieces of shared state: the
 * manager's current tool, and the command states that the buttons mirror.
 */
#include "app/assistant/easydraftingview.h"
#include "app/assistant/easydrawingview.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/controls/sliderbutton.h"
#include "app/shell/appcommand.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"

namespace easytabs_test {

constexpr uint32_t kPencilKind = 0x504E434Cu, kPenKind = 0x50454E20u, kHandKind = 0x48414E44u;

// Answers the states it is told and records what it runs.
struct ToolsetCommands : CAppCommand {
  // Command id to the state to report. An id missing here counts as not handled, both when queried
  // and when run.
  std::map<int, int> states;
  std::vector<int> run;
  int GetCommandState(int id) override {
    auto it = states.find(id);
    return it == states.end() ? APPCMD_NOTHANDLED : it->second;
  }
  int DoCommand(int id) override {
    // Only membership counts here: an id listed as disabled would still be recorded if it were
    // dispatched.
    if (!states.count(id)) return 0;
    run.push_back(id);
    return 1;
  }
};

// Every tool of both tabs, and the hand.
class ToolsetApp : public HostApp {
 public:
  ToolsetCommands commands;

 protected:
  int CreateTools(CToolManager *manager) override {
    // The drawing tab's list lacks the pencil, which the drafting tab needs, so it is added by
    // hand below.
    std::vector<uint32_t> kinds(std::begin(CEasyDrawingView::kTools), std::end(CEasyDrawingView::kTools));
    kinds.push_back(kPencilKind);
    kinds.push_back(kHandKind);
    for (uint32_t k : kinds) manager->AddTool(new CTool(k, 0));
    // The hand starts as the current tool, so neither the pen nor the pencil is chosen until a
    // test selects it.
    manager->SelectTool(manager->FindTool(kHandKind));
    AddCommandHandler(&commands);
    return manager->FinishSetup();
  }
};

template <class T>
std::unique_ptr<T> MakeToolsetTab(HWND parent, int width, int height) {
  auto tab = std::make_unique<T>();
  const RECT r{0, 0, width, height};
  tab->Create(parent, &r);
  ::ShowWindow(*tab, SW_SHOW);
  return tab;
}

CPopupListButton *ToolButton(CBaseWindow &tab, int n) {
  return static_cast<CPopupListButton *>(tab.FindControl(EASYVIEW_TOOL_FIRST_ID + n));
}

// Returns 0 for a button whose first item has no tool, so a missing tool shows up as a failed
// comparison instead of a crash.
uint32_t ButtonKind(CEasyChildView &tab, int n) {
  CTool *tool = tab.GetItemTool(ToolButton(tab, n), 0);
  return tool ? tool->GetKindId() : 0;
}

TEST(EasyTabs, TabsOfferTheirToolsInOrderAndTheCommandsInTheThirdRow) {
  ShellHome home;
  ToolsetApp app;
  // An ASSERT inside the body leaves only this lambda; the test function itself goes on to check
  // what RunApplication returned.
  app.body = [&](HostApp &) {
    // 234 pixels give the narrowest columns, where the buttons keep the cells they were made in.
    auto drafting = MakeToolsetTab<CEasyDraftingViewObject>(app.frame, 234, 500);
    auto drawing = MakeToolsetTab<CEasyDrawingViewObject>(app.frame, 234, 500);
    // The counts are asserted before the loops below use them to index the kTools and kCommands
    // tables.
    ASSERT_EQ(drafting->GetToolButtonCount(), EASYDRAFTING_TOOL_COUNT);
    ASSERT_EQ(drawing->GetToolButtonCount(), EASYDRAWING_TOOL_COUNT);
    ASSERT_EQ(drawing->GetCommandButtonCount(), EASYDRAWING_COMMAND_COUNT);
    for (int n = 0; n < EASYDRAFTING_TOOL_COUNT; ++n) EXPECT_EQ(ButtonKind(*drafting, n), CEasyDraftingView::kTools[n]);
    for (int n = 0; n < EASYDRAWING_TOOL_COUNT; ++n) EXPECT_EQ(ButtonKind(*drawing, n), CEasyDrawingView::kTools[n]);
    EXPECT_EQ(ButtonKind(*drafting, 7), kPencilKind);
    EXPECT_EQ(ButtonKind(*drawing, 6), kPenKind);
    // With six buttons to a row, index 10 is row 1, column 4: left 1 + 4 * 40 = 161 and top 1 + 35
    // = 36.
    EXPECT_EQ(ToolButton(*drafting, 10)->GetRect(), UCRect(161, 36, 200, 70)) << "the drafting tab's last tool";
    // Third row: top 1 + 2 * 35 = 71, with the same 40 pixel column step as the tools.
    const UCRect commandRects[] = {{1, 71, 40, 105}, {41, 71, 80, 105}, {81, 71, 120, 105}};
    for (int i = 0; i < EASYDRAWING_COMMAND_COUNT; ++i) {
      auto *button = static_cast<CPopupListButton *>(drawing->FindControl(EASYVIEW_COMMAND_FIRST_ID + i));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->GetRect(), commandRects[i]) << i;
      EXPECT_EQ(button->GetResource(0)->m_user, CEasyDrawingView::kCommands[i].command);
    }
    // The colour area stops at its lowest; a smaller tab gives it what there is.
    auto placed = [](CBaseWindow *child) {
      // The window rectangle comes in screen coordinates, so both corners are mapped into the
      // parent's client area before comparing.
      RECT r{};
      ::GetWindowRect(*child, &r);
      ::MapWindowPoints(nullptr, ::GetParent(*child), reinterpret_cast<POINT *>(&r), 2);
      return UCRect(r.left, r.top, r.right, r.bottom);
    };
    ASSERT_NE(drafting->GetColorView(), nullptr);
    EXPECT_EQ(placed(drafting->GetColorView()), UCRect(0, 206, 234, EASYDRAFTING_BOTTOM));
    ASSERT_NE(drawing->GetColorView(), nullptr);
    EXPECT_EQ(placed(drawing->GetColorView()), UCRect(0, 240, 234, EASYDRAWING_BOTTOM));
    ::MoveWindow(*drafting, 0, 0, 234, 300, FALSE);
    // At a height of 300 the area ends at the tab's own bottom edge instead of the fixed limit.
    EXPECT_EQ(placed(drafting->GetColorView()), UCRect(0, 206, 234, 300));
    // The hand is still the current tool, so these are the kinds the tabs hold for themselves.
    EXPECT_EQ(drafting->GetToolKind(), kPencilKind);
    EXPECT_EQ(drawing->GetToolKind(), kPenKind);

    // Wide tabs keep their columns 59 pixels wide.
    ::MoveWindow(*drawing, 0, 0, 420, 500, FALSE);
    // The column step is now 60, so index 5 starts at 1 + 5 * 60 = 301 and the first row still
    // holds six buttons.
    EXPECT_EQ(ToolButton(*drawing, 5)->GetRect(), UCRect(301, 1, 360, 35));
    auto *lastCommand = static_cast<CPopupListButton *>(drawing->FindControl(EASYVIEW_COMMAND_FIRST_ID + 2));
    EXPECT_EQ(lastCommand->GetRect(), UCRect(121, 71, 180, 105));
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyTabs, ThePencilChosenElsewherePressesOnlyTheDraftingPencil) {
  ShellHome home;
  ToolsetApp app;
  app.body = [&](HostApp &) {
    auto drafting = MakeToolsetTab<CEasyDraftingViewObject>(app.frame, 240, 500);
    auto drawing = MakeToolsetTab<CEasyDrawingViewObject>(app.frame, 240, 500);
    CToolManager *tools = app.GetToolManager();
    // Pressing the pen first gives the drawing tab a checked button, which the change to the
    // pencil must then release.
    tools->SelectTool(tools->FindTool(kPenKind));
    EXPECT_TRUE(ToolButton(*drawing, 6)->IsChecked());
    tools->SelectTool(tools->FindTool(kPencilKind));
    for (int n = 0; n < EASYDRAFTING_TOOL_COUNT; ++n) EXPECT_EQ(ToolButton(*drafting, n)->IsChecked(), n == 7) << n;
    for (int n = 0; n < EASYDRAWING_TOOL_COUNT; ++n) EXPECT_FALSE(ToolButton(*drawing, n)->IsChecked()) << n;
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyTabs, CommandButtonsFollowTheirCommandsAndDispatchThem) {
  ShellHome home;
  ToolsetApp app;
  app.body = [&](HostApp &) {
    auto drawing = MakeToolsetTab<CEasyDrawingViewObject>(app.frame, 240, 500);
    auto command = [&](int i) {
      return static_cast<CPopupListButton *>(drawing->FindControl(EASYVIEW_COMMAND_FIRST_ID + i));
    };
    // A checked command is enabled as well, and an unhandled one looks the same as a disabled one.
    const struct {
      int state;
      int enabled, checked;
    } cases[] = {{APPCMD_ENABLED, 1, 0}, {APPCMD_DISABLED, 0, 0}, {APPCMD_CHECKED, 1, 1}, {APPCMD_NOTHANDLED, 0, 0}};
    for (const auto &c : cases) {
      for (const auto &k : CEasyDrawingView::kCommands) app.commands.states[k.command] = c.state;
      // The idle call is what carries the new states to the buttons; nothing else refreshes them
      // between two cases.
      EXPECT_EQ(drawing->OnIdle(), FALSE);
      // The material window's command is the application's own: only the filters' are the table's.
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(command(i)->IsEnabled(), c.enabled) << c.state << " " << i;
        EXPECT_EQ(command(i)->IsChecked(), c.checked) << c.state << " " << i;
      }
    }
    // The expected look is derived from the application's answer, because the table has no say
    // over this command.
    const int window = app.QueryCommandState(40816);
    EXPECT_EQ(command(2)->IsEnabled(), window == APPCMD_ENABLED || window == APPCMD_CHECKED);
    EXPECT_EQ(command(2)->IsChecked(), window == APPCMD_CHECKED);
    // The last case left this command unhandled, so it is enabled again before the button is
    // notified.
    app.commands.states[40701] = APPCMD_ENABLED;
    drawing->OnControlNotify(command(0), 0, 0, nullptr);
    EXPECT_EQ(app.commands.run, std::vector<int>{40701});
    EXPECT_EQ(drawing->GetToolKind(), kPenKind) << "a command leaves the tab's tool";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace easytabs_test
