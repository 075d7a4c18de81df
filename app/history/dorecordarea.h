// The one-call forms shared by the raster and vector records of an edited area.
#pragma once

#include "app/history/domanager.h"
#include "app/history/doowner.h"

// The record of an edit inside rect, named by stringId (0: unnamed); null when it recorded nothing.
template <class Record, class Layer>
Record *DoMakeAreaRecord(CPageDocHandler *owner, Layer *layer, const UCRect &rect, int stringId) {
  auto *record = new Record(owner, layer);
  try {
    if (stringId) record->SetNameById(stringId);
    if (record->RecordArea(rect)) return record;
  } catch (...) {
    delete record;
    throw;
  }
  delete record;
  return nullptr;
}

// Into the history of the view's page, the layer then marked modified.
template <class Record, class Layer>
void DoRecordArea(CPageView *view, Layer *layer, const UCRect &rect, int stringId) {
  CPageDocHandler *owner = DoViewOwner(view);
  CDoManager *history = DoOwnerHistory(owner);
  if (!history) return;
  Record *record = DoMakeAreaRecord<Record>(owner, layer, rect, stringId);
  if (!record) return;
  try {
    history->AddItem(record);
  } catch (...) {
    delete record;
    throw;
  }
  layer->PushModify();
}

template <class Record, class Layer>
void DoRecordAreaInto(CDoItemMulti *group, Layer *layer, const UCRect &rect) {
  if (rect.IsRectEmpty()) return;
  if (Record *record = DoMakeAreaRecord<Record>(group->GetOwner(), layer, rect, 0)) {
    group->AddChild(record);
    layer->PushModify();
  }
}
