// The filter kit's rasters: a view over rows of pixels, the form that owns its pixels, the copy of a
// whole host offscreen into memory, one 256 x 256 block of a host offscreen with a byte-cursor working
// image, and the halftone screen that makes dot masks. Rows run top to bottom; 1- and 2-bit pixels are
// packed most significant bits first.
#pragma once

#include <cstdint>
#include <memory>

#include "core/plugins/qvfpfilterrecord.h"
#include "core/plugins/qvfpmemory.h"

class QVFPRaster {
 public:
  QVFPRaster() = default;
  QVFPRaster(const QVFPRaster &) = default;
  QVFPRaster &operator=(const QVFPRaster &) = default;
  virtual ~QVFPRaster() = default;

  void SetRaster(unsigned char *data, int32_t width, int32_t height, int32_t pitch, int32_t bits);
  unsigned char *GetOrigin() const { return m_data; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetPitch() const { return m_pitch; }
  int32_t GetBitCount() const { return m_bits; }
  int IsEmpty() const { return m_data == nullptr; }
  unsigned char *GetLine(int32_t y) const { return m_data + static_cast<intptr_t>(y) * m_pitch; }
  unsigned char *GetLine(int32_t x, int32_t y) const { return GetLine(y) + static_cast<intptr_t>(x) * m_bits / 8; }
  unsigned char Get1BitColor(int32_t x, int32_t y) const { return (GetLine(y)[x / 8] >> (7 - x % 8)) & 1; }
  unsigned char Get2BitColor(int32_t x, int32_t y) const { return (GetLine(y)[x / 4] >> (6 - 2 * (x % 4))) & 3; }
  unsigned char Get8BitColor(int32_t x, int32_t y) const { return GetLine(y)[x]; }
  uint32_t Get32BitColor(int32_t x, int32_t y) const;
  // 1, 2 and 8 bits: 0; 24 bits: 255; 32 bits: 0x00FFFFFF, leaving the bytes past each row's pixels.
  void Clear();
  // Rows of the source's bytes at (x, y); depths are not converted.
  void Copy(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width, int32_t height);
  // A 1- or 2-bit source as one byte per pixel (0/1, 0-3); other depths do nothing.
  void ExpandBit(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width,
                 int32_t height);
  // The reverse: this raster is 1 or 2 bits, the source one byte per pixel.
  void CompressBit(int32_t x, int32_t y, const QVFPRaster &source, int32_t sx, int32_t sy, int32_t width,
                   int32_t height);

  static void Expand1Bit(unsigned char *destination, const unsigned char *source, int32_t bytes);
  static void Expand2Bit(unsigned char *destination, const unsigned char *source, int32_t bytes);
  static void Compress1Bit(unsigned char *destination, const unsigned char *source, int32_t destinationBytes);
  static void Compress2Bit(unsigned char *destination, const unsigned char *source, int32_t destinationBytes);
  // Builds the expansion tables; every kit raster call does it as needed.
  static void Init();

 private:
  unsigned char *m_data = nullptr;
  int32_t m_pitch = 0;
  int32_t m_bits = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class QVFPRasterImage : public QVFPRaster {
 public:
  QVFPRasterImage() = default;
  QVFPRasterImage(const QVFPRasterImage &other);
  QVFPRasterImage &operator=(const QVFPRasterImage &other);
  // Pitch: whole bytes rounded up to a multiple of 4; nothing allocated for an empty size.
  void SetSize(int32_t width, int32_t height, int32_t bits);

 private:
  QVFPMemory m_pixels;
};

class QVFPOffscreenImage : public QVFPRasterImage {
 public:
  // The whole offscreen, in whole blocks; below 8 bits expanded to a byte a pixel when asked.
  // Blocks without memory stay cleared.
  void Create(QVFPOffscreen &offscreen, int expand);
};

// One block of a host offscreen, locked for its life; the raster is the block's own memory.
class QVFPBlock : public QVFPRaster {
 public:
  QVFPBlock(QVFPOffscreen &offscreen, int32_t index, int write);
  ~QVFPBlock() override;
  QVFPBlock(const QVFPBlock &) = delete;
  QVFPBlock &operator=(const QVFPBlock &) = delete;
  int IsBlock() const { return !IsEmpty(); }
  const RECT &GetBlockRect() const { return m_rect; }

 private:
  QVFPOffscreen &m_offscreen;
  int32_t m_previousMode = 0;
  RECT m_rect{0, 0, 0, 0};
};

// A block as at least 8 bits a pixel with a byte cursor: deeper blocks are worked on in place, 1- and
// 2-bit ones in a work buffer that GetBlock writes back.
class QVFPBlockImage : public QVFPRaster {
 public:
  QVFPBlockImage() = default;
  QVFPBlockImage(const QVFPBlockImage &other);
  QVFPBlockImage &operator=(const QVFPBlockImage &other);

  void SetBlock(const QVFPBlock &block, const RECT &filter, int expand);
  void GetBlock(QVFPBlock &block) const;
  const RECT &GetFilterRect() const { return m_filter; }
  int32_t GetBlockBitCount() const { return m_blockBits; }
  void NextX() { m_cursor += m_bytesPerPixel; }
  void NextY() {
    m_row += m_cursorPitch;
    m_cursor = m_row;
  }
  unsigned char GetBYTE() const { return *m_cursor; }
  uint32_t GetDWORD() const;
  void SetBYTE(unsigned char value) { *m_cursor = value; }
  void SetDWORD(uint32_t value);
  unsigned char GetBYTENext() { return *m_cursor++; }
  void SetBYTENext(unsigned char value) { *m_cursor++ = value; }

 private:
  void Rebase(const QVFPBlockImage &other);

  QVFPMemory m_work;
  RECT m_filter{0, 0, 0, 0};
  unsigned char *m_row = nullptr;
  unsigned char *m_cursor = nullptr;
  int32_t m_cursorPitch = 0;
  int32_t m_bytesPerPixel = 0;
  int32_t m_blockBits = 0;
};

enum EHalfToneSelType : int32_t {
  HALFTONE_ROUND_DOT = 17,
  HALFTONE_LINE = 18,
  HALFTONE_SQUARE_DOT = 19,
};

// A halftone screen: for a resolution, a ruling and an angle, the level at which each pixel joins its
// dot (low values first). Copies share the screen table.
class QVFPHalfToneSel {
 public:
  QVFPHalfToneSel() = default;
  QVFPHalfToneSel(const QVFPHalfToneSel &) = default;
  QVFPHalfToneSel &operator=(const QVFPHalfToneSel &) = default;
  virtual ~QVFPHalfToneSel() = default;

  // Rebuilds the table only when a value changed.
  void SetParam(int32_t type, double resolution, double ruling, double angle);
  // height rows of width mask bytes at (x, y) of the image; zeros before any SetParam.
  void GetMask(unsigned char *buffer, int32_t pitch, int32_t x, int32_t y, int32_t width, int32_t height) const;
  // How many times the table was built, for tests.
  int32_t GetBuildCount() const;

  struct Screen;

 private:
  std::shared_ptr<Screen> m_screen;
  int32_t m_type = HALFTONE_ROUND_DOT;
  double m_resolution = 0;
  double m_ruling = 0;
  double m_angle = 0;
};
