#include "core/layers/qvfolderlayer.h"

#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_FOLDER, qvMakeLayer<QVFolderLayer>);
}  // namespace

int QVFolderLayer::IsExistConvertToGroupInRoot(const QVLayer *layer) {
  QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  if (!page) return 0;
  QVLayerArray *list = page->GetLayerArray();
  int index = 0;
  for (QVLayer *up = list->GetFirstUpperIndentLayer(const_cast<QVLayer *>(layer), index); up;
       up = list->GetNextUpperIndentLayer(up, index)) {
    if (!up->IsFolderLayer()) return 0;
    if (up->IsUsePreview() == 1 || (up->GetExtraDataType() & 0x11)) return up->GetLayerType() != QVKIND_TEXT_FOLDER;
  }
  return 0;
}
