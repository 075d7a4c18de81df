/*
 * Registers the ruler layer for its kind at static initialisation and appends a layer's rulers of
 * one type to the caller's array.
 */
#include "core/layers/qvrulerlayer.h"

#include "core/frames/qvruler.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RULER, qvMakeLayer<QVRulerLayer>);
}  // namespace

void QVLayer::GetTypeRuler(UCTArray<QVRulerObject *> &out, int type) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (QVRulerObject *object = GetRulerObject(i); object && object->GetType() == type) out.Add(object);
}
