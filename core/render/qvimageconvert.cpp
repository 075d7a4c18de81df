/*
 * Carries pictures between tiled images and window bitmaps, raw rows, packed bitmaps and JPEG
 * data. Uncompressed input is brought to rows of blue, green and red bytes, which one shared
 * routine stores block by block in an image that the caller has locked. Window bitmaps on their
 * way to JPEG become raw rows, then an image, then a stream. The file versions wrap the memory
 * versions: when writing, the whole stream exists before the target is touched, and when reading,
 * the whole file is loaded and closed before decoding starts. Colours passed as one number have
 * red in the lowest byte, the reverse of the stored order.
 */
#include "core/render/qvimageconvert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "jpegutility/cargo/jtcargo.h"
#include "jpegutility/cargo/jtproperty.h"
#include "jpegutility/codec/jucodec.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winuser.h"

namespace {

constexpr uint32_t kJpegFileType = 0x4A504547u;  // 'JPEG'

// Reading byte by byte works at any alignment and on any machine: 28 00 00 00 gives 40. The
// widening before each shift keeps a top byte of 0x80 or more out of the sign bit of an int.
uint32_t Le32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Bytes of a row padded to a multiple of four: 3 pixels of 24 bits are 72 bits, which round up to
// 3 words, so 12 bytes. The arithmetic is in 64 bits because a width taken from a damaged header,
// times its depth, can pass 32.
uint64_t RowBytes(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Unlocks the block however the reading ends.
struct HandleLock {
  // The base address holds only while this object lives. It keeps a reference, so the handle has
  // to outlive it, which declaring the handle first ensures.
  explicit HandleLock(UCHandle &h) : handle(h), base(static_cast<const unsigned char *>(h.Lock())) {}
  ~HandleLock() { handle.Unlock(); }
  UCHandle &handle;
  const unsigned char *base;
};

// One stored row into image row y, as 24-bit bytes blue, green, red.
template <uint32_t kBits>
void StoreDIBRow(UCVOffscreen *image, int y, const unsigned char *in, const unsigned char (*palette)[3], int width) {
  // The address from the cursor is used for one block's stretch of the row only, so the cursor is
  // set anew at each block; the last stretch may be shorter. The image must be 24 bits deep and
  // locked for writing by the caller.
  for (int x = 0; x < width; x += UCVOffscreen::kBlockSize) {
    image->MoveCursor(x, y);
    unsigned char *out = image->GetCurrentAddress();
    // A block without an address is passed over and its pixels stay as they were.
    if (!out) continue;
    const int end = std::min(width, x + UCVOffscreen::kBlockSize);
    for (int i = x; i < end; ++i, out += 3) {
      const unsigned char *c;
      if constexpr (kBits == 24) {
        c = in + 3 * i;
      } else if constexpr (kBits == 8) {
        // The index can be any byte, so the palette must have all 256 rows even if fewer were
        // stored. The 24-bit case never looks at it and may be given null.
        c = palette[in[i]];
      } else if constexpr (kBits == 4) {
        // The high half of a byte is the left pixel: 0x13 gives index 1, then index 3.
        c = palette[(in[i >> 1] >> ((i & 1) ? 0 : 4)) & 0x0F];
      } else {
        // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so pixels 0 and 2 take entry 1
        // and the rest entry 0.
        c = palette[(in[i >> 3] >> (7 - (i & 7))) & 1];
      }
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
    }
  }
}

}  // namespace

// ---- window bitmaps

UCVOffscreen *qvPictToOffscreen(HBITMAP bitmap) {
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm)) ucThrowError(ERROR_INVALID_HANDLE);
  // Bitmaps of 32 bits are asked for as 24, which leaves the dropping of the fourth byte to
  // GetDIBits and only two row layouts to handle below.
  const int bits = bm.bmBitsPixel == 16 ? 16 : (bm.bmBitsPixel == 24 || bm.bmBitsPixel == 32 ? 24 : 0);
  if (!bits) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  const int width = bm.bmWidth;
  const int height = bm.bmHeight;
  // Gives the screen's device context back on every way out, including an exception while the
  // image is created or filled.
  struct Screen {
    HDC dc = GetDC(nullptr);
    ~Screen() { ReleaseDC(nullptr, dc); }
  } screen;
  // The image belongs to this pointer until release hands it to the caller, so an error in between
  // frees it.
  std::unique_ptr<UCVOffscreen> image(UCVOffscreen::CreateOffscreen(24));
  image->Create(ucGetVirtualMemory(), width, height, 600.0);
  // Holds one scan line with its padding, since GetDIBits writes whole multiples of four bytes: 3
  // pixels of 16 bits need 8 bytes, not 6.
  std::vector<unsigned char> row(RowBytes(uint32_t(width), uint32_t(bits)));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
  for (int y = 0; y < height; ++y) {
    // Scan lines of a bottom-up request count from the bottom.
    GetDIBits(screen.dc, bitmap, static_cast<UINT>(height - 1 - y), 1, row.data(), &info, DIB_RGB_COLORS);
    if (bits == 24) {
      StoreDIBRow<24>(image.get(), y, row.data(), nullptr, width);
      continue;
    }
    image->MoveCursor(0, y);
    for (int x = 0; x < width; ++x) {
      // The pixel is stored low byte first with five bits a channel, red on top. Scaling by 255 /
      // 31 takes 31 to 255 and 1 to 8, so full white stays full white: 0x7C00 becomes pure red,
      // 0x0000FF.
      const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
      const uint32_t r = ((v >> 10) & 31) * 255 / 31, g = ((v >> 5) & 31) * 255 / 31, b = (v & 31) * 255 / 31;
      image->Set24BitColor(r | g << 8 | b << 16);
      image->NextCursorX();
    }
  }
  lock.Unlock();
  return image.release();
}

UCVOffscreen *qvRawToOffscreen(const unsigned char *rows, int width, int height, int rowBytes) {
  std::unique_ptr<UCVOffscreen> image(UCVOffscreen::CreateOffscreen(24));
  image->Create(ucGetVirtualMemory(), width, height, 72.0);
  UCVOffscreenAutoLock lock(image.get(), 1);
  // The rows are already top-down, so row y goes to image row y. rowBytes may exceed three bytes a
  // pixel; the padding is skipped by the stride.
  for (int y = 0; y < height; ++y) StoreDIBRow<24>(image.get(), y, rows + size_t(y) * rowBytes, nullptr, width);
  lock.Unlock();
  return image.release();
}

// ---- device-independent bitmaps

int qvOffscreenToDIB(UCHandle &out, UCVOffscreen *image) {
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const uint32_t rowBytes = static_cast<uint32_t>(RowBytes(static_cast<uint32_t>(width), 24));
  try {
    // An image of 3 by 2 takes 40 + 2 * 12 = 64 bytes.
    out.Alloc(40 + uint32_t(height) * rowBytes);
    auto *base = static_cast<unsigned char *>(out.Lock());
    // Clearing the header also sets the fields not written below: compression 0, which is BI_RGB,
    // no colours and no stated image size.
    std::memset(base, 0, 40);
    Put32(base, 40);
    Put32(base + 4, static_cast<uint32_t>(width));
    // A positive height declares the bottom row first, which the reversed row address in the loop
    // has to match.
    Put32(base + 8, static_cast<uint32_t>(height));
    Put16(base + 12, 1);
    Put16(base + 14, 24);
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < height; ++y) {
      unsigned char *row = base + 40 + size_t(height - 1 - y) * rowBytes;
      for (int x = 0; x < width; x += UCVOffscreen::kBlockSize) {
        const int run = std::min(width - x, UCVOffscreen::kBlockSize);
        image->MoveCursor(x, y);
        const unsigned char *p = image->GetCurrentAddress();
        unsigned char *o = row + size_t(x) * 3;
        // A 24-bit block already holds blue, green, red and is copied whole. Other depths, and
        // blocks without an address, go pixel by pixel through the colour call, which takes the
        // cursor along.
        if (p && image->GetBitCount() == 24) {
          std::memcpy(o, p, size_t(run) * 3);
          continue;
        }
        for (int i = 0; i < run; ++i, o += 3) {
          const uint32_t c = image->Get24BitColor();
          // Red is the low byte of the colour but the last byte of the stored pixel, hence the
          // reversed shifts.
          o[0] = static_cast<unsigned char>(c >> 16);
          o[1] = static_cast<unsigned char>(c >> 8);
          o[2] = static_cast<unsigned char>(c);
          image->NextCursorX();
        }
      }
    }
    lock.Unlock();
    out.Unlock();
  } catch (...) {
    // The caller gets the exception with an emptied handle, not a half-filled bitmap.
    out.Free();
    throw;
  }
  return 1;
}

int qvReadDIBHeader(const unsigned char *&pos, const unsigned char *end, BITMAPINFOHEADER &header, int &core) {
  core = 0;
  if (end - pos < 4) return 0;
  // The first four bytes are the header's own length and decide its form: 12 is the short core
  // header, 40 or more the full one. Text such as "hello world" reads as a length far beyond the
  // data and is refused.
  const uint32_t size = Le32(pos);
  header = BITMAPINFOHEADER{};
  if (size == 12) {
    if (end - pos < 12) return 0;
    // The result is presented as a full header even though only 12 bytes were stored, so biSize
    // must not be used to find the palette; pos is what leads there.
    header.biSize = 40;
    header.biWidth = Le16(pos + 4);
    header.biHeight = Le16(pos + 6);
    header.biPlanes = Le16(pos + 8);
    header.biBitCount = Le16(pos + 10);
    // Tells the caller that the palette entries are three bytes long instead of four.
    core = 1;
  } else {
    if (size < 40 || static_cast<uint64_t>(end - pos) < size) return 0;
    header.biSize = size;
    header.biWidth = static_cast<LONG>(Le32(pos + 4));
    header.biHeight = static_cast<LONG>(Le32(pos + 8));
    header.biPlanes = Le16(pos + 12);
    header.biBitCount = Le16(pos + 14);
    header.biCompression = Le32(pos + 16);
    header.biSizeImage = Le32(pos + 20);
    header.biXPelsPerMeter = static_cast<LONG>(Le32(pos + 24));
    header.biYPelsPerMeter = static_cast<LONG>(Le32(pos + 28));
    header.biClrUsed = Le32(pos + 32);
    header.biClrImportant = Le32(pos + 36);
    if (header.biCompression != BI_RGB) return 0;
  }
  // The stored length is skipped, not the 40 bytes read, so a longer header of 124 bytes still
  // leads to the palette. Every refusal comes before this, leaving pos where it was.
  pos += size;
  // Widening before the negation matters for the lowest 32-bit height, whose positive counterpart
  // does not fit in 32 bits.
  const uint64_t absHeight = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
  if (header.biSizeImage == 0)
    header.biSizeImage = static_cast<DWORD>(
        std::min<uint64_t>(RowBytes(uint32_t(std::max<LONG>(header.biWidth, 0)), header.biBitCount) * absHeight, 0xFFFFFFFFu));
  // Zero colours stands for the full palette of a depth up to 8 bits. Deeper bitmaps keep 0 and
  // thus have no palette bytes to skip.
  if (header.biClrUsed == 0) {
    switch (header.biBitCount) {
      case 1: header.biClrUsed = 2; break;
      case 4: header.biClrUsed = 16; break;
      case 8: header.biClrUsed = 256; break;
      default: break;
    }
  }
  return 1;
}

UCVOffscreen *qvDIBToOffscreen(UCHandle &dib, int skipFour) {
  if (!dib.IsValid()) return nullptr;
  // Each of the early returns below leaves the handle unlocked through this object.
  HandleLock lock(dib);
  const unsigned char *pos = lock.base;
  const unsigned char *end = pos + dib.GetMemSize();
  BITMAPINFOHEADER h;
  int core = 0;
  if (!qvReadDIBHeader(pos, end, h, core)) return nullptr;
  // The lowest 32-bit height is refused because it could not be negated into a row count further
  // down.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == LONG(0x80000000u)) return nullptr;
  // A depth without rows to measure would let any size through.
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return nullptr;
  }

  // Entries past the stored ones read black.
  unsigned char palette[256][3] = {};
  const uint64_t entry = core ? 3 : 4;
  // In 64 bits, a colour count of 0xFFFFFFFF times four does not wrap round to a small number, so
  // the comparison with the bytes left catches it.
  const uint64_t paletteBytes = uint64_t(h.biClrUsed) * entry;
  if (paletteBytes > uint64_t(end - pos)) return nullptr;
  // At most 256 entries are kept, without their fourth byte, yet pos then moves past all the
  // stored ones so that the rows are found.
  for (uint32_t i = 0; i < std::min<uint32_t>(h.biClrUsed, 256); ++i) std::memcpy(palette[i], pos + i * entry, 3);
  pos += paletteBytes;
  if (skipFour && h.biBitCount == 24) {
    if (end - pos < 4) return nullptr;
    pos += 4;
  }

  const bool bottomUp = h.biHeight > 0;
  const int width = h.biWidth;
  const int height = bottomUp ? h.biHeight : -h.biHeight;
  const uint64_t rowBytes = RowBytes(uint32_t(width), h.biBitCount);
  // All rows must be present before any image is made. With width and height below 2^31 and at
  // most 32 bits a pixel, the product stays below 2^64.
  if (rowBytes * uint64_t(height) > uint64_t(end - pos)) return nullptr;

  std::unique_ptr<UCVOffscreen> image(UCVOffscreen::CreateOffscreen(24));
  image->Create(ucGetVirtualMemory(), width, height, 72.0);
  UCVOffscreenAutoLock write(image.get(), 1);
  for (int i = 0; i < height; ++i) {
    const unsigned char *row = pos + size_t(i) * rowBytes;
    // For a bottom-up bitmap of height 2, stored row 0 goes to image row 1 and stored row 1 to row
    // 0.
    const int y = bottomUp ? height - 1 - i : i;
    switch (h.biBitCount) {
      case 1: StoreDIBRow<1>(image.get(), y, row, palette, width); break;
      case 4: StoreDIBRow<4>(image.get(), y, row, palette, width); break;
      case 8: StoreDIBRow<8>(image.get(), y, row, palette, width); break;
      case 24: StoreDIBRow<24>(image.get(), y, row, palette, width); break;
      default: break;  // 16 and 32 bits keep the image as created
    }
  }
  write.Unlock();
  return image.release();
}

// ---- JPEG

void qvOffscreenToJPEG(UCHandle &out, int &size, UCVOffscreen *image, int quality) {
  // The handle may already hold data, and a failed encode has to cut it back to this length.
  const uint32_t before = out.GetMemSize();
  int done = 0;
  {
    // The inner scope ends the stream and the encoder before the handle is resized or measured.
    JTHandleCargo stream(out);
    JTEncodeVOffscreenCargo cargo(image);
    cargo.SetCreateResolution(image->GetResolution());
    JTJpegEncoderProperty property;
    property.SetQuality(quality);
    JPEGTOOL::JUJpegEncoder encoder;
    encoder.SetProperty(property);
    done = encoder.Encode(stream, cargo);
  }
  if (!done) {
    // Whatever the failed pass appended is no JPEG.
    if (before) {
      out.ReAlloc(before, 0);
    } else {
      out.Free();
    }
    // The size is set before the exception as well, to the length the handle had at the start.
    size = static_cast<int>(out.GetMemSize());
    ucThrowError(UC_ERR_FILE_FORMAT);
  }
  size = static_cast<int>(out.GetMemSize());
}

namespace {

// The encoded bytes under a temporary name first, then over the target in one step.
void WriteWhole(const UCFilePath &path, unsigned int creator, UCHandle &data, int size) {
  UCFilePath temp(path);
  // This stands outside the try because no temporary file exists yet that would need deleting.
  if (!temp.MakeTempPath("ucj", 1)) ucThrowError(ERROR_INVALID_NAME);
  try {
    UCFile file;
    file.Create(temp, creator, kJpegFileType, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
    if (size > 0) {
      HandleLock lock(data);
      file.Write(lock.base, static_cast<DWORD>(size));
    }
    // Closing comes before the replacement, so that a finished file takes the target's place and a
    // failure to close still counts as a failed write.
    file.Close();
    UCFileOperation::ReplaceFile(path, temp);
  } catch (...) {
    // Whichever step failed, the temporary file goes and the error reaches the caller.
    UCFileOperation::Delete(temp, 0);
    throw;
  }
}

}  // namespace

void qvOffscreenToJPEG(const UCFilePath &path, unsigned int creator, UCVOffscreen *image, int quality) {
  UCHandle data;
  int size = 0;
  // A failed encode leaves here by exception, before any file has been created.
  qvOffscreenToJPEG(data, size, image, quality);
  WriteWhole(path, creator, data, size);
}

void qvHBITMAPToJPEG(UCHandle &out, int &size, HBITMAP bitmap, int quality) {
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm)) ucThrowError(ERROR_INVALID_HANDLE);
  const int width = bm.bmWidth;
  const int height = bm.bmHeight;
  const uint32_t rowBytes = static_cast<uint32_t>(RowBytes(uint32_t(width), 24));
  UCHandle buffer;
  buffer.Alloc(40 + uint32_t(height) * rowBytes);
  // Declared after the buffer and so destroyed before it, which unlocks the block while it still
  // exists.
  HandleLock lock(buffer);
  auto *info = reinterpret_cast<BITMAPINFO *>(const_cast<unsigned char *>(lock.base));
  info->bmiHeader = BITMAPINFOHEADER{};
  info->bmiHeader.biSize = 40;
  info->bmiHeader.biWidth = width;
  // A negative height asks for the rows top-down, the order qvRawToOffscreen expects.
  info->bmiHeader.biHeight = -height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 24;
  info->bmiHeader.biCompression = BI_RGB;
  info->bmiHeader.biSizeImage = uint32_t(height) * rowBytes;
  {
    HDC dc = GetDC(nullptr);
    // The depth of the source is not checked: GetDIBits converts to 24 bits, so bitmaps with a
    // palette work here although qvPictToOffscreen refuses them.
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), const_cast<unsigned char *>(lock.base) + 40, info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
  }
  std::unique_ptr<UCVOffscreen> image(qvRawToOffscreen(lock.base + 40, width, height, static_cast<int>(rowBytes)));
  qvOffscreenToJPEG(out, size, image.get(), quality);
}

void qvHBITMAPToJPEG(const UCFilePath &path, unsigned int creator, HBITMAP bitmap, int quality) {
  UCHandle data;
  int size = 0;
  qvHBITMAPToJPEG(data, size, bitmap, quality);
  WriteWhole(path, creator, data, size);
}

UCVOffscreen *qvJPEGToOffscreen(UCHandle &jpeg, int, IUCAbort *abort, int *error) {
  std::unique_ptr<UCVOffscreen> image(UCVOffscreen::CreateOffscreen(24));
  int done = 0;
  int reason = 0;
  int cut = 0;
  {
    JTHandleCargo stream(jpeg);
    JTDecodeVOffscreenCargo cargo(image.get());
    JTJpegDecoderProperty property;
    JPEGTOOL::JUJpegDecoder decoder;
    decoder.SetProperty(property);
    done = decoder.Decode(stream, cargo, abort);
    // The reason and the cut mark must be taken out while the decoder is alive; it ends with this
    // scope.
    reason = decoder.GetLastError();
    cut = decoder.IsCut();
    cargo.Detach();
  }
  if (error) *error = 0;
  // A decode that reports success but leaves an empty image counts as failed, and without a reason
  // from the decoder the file-format error stands in.
  if (!done || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    if (error) *error = reason ? reason : int(UC_ERR_FILE_FORMAT);
    return nullptr;
  }
  // The picture is returned together with this code, so a caller must judge failure by the null
  // pointer and not by a nonzero error.
  if (error && cut) *error = int(ERROR_HANDLE_EOF);
  return image.release();
}

UCVOffscreen *qvJPEGToOffscreen(const UCFilePath &path, int ignored, IUCAbort *abort, int *error) {
  UCHandle data;
  {
    UCFile file;
    file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    const int64_t length = file.GetLength();
    // The block's length is a 32-bit number; a longer file would be cut by the cast below.
    if (length > 0xFFFFFFFFll) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    // An empty file is not an error here: the handle stays empty and the decoder gives the
    // verdict.
    if (length > 0) {
      data.Alloc(static_cast<DWORD>(length));
      void *p = data.Lock();
      try {
        file.Read(p, static_cast<DWORD>(length));
      } catch (...) {
        data.Unlock();
        throw;
      }
      data.Unlock();
    }
    file.Close();
  }
  return qvJPEGToOffscreen(data, ignored, abort, error);
}
