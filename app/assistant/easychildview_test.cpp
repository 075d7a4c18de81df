#include "app/assistant/easychildview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/controls/resourceid.h"
#include "app/controls/sliderbutton.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "common/window/ucgdi.h"

namespace {

constexpr uint32_t kPen = 0x50454E20u, kHand = 0x48414E44u, kZoom = 0x5A4F4F4Du, kMissing = 0x4E4F4E45u;
constexpr uint32_t kTools[] = {kPen, kHand, kZoom, kPen + 1, kPen + 2, kPen + 3, kPen + 4};

// A tab of the seven tools and two command buttons below them.
class TestTab : public CEasyChildView {
 public:
  explicit TestTab(std::vector<uint32_t> kinds, bool commands) : kinds(std::move(kinds)), commands(commands) {}
  void GetWndClassName(UCString &name) override { name = "QvTestEasyTab"; }
  void ResetControls() override {
    AddToolButtons(kinds.data(), static_cast<int>(kinds.size()), 1, 1);
    if (commands) {
      AddCommandButton(CResourceID(0, 1), 31001, 0, RECT{1, 71, 40, 105});
      AddCommandButton(CResourceID(0, 1), 31002, 0, RECT{41, 71, 80, 105});
    }
    CEasyChildView::ResetControls();
  }
  void OnPaint() override { PaintWithGrid(); }
  CPopupListButton *Button(int n) { return static_cast<CPopupListButton *>(FindControl(EASYVIEW_TOOL_FIRST_ID + n)); }
  CPopupListButton *Command(int n) {
    return static_cast<CPopupListButton *>(FindControl(EASYVIEW_COMMAND_FIRST_ID + n));
  }
  std::vector<uint32_t> kinds;
  bool commands;
};

// Records the commands it is given.
struct CommandTable : CAppCommand {
  std::vector<int> commands;
  int GetCommandState(int id) override { return id > 31000 && id < 31010 ? APPCMD_ENABLED : APPCMD_NOTHANDLED; }
  int DoCommand(int id) override {
    commands.push_back(id);
    return 1;
  }
};

class TabApp : public HostApp {
 public:
  CommandTable table;

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CTool(kPen, 0, 'P'));
    manager->AddTool(new CTool(kHand, 0, 'H'));
    manager->AddTool(new CTool(kZoom, 0));
    for (uint32_t k = 1; k <= 4; ++k) manager->AddTool(new CTool(kPen + k, 0));
    manager->SelectTool(manager->FindTool(kZoom));
    AddCommandHandler(&table);
    return manager->FinishSetup();
  }
};

std::unique_ptr<TestTab> MakeTab(HWND parent, std::vector<uint32_t> kinds = {std::begin(kTools), std::end(kTools)},
                                 bool commands = true, int width = 240) {
  auto tab = std::make_unique<TestTab>(std::move(kinds), commands);
  const RECT r{0, 0, width, 140};
  tab->Create(parent, &r);
  ::ShowWindow(*tab, SW_SHOW);
  return tab;
}

TEST(EasyChildView, SevenToolsMakeARowOfSixAndOneBelowOverTwelvePaintedCells) {
  ShellHome home;
  TabApp app;
  app.body = [&](HostApp &) {
    auto tab = MakeTab(app.frame);
    ASSERT_EQ(tab->GetToolButtonCount(), 7);
    EXPECT_EQ(tab->Button(5)->GetRect(), UCRect(201, 1, 240, 35));
    EXPECT_EQ(tab->Button(6)->GetRect(), UCRect(1, 36, 40, 70)) << "35 pixels lower";
    EXPECT_TRUE(tab->Button(2)->IsChecked()) << "the current tool's button is pressed";
    EXPECT_FALSE(tab->Button(0)->IsChecked());
    EXPECT_STREQ(tab->Button(0)->GetToolTipText().GetStr(), "(P)");
    EXPECT_STREQ(tab->Button(2)->GetToolTipText().GetStr(), "") << "no key, no brackets";

    // The cells without a button are glossy.
    auto grid = [&](TestTab &t) {
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof bi.bmiHeader, 240, -140, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void *bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bitmap);
      int glossy = 0, lines = 0;
      {
        UCGdi gdi(dc);
        gdi.RectFill(0, 0, 240, 140, RGB(1, 2, 3));
        t.DrawButtonGrid(gdi, 0, 0);
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 6; ++c) {
            const int l = 1 + c * 40, top = 1 + 35 * r;
            if (GetPixel(dc, l + 5, top + 5) == RGB(255, 255, 255)) ++glossy;
            if (GetPixel(dc, l + 5, top + 34) == RGB(0xB2, 0xB2, 0xB2)) ++lines;
          }
        gdi.Detach();
      }
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(bitmap);
      return std::pair{glossy, lines};
    };
    EXPECT_EQ(grid(*tab), std::pair(3, 12)) << "nine buttons in twelve cells";
    auto seven = MakeTab(app.frame, {std::begin(kTools), std::end(kTools)}, false);
    EXPECT_EQ(grid(*seven), std::pair(5, 12)) << "seven buttons in twelve cells";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyChildView, ColumnsTakeASixthOfTheWidthWithinTheirLimits) {
  const struct {
    int width, cell;
  } cases[] = {{200, 39}, {300, 50}, {420, 59}, {234, 39}, {360, 59}};
  for (const auto &c : cases) EXPECT_EQ(CEasyChildView::CellWidth(c.width), c.cell) << c.width;
  ShellHome home;
  TabApp app;
  app.body = [&](HostApp &) {
    auto tab = MakeTab(app.frame);
    tab->ArrangeButtons(UCSize(300, 140));
    EXPECT_EQ(tab->Button(1)->GetRect(), UCRect(52, 1, 102, 35));
    EXPECT_EQ(tab->Button(6)->GetRect(), UCRect(1, 36, 51, 70)) << "the second row starts again at the left";
    EXPECT_EQ(tab->Command(0)->GetRect(), UCRect(52, 71, 102, 105)) << "the command buttons follow in the grid";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(EasyChildView, TheButtonsFollowTheToolChosenAnywhereAndRememberTheirOwnChoice) {
  ShellHome home;
  TabApp app;
  app.body = [&](HostApp &) {
    auto first = MakeTab(app.frame);
    auto second = MakeTab(app.frame, {kHand, kMissing, kPen});
    EXPECT_EQ(second->GetToolButtonCount(), 2) << "an unknown kind makes no button";
    EXPECT_EQ(second->Button(1)->GetRect().left, 81) << "and leaves its cell empty";
    CToolManager *tools = app.GetToolManager();
    tools->SelectTool(tools->FindTool(kPen));
    EXPECT_TRUE(first->Button(0)->IsChecked());
    EXPECT_FALSE(first->Button(2)->IsChecked());
    EXPECT_TRUE(second->Button(1)->IsChecked());
    EXPECT_FALSE(second->Button(0)->IsChecked());
    EXPECT_EQ(first->GetToolKind(), kHand) << "a choice elsewhere is not the tab's";

    first->OnControlNotify(first->Button(1), 0, 0, nullptr);
    EXPECT_EQ(tools->GetCurrentTool(), tools->FindTool(kHand));
    EXPECT_EQ(first->GetToolKind(), kHand);
    EXPECT_TRUE(second->Button(0)->IsChecked());
    EXPECT_FALSE(second->Button(1)->IsChecked());
    first->OnControlNotify(first->Button(6), 0, 0, nullptr);
    EXPECT_EQ(first->GetToolKind(), kPen + 4);

    // A command button dispatches, whatever tool button is pressed, and leaves the tab's tool.
    first->OnControlNotify(first->Command(1), 0, 0, nullptr);
    EXPECT_EQ(app.table.commands, std::vector<int>{31002});
    EXPECT_EQ(first->GetToolKind(), kPen + 4);
    EXPECT_EQ(tools->GetCurrentTool(), tools->FindTool(kPen + 4));
    // An item chosen in a button's list is sent with its index.
    CONTROLNOTIFY chosen{first->Button(0), EASYVIEW_TOOL_FIRST_ID, 1, 0};
    EXPECT_EQ(first->OnControlNotify(first->Button(0), 1, 1, &chosen), 1);
    EXPECT_EQ(tools->GetCurrentTool(), tools->FindTool(kPen));
    EXPECT_EQ(first->OnControlNotify(first->Button(0), 1, 0, &chosen), 0) << "other sent codes are not the tab's";
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
