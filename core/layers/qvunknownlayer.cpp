#include "core/layers/qvunknownlayer.h"

QVUnknownLayer::QVUnknownLayer() { SetLayerType(QVKIND_UNKNOWN); }

QVUnknownLayer::~QVUnknownLayer() = default;

void QVUnknownLayer::GetExtension(UCString &out) const {
  UCFilePath path;
  if (!GetDocumentFilePath(path)) return;
  UCString name;
  path.GetNameAndExtension(name, out);
}

// The class section belongs to a kind this version does not know; the file itself is kept.
void QVUnknownLayer::ReadSelf(UCArchive &) {}

void QVUnknownLayer::WriteSelf(UCArchive &) {}
