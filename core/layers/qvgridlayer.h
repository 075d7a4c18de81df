// The grid layer (kind word 0x800, "qgr"): main lines at a spacing from an origin (the layer offset's
// two lengths) with sub-lines between them. It keeps no pixels: the screen draws straight into the view's
// display bitmap; output first builds a 2-bit code image (3 main line, 2 sub-line) that Render paints.
#pragma once

#include "common/length/uclength.h"
#include "core/layers/qvlayer.h"

class QVGridLayer : public QVLayer {
 public:
  struct _GRIDINFO {
    UCLength originX;
    UCLength originY;
    UCLength spacing;
    int32_t divisions = 0;
  };

  QVGridLayer();

  using QVLayer::Create;
  // A spacing of 0 or below, or no divisions, keeps the grid but draws nothing.
  void Create(const UCLength &originX, const UCLength &originY, const UCLength &spacing, int divisions, UCString name);
  void GetGridInfo(_GRIDINFO &out) const;
  void SetGridInfo(const _GRIDINFO &in);
  // The spacing and divisions drawn at a display scale; the spacing in the unit (0: layer pixels).
  // 0 when nothing is drawn.
  int GetGridInfo(double scale, int unit, double &spacing, int &divisions) const;
  UCLength GetOriginX() const;
  UCLength GetOriginY() const;
  const UCLength &GetSpacing() const { return m_spacing; }
  int GetDivisions() const { return m_divisions; }

  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  int IsUseSetting() const override { return 1; }
  void RenderWithDummy(QVDummyLayerManager *, UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {}
  // Moves the origin by page offset-resolution pixels, kept in millimetres.
  void OffsetOffset(const UCPoint &delta) override;

  void InternalRender(UCVOffscreen *destination);
  void Render(UCVOffscreen *destination, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) override;

  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 protected:
  void DrawGrid(UCVOffscreen *image);
  void DrawGrid(QVBitmap *bitmap, QVPageView *view, const UCRect &update);
  void DrawGridLine(UCVOffscreen *image, int vertical, double position, uint32_t colour);
  void DrawGridLine(QVBitmap *bitmap, QVPageView *view, const UCRect &update, int vertical, double position,
                    uint32_t colour);

 private:
  // Calls line(vertical, position in layer pixels, main) for every line within the bounds.
  template <class Line>
  void EachLine(double scale, Line &&line);

  UCLength m_spacing{0, 2};
  int32_t m_divisions = 0;
  double m_boundLeft = 0, m_boundTop = 0, m_boundRight = 0, m_boundBottom = 0;
};
