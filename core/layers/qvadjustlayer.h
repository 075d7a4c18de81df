// The adjustment layer (kind 0x20000001, "alf"): its 8-bit image is a strength mask, and where it and the
// opacity give strength and something is drawn below, each channel of the drawn pixel goes through a
// look-up table and is mixed back. The destination's coverage never changes. The tables are made the
// reversing tables before every render.
//
// Its class section follows the raster layer's: int32 mode, int32 table length, then that many bytes of
// each of the three tables (red, green, blue). Tables hold 256 entries; longer stored tables are read to
// 256 and the rest skipped.
#pragma once

#include <cstdint>

#include "common/color/uclookuptable.h"
#include "core/layers/qvbitmaplayer.h"

class QVAdjustmentLayer : public QVBitmapLayer {
 public:
  QVAdjustmentLayer();
  ~QVAdjustmentLayer() override;

  // A new layer acts on its whole area: every mask pixel 255.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override { RenderAdd(dst, view, info); }
  // A damaged or negative table length raises 0x2001000B and leaves the layer as it was.
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  void RenderAdd(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info);
  void SetLookUpTable_Reversing();
  // Every mode ends in the reversing tables.
  void SetLookUpTableMaster(int) { SetLookUpTable_Reversing(); }

  int32_t GetAdjustMode() const { return m_adjustMode; }
  void SetAdjustMode(int32_t mode) { m_adjustMode = mode; }
  int32_t GetTableLength() const { return m_tableLength; }
  // 0 red, 1 green, 2 blue.
  const UCLookUpTable &GetTable(int channel) const { return m_tables[channel]; }
  UCLookUpTable &GetTable(int channel) { return m_tables[channel]; }

 protected:
  void RenderRoute(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothable) override;
  // A mask is reduced as it is: drawn through the adjustment's own road it would leave an empty copy.
  void CreateMipmap() override;
  virtual void Render100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void Render050(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void Render025(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void Render012_5(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void Render006_25(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void Render003_125(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  virtual void RenderX00(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int zoom);

  void RenderRGBX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom,
                               int32_t flag) override;
  void RenderRGB100_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderRGB050_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderRGB025_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                               int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderRGB012_5_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                 int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderRGB006_25_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                  int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderRGB003_125_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                   int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAYX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom,
                                int32_t flag) override;
  void RenderGRAY100_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAY050_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAY025_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAY012_5_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                  int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAY006_25_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                   int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;
  void RenderGRAY003_125_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                    int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag) override;

 private:
  // The 1:1 and reduced block loops: only 8-bit masks, only where the target has a block.
  void RenderMaskBlocks(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int k);
  const unsigned char *Table(int channel) const { return m_tables[channel].Get32BitTable(); }

  int32_t m_adjustMode = 0;
  int32_t m_tableLength = 256;
  UCLookUpTable m_tables[3];
};
