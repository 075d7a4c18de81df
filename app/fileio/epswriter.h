// Writes a 1- or 8-bit page image as a binary DOS EPS file: a 30-byte header, a TIFF preview at 72
// pixels per inch, and the PostScript section with the image samples in hexadecimal rows. An 8-bit
// image holds gray levels (255 white); a 1-bit image holds ink (1 black).
#pragma once

#include <cstdint>
#include <string>

#include "core/plugins/qvfpimanager.h"

class UCFilePath;
class UCVOffscreen;

// Without a preview one is made from the image. Raises for other depths and on every file error; the
// file that was there stays until the new one is whole.
void WriteEpsFile(UCVOffscreen *image, UCVOffscreen *preview, int resolution, const UCFilePath &path);

// The 70 bytes of image resources as 140 lower-case hexadecimal characters; returns 70.
int MakeEpsPhotoshopResources(std::string &hex, int resolution);
// The complete preview TIFF file; its length is the string's.
void MakeEpsTiffPreview(std::string &tiff, UCVOffscreen *preview);
// The 30-byte header for a file with the preview length and the PostScript length.
std::string MakeEpsBinaryHeader(uint32_t tiffLength, uint32_t postScriptLength);

// The program's own writer of "EPS" files for the export's format lookup.
class QVEpsWriteModule : public QVFPIModule {
 public:
  QVEpsWriteModule();
  void WriteImage(const QVFPIWRITEREQUEST &request) override;
};
