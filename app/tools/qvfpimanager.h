// The file-format plug-ins as the tools reach them, until the plug-in host is built: one built-in module
// that claims JPEG files and reads them through the JPEG utility library.
#pragma once

class UCFilePath;
class UCVOffscreen;

class QVFPIModule {
 public:
  virtual ~QVFPIModule() = default;
  // A new image at the reading resolution, or null; errors of the file are raised.
  virtual UCVOffscreen *ReadImage(const UCFilePath &path, double resolution) = 0;
};

class QVFPIManager {
 public:
  QVFPIManager();
  ~QVFPIManager();
  QVFPIManager(const QVFPIManager &) = delete;
  QVFPIManager &operator=(const QVFPIManager &) = delete;
  // The module that reads the file (kind 1: reading), or null.
  QVFPIModule *GetFPIModule(const UCFilePath &path, int kind);

 private:
  QVFPIModule *m_jpeg;
};

// A picture file fitted for a list: see the preset previews. Null when nothing claims the file.
UCVOffscreen *LoadPreviewImage(const UCFilePath &path, int width, int height, int maxWidth, int maxHeight,
                               int keepAspect);
// The rectangle a keep-aspect fit scales the image into.
void PreviewFitRect(int &left, int &top, int &width, int &height, int imageWidth, int imageHeight, int targetWidth,
                    int targetHeight);
