/*
 * Tests the worker's side of export progress against a real message queue. The receiver stands in
 * for the dialog: it drains the posted records in order, copies them and frees them, so tests
 * compare kinds and counts. A driver clock replaces real time for the step throttle, while pause
 * tests run the check on a second thread and steer it through the events of job 1. The final test
 * covers the plug-in host's monitor rectangle.
 */
#include "app/fileio/exportprogress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/controls/ucwbrowsefolder.h"
#include "common/base/ucexception.h"
#include "core/plugins/qvfpihost.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// A window that keeps what the workers post to it.
class Receiver {
 public:
  Receiver() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ExportProgressReceiver";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~Receiver() {
    // Records still queued are freed first; they are heap memory that only a reader of the message
    // can release.
    Take();
    if (m_window) DestroyWindow(m_window);
  }
  HWND Window() const { return m_window; }
  void Destroy() {
    DestroyWindow(m_window);
    // Cleared so that the destructor does not destroy the window a second time.
    m_window = nullptr;
  }
  // Every record waiting, oldest first; each is freed as the dialog would.
  std::vector<EXPORTPROGRESS_RECORD> Take() {
    std::vector<EXPORTPROGRESS_RECORD> out;
    MSG m;
    // A null window means the messages of the calling thread, so this has to run on the thread
    // that created the receiver.
    while (PeekMessageA(&m, nullptr, WM_EXPORTPROGRESS, WM_EXPORTPROGRESS, PM_REMOVE)) {
      out.push_back(*reinterpret_cast<EXPORTPROGRESS_RECORD *>(m.lParam));
      FreeExportProgressRecord(m.lParam);
    }
    return out;
  }
  // Waits until a record of the kind arrived; the ones before it are kept.
  bool WaitFor(int32_t kind, std::vector<EXPORTPROGRESS_RECORD> &seen) {
    // Uses the steady clock, since the driver's test clock does not advance by itself during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto &r : Take()) {
        seen.push_back(r);
        // Later records of the same batch are freed but not kept. Nothing is lost while waiting
        // for a pause, as the paused worker posts no more until it is released.
        if (r.kind == kind) return true;
      }
      std::this_thread::yield();
    }
    return false;
  }

 private:
  HWND m_window = nullptr;
};

std::vector<int32_t> Kinds(const std::vector<EXPORTPROGRESS_RECORD> &records) {
  std::vector<int32_t> kinds;
  for (const auto &r : records) kinds.push_back(r.kind);
  return kinds;
}

class ExportProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverUseTestClock(true);
    // This leaves the events signalled, and a check would then pause at once; the loop below
    // clears them so that jobs start running.
    ResetExportEvents();
    for (int i = 0; i < QVEXPORT_JOB_COUNT; ++i) {
      GetExportPauseEvent(i).Reset();
      GetExportCancelEvent(i).Reset();
    }
  }
  void TearDown() override {
    winDriverUseTestClock(false);
    ResetExportEvents();
  }
  Receiver receiver;
  UCEvent &pause = GetExportPauseEvent(1);
  UCEvent &cancel = GetExportCancelEvent(1);
  // Declared after the receiver because it takes the receiver's window when constructed.
  CFileExportProgress progress{1, receiver.Window(), &pause, &cancel};
};

TEST_F(ExportProgress, QuickStepsPostAboutOneStepASecondAndAlwaysTheLast) {
  progress.BeginSteps(5000);
  auto begun = receiver.Take();
  ASSERT_EQ(Kinds(begun), std::vector<int32_t>{EXPORTPROGRESS_BEGIN_STEPS});
  EXPECT_EQ(begun[0].total, 5000);
  EXPECT_EQ(begun[0].sender, 1);
  for (int i = 0; i < 5000; ++i) {
    winDriverAdvanceClock(1);
    progress.StepDone();
  }
  const auto steps = receiver.Take();
  ASSERT_GE(steps.size(), 5u);
  // A post needs more than 1000 ms since the last one. Steps 1, 1002, 2003, 3004 and 4005 qualify,
  // and step 5000 goes out as the last, which makes six.
  EXPECT_LE(steps.size(), 7u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, EXPORTPROGRESS_STEP);
    // The final gap is exempt: the last step is posted however little time has passed, here 995
    // steps after the one before.
    if (i > 0 && i + 1 < steps.size()) {
      EXPECT_GE(steps[i].step - steps[i - 1].step, 1000);
    }
  }
  EXPECT_EQ(steps.back().step, 5000);
}

TEST_F(ExportProgress, BeginningStepsFillsTheOpenSequenceToItsEnd) {
  progress.BeginSteps(10);
  for (int i = 0; i < 4; ++i) progress.StepDone();
  receiver.Take();
  const DWORD before = timeGetTime();
  progress.BeginSteps(3);
  const auto records = receiver.Take();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records.front().kind, EXPORTPROGRESS_BEGIN_STEPS);
  EXPECT_EQ(records.front().total, 3);
  EXPECT_EQ(records.back().kind, EXPORTPROGRESS_STEP);
  EXPECT_EQ(records.back().step, 10);
  // The wait after filling the old sequence has to show on the clock.
  EXPECT_GE(timeGetTime() - before, 300u);
  // The new sequence counts from 0 again.
  for (int i = 0; i < 3; ++i) progress.StepDone();
  EXPECT_EQ(receiver.Take().back().step, 3);
}

TEST_F(ExportProgress, PagesCompleteToTheirTotal) {
  progress.SetTotals(4, 0);
  progress.PageDone();
  receiver.Take();
  progress.BeginPages(2);
  // Three of the four pages were still open, so three page records come; the new total of 2 posts
  // nothing itself.
  EXPECT_EQ(Kinds(receiver.Take()), (std::vector<int32_t>{2, 2, 2}));
}

TEST_F(ExportProgress, EndStatesPostTheirKindsAndNothingElse) {
  const struct {
    int state;
    std::vector<int32_t> kinds;
  } cases[] = {{1, {4}}, {2, {5}}, {3, {6}}, {0, {}}, {4, {}}, {-1, {}}};
  for (const auto &c : cases) {
    progress.PostEnd(c.state);
    EXPECT_EQ(Kinds(receiver.Take()), c.kinds) << c.state;
  }
  // The comma operator finishes the report before the queue is read.
  const auto message = (progress.ReportMessage(5), receiver.Take());
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].kind, EXPORTPROGRESS_MESSAGE);
  EXPECT_EQ(message[0].code, 5);
}

TEST_F(ExportProgress, ACheckWithoutPauseGoesOnSilently) {
  progress.CheckPause();
  EXPECT_TRUE(receiver.Take().empty());
}

TEST_F(ExportProgress, PauseThenResumeGoesOn) {
  pause.Set();
  std::thread worker([&] { progress.CheckPause(); });
  std::vector<EXPORTPROGRESS_RECORD> seen;
  ASSERT_TRUE(receiver.WaitFor(EXPORTPROGRESS_PAUSED, seen));
  // Only set after the paused record arrived. By then the worker has reset the event, so this
  // signal can only mean resume.
  pause.Set();
  ASSERT_TRUE(receiver.WaitFor(EXPORTPROGRESS_RESUMED, seen));
  worker.join();
  EXPECT_EQ(Kinds(seen), (std::vector<int32_t>{7, 8}));
  EXPECT_FALSE(pause.IsSignaled());
  EXPECT_EQ(progress.GetEndState(), EXPORTEND_DONE);
}

TEST_F(ExportProgress, PauseThenCancelRaisesTheCancelError) {
  pause.Set();
  int raised = 0;
  std::thread worker([&] {
    try {
      progress.CheckPause();
    } catch (const UCException &e) {
      raised = e.GetErrorCode();
    }
  });
  std::vector<EXPORTPROGRESS_RECORD> seen;
  ASSERT_TRUE(receiver.WaitFor(EXPORTPROGRESS_PAUSED, seen));
  // Cancel comes before the pause event: the worker wakes on the latter and looks at cancel
  // straight away, so the reverse order could pass for a resume.
  cancel.Set();
  pause.Set();
  worker.join();
  // The worker has ended, so whatever it posted is in the queue; a resumed record would show up in
  // the comparison.
  for (const auto &r : receiver.Take()) seen.push_back(r);
  EXPECT_EQ(raised, QVEXPORT_CANCELLED);
  EXPECT_EQ(Kinds(seen), std::vector<int32_t>{EXPORTPROGRESS_PAUSED});
  EXPECT_EQ(progress.GetEndState(), EXPORTEND_FAILED);
}

TEST_F(ExportProgress, APostToAWindowThatIsGoneFreesItsRecord) {
  const int before = GetExportProgressRecordCount();
  receiver.Destroy();
  // The progress object still holds the old handle. The post fails and the sender frees the record
  // itself.
  progress.ReportMessage(2);
  progress.BeginSteps(2);
  progress.StepDone();
  progress.PageDone();
  EXPECT_EQ(GetExportProgressRecordCount(), before);
  // With no window at all, posting is not even tried, and the record is freed the same way.
  CFileExportProgress windowless(0, nullptr, nullptr, nullptr);
  windowless.PageDone();
  EXPECT_EQ(GetExportProgressRecordCount(), before);
}

// Raises what it is told from its pause check.
class Throwing : public CFileExportProgress {
 public:
  explicit Throwing(int code) : CFileExportProgress(0, nullptr, nullptr, nullptr), m_code(code) {}
  void CheckPause() override {
    if (m_code) ucThrowError(m_code);
  }

 private:
  int m_code;
};

TEST_F(ExportProgress, ThePluginsAbortAnswersOneForACancelAndPassesOtherErrors) {
  Throwing none(0), cancelled(QVEXPORT_CANCELLED), failed(5);
  EXPECT_EQ(CFileExportAbort(&none).IsAbort(), 0);
  EXPECT_EQ(CFileExportAbort(&cancelled).IsAbort(), 1);
  try {
    CFileExportAbort(&failed).IsAbort();
    // Reached only if the check returned normally, so a swallowed error cannot pass unnoticed.
    ADD_FAILURE() << "the error was swallowed";
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 5);
  }
}

TEST_F(ExportProgress, ThePluginsProgressBarAnnouncesTheWriteAndSteps) {
  CFileExportProgressAdapter bar(&progress);
  EXPECT_EQ(bar.Create(2, "ignored"), 1);
  bar.StepIt();
  bar.StepIt();
  bar.Destroy();
  const auto records = receiver.Take();
  // Message, begin, then both steps: the first because nothing was posted before, the second
  // because it is the last.
  ASSERT_EQ(Kinds(records), (std::vector<int32_t>{9, 1, 3, 3}));
  EXPECT_EQ(records[0].code, 3);
  EXPECT_EQ(records[1].total, 2);
  EXPECT_EQ(records[3].step, 2);
}

TEST(ExportHostApp, TheMonitorRectIsTheFirstMonitorsWorkArea) {
  const WinDriverMonitor monitors[] = {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}}};
  winDriverSetMonitors(monitors, 2);
  QVFPIHostApp app;
  RECT rect{};
  app.GetMonitorRect(&rect);
  // The second monitor would give 2560 here, and the full area of the first would give 1024 as the
  // bottom instead of 984.
  EXPECT_EQ(rect.right, 1280);
  EXPECT_EQ(rect.bottom, 984);
}

}  // namespace
