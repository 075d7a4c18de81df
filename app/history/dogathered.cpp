#include "app/history/doitembitmap.h"
#include "app/history/doitemvector.h"
#include "app/history/dorecordarea.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"

// Turns a gathered change into its record; null when nothing could be recorded.
CDoItem *DoRecordGathered(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect, int stringId) {
  if (layer->GetLayerType() == QVKIND_VECTOR_V4)
    return DoMakeAreaRecord<CDoItemVector>(owner, dynamic_cast<QVVectorV4Layer *>(layer), rect, stringId);
  return DoMakeAreaRecord<CDoItemBitmapLayer>(owner, layer, rect, stringId);
}
