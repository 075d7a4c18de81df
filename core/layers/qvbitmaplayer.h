// The raster layer (kind word 1, "qbt"): a layer whose pixels live in one tiled image, and the base of
// most other kinds. It may carry a page filter and the settings of one filter plug-in, and a panel
// frame area that limits where it is drawn.
//
// Its class section: the filter type, the filter's data, a nested section with the plug-in, the filter
// offset, then the frame area. Older, shorter sections read with defaults for the missing tail.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uchandle.h"
#include "core/layers/qvlayer.h"

class QVColorLUT;
struct _QVLRENDERPARAM;
class QVFilter;
class QVLPIModule;

class UCVOffscreenBlockPins;

class QVBitmapLayer : public QVLayer {
 public:
  QVBitmapLayer();
  ~QVBitmapLayer() override;

  // ---- added virtual operations
  virtual QVColorLUT *GetColorLUT() const { return nullptr; }
  virtual void SetColorLUT(QVColorLUT *) {}
  virtual void ClearFilterOffset() { m_filterOffset = UCPoint(0, 0); }
  virtual void SetFilterOffset(const UCPoint &offset) { m_filterOffset = offset; }
  virtual void ReadSelfMain(UCArchive &ar);
  virtual void WriteSelfMain(UCArchive &ar);

  // ---- overrides of the layer
  int IsGradationLayer() const override { return GetBitCount() >= 8 && !GetColorLUT(); }
  int IsUseSetting() const override { return m_lpiModule != nullptr; }
  int IsUseSpecialAttribute() const override { return 1; }
  // An empty image of width x height pixels at the resolution; no block is allocated yet.
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  UCRect GetFrameArea() const override { return m_frameArea; }
  // A copy for the page, which may have other resolutions: a layer of another resolution has its
  // frame area and filter offset carried over to the copy's resolution and offset. Conversions of the
  // pixels to another resolution are the resolution converter's.
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  // This layer's filter and plug-in become copies of the source's; the filter offset stays.
  void CopyFilter(const QVBitmapLayer &source);

  // ---- editing (qvbitmaplayeredit.cpp, qvbitmaplayerlegacy.cpp)
  // Attaches an image that the layer does not own.
  virtual void CreateTemporary(UCVOffscreen *image);
  // Grows the image over rect (image pixels) and moves the layer (offset units); answers the image's
  // origin shift.
  virtual UCPoint ExtensionOffscr(UCRect rect, UCPoint move);
  // Frees empty blocks; with trimEdges also empty edge rows and columns of blocks.
  virtual void Optimize(int trimEdges);
  // Re-bases a moved layer onto a page-sized image at offset 0, 0; 1 when done.
  virtual int OffsetOptimize();
  // Draws a legacy layer-image file of the kind (1, 2 or 5) at x, y; damaged files raise 0x2001000B.
  virtual void Convert(UCFilePath &file, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h);
  // The same from an archive opened on the file's bytes.
  void ConvertLegacyImage(UCArchive &ar, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h);
  void ConvertNameLayer(UCFilePath &file, int leftHalf);
  void ConvertLegacyNameImage(UCArchive &ar, int leftHalf);
  void OffsetOffset(const UCPoint &move) override;
  int SearchAlpha(UCPoint *polygon, int count) override;
  int SearchPixel(UCPoint *polygon, int count) override;
  // The drawn extent in page pixels (the image's own GetExtentRect answers image pixels).
  void GetExtentRect(RECT &out) override;
  // Grows the seed (page pixels) until it meets ink: gray <= threshold, or > -threshold when negative.
  int GetInscribedRect(UCRect &rect, int threshold) override;
  int AllocateRect(const UCRect &rect, UCPoint *shift) override;
  void CutOuterArea(UCRect rect) override;
  uint64_t GetUsedMemory(int flag) const override;
  void CalcExtentOff(RECT *unused);
  // 1: pure white becomes transparent; other non-zero modes: the gray becomes the coverage.
  void WhiteToTransparent(uint32_t mode);
  // Offsets are in layer image pixels.
  void CreateCopyOffscrSameDPI(UCVOffscreen *mask, UCVOffscreen *dst, const RECT &rect, const POINT &offset);
  void CreateCopyOffscrDiffDPI(UCVOffscreen *mask, UCVOffscreen *dst, const RECT &rect, const POINT &offset);
  void ClearOffscrSameDPI(UCVOffscreen *mask, const RECT &rect, const POINT &offset);
  void ClearOffscrDiffDPI(UCVOffscreen *mask, const RECT &rect, const POINT &offset);
  // Un-composites partly covered pixels from white.
  static void BlockRevisionImageColor(UCVOffscreen *image, UCRect block);
  static void RevisionImageColor(UCVOffscreen *image);
  // 32-, 24-, 16- or 8-bit pixels into a 1-, 2- or 8-bit image of the same geometry.
  static void BlockReduceImageColor(UCVOffscreen *dst, UCVOffscreen *src, UCRect block, int dither);
  // As BlockReduceImageColor on a block both pin sets hold: safe on several threads, one block each.
  static void BlockReduceImageColor(UCVOffscreenBlockPins &dst, UCVOffscreen *dstImage, const UCVOffscreenBlockPins &src,
                                    UCVOffscreen *srcImage, UCRect block, int dither);
  static void ReduceImageColor(UCVOffscreen *dst, UCVOffscreen *src, int dither);
  // What ReduceImageColor makes of one pixel at (x, y) for one or two bits: 0 clear, 2 white, 3 black.
  static int ReducedPixelCode(int r, int g, int b, int a, int x, int y, int bits, int dither);

  // ---- filters (qvbitmaplayerfilter.cpp)
  // Detaches filter and plug-in; the filter is deleted only with deleteFilter.
  void ClearFilter(int deleteFilter);
  // The layer owns the filter from now on.
  void SetFilter(QVFilter *filter);
  void SetLPIFilter(QVLPIModule *module);
  // The layer takes over the block of settings; the caller's handle no longer frees it.
  void SetLPIFilter(QVLPIModule *module, UCHandle &settings);
  void SetLPISettingParam(UCHandle &settings);

 protected:
  // One enlarged pixel of n x n from its 3 x 3 neighbours, with the corners smoothed by the masks.
  void PixelRevision(BYTE *neighbours, BYTE *out, int n, BYTE *cornerMask, BYTE *edgeMask);
  void TakeImageGeometry();
  // A new image placed at imageOffset, its extent the whole layer; when it cannot be made, the old image
  // stays.
  void ReplaceImage(int width, int height, int bitCount, double resolution, const UCString &name,
                    const UCPoint &imageOffset);

 public:

  // ---- accessors
  int IsValidFilter() const { return m_filter != nullptr; }
  QVFilter *GetFilter() const { return m_filter; }
  QVLPIModule *GetLPIModule() const { return m_lpiModule; }
  UCHandle &GetLPISettingParam() { return m_lpiSettingParam; }
  UCPoint GetFilterOffset() const { return m_filterOffset; }
  void SetFrameArea(const UCRect &area) { m_frameArea = area; }
  void ClearFrameArea() { m_frameArea.SetRectEmpty(); }
  int GetOffsetOnlyMove() const { return m_offsetOnlyMove; }
  void SetOffsetOnlyMove(int on) { m_offsetOnlyMove = on; }

 protected:
  void CreateMipmap() override;
  int NeedRefreshMipmap() override;

  void readQVParameter(UCArchive &ar);
  void writeQVParameter(UCArchive &ar);
  void readLumoraParameter(UCArchive &ar);
  void writeLumoraParameter(UCArchive &ar);
  // Frees what the layer owns beside its image.
  void ReleaseFilter();

  // ---- rendering (qvbitmaplayerrender.cpp: the block road; qvbitmaplayerresample.cpp: pixel paths)
 public:
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override;
  // Shows the stroke being drawn merged into this layer's image.
  void RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *dst, QVPageView *view,
                       const _RENDERLAYERINFO &info) override;
  // The outline of the frame area (or the render clip area) on the display bitmap.
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  // The plain road: no reduced copies, no smoothing, 16- and 32-bit destinations only.
  virtual void LayerRender(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info);
  void RenderThumbnail(UCVOffscreen *thumbnail, int) override;
  // Narrows the record's target by the render clip area and the frame area; 0 when nothing is left.
  int ClipArea(_RENDERLAYERINFO &info, double dstResolution);
  // The rectangle of the layer image (source pixels) under the record's target.
  void CalcOffsetRenderArea(UCVOffscreen *dst, const _RENDERLAYERINFO &info, UCRect &out);
  void MakeRenderParam(_QVLRENDERPARAM *param);
  void Render100For32Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  // Draws the source pixel beneath the destination pixel (4 bytes each, coverage last).
  static void RenderPixelColorAlphaLower(unsigned char *dst, const unsigned char *src);

 protected:
  // Colour words for the source depth: up to 8 bits one or two, 16 to 23 bits a 256-word ramp.
  void PrepareRenderColor(int bitCount, uint32_t *out);
  // Where the layer's pixel (0, 0) lies from the destination's origin, in pixels of the resolution.
  UCPoint RenderOffset(double resolution, const _RENDERLAYERINFO &info) const;
  void Render100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render050(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render025(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render012_5(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render006_25(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render003_125(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderX00(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int zoom);
  struct KernelInputs;
  // The reductions by k = 2 .. 32 share one loop.
  void RenderReduced(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int k);
  // The 8-bit caller of a step: k 1 at 100 %, else the reduction by k = 2 .. 32.
  void Call8BitCaller(bool rgb, int k, int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                      int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  // 8-bit sources reach the kernels through these, so that kinds may draw them their own way.
  virtual void RenderRGBX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom, int32_t flag);
  virtual void RenderRGB100_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderRGB050_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderRGB025_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                       int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderRGB012_5_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                         const unsigned char *src, int32_t dstStride, int32_t srcStride, uint32_t color,
                                         int32_t flag);
  virtual void RenderRGB006_25_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                          const unsigned char *src, int32_t dstStride, int32_t srcStride,
                                          uint32_t color, int32_t flag);
  virtual void RenderRGB003_125_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                           const unsigned char *src, int32_t dstStride, int32_t srcStride,
                                           uint32_t color, int32_t flag);
  virtual void RenderGRAYX00_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t zoom,
                                        int32_t flag);
  virtual void RenderGRAY100_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderGRAY050_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderGRAY025_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst, const unsigned char *src,
                                        int32_t dstStride, int32_t srcStride, uint32_t color, int32_t flag);
  virtual void RenderGRAY012_5_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                          const unsigned char *src, int32_t dstStride, int32_t srcStride,
                                          uint32_t color, int32_t flag);
  virtual void RenderGRAY006_25_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                           const unsigned char *src, int32_t dstStride, int32_t srcStride,
                                           uint32_t color, int32_t flag);
  virtual void RenderGRAY003_125_8bitCaller(int32_t opacity, const RECT *rect, unsigned char *dst,
                                            const unsigned char *src, int32_t dstStride, int32_t srcStride,
                                            uint32_t color, int32_t flag);
  // Pixel by pixel, for other scales and low-depth destinations.
  void RenderXXXFor1Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderXXXFor2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderXXXFor8Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderXXXFor32Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderXXXFor2BitTo2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void RenderXXXFor2BitSP(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render100For1Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render100For2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render100For8Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render100_To1bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  void Render100_To8bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info);
  // The last step of Render, once the source is chosen; smoothable: the smoothed enlargement may serve,
  // but for the opacity, which only this class asks.
  virtual void RenderRoute(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothable);
  // The path by destination depth, scale step and source depth.
  void RenderDispatch(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothing);
  // The any-scale path by the source's own depth (a reduced copy may be deeper than the layer).
  void RenderAnyScale(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothing);

  // ---- merging and resolution conversion (qvlayermerge.cpp)
 public:
  // Renders one layer into dst with its settings forced for the merge and given back afterwards.
  static void LayerMergeMain(UCVOffscreen *dst, QVLayer *layer, RECT *rect, int originX, int originY, int forOutput,
                             int outputKind, int forceVisible);
  // Renders one block of the array into dst, through a white 16- or 32-bit working image for other depths:
  // work when given (from NewLayerMergeWork, kept by the caller across blocks), else one made for the block.
  // A 16- or 32-bit dst is drawn in place unless work is given and the block has no storage yet.
  static void LayerMergeCore(UCVOffscreen *dst, QVLayerArray *layers, UCPoint origin, UCRect block, uint32_t flags,
                             int noRevision, int dither, UCVOffscreen *work = nullptr);
  static void LayerMergeCore(QVBitmapLayer *dst, QVLayerArray *layers, UCPoint origin, UCRect block, int noRevision,
                             int dither, UCVOffscreen *work = nullptr);
  // The working image of a merge into dst, owned by the caller.
  static UCVOffscreen *NewLayerMergeWork(const UCVOffscreen *dst);
  // After a block: gives back the working block of the block before it and answers this block's, to pass
  // as previous next time (-1 at first).
  static int LayerMergeWorkDone(UCVOffscreen *work, int previous, const tagRECT &block);
  // Pixels at the resolution; with clip the visible layers' extent on a 32-pixel grid, else at least the page.
  static UCRect LayerMergeExtent(QVPageDocument *doc, QVLayerPtrArray &layers, double resolution, int clip);
  // A new image owned by the caller, its offset the extent's top-left.
  static UCVOffscreen *LayerMerge(QVPageDocument *doc, QVLayerPtrArray &layers, int bitCount, double resolution,
                                  int clip, int noRevision, int dither);
  // The sources drawn into a new image of this layer covering the page; on failure the layer has none.
  void LayerResolutionConvert(QVLayer **layers, int count, int bitCount, double resolution, UCString name,
                              int forceVisible) override;
  virtual int CreateWandMap(QVLayer **layers, int count, int bitCount, double resolution, UCString name,
                            int forceVisible);
  // 0 instead of an error.
  virtual int CreateWandMap(QVLayerPtrArray layers, int bitCount, double resolution, UCString name, int forceVisible);

 protected:
  QVFilter *m_filter = nullptr;
  QVLPIModule *m_lpiModule = nullptr;  // not owned
  UCHandle m_lpiSettingParam;
  UCPoint m_filterOffset;
  UCRect m_frameArea;
  int32_t m_offsetOnlyMove = 0;
};
