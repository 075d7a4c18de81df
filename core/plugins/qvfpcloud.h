// A seeded fractal cloud texture: a periodic 1024 x 1024 grid grown by midpoint displacement, sampled
// turned by 45 degrees with bicubic interpolation (one cell per pixel at 75 dpi), and a halftone dot
// pattern on layers below 8 bits; and the filterings that paste such a texture into a layer.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpfiltering.h"
#include "core/plugins/qvfpraster.h"
#include "core/plugins/qvfptools.h"

class QVFPCloud {
 public:
  QVFPCloud() = default;
  QVFPCloud(const QVFPCloud &) = default;
  QVFPCloud &operator=(const QVFPCloud &) = default;
  virtual ~QVFPCloud() = default;

  void SetFilterImageInfo(const SFilterImageInfo &info);
  // 0 when unchanged.
  int SetRandomSeed(int32_t seed);
  int32_t GetRandomSeed() const { return m_seed; }
  // An 8-bit raster whose first row is the rectangle's top; 0/1 dots on layers below 8 bits.
  void GetImage(QVFPRaster &raster, const RECT &rect);
  const unsigned char *GetColorTable(int32_t fore, int32_t back);

 protected:
  void Cloud();
  void SetCloud(int32_t x, int32_t y, double value) { m_grid[((y & 1023) << 10) | (x & 1023)] = value; }
  double GetCloud(int32_t x, int32_t y) const { return m_grid[((y & 1023) << 10) | (x & 1023)]; }

 private:
  int m_infoChanged = 1;
  SFilterImageInfo m_info{};
  QVFPBitColorTable m_table;
  int m_regenerate = 1;
  int32_t m_seed = 0;
  QVFPRasterImage m_work;
  QVFPHalfToneSel m_halftone;
  QVFPTMemory<double> m_grid;
};

// One block: every pixel (only where the mask byte is set, with a mask) from texture value s through
// the colour table; on 32-bit layers over existing drawing the texture goes under it.
void QVFPPasteBlock(QVFPBlockImage &destination, QVFPBlockImage *mask, const QVFPRaster &texture,
                    const unsigned char *table, int32_t layerBits, int layerClear);

template <class T>
class QVFPPasteFiltering : public QVFPFiltering {
 public:
  explicit QVFPPasteFiltering(int32_t value) : QVFPFiltering(value) { m_paste.SetFilterImageInfo(GetImageInfo()); }
  ~QVFPPasteFiltering() override = default;
  void DoFilterNoMask(QVFPBlockImage &destination) override { Paste(destination, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &destination, QVFPBlockImage &mask) override { Paste(destination, &mask); }
  T &GetPaste() { return m_paste; }

 private:
  void Paste(QVFPBlockImage &destination, QVFPBlockImage *mask) {
    const RECT &r = destination.GetFilterRect();
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (m_texture.GetWidth() < destination.GetWidth() || m_texture.GetHeight() < destination.GetHeight())
      m_texture.SetSize(std::max(destination.GetWidth(), w), std::max(destination.GetHeight(), h), 8);
    m_paste.GetImage(m_texture, r);
    QVFPPasteBlock(destination, mask, m_texture, m_paste.GetColorTable(GetForeColor(), GetBackColor()),
                   GetImageInfo().bitCount, IsLayerClear());
  }

  T m_paste;
  QVFPRasterImage m_texture;
};

class QVFPCloudFiltering : public QVFPPasteFiltering<QVFPCloud> {
 public:
  static constexpr uint32_t kHeaderId = 20190;
  explicit QVFPCloudFiltering(int32_t value);
  ~QVFPCloudFiltering() override = default;
  void GetMinMax(QVFPParam &block) override;
  void GetParam(QVFPParam &block) override;
  void SetFixedParam(int32_t id, int32_t value) override;
  int IsPosition() override { return 1; }
  using QVFPFiltering::SetParam;
  virtual void SetParam(const QVFPParam &block);
};
