// Legacy layer-image files read into a raster layer's image.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectorfileconv.h"
#include "platform/ulw/ulfile.h"

namespace {

using Version = std::array<int, 4>;

Version ReadVersion(UCArchive &ar) {
  Version v{};
  for (int &part : v) {
    int32_t word = 0;
    ar >> word;
    part = word & 0xFFFF;
  }
  return v;
}

// zlib expands a stream at most about 1032 times; a larger claim is a damaged file.
constexpr uint32_t kMaxExpansion = 1032;

// The inner min stops the unsigned subtraction from wrapping to a huge count when the position
// lies past the end; the result is then 0.
uint32_t BytesLeft(const UCArchive &ar) { return ar.GetLength() - std::min(ar.GetLength(), ar.GetPosition()); }

// A data block of size bytes, raw or one compressed block; a damaged block raises 0x2001000B.
std::vector<unsigned char> ReadData(UCArchive &ar, uint32_t size, bool compressed) {
  const uint32_t left = BytesLeft(ar);
  // Checked before the vector is allocated, so that a false size cannot claim a vast buffer. The
  // division rounds down: with 10 bytes left, a compressed block may claim up to 11351 bytes, a
  // raw one 10.
  if (compressed ? size / kMaxExpansion > left : size > left) ucThrowError(UC_ERR_FILE_FORMAT);
  std::vector<unsigned char> data(size);
  if (!compressed) {
    if (size) ar.Read(data.data(), size);
    return data;
  }
  try {
    UCZLib().Decompress(ar, data.data(), size);
  } catch (const UCException &) {
    // Whatever the decompressor raised, the caller sees the one file format error.
    ucThrowError(UC_ERR_FILE_FORMAT);
  }
  return data;
}

// Rows are padded to whole 32-bit words: 33 pixels of 1 bit take (33 + 31) / 32 * 4 = 8 bytes. The
// 64-bit product keeps a large width from overflowing.
int64_t Stride(int32_t bits, int32_t width) { return (int64_t(bits) * width + 31) / 32 * 4; }

// The header's geometry, checked before any data is read.
struct Geometry {
  int32_t width = 0, height = 0, bits = 0;
  int64_t stride = 0;
};

Geometry ReadGeometry(UCArchive &ar, std::initializer_list<int32_t> depths) {
  Geometry g;
  ar >> g.width >> g.height >> g.bits;
  if (g.width <= 0 || g.height <= 0 || std::find(depths.begin(), depths.end(), g.bits) == depths.end())
    ucThrowError(UC_ERR_FILE_FORMAT);
  g.stride = Stride(g.bits, g.width);
  return g;
}

// Divided, not multiplied: rows of a huge image times its height pass 64 bits.
void CheckPlane(const Geometry &g, uint32_t size) {
  // Counts the whole rows the block holds: 20 bytes at a stride of 8 hold 2, so a height of 3 is
  // refused. Surplus bytes at the end are accepted.
  if (g.stride <= 0 || uint64_t(g.height) > size / uint64_t(g.stride)) ucThrowError(UC_ERR_FILE_FORMAT);
}

int Pixel(const UCLength *length, double resolution) { return length ? length->GetAsPixel(resolution) : 0; }

// Writes row values of one row at (x, y), clipped to the image; 8-bit images take them as they are.
// raw: the values' alpha is the 8-bit value itself.
template <class Value>
void WriteRow(UCVOffscreen &image, int x, int y, int count, bool raw, Value &&value) {
  if (y < 0 || y >= image.GetHeight()) return;
  // Clips in the row's own index: with x = -3, 10 values and an image 5 wide, values 3 to 7 land
  // in columns 0 to 4. A row wholly outside gives first >= last and no loop.
  const int first = std::max(0, -x), last = std::min(count, image.GetWidth() - x);
  for (int i = first; i < last;) {
    int span = 0;
    unsigned char *p = image.GetSpan(x + i, y, span);
    // A span may reach past the last value wanted, so it is cut; the outer loop then asks again
    // for the next stretch of the row.
    span = std::min(span, last - i);
    if (span <= 0) break;
    if (!p) {  // a block that cannot be written
      i += span;
      continue;
    }
    if (raw && image.GetBitCount() == 8) {
      // The callers place their byte in the top 8 bits, and the shift takes it back out for the
      // 8-bit image.
      for (int k = 0; k < span; ++k) p[k] = static_cast<unsigned char>(value(i + k) >> 24);
    } else {
      for (int k = 0; k < span; ++k) {
        image.MoveCursor(x + i + k, y);
        image.Set32BitColor(value(i + k));
      }
    }
    i += span;
  }
}

// The leftmost pixel is the highest bit: i = 10 tests mask 0x20 of byte 1.
bool Bit(const unsigned char *row, int i) { return (row[i >> 3] & (0x80 >> (i & 7))) != 0; }

}  // namespace

void QVBitmapLayer::Convert(UCFilePath &file, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h) {
  // A file that does not exist or is empty leaves the layer as it was, without an error.
  if (!file.IsExistence()) return;
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  if (ar.GetLength() == 0) return;
  ConvertLegacyImage(ar, kind, x, y, w, h);
  ar.FileClose();
}

void QVBitmapLayer::ConvertLegacyImage(UCArchive &ar, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h) {
  UCVOffscreen *image = GetOffscreenImage();
  const double res = image ? image->GetResolution() : GetResolution();
  const int px = Pixel(x, res), py = Pixel(y, res);
  qvReadStoredForm([&] {
    const Version version = ReadVersion(ar);
    const bool compressed = version >= Version{1, 0, 1, 0};
    if (kind == 1) {
      const Geometry g = ReadGeometry(ar, {8, 16, 24, 32});
      uint32_t size = 0;
      ar >> size;
      CheckPlane(g, size);
      const std::vector<unsigned char> data = ReadData(ar, size, compressed);
      // The test for an image comes after the read, so a damaged file raises its error even when
      // there is nothing to draw into.
      if (!image) return;
      UCVOffscreenAutoLock lock(image, 1);
      for (int r = 0; r < g.height && py + r < image->GetHeight(); ++r) {
        if (py + r < 0) continue;
        const unsigned char *row = data.data() + r * g.stride;
        WriteRow(*image, px, py + r, g.width, true, [row](int i) { return uint32_t(row[i]) << 24; });
      }
      lock.Unlock();
      Optimize(0);
    } else if (kind == 2) {
      const Geometry g = ReadGeometry(ar, {1});
      uint32_t sizeA = 0, sizeB = 0;
      int32_t unused = 0;
      ar >> sizeA;
      CheckPlane(g, sizeA);
      std::vector<unsigned char> a, b;
      bool badA = false, badB = false;
      try {
        a = ReadData(ar, sizeA, compressed);
      } catch (const UCException &) {
        // Only a compressed plane may be lost and made good from the other one; a raw plane that
        // fails ends the conversion.
        if (!compressed) throw;
        badA = true;
      }
      ar >> unused >> sizeB;
      CheckPlane(g, sizeB);
      try {
        b = ReadData(ar, sizeB, compressed);
      } catch (const UCException &) {
        if (!compressed) throw;
        badB = true;
      }
      // With one plane bad, badA == badB can only mean that both are. A single loss is made good
      // only if the two sizes agree, because the other plane is then indexed with the same rows.
      if ((badA || badB) && (badA == badB || sizeA != sizeB)) ucThrowError(UC_ERR_FILE_FORMAT);
      if (badA) a = b;
      if (badB) b = a;
      if (!image) return;
      UCVOffscreenAutoLock lock(image, 1);
      for (int r = 0; r < g.height && py + r < image->GetHeight(); ++r) {
        if (py + r < 0) continue;
        const unsigned char *rowA = a.data() + r * g.stride, *rowB = b.data() + r * g.stride;
        // Plane B says where anything is painted and plane A whether it is black or white. After
        // one plane has stood in for the other the two are equal, so the painted pixels come out
        // black.
        WriteRow(*image, px, py + r, g.width, false, [rowA, rowB](int i) {
          if (!Bit(rowB, i)) return 0x00000000u;
          return Bit(rowA, i) ? 0xFF000000u : 0xFFFFFFFFu;
        });
      }
      lock.Unlock();
      Optimize(0);
    } else if (kind == 5) {
      int32_t unused1 = 0, unused2 = 0;
      uint32_t size = 0;
      ar >> unused1 >> unused2 >> size;
      // This kind is read raw whatever the version says. Its target rectangle starts at the pixel
      // position of x and y, and a null length counts as 0.
      const std::vector<unsigned char> data = ReadData(ar, size, false);
      if (!image) return;
      QVVectorFileConv converter;
      converter.Init();
      converter.FileConvertToRaster(data.data(), size, UCRect(px, py, px + Pixel(w, res), py + Pixel(h, res)), this, 0);
    }
  });
}

void QVBitmapLayer::ConvertNameLayer(UCFilePath &file, int leftHalf) {
  if (!file.IsExistence()) return;
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  if (ar.GetLength() == 0) return;
  ConvertLegacyNameImage(ar, leftHalf);
  ar.FileClose();
}

void QVBitmapLayer::ConvertLegacyNameImage(UCArchive &ar, int leftHalf) {
  UCVOffscreen *image = GetOffscreenImage();
  qvReadStoredForm([&] {
    const Version version = ReadVersion(ar);
    int32_t width = 0, height = 0, unused = 0;
    uint32_t size = 0;
    ar >> width >> height >> unused >> size;
    // These rows are one byte a pixel without padding, so width * height bytes must be there; the
    // product is taken in 64 bits.
    if (width <= 0 || height <= 0 || int64_t(size) < int64_t(width) * height) ucThrowError(UC_ERR_FILE_FORMAT);
    const std::vector<unsigned char> data = ReadData(ar, size, version >= Version{1, 0, 7, 0});
    if (!image) return;
    // An image as wide as the stored one is filled from column 0. Otherwise leftHalf chooses the
    // left edge or the middle: an image 200 wide starts the right half at column 100.
    const int x0 = (image->GetWidth() == width || leftHalf) ? 0 : image->GetWidth() / 2;
    UCVOffscreenAutoLock lock(image, 1);
    for (int r = 0; r < height && r < image->GetHeight(); ++r) {
      const unsigned char *row = data.data() + int64_t(r) * width;
      WriteRow(*image, x0, r, width, true, [row](int i) { return uint32_t(row[i]) << 24; });
    }
    lock.Unlock();
    Optimize(0);
  });
}
