// The page view inside a running application: its events, the history it flushes and the tool
// manager's special operation it ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr uint32_t kSLOB = 0x534C4F42u, kLYMV = 0x4C594D56u, kHAND = 0x48414E44u, kERAS = 0x45524153u;

class AppView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestAppPageView"; }
  // Codes are noted before the call is passed on, in the order they arrive, so a test can tell
  // whether a redraw was asked for and of which kind.
  std::vector<int> codes;
  void Update(int code, void *rect) override {
    codes.push_back(code);
    CPageView::Update(code, rect);
  }
  // Has to be called before the view is bound, because attaching and building the window both look
  // at the flag.
  void SetNavigator(int on) { isNavigator = on; }
};

struct EventLog : CEventHandler {
  struct Event {
    int type;
    void *pointer;
  };
  std::vector<Event> got;
  void OnEvent(int type, intptr_t, void *pointer) override { got.push_back({type, pointer}); }
  // Compares the pointer as well as the type, so that events from other senders in the application
  // are not counted.
  int Count(int type, void *pointer) const {
    int n = 0;
    for (const Event &e : got) n += e.type == type && e.pointer == pointer;
    return n;
  }
};

// A page of the running application, whose core library is up already.
struct AppPage {
  AppPage() {
    // Handed to the handler by SetDocument, so it is not deleted here.
    page = new QVPageDocument;
    qvTestGeometry(*page, 300, 300);
    handler.SetDocument(page);
  }
  // A plain member rather than a heap object, so the tests declare their views after the AppPage
  // and the views go first.
  CPageDocHandler handler;
  QVPageDocument *page;
};

void RunInApp(std::function<void(HostApp &)> body) {
  // Declared before the application, so it is still there when the application is torn down.
  ShellHome home;
  HostApp app;
  app.body = body;
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PageViewInApp, AResizeTellsOfTheChangedViewOutsideTheNavigator) {
  RunInApp([](HostApp &a) {
    for (int navigator : {0, 1}) {
      AppPage p;
      AppView view;
      view.SetNavigator(navigator);
      view.SetDocHandler(&p.handler, nullptr);
      EventLog log;
      // Added only once the window exists, so that events from making it are not counted, and
      // removed before the log goes out of scope.
      a.AddEventHandler(&log);
      MoveWindow(view, 0, 0, 260, 190, TRUE);
      EXPECT_EQ(log.Count(9, &view), navigator ? 0 : 1) << navigator;
      a.RemoveEventHandler(&log);
      view.Close();
    }
  });
}

TEST(PageViewInApp, DeactivationFlushesTheGatheredEditKeepsTheSelectionAndEndsTheSpecialOperation) {
  RunInApp([](HostApp &a) {
    AppPage p;
    QVLayer *layer = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    p.page->GetLayerArray()->SetCurrentLayer(layer, 0, 0);
    p.handler.BackupLayer(layer, 1);
    AppView view;
    view.AttachDocHandler(&p.handler);
    CDoManager *history = p.handler.GetDoManager();
    // Leaves one change waiting. Deactivation has to turn it into exactly one history entry with
    // nothing left pending.
    history->DelayRecord(nullptr, layer, UCRect(0, 0, 10, 10), 5001);
    CSpecialOp &op = a.GetToolManager()->GetSpecialTool().op;
    // A mode other than 0 counts as running, and ending the operation has to bring it back to 0.
    op.mode = 1;

    view.OnActivate(0);
    EXPECT_FALSE(history->HasPendingChange());
    EXPECT_EQ(history->GetCount(), 1);
    EXPECT_EQ(op.mode, 0);
    EXPECT_GT(view.GetStatusKeeper().GetCount(), 0);
  });
}

TEST(PageViewInApp, AToolChangeAroundTheMovingToolsEndsTheSpecialOperation) {
  struct Case {
    uint32_t newTool, oldTool;
    int running;
    int pick;  // the selection tool's pick is set: it is cleared instead
    bool ended;
    bool redrawn;
  } cases[] = {
      {kSLOB, kHAND, 1, 0, true, true},  {kHAND, kLYMV, 1, 0, true, true},   {kLYMV, 0, 1, 0, true, true},
      {kHAND, kERAS, 1, 0, false, false}, {kSLOB, kHAND, 0, 0, false, false}, {kSLOB, kHAND, 1, 1, false, false},
  };
  RunInApp([&](HostApp &a) {
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::Message() << std::hex << c.newTool << " " << c.oldTool << " " << c.running << c.pick);
      AppPage p;
      AppView view;
      view.AttachDocHandler(&p.handler);
      // With a pick set, OnEvent clears it and goes no further. That is why hand to object
      // selection ends the operation in the first case but leaves it running in the last.
      if (c.pick) p.page->AddSLToolSelect(qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "picked"));
      CSpecialOp &op = a.GetToolManager()->GetSpecialTool().op;
      op.mode = c.running;
      CTool old(c.oldTool, 0);
      view.OnEvent(4, static_cast<intptr_t>(c.newTool), c.oldTool ? &old : nullptr);
      // An operation that never ran is at mode 0 anyway, so that case passes for ended although it
      // expects no ending and no redraw.
      EXPECT_EQ(op.mode == 0, c.ended || !c.running);
      EXPECT_EQ(!view.codes.empty(), c.redrawn);
      if (c.redrawn) {
        EXPECT_EQ(view.codes[0], PAGEVIEW_UPDATE_OVERLAY);
      }
      EXPECT_FALSE(p.page->IsSLToolSelect());
      // The tool manager belongs to the application and outlives the case, so a mode left over
      // would reach the next one.
      op.mode = 0;
    }
  });
}

}  // namespace
