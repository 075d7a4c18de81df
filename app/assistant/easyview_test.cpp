// The assistant panel in a running application, with and without a page window.
#include "app/assistant/easyview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/assistant/easychildview.h"
#include "app/assistant/easylayerview.h"
#include "app/controls/controlnotifyfrom.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/tabctrl.h"
#include "app/controls/staticctrl.h"
#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"

namespace easyview_test {

// Indexed by tab number: the remembered-tool test compares the current tool's kind with
// kTabTools[tab], so the order here must match the tab order.
constexpr uint32_t kTabTools[] = {0x504E434Cu, 0x52435554u, 0x50454E20u, 0x534C5243u, 0x54455854u};

class PanelApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  // The five tabs' tools and a hand, the hand current.
  int CreateTools(CToolManager *manager) override {
    for (uint32_t kind : kTabTools) manager->AddTool(new CTool(kind, 0));
    manager->AddTool(new CTool(EASYVIEW_HAND_TOOL, 0));
    // The hand is none of the tabs' tools, so a tab tool found current later was selected after
    // this setup.
    manager->SelectTool(manager->FindTool(EASYVIEW_HAND_TOOL));
    return manager->FinishSetup();
  }
};

// The panel's client size, which the limits below depend on: the separator goes up to kW - 100 =
// 200, and 700 - kTabViewRoom (510) = 190 bounds the top of the tab strip.
constexpr int kW = 300, kH = 700;

// The caller owns the panel. Destroying it writes the layout to the settings, so tests read
// Stored() after the pointer has let it go.
std::unique_ptr<CEasyViewObject> MakePanel(HWND parent) {
  auto panel = std::make_unique<CEasyViewObject>();
  const RECT r{0, 0, kW, kH};
  panel->Create(parent, &r);
  return panel;
}

// Runs the body inside a running application. The home is declared before the app, so it is
// destroyed after it. A failed ASSERT in the body returns from that lambda alone and skips the
// cleanup written after it.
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

// Returns -1 if the key cannot be opened. No test expects that value, so a layout that was not
// saved fails the comparison.
int Stored(const char *name) {
  UCRegKey key;
  int32_t v = -1;
  if (key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "BeginnersAssistant"), UCRegKey::kRead)) key.GetValue(v, name);
  return v;
}

// Reads the window's own style bit. IsWindowVisible would also require every parent to be visible,
// which says nothing about the panel's choice.
bool Shown(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// The window's rectangle in its parent's client coordinates, so that it can be compared directly
// with the panel's layout constants. The two corners are mapped as two points.
RECT ParentRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// Collects the ids from 1013 to 1017 whose icon is visible. Comparing the whole vector also proves
// that the other icons are hidden.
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
    // Caption 18, strip top 134 and strip height 18 put the tab views at 170.
    EXPECT_EQ(ParentRect(*panel->GetTabView(2)).top, 18 + 134 + 18);

    CPageWindowObject *window = NewTestPageWindow(300, 400, 600);
    ASSERT_TRUE(window);
    app.FireEvent(1, 0, nullptr, nullptr);
    EXPECT_EQ(ShownIcons(*panel), std::vector<int>{1015});
    // The drawing tab shows two lists side by side, the frame list (1) and its own (2). The other
    // three stay hidden.
    for (int m = 0; m < 5; ++m) EXPECT_EQ(Shown(*panel->GetLayerView(m)), m == 1 || m == 2) << m;
    const RECT left = ParentRect(*panel->GetLayerView(1)), right = ParentRect(*panel->GetLayerView(2));
    EXPECT_EQ(left.right, 150);
    // The lists leave a gap of 4 pixels, from 150 to 154, and this gap is where the separator is
    // grabbed.
    EXPECT_EQ(right.left, 154);
    EXPECT_EQ(right.right, kW - 20);
    EXPECT_EQ(right.top, 38);
    // The strip begins at 18 + 134 = 152, and the list ends 4 pixels above it, at 148.
    EXPECT_EQ(right.bottom, 18 + 134 - 4);
    window->DeleteWindow();
  });
}

TEST(EasyView, TheSeparatorIsClampedAndTheLayoutIsKept) {
  WithApp([](PanelApp &app) {
    {
      auto panel = MakePanel(app.frame);
      // SetSeparator stores the value as given. The limits are applied when ShowLayerViews lays
      // out the lists, hence the call after each change.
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
    // A tab index out of range falls back to the default tab 2, not to the nearest one, while the
    // separator and the strip top are raised to their minimums, 90 and 127.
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
    // The current layer is cleared before the layers are deleted, so the array is not left with a
    // deleted one as current.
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
    // Tabs 0 and 2 make a sketch and a drawing layer, each with its empty ruler below it; the tone tab's
    // command asks through a dialog.
    const int made[] = {2, 0, 2, -1, 0};
    for (int tab = 0; tab < 5; ++tab) {
      panel->SelectTab(tab);
      // The frame and text tabs have no layer of their own kind on this page, and selecting them
      // must leave the raster layer current.
      if (tab == 1 || tab == 4) {
        EXPECT_EQ(layers.GetCurrentLayer(), paper) << tab;
      }
      const int before = layers.GetCount();
      if (made[tab] >= 0) panel->OnNewLayerButton();
      // For the tone tab, -1 means the button is not pressed, and max() turns it into no growth.
      // Tabs 1 and 4 do press the button and must add nothing.
      EXPECT_EQ(layers.GetCount(), before + std::max(made[tab], 0)) << tab;
      // Selecting a tab or adding a layer can change the current layer, so paper is restored to
      // give the next tab the same start.
      layers.SetCurrentLayer(paper, 0, 1);
    }
    layers.SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  });
}

TEST(EasyView, TheModalModeDisablesThePanel) {
  WithApp([](PanelApp &app) {
    auto panel = MakePanel(app.frame);
    // Event 15 carries the mode in its value: 1 disables the panel's window and 0 enables it
    // again.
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
    // The handler refers to the local counter, so it is removed again before the counter goes out
    // of scope.
    winDriverOnBeep([&](UINT) { ++beeps; });
    UCString text;
    panel->GetOpacityEdit().SetText("150");
    panel->ApplyTypedOpacity();
    panel->GetOpacityEdit().GetText(text);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(std::string(static_cast<const char *>(text)).substr(0, 3), "100");
    // Without an argument the value is on a scale where 256 is opaque; with 1 it is in percent. A
    // refused 150 leaves the layer at 256 while the edit field goes back to 100.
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

// A page window whose page holds just the given layers, bottom first, the first one current.
struct PanelPage {
  CPageWindowObject *window;
  QVPageDocument *page;
  QVLayerArray *layers;
  // Needs at least one entry, because layer 0 is made current at the end. Tests declare this
  // object before the panel, so the panel is destroyed before the page window is closed.
  explicit PanelPage(std::vector<std::pair<uint32_t, const char *>> kinds) {
    window = NewTestPageWindow(300, 400, 600);
    page = window->GetPageDocument();
    layers = page->GetLayerArray();
    layers->SetCurrentLayer(nullptr, 0, 1);
    while (layers->GetCount() > 0) layers->SimpleDelete(0, 1);
    for (const auto &k : kinds) qvAddLayer(*page, k.first, 1, k.second);
    layers->SetCurrentLayer(layers->GetLayer(0), 0, 1);
  }
  ~PanelPage() {
    layers->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  }
  // The number of steps in the page's undo history. The layers added by the constructor leave none
  // there, so tests can compare with exact counts.
  int Undos() const { return window->GetPageDocHandler()->GetDoManager()->GetCount(); }
};

// A press at the point, the moves (client coordinates) taken in by the drag's polling, then the release.
void PolledDrag(HWND w, POINT from, const std::vector<POINT> &moves) {
  POINT at = from;
  ::ClientToScreen(w, &at);
  SetCursorPos(at.x, at.y);
  // The drag polls for input inside the WM_LBUTTONDOWN handler, and SendMessageA does not return
  // until that handler does. Press, moves and release must therefore all be queued before the
  // message is sent.
  winDriverQueuePolledInput([at] { winInjectMouseButton(VK_LBUTTON, true, at); });
  POINT last = at;
  for (POINT m : moves) {
    ::ClientToScreen(w, &m);
    winDriverQueuePolledInput([m] { SetCursorPos(m.x, m.y); });
    last = m;
  }
  winDriverQueuePolledInput([last] { winInjectMouseButton(VK_LBUTTON, false, last); });
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  // If the press started no drag, queued steps are left over. They are dropped, and a button still
  // down is released, so that the next drag starts from a clean state.
  winDriverClearPolledInput();
  if (GetAsyncKeyState(VK_LBUTTON) < 0) winInjectMouseButton(VK_LBUTTON, false, last);
}

TEST(EasyView, TheSplitAndTheTabStripAreDraggedWithinTheirLimits) {
  WithApp([](PanelApp &app) {
    auto panel = MakePanel(app.frame);
    // The gap between the two lists; the strip's top edge is at 18 + 134.
    PolledDrag(*panel, POINT{151, 80}, {POINT{120, 80}, POINT{20, 80}});
    EXPECT_EQ(panel->GetSeparator(), 90);
    PolledDrag(*panel, POINT{91, 80}, {POINT{5000, 80}});
    EXPECT_EQ(panel->GetSeparator(), kW - 100);
    // A strip position out of range is refused, not clamped: 134 - 30 = 104 leaves 134, while 134
    // - 7 = 127 is taken. At the other end 189 is accepted and 190 is not.
    struct Move {
      int dy, tabTop;
    } moves[] = {{-30, 134}, {-7, 127}, {0, 127}, {-1, 127}, {61, 188}, {1, 189}, {1, 189}};
    for (const Move &m : moves) {
      SCOPED_TRACE(m.dy);
      // One pixel above the strip's top edge, inside the zone that starts the drag. It is computed
      // anew because the edge moves with each accepted drag.
      const int y = 18 + panel->GetTabTop() - 1;
      PolledDrag(*panel, POINT{50, y}, {POINT{50, y + m.dy}});
      EXPECT_EQ(panel->GetTabTop(), m.tabTop);
      EXPECT_EQ(ParentRect(*panel->GetTabView(2)).top, 18 + m.tabTop + 18);
    }
    // A short panel leaves no room for the tab views to give.
    ::MoveWindow(*panel, 0, 0, kW, 637, TRUE);
    const int y = 18 + panel->GetTabTop() - 1;
    // The targets 149 and 159 are both above the minimum of 127, so it is the height that stops
    // this drag: 637 - 510 leaves just 127.
    PolledDrag(*panel, POINT{50, y}, {POINT{50, y - 40}, POINT{50, y - 30}});
    EXPECT_EQ(panel->GetTabTop(), 189);
    panel.reset();
    EXPECT_EQ(Stored("EasyViewTabTop"), 189);
    EXPECT_EQ(Stored("EasyViewLayerSeparater"), kW - 100);
  });
}

TEST(EasyView, TheSliderRecordsOneStepAndNoneWithoutAMove) {
  WithApp([](PanelApp &app) {
    PanelPage p({{QVKIND_RASTER_V3, "paper"}});
    QVLayer *paper = p.layers->GetLayer(0);
    auto panel = MakePanel(app.frame);
    app.FireEvent(1, 0, nullptr, nullptr);
    CPopupSlider *slider = static_cast<CSliderButton *>(panel->FindControl(CEasyView::kOpacitySlider))->GetSlider();
    // Passes the popup's notifications straight to the panel, so the sequence opening, changed,
    // destroying is under the test's control.
    auto notify = [&](int code) {
      CONTROLNOTIFYFROM record{};
      record.code = code;
      record.from = slider;
      panel->OnOpacitySlider(&record);
    };
    notify(POPUPNOTIFY_OPENING);
    EXPECT_EQ(slider->GetPos(), 100);
    notify(POPUPNOTIFY_DESTROYING);
    // Opening and closing without a change must not leave an empty undo step.
    EXPECT_EQ(p.Undos(), 0);
    notify(POPUPNOTIFY_OPENING);
    slider->SetPos(40, 0);
    notify(POPUPNOTIFY_CHANGED);
    EXPECT_EQ(paper->GetTransparency(1), 40);
    slider->SetPos(55, 0);
    notify(POPUPNOTIFY_CHANGED);
    notify(POPUPNOTIFY_DESTROYING);
    EXPECT_EQ(paper->GetTransparency(1), 55);
    EXPECT_EQ(p.Undos(), 1);
    // One undo goes back to the opacity at opening, 256, and not to the intermediate 40.
    p.window->GetPageDocHandler()->GetDoManager()->Undo(p.window->GetPageView(), 1);
    EXPECT_EQ(paper->GetTransparency(), 256);
  });
}

TEST(EasyView, TheOrderButtonsAndAFrameChosenInTheFrameListMoveTheCurrentLayer) {
  WithApp([](PanelApp &app) {
    PanelPage p({{QVKIND_RASTER_V3, "paper"}, {QVKIND_RASTER_V3, "ink"}, {QVKIND_RASTER_V3, "inside"},
                 {QVKIND_FRAME_FOLDER, "frame"}});
    QVLayer *paper = p.layers->GetLayer(0), *inside = p.layers->GetLayer(2), *frame = p.layers->GetLayer(3);
    // The indent puts "inside" into the frame folder above it. RefreshLowerStatus comes after the
    // indent and the open state are set, since it works from them.
    inside->SetPaletteIndent(1);
    frame->SetOpen(1);
    p.layers->RefreshLowerStatus();
    auto panel = MakePanel(app.frame);
    app.FireEvent(1, 0, nullptr, nullptr);
    panel->OnLayerOrderButton(2);
    EXPECT_EQ(p.layers->GetLayer(1), paper) << "paper went above ink, below the frame";
    EXPECT_EQ(p.Undos(), 1);
    // A frame pressed in the frame list: the drawing tab takes its top drawing layer, the frame tab the
    // frame itself.
    CEasyLayerView &frames = *panel->GetLayerView(1);
    // Brings the list up to date first. The single row is asserted because the click at (40, 11)
    // relies on it.
    frames.Update(0, nullptr);
    ASSERT_EQ(frames.GetList().GetSize(), 1);
    ::SendMessageA(frames, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 11));
    ::SendMessageA(frames, WM_LBUTTONUP, 0, MAKELPARAM(40, 11));
    EXPECT_EQ(p.layers->GetCurrentLayer(), inside);
    EXPECT_EQ(panel->GetLayerView(2)->GetList()[0], inside) << "the drawing list shows the frame's contents";
    p.layers->SetCurrentLayer(paper, 0, 1);
    panel->SelectTab(1);
    // Event 22 passes the chosen layer as its pointer. With the frame tab selected, the frame
    // itself becomes current and not a layer inside it.
    app.FireEvent(22, 0, frame, nullptr);
    EXPECT_EQ(p.layers->GetCurrentLayer(), frame);
    // A layer of no page is no choice.
    QVLayer *stray = p.page->CreateNewLayer(0, 0, 1, 600, "stray", QVKIND_RASTER_V3, 0);
    app.FireEvent(22, 0, stray, nullptr);
    EXPECT_EQ(p.layers->GetCurrentLayer(), frame);
    // The layer was never added to the page's array, so the test deletes it itself.
    delete stray;
  });
}

TEST(EasyView, EachTabMakesItsRememberedToolCurrent) {
  WithApp([](PanelApp &app) {
    auto panel = MakePanel(app.frame);
    CToolManager *tools = app.GetToolManager();
    // Starts away from the default tab 2 and comes back to it last, so each call is a real change
    // of tab.
    for (int tab : {0, 1, 3, 4, 2}) {
      panel->SelectTab(tab);
      ASSERT_TRUE(tools->GetCurrentTool());
      EXPECT_EQ(tools->GetCurrentTool()->GetKindId(), kTabTools[tab]) << tab;
    }
  });
}

}  // namespace easyview_test

namespace easyview_test {

// The information row names the current layer only while the tab's list shows it: never the crop marks
// the frame list highlights for a ruler, nor a layer another tab made current before.
TEST(EasyView, TheInformationRowNamesOnlyAListedCurrentLayer) {
  WithApp([](PanelApp &app) {
    PanelPage p({{QVKIND_RASTER_V3, "paper"}, {QVKIND_RULER, "Ruler"}, {QVKIND_TOMBOW, "crop"}});
    QVLayer *ruler = p.layers->GetLayer(1);
    p.layers->GetLayer(2)->SetCommonLayer(1);
    p.layers->SetCurrentLayer(ruler, 0, 1);
    auto panel = MakePanel(app.frame);
    app.FireEvent(1, 0, nullptr, nullptr);
    auto info = [&] { return std::string(static_cast<CStatic *>(panel->FindControl(1012))->GetText().GetStr()); };
    EXPECT_EQ(info(), "") << "the drawing tab does not list a ruler";
    // On these tabs the row must stay empty, whichever layer the tab makes current or highlights.
    for (int tab : {0, 1, 3, 4}) {
      panel->SelectTab(tab);
      EXPECT_EQ(info(), "") << tab;
    }
    panel->SelectTab(2);
    // Selecting the drawing tab makes paper current, because the ruler is not in its list, and the
    // row then has a name to show.
    EXPECT_EQ(info(), "Current layer : paper");
    // Making the ruler current again and firing event 7 must clear the row, which proves that the
    // old name is not left standing.
    p.layers->SetCurrentLayer(ruler, 0, 1);
    app.FireEvent(7, 0, nullptr, nullptr);
    EXPECT_EQ(info(), "");
  });
}

}  // namespace easyview_test
