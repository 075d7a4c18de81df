#include "app/history/doitembitmap.h"
#include "app/history/doitemvector.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"

// Turns a gathered change into its record; null when nothing could be recorded.
CDoItem *DoRecordGathered(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect, int stringId) {
  if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
    auto *record = new CDoItemVector(owner, dynamic_cast<QVVectorV4Layer *>(layer));
    try {
      record->SetNameById(stringId);
      if (record->RecordArea(rect)) return record;
    } catch (...) {
      delete record;
      throw;
    }
    delete record;
    return nullptr;
  }
  auto *record = new CDoItemBitmapLayer(owner, layer);
  try {
    record->SetNameById(stringId);
    if (record->RecordArea(rect)) return record;
  } catch (...) {
    delete record;
    throw;
  }
  delete record;
  return nullptr;
}
