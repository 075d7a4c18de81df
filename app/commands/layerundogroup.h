// The undo group of a combining layer command: items join it or the run fails with error 8, a group
// that cannot be kept is undone before it goes, and tests can make the n-th item fail.
#pragma once

#include <cstdint>
#include <memory>

#include "app/history/doitem.h"
#include "common/base/ucexception.h"

class CPageDocHandler;
class QVLayer;
class QVPageDocument;

// A new empty ruler or frame-line layer of the page, not in its list; null for another kind.
QVLayer *NewRulerKindLayer(uint32_t kind, QVPageDocument *page);

std::unique_ptr<CDoItemMulti> NewUndoGroup(CPageDocHandler *handler, int32_t textId);
// Raises error 8 in place of the item a test marked, before it is made.
void CheckUndoFault();
// The item that make() gives joins the group; none raises error 8.
template <class Make>
void AddUndoItem(CDoItemMulti *group, Make &&make) {
  CheckUndoFault();
  CDoItem *item = make();
  if (!item) throw UCException(8, 0);
  group->AddChild(item);
}
// Undoes what the group holds and frees it.
void UndoAndDiscard(std::unique_ptr<CDoItemMulti> &group);
// To the history when it holds anything, else freed: 1 when added.
int AddToHistory(CPageDocHandler *handler, std::unique_ptr<CDoItemMulti> &group);

struct LAYERUNDO_FAULTS {
  int failItemAt = -1;  // the item that fails, counted from 0 over every group; -1 none
  int items = 0;
};
LAYERUNDO_FAULTS &LayerUndoFaultsForTest();
