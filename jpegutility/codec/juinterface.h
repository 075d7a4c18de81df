// What the codecs see of compressed data and of pixels: a byte stream and an image handed out one
// scanline at a time, so that they stay free of the system's storage types.
#pragma once

#include <cstdint>

namespace JPEGTOOL {

class JUStreamInterface {
 public:
  JUStreamInterface() = default;
  JUStreamInterface(const JUStreamInterface &) {}
  JUStreamInterface &operator=(const JUStreamInterface &) { return *this; }
  virtual ~JUStreamInterface() = default;

  // The number of bytes delivered; 0 at the end.
  virtual uint32_t Read(void *buffer, uint32_t size) = 0;
  // The number of bytes taken.
  virtual uint32_t Write(const void *data, uint32_t size) = 0;
  // origin 0 from the start, 1 from the current position; the new read position.
  virtual uint32_t Seek(uint32_t offset, uint32_t origin) = 0;
  // The bytes a read stream holds in all, so that a decoder can weigh the size a header declares
  // against them; UNKNOWN_LENGTH when the stream cannot tell.
  static constexpr uint64_t UNKNOWN_LENGTH = UINT64_MAX;
  virtual uint64_t GetLength() const { return UNKNOWN_LENGTH; }
};

class JUOffscreenInterface {
 public:
  JUOffscreenInterface() = default;
  JUOffscreenInterface(const JUOffscreenInterface &) {}
  JUOffscreenInterface &operator=(const JUOffscreenInterface &) { return *this; }
  virtual ~JUOffscreenInterface() = default;

  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
  // 8: one gray sample a pixel; 24: R, G, B.
  virtual int GetBitCount() const = 0;
  virtual void Create(uint32_t width, uint32_t height, int bitCount) = 0;
  virtual void Destroy() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // One row in JPEG sample order; a decode target stores it on UnlockScanline.
  virtual unsigned char *LockScanline(uint32_t row) = 0;
  virtual void UnlockScanline(uint32_t row) = 0;
};

}  // namespace JPEGTOOL
