// What the import commands read through: the Photoshop import through a plug-in, and the image file
// dialog listing what the plug-ins read. Image files are read by CFPIImageReader.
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

// Reads the file's composite image, through the plug-in that claims the file, into the view's page as
// a new layer: placed interactively when readImage is 1 (the call waits until the placement ends),
// else at once where it lies. 1 done, 2 the placement was cancelled, 3 failed (after the alert).
int32_t ImportPsdFile(CPSDFile &reader, int32_t readImage, CPageView *view, const UCFilePath &path);

// The image file dialog over the file-format plug-ins: one entry of every extension they read.
class CWFPIDialog : public UCWFileDialog {
 public:
  CWFPIDialog(int open, HWND owner, double resolution);
  double GetResolution() const { return m_resolution; }

 private:
  double m_resolution;
};
