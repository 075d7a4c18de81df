// Pictures between the tiled image and what the system exchanges with other programs and files:
// packed device-independent bitmaps in a memory block and JPEG data in a block or a file. Every
// function that returns an image makes it; the caller owns it.
#pragma once

#include <cstdint>

#include "platform/win/windef.h"
#include "platform/win/wingdi.h"

class IUCAbort;
class UCFilePath;
class UCHandle;
class UCVOffscreen;

// A new 24-bit image at 600 dpi of a bitmap of 16, 24 or 32 bits; error 8 for another depth.
UCVOffscreen *qvPictToOffscreen(HBITMAP bitmap);
// A new 24-bit image at 72 dpi of top-down rows of 3-byte pixels (blue, green, red).
UCVOffscreen *qvRawToOffscreen(const unsigned char *rows, int width, int height, int rowBytes);

// 1; the handle holds a packed 24-bit bitmap, bottom row first.
int qvOffscreenToDIB(UCHandle &out, UCVOffscreen *image);
// A new 24-bit image at 72 dpi, or null for a compressed, damaged or empty bitmap. skipFour skips four
// bytes before the rows of a 24-bit bitmap, as some tone thumbnails carry them.
UCVOffscreen *qvDIBToOffscreen(UCHandle &dib, int skipFour);
// Reads the header at pos (at most up to end) into a full header, past it; 0 when it is refused.
int qvReadDIBHeader(const unsigned char *&pos, const unsigned char *end, BITMAPINFOHEADER &header, int &core);

// The handle holds the JPEG stream and size its length; a failed encode raises and adds nothing.
void qvOffscreenToJPEG(UCHandle &out, int &size, UCVOffscreen *image, int quality);
// The file is replaced in one step once the whole stream is written; on failure the old file stays.
void qvOffscreenToJPEG(const UCFilePath &path, unsigned int creator, UCVOffscreen *image, int quality);
void qvHBITMAPToJPEG(UCHandle &out, int &size, HBITMAP bitmap, int quality);
void qvHBITMAPToJPEG(const UCFilePath &path, unsigned int creator, HBITMAP bitmap, int quality);
// A new 24-bit image, or null when the data are no decodable JPEG, with the decoder's reason in error
// (the file-format error, 8 beyond the memory budget, cancelled through abort). Data that end before
// their picture does give the picture, its last rows made up, with error 38 (end of file).
UCVOffscreen *qvJPEGToOffscreen(UCHandle &jpeg, int ignored, IUCAbort *abort, int *error = nullptr);
UCVOffscreen *qvJPEGToOffscreen(const UCFilePath &path, int ignored, IUCAbort *abort, int *error = nullptr);
