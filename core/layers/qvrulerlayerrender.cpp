// Rulers and frame lines drawn into a drawing layer as plain outlines, until the ruler classes draw
// them with their own strokes. A layer without an image of its own (a vector layer) is left as it is.
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "core/documents/qvmain.h"
#include <memory>

#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"

namespace {

// The ruler's vertices in the target's pixels.
std::vector<UCPoint> TargetPoints(QVRulerObject *ruler, double scale) {
  std::vector<UCPoint> points;
  for (int i = 0; i < ruler->GetVertexCount(); ++i) {
    const UCPointD *p = ruler->GetPointDirect(i);
    points.emplace_back(static_cast<int32_t>(p->x * scale), static_cast<int32_t>(p->y * scale));
  }
  return points;
}

// The outline as a frame line of the width.
void DrawOutline(QVRulerObject *ruler, const std::vector<UCPoint> &points, int closed, UCVOffscreen *image,
                 const UCLength &width) {
  std::unique_ptr<QVRulerObject> line(QVRuler::CreateRulerObject(0));
  line->SetClosed(closed);
  line->SetLineWidth(width);
  line->SetIn(ruler->IsIn());
  line->SetOut(ruler->IsOut());
  std::vector<UCPointD> exact;
  for (const UCPoint &p : points) exact.emplace_back(p.x, p.y);
  QVRulerFunction().DrawSingleLine(nullptr, line.get(), exact.data(), static_cast<int>(exact.size()), image, 1,
                                   0xFF000000, 0, 0);
}

double ScaleTo(const QVLayer &from, const QVLayer &to) {
  return from.GetResolution() > 0 && to.GetResolution() > 0 ? to.GetResolution() / from.GetResolution() : 1.0;
}

}  // namespace

int QVFrameLineLayer::FrameLineRenderForRaster(QVLayer *target) {
  UCVOffscreen *image = target ? target->GetOffscreenImage() : nullptr;
  if (!image) return 0;
  const double scale = ScaleTo(*this, *target);
  const QVMain *main = QVMain::GetMain();
  const UCLength width = main ? main->m_frameLineWidth : UCLength(1, 2);
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *ruler = GetRulerObject(i);
    if (!ruler->IsClosed()) continue;
    const std::vector<UCPoint> points = TargetPoints(ruler, scale);
    if (GetFillWhite() && points.size() > 2)
      image->FillPolygon(points.data(), static_cast<int>(points.size()), nullptr, 0xFFFFFFFF, 0, 255);
    DrawOutline(ruler, points, 1, image, width);
  }
  return 1;
}

int QVFrameLineLayer::FrameLineRenderForVector(QVLayer *target) { return target ? 1 : 0; }
