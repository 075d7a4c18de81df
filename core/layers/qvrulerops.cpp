/*
 * Lets callers count, fetch, add and delete the rulers of any layer through its ruler data, and
 * read vanishing points. A null layer or one without ruler data counts as empty, and the other
 * calls build on that count.
 */
#include "core/layers/qvrulerops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"

namespace {

template <class Count>
int sumOver(QVLayer *layer, Count count) {
  int n = 0;
  for (int i = 0; i < QVRulerOps::GetRulerCount(layer); ++i) n += count(*QVRulerOps::GetRulerObject(layer, i));
  return n;
}

}  // namespace

int QVRulerOps::GetRulerCount(QVLayer *layer) {
  QVRulerDataBase *data = layer ? layer->GetRulerData() : nullptr;
  return data ? data->GetObjectCount() : 0;
}

QVRulerObject *QVRulerOps::GetRulerObject(QVLayer *layer, int index) {
  // The count is 0 without a layer or data, so this check also guards the calls below.
  if (index < 0 || index >= GetRulerCount(layer)) return nullptr;
  return layer->GetRulerData()->GetObjectA(index);
}

int QVRulerOps::GetSelectedRulerCount(QVLayer *layer) {
  return sumOver(layer, [](QVRulerObject &r) { return r.IsSelected() ? 1 : 0; });
}

QVRulerObject *QVRulerOps::Clone(const QVRulerObject *ruler) { return ruler ? ruler->Clone() : nullptr; }

int QVRulerOps::AddRulerObject(QVLayer *layer, QVRulerObject *ruler) {
  QVRulerDataBase *data = layer ? layer->GetRulerData() : nullptr;
  if (!data || !ruler) {
    // The ruler is given up by the caller in either case, so a refused one is freed here.
    delete ruler;
    return 0;
  }
  data->AddObject(ruler);
  return 1;
}

int QVRulerOps::DeleteRulerObject(QVLayer *layer, QVRulerObject *ruler) {
  for (int i = 0; i < GetRulerCount(layer); ++i)
    if (GetRulerObject(layer, i) == ruler) {
      layer->GetRulerData()->DeleteObject(i);
      // Stops at once, since the deletion changes the list being walked.
      return 1;
    }
  return 0;
}

int QVRulerOps::GetVanishPointInfo(QVRulerObject *ruler, QVVANISHPOINTINFO &out, int index) {
  // Cleared first, so a result of 0 leaves zeros and no values of an earlier call.
  out = QVVANISHPOINTINFO();
  const auto *vanish = dynamic_cast<const QVRulerVanishV3 *>(ruler);
  if (!vanish || index < 0 || index >= vanish->GetVanishCount()) return 0;
  const QVRulerVanishV3::_POINT *p = vanish->GetVanishPointInfoDirect(index);
  out.type = static_cast<int32_t>(p->vanishType);
  out.selected = p->selected;
  out.snap = p->snap;
  out.lock = p->lock;
  for (const auto &guide : p->guides)
    if (guide.pointSelected[0]) out.guideFirstSelected = 1;
  return 1;
}

