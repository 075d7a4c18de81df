// The tone layer (kind word 0x101, "qtn"): its own image is the mask through which its tone is drawn.
// It places the tone's pattern on the page (tone offset and angle point, in pixels of the layer
// resolution), may distort it through a displacement map, and keeps one set of work tables per zoom.
//
// Its class section follows the bitmap folder's: one section with the rounded points, the visible mask
// area, the distortion fields and map, the exact points and the moved angle point flag (older files end
// earlier), then the tone in its own file form.
#pragma once

#include <cstdint>
#include <functional>

#include "core/layers/qvbitmapfolderlayer.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtoneworkdata.h"

inline constexpr int QVTONE_TYPE_GRAY = QVTone::TONE_GRAY;

class QVToneLayer : public QVBitmapFolderLayer {
 public:
  // Work tables for 100, 50, 25, 12.5, 6.25 and 3.125 percent, then enlargements.
  static constexpr int kZoomTables = 7;

  QVToneLayer();
  ~QVToneLayer() override;

  int IsToneFunction() const override { return 1; }
  uint32_t GetLumoraAttribute() const override;
  void OffsetOffset(const UCPoint &delta) override;
  void SetOffscreenImage(UCVOffscreen *image) override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  void RenderThumbnail(UCVOffscreen *image, int kind) override;
  void Unload(int force, unsigned threshold) override;
  int IsUseSetting() const override { return 1; }
  int IsUseSpecialAttribute() const override { return 1; }
  void PushTemporary(UCFilePath &folder) override;
  void PopTemporary() override;
  void DeleteTemporary() override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;
  UCPoint ExtensionOffscr(UCRect rect, UCPoint move) override;
  void Convert(UCFilePath &file, int kind, UCLength *x, UCLength *y, UCLength *w, UCLength *h) override;
  void CreateMipmap() override;
  int NeedRefreshMipmap() override;

  // ---- the tone
  QVTone &GetTone() { return m_tone; }
  const QVTone &GetTone() const { return m_tone; }
  // Takes a copy of the tone and loads its images.
  void SetTone(const QVTone &tone);
  // As SetTone; fill marks rect (the whole image when null) as where the tone shows.
  virtual void SetToneAndMask(const QVTone &tone, int fill, const UCRect *rect);
  // Uses another layer's image as this layer's (not copied, not owned).
  virtual void SetMask(QVLayer *layer);
  // The layer image as a plain bitmap.
  virtual void MaskRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info);
  // Moves the pattern by a page delta; the layer stays.
  virtual void SpotOffset(const UCPoint &delta);

  int GetToneType() const override { return m_tone.GetToneType(); }
  void SetToneType(int type) override { m_tone.SetToneType(type); }
  UCVOffscreen *GetOffImage() const { return m_tone.GetOffImage(); }
  UCVOffscreen *GetMaskPattern() const { return m_tone.GetMaskPattern(); }
  int IsPatternTone() const { return m_tone.IsPatternTone(); }
  int IsMosaicTone() const { return m_tone.IsMosaicTone(); }
  uint32_t GetSpotColor() const { return m_tone.GetSpotColor(); }
  // Any of the low 24 bits set means white dots.
  void SetSpotColor(uint32_t color) { m_tone.SetSpotColor((color & 0xFFFFFFu) ? 0xFFFFFFu : 0u); }
  int GetToneSettings(QVLayerToneSettings &out) const override;
  void SetToneSettings(const QVLayerToneSettings &tone) override;
  void AssignTone(const QVLayer &other) override;

  // ---- placement
  const UCPointD &GetToneOffset() const { return m_toneOffset; }
  void SetToneOffset(const UCPointD &offset) { m_toneOffset = offset; }
  const UCPointD &GetToneAnglePoint() const { return m_anglePoint; }
  void SetToneAnglePoint(const UCPointD &point) { m_anglePoint = point; }
  int IsMovedAnglePoint() const { return m_movedAnglePoint; }
  void SetMovedAnglePoint(int moved) { m_movedAnglePoint = moved; }
  int IsVisibleMaskArea() const override { return m_visibleMaskArea; }
  void SetVisibleMaskArea(int on) override { m_visibleMaskArea = on; }
  int IsMoving() const { return m_moving; }
  void SetMoving(int on) { m_moving = on; }
  int IsSystemChangeAnglePointToneType() const;
  int IsUserMovableAnglePointToneType() const;
  // Moves the pivot to point, keeping the rotated screen where it is; 0 when nothing changed.
  int ChangeToneAnglePoint(const UCPointD &point);
  // The pivot to the centre of the painted extent.
  int ResetToneAnglePoint();

  // ---- distortion
  QVDistortionOffscreen *GetDistortionOffscreen() const { return m_distortion; }
  // Takes ownership; the old map is deleted.
  void SetDistortionOffscreen(QVDistortionOffscreen *map);
  int IsDistortion() const { return m_distortionOn; }
  // Switching on makes an empty map of the layer's size when there is none; off with drop deletes it.
  void SetEnableDistortion(int on, int drop);
  int IsDistortSpot() const { return m_distortSpot; }
  void SetDistortSpot(int on) { m_distortSpot = on; }

  // ---- work tables and images
  void DisposeWorkData() override;
  QVToneWorkData &GetWorkData(int index) { return m_work[index]; }
  // Gradation table of the density look-up, at 100 percent and the layer resolution.
  void MakeGradationTable();
  // The colour form: count nodes, ease softening the first and last stretch.
  void MakeGradationTable(const QVTone::MULTI_GRAD_NODE_PARAM *nodes, int count, int ease);
  // Density 0..4096 of a gradation tone at a layer pixel; only between lock and unlock.
  void GetPointDensityLock();
  int GetPointDensity(int x, int y);
  void GetPointDensityUnlock();
  // Locks the first existing block of the image for writing once, so that edits find it writable.
  void SetEditOffscreen();
  // An 8-bit image of the same size in place of one of another depth; the tone becomes its gray tone.
  void CreateGrayTone() override;
  // Drops mask blocks in which an image tone draws nothing.
  void ImageToneOptimize();

 protected:
  // Draws one screen request (at once or queued), answering as QVToneDraw::Draw.
  using ScreenDraw = std::function<int(QVTone::_DRAWPARAM &, QVToneWorkData *, int)>;
  void RenderX00(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int bilevel,
                 const ScreenDraw &draw);
  void RenderXXX(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int bilevel,
                 const ScreenDraw &draw);

 private:
  // The drawing record common to the render paths.
  QVTone::_DRAWPARAM BaseParam(UCVOffscreen *target, const _RENDERLAYERINFO &info, int bilevel) const;
  // Output settings applied to layer and tone; 0 when the layer is not output at all.
  int ApplyOutput(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, int &bilevel,
                  int &grayRequest);
  void PaintMaskFallback(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info);
  void PaintMaskArea(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info, uint32_t colour,
                     int transparency);
  UCPoint LayerPixelOffset(const _RENDERLAYERINFO &info) const;
  void AttachGrayImage();
  void CopyDistortionInto(QVToneLayer &copy, const UCPoint &shift) const;

  QVTone m_tone;
  QVToneWorkData m_work[kZoomTables];
  UCPointD m_toneOffset;
  UCPointD m_anglePoint;
  int32_t m_movedAnglePoint = 0;
  int32_t m_visibleMaskArea = 0;
  int32_t m_moving = 0;
  QVDistortionOffscreen *m_distortion = nullptr;
  int32_t m_distortionOn = 0;
  int32_t m_distortSpot = 0;
  QVToneWorkData m_pointDensity;
};
