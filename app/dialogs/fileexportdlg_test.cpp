/*
 * Tests the page split on its own and then the whole dialog with its workers running. Most dialog
 * tests hold a recording writer so that a job stands still at a known point, act on the dialog
 * through window messages, and then release the writer. The workers report by posted records, so
 * the test has to keep pumping messages between these steps, or neither the controls nor the job
 * states would move on.
 */
#include "app/dialogs/fileexportdlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/fileio/exportworkers.h"
#include "app/fileio/testsupport/exportjobs.h"

namespace {

TEST(ExportDialogJobs, PagesSplitIntoAtMostTheJobCountAndKeepSpreadsWhole) {
  struct Case {
    const char *what;
    // A 1 is a single page and a 0 is a spread that counts as two, so the nine entries of the
    // second case make ten pages.
    std::vector<int> entries;
    int count;
    // Ten pages in three jobs give 4, 3 and 3, the extra page going to the first job. With a
    // spread on pages 4 and 5 the first job grows to 5, and the other five pages are shared as 3
    // and 2. Only the single-page run has no page number in its file names.
    std::vector<EXPORTJOB_RANGE> jobs;
  } cases[] = {
      {"ten pages in three", std::vector<int>(10, 1), 3, {{1, 4, 1}, {5, 7, 1}, {8, 10, 1}}},
      {"a spread of pages 4 and 5", {1, 1, 1, 0, 1, 1, 1, 1, 1}, 3, {{1, 5, 1}, {6, 8, 1}, {9, 10, 1}}},
      {"two pages in three", {1, 1}, 3, {{1, 1, 1}, {2, 2, 1}}},
      {"one page", {1}, 3, {{1, 1, 0}}},
      {"one job", std::vector<int>(4, 1), 1, {{1, 4, 1}}},
      {"a spread in two", {0}, 2, {{1, 2, 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QvTestStory story(c.entries, 0);
    const int pages = story.doc->GetPageCount();
    EXPECT_EQ(CWFileExportDlg::SplitJobs(1, pages, c.count, story.doc), c.jobs);
  }
}

// The dialog made modeless over a loop of the test's own, so the test can act while its jobs run.
struct RunningDialog {
  CWFileExportDlg &dialog;
  HWND hwnd = nullptr;
  explicit RunningDialog(CWFileExportDlg &d) : dialog(d) {
    // Registered before Create, because the dialog holds common controls such as progress bars.
    const INITCOMMONCONTROLSEX controls{8, 0x715};
    InitCommonControlsEx(&controls);
    qvTestProgramTexts();
    // A failed Create leaves hwnd null, which the tests check before they send anything.
    if (dialog.Create(nullptr)) hwnd = dialog;
  }
  // Handles messages until the condition holds or ten seconds passed; true when it holds.
  bool PumpUntil(const std::function<bool()> &condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MSG msg;
      // PeekMessageA returns at once on an empty queue. GetMessageA would block there, and the
      // deadline above would not be looked at again.
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }
  // Handles only what is queued now and does not wait, for checking that something did not happen.
  void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  bool Gone() { return PumpUntil([this] { return !IsWindow(hwnd); }); }
  // SendMessageA returns after the dialog has handled the click, so its direct effects can be
  // checked on the next line.
  void Click(int id) { SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string Text(int id) {
    char text[128] = "";
    GetDlgItemTextA(hwnd, id, text, sizeof text);
    return text;
  }
};

struct DialogRun {
  QvExportStory story;
  QvExportPlugIns plugins;
  // Has to stand after plugins: members are initialised in declaration order, and this initialiser
  // calls plugins.Add.
  QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
  UCTestFolder out;
  explicit DialogRun(const std::vector<int> &entries, const std::vector<int> &missing = {})
      : story(entries, missing) {}
  EXPORTFILE_INFO Job() {
    return QvExportJob(static_cast<const char *>(out.PathOf()), 1, story.handler->GetStoryDocument()->GetPageCount());
  }
};

TEST(ExportDialog, EscapeDoesNothingWhileAJobRunsAndTheDialogClosesWhenAllEnded) {
  DialogRun run({1, 1, 1, 1});
  // Held before the dialog is created, since the jobs start with it and could otherwise end before
  // Escape is sent.
  run.writer->Hold();
  CWFileExportDlg dialog(run.story.handler, nullptr, QvSmallExportSettings(), run.Job());
  RunningDialog d(dialog);
  ASSERT_TRUE(d.hwnd);
  EXPECT_EQ(dialog.GetJobStates().size(), 3u);
  ASSERT_TRUE(run.writer->AwaitHeld());
  // Escape arrives as IDCANCEL and the close box as WM_CLOSE, so both ways out are tried.
  SendMessageA(d.hwnd, WM_COMMAND, IDCANCEL, 0);
  SendMessageA(d.hwnd, WM_CLOSE, 0, 0);
  d.PumpPending();
  EXPECT_TRUE(IsWindow(d.hwnd)) << "Escape ended a running export";
  EXPECT_FALSE(dialog.IsAllEnded());
  run.writer->Release();
  ASSERT_TRUE(d.Gone()) << "the dialog stayed after every job had ended";
  EXPECT_TRUE(dialog.IsAllDone());
  EXPECT_EQ(QvFilesIn(static_cast<const char *>(run.out.PathOf())).size(), 4u);
  EXPECT_EQ(GetExportProgressRecordCount(), 0) << "a record was not freed";
}

TEST(ExportDialog, CancelWhilePausedEndsTheJobCancelledAndIsNotDone) {
  DialogRun run({1});
  run.writer->Hold();
  CWFileExportDlg dialog(run.story.handler, nullptr, QvSmallExportSettings(), run.Job());
  RunningDialog d(dialog);
  ASSERT_TRUE(d.hwnd);
  ASSERT_TRUE(run.writer->AwaitHeld());
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.hwnd, CWFileExportDlg::ID_CANCEL)));
  // The click only asks for a pause. Both buttons are disabled until the worker takes it, which
  // then enables Cancel and turns Pause into Resume.
  d.Click(CWFileExportDlg::ID_PAUSE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.hwnd, CWFileExportDlg::ID_PAUSE)));
  // Released only after the click, so the request is already waiting when the job moves on; the
  // single page could otherwise be finished before any pause.
  run.writer->Release();
  ASSERT_TRUE(d.PumpUntil([&] { return IsWindowEnabled(GetDlgItem(d.hwnd, CWFileExportDlg::ID_CANCEL)) != 0; }))
      << "the pause was never taken";
  EXPECT_EQ(d.Text(CWFileExportDlg::ID_PAUSE), "Resume");
  d.Click(CWFileExportDlg::ID_CANCEL);
  ASSERT_TRUE(d.Gone());
  EXPECT_EQ(dialog.GetJobStates(), std::vector<int>{CWFileExportDlg::JOB_CANCELLED});
  EXPECT_FALSE(dialog.IsAllDone());
  EXPECT_TRUE(QvFilesIn(static_cast<const char *>(run.out.PathOf())).empty());
}

TEST(ExportDialog, PerPageColourRunsOneJobAndARunWithNothingToDoClosesAtOnce) {
  {
    DialogRun run({1, 1, 1});
    QVWriteSettings settings = QvSmallExportSettings();
    // This setting keeps the run in one job, although three pages would otherwise be split into
    // three.
    settings.m_details.m_autoColorSetting = 1;
    CWFileExportDlg dialog(run.story.handler, nullptr, settings, run.Job());
    RunningDialog d(dialog);
    ASSERT_TRUE(d.Gone());
    ASSERT_EQ(dialog.GetJobRecords().size(), 1u);
    EXPECT_EQ(dialog.GetJobRecords()[0].toPage, 3);
    EXPECT_TRUE(dialog.IsAllDone());
  }
  {
    DialogRun run({1});
    // Without a story no job is started, so the run has ended at once but does not count as done.
    CWFileExportDlg dialog(nullptr, nullptr, QvSmallExportSettings(), run.Job());
    RunningDialog d(dialog);
    ASSERT_TRUE(d.Gone()) << "a dialog without a source waits for nothing";
    EXPECT_FALSE(dialog.IsAllDone());
  }
  EXPECT_EQ(GetExportWorkerCount(), 0);
}

TEST(ExportDialog, APageThatCouldNotBeExportedIsToldToThePersonOnceTheRunEnds) {
  struct Case {
    const char *what;
    std::vector<int> missing;
    bool told;
  } cases[] = {
      {"every page written", {}, false},
      {"a page file missing", {2}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    qvTestProgramTexts();
    // The list of boxes outlives a case, so it is emptied before each run is counted.
    winDriverClearMessageBoxes();
    DialogRun run({1, 1, 1, 1}, c.missing);
    CWFileExportDlg dialog(run.story.handler, nullptr, QvSmallExportSettings(), run.Job());
    dialog.DoModal();
    EXPECT_EQ(dialog.IsAllDone(), c.told ? 0 : 1);
    EXPECT_EQ(dialog.IsAnyFailed(), c.told ? 1 : 0);
    // Counted rather than just looked for, so a message shown once per job would fail. One missing
    // page of four still leaves the other three files written.
    int told = 0;
    for (const WinDriverMessageBox &box : winDriverMessageBoxes())
      if (box.text.find("Not every page was exported") != std::string::npos) ++told;
    EXPECT_EQ(told, c.told ? 1 : 0);
    EXPECT_EQ(QvFilesIn(static_cast<const char *>(run.out.PathOf())).size(), c.told ? 3u : 4u);
  }
}

}  // namespace
