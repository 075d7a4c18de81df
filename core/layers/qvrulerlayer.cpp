#include "core/layers/qvrulerlayer.h"

#include <algorithm>
#include <cmath>

#include "core/frames/qvruler.h"
#include "core/layers/qvrulervanish.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RULER, qvMakeLayer<QVRulerLayer>);
const QVLayerMaker kOlder[] = {qvRegisterLayerClass(0x4000001, qvMakeLayer<QVRulerVanishLayer>),
                               qvRegisterLayerClass(0x8000001, qvMakeLayer<QVRulerVanishLayer>),
                               qvRegisterLayerClass(0x10000001, qvMakeLayer<QVRulerVanishLayer>)};
}  // namespace

void QVLayer::GetTypeRuler(UCTArray<QVRulerObject *> &out, int type) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (QVRulerObject *object = GetRulerObject(i); object && object->GetType() == type) out.Add(object);
}

namespace {
double qvDegree360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}
}  // namespace

UCPointD QVRulerVanishV3::GetSnapVanishPoint(const UCPointD &pagePoint, double angle, double resolution) const {
  const double f = resolution > 0 ? resolution / 9600.0 : 1.0;
  UCPointD best = pagePoint;
  double bestDiff = 1e9;
  for (const auto &v : m_points) {
    const UCPointD p(v.x * f, v.y * f);
    const double a = qvDegree360(std::atan2(p.y - pagePoint.y, p.x - pagePoint.x) * 180.0 / M_PI);
    for (double d : {qvDegree360(a - angle), qvDegree360(a + 180.0 - angle)}) {
      const double diff = std::min(d, 360.0 - d);
      if (diff < bestDiff) {
        bestDiff = diff;
        best = p;
      }
    }
  }
  return best;
}
