#include "core/layers/qvrulerlayer.h"

#include <algorithm>
#include <cmath>

#include "core/frames/qvruler.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RULER, qvMakeLayer<QVRulerLayer>);
}  // namespace

void QVLayer::GetTypeRuler(UCTArray<QVRulerObject *> &out, int type) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (QVRulerObject *object = GetRulerObject(i); object && object->GetType() == type) out.Add(object);
}

QVRulerLayer::~QVRulerLayer() {
  m_objects.AllDelete();
  delete m_rulerData;
}

QVRulerDataBase *QVRulerLayer::GetRulerData() {
  if (!m_rulerData) m_rulerData = new QVRulerDataBase;
  return m_rulerData;
}

void QVRulerLayer::Create(UCString name) { SetName(name); }

void QVRulerLayer::VectorToRuler(QVLayer *vector) {
  auto *v4 = dynamic_cast<QVVectorV4Layer *>(vector);
  if (!v4 || !v4->GetDataBase()) return;
  for (QVVStroke *s = v4->GetDataBase()->GetStroke().GetHead(); s; s = s->next) {
    const UCRect &b = s->GetBound();
    AddRulerObject(new QVRulerObject(0, UCRectD(b.left / 16.0, b.top / 16.0, b.right / 16.0, b.bottom / 16.0)));
  }
}

void QVRulerLayer::AddRulerObject(QVRulerObject *object) {
  try {
    m_objects.Add(object);
  } catch (...) {
    delete object;
    throw;
  }
}

int QVRulerLayer::DeleteFlew(int side, int width) {
  if (side != 4 && side != 8) return m_objects.GetSize() == 0;
  for (int i = m_objects.GetSize() - 1; i >= 0; --i) {
    const UCRectD page = LayerToPage(m_objects[i]->GetBoundingBox());
    if ((side == 8 && page.right < width) || (side == 4 && page.left >= width)) {
      delete m_objects[i];
      m_objects.RemoveAt(i);
    }
  }
  return m_objects.GetSize() == 0;
}
