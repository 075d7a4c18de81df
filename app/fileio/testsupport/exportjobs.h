// What the export worker and dialog tests share: a story of page files behind a story handler, a
// file-format module that records what it is asked to write (and may hold a write until released, or
// fail it), installed as the program's plug-ins while it lives.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpimanager.h"

struct QvExportStory {
  QvTestStory story;
  CStoryDocHandler *handler = new CStoryDocHandler;
  // structures: 1 a single page, 0 a spread; every entry gets its page file unless listed as missing.
  explicit QvExportStory(const std::vector<int> &entries, const std::vector<int> &missing = {})
      : story(entries, 0) {
    for (int i = 0; i < story.doc->GetLayerCount(0); ++i)
      if (std::find(missing.begin(), missing.end(), i) == missing.end()) story.Page(story.doc->GetLayer(i));
    handler->SetDocument(story.Release());
  }
  ~QvExportStory() { handler->Release(); }
  QvExportStory(const QvExportStory &) = delete;
  QvExportStory &operator=(const QvExportStory &) = delete;
};

struct QvWrite {
  std::string name;
  int width, height, bits;
  double resolution;
  int layered;
  // The file was there, empty, when its image came.
  bool reservedEmpty;
};

class QvRecordingWriter : public QVFPIModule {
 public:
  explicit QvRecordingWriter(uint32_t type = QVFPI_TYPE_WRITE, const char *caption = "TIFF",
                             std::vector<std::string> extensions = {"TIF"})
      : QVFPIModule(type, std::move(extensions), caption) {}

  void WriteImage(const QVFPIWRITEREQUEST &request) override {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      ++m_waiting;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_open; });
      --m_waiting;
    }
    const std::string path = static_cast<const char *>(request.path);
    const bool reserved = std::filesystem::exists(path) && std::filesystem::file_size(path) == 0;
    if (failWith) ucThrowError(failWith);
    // Lets the job's pause and cancel reach the write as a plug-in's abort check would.
    if (request.abort && request.abort->IsAbort()) ucThrowError(QVFPI_USER_CANCEL);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fputs("image", f);
      std::fclose(f);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    writes.push_back({std::filesystem::path(path).filename().string(), request.image->GetWidth(),
                      request.image->GetHeight(), request.image->GetBitCount(), request.resolution,
                      request.exportOption, reserved});
  }
  // Writes wait until opened again.
  void Hold() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_open = true;
    }
    m_changed.notify_all();
  }
  // Waits until a write is held (or ten seconds passed); true when one is.
  bool AwaitHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_waiting > 0; });
  }
  std::vector<QvWrite> Writes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return writes;
  }

  int failWith = 0;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
  int m_waiting = 0;
  std::vector<QvWrite> writes;
};

// The writers as the program's plug-ins, and the core's write settings, while it lives.
struct QvExportPlugIns {
  QVFPIManager plugins;
  QVFPIManager *kept;
  QVWriteSettings global;
  QVWriteSettings *keptSettings;
  QvExportPlugIns() : kept(QVMain::GetMain()->m_fpiManager), keptSettings(QVMain::GetMain()->m_writeSettings) {
    QVMain::GetMain()->m_fpiManager = &plugins;
    QVMain::GetMain()->m_writeSettings = &global;
  }
  ~QvExportPlugIns() {
    QVMain::GetMain()->m_fpiManager = kept;
    QVMain::GetMain()->m_writeSettings = keptSettings;
  }
  template <class T>
  T *Add(T *module) {
    plugins.AddModule(module);
    return module;
  }
};

// Settings for a small grey export at 10 percent of the page.
inline QVWriteSettings QvSmallExportSettings() {
  QVWriteSettings s;
  s.m_zoom = 10;
  s.m_dstResolution = 60;
  s.m_details.m_area = 2;
  s.m_details.m_colorMode = 1;
  s.m_details.m_autoColorSetting = 0;
  return s;
}

inline EXPORTFILE_INFO QvExportJob(const std::string &folder, int first, int last, const char *format = "TIF") {
  EXPORTFILE_INFO job;
  job.baseName = "Base";
  job.outputFolder = UCFilePath(folder.c_str());
  job.allPages = 0;
  job.fromPage = first;
  job.toPage = last;
  job.firstPage = 1;
  job.lastPage = last;
  job.formatName = format;
  job.openFolderFlag = 1;
  job.optionFlag = 0;
  return job;
}

inline std::vector<std::string> QvFilesIn(const std::string &folder) {
  std::vector<std::string> out;
  if (std::filesystem::exists(folder))
    for (const auto &e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
