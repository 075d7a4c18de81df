// The modal dialog that runs an export or a print: it splits an export into up to three jobs over their
// own page ranges, starts a worker per job, shows the pages of the run and each job's steps and activity
// from the records the workers post, pauses, resumes and cancels them, and closes itself when every job
// has ended. Escape and the close box do nothing while a job runs.
#pragma once

#include <cstdint>
#include <vector>

#include "app/commands/exportinfo.h"
#include "app/controls/flatbutton.h"
#include "app/controls/statusbar.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwstatic.h"
#include "app/fileio/exportprogress.h"
#include "app/fileio/fileexportthread.h"
#include "common/thread/uccriticalsection.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"

class CPageView;
class CStoryDocHandler;
class QVStoryDocument;

// One job's pages, from 1, and whether its file names carry the page number.
struct EXPORTJOB_RANGE {
  int first;
  int last;
  int addPageNumber;
  bool operator==(const EXPORTJOB_RANGE &) const = default;
};

class CWFileExportDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int {
    ID_MAIN_BAR = 1184,
    ID_PAGE_TEXT = 1194,
    ID_PAUSE = 1004,
    ID_CANCEL = 1005,
  };
  // Job states.
  enum : int { JOB_RUNNING = 0, JOB_DONE = 4, JOB_CANCELLED = 5, JOB_FAILED = 6 };

  CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVWriteSettings &settings,
                  const EXPORTFILE_INFO &job);
  CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVPrintSettings &settings,
                  const QVPRINTRANGE &range);
  ~CWFileExportDlg() override;
  CWFileExportDlg(const CWFileExportDlg &) = delete;
  CWFileExportDlg &operator=(const CWFileExportDlg &) = delete;

  int GetTemplateID() override { return 1112; }
  // Runs the dialog; the workers have finished when it returns.
  INT_PTR DoModal(HWND owner = nullptr, LPARAM initParam = 0) override;
  void AttachControls() override;
  int DataToControls() override;
  int OnCancel() override { return IsAllEnded(); }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // 1 when every started job has ended.
  int IsAllEnded() const;
  // 1 when the run started a job and every job ended done.
  int IsAllDone() const;
  // 1 when a job ended failed; the person is told so when the dialog has closed.
  int IsAnyFailed() const;
  int GetJobCount() const { return m_jobCount; }
  const std::vector<int> &GetJobStates() const { return m_states; }
  const std::vector<EXPORTFILE_INFO> &GetJobRecords() const { return m_records; }

  // The pages first to last in at most count jobs; a spread is never cut between two jobs.
  static std::vector<EXPORTJOB_RANGE> SplitJobs(int first, int last, int count, const QVStoryDocument *story);

 private:
  void StartJobs();
  void DeleteWorkers();
  void OnProgress(const EXPORTPROGRESS_RECORD &record);
  void UpdatePageText();
  void OnPause();
  void OnCancelJobs();
  void SetPauseText(int id);

  UCWProgressBarCtrl m_mainBar;
  UCWProgressBarCtrl m_jobBars[QVEXPORT_JOB_COUNT];
  UCWStatic m_pageText;
  UCWStatic m_jobTexts[QVEXPORT_JOB_COUNT];
  UCWButton m_pauseButton;
  UCWButton m_cancelButton;
  UCCriticalSection m_lock;
  int m_titleKind;
  CStoryDocHandler *m_story;
  CPageView *m_view;
  QVWriteSettings m_settings;
  EXPORTFILE_INFO m_job;
  QVPrintSettings m_printSettings;
  QVPRINTRANGE m_range;
  int m_mode;
  int m_first = 1;
  int m_last = 1;
  int m_total = 1;
  int m_jobCount = 1;
  std::vector<CFileExportThread *> m_workers;
  std::vector<int> m_states;
  std::vector<EXPORTFILE_INFO> m_records;
  int m_shownTotal = 0;
};
