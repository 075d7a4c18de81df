#include "app/dialogs/fileexportdlg.h"

#include <algorithm>
#include <cstdio>

#include "app/controls/ucwbrowsefolder.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/storydochandler.h"
#include "common/resource/ucstringresource.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvstorydocument.h"
#include "platform/res/qvres.h"
#include "platform/win/wincommctl.h"

namespace {

constexpr int kJobBarIds[QVEXPORT_JOB_COUNT] = {1186, 1189, 1191};
constexpr int kJobTextIds[QVEXPORT_JOB_COUNT] = {1187, 1188, 1190};
constexpr int kExportTitle = 13041, kPrintTitle = 5075;
constexpr int kResumeText = 4030, kPauseText = 4031;
// Texts of the message codes 2 to 6.
constexpr int kMessageTexts = 4014;
constexpr unsigned kAlertExportFailed = 0x408001C7u, kAlertPrintFailed = 0x408001C8u;

int PreferredJobCount() {
  CBaseApp *app = GetApp();
  CAppPreference *preferences = app ? app->GetPreferences() : nullptr;
  const int count = preferences ? preferences->m_printUseThreadCount : QVEXPORT_JOB_COUNT;
  return std::clamp(count, 1, QVEXPORT_JOB_COUNT);
}

// The colour of these print-ready rules is decided page by page in the core's one write settings.
bool IsPerPageNcpColour(const EXPORTFILE_INFO &job) {
  return job.isNoncom == 1 && job.ncpColorMode >= 3 && job.ncpColorMode <= 5;
}

void Toggle(UCEvent &event) {
  if (event.IsSignaled())
    event.Reset();
  else
    event.Set();
}

LRESULT Send(HWND control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return control ? SendMessageA(control, msg, wParam, lParam) : 0;
}

}  // namespace

CWFileExportDlg::CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVWriteSettings &settings,
                                 const EXPORTFILE_INFO &job)
    : m_titleKind(1), m_story(story), m_view(view), m_settings(settings), m_job(job), m_mode(2) {
  if (m_job.allPages) {
    m_job.fromPage = m_job.firstPage;
    m_job.toPage = m_job.lastPage;
  }
  m_first = m_job.fromPage;
  m_last = m_job.toPage;
  m_total = m_last - m_first + 1;
  SetModule(qvResGetModule());
  m_jobCount = IsPerPageNcpColour(m_job) ? 1 : PreferredJobCount();
  for (int i = 0; i < m_jobCount; ++i) {
    GetExportPauseEvent(i).Reset();
    GetExportCancelEvent(i).Reset();
  }
  m_lock.Initialize();
}

CWFileExportDlg::CWFileExportDlg(CStoryDocHandler *story, CPageView *view, const QVPrintSettings &settings,
                                 const QVPRINTRANGE &range)
    : m_titleKind(0), m_story(story), m_view(view), m_printSettings(settings), m_range(range), m_mode(1) {
  m_first = range.firstPage;
  m_last = range.lastPage;
  m_total = m_last - m_first + 1;
  SetModule(qvResGetModule());
  m_jobCount = 1;
  GetExportPauseEvent(0).Reset();
  GetExportCancelEvent(0).Reset();
  m_lock.Initialize();
}

CWFileExportDlg::~CWFileExportDlg() { DeleteWorkers(); }

void CWFileExportDlg::DeleteWorkers() {
  for (CFileExportThread *worker : m_workers) {
    worker->Join();
    delete worker;
  }
  m_workers.clear();
}

INT_PTR CWFileExportDlg::DoModal(HWND owner, LPARAM initParam) {
  // Printed layers read the job's output details from the core's print settings.
  QVMain *main = m_mode == 1 ? QVMain::GetMain() : nullptr;
  QVPrintSettings *kept = main ? main->m_printSettings : nullptr;
  if (main) main->m_printSettings = &m_printSettings;
  const INT_PTR result = UCWDialogImplT<UCWindow>::DoModal(owner, initParam);
  // The workers' last steps after their end records run on objects this dialog owns.
  for (CFileExportThread *worker : m_workers) worker->Join();
  if (main) main->m_printSettings = kept;
  // A job that failed would otherwise only go without the completion alert.
  if (IsAnyFailed()) {
    UCAlert alert;
    alert.SetAlertID(m_mode == 1 ? kAlertPrintFailed : kAlertExportFailed, 0);
    alert.doAlert(owner);
  }
  return result;
}

void CWFileExportDlg::AttachControls() {
  m_mainBar.Attach(FindDlgItem(ID_MAIN_BAR));
  m_pageText.Attach(FindDlgItem(ID_PAGE_TEXT));
  for (int i = 0; i < QVEXPORT_JOB_COUNT; ++i) {
    m_jobBars[i].Attach(FindDlgItem(kJobBarIds[i]));
    m_jobTexts[i].Attach(FindDlgItem(kJobTextIds[i]));
  }
  m_pauseButton.Attach(FindDlgItem(ID_PAUSE));
  m_cancelButton.Attach(FindDlgItem(ID_CANCEL));
}

int CWFileExportDlg::DataToControls() {
  Send(m_mainBar, PBM_SETRANGE32, 0, m_total);
  Send(m_mainBar, PBM_SETSTEP, 1);
  m_shownTotal = m_total;
  UpdatePageText();
  ::EnableWindow(m_pauseButton, TRUE);
  ::EnableWindow(m_cancelButton, FALSE);
  UCString title;
  title.LoadStringA(m_titleKind ? kExportTitle : kPrintTitle);
  SetWindowTextA(m_hWnd, title.GetStr());
  StartJobs();
  CenterWindow();
  return 1;
}

std::vector<EXPORTJOB_RANGE> CWFileExportDlg::SplitJobs(int first, int last, int count, const QVStoryDocument *story) {
  std::vector<EXPORTJOB_RANGE> jobs;
  const int total = last - first + 1;
  if (total <= 0 || count <= 0) return jobs;
  const int n = std::min(count, total), q = total / n, r = total % n;
  int start = first;
  for (int i = 0; i < n && start <= last; ++i) {
    int end = start + q + (i < r ? 1 : 0) - 1;
    // Both halves of a spread stay in one job.
    if (story && end < last) {
      const QVStoryLayer *a = story->GetLayerFromPage(end - 1), *b = story->GetLayerFromPage(end);
      if (a && a == b) ++end;
    }
    end = std::min(end, last);
    jobs.push_back({start, end, 1});
    start = end + 1;
  }
  if (jobs.size() == 1 && jobs[0].first == jobs[0].last) jobs[0].addPageNumber = 0;
  return jobs;
}

void CWFileExportDlg::StartJobs() {
  DeleteWorkers();
  m_states.clear();
  m_records.clear();
  auto start = [this](int index, auto &&run) {
    auto *worker = new CFileExportThread(index);
    auto *progress =
        new CFileExportProgress(index, m_hWnd, &GetExportPauseEvent(index), &GetExportCancelEvent(index));
    worker->SetSharedLock(&m_lock);
    m_workers.push_back(worker);
    // A job whose thread could not start has failed.
    m_states.push_back(run(worker, progress) ? JOB_RUNNING : JOB_FAILED);
  };
  if (m_mode == 2) {
    // A print-ready set goes into a sub-folder of its own that the person never made.
    if (!m_job.outputFolder.IsEmpty() && !m_job.outputFolder.IsExistence()) {
      try {
        m_job.outputFolder.CreateFolder();
      } catch (const UCException &) {
        // The jobs then fail on their first file and say so.
      }
    }
    int n = std::min(m_jobCount, m_total);
    if (IsPerPageNcpColour(m_job) || (m_job.isNoncom != 1 && (m_settings.m_details.m_autoColorSetting == 1 ||
                                                             m_settings.m_details.m_autoColorSetting == 2)))
      n = 1;
    std::vector<EXPORTJOB_RANGE> jobs;
    if (m_story) {
      jobs = SplitJobs(m_first, m_last, n, m_story->GetStoryDocument());
    } else if (m_view) {
      jobs.push_back({m_first, m_last, 0});
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
      EXPORTFILE_INFO record = m_job;
      record.allPages = 0;
      record.fromPage = jobs[i].first;
      record.toPage = jobs[i].last;
      record.openFolderFlag = jobs[i].addPageNumber;
      m_records.push_back(record);
      start(static_cast<int>(i), [&](CFileExportThread *worker, CFileExportProgress *progress) {
        return m_story ? worker->StartExport(m_hWnd, m_story, m_view, m_settings, record, progress)
                       : worker->StartExport(m_hWnd, m_view, m_settings, record, progress);
      });
    }
  } else if (m_story || m_view) {
    QVPRINTRANGE range = m_range;
    range.job.fromPage = range.firstPage;
    range.job.toPage = range.lastPage;
    start(0, [&](CFileExportThread *worker, CFileExportProgress *progress) {
      return m_story ? worker->StartPrint(m_hWnd, m_story, m_view, m_printSettings, range, progress)
                     : worker->StartPrint(m_hWnd, m_view, m_printSettings, range, progress);
    });
  }
  // A run with nothing left running (none started, or none could) ends at once.
  if (IsAllEnded()) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

int CWFileExportDlg::IsAllEnded() const {
  for (int state : m_states)
    if (state == JOB_RUNNING) return 0;
  return 1;
}

int CWFileExportDlg::IsAnyFailed() const {
  for (int state : m_states)
    if (state == JOB_FAILED) return 1;
  return 0;
}

int CWFileExportDlg::IsAllDone() const {
  if (m_states.empty()) return 0;
  for (int state : m_states)
    if (state != JOB_DONE) return 0;
  return 1;
}

void CWFileExportDlg::UpdatePageText() {
  const int done = static_cast<int>(Send(m_mainBar, PBM_GETPOS));
  char text[64];
  std::snprintf(text, sizeof text, "%d / %d", done, m_shownTotal);
  SetWindowTextA(m_pageText, text);
}

void CWFileExportDlg::SetPauseText(int id) {
  UCString text;
  text.LoadStringA(id);
  SetWindowTextA(m_pauseButton, text.GetStr());
}

void CWFileExportDlg::OnProgress(const EXPORTPROGRESS_RECORD &record) {
  const int s = record.sender;
  const bool known = s >= 0 && s < QVEXPORT_JOB_COUNT;
  HWND bar = known ? static_cast<HWND>(m_jobBars[s]) : nullptr;
  switch (record.kind) {
    case EXPORTPROGRESS_BEGIN_STEPS:
      Send(bar, PBM_SETRANGE32, 0, record.total);
      Send(bar, PBM_SETSTEP, 1);
      break;
    case EXPORTPROGRESS_PAGE_DONE:
      Send(m_mainBar, PBM_STEPIT);
      UpdatePageText();
      break;
    case EXPORTPROGRESS_STEP: Send(bar, PBM_SETPOS, static_cast<WPARAM>(record.step)); break;
    case EXPORTPROGRESS_DONE:
    case EXPORTPROGRESS_CANCELLED:
    case EXPORTPROGRESS_FAILED:
      if (s >= 0 && s < static_cast<int>(m_states.size())) m_states[s] = record.kind;
      if (IsAllEnded()) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
      break;
    case EXPORTPROGRESS_PAUSED:
      ::EnableWindow(m_pauseButton, TRUE);
      ::EnableWindow(m_cancelButton, TRUE);
      SetPauseText(kResumeText);
      break;
    case EXPORTPROGRESS_RESUMED:
      ::EnableWindow(m_pauseButton, TRUE);
      ::EnableWindow(m_cancelButton, FALSE);
      SetPauseText(kPauseText);
      break;
    case EXPORTPROGRESS_MESSAGE:
      if (known && record.code >= 2 && record.code <= 6) {
        UCString text;
        text.LoadStringA(kMessageTexts + record.code - 2);
        SetWindowTextA(m_jobTexts[s], text.GetStr());
        Send(bar, PBM_SETPOS, 0);
      }
      break;
    default: break;
  }
}

void CWFileExportDlg::OnPause() {
  ::EnableWindow(m_pauseButton, FALSE);
  ::EnableWindow(m_cancelButton, FALSE);
  for (int i = 0; i < m_jobCount; ++i) Toggle(GetExportPauseEvent(i));
}

void CWFileExportDlg::OnCancelJobs() {
  for (int i = 0; i < m_jobCount; ++i) {
    GetExportCancelEvent(i).Set();
    Toggle(GetExportPauseEvent(i));
  }
}

BOOL CWFileExportDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  if (msg == WM_EXPORTPROGRESS) {
    if (const auto *record = reinterpret_cast<const EXPORTPROGRESS_RECORD *>(lParam)) OnProgress(*record);
    FreeExportProgressRecord(lParam);
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == ID_PAUSE) {
      OnPause();
      return TRUE;
    }
    if (LOWORD(wParam) == ID_CANCEL) {
      OnCancelJobs();
      return TRUE;
    }
  }
  return FALSE;
}
