// Zooming and the side device inside a running application: the events they fire, the print-size
// zoom's question and the commands the side device's buttons run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/shell/appcommand.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"

namespace pageviewzoom_app_test {

namespace {

class AppView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestZoomAppView"; }
};

// Keeps the types of the events whose pointer equals from, in the order they arrive. Set from
// before the log is registered, since a null from matches no event of the view.
struct EventLog : CEventHandler {
  std::vector<int> types;
  void *from = nullptr;
  void OnEvent(int type, intptr_t, void *pointer) override {
    if (pointer == from) types.push_back(type);
  }
};

// GetCommandState enables just the ids in enabled, while DoCommand notes an id without looking at
// that list. An id in done therefore shows that the caller chose to run it.
struct Commands : CAppCommand {
  std::vector<int> enabled, done;
  int GetCommandState(int id) override {
    for (int e : enabled)
      if (e == id) return APPCMD_ENABLED;
    return APPCMD_DISABLED;
  }
  int DoCommand(int id) override {
    done.push_back(id);
    return 1;
  }
};

class PrefApp : public HostApp {
 public:
  std::vector<int> prefPages;
  // Stands in for the dialog: it notes the page and reports it as shown, so nothing waits for
  // input.
  int RunPreferenceDialog(int page, int, int &shown) override {
    prefPages.push_back(page);
    shown = page;
    return 2;
  }
};

struct AppPage {
  CPageDocHandler handler;
  QVPageDocument *page = new QVPageDocument;
  AppView view;
  AppPage() {
    qvTestGeometry(*page, 300, 400);
    handler.SetDocument(page);
    const RECT r{0, 0, 400, 300};
    view.SetDocHandler(&handler, nullptr);
    MoveWindow(view, r.left, r.top, r.right, r.bottom, TRUE);
    view.ApplyLayout();
  }
  ~AppPage() {
    // The handler is a member of this struct, so the view must let go of it and close before the
    // members are destroyed.
    view.DetachDocHandler();
    view.Close();
  }
};

void RunInApp(std::function<void(PrefApp &)> body) {
  ShellHome home;
  PrefApp app;
  // The cast holds because the application run below is the PrefApp made here.
  app.body = [body](HostApp &a) { body(static_cast<PrefApp &>(a)); };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(PageViewZoomInApp, ScaleAndTransformChangesFireTheirEventsInOrder) {
  RunInApp([](PrefApp &a) {
    AppPage p;
    EventLog log;
    log.from = &p.view;
    a.AddEventHandler(&log);
    p.view.SetScale(2, 0, nullptr, 0);
    EXPECT_EQ(log.types, (std::vector<int>{9, 10}));
    log.types.clear();
    p.view.SetViewTransform(1, 30, 0, 0);
    EXPECT_EQ(log.types, (std::vector<int>{9}));
    log.types.clear();
    p.view.SetViewTransform(4, 0, 0, 1);
    EXPECT_EQ(log.types, (std::vector<int>{9, 11}));
    log.types.clear();
    p.view.FitToWindow(0);
    ASSERT_GE(log.types.size(), 2u);
    // Just the last two events are compared, as the fit may fire others before them.
    EXPECT_EQ(log.types[log.types.size() - 2], 9);
    EXPECT_EQ(log.types.back(), 10);
    // The log is destroyed before the page and the application, so it must be taken out first.
    a.RemoveEventHandler(&log);
  });
}

TEST(PageViewZoomInApp, APrintSizeOutOfRangeOffersThePreferences) {
  RunInApp([](PrefApp &a) {
    AppPage p;
    struct Case {
      double percent;
      int answer;
      int expectedScale;
      std::vector<int> pages;
    } cases[] = {{50, IDYES, 2048, {}}, {1000, IDYES, 4096, {6}}, {0.5, IDYES, 4096, {6}}, {1000, IDNO, 4096, {}}};
    // 50 percent gives 0.5 * 4096 = 2048 without a question. 1000 and 0.5 percent leave the scale
    // at 4096, and preference page 6 opens on Yes but not on No.
    for (const Case &c : cases) {
      p.view.SetScale(1, 0, nullptr, 1);
      a.prefPages.clear();
      a.Preferences()->m_scaleAnglePrintScaleView = c.percent;
      winDriverAnswerMessageBox("print-size zoom", c.answer);
      p.view.ZoomPrintSize();
      // Drops an answer that no question used, as at 50 percent, so that it cannot serve the next
      // case.
      winDriverClearMessageBoxes();
      EXPECT_EQ(p.view.GetScaleValue(), c.expectedScale) << c.percent;
      EXPECT_EQ(a.prefPages, c.pages) << c.percent;
    }
  });
}

TEST(PageViewZoomInApp, SideDeviceButtonsRunTheEnabledCommands) {
  RunInApp([](PrefApp &a) {
    AppPage p;
    Commands commands;
    a.AddCommandHandler(&commands);
    // The cursor away from the view: the zoom buttons run the zoom commands.
    winInjectMouseMove(POINT{700, 500});
    commands.enabled = {40802, 40803, 40100};
    struct Case {
      int32_t newWord;
      int command;  // 0: none
    } cases[] = {{1 << 0, 40802}, {1 << 6, 40803}, {1 << 3, 40100}, {1 << 9, 0}};
    for (const Case &c : cases) {
      commands.done.clear();
      // The old word is 0, so the one bit set in the new word counts as a button just pressed.
      p.view.PadmoteButtonAction(1, 0, c.newWord);
      EXPECT_EQ(commands.done, c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.newWord;
    }
    a.RemoveCommandHandler(&commands);
  });
}

}  // namespace

}  // namespace pageviewzoom_app_test
