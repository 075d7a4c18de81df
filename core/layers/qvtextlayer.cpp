#include "core/layers/qvtextlayer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT, [] { return static_cast<QVLayer *>(new QVTextLayer); });
}  // namespace
