// The stroke preview: while a tool draws on a layer, its stroke goes into temporary line layers (one
// per symmetric copy) and the page shows the layer as if the stroke were part of it, merged into an
// image built from the layer's own, optionally limited to the selection through a masked layer. One
// manager serves every page, on the user-interface thread only.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVBitmapLayer;
class QVLayer;
class QVPageView;
class QVVectorV4Layer;
class UCVOffscreen;
struct _RENDERLAYERINFO;

class QVDummyLayerManager {
 public:
  static constexpr int kMaxLineLayers = 12;

  QVDummyLayerManager() = default;
  // Copies take the plain settings only: never the owned layers and images.
  QVDummyLayerManager(const QVDummyLayerManager &other);
  QVDummyLayerManager &operator=(const QVDummyLayerManager &other);
  virtual ~QVDummyLayerManager();

  int GetRenderType() const { return m_renderType; }
  int IsShowLine() const { return m_showLine; }
  void SetShowLine(int on) { m_showLine = on; }
  // Whether a layer is being drawn on.
  int HasDummyLayer() const { return m_sourceLayer != nullptr; }
  QVLayer *GetSourceLayer() const { return m_sourceLayer; }
  QVVectorV4Layer *GetLineLayer(int index) const;
  int GetLineLayerCount() const { return m_lineLayerCount; }
  UCVOffscreen *GetMergedOffscreen() const { return m_mergedOffscreen; }
  UCVOffscreen *GetSecondOffscreen() const { return m_secondOffscreen; }
  QVBitmapLayer *GetMaskedLayer() const;
  int IsUseSelectArea() const { return m_useSelectArea; }
  void UnsetSelectArea() { m_useSelectArea = 0; }
  void UnsetDummyLayer();

  // Prepares count line layers (0-12; any other count is refused and changes nothing) of bitCount bits
  // for the layer, reusing what fits.
  void SetCurrentLayer(QVLayer *layer, int count, int bitCount, int renderType, int showLine);
  // The mask (1 or 8 bits) is not owned; origin is its pixel (0, 0) in the layer's image.
  void SetSelectArea(UCVOffscreen *mask, const UCPoint &origin, const UCRect &rect);
  // Colour in the low three bytes, density in the top one.
  void SetDrawColor(uint32_t colour) { m_drawColor = colour; }
  uint32_t GetDrawColor() const { return m_drawColor; }
  void Colorize(int on);
  void SetMainColor(uint32_t colour);

  // Line layer index's image limited by the selection, into the masked layer's image over rect.
  void MaskOffscreen(const UCRect &rect, int index);
  // A render type of 0 or above replaces the manager's for the call.
  void MergeOffscreen(UCVOffscreen *base, const UCRect &rect, int renderType, int index, int keepAlpha);
  void MergeOffscreenAllSymmetry(UCVOffscreen *base, const UCRect &rect, int renderType);
  void RenderAlone(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info);
  // Drops the temporary images; with deleteData the line layers' strokes too.
  void EndDraw(int deleteData);

 protected:
  void MergeOffscreenMain(UCVOffscreen *base, UCVOffscreen *stroke, UCVOffscreen *out, const UCRect &rect,
                          int keepAlpha);

 private:
  void ReplaceMerged(int bitCount, int width, int height, double resolution);
  void MaskBlocks(UCVOffscreen *source, UCVOffscreen *dest, const UCRect &r);

  int m_renderType = 0;
  int m_showLine = 0;
  uint32_t m_drawColor = 0;
  QVLayer *m_lineLayers[kMaxLineLayers] = {};
  QVLayer *m_sourceLayer = nullptr;
  UCVOffscreen *m_mergedOffscreen = nullptr;
  UCVOffscreen *m_secondOffscreen = nullptr;
  int m_useSelectArea = 0;
  UCVOffscreen *m_selectAreaImage = nullptr;
  UCPoint m_selectAreaOrigin{0, 0};
  UCRect m_selectAreaRect;
  QVLayer *m_maskedLayer = nullptr;
  int m_lineLayerCount = 0;
};
