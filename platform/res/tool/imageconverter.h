// Images as authored (PNG) turned into the device-independent bitmaps the program reads.
#pragma once

#include <string>
#include <vector>

class QImage;

namespace qvrc {

// Reads a PNG file; false with an error when it cannot.
bool LoadPng(const std::string &path, QImage &image, std::string &error);

// A packed bitmap: a 40-byte information header, then the rows from the bottom up, blue first, each
// padded to 4 bytes. bits is 24 or 32 (alpha kept in the fourth byte, not premultiplied), or 0 for 32
// when the image has an alpha channel and 24 otherwise.
bool ImageToDib(const QImage &image, int bits, std::vector<unsigned char> &dib, std::string &error);

// An icon or cursor image: the header with twice the height, the 32-bit colour rows, then the 1-bit mask
// rows (a set bit where the pixel is fully transparent), both from the bottom up.
std::vector<unsigned char> ImageToIconDib(const QImage &image);

}  // namespace qvrc
