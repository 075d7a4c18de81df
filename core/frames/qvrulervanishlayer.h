// The older ruler layers, one ruler each: perspective (kind word 0x4000001, "qrv"), focus lines
// (0x8000001, "qrc") and parallel lines (0x10000001, "qrp"). They are read, shown over the page view and
// converted into a ruler layer; nothing edits them, and they never draw into the page image.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "core/layers/qvrulerlayer.h"

class QVRulerVanishLayer : public QVRulerLayer {
 public:
  static constexpr uint32_t kPerspective = 0x4000001u;
  static constexpr uint32_t kConcentrate = 0x8000001u;
  static constexpr uint32_t kParallel = 0x10000001u;

  struct _THROUGHPOINTINFO {
    UCPointD point;
    int32_t selected = 0;
  };
  struct _VANISHPOINTINFO {
    UCPointD position;
    uint32_t vanishType = 0;
    int32_t selected = 0;
    int32_t snap = 0;
    std::vector<_THROUGHPOINTINFO> throughPoints;
  };

  QVRulerVanishLayer();
  ~QVRulerVanishLayer() override;

  virtual void GetCenterPos(_THROUGHPOINTINFO &out) const { out = m_centre; }
  virtual void GetVanishPointInfo(_VANISHPOINTINFO &out, int i) const;
  virtual double GetParallelDegree() const { return m_angle; }
  using QVRulerLayer::Create;
  virtual void Create(uint32_t kind, UCString name);
  virtual void DrawPoint(QVBitmap *bitmap, QVPageView *view, const UCPointD &p, uint32_t colour);
  virtual int32_t GetSnapPointCount() const;

  void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {}
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;
  void RenderThumbnail(UCVOffscreen *, int) override {}
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  // The three records as stored, for whoever converts the layer.
  const _VANISHPOINTINFO &GetVanishPoint(int i) const { return m_points[i]; }

 protected:
  _THROUGHPOINTINFO m_centre;
  _VANISHPOINTINFO m_points[3];
  double m_angle = 0;

 private:
  UCPointD ToView(QVPageView *view, const UCPointD &p) const;
  void RenderPerspective(QVBitmap *bitmap, QVPageView *view, const UCPointD &origin);

  uint32_t m_colours[8] = {};
};
