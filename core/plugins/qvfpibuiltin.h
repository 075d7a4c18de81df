// Modules the program registers itself beside the plug-in libraries: the JPEG reader (see qvfpimanager.h)
// and a module for tests, which reads every claimed file as a plain grey image and writes a short text
// naming the image's size; with the layered type bit it takes layers, keeps a log of their records and
// writes a text naming how many it took.
#pragma once

#include <string>
#include <vector>

#include "core/plugins/qvfpimanager.h"

// One record a layered write handed over, with what its layer carried.
struct QVFPITestRecord {
  FILEPLUGINRECORD record;
  int hasLayer = 0;
  std::string name;
  RECT rect{};
  int32_t opacity = 0;
  int hasImage = 0;
  int32_t imageWidth = 0, imageHeight = 0, imageBits = 0;
  // The pixel at the image's (0, 0) of a 32-bit image.
  uint32_t firstPixel = 0;
  std::string textInfoFolder;
};

class QVFPITestModule : public QVFPIModule {
 public:
  QVFPITestModule(uint32_t type, std::vector<std::string> extensions, int width = 60, int height = 40);
  // Null for a missing file; otherwise an 8-bit image of grey 0x80.
  UCVOffscreen *ReadImage(const QVFPIREADREQUEST &request) override;

  int reads = 0;
  int writes = 0;
  // Answered by the object's ReadImage step instead of reading, when not 0.
  int32_t readResult = 0;
  // Answered by its WriteImage step, when not 0.
  int32_t writeResult = 0;
  // The resolution its files declare; -1 leaves the choice to the host.
  double resolution = -1.0;
  // Every record of a layered write (type QVFPI_TYPE_LAYERED), in order.
  std::vector<QVFPITestRecord> records;
  // The write steps of a layered write, in order: "begin", "prepare", "end".
  std::vector<std::string> steps;
  // Answered by the layered write's PrepareWrite step, when not 0.
  int32_t prepareResult = 0;

 protected:
  IQVFPIObject *CreateObject() override;

 private:
  int m_width;
  int m_height;
};
