// How an export or print worker reports to the export progress dialog: 24-byte heap records posted as
// message 0x1401, which the dialog applies and frees; pause and cancel come back through two events per
// job. Also the abort check and progress bar a file-format plug-in is handed during the job.
#pragma once

#include <cstdint>

#include "common/thread/ucabort.h"
#include "core/plugins/qvfpiinterface.h"
#include "platform/win/windows.h"

class UCEvent;

inline constexpr UINT WM_EXPORTPROGRESS = WM_USER + 0x1001;
// Raised by the pause check when the person cancelled the job.
inline constexpr int QVEXPORT_CANCELLED = 0x20010004;
inline constexpr int QVEXPORT_JOB_COUNT = 3;

enum : int32_t {
  EXPORTPROGRESS_BEGIN_STEPS = 1,
  EXPORTPROGRESS_PAGE_DONE = 2,
  EXPORTPROGRESS_STEP = 3,
  EXPORTPROGRESS_DONE = 4,
  EXPORTPROGRESS_CANCELLED = 5,
  EXPORTPROGRESS_FAILED = 6,
  EXPORTPROGRESS_PAUSED = 7,
  EXPORTPROGRESS_RESUMED = 8,
  EXPORTPROGRESS_MESSAGE = 9,
};

// End states of a job.
enum : int { EXPORTEND_DONE = 1, EXPORTEND_CANCELLED = 2, EXPORTEND_FAILED = 3 };

struct EXPORTPROGRESS_RECORD {
  int32_t sender;
  int32_t kind;
  int32_t step;
  int32_t reserved;
  int32_t total;
  int32_t code;
};
static_assert(sizeof(EXPORTPROGRESS_RECORD) == 24);

// The receiver owns a record from the moment it was posted, whatever its kind.
void FreeExportProgressRecord(LPARAM record);
// Records made and not yet freed, for leak checks.
int GetExportProgressRecordCount();

// The pause and cancel events of each job index, made once for the process.
UCEvent &GetExportPauseEvent(int job);
UCEvent &GetExportCancelEvent(int job);
// Back to their first state (signalled), for tests.
void ResetExportEvents();

class IConvertProgress {
 public:
  virtual ~IConvertProgress() = default;
  virtual int SetTotals(int pages, int steps) = 0;
  virtual int BeginPages(int pages) = 0;
  virtual int BeginSteps(int steps) = 0;
  virtual int CompletePages() = 0;
  virtual int CompleteSteps() = 0;
  virtual int PageDone() = 0;
  virtual int StepDone() = 0;
  virtual int PostEnd(int endState) = 0;
  // Waits while the job is paused; raises QVEXPORT_CANCELLED when it was cancelled meanwhile.
  virtual void CheckPause() = 0;
  virtual int ReportMessage(int code) = 0;
  virtual void SetEndState(int state) = 0;
  virtual int GetEndState() = 0;
};

class CFileExportProgress : public IConvertProgress {
 public:
  CFileExportProgress(int sender, HWND window, UCEvent *pause, UCEvent *cancel)
      : m_window(window), m_sender(sender), m_pause(pause), m_cancel(cancel) {}

  int SetTotals(int pages, int steps) override;
  int BeginPages(int pages) override;
  int BeginSteps(int steps) override;
  int CompletePages() override;
  int CompleteSteps() override;
  int PageDone() override;
  int StepDone() override;
  int PostEnd(int endState) override;
  void CheckPause() override;
  int ReportMessage(int code) override;
  void SetEndState(int state) override { m_endState = state; }
  int GetEndState() override { return m_endState; }

 private:
  void Post(int32_t kind, int32_t step = 0, int32_t total = 0, int32_t code = 0);

  HWND m_window;
  int m_sender;
  UCEvent *m_pause;
  UCEvent *m_cancel;
  int m_pageCounter = 0;
  int m_stepCounter = 0;
  int m_pageTotal = 0;
  int m_stepTotal = 0;
  int m_endState = EXPORTEND_DONE;
  uint32_t m_lastStepTime = 0;
};

class CFileExportAbort : public IUCAbort {
 public:
  explicit CFileExportAbort(IConvertProgress *progress) : m_progress(progress) {}
  // 1 when the job was cancelled; other errors of the check pass on.
  int IsAbort() override;

 private:
  IConvertProgress *m_progress;
};

class CFileExportProgressAdapter final : public IUCProgressBar {
 public:
  explicit CFileExportProgressAdapter(IConvertProgress *progress) : m_progress(progress) {}
  void Delete(int) override {}
  int32_t Create(int32_t total, const char *caption) override;
  void StepIt() override { m_progress->StepDone(); }
  void Destroy() override {}

 private:
  IConvertProgress *m_progress;
};
