/*
 * Registers the crop-mark layer class with the layer factory under its kind.
 */
#include "core/layers/qvtombowlayer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TOMBOW, qvMakeLayer<QVTombowLayer>);
}  // namespace
