// The assistant panel in a running application, with and without a page window.
#include "app/assistant/easyview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/assistant/easychildview.h"
#include "app/assistant/easylayerview.h"
#include "app/controls/tabctrl.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/userenvironment.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"

namespace easyview_test {

class PanelApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

};

constexpr int kW = 300, kH = 700;

std::unique_ptr<CEasyViewObject> MakePanel(HWND parent) {
  auto panel = std::make_unique<CEasyViewObject>();
  const RECT r{0, 0, kW, kH};
  panel->Create(parent, &r);
  return panel;
}

void WithApp(const std::function<void(PanelApp &)> &body) {
  ShellHome home;
  PanelApp app;
  app.body = [&](HostApp &) { body(app); };
  ASSERT_EQ(RunApplication(app), 0);
}

void Store(const char *name, int32_t value) {
  UCRegKey key;
  ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "BeginnersAssistant"), UCRegKey::kWrite));
  key.SetValue(value, name);
}

int Stored(const char *name) {
  UCRegKey key;
  int32_t v = -1;
  if (key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "BeginnersAssistant"), UCRegKey::kRead)) key.GetValue(v, name);
  return v;
}

bool Shown(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

RECT ParentRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

std::vector<int> ShownIcons(CEasyView &panel) {
  std::vector<int> out;
  for (int id = CEasyView::kFirstKindIcon; id < CEasyView::kFirstKindIcon + 5; ++id)
    if (panel.FindControl(id)->IsVisible()) out.push_back(id);
  return out;
}

TEST(EasyView, FirstStartShowsTheDrawingTabAndItsListsOnceAPageIsActive) {
  WithApp([](PanelApp &app) {
    auto panel = MakePanel(app.frame);
    EXPECT_EQ(panel->GetTabTop(), 134);
    EXPECT_EQ(panel->GetSeparator(), 150);
    EXPECT_EQ(panel->GetTabIndex(), 2);
    EXPECT_EQ(panel->GetTabs()->GetCurSel(), 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(*panel->GetTabView(i)), i == 2) << i;
    EXPECT_EQ(panel->GetCurrentTabView(), panel->GetTabView(2));
    for (int m = 0; m < 5; ++m) EXPECT_FALSE(Shown(*panel->GetLayerView(m))) << m;
    EXPECT_EQ(ShownIcons(*panel), std::vector<int>{1014});
    EXPECT_EQ(ParentRect(*panel->GetTabView(2)).top, 18 + 134 + 18);

    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    app.FireEvent(1, 0, nullptr, nullptr);
    EXPECT_EQ(ShownIcons(*panel), std::vector<int>{1015});
    for (int m = 0; m < 5; ++m) EXPECT_EQ(Shown(*panel->GetLayerView(m)), m == 1 || m == 2) << m;
    const RECT left = ParentRect(*panel->GetLayerView(1)), right = ParentRect(*panel->GetLayerView(2));
    EXPECT_EQ(left.right, 150);
    EXPECT_EQ(right.left, 154);
    EXPECT_EQ(right.right, kW - 20);
    EXPECT_EQ(right.top, 38);
    EXPECT_EQ(right.bottom, 18 + 134 - 4);
    window->DeleteWindow();
  });
}

TEST(EasyView, TheSeparatorIsClampedAndTheLayoutIsKept) {
  WithApp([](PanelApp &app) {
    {
      auto panel = MakePanel(app.frame);
      panel->SetSeparator(10);
      panel->ShowLayerViews(0);
      EXPECT_EQ(panel->GetSeparator(), 90);
      panel->SetSeparator(5000);
      panel->ShowLayerViews(0);
      EXPECT_EQ(panel->GetSeparator(), kW - 100);
      panel->SelectTab(4);
    }
    EXPECT_EQ(Stored("EasyViewLayerSeparater"), kW - 100);
    EXPECT_EQ(Stored("EasyViewTabIndex"), 4);
    EXPECT_EQ(Stored("EasyViewTabTop"), 134);
    // Values no drag could leave are brought back.
    Store("EasyViewTabIndex", 7);
    Store("EasyViewLayerSeparater", 3);
    Store("EasyViewTabTop", 20);
    auto panel = MakePanel(app.frame);
    EXPECT_EQ(panel->GetTabIndex(), 2);
    EXPECT_EQ(panel->GetSeparator(), 90);
    EXPECT_EQ(panel->GetTabTop(), 127);
  });
}

TEST(EasyView, TheNewLayerButtonFollowsTheTabAndFramesAndTextsKeepTheCurrentLayer) {
  WithApp([](PanelApp &app) {
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    QVPageDocument &page = *window->GetPageDocument();
    QVLayerArray &layers = *page.GetLayerArray();
    layers.SetCurrentLayer(nullptr, 0, 1);
    while (layers.GetCount() > 0) layers.SimpleDelete(0, 1);
    QVLayer *crop = qvAddLayer(page, QVKIND_TOMBOW, 1, "crop");
    crop->SetCommonLayer(1);
    QVLayer *paper = qvAddLayer(page, QVKIND_RASTER_V3, 1, "paper");
    layers.SetCurrentLayer(paper, 0, 1);
    auto panel = MakePanel(app.frame);
    app.FireEvent(1, 0, nullptr, nullptr);
    // The tone tab lists no tone layer: its default is the crop marks.
    panel->SelectTab(3);
    EXPECT_EQ(layers.GetCurrentLayer(), crop);
    layers.SetCurrentLayer(paper, 0, 1);
    // Tabs 0 and 2 make a sketch and a drawing layer; the tone tab's command asks through a dialog.
    const int made[] = {1, 0, 1, -1, 0};
    for (int tab = 0; tab < 5; ++tab) {
      panel->SelectTab(tab);
      if (tab == 1 || tab == 4) {
        EXPECT_EQ(layers.GetCurrentLayer(), paper) << tab;
      }
      const int before = layers.GetCount();
      if (made[tab] >= 0) panel->OnNewLayerButton();
      EXPECT_EQ(layers.GetCount(), before + std::max(made[tab], 0)) << tab;
      layers.SetCurrentLayer(paper, 0, 1);
    }
    layers.SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  });
}

TEST(EasyView, TheModalModeDisablesThePanel) {
  WithApp([](PanelApp &app) {
    auto panel = MakePanel(app.frame);
    app.FireEvent(15, 1, nullptr, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(*panel));
    app.FireEvent(15, 0, nullptr, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(*panel));
  });
}

TEST(EasyView, ATypedOpacityOutsideTheRangeBeepsAndChangesNothing) {
  WithApp([](PanelApp &app) {
    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    QVPageDocument &page = *window->GetPageDocument();
    QVLayer *paper = qvAddLayer(page, QVKIND_RASTER_V3, 1, "paper");
    page.GetLayerArray()->SetCurrentLayer(paper, 0, 1);
    auto panel = MakePanel(app.frame);
    app.FireEvent(1, 0, nullptr, nullptr);
    int beeps = 0;
    winDriverOnBeep([&](UINT) { ++beeps; });
    UCString text;
    panel->GetOpacityEdit().SetText("150");
    panel->ApplyTypedOpacity();
    panel->GetOpacityEdit().GetText(text);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(std::string(static_cast<const char *>(text)).substr(0, 3), "100");
    EXPECT_EQ(paper->GetTransparency(), 256);
    panel->GetOpacityEdit().SetText("40");
    panel->ApplyTypedOpacity();
    EXPECT_EQ(paper->GetTransparency(1), 40);
    EXPECT_EQ(beeps, 1);
    winDriverOnBeep(nullptr);
    page.GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  });
}

}  // namespace easyview_test
