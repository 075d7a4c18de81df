// The open-document dialog's worker: the page properties and thumbnail of a page or story file, or the
// size of an image a file-format plug-in reads, gathered off the interface thread and posted back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "common/path/ucfilepath.h"
#include "common/thread/ucthread.h"
#include "core/documents/qvpageinfo.h"
#include "platform/win/windows.h"

class UCVOffscreen;

// Posted to the dialog after a run that was not stopped: wParam the run's number, lParam the record.
inline constexpr UINT DOCINFO_MESSAGE = 1616;

struct DOCINFO_IMAGEINFO {
  int32_t width = 0;
  int32_t height = 0;
  double resolution = 0;
};

struct DOCINFO_RESULT {
  int32_t success = 0;
  QVPageInfo *pageInfo = nullptr;
  UCVOffscreen *thumbnail = nullptr;
  int32_t unreadableVersion = 0;
  DOCINFO_IMAGEINFO *imageInfo = nullptr;
};

class CDocInfoThread : public UCThread {
 public:
  CDocInfoThread() = default;
  ~CDocInfoThread() override;
  CDocInfoThread(const CDocInfoThread &) = delete;
  CDocInfoThread &operator=(const CDocInfoThread &) = delete;

  // Stops a run still going, then reads the file for the window; the new run's number.
  uint32_t Start(HWND window, const UCFilePath &path);
  void Stop();
  // The number the latest run posts with.
  uint32_t GetRun() const { return m_run; }

  // Called on the worker before each file is read (tests slow a run with it).
  static std::function<void(const UCFilePath &)> &BeforeRead();

 protected:
  int RunThread(void *param) override;

 private:
  void Read(DOCINFO_RESULT &out, QVPageInfo &info, UCVOffscreen *&thumbnail, DOCINFO_IMAGEINFO &image);
  void FreeResults();

  HWND m_window = nullptr;
  UCFilePath m_path;
  uint32_t m_run = 0;
  std::atomic<int32_t> m_stop{0};
  std::atomic<int> m_running{0};
  DOCINFO_RESULT m_result;
  QVPageInfo m_pageInfo;
  DOCINFO_IMAGEINFO m_imageInfo;
};
