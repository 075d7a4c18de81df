/*
 * Decodes PNG files with Qt and lays their pixels out as uncompressed Windows bitmaps in memory.
 * ImageToDib and ImageToIconDib first convert to one pixel format, then append a header and the
 * colour rows through the same helpers; the icon form adds a mask. Failures are reported by a
 * false result and an error text, and the outputs of LoadPng and ImageToDib are assigned only on
 * success.
 */
#include "platform/res/tool/imageconverter.h"

#include <QImage>
#include <QImageReader>

#include "platform/res/tool/bytewriter.h"

namespace qvrc {

namespace {

void PutHeader(std::vector<unsigned char> &b, int width, int height, int bits, uint32_t imageBytes) {
  PutDword(b, 40);
  PutDword(b, static_cast<uint32_t>(width));
  PutDword(b, static_cast<uint32_t>(height));
  PutWord(b, 1);  // planes
  PutWord(b, static_cast<uint32_t>(bits));
  PutDword(b, 0);  // uncompressed
  PutDword(b, imageBytes);
  PutDword(b, 0);
  PutDword(b, 0);
  PutDword(b, 0);
  PutDword(b, 0);
}

// Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, so 12 bytes.
size_t Stride(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

// Rows of colour from the bottom up; 3 or 4 bytes a pixel.
void PutRows(std::vector<unsigned char> &b, const QImage &argb, int bytesPerPixel) {
  const size_t stride = Stride(argb.width(), bytesPerPixel * 8);
  for (int y = argb.height() - 1; y >= 0; --y) {
    // The cast holds only for 32-bit ARGB pixels, so callers must convert the image first.
    const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    const size_t start = b.size();
    for (int x = 0; x < argb.width(); ++x) {
      b.push_back(static_cast<unsigned char>(qBlue(row[x])));
      b.push_back(static_cast<unsigned char>(qGreen(row[x])));
      b.push_back(static_cast<unsigned char>(qRed(row[x])));
      if (bytesPerPixel == 4) b.push_back(static_cast<unsigned char>(qAlpha(row[x])));
    }
    b.resize(start + stride, 0);
  }
}

}  // namespace

bool LoadPng(const std::string &path, QImage &image, std::string &error) {
  QImageReader reader(QString::fromStdString(path), "png");
  QImage read = reader.read();
  if (read.isNull()) {
    error = path + ": cannot read the PNG image (" + reader.errorString().toStdString() + ")";
    return false;
  }
  image = read;
  return true;
}

bool ImageToDib(const QImage &image, int bits, std::vector<unsigned char> &dib, std::string &error) {
  if (bits == 0) bits = image.hasAlphaChannel() ? 32 : 24;
  if (bits != 24 && bits != 32) {
    error = "a bitmap has 24 or 32 bits a pixel, not " + std::to_string(bits);
    return false;
  }
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    error = "the image is empty";
    return false;
  }
  // ARGB32 keeps colour and alpha separate, so a translucent pixel's colour is stored unscaled.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<unsigned char> b;
  PutHeader(b, argb.width(), argb.height(), bits, static_cast<uint32_t>(Stride(argb.width(), bits) * argb.height()));
  PutRows(b, argb, bits / 8);
  dib = b;
  return true;
}

std::vector<unsigned char> ImageToIconDib(const QImage &image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  const size_t maskStride = Stride(w, 1);
  std::vector<unsigned char> b;
  // The height counts colour and mask rows together. A 2x2 image gives height 4 and (8 + 4) * 2 =
  // 24 image bytes.
  PutHeader(b, w, h * 2, 32, static_cast<uint32_t>((Stride(w, 32) + maskStride) * h));
  PutRows(b, argb, 4);
  for (int y = h - 1; y >= 0; --y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    const size_t start = b.size();
    b.resize(start + maskStride, 0);
    // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the second byte of the row.
    for (int x = 0; x < w; ++x)
      if (qAlpha(row[x]) == 0) b[start + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  }
  return b;
}

}  // namespace qvrc
