// A tab view of seven tool buttons and two command buttons above a keyword list of seven cells, as real
// child windows of a test frame of the running application on a virtual X server: the injector presses a
// tool button, which makes its tool current, and toggles keywords; the screen is compared with its golden
// picture and saved for the eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "app/assistant/easychildview.h"
#include "app/assistant/keywordlistview.h"
#include "app/controls/resourceid.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/testsupport/screenstroke.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

using palettetest::click;
using palettetest::pump;

// A tool with one of the program's tool pictures.
class PictureTool : public CTool {
 public:
  PictureTool(uint32_t kind, int icon, char key) : CTool(kind, 0, static_cast<uint16_t>(key)), m_icon(icon) {}
  void GetIconID(CResourceID &out) override { out = CResourceID(m_icon, 1); }

 private:
  int m_icon;
};

constexpr uint32_t kKinds[] = {0x50454E20u, 0x50454E43u, 0x4D41524Bu, 0x42525348u,
                               0x46494C4Cu, 0x46494C54u, 0x54455854u};
constexpr int kIcons[] = {20110, 20112, 20111, 20113, 20117, 20119, 20120};

class Tab : public CEasyChildView {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestAssistantTab"; }
  void ResetControls() override {
    AddToolButtons(kKinds, 7, 1, 1);
    AddCommandButton(CResourceID(20146, 1), 31001, 0, RECT{41, 36, 80, 70});
    AddCommandButton(CResourceID(20369, 1), 31002, 0, RECT{81, 36, 120, 70});
    CEasyChildView::ResetControls();
  }
  void OnPaint() override { PaintWithGrid(); }
};

class ShotApp : public HostApp {
 protected:
  int CreateTools(CToolManager *manager) override {
    for (int i = 0; i < 7; ++i) manager->AddTool(new PictureTool(kKinds[i], kIcons[i], i == 0 ? 'P' : 0));
    manager->SelectTool(manager->FindTool(kKinds[0]));
    return manager->FinishSetup();
  }
};

TEST(AssistantViewsOnScreen, AToolButtonMakesItsToolCurrentAndKeywordsToggle) {
  QvTestXServer x;
  if (!x.Start("480x260x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  ShellHome home;
  ShotApp app;
  app.body = [&](HostApp &) {
    ::MoveWindow(app.frame, 0, 0, 480, 260, TRUE);
    ::ShowWindow(app.client, SW_HIDE);
    Tab tab;
    const RECT tabRect{10, 10, 250, 82};
    tab.Create(app.frame, &tabRect);
    tab.ArrangeButtons(UCSize(240, 72));
    ::ShowWindow(tab, SW_SHOW);
    CKeywordListViewObject keywords;
    const RECT listRect{10, 92, 250, 132};
    keywords.Create(app.frame, &listRect);
    ::ShowWindow(keywords, SW_SHOW);
    for (const char *k : {"Sky", "Sea", "Wood", "Town", "Rain", "Snow", "Night"}) keywords.AddItem(k);
    pump();

    CToolManager *tools = app.GetToolManager();
    auto *third = dynamic_cast<CBitmapButton *>(tab.FindControl(EASYVIEW_TOOL_FIRST_ID + 2));
    ASSERT_TRUE(third);
    const UCRect r = third->GetRect();
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tab, &at);
    click(at);
    EXPECT_EQ(tools->GetCurrentTool(), tools->FindTool(kKinds[2])) << "the pressed button's tool is current";
    EXPECT_EQ(tab.GetToolKind(), kKinds[2]);
    EXPECT_TRUE(third->IsChecked());

    // The second keyword, then the fourth: a plain click keeps one on.
    auto cell = [&](int index) {
      const RECT area = keywords.GetItemsRect();
      const int w = (area.right - area.left) / keywords.m_columns;
      POINT p{area.left + (index % 3) * w + w / 2, (index / 3) * KEYWORDLIST_ROW_HEIGHT + 10};
      ::ClientToScreen(keywords, &p);
      return p;
    };
    click(cell(1));
    EXPECT_EQ(keywords.GetItem(1)->state, 1);
    click(cell(3));
    EXPECT_EQ(keywords.GetItem(1)->state, 0);
    EXPECT_EQ(keywords.GetItem(3)->state, 1);
    // Away from the cells, so that no cell shows as hovered.
    winInjectMouseMove(POINT{400, 220});
    pump();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 260, 170);
    EXPECT_TRUE(shot.save("assistant_views.png"));
    // A pressed button's face is dithered: two neighbours of its corner differ, as on no other button.
    auto dithered = [&](int n) {
      auto *b = dynamic_cast<CBitmapButton *>(tab.FindControl(EASYVIEW_TOOL_FIRST_ID + n));
      POINT p{b->GetRect().left + 3, b->GetRect().top + 3};
      ::ClientToScreen(tab, &p);
      return shot.pixel(p.x, p.y) != shot.pixel(p.x + 1, p.y);
    };
    EXPECT_TRUE(dithered(2));
    EXPECT_FALSE(dithered(0));
    qvExpectGoldenImage(shot, "assistant_views_golden.png");
    ::DestroyWindow(keywords);
    ::DestroyWindow(tab);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
