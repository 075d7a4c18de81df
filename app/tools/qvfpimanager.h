// The file-format plug-ins as the program reaches them, until the plug-in host is built: one built-in
// module that claims JPEG files and reads them through the JPEG utility library, and the modules a host
// (or a test) adds, each with its type bits and extensions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // A new image at the reading resolution, or null; errors of the file are raised.
  virtual UCVOffscreen *ReadImage(const UCFilePath &path, double resolution) = 0;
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
  UCVOffscreen *ReadImage(const UCFilePath &path, double resolution) override;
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

// A picture file fitted for a list: see the preset previews. Null when nothing claims the file.
UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepRatio);
// The rectangle a keep-ratio fit scales the image into.
void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight);
