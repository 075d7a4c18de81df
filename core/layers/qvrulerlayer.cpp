#include "core/layers/qvrulerlayer.h"

#include "core/layers/qvrulerdatabase.h"
#include "core/layers/qvrulervanish.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RULER, qvMakeLayer<QVRulerLayer>);
const QVLayerMaker kOlder[] = {qvRegisterLayerClass(0x4000001, qvMakeLayer<QVRulerVanishLayer>),
                               qvRegisterLayerClass(0x8000001, qvMakeLayer<QVRulerVanishLayer>),
                               qvRegisterLayerClass(0x10000001, qvMakeLayer<QVRulerVanishLayer>)};
}  // namespace

QVRulerObject *QVRuler::CreateRulerObject(int type) {
  switch (type) {
    case QVRulerConcentrateV3::kType:
      return new QVRulerConcentrateV3;
    case QVRulerParallelV3::kType:
      return new QVRulerParallelV3;
    case QVRulerVanishV3::kType:
      return new QVRulerVanishV3;
    default:
      return nullptr;
  }
}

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
