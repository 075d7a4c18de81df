// The file-format plug-ins as the program reaches them, until the plug-in host is built: one built-in
// module that claims JPEG files and reads them through the JPEG utility library, and the modules a host
// (or a test) adds, each with its type bits and extensions.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/thread/ucabort.h"

class UCFilePath;
class UCVOffscreen;

// A module's type bits; a mask of 0 takes any module.
inline constexpr uint32_t QVFPI_TYPE_READ = 1;
inline constexpr uint32_t QVFPI_TYPE_WRITE = 2;

class QVFPIModule {
 public:
  QVFPIModule(uint32_t type, std::vector<std::string> extensions)
      : m_type(type), m_extensions(std::move(extensions)) {}
  virtual ~QVFPIModule() = default;
  // A new image at the reading resolution, or null; errors of the file are raised, an abort (polled
  // through abort, which may be null) raises the cancel error.
  virtual UCVOffscreen *ReadImage(const UCFilePath &path, double resolution, IUCAbort *abort) = 0;
  // Writes the image to the path; 1 done. Modules without the write bit answer 0.
  virtual int WriteImage(const UCFilePath &, UCVOffscreen *) { return 0; }

  uint32_t GetType() const { return m_type; }
  // Extensions without the dot, as the module lists them.
  const std::vector<std::string> &GetExtensions() const { return m_extensions; }
  // Whether the extension (without the dot) is listed, compared without case.
  bool HasExtension(const char *extension) const;
  bool Matches(uint32_t mask) const { return (m_type & mask) == mask; }

 private:
  uint32_t m_type;
  std::vector<std::string> m_extensions;
};

// A module of the given type bits and extensions that reads every claimed file as a plain grey image of
// its size and writes a short text naming the image's size: what tests install in place of real plug-ins.
class QVFPITestModule : public QVFPIModule {
 public:
  QVFPITestModule(uint32_t type, std::vector<std::string> extensions, int width = 60, int height = 40);
  // Null for a missing file; otherwise an 8-bit image filled with grey 0x80.
  UCVOffscreen *ReadImage(const UCFilePath &path, double resolution, IUCAbort *abort) override;
  int WriteImage(const UCFilePath &path, UCVOffscreen *image) override;

  int reads = 0;
  int writes = 0;

 private:
  int m_width;
  int m_height;
};

class QVFPIManager {
 public:
  QVFPIManager();
  ~QVFPIManager();
  QVFPIManager(const QVFPIManager &) = delete;
  QVFPIManager &operator=(const QVFPIManager &) = delete;

  // The manager takes the module.
  void AddModule(QVFPIModule *module);
  // The modules whose type holds every bit of the mask (0: all).
  int GetFPICount(uint32_t mask) const;
  QVFPIModule *GetFPIModule(int index, uint32_t mask) const;
  // The first module of the mask that lists the path's extension, or null.
  QVFPIModule *GetFPIModule(const UCFilePath &path, uint32_t mask) const;

 private:
  std::vector<std::unique_ptr<QVFPIModule>> m_modules;
};

// The core library's manager, none while no plug-ins are installed.
QVFPIManager *GetFilePlugIns();

// What an image read on the interface thread polls. Without a limit: the person's abort, as long
// operations check it. With one: only the time, for pictures read inside a paint, which must neither
// pump messages nor hold the window for long.
class QVImageReadAbort : public IUCAbort {
 public:
  explicit QVImageReadAbort(int limitMilliseconds = 0);
  int IsAbort() override;

 private:
  UCAbort m_person{0};
  int m_limited;
  std::chrono::steady_clock::time_point m_deadline;
};

// How long a picture shown only as a preview may take to read; a slower one is not shown.
inline constexpr int QV_PREVIEW_READ_LIMIT_MS = 250;

// A JPEG shown only as a preview, read on the interface thread within the preview limit: null when it is
// missing, damaged, refused or too slow.
UCVOffscreen *ReadPreviewJPEG(const UCFilePath &path);

// A picture file fitted for a list: see the preset previews. Null when nothing claims the file; errors of
// the file are raised.
UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepRatio, IUCAbort *abort);
// The rectangle a keep-ratio fit scales the image into.
void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight);
