// The one place where the program runs a file-format plug-in on an image file: reading a file into an
// image, asking a file's facts, writing an image into a file, and the colour-managed conversion between
// the CMYK images plug-ins exchange and the program's RGB images. A reader is made on the caller's
// stack for one file; every operation loads the plug-in anew and unloads it before it returns.
#pragma once

#include <cstdint>

class CFileExportProgress;
class IUCAbort;
class IConvertProgress;
class QVFPIModule;
class UCFilePath;
class UCVOffscreen;
struct READFILE_INFO;
struct _FILEPLUGINRECORD;

// Results of the CMYK conversions.
enum : int {
  FPICONVERT_DONE = 0,
  FPICONVERT_PROFILE_MISSING = 1,
  FPICONVERT_NO_PROFILE = 2,
  FPICONVERT_REFUSED = 3,
};

class CFPIImageReader {
 public:
  explicit CFPIImageReader(QVFPIModule *module) : m_module(module) {}

  // A new image of the request's file (the caller's), or null when the reading was cancelled. Fills the
  // request's colour mode and resolution as the plug-in reported them; other failures are raised, with
  // an alert that names the file.
  UCVOffscreen *Read(READFILE_INFO &request);
  // The same for a list or preview: no progress shown, the given abort (null: none).
  UCVOffscreen *Read(const UCFilePath &path, double defaultResolution, IUCAbort *abort);
  // 1 with the file's resolution, size and depth when the plug-in opened it, else 0; never raises.
  int ReadInfo(const UCFilePath &path, double &resolution, int &width, int &height, int &bitCount);
  // The whole record the plug-in's Open left; 0 at once for a null out, else 1. abort: 0 never, -1 the
  // person's abort, else an IUCAbort. Failures are raised.
  int GetFileInfo(const UCFilePath &path, _FILEPLUGINRECORD *out, intptr_t abort);
  // 1 written, 0 when the plug-in failed with no error code; a cancel is raised as 0x20010004, other
  // failures as they are. A 24-bit image with cmykOutput to a ".tif" file goes out as CMYK.
  int Write(UCVOffscreen *image, const UCFilePath &path, double resolution, int layerFlag, int quality,
            int compression, double resolution2, int cmykOutput, CFileExportProgress *progress);

  // target: 24 or 32 bits, the size of the 32-bit CMYK image. A profile file in the temporary folder is
  // the plug-in's and is deleted afterwards.
  static int ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile);
  // target: 32 bits, the size of the RGB image. A cancel of the progress's job is raised.
  static int ConvertRGBToCMYK(UCVOffscreen *target, UCVOffscreen *rgb, IConvertProgress *progress);
  // The CMYK image of a write (the caller's) and the record's depth, colour mode and profile; 1, or
  // 0x6001138E raised when no conversion can be made.
  static int PrepareCMYKOutput(UCVOffscreen *rgb, UCVOffscreen *&cmyk, _FILEPLUGINRECORD &record, double resolution,
                               IConvertProgress *progress);

 private:
  QVFPIModule *m_module;
};
