/*
 * Turns a worker's progress calls into records posted to the dialog's window, and lets the dialog
 * hold or stop the worker through two events. Page and step counters live in the progress object;
 * starting a new sequence first runs the old one to its end. The abort check and progress bar for
 * plug-ins forward to the same object, so a plug-in's steps and cancels take the same path.
 */
#include "app/fileio/exportprogress.h"

#include <atomic>

#include "app/controls/ucwbrowsefolder.h"
#include "common/base/ucexception.h"

namespace {

constexpr DWORD kCompletedPause = 300;
constexpr uint32_t kStepInterval = 1000;
// Codes of the texts the dialog shows.
constexpr int kWriteMessage = 3;

std::atomic<int> &RecordCount() {
  static std::atomic<int> count{0};
  return count;
}

struct ExportEvents {
  UCEvent pause[QVEXPORT_JOB_COUNT];
  UCEvent cancel[QVEXPORT_JOB_COUNT];
};

ExportEvents &Events() {
  static ExportEvents events;
  return events;
}

}  // namespace

void FreeExportProgressRecord(LPARAM record) {
  if (!record) return;
  delete reinterpret_cast<EXPORTPROGRESS_RECORD *>(record);
  RecordCount().fetch_sub(1);
}

int GetExportProgressRecordCount() { return RecordCount().load(); }

// The index must be from 0 to QVEXPORT_JOB_COUNT - 1; it is not checked.
UCEvent &GetExportPauseEvent(int job) { return Events().pause[job]; }
UCEvent &GetExportCancelEvent(int job) { return Events().cancel[job]; }

// A signalled pause event makes CheckPause wait, so both events need a Reset before a job runs.
void ResetExportEvents() {
  for (int i = 0; i < QVEXPORT_JOB_COUNT; ++i) {
    Events().pause[i].Set();
    Events().cancel[i].Set();
  }
}

void CFileExportProgress::Post(int32_t kind, int32_t step, int32_t total, int32_t code) {
  auto *record = new EXPORTPROGRESS_RECORD{m_sender, kind, step, 0, total, code};
  // Counted before posting, because the receiver may free the record before PostMessageA returns.
  RecordCount().fetch_add(1);
  // A window that is gone takes nothing: the record would be lost otherwise.
  if (!m_window || !PostMessageA(m_window, WM_EXPORTPROGRESS, 0, reinterpret_cast<LPARAM>(record)))
    FreeExportProgressRecord(reinterpret_cast<LPARAM>(record));
}

int CFileExportProgress::SetTotals(int pages, int steps) {
  m_pageTotal = pages;
  m_stepTotal = steps;
  m_pageCounter = 0;
  m_stepCounter = 0;
  return 1;
}

int CFileExportProgress::BeginPages(int pages) {
  CompletePages();
  m_pageTotal = pages;
  m_pageCounter = 0;
  return 1;
}

int CFileExportProgress::BeginSteps(int steps) {
  Post(EXPORTPROGRESS_BEGIN_STEPS, 0, steps);
  // Must run while the old total is still set. With 4 of 10 steps done, BeginSteps(3) posts the
  // new total 3, then step 10.
  CompleteSteps();
  m_stepCounter = 0;
  m_stepTotal = steps;
  return 1;
}

int CFileExportProgress::CompletePages() {
  for (int page = m_pageCounter; page < m_pageTotal; ++page) PageDone();
  Sleep(kCompletedPause);
  return 1;
}

int CFileExportProgress::CompleteSteps() {
  while (m_stepCounter < m_stepTotal) StepDone();
  Sleep(kCompletedPause);
  return 1;
}

int CFileExportProgress::PageDone() {
  Post(EXPORTPROGRESS_PAGE_DONE);
  m_stepCounter = 0;
  ++m_pageCounter;
  return 1;
}

int CFileExportProgress::StepDone() {
  ++m_stepCounter;
  const uint32_t now = timeGetTime();
  // Unsigned on purpose: a fresh object (time 0) posts its first step at once.
  if (m_lastStepTime < now - kStepInterval || m_stepCounter == m_stepTotal) {
    Post(EXPORTPROGRESS_STEP, m_stepCounter);
    // Moves only when a record was posted, so skipped steps do not delay the next one.
    m_lastStepTime = now;
  }
  return 1;
}

int CFileExportProgress::PostEnd(int endState) {
  if (endState >= EXPORTEND_DONE && endState <= EXPORTEND_FAILED)
    Post(EXPORTPROGRESS_DONE + endState - EXPORTEND_DONE);
  return 1;
}

void CFileExportProgress::CheckPause() {
  // A cancel is noticed only through a pause: the cancel event must be set before the pause event
  // that ends the wait.
  if (!m_pause || !m_pause->IsSignaled()) return;
  // Reset before the dialog hears of the pause, so that a resume it sends at once is not lost.
  m_pause->Reset();
  Post(EXPORTPROGRESS_PAUSED);
  m_pause->Wait();
  // Clears the resume signal, which the next check would take for a new pause.
  m_pause->Reset();
  if (!m_cancel || !m_cancel->IsSignaled()) {
    Post(EXPORTPROGRESS_RESUMED);
    return;
  }
  m_endState = EXPORTEND_FAILED;
  ucThrowError(QVEXPORT_CANCELLED, static_cast<unsigned>(-1));
}

int CFileExportProgress::ReportMessage(int code) {
  Post(EXPORTPROGRESS_MESSAGE, 0, 0, code);
  return 1;
}

int CFileExportAbort::IsAbort() {
  try {
    m_progress->CheckPause();
  } catch (const UCException &e) {
    if (e.GetErrorCode() == QVEXPORT_CANCELLED) return 1;
    throw;
  }
  return 0;
}

int32_t CFileExportProgressAdapter::Create(int32_t total, const char *) {
  m_progress->ReportMessage(kWriteMessage);
  m_progress->BeginSteps(total);
  return 1;
}
