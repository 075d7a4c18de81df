#include "core/layers/qvvectorv4layer.h"

namespace {
const QVLayerMaker kRegistered =
    qvRegisterLayerClass(QVKIND_VECTOR_V4, [] { return static_cast<QVLayer *>(new QVVectorV4Layer); });
}  // namespace
