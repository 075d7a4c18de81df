// The worker of one export or print job: renders the job's pages on its own thread, writes them through
// the EPS writer or a file-format plug-in (or prints them), and speaks to the progress dialog only
// through its progress object. Every way out of a run posts the job's end record.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
#include "app/fileio/fileexportrender.h"
#include "common/path/ucfilepatharray.h"
#include "common/thread/ucthread.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "platform/win/windows.h"

class CPageView;
class CStoryDocHandler;
class IConvertProgress;
class QVFPIModule;
class UCCriticalSection;
class UCFilePath;
class UCVirtualMemory;
class UCVOffscreen;

// The chosen printer with the pages to print.
struct QVPRINTRANGE {
  QVPRINTJOB job;
  int32_t firstPage = 1;
  int32_t lastPage = 1;
  int32_t reserved = 0;
};

// Where an export page's image goes to its file-format plug-in: 1 written, 0 cancelled by the plug-in or
// the person. Other failures are raised.
int WriteExportImage(QVFPIModule *module, UCVOffscreen *image, const UCFilePath &path, double resolution,
                     int layered, int quality, int cmyk, IConvertProgress *progress);

class CFileExportThread : public UCThread {
 public:
  explicit CFileExportThread(int job);
  ~CFileExportThread() override;
  CFileExportThread(const CFileExportThread &) = delete;
  CFileExportThread &operator=(const CFileExportThread &) = delete;

  void SetSharedLock(UCCriticalSection *lock) { m_lock = lock; }
  // The worker owns the progress object from here on, also when the thread does not start. Non-zero when
  // the thread runs.
  int StartExport(HWND owner, CStoryDocHandler *story, CPageView *view, const QVWriteSettings &settings,
                  const EXPORTFILE_INFO &job, IConvertProgress *progress);
  int StartExport(HWND owner, CPageView *view, const QVWriteSettings &settings, const EXPORTFILE_INFO &job,
                  IConvertProgress *progress) {
    return StartExport(owner, nullptr, view, settings, job, progress);
  }
  int StartPrint(HWND owner, CStoryDocHandler *story, CPageView *view, const QVPrintSettings &settings,
                 const QVPRINTRANGE &range, IConvertProgress *progress);
  int StartPrint(HWND owner, CPageView *view, const QVPrintSettings &settings, const QVPRINTRANGE &range,
                 IConvertProgress *progress) {
    return StartPrint(owner, nullptr, view, settings, range, progress);
  }
  // Waits until the run has ended; nothing when it never started.
  void Join();

  // The files written or reserved, one per page output, in page order.
  const UCFilePathArray &GetOutputPaths() const { return m_paths; }

 protected:
  int RunThread(void *param) override;
  int ExportPages(int job, UCVirtualMemory *memory, CStoryDocHandler *story, CPageView *view,
                  QVWriteSettings &settings, EXPORTFILE_INFO &record, IConvertProgress *progress);
  int PrintPages(UCVirtualMemory *memory, CStoryDocHandler *story, CPageView *view, QVPrintSettings &settings,
                 const QVPRINTRANGE &range, IConvertProgress *progress);

 private:
  int Start(IConvertProgress *progress);

  int m_job;
  HWND m_owner = nullptr;
  EXPORTFILE_INFO m_record;
  QVWriteSettings m_settings;
  QVPRINTRANGE m_range;
  QVPrintSettings m_printSettings;
  int m_mode = 0;
  IConvertProgress *m_progress = nullptr;
  CStoryDocHandler *m_story = nullptr;
  CPageView *m_view = nullptr;
  UCFilePathArray m_paths;
  UCCriticalSection *m_lock = nullptr;
  int m_started = 0;
};
