// Modules the program registers itself beside the plug-in libraries: the JPEG reader (see qvfpimanager.h)
// and a module for tests, which reads every claimed file as a plain grey image and writes a short text
// naming the image's size.
#pragma once

#include <string>
#include <vector>

#include "core/plugins/qvfpimanager.h"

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

 protected:
  IQVFPIObject *CreateObject() override;

 private:
  int m_width;
  int m_height;
};
