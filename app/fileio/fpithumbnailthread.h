// The image import dialog's worker: the size, and unless only the size is asked the full image and a
// thumbnail fitted into the preview box, of a file a file-format plug-in reads, gathered off the
// interface thread and posted back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "common/geometry/ucrect.h"
#include "common/path/ucfilepath.h"
#include "common/thread/ucthread.h"
#include "platform/win/windows.h"

class UCVOffscreen;
class IUCAbort;

// Posted to the dialog after a run that was not stopped: wParam the run's number, lParam the record.
inline constexpr UINT FPITHUMBNAIL_MESSAGE = 0x651;

struct FPITHUMBNAIL_RESULT {
  int32_t valid = 0;
  UCVOffscreen *thumbnail = nullptr;  // 24 bits; the worker's
  UCVOffscreen *image = nullptr;      // the worker's
  int32_t width = 0;
  int32_t height = 0;
  int32_t colorMode = 3;
  UCRect thumbnailRect;
};

class CFPIThumbnailThread : public UCThread {
 public:
  CFPIThumbnailThread() = default;
  ~CFPIThumbnailThread() override;
  CFPIThumbnailThread(const CFPIThumbnailThread &) = delete;
  CFPIThumbnailThread &operator=(const CFPIThumbnailThread &) = delete;

  // Stops a run still going, then reads the file for the window (mode non-zero: the size only); the
  // new run's number.
  uint32_t Start(HWND window, const UCFilePath &path, int mode);
  void Stop();
  uint32_t GetRun() const { return m_run; }
  void SetResolution(double resolution) { m_resolution = resolution; }
  void SetPreviewBox(const UCRect &box) { m_box = box; }
  // The last result posted; its objects live until the next run posts.
  const FPITHUMBNAIL_RESULT &GetResult() const { return m_result; }

  // Called on the worker before the plug-in reads, with the run's abort (tests hold a run with it).
  static std::function<void(const UCFilePath &, IUCAbort *)> &BeforeRead();

 protected:
  int RunThread(void *param) override;

 private:
  void Read(FPITHUMBNAIL_RESULT &out, IUCAbort *abort);
  void FreeResults();

  HWND m_window = nullptr;
  UCFilePath m_path;
  double m_resolution = 600.0;
  UCRect m_box;
  int m_mode = 0;
  uint32_t m_run = 0;
  std::atomic<int32_t> m_stop{0};
  std::atomic<int> m_running{0};
  FPITHUMBNAIL_RESULT m_result;
};
