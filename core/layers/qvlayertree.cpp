// The folder tree inside the flat list: navigation, inherited status, display, clipping masks and
// reordering by drag and drop.
#include <memory>

#include "core/layers/qvlayerarray.h"

// Appends the ancestors from the nearest to the outermost, an order RevisionIndent depends on. The
// result is the size of out, so it includes whatever out held before.
int QVLayerArray::GetUpperIndentLayer(QVLayer *layer, QVLayerPtrArray &out) const {
  int index = 0;
  for (QVLayer *up = GetFirstUpperIndentLayer(layer, index); up; up = GetNextUpperIndentLayer(up, index))
    out.Add(up);
  return out.GetSize();
}

// Members lie directly below their folder, at smaller indices. The index is left at the layer
// returned so that GetNextLowerIndentLayer can carry on from it.
QVLayer *QVLayerArray::GetFirstLowerIndentLayer(QVLayer *folder, int &index) const {
  index = GetIndex(folder);
  if (index < 1 || LowerCount(index) == 0) return nullptr;
  return m_entries[--index].layer;
}

QVLayer *QVLayerArray::GetNextLowerIndentLayer(QVLayer *folder, int &index) const {
  const int f = GetIndex(folder);
  // The next index must stay within LowerCount(f) places below the folder. For a folder at 3 with
  // one member, index 2 was the first call's answer, and 1 is already outside.
  if (f < 0 || index - 1 < 0 || index - 1 < f - LowerCount(f) || index - 1 >= f) return nullptr;
  return m_entries[--index].layer;
}

void QVLayerArray::GetLowerIndentLayerForBitmapFolder(QVLayer *folder, int, QVLayerPtrArray &out) const {
  if (folder && folder->IsBitmapFolderLayer()) GetLowerIndentLayer(folder, 0, out);
}

namespace {

// Walks from index in steps of 1 or -1 past deeper layers until one has the same indent. A
// shallower layer means the enclosing folder was left, which gives -1, as do a bad index and the
// end of the list.
template <class List>
int FindSameIndent(const List &list, int visibleOnly, int index, int step) {
  QVLayer *from = list.GetLayer(index);
  if (!from) return -1;
  const int indent = from->GetPaletteIndent();
  for (int i = index + step; i >= 0 && i < list.GetCount(); i += step) {
    QVLayer *layer = list.GetLayer(i);
    // This comes before the indent tests, so with visibleOnly a hidden layer is neither found nor
    // able to end the search.
    if (visibleOnly == 1 && !layer->IsEssentialVisibility()) continue;
    if (layer->GetPaletteIndent() < indent) return -1;
    if (layer->GetPaletteIndent() == indent) return i;
  }
  return -1;
}

}  // namespace

int QVLayerArray::FindNextSameIndentLayer(int visibleOnly, int index) const {
  return FindSameIndent(*this, visibleOnly, index, 1);
}

int QVLayerArray::FindPrevSameIndentLayer(int visibleOnly, int index) const {
  return FindSameIndent(*this, visibleOnly, index, -1);
}

// ---- inherited status -----------------------------------------------------------------------------

void QVLayerArray::SetUpperVisibility(QVLayer *layer) const {
  if (!layer) return;
  QVLayer *parent = GetUpperIndentLayer(layer);
  // The parent's essential state already includes what the parent inherited, so parents must be
  // refreshed before their members. A layer without a parent counts as visible from above.
  layer->SetUpperVisibility(parent && parent->IsEssentialVisibility() == 0 ? 0 : 1);
}

void QVLayerArray::SetUpperLock(QVLayer *layer) const {
  if (!layer) return;
  QVLayer *parent = GetUpperIndentLayer(layer);
  layer->UpperLock(parent && parent->IsEssentialLocked() == 1 ? 1 : 0);
}

void QVLayerArray::SetUpperSelect(QVLayer *layer) const {
  if (!layer) return;
  QVLayer *parent = GetUpperIndentLayer(layer);
  layer->UpperSelect(parent && parent->IsEssentialSelected() == 1 ? 1 : 0);
}

// Reads the selection flags of the layer and its ancestors directly, so it does not depend on an
// earlier status refresh.
int QVLayerArray::IsUpperSelected(QVLayer *layer) const {
  if (!layer) return 0;
  if (layer->IsSelected() == 1) return 1;
  int index = 0;
  for (QVLayer *up = GetFirstUpperIndentLayer(layer, index); up; up = GetNextUpperIndentLayer(up, index))
    if (up->IsSelected() == 1) return 1;
  return 0;
}

// Refreshes a layer and, for a folder, everything inside it. The return value is the number of
// layers handled below this one, which the callers use to step over them.
int QVLayerArray::RefreshLowerStatus(QVLayer *layer) {
  if (!layer) return 0;
  if (!layer->IsFolderLayer()) {
    SetUpperLock(layer);
    SetUpperVisibility(layer);
    SetUpperSelect(layer);
    return 0;
  }
  UCRect clip;
  bool clipSet = false;
  const UCRect own = layer->GetRenderClipArea();
  if (layer->IsNormalFolderLayer()) {
    const UCRect frame = layer->GetFrameArea();
    if (!frame.IsRectEmpty()) {
      clip = layer->LayerToPage(frame);
      clipSet = true;
    }
    if (!own.IsRectEmpty()) {
      // Without a frame the own area is taken whole. Otherwise both limits apply: a frame of (0,
      // 0, 100, 100) and an area of (50, 50, 200, 200) leave (50, 50, 100, 100).
      if (clip.IsRectEmpty())
        clip = own;
      else
        clip.IntersectRect(&own);
      clipSet = true;
    }
  } else if (!own.IsRectEmpty()) {
    clip = own;
    clipSet = true;
  }
  SetUpperLock(layer);
  SetUpperVisibility(layer);
  SetUpperSelect(layer);
  QVLayerPtrArray members;
  GetLowerIndentLayer(layer, 0, members);
  for (int i = 0; i < members.GetSize();) {
    // The clip must be set before the recursion, because a subfolder reads it back as its own area
    // and passes it further down.
    if (clipSet) members[i]->SetRenderClipArea(clip);
    // Steps over the members a subfolder has just handled, which needs each subfolder to come
    // before its members in the list. Handling them again here would replace the subfolder's
    // narrower clip with this folder's.
    i += RefreshLowerStatus(members[i]) + 1;
  }
  return members.GetSize();
}

void QVLayerArray::RefreshLowerStatus() {
  // Clips left from an earlier state would otherwise survive, since a folder without a limit does
  // not touch those of its members.
  for (int i = 0; i < GetCount(); ++i) m_entries[i].layer->ClearRenderClipArea();
  // Goes from the top down so that folders precede their members. With a folder at 3 and three
  // layers inside, the call returns 3, i drops to 0 and the loop ends.
  for (int i = GetCount() - 1; i >= 0; --i) i -= RefreshLowerStatus(m_entries[i].layer);
}

void QVLayerArray::RefreshLowerStatusForGroup() {
  // The walk goes upwards here, so a folder comes after its members and its call overwrites what
  // they got on their own. Clip areas of this list are not cleared first, while those of a group's
  // inner list are.
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    RefreshLowerStatus(layer);
    if (layer->IsGroupLayer() && layer->GetLayerArray()) layer->GetLayerArray()->RefreshLowerStatus();
  }
}

// Only the ancestors count: a closed folder is itself displayed if everything around it is open.
int QVLayerArray::IsDisplayLayer(QVLayer *layer) const {
  if (!layer) return 0;
  int index = 0;
  for (QVLayer *up = GetFirstUpperIndentLayer(layer, index); up; up = GetNextUpperIndentLayer(up, index))
    if (!up->IsNormalFolderLayer() || !up->IsOpen()) return 0;
  return 1;
}

// Opens the closed folders around the layer and returns 1 if there were any. The walk stops at the
// first ancestor that is not a normal folder, so folders beyond that one stay as they are.
int QVLayerArray::DisplayLayer(QVLayer *layer) {
  int opened = 0, index = 0;
  for (QVLayer *up = GetFirstUpperIndentLayer(layer, index); up && up->IsNormalFolderLayer();
       up = GetNextUpperIndentLayer(up, index)) {
    if (!up->IsOpen()) {
      up->OpenClose(0);
      opened = 1;
    }
  }
  return opened;
}

int QVLayerArray::IsIncludeClippingMaskFolder(int index) const {
  QVLayer *parent = GetUpperIndentLayer(GetLayer(index));
  if (!parent || !parent->IsEssentialVisibility() || !parent->IsNormalFolderLayer()) return 0;
  return parent->IsClippingMask();
}

int QVLayerArray::IsClippingMaskRender(int index) const {
  // The mask needs a visible layer of the same indent further down, so the lowest visible one in
  // the folder is not clipped itself.
  return IsIncludeClippingMaskFolder(index) != 0 && FindPrevSameIndentLayer(1, index) >= 0;
}

// ---- order ----------------------------------------------------------------------------------------

int QVLayerArray::RevisionIndent(QVLayer *above, QVLayer *below) const {
  // With nothing above, the layer below decides; in an empty neighbourhood the indent is 0.
  if (!above) return below ? below->GetPaletteIndent() : 0;
  QVLayerPtrArray ancestors;
  GetUpperIndentLayer(above, ancestors);
  QVLayer *effective = above;
  // Searched from the outermost ancestor inwards, so the outermost closed folder wins and a layer
  // dropped there does not vanish inside it. A folder being edited counts as open.
  for (int i = ancestors.GetSize() - 1; i >= 0; --i) {
    if (!ancestors[i]->IsOpen() && !ancestors[i]->IsEdit()) {
      effective = ancestors[i];
      break;
    }
  }
  const int indent = effective->GetPaletteIndent();
  return below && below->GetPaletteIndent() > indent ? below->GetPaletteIndent() : indent;
}

void QVLayerArray::RevisionIndent(QVLayer *layer, QVLayer *above, QVLayer *below) const {
  if (layer) layer->SetPaletteIndent(RevisionIndent(above, below));
}

namespace {

bool IsPlainRuler(const QVLayer *layer) {
  return layer->GetLayerClass() == QVCATEGORY_RULER && layer->GetLayerType() != QVKIND_TEXT_FRAME_V4;
}

}  // namespace

// Moves the layers that are selected, themselves or through an ancestor, to targetPos. Both
// positions count only layers of the given category. sourcePos serves just to tell the direction.
void QVLayerArray::ChangeOrder(uint32_t category, int targetPos, int sourcePos) {
  if (targetPos == sourcePos) return;
  QVLayer *target = GetCategoryLayer(category, targetPos);
  if (!target) return;
  // Dragging upwards lands above the target, downwards below it. With the target at index 6 and a
  // source of 0, insertAt is 7 and every unselected layer ends up below the moved ones.
  const int insertAt = GetIndex(target) + (targetPos > sourcePos ? 1 : 0);

  UCTArray<_LAYERINFO> below, moving, above;
  UCTArray<int> slots, relative;
  QVLayer *current = GetCurrentLayer();
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->GetLayerCategory() != category) continue;
    // Only these indices are refilled later, so layers of other categories keep their places.
    slots.Add(i);
    if (IsUpperSelected(layer)) {
      QVLayer *outer = nullptr;
      int index = 0;
      for (QVLayer *up = GetFirstUpperIndentLayer(layer, index); up; up = GetNextUpperIndentLayer(up, index))
        if (up->IsSelected() == 1) outer = up;
      relative.Add(outer ? layer->GetPaletteIndent() - outer->GetPaletteIndent() : 0);
      moving.Add(m_entries[i]);
    } else if (i < insertAt) {
      below.Add(m_entries[i]);
    } else {
      above.Add(m_entries[i]);
    }
  }
  // Leaves before the locker exists, so nothing is reported.
  if (moving.GetSize() == 0) return;

  QVCallbackLocker locker(this);
  int slot = 0;
  for (auto *group : {&below, &moving, &above}) {
    for (int k = 0; k < group->GetSize(); ++k) {
      m_entries[slots[slot]] = (*group)[k];
      // The index is written directly so that it follows the current layer without a change of
      // current layer. A current layer of another category has not moved and needs no update.
      if ((*group)[k].layer == current) m_currentIndex = slots[slot];
      ++slot;
    }
  }

  bool allRulers = true, allRulerIn = true, frameFolder = false;
  for (int k = 0; k < moving.GetSize(); ++k) {
    QVLayer *layer = moving[k].layer;
    allRulers = allRulers && IsPlainRuler(layer);
    allRulerIn = allRulerIn && layer->IsRulerInLayer() == 1;
    frameFolder = frameFolder || layer->GetLayerType() == QVKIND_FRAME_FOLDER;
  }
  QVLayer *anchor = nullptr;
  // The anchor is the nearest layer above the moved block. Layers whose IsRulerInLayer is 1 are
  // passed over unless only plain rulers are being moved.
  for (int k = 0; k < above.GetSize() && !anchor; ++k)
    if (allRulers || above[k].layer->IsRulerInLayer() != 1) anchor = above[k].layer;
  QVLayer *belowTop = below.GetSize() ? below[below.GetSize() - 1].layer : nullptr;

  int base;
  if (frameFolder) {
    QVLayer *frame = anchor ? anchor->IsFrameChild() : nullptr;
    base = frame ? frame->GetPaletteIndent() : RevisionIndent(anchor, belowTop);
  } else {
    base = RevisionIndent(anchor, belowTop);
    // Such rulers dropped right below a bitmap folder go inside it, one level deeper than the
    // folder. The exception is a base one less than the folder's indent, which can only come from
    // a closed folder around it.
    if (allRulerIn && anchor && anchor->IsRulerInLayer() != 1 && anchor->IsBitmapFolderLayer() &&
        base + 1 != anchor->GetPaletteIndent())
      base = anchor->GetPaletteIndent() + 1;
  }
  for (int k = 0; k < moving.GetSize(); ++k) {
    QVLayer *layer = moving[k].layer;
    const int indent = base + relative[k];
    // A layer that only changed places is not marked as modified.
    if (layer->GetPaletteIndent() != indent) {
      layer->SetPaletteIndent(indent);
      layer->PushModify();
    }
  }
  // Unlocked first, because the locker would still hold back the callbacks of the call below.
  locker.Unlock(this);
  ChangeLayerArray();
}
