// The layer list: entries, the current layer, insertion by category, deletion, lookup, callbacks,
// unique names, and the folder-tree navigation the list itself needs.
#include "core/layers/qvlayerarray.h"

#include <cstring>

#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvlocklayersettings.h"

// Keeps a stack of layer pointers, with a small record beside each one and one index marking the
// current layer. New layers pass through MakeEntry, which builds the record and hands over the
// ruler callbacks, and then InsertEntry. The methods named Simple change the list without calling
// the change callback, while Insert, Switch, Delete and Clear end by reporting through
// ChangeLayerArray. A group layer can hold a list of its own, so searches, forced operations and
// ruler callbacks recurse into it. Folders are not nested lists: their members lie directly below
// them in this list with a deeper indent, so the order of entries carries the tree.
QVLayerArray::QVLayerArray(int clearOnDelete, const QVLayerPtrArray &layers) : m_clearOnDelete(clearOnDelete) {
  for (int i = 0; i < layers.GetSize(); ++i) SimpleInsert(layers[i], 0);
}

// Deletes the layers only when m_clearOnDelete is 1; otherwise just the entries are dropped and
// the layers live on. The lock settings go first, while the layers they were locked on have not
// yet been deleted here.
QVLayerArray::~QVLayerArray() {
  ClearLockSettings();
  if (m_clearOnDelete == 1) {
    // Clear calls both of these callbacks, so they are emptied first to keep the host from being
    // called with a list that is being destroyed. The two ruler setters also take the callbacks
    // off the layers and the groups' lists before the layers are deleted.
    m_callback = nullptr;
    m_changeCallback = nullptr;
    SetAddRulerCallback(nullptr);
    SetDelRulerCallback(nullptr);
    Clear();
  } else {
    m_entries.SetSize(0);
    m_currentIndex = -1;
  }
}

int QVLayerArray::GetIndex(const QVLayer *layer) const {
  if (!layer) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (m_entries[i].layer == layer) return i;
  return -1;
}

// The index is not checked, so it must be in range. For a layer of another kind the call does
// nothing.
void QVLayerArray::SetReverseStop(int i, int on) {
  if (m_entries[i].layer && m_entries[i].layer->GetLayerType() == QVKIND_REVERSE) m_entries[i].reverseStop = on;
}

void QVLayerArray::SetTextFrame(int i, int on) {
  if (m_entries[i].layer && m_entries[i].layer->GetLayerType() == QVKIND_TEXT_FOLDER) m_entries[i].textFrame = on;
}

// ---- current layer --------------------------------------------------------------------------------

void QVLayerArray::Deselect() {
  // Clears both the layer's own selection and the one it inherits, so that nothing is left over
  // when SetCurrentIndex selects a single layer again.
  for (int i = 0; i < GetCount(); ++i) {
    m_entries[i].layer->Select(0);
    m_entries[i].layer->UpperSelect(0);
  }
}

// Returns the former index, or -1 when simple is 1. The index is stored unchecked; one out of
// range makes GetCurrentLayer null, which means no current layer. With keepSelection 0 the
// selection is reduced to the new current layer and then passed on to its members.
int QVLayerArray::SetCurrentIndex(int index, int keepSelection, int simple) {
  QVLayer *previous = GetCurrentLayer();
  int result;
  if (simple == 1) {
    m_currentIndex = index;
    result = -1;
  } else {
    result = m_currentIndex;
    m_currentIndex = index;
  }
  if (keepSelection == 0) {
    Deselect();
    if (QVLayer *current = GetCurrentLayer()) {
      current->Select(1);
      RefreshLowerStatus(current);
    }
  }
  QVLayer *current = GetCurrentLayer();
  // Layers are compared, not indices, so setting the same index again redoes the selection without
  // calling the host. Either argument can be null.
  if (m_callback && current != previous) m_callback(previous, current);
  return result;
}

void QVLayerArray::SetCurrentLayer(QVLayer *layer, int keepSelection, int simple) {
  const int index = GetIndex(layer);
  if (index >= 0) SetCurrentIndex(index, keepSelection, simple);
}

namespace {

// Whether the list or one of its groups holds the layer.
bool Holds(const QVLayerArray *list, const QVLayer *layer) {
  if (list->IsContainLayer(layer)) return true;
  for (int i = 0; i < list->GetCount(); ++i) {
    QVLayer *group = list->GetLayer(i);
    if (group->IsGroupLayer() && group->GetLayerArray() && Holds(group->GetLayerArray(), layer)) return true;
  }
  return false;
}

}  // namespace

// Makes the layer current in whichever list holds it: this one, or else the first group whose
// lists contain it at some depth. In the second case this list's own current index and selection
// stay as they were. The result is null on every path.
QVLayer *QVLayerArray::SetForceCurrentLayer(QVLayer *layer, int keepSelection) {
  const int index = GetIndex(layer);
  if (index >= 0) {
    SetCurrentIndex(index, keepSelection, 0);
    return nullptr;
  }
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *group = m_entries[i].layer;
    // Holds looks ahead through the nested groups, so the recursion enters only a group that
    // really contains the layer, and the loop can stop there.
    if (group->IsGroupLayer() && group->GetLayerArray() && Holds(group->GetLayerArray(), layer)) {
      group->GetLayerArray()->SetForceCurrentLayer(layer, keepSelection);
      break;
    }
  }
  return nullptr;
}

// Takes the previous layer from the caller instead of reading it from the list, and leaves the
// selection of the layers alone.
void QVLayerArray::SetSimpleCurrentIndex(int index, QVLayer *previous) {
  m_currentIndex = index;
  QVLayer *current = GetLayer(index);
  if (current != previous && m_callback) m_callback(previous, current);
}

void QVLayerArray::SetSimpleCurrentLayer(QVLayer *layer, QVLayer *previous) {
  const int index = GetIndex(layer);
  if (index >= 0) SetSimpleCurrentIndex(index, previous);
}

// ---- insertion ------------------------------------------------------------------------------------

QVLayerArray::_LAYERINFO QVLayerArray::MakeEntry(QVLayer *layer) {
  if (layer->IsRulerFunction() && (m_addRulerCallback || m_delRulerCallback)) {
    layer->SetRulerAddCallback(m_addRulerCallback);
    layer->SetRulerDelCallback(m_delRulerCallback);
  }
  // Value initialization sets reverseStop, textFrame and textFrameInclude to 0. Replacing an entry
  // through Switch therefore also resets these flags.
  _LAYERINFO entry{};
  entry.layer = layer;
  entry.modifiable = layer->IsModifiable();
  // Copies 20 bytes (five 32-bit words), so GetKindWords must point to at least that many.
  std::memcpy(entry.copiedWords, layer->GetKindWords(), sizeof(entry.copiedWords));
  return entry;
}

// A position from 0 to count - 1 pushes the entry there and those above it up by one; -1 or any
// other value appends at the top.
int QVLayerArray::InsertEntry(const _LAYERINFO &entry, int position) {
  if (position != -1 && position >= 0 && position < GetCount()) {
    m_entries.InsertAt(position, entry);
    return position;
  }
  return m_entries.Add(entry);
}

int QVLayerArray::SimpleInsert(QVLayer *layer, int position) { return InsertEntry(MakeEntry(layer), position); }

int QVLayerArray::CategoryOf(int index, uint32_t category) const {
  return m_entries[index].layer->GetLayerCategory() == category;
}

// Treats position as a wish: the layer goes there if a neighbour has its category, otherwise next
// to the nearest match found by the scans below. The downward scans stop at index 1, so they do
// not consider the bottom entry. The current index is not moved, and the last parameter is
// ignored.
int QVLayerArray::Insert(QVLayer *layer, int position, int) {
  const _LAYERINFO entry = MakeEntry(layer);
  const int n = GetCount();
  const uint32_t cat = layer->GetLayerCategory();
  // Each successful path ends here, so the change callback runs once per insertion, after the
  // entry is in place. A target at or beyond the old count becomes -1, which appends.
  auto place = [&](int at) {
    const int index = InsertEntry(entry, at >= n ? -1 : at);
    ChangeLayerArray();
    return index;
  };
  if (n == 0) return place(0);
  if (position >= n || position == -1) {
    for (int i = n - 1; i >= 1; --i)
      if (CategoryOf(i, cat)) return place(i + 1);
  } else if (position == 0) {
    if (CategoryOf(0, cat)) return place(0);
    for (int j = 1; j < n; ++j)
      if (CategoryOf(j, cat)) return place(j);
  } else if (position > 0) {
    // The layer would land between position - 1 and position, so a match on either side is enough.
    // If neither matches, the scan goes down first and places it above the match, then up and
    // places it below the match.
    if (CategoryOf(position, cat) || CategoryOf(position - 1, cat)) return place(position);
    for (int i = position - 1; i >= 1; --i)
      if (CategoryOf(i, cat)) return place(i + 1);
    for (int j = position + 1; j < n; ++j)
      if (CategoryOf(j, cat)) return place(j);
  }
  // The order of categories from the top of the stack down.
  static const uint32_t kOrder[7] = {QVCATEGORY_SELECT_AREA, QVCATEGORY_MASK,     QVCATEGORY_ORDINARY,
                                     QVCATEGORY_RULER,       QVCATEGORY_GUIDE,    QVCATEGORY_TEMPLATE,
                                     QVCATEGORY_ADJUSTMENT};
  int level = 0;
  switch (cat) {
    case QVCATEGORY_GUIDE: level = 1; break;
    case QVCATEGORY_RULER: level = 2; break;
    case QVCATEGORY_ORDINARY: level = 3; break;
    case QVCATEGORY_MASK: level = 4; break;
    case QVCATEGORY_SELECT_AREA: level = 5; break;
    case QVCATEGORY_ADJUSTMENT: level = 6; break;
    default: return place(n);
  }
  for (int t = 7 - level; t <= 6; ++t)
    for (int i = n - 1; i >= 1; --i)
      if (CategoryOf(i, kOrder[t])) return place(i + 1);
  return place(n);
}

// With a groupFlag other than -1 the layer goes into the first group from the bottom that has a
// list, and both position and the returned index then refer to that group's list. Without such a
// group it goes into this list.
int QVLayerArray::ForceInsert(QVLayer *layer, int position, int groupFlag) {
  if (groupFlag != -1) {
    for (int i = 0; i < GetCount(); ++i) {
      QVLayer *group = m_entries[i].layer;
      if (group->IsGroupLayer() && group->GetLayerArray()) return group->GetLayerArray()->SimpleInsert(layer, position);
    }
  }
  return SimpleInsert(layer, position);
}

// The caller takes over the returned layer. The current index stays, so if it points here the new
// layer becomes current without a call to m_callback. Null means the index was out of range and
// nothing changed.
QVLayer *QVLayerArray::Switch(QVLayer *layer, int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  QVLayer *old = m_entries[index].layer;
  m_entries[index] = MakeEntry(layer);
  ChangeLayerArray();
  return old;
}

// ---- deletion -------------------------------------------------------------------------------------

void QVLayerArray::SimpleDelete(int index, int deleteLayer) {
  if (index < 0 || index >= GetCount()) return;
  QVLayer *layer = m_entries[index].layer;
  m_entries.RemoveAt(index);
  if (deleteLayer == 1) delete layer;
}

void QVLayerArray::SimpleDelete(QVLayer *layer, int deleteLayer) { SimpleDelete(GetIndex(layer), deleteLayer); }

// Removes an entry and keeps the current index in step. With current 3, deleting index 1 gives 2,
// still the same layer; deleting index 3 also gives 2, now the layer below. With current 0,
// deleting index 0 leaves 0, which is the layer that was above.
void QVLayerArray::Delete(int index, int deleteLayer) {
  if (index < 0 || index >= GetCount()) return;
  QVCallbackLocker locker(this);
  bool renew = false;
  if (index <= m_currentIndex) {
    if (m_currentIndex > 0) --m_currentIndex;
    renew = true;
  }
  QVLayer *layer = m_entries[index].layer;
  // The entry leaves the list before the layer is deleted, because SetCurrentIndex below walks
  // over all entries and would otherwise touch a deleted layer.
  m_entries.RemoveAt(index);
  if (deleteLayer == 1) delete layer;
  if (GetCount() == 0) {
    m_currentIndex = -1;
  } else if (m_currentIndex >= GetCount()) {
    m_currentIndex = GetCount() - 1;
    SetCurrentIndex(m_currentIndex, 0, 0);
  } else if (renew) {
    // The index already has its new value, so SetCurrentIndex sees no change of layer and does not
    // call m_callback; it is called to redo the selection and the members' inherited status.
    SetCurrentIndex(m_currentIndex, 0, 0);
  }
  // Unlocking comes before the change notice, which is sent only once the entries and the current
  // index agree again.
  locker.Unlock(this);
  ChangeLayerArray();
}

void QVLayerArray::Delete(QVLayer *layer, int deleteLayer) {
  const int index = GetIndex(layer);
  if (index >= 0) Delete(index, deleteLayer);
}

// A layer not found here is passed to every group's list, and the list that holds it runs its own
// Delete, with its own current index and change callback. The result is always null, so it does
// not tell whether anything was deleted.
QVLayer *QVLayerArray::ForceDelete(QVLayer *layer, int deleteLayer) {
  if (IsContainLayer(layer)) {
    Delete(layer, deleteLayer);
    return nullptr;
  }
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *group = m_entries[i].layer;
    if (group->IsGroupLayer() && group->GetLayerArray()) group->GetLayerArray()->ForceDelete(layer, deleteLayer);
  }
  return nullptr;
}

// Both callbacks come last, when the list is already empty and has no current layer, so the host
// cannot reach a deleted layer through it.
void QVLayerArray::Clear() {
  for (int i = GetCount() - 1; i >= 0; --i) delete m_entries[i].layer;
  m_entries.SetSize(0);
  m_currentIndex = -1;
  if (m_callback) m_callback(nullptr, nullptr);
  ChangeLayerArray();
}

// ---- lookup ---------------------------------------------------------------------------------------

QVLayer *QVLayerArray::FindLayerID(int32_t id) const {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->GetLayerID() == id) return layer;
    if (layer->IsGroupLayer() && layer->GetLayerArray())
      if (QVLayer *found = layer->GetLayerArray()->FindLayerID(id)) return found;
  }
  return nullptr;
}

QVLayer *QVLayerArray::FindLayerFileName(const char *name) const {
  if (!name) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    UCString own;
    if (layer->GetDocumentFileName(own) && own.CompareNoCase(name) == 0) return layer;
    if (layer->IsGroupLayer() && layer->GetLayerArray())
      if (QVLayer *found = layer->GetLayerArray()->FindLayerFileName(name)) return found;
  }
  return nullptr;
}

QVLayerArray *QVLayerArray::FindLayerArray(int32_t id) const {
  QVLayer *layer = FindLayerID(id);
  return layer && layer->IsGroupLayer() ? layer->GetLayerArray() : nullptr;
}

// Finds the list that directly holds the layer; ownerId receives the ID of the innermost group
// around it, or -1 if the layer is in this list or not found at all. The whole list is checked
// before any group is entered.
QVLayerArray *QVLayerArray::FindOwnerLayerArray(int32_t id, int32_t *ownerId) {
  if (ownerId) *ownerId = -1;
  for (int i = 0; i < GetCount(); ++i)
    if (m_entries[i].layer->GetLayerID() == id) return this;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *group = m_entries[i].layer;
    if (!group->IsGroupLayer() || !group->GetLayerArray()) continue;
    int32_t inner = -1;
    if (QVLayerArray *found = group->GetLayerArray()->FindOwnerLayerArray(id, &inner)) {
      // An inner value of -1 means the layer lies directly in this group's list, so this group is
      // the owner. If group 7 holds group 9, which holds layer 12, the call on 7's list reports 9,
      // and that is passed up unchanged.
      if (ownerId) *ownerId = inner == -1 ? group->GetLayerID() : inner;
      return found;
    }
  }
  return nullptr;
}

QVLayer *QVLayerArray::FindAliasLayer(const QVAliasID *id) const {
  if (!id) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (!layer->IsAliasLayer() && layer->GetAliasID() == *id) return layer;
    if (layer->IsGroupLayer() && layer->GetLayerArray())
      if (QVLayer *found = layer->GetLayerArray()->FindAliasLayer(id)) return found;
  }
  return nullptr;
}

// Redirects the aliases that refer to from so that they refer to to, in nested groups as well. The
// identities of the original layers are not changed.
void QVLayerArray::ReplaceAliasID(const QVAliasID *from, const QVAliasID *to) {
  if (!from || !to) return;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->IsAliasLayer()) {
      auto *alias = dynamic_cast<QVAliasLayer *>(layer);
      if (alias && alias->GetOrgLayerID() == *from) alias->SetOrgLayerID(*to);
    }
    if (layer->IsGroupLayer() && layer->GetLayerArray()) layer->GetLayerArray()->ReplaceAliasID(from, to);
  }
}

// ---- callbacks, lock settings ---------------------------------------------------------------------

void QVLayerArray::SetAddRulerCallback(QVRulerCallback fn) {
  m_addRulerCallback = fn;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->IsGroupLayer() && layer->GetLayerArray()) layer->GetLayerArray()->SetAddRulerCallback(fn);
    if (layer->IsRulerFunction()) layer->SetRulerAddCallback(fn);
  }
}

void QVLayerArray::SetDelRulerCallback(QVRulerCallback fn) {
  m_delRulerCallback = fn;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->IsGroupLayer() && layer->GetLayerArray()) layer->GetLayerArray()->SetDelRulerCallback(fn);
    if (layer->IsRulerFunction()) layer->SetRulerDelCallback(fn);
  }
}

void QVLayerArray::LockLayerSettings(QVLayer *layer) {
  auto *settings = new QVLockLayerSettings;
  settings->Lock(layer, 0, 0, 0);
  // m_lockSettings becomes the owner only once Add has succeeded; if growing the array throws, the
  // object has to be deleted here.
  try {
    m_lockSettings.Add(settings);
  } catch (...) {
    delete settings;
    throw;
  }
}

void QVLayerArray::ClearLockSettings() {
  for (int i = m_lockSettings.GetSize() - 1; i >= 0; --i) delete m_lockSettings[i];
  m_lockSettings.SetSize(0);
}

// ---- names and folder opacity ---------------------------------------------------------------------

int QVLayerArray::GetUniqueLayerName(UCString &name, QVLayer *folder) {
  int first = 0, last = GetCount() - 1;
  const int f = GetIndex(folder);
  // A raster layer holds only its rulers, never the layer being named: it is no scope.
  if (folder && f >= 0 && folder->IsNormalFolderLayer()) {
    const int m = GetLowerIndentLayer(folder, 0);
    // The members lie directly below the folder: at index 5 with 3 members they occupy 2 to 4.
    first = f - m;
    last = f - 1;
  }
  auto taken = [&](const UCString &candidate, int from) {
    for (int i = from; i <= last; ++i)
      if (m_entries[i].layer->GetName() == candidate) return true;
    return false;
  };
  if (!taken(name, 0)) return 0;
  // The base: the name without the digits and blanks that end its last single-byte run.
  const int length = name.GetLength();
  int cut = length;
  // "Layer 12" is cut to "Layer", so the next try is "Layer 2" and not "Layer 12 2". A double-byte
  // character ends the cutting.
  if (length > 0 && name.IsDoubleByte(length - 1) == 0) {
    while (cut > 0 && name.IsDoubleByte(cut - 1) == 0 &&
           ((name[cut - 1] >= '0' && name[cut - 1] <= '9') || name[cut - 1] == ' '))
      --cut;
  }
  UCString base(name);
  // A name made only of digits and blanks would leave nothing, so it is kept whole: "12" becomes
  // "12 2".
  if (cut > 0) base.SetLength(cut);
  for (int k = 2; k <= 9999; ++k) {
    UCString candidate(base);
    candidate.AddNumber(k, " %d");
    if (!taken(candidate, first)) {
      name = candidate;
      return k;
    }
  }
  return 0;
}

// A parent folder must be handled before the folders inside it, since each level multiplies the
// one before, and the caller has to fill table[0]. Starting from 256, a folder at 128 gives 128,
// and one at 64 inside it gives 128 * 64 >> 8 = 32. The level is held within 1 to 255, so the
// table needs 256 entries.
void QVLayerArray::SetTransMatrix(QVLayer *folder, int *table) {
  if (!folder || !table) return;
  int level = folder->GetPaletteIndent() + 1;
  if (level > 255) level = 255;
  if (level < 1) level = 1;
  table[level] = (table[level - 1] * folder->GetTransparency()) >> 8;
}

// ---- folder tree ----------------------------------------------------------------------------------

QVLayer *QVLayerArray::GetUpperIndentLayer(QVLayer *layer) const {
  int index = 0;
  return GetFirstUpperIndentLayer(layer, index);
}

// Starts a climb through the ancestors. On return index is -1 if the layer is not in the list, its
// own index if it has no parent, and otherwise the parent's index.
QVLayer *QVLayerArray::GetFirstUpperIndentLayer(QVLayer *layer, int &index) const {
  index = GetIndex(layer);
  if (index < 0) return nullptr;
  return GetNextUpperIndentLayer(layer, index);
}

// Searches upwards from index for an indent exactly one less. To climb on, pass the returned layer
// with the updated index: with indents 1, 2, 1, 0 from the bottom, index 1 leads to 2 and then to
// 3. If nothing is found, index keeps its value.
QVLayer *QVLayerArray::GetNextUpperIndentLayer(QVLayer *layer, int &index) const {
  if (!layer) return nullptr;
  const int indent = layer->GetPaletteIndent();
  if (indent <= 0) return nullptr;
  for (int i = index + 1; i < GetCount(); ++i) {
    if (m_entries[i].layer->GetPaletteIndent() == indent - 1) {
      index = i;
      return m_entries[i].layer;
    }
  }
  return nullptr;
}

// Counts members at every depth, not just direct children. The run ends at the first layer whose
// indent is not deeper or whose category differs. With indents 1, 2, 1, 0 from the bottom, the
// folder at index 3 has 3 members and the one at index 2 has 1.
int QVLayerArray::LowerCount(int f) const {
  if (f < 0) return 0;
  QVLayer *folder = m_entries[f].layer;
  const int indent = folder->GetPaletteIndent();
  const uint32_t category = folder->GetLayerCategory();
  int count = 0;
  for (int i = f - 1; i >= 0; --i) {
    QVLayer *member = m_entries[i].layer;
    if (member->GetPaletteIndent() <= indent || member->GetLayerCategory() != category) break;
    ++count;
  }
  return count;
}

void QVLayerArray::GetLowerIndentLayer(QVLayer *folder, int withSelf, QVLayerPtrArray &out) const {
  const int f = GetIndex(folder);
  if (f < 0) return;
  if (withSelf == 1) out.Add(folder);
  const int count = LowerCount(f);
  for (int i = 1; i <= count; ++i) out.Add(m_entries[f - i].layer);
}

// A folder that is not in the list gives 0 even when withSelf is 1.
int QVLayerArray::GetLowerIndentLayer(QVLayer *folder, int withSelf) const {
  const int f = GetIndex(folder);
  if (f < 0) return 0;
  return LowerCount(f) + (withSelf == 1 ? 1 : 0);
}
