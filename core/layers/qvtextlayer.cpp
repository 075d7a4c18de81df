#include "core/layers/qvtextlayer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<QVTextLayer>);
}  // namespace
