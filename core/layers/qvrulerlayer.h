// The ruler layer (kind word 0x2000001) as far as the layer model asks about it: a list of ruler
// objects. The ruler layer class replaces it.
#pragma once

#include "common/geometry/ucrect.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVRulerLayer : public QVLayer {
 public:
  QVRulerLayer() = default;
  ~QVRulerLayer() override;
  using QVLayer::Create;
  // An empty ruler layer of the name, with no image of its own.
  virtual void Create(UCString name);

  // A ruler inside a bitmap folder carries its folder's category.
  uint32_t GetLayerCategory() const override { return m_category ? m_category : QVLayer::GetLayerCategory(); }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  int GetRulerCount() const override { return m_objects.GetSize(); }
  QVRulerObject *GetRulerObject(int i) const override { return m_objects.GetAt(i); }
  // The layer owns the object.
  void AddRulerObject(QVRulerObject *object);
  // Draws every ruler as a line of the width into the drawing layer; 0 when it has no image.
  int LayerRender(QVLayer *target, const UCLength &lineWidth, int flag);
  // Deletes the objects on the other page of a spread of the width in pixels: side 8 those whose
  // right edge is below it, side 4 those whose left edge is at or beyond it. 1 when none is left.
  int DeleteFlew(int side, int width);
  QVRulerDataBase *GetRulerData() override;
  // Each stroke of the vector layer becomes an open ruler along its points.
  void VectorToRuler(QVLayer *vector);
  // The ruler image is the ruler classes' to draw; until then a refresh is only counted.
  int RefreshRulerImage() {
    ++m_imageRefreshes;
    return 1;
  }
  int GetRulerImageRefreshes() const { return m_imageRefreshes; }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  UCTArray<QVRulerObject *> m_objects;
  QVStoredSection m_stored;
  QVRulerDataBase *m_rulerData = nullptr;  // made on first use
  int m_imageRefreshes = 0;
};

// The panel frame-line layer (kind word 0x400001): a ruler layer whose closed panels can be filled white.
class QVFrameLineLayer : public QVRulerLayer {
 public:
  QVFrameLineLayer() { SetLayerType(QVKIND_FRAME_LINE); }
  using QVRulerLayer::Create;
  void Create(UCString name, int, int) { QVRulerLayer::Create(name); }
  int GetFillWhite() const { return m_fillWhite; }
  void SetFillWhite(int on) { m_fillWhite = on; }
  // The closed panels' outlines (filled white when the layer says so) into the drawing layer.
  int FrameLineRenderForRaster(QVLayer *target);
  int FrameLineRenderForVector(QVLayer *target);

 private:
  int m_fillWhite = 0;
};
