// What the import commands read through: the image file dialog listing what the plug-ins read. Image
// files are read by CFPIImageReader.
#pragma once

#include <cstdint>

#include "app/controls/ucwfiledialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "common/path/ucfilepath.h"

class CPageView;
class QVFPIModule;
class UCVOffscreen;
struct READFILE_INFO;

// The image file dialog over the file-format plug-ins: one entry of every extension they read.
class CWFPIDialog : public UCWFileDialog {
 public:
  CWFPIDialog(int open, HWND owner, double resolution);
  double GetResolution() const { return m_resolution; }

 private:
  double m_resolution;
};
