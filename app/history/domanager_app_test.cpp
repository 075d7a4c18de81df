// The history inside a running application: its preferences, palettes, tools and window timers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/history/doitembitmap.h"
#include "app/history/domanager.h"
#include "app/history/testsupport/historypage.h"
#include "app/history/testsupport/logitem.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/resource/ucstringresource.h"
#include "platform/win/windriver.h"

namespace {

// These repeat the values in domanager.cpp, where an unnamed namespace hides them. Change both
// together, or the palettes built here no longer match the kinds the history updates.
constexpr uint32_t kHistory = 0x48535452u;   // 'HSTR'
constexpr uint32_t kLayers = 0x4C594552u;    // 'LYER'
constexpr uint32_t kProperty = 0x50525054u;  // 'PRPT'

// Notes each hint instead of redrawing, so a test can check both how often a palette was updated
// and with what.
struct CountingPalette : CPaletteWindow {
  explicit CountingPalette(uint32_t kind) : CPaletteWindow(kind) {}
  void Update(int hint, void *) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// A page of the running application (whose core library is already up) with its history.
struct AppPage {
  AppPage() {
    page = new QVPageDocument;
    qvTestGeometry(*page, 300, 300);
    handler.SetDocument(page);
  }
  QVLayer *Add(const char *name) { return qvAddLayer(*page, QVKIND_RASTER_V3, 8, name); }
  CPageDocHandler handler;
  QVPageDocument *page;
  // Must stay declared after handler: members are initialised in declaration order, and this
  // reference is taken from the handler before the constructor body runs.
  CDoManager &history = *handler.GetDoManager();
};

// The page view's window as far as the history's timers go.
struct TimerWindow {
  // Static because a window procedure has no object to reach. A test points history at its own
  // page and sets it back to null before that page goes away.
  static inline CDoManager *history = nullptr;
  static inline std::vector<unsigned> fired;
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
      // The id is noted before the handler runs, so fired counts each timer message that arrives,
      // and a timer that was not killed would show up as a second entry.
      fired.push_back(static_cast<unsigned>(w));
      DoHandleHistoryTimer(history, h, static_cast<unsigned>(w));
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  TimerWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "QvHistoryTimerWindow";
    // More than one test builds this window, so the class may already be registered. The result is
    // not read, and the window is created by class name either way.
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvHistoryTimerWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
    fired.clear();
  }
  ~TimerWindow() { DestroyWindow(hwnd); }
  HWND hwnd;
};

// A page window whose view notes its updates.
class RecordingView : public CPageEditView {
 public:
  void Update(int hint, void *param) override {
    // The second value tells whether an area came along; Finish passes a null pointer when the
    // whole view is to be updated.
    got.push_back({hint, param != nullptr});
    CPageEditView::Update(hint, param);
  }
  std::vector<std::pair<int, bool>> got;  // code, with an area
};

class RecordingWindow : public CPageWindowObject {
 public:
  // The cast holds because CreatePageView below makes no other kind of view.
  RecordingView *View() const { return static_cast<RecordingView *>(GetPageView()); }

 protected:
  CPageEditView *CreatePageView() override { return new RecordingView; }
};

// Moves the test clock and then empties the message queue, so timers that came due are delivered
// before the next check. It relies on the test having switched the test clock on.
void Pass(DWORD ms) {
  winDriverAdvanceClock(ms);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

class HistoryInApp : public ::testing::Test {
 protected:
  // Puts one counting palette for each kind into the application before the body runs. An ASSERT
  // inside the body leaves only that lambda, so the application still shuts down in the usual way.
  void Run(std::function<void(HostApp &)> body) {
    HostApp app;
    app.body = [&](HostApp &a) {
      for (uint32_t kind : {kHistory, kLayers, kProperty}) {
        auto *p = new CountingPalette(kind);
        RECT r{0, 0, 50, 50};
        p->Create(a.frame, &r);
        a.AddPalette(p);
        palettes.push_back(p);
      }
      body(a);
    };
    ASSERT_EQ(RunApplication(app), 0);
  }
  std::vector<int> &Hints(uint32_t kind) {
    for (CountingPalette *p : palettes)
      if (p->GetKind() == kind) return p->hints;
    // An unknown kind yields an empty list, so a caller always gets a valid reference.
    static std::vector<int> none;
    return none;
  }
  void ClearHints() {
    for (CountingPalette *p : palettes) p->hints.clear();
  }
  ShellHome home;
  std::vector<CountingPalette *> palettes;
};

TEST_F(HistoryInApp, ThePreferencesSetTheLimit) {
  Run([&](HostApp &a) {
    a.Preferences()->m_undoCount = 0;
    {
      CDoManager h(nullptr);
      // With limit 0 the record is added and at once dropped as the oldest entry: the position
      // stays 0 and only the base name is left.
      h.AddItem(new LogItem(nullptr, "gone"));
      EXPECT_EQ(h.GetCount(), 0);
      EXPECT_EQ(h.GetPosition(), 0);
      EXPECT_EQ(h.GetBaseName(), "gone");
    }
    a.Preferences()->m_undoCount = 30;
    CDoManager h(nullptr);
    for (int i = 0; i < 3; ++i) h.AddItem(new LogItem(nullptr, "s"));
    a.FireEvent(2, 0, nullptr, nullptr);  // the same count keeps the history
    EXPECT_EQ(h.GetCount(), 3);
    ClearHints();
    a.Preferences()->m_undoCount = 10;
    a.FireEvent(2, 0, nullptr, nullptr);
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_EQ(h.GetLimit(), 10);
    // One hint of 0 comes from OnEvent. Clear itself updates no palette, and the earlier event
    // with the same count would have returned before reaching it.
    EXPECT_EQ(Hints(kHistory), (std::vector<int>{0}));
  });
}

TEST_F(HistoryInApp, StepsUpdateThePalettesTheirFlagsName) {
  Run([&](HostApp &) {
    CDoManager h(nullptr);
    auto *record = new LogItem(nullptr, "a");
    record->flags = UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY;
    ClearHints();
    h.AddItem(record);
    EXPECT_EQ(Hints(kHistory), (std::vector<int>{1}));
    ClearHints();
    h.Undo(nullptr, 1);
    EXPECT_EQ(Hints(kLayers), (std::vector<int>{0}));
    EXPECT_EQ(Hints(kProperty), (std::vector<int>{0}));
    EXPECT_EQ(Hints(kHistory), (std::vector<int>{1}));
    ClearHints();
    // The history still owns the undone record, so the pointer stays valid and the redo can report
    // other flags than the undo did.
    record->flags = 0;
    h.Redo(nullptr, 1);
    EXPECT_TRUE(Hints(kLayers).empty());
  });
}

TEST_F(HistoryInApp, AJumpOverFiveRecordsRendersOnce) {
  Run([&](HostApp &) {
    std::vector<std::string> log;
    AppPage p;
    for (int i = 0; i < 5; ++i) {
      auto *record = new LogItem(&log, std::to_string(i).c_str());
      record->flags = UNDO_RECT_CONTENT;
      p.history.AddItem(record);
    }
    ClearHints();
    // Five undos share one report, so there is one content update and one history update instead
    // of five of each.
    p.history.JumpTo(nullptr, 0, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"u4", "u3", "u2", "u1", "u0"}));
    // The page's views and the layer palette hear of the new content once.
    EXPECT_EQ(Hints(kLayers), (std::vector<int>{0x20000}));
    EXPECT_EQ(Hints(kHistory), (std::vector<int>{1}));
  });
}

TEST_F(HistoryInApp, TheReportFlagsReachThePagesViews) {
  using Got = std::vector<std::pair<int, bool>>;
  struct Case {
    uint32_t flags;
    UCRect rect;
    Got got;  // after the update every view of the page takes when a step ends
  } cases[] = {
      {0, {}, {}},
      {UNDO_RECT_CONTENT, {1, 2, 30, 40}, {{0x20000, true}}},
      {UNDO_RECT_CONTENT, {}, {{0x20000, false}}},
      {UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT, {1, 2, 30, 40}, {{0x30000, false}}},
      {UNDO_RESET_VIEWS, {}, {{0x30000, false}}},
  };
  Run([&](HostApp &) {
    auto *w = new RecordingWindow;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
    ASSERT_EQ(w->New(&info), 1);
    CDoManager *history = w->GetPageDocHandler()->GetDoManager();
    for (const Case &c : cases) {
      // A record whose step asks for these refreshes.
      struct Step : CDoItem {
        // Keeps a reference to its case, which works because the array is declared outside Run and
        // outlives the records.
        Step(CPageDocHandler *owner, const Case &c) : CDoItem(owner), c(c) {}
        void Undo(UNDO_REPORT &report) override {
          report.flags |= c.flags;
          report.AddRect(c.rect);
        }
        const Case &c;
      };
      // The previous round left its record undone at position 0, so this call deletes it as redo
      // tail and each case starts with a single entry.
      history->AddItem(new Step(w->GetPageDocHandler(), c));
      w->View()->got.clear();
      history->Undo(nullptr, 1);
      // Each step begins with an update of code 0 without an area, before the one chosen by the
      // flags. In the last case the flags give code 0, so its 0x30000 comes from resetting the
      // views.
      Got expected{{0, false}};
      expected.insert(expected.end(), c.got.begin(), c.got.end());
      EXPECT_EQ(w->View()->got, expected) << std::hex << c.flags;
    }
    w->PresetCloseAnswer(0);
    delete w;
  });
}

TEST_F(HistoryInApp, ChangesOfOneLayerGatherOnTheTestClock) {
  Run([&](HostApp &a) {
    winDriverUseTestClock(true);
    AppPage p;
    QVLayer *one = p.Add("one");
    QVLayer *two = p.Add("two");
    TimerWindow w;
    TimerWindow::history = &p.history;
    p.page->GetLayerArray()->SetCurrentLayer(one, 0, 0);
    // The backup is taken before painting, so the record can hold the pixels from before the
    // change.
    p.handler.BackupLayer(one, 1);
    Paint(one->GetOffscreenImage(), UCRect(10, 10, 20, 20), 1);
    p.history.DelayRecord(w.hwnd, one, UCRect(10, 10, 20, 20), 5001);
    Pass(100);
    Paint(one->GetOffscreenImage(), UCRect(30, 40, 35, 50), 2);
    p.history.DelayRecord(w.hwnd, one, UCRect(30, 40, 35, 50), 5002);
    // The first change came at 0 ms and the second at 100. At 250 the first period of 200 ms would
    // be over, but the restarted one ends at 300, which the next 50 ms reach.
    Pass(150);  // the second change restarted the period
    EXPECT_EQ(p.history.GetCount(), 0);
    EXPECT_TRUE(p.history.HasPendingChange());
    Pass(50);
    ASSERT_EQ(p.history.GetCount(), 1);
    auto *record = dynamic_cast<CDoItemBitmapLayer *>(p.history.GetItem(0));
    ASSERT_NE(record, nullptr);
    // The union of 10,10,20,20 and 30,40,35,50 takes the smaller left and top and the larger right
    // and bottom.
    EXPECT_EQ(record->GetBefore().rect, UCRect(10, 10, 35, 50));
    UCString first;
    ucGetStringResource()->LoadStringA(first, 5001);
    EXPECT_EQ(record->GetName(), first);
    // Recording also brings the backup up to the layer's present pixels, so the next record starts
    // from them.
    EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, one, one->GetOffscreenImage()->GetRect()));

    // Another layer between two changes splits them.
    p.history.DelayRecord(w.hwnd, one, UCRect(0, 0, 5, 5), 5001);
    // The change of the second layer flushes that of the first, giving count 2, and then waits for
    // its own period, which gives 3.
    p.history.DelayRecord(w.hwnd, two, UCRect(0, 0, 5, 5), 5001);
    EXPECT_EQ(p.history.GetCount(), 2);
    Pass(200);
    EXPECT_EQ(p.history.GetCount(), 3);

    // The period is the preference in milliseconds, truncated.
    a.Preferences()->m_undoTime = 0.1239;
    p.history.DelayRecord(w.hwnd, one, UCRect(0, 0, 5, 5), 5001);
    Pass(122);
    EXPECT_TRUE(p.history.HasPendingChange());
    Pass(1);
    EXPECT_FALSE(p.history.HasPendingChange());
    TimerWindow::history = nullptr;
    winDriverUseTestClock(false);
  });
}

TEST_F(HistoryInApp, NothingGathersWhileTheStrokeCorrectionToolIsCurrent) {
  Run([&](HostApp &a) {
    winDriverUseTestClock(true);
    a.GetToolManager()->AddTool(new CTool(0x4252544Bu, 0));  // 'BRTK'
    // This tool makes DelayRecord take its other branch: no change is gathered and only the 3000
    // ms timer is started.
    a.GetToolManager()->SelectTool(a.GetToolManager()->FindTool(0x4252544Bu));
    AppPage p;
    QVLayer *one = p.Add("one");
    TimerWindow w;
    TimerWindow::history = &p.history;
    p.history.DelayRecord(w.hwnd, one, UCRect(0, 0, 5, 5), 5001);
    EXPECT_FALSE(p.history.HasPendingChange());
    // One millisecond short of the period nothing has fired; the next one brings the timer. A
    // further 3000 would bring it again if the handler did not kill it.
    Pass(2999);
    EXPECT_TRUE(TimerWindow::fired.empty());
    Pass(1);
    EXPECT_EQ(TimerWindow::fired, (std::vector<unsigned>{DOMANAGER_TRACKING_TIMER}));
    Pass(3000);  // it killed itself
    EXPECT_EQ(TimerWindow::fired.size(), 1u);
    EXPECT_EQ(p.history.GetCount(), 0);
    TimerWindow::history = nullptr;
    winDriverUseTestClock(false);
  });
}

TEST_F(HistoryInApp, RedoWithAPendingChangeRedoesNothing) {
  Run([&](HostApp &) {
    std::vector<std::string> log;
    AppPage p;
    QVLayer *one = p.Add("one");
    p.page->GetLayerArray()->SetCurrentLayer(one, 0, 0);
    p.handler.BackupLayer(one, 1);
    p.history.AddItem(new LogItem(&log, "a"));
    p.history.AddItem(new LogItem(&log, "b"));
    p.history.Undo(nullptr, 1);
    // An undo request with nothing done but a change pending waits for the change.
    p.history.DelayRecord(nullptr, one, UCRect(0, 0, 5, 5), 5001);
    log.clear();
    p.history.Redo(nullptr, 1);
    // The redo first flushes the change, and adding its record deletes b. Nothing is left past the
    // position, so the log shows the deletion but no redo, and the new record stands at index 1.
    EXPECT_EQ(log, (std::vector<std::string>{"~b"}));
    EXPECT_EQ(p.history.GetCount(), 2);
    EXPECT_EQ(p.history.GetPosition(), 2);
    EXPECT_NE(dynamic_cast<CDoItemBitmapLayer *>(p.history.GetItem(1)), nullptr);
  });
}

}  // namespace
