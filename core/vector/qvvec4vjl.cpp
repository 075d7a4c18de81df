/*
 * Draws each gap joint as its own two-point stroke. Every joint uses one shared pen head, radius
 * and flag set, and the index commits them together after the loop.
 */
#include "core/vector/qvvec4vjl.h"

#include "common/image/ucvoffscreen.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvrecords.h"

unsigned QVVec4VJL::StrokeFlags(int bitCount, uint32_t color) {
  if (bitCount < 8 || bitCount == 16) return color == UCVOffscreen::ccrWhite32Bit ? kFlagsLowWhite : kFlagsLow;
  return kFlags;
}

int QVVec4VJL::DrawConnectLine(QVLayer *layer, const UCRect &rect, uint32_t color, int lineWidth, UCRect &out,
                               UCVOffscreen *mask) {
  auto *vector = dynamic_cast<QVVectorV4Layer *>(layer);
  QVVec4DataBase *store = vector ? vector->GetDataBase() : nullptr;
  QVVec4Search *search = vector ? vector->GetSearch() : nullptr;
  if (!store || !search) return QVVectorRJL::DrawConnectLine(layer, rect, color, lineWidth, out, mask);
  // Half the line width in 1/16 pixel: a width of 3 gives 24.
  const float half = static_cast<float>(lineWidth * 16 * 0.5);
  PEN_HEAD_STRUCT record{};
  record.ratio = 1;
  record.angle = 0;
  record.kind = 0;
  record.pointCount = 0;
  QVVPenHead *head = store->GetSamePenHead(&record);
  const unsigned flags = StrokeFlags(layer->GetBitCount(), color);
  int added = 0;
  for (int i = 0; i < GetConnectionCount(); ++i) {
    UCPoint a, b;
    ConnectionEnds(GetConnection(i), rect, a, b);
    // A joint needs both ends inside the mask. The test uses layer pixels, so it comes before the
    // scaling by 16.
    if (mask && (!IsInsideMask(mask, a.x, a.y) || !IsInsideMask(mask, b.x, b.y))) continue;
    const UCPoint a16(a.x * 16, a.y * 16), b16(b.x * 16, b.y * 16);
    QVVStroke *stroke = search->AddStroke(flags, head, half, color, nullptr);
    if (!stroke) continue;
    // The control point at the middle keeps the curve straight, and the tail point supplies its
    // far end.
    stroke->AddCurve(a16, UCPoint((a16.x + b16.x) / 2, (a16.y + b16.y) / 2));
    stroke->SetTailPoint(b16);
    added = 1;
  }
  // With no stroke added, out stays as the caller passed it.
  if (added) search->ApplyEditStroke(out, 1, 1);
  return added;
}
