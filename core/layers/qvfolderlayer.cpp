#include "core/layers/qvfolderlayer.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_FOLDER, [] { return static_cast<QVLayer *>(new QVFolderLayer); });
}  // namespace
