// The running application's tablet follows the active page window's view, in the mode the current tool
// asks for, and the application's own handling of the page and tool events.
#include <gtest/gtest.h>

#include <vector>

#include "app/history/domanager.h"
#include "app/shell/appcolorset.h"
#include "app/shell/qvdigimanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// A tool that asks for every packet or not, and counts the targets it is handed.
class PacketTool : public CTool {
 public:
  PacketTool(uint32_t id, int wants) : CTool(id, 0), m_wants(wants) {}
  int WantsAllPackets() override { return m_wants; }
  void SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                 int flag) override {
    ++targets;
    targetLayer = layer;
    CTool::SetTarget(scratch, view, layer, selection, flag);
  }
  int targets = 0;
  QVLayer *targetLayer = nullptr;

 private:
  int m_wants;
};

class TabletApp : public HostApp {
 public:
  PacketTool *drawing = nullptr;  // current at start
  PacketTool *moving = nullptr;

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(drawing = new PacketTool(ToolFourCC("ZTD1"), 1));
    manager->AddTool(moving = new PacketTool(ToolFourCC("ZTM0"), 0));
    return manager->FinishSetup();
  }
};

struct ColourEvents : CEventHandler {
  int count = 0;
  void OnEvent(int type, intptr_t, void *) override { count += type == APP_EVENT_COLOR; }
};

CPageWindow *NewPage() {
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
  auto *w = new CPageWindowObject;
  EXPECT_EQ(w->New(&info), 1);
  return w;
}

HWND ViewOf(CPageWindow *w) { return *w->GetPageView(); }

void Activate(HostApp &a, HWND window) {
  SendMessageA(a.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

TEST(PageWindowTablet, TheActivePageWindowsViewHoldsTheTablet) {
  ShellHome home;
  TabletApp app;
  app.body = [&](HostApp &a) {
    QVDigiManager *tablet = a.GetTablet();
    ASSERT_TRUE(tablet && tablet->IsOpen());
    EXPECT_EQ(tablet->GetAttached(), nullptr);
    tablet->DigitizingMode(7);  // whatever came before, the activation sets the tool's mode

    CPageWindow *first = NewPage();
    EXPECT_EQ(tablet->GetAttached(), ViewOf(first));
    EXPECT_EQ(tablet->GetDigitizingMode(), 1);
    CPageWindow *second = NewPage();
    EXPECT_EQ(tablet->GetAttached(), ViewOf(second));
    Activate(a, *first);
    EXPECT_EQ(tablet->GetAttached(), ViewOf(first));

    // Another document window without a page view takes the activation: nobody holds the pen.
    auto *other = new FakePageWindow;
    other->OpenPage(UCFilePath((home.Tmp() + "/none.qpg").c_str()));
    EXPECT_EQ(tablet->GetAttached(), nullptr);
    Activate(a, *second);
    EXPECT_EQ(tablet->GetAttached(), ViewOf(second));
    other->DeleteWindow();
    EXPECT_EQ(tablet->GetAttached(), ViewOf(second)) << "closing an inactive window leaves the tablet";

    // Closing the active window hands the pen to the page window that is now in front; the last
    // one takes it away.
    second->DeleteWindow();
    EXPECT_EQ(tablet->GetAttached(), ViewOf(first));
    first->DeleteWindow();
    EXPECT_EQ(tablet->GetAttached(), nullptr);
    EXPECT_TRUE(tablet->IsOpen());
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PageWindowTablet, AStoryWindowHoldsItWhileItShowsAPage) {
  ShellHome home;
  TabletApp app;
  app.body = [&](HostApp &a) {
    QVDigiManager *tablet = a.GetTablet();
    QvTestStory story({1, 1});
    story.Page(story.doc->GetLayer(0));
    auto *w = new CPageWindowObject;
    ASSERT_EQ(w->OpenStory(story.Save()), 1);
    EXPECT_EQ(tablet->GetAttached(), nullptr) << "the story view takes no pen";
    QVStoryLayer *entry = w->GetStoryDocHandler()->GetStoryDocument()->GetLayer(0);
    ASSERT_EQ(w->OpenStoryPage(entry, 0, 1), 1);
    EXPECT_EQ(tablet->GetAttached(), ViewOf(w));
    w->SetViewMode(0);
    EXPECT_EQ(tablet->GetAttached(), nullptr);
    w->SetViewMode(1);
    EXPECT_EQ(tablet->GetAttached(), ViewOf(w));
    EXPECT_EQ(w->ClosePage(1, nullptr), 1);
    EXPECT_EQ(tablet->GetAttached(), nullptr);
    w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PageWindowTablet, TheCurrentToolSetsTheDigitizingMode) {
  ShellHome home;
  TabletApp app;
  app.body = [&](HostApp &a) {
    auto &t = static_cast<TabletApp &>(a);
    QVDigiManager *tablet = a.GetTablet();
    CToolManager *tools = a.GetToolManager();
    // Without a page window as well.
    tools->SelectTool(t.moving);
    EXPECT_EQ(tablet->GetDigitizingMode(), 0);
    tools->SelectTool(t.drawing);
    EXPECT_EQ(tablet->GetDigitizingMode(), 1);

    CPageWindow *w = NewPage();
    tools->SelectTool(t.moving);
    EXPECT_EQ(tablet->GetDigitizingMode(), 0);
    EXPECT_EQ(tablet->GetAttached(), ViewOf(w)) << "a tool change keeps the view attached";
    // A window activated under a tool that wants no packets asks for none.
    CPageWindow *next = NewPage();
    EXPECT_EQ(tablet->GetDigitizingMode(), 0);
    tools->SelectTool(t.drawing);
    EXPECT_EQ(tablet->GetDigitizingMode(), 1);
    next->DeleteWindow();
    w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PageWindowTablet, EachEventTypeRunsItsOwnSteps) {
  ShellHome home;
  TabletApp app;
  app.body = [&](HostApp &a) {
    auto &t = static_cast<TabletApp &>(a);
    ColourEvents colours;
    a.AddEventHandler(&colours);

    // Without a page window only the colour slots answer.
    colours.count = 0;
    a.OnEvent(1, 0, nullptr);
    EXPECT_EQ(colours.count, 1);
    EXPECT_EQ(t.drawing->targets, 0);

    CPageWindow *w = NewPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = w->GetPageDocument();
    CDoManager *history = handler->GetDoManager();
    ASSERT_GE(page->GetLayerCount(), 2);
    struct Case {
      int type;
      bool flushes, adaptsColours, handsToolState;
    } cases[] = {
        {1, true, true, true},     {4, true, true, false},   {5, true, true, false},
        {7, true, true, true},     {12, true, false, false}, {2, false, false, false},
        {9, false, false, false},  {18, false, false, false}, {26, false, false, false},
    };
    for (const Case &c : cases) {
      // A gathered change waits in the history, and the page's current layer moved behind the tool's back.
      QVLayer *layer = page->GetCurrentLayer();
      QVLayer *other = page->GetLayer(page->GetLayer(0) == layer ? 1 : 0);
      const QVCurrentLayerCallback told = page->GetLayerArray()->GetCallback();
      page->GetLayerArray()->SetCallback(nullptr);
      page->SetCurrentLayer(other);
      page->GetLayerArray()->SetCallback(told);
      history->DelayRecord(nullptr, layer, UCRect(0, 0, 8, 8), 5001);
      ASSERT_TRUE(history->HasPendingChange());
      colours.count = 0;
      t.drawing->targets = 0;

      a.OnEvent(c.type, 0, nullptr);

      EXPECT_EQ(history->HasPendingChange(), !c.flushes) << c.type;
      EXPECT_EQ(colours.count, c.adaptsColours ? 1 : 0) << c.type;
      EXPECT_EQ(t.drawing->targets, c.handsToolState ? 1 : 0) << c.type;
      if (c.handsToolState) {
        EXPECT_EQ(t.drawing->targetLayer, other) << c.type;
      }
      history->FlushDelayed();
    }

    // The slots follow the active page's current layer: a colour layer has no transparent slot.
    QVLayer *first = page->GetLayer(0);
    QVLayer *colour = page->CreateNewLayer(first->GetWidth(), first->GetHeight(), 24, 600, "colour",
                                           QVKIND_RASTER_V3, 1);
    page->InsertLayer(colour, -1, 0);
    page->SetCurrentLayer(colour);
    CAppColorSet *slots = a.GetColorSlots();
    slots->SetCurrentSlot(2);
    a.OnEvent(7, 0, nullptr);
    EXPECT_EQ(slots->IsSlotEnabled(2), 0);
    EXPECT_EQ(slots->GetCurrentSlot(), 0);
    a.RemoveEventHandler(&colours);
    w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
