/*
 * Encodes a picture as a PNG directly on zlib and copies raw screen words into a QImage.
 * QvSaveShot compresses all rows in memory before it opens the file, so a failed compression
 * leaves a file already at that path as it was. The chunks then go out in order through
 * WriteChunk, which takes its big-endian numbers from PutU32. QvCopyScreenWords shares no state
 * with the saving.
 */
#include "platform/win/testsupport/shotfile.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void PutU32(std::vector<unsigned char> &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// The length counts the data alone, while the CRC covers type and data. Empty chunks skip the
// second crc32 call, since a null buffer there would reset the sum and lose the type.
bool WriteChunk(FILE *file, const char *type, const unsigned char *data, size_t size) {
  std::vector<unsigned char> head;
  PutU32(head, static_cast<uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  std::vector<unsigned char> tail;
  PutU32(tail, static_cast<uint32_t>(crc));
  return fwrite(head.data(), 1, head.size(), file) == head.size() && (!size || fwrite(data, 1, size, file) == size) &&
         fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

}  // namespace

bool QvSaveShot(const QImage &image, const std::string &path) {
  if (image.isNull()) return false;
  const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                         ? image
                         : image.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width(), height = rgb.height();
  const size_t rowBytes = static_cast<size_t>(width) * 3;

  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
  // One filter byte per row is counted in. The bound lets the single Z_FINISH call below end the
  // stream without more output space.
  std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * height)));
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  // The zeroed previous row stands in for the missing row above the first one.
  std::vector<unsigned char> row(rowBytes + 1), previous(rowBytes, 0), current(rowBytes);
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      current[3 * x] = static_cast<unsigned char>(qRed(from[x]));
      current[3 * x + 1] = static_cast<unsigned char>(qGreen(from[x]));
      current[3 * x + 2] = static_cast<unsigned char>(qBlue(from[x]));
    }
    row[0] = 2;  // up
    // Differences wrap modulo 256: 10 below 250 is stored as 16, and a reader gets 250 + 16 = 266,
    // again 10.
    for (size_t i = 0; i < rowBytes; ++i) row[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
    current.swap(previous);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    ok = deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
  }
  ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
  const size_t packedSize = z.total_out;
  deflateEnd(&z);
  if (!ok) return false;

  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
  ok = fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
       WriteChunk(file, "IHDR", header.data(), header.size()) &&
       WriteChunk(file, "IDAT", packed.data(), packedSize) && WriteChunk(file, "IEND", nullptr, 0);
  // Closed first, so that the file is released after a failed write too and an error in the last
  // flush counts.
  return fclose(file) == 0 && ok;
}

// The shot's size decides how much of words is read.
void QvCopyScreenWords(QImage &shot, const char *words, int bytesPerLine) {
  const int width = shot.width();
  for (int y = 0; y < shot.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(shot.scanLine(y));
    const auto *from = reinterpret_cast<const uint32_t *>(words + static_cast<size_t>(y) * bytesPerLine);
    for (int x = 0; x < width; ++x) row[x] = from[x] | 0xFF000000u;
  }
}
