/*
 * Converts vector layers between the packet-based store and the curve-list store, one converter
 * class per direction. Going to the curve list, each packet becomes one stroke added through the
 * target's search object, and one apply at the end covers them all. Going back, each stroke is
 * flattened into arrays of curves and width samples and registered in a list of temporary
 * databases, which is then copied to the target layer plus extra layers and rendered. Both
 * directions keep a scale factor in a member that must be set before any packet or stroke is
 * handled.
 */
#include "core/vector/qvvec4convert.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvrecords.h"

namespace {
// Truncates toward zero, as both directions do.
UCPoint Scaled(const POINT &p, double k) {
  return UCPoint(static_cast<int32_t>(p.x * k), static_cast<int32_t>(p.y * k));
}

// The offset is in the same unscaled units as p and is added in double, so a large sum cannot
// overflow 32 bits. Truncation happens once, after scaling: 33 with offset 16 and k 0.5 gives
// 24.5, stored as 24.
POINT ScaledOut(const UCPoint &p, const UCPoint &offset, double k) {
  return POINT{static_cast<LONG>((static_cast<double>(p.x) + offset.x) * k),
               static_cast<LONG>((static_cast<double>(p.y) + offset.y) * k)};
}

// Takes unscaled packet coordinates, because the sample distances it is compared with are in those
// units too.
double LegacyLength(const POINT &s, const POINT &c, const POINT &e) {
  return QVBezier(s.x, s.y, c.x, c.y, e.x, e.y).CalcLengthWithDivNum(64);
}

// Here t is a fraction of the curve from 0 to 1, while _VVPRESSURE holds a distance along it. The
// field order differs as well, which matters because both are filled by position.
struct Sample {
  float scale, t, angle, ratio;
};
}  // namespace

void QVVec4Convert2to4::Convert(QVVectorLayer *from, QVVectorV4Layer *to) {
  if (!from || !to || !to->GetSearch()) return;
  m_from = from;
  m_to = to;
  // A resolution of 600 gives a factor of 2; the opposite direction uses the reciprocal, 0.5.
  m_scale = from->GetResolution() * 16 / 4800;
  if (const QVVectorDataBase *db = from->GetDataBase()) {
    const QVVectorPacket &table = db->GetPacketTable();
    for (int p = table.GetPacketHead(); p; p = table.GetNextPacket(p)) ConvertPacket(table, p);
  }
  UCRect changed;
  to->GetSearch()->ApplyEditStroke(changed, 1, 0);
}

void QVVec4Convert2to4::ConvertPacket(const QVVectorPacket &table, int index) {
  const _VPACKET &packet = table.GetPacket(index);
  if (!packet.rec) return;
  const _VPENHEAD &h = packet.penHead;
  PEN_HEAD_STRUCT pen{};
  pen.ratio = h.GetFlatness();
  pen.angle = h.GetAngle();
  pen.kind = static_cast<uint32_t>(h.GetKind());
  if (pen.kind == 2) {
    pen.pointCount = h.GetCount();
    for (int i = 0; i < pen.pointCount; ++i) {
      int16_t x = 0, y = 0;
      h.GetVertex(i, x, y);
      pen.points[i] = UCPoint(x, y);
    }
  }
  QVVec4Search *search = m_to->GetSearch();
  QVVPenHead *head = m_to->GetDataBase()->GetSamePenHead(&pen);
  const float radius = static_cast<float>(h.GetSize() * m_scale);
  uint32_t type = 0;
  // With neither bit set the stroke has a constant width and no samples are stored on its curves
  // below; a drawFlg of 5 sets both the radius and the angle flag.
  if (!(packet.drawFlg & 1) && !(packet.drawFlg & 4)) type |= QVV_NO_LINESCALE;
  if (packet.drawFlg & 1) type |= QVV_SCALE_RADIUS;
  if (packet.drawFlg & 4) type |= QVV_SCALE_ANGLE;
  uint32_t color = packet.color;
  // A 32-bit target keeps the packet's colour unless the source is colorized, where white takes
  // the sub colour and everything else the main colour. Other depths record only white or not
  // white, in the type flags.
  if (m_to->GetBitCount() == 32) {
    if (m_from->IsColorize()) color = color == 0xFFFFFFFF ? m_from->GetSubColor() : m_from->GetMainColor();
  } else {
    type |= color == 0xFFFFFFFF ? QVV_WHITE_2BIT : QVV_BLACK_2BIT;
  }
  QVVStroke *stroke = search->AddStroke(type, head, radius, color, nullptr);

  UCPoint p = Scaled(packet.point, m_scale);
  POINT start = packet.point;
  UCTArray<_VVPRESSURE> pressures;
  for (int rec = packet.rec; rec; rec = table.GetNextRec(rec)) {
    const POINT control = table.GetRecPoint(rec, 0), end = table.GetRecPoint(rec, 1);
    // Compared before scaling, so only segments that already end where they start in the source
    // are dropped.
    if (end.x == start.x && end.y == start.y) continue;
    QVVCurve *curve = stroke->AddCurve(p, Scaled(control, m_scale));
    // A curve stores just its vertex and control point. Its end is the next curve's vertex, so p
    // is carried forward, and the last value becomes the tail point after the loop.
    p = Scaled(end, m_scale);
    if (!(type & QVV_NO_LINESCALE)) {
      std::vector<Sample> samples;
      if (table.GetRecPresArray(rec, pressures) == 0) {
        samples = {{1, 0, 0, 1}, {1, 1, 0, 1}};
      } else {
        const double length = LegacyLength(start, control, end);
        for (int k = 0; k < pressures.GetSize(); ++k) {
          const _VVPRESSURE &s = pressures[k];
          const float t = length > 0 ? static_cast<float>(std::clamp(s.distance / length, 0.0, 1.0)) : 1.0f;
          // Keeps t strictly rising; the first of several equal samples wins. With length 100,
          // distances 40, 40 and 120 give 0.4 and 1, the last one clamped.
          if (!samples.empty() && samples.back().t >= t) continue;
          samples.push_back({s.scale, t, s.direct, s.flat});
        }
        // The samples must span the whole curve, so the first is repeated at 0 when it starts
        // later: 0.4 and 1 become 0, 0.4 and 1.
        if (samples.front().t > 0) {
          Sample first = samples.front();
          first.t = 0;
          samples.insert(samples.begin(), first);
        }
        Sample &last = samples.back();
        // A last sample just short of the end, such as 0.995, is moved to 1 rather than followed
        // by a near duplicate; one at 0.8 stays and is repeated at 1.
        if (last.t > 0.99f && last.t < 1) {
          last.t = 1;
        } else if (last.t <= 0.99f) {
          Sample end = last;
          end.t = 1;
          samples.push_back(end);
        }
      }
      for (const Sample &s : samples) curve->AddLineScale(s.scale, s.t, s.angle, s.ratio);
    }
    start = end;
  }
  // The stroke was added before its segments were known, so one left without curves has to be
  // taken out again.
  if (stroke->GetCurve().GetCount() == 0) {
    search->DeleteStroke(stroke);
    return;
  }
  stroke->SetTailPoint(p);
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    if (!c->Prev()) continue;
    const float a1 = QVMATH::CalcDirectionDegree(c->GetVertexPoint(), c->Prev()->GetControlPoint());
    const float a2 = QVMATH::CalcDirectionDegree(c->GetVertexPoint(), c->GetControlPoint());
    // Angle at the joint between the two control points, folded into 0 to 180, where 180 is a
    // smooth passage. Directions 350 and 10 give -340, then 20, which is below 150 and marks a
    // corner.
    float d = a2 - a1;
    if (d < 0) d += 360;
    if (d > 180) d = 360 - d;
    if (d < 150) c->AddCorner();
  }
}

int QVVec4Convert4to2::Convert(QVVectorV4Layer *from, QVVectorLayer *to, QVLayerPtrArray *more) {
  if (!from || !to || !from->GetDataBase()) return 0;
  m_scale = 4800 / (from->GetResolution() * 16);
  const UCPoint real = from->GetRealOffset();
  m_offset = UCPoint(real.x * 16, real.y * 16);
  ClearDataBase();
  auto first = std::make_unique<QVVectorDataBase>();
  first->Init();
  first->SetLayerObject(to);
  first->RebuildSearch();
  m_dataBases.Add(first.get());
  // Ownership passes to m_dataBases only once Add has succeeded; ClearDataBase deletes the
  // entries.
  first.release();
  for (QVVStroke *s = from->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) ConvertStroke(s);
  const int result = QVVectorLayer::CopyToMultiLayer(m_dataBases, to, more);
  // Runs after the copy, since that is what fills the target and the extra layers.
  RenderOffscreen(to, more);
  ClearDataBase();
  return result;
}

void QVVec4Convert4to2::RenderOffscreen(QVLayer *layer, QVLayerPtrArray *more) {
  auto render = [](QVLayer *one) {
    auto *older = dynamic_cast<QVVectorLayer *>(one);
    UCVOffscreen *image = older ? older->GetOffscreenImage() : nullptr;
    if (!image || !older->GetVectorObject()) return;
    UCTArray<tagRECT> blocks;
    image->GetBlockArea(image->GetRect(), blocks, 1);
    const POINT origin{older->GetOffset().x, older->GetOffset().y};
    for (int i = 0; i < blocks.GetSize(); ++i)
      older->GetVectorObject()->VectorRender(image, older->MakeRenderInfo(origin, blocks[i], nullptr, 0, 1));
  };
  render(layer);
  for (int i = 0; more && i < more->GetSize(); ++i) render((*more)[i]);
}

void QVVec4Convert4to2::ConvertStroke(QVVStroke *stroke) {
  if (stroke->GetCurve().GetCount() == 0) return;
  const uint32_t type = stroke->GetType();
  _VREGISTINFO info{};
  // Only two colours survive: white stays white and any other colour becomes black.
  info.color = (type & QVV_WHITE_2BIT) || stroke->Get32BitColor() == 0xFFFFFFFF ? 0xFFFFFFFF : 0xFF000000;
  if (!(type & QVV_NO_LINESCALE) && (type & QVV_SCALE_RADIUS)) info.drawFlg |= 1;
  if (type & QVV_SCALE_ANGLE) info.drawFlg |= 4;
  if (const QVVPenHead *h = stroke->GetPenHead()) {
    int16_t xy[16] = {};
    // At most 8 points are taken, which is what the 16 coordinates of xy hold.
    const int16_t count = h->kind == 2 ? static_cast<int16_t>(std::clamp(h->pointCount, 0, 8)) : 0;
    for (int i = 0; i < count; ++i) {
      xy[i * 2] = static_cast<int16_t>(h->points[i].x);
      xy[i * 2 + 1] = static_cast<int16_t>(h->points[i].y);
    }
    info.penHead.Set(h->ratio, h->angle, static_cast<float>(stroke->GetPenRadius() * m_scale),
                     static_cast<int16_t>(h->kind), xy, count);
  }
  // A component whose flag is not set keeps these neutral values in every sample of the stroke.
  float scale = 1, ratio = 1, angle = 0;
  std::vector<_VCURVE> curves;
  std::vector<_VVPRESSURE> pressures;
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    _VCURVE v{};
    v.start = ScaledOut(c->GetVertexPoint(), m_offset, m_scale);
    v.control = ScaledOut(c->GetControlPoint(), m_offset, m_scale);
    v.end = ScaledOut(c->GetNextPoint(), m_offset, m_scale);
    // Measured on the truncated points that are stored, so sample distances match the curve as it
    // will be read back.
    const double length =
        QVBezier(v.start.x, v.start.y, v.control.x, v.control.y, v.end.x, v.end.y).CalcLength(64);
    v.length = static_cast<float>(length);
    // All curves share one sample array and refer to it by range: curves with 2 and 3 samples get
    // starts 0 and 2.
    v.firstPres = static_cast<int32_t>(pressures.size());
    if (type & QVV_NO_LINESCALE) {
      pressures.push_back({scale, ratio, angle, 0});
      pressures.push_back({scale, ratio, angle, static_cast<float>(length)});
    } else {
      for (QVVLineScale *l = c->GetLineScale().GetHead(); l; l = l->Next()) {
        if (type & QVV_SCALE_RADIUS) scale = l->scale;
        if (type & QVV_SCALE_ANGLE) angle = l->angle;
        if (type & QVV_SCALE_RATIO) ratio = l->ratio;
        pressures.push_back({scale, ratio, angle, static_cast<float>(length * l->t)});
      }
    }
    v.presCount = static_cast<int32_t>(pressures.size()) - v.firstPres;
    curves.push_back(v);
  }
  // A full store leaves the stroke out.
  GetNotFullDB()->RegPacketFromCurve(curves.data(), static_cast<int>(curves.size()), pressures.data(), info);
}

// Looks at the last database only and appends another with the same layer and search area when it
// is full. The list must not be empty, which Convert ensures by adding the first one before any
// stroke. The list owns the returned pointer.
QVVectorDataBase *QVVec4Convert4to2::GetNotFullDB() {
  QVVectorDataBase *last = m_dataBases[m_dataBases.GetSize() - 1];
  if (last->MemoryCheck(0, 4)) return last;
  auto made = std::make_unique<QVVectorDataBase>();
  made->Init();
  made->SetLayerObject(last->GetLayerObject());
  made->InitSearch(last->GetSearchRect());
  m_dataBases.Add(made.get());
  return made.release();
}

void QVVec4Convert4to2::ClearDataBase() {
  for (int i = 0; i < m_dataBases.GetSize(); ++i) delete m_dataBases[i];
  m_dataBases.SetSize(0);
}

// Does nothing when the target is not a QVVectorLayer.
void QVVectorV4Layer::ConvertVectorTo(QVLayer &older, QVLayerPtrArray &more) {
  if (auto *to = dynamic_cast<QVVectorLayer *>(&older)) QVVec4Convert4to2().Convert(this, to, &more);
}
