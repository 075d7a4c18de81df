// The older vector layer's crop: its strokes cut at a rectangle, the store refilled from the pieces
// inside and the image drawn again from them.
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvvectorlayer.h"
#include "core/legacy/qvvectorintersect.h"

void QVVectorLayer::CutOuterArea(UCRect rect) {
  QVVectorDataBase *db = GetDataBase();
  UCVOffscreen *image = GetOffscreenImage();
  const QVPageInfo *page = GetPageInfo();
  if (!db || !image || !page) return;
  const double r = GetResolution(), base = page->GetBaseResolution(), d = page->GetOffsetResolution();
  if (base <= 0 || d <= 0) return;
  const UCPoint &o = GetOffset();
  auto toLayer = [&](double e, double offset) { return static_cast<LONG>(e * r / base - offset * r / d); };
  const tagRECT layerRect{toLayer(rect.left, o.x), toLayer(rect.top, o.y), toLayer(rect.right, o.x),
                          toLayer(rect.bottom, o.y)};
  tagRECT vectorRect;
  m_vectorObject->RectLayerToVector(layerRect, vectorRect);

  QVVectorIntersect cut;
  cut.SetLayerObject(this);
  tagRECT drawn;
  if (!cut.IntersectDB(db, vectorRect, drawn, QVVectorIntersect::SELECT_CUT)) return;
  tagRECT inside;
  if (!cut.GetInsideExtent(inside)) return;
  if (cut.IsCross()) {
    // Built aside and swapped in whole, so that a store filling up leaves the layer as it was.
    QVVectorDataBase fresh(*db);
    fresh.Cleanup();
    const QVVectorPacket &pieces = *cut.GetInsidePacketObject();
    for (int q = pieces.GetPacketHead(); q; q = pieces.GetNextPacket(q)) fresh.RegPacketFromPacket(pieces, q, 1, nullptr);
    *db = fresh;
    image->DestroyAllBlock();
  }
  tagRECT target;
  m_vectorObject->RectVectorToLayer(inside, target);
  _VECTORRENDERINFO info;
  info.targetRect = RECT{target.left, target.top, target.right, target.bottom};
  info.origin = POINT{static_cast<LONG>(o.x), static_cast<LONG>(o.y)};
  info.offsetResolution = d;
  info.erase = 1;
  info.opacity = 256;
  m_vectorObject->VectorRender(image, info);
}
