#include "core/layers/qvvectorv4layer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_VECTOR_V4, qvMakeLayer<QVVectorV4Layer>);
}  // namespace
