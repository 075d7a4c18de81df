// Questions that tools, palettes, the renderer and the output code ask of a page's layers, the rulers
// a tool snaps to, and settings applied to whole families of layers at once.
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrulerlayer.h"

namespace {

// Yields the member list of a group, and null for other layers, so callers can test for a group
// and fetch its list in one condition.
QVLayerArray *GroupList(QVLayer *layer) { return layer->IsGroupLayer() ? layer->GetLayerArray() : nullptr; }

template <class List, class Match>
int Count(const List &list, Match match) {
  int n = 0;
  for (int i = 0; i < list.GetCount(); ++i) n += match(list.GetLayer(i)) ? 1 : 0;
  return n;
}

// Finds the n-th match, counted from 0. The countdown runs only when the match succeeds, since &&
// skips it otherwise; a negative n or one beyond the last match gives null.
template <class List, class Match>
QVLayer *Nth(const List &list, int n, Match match) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (match(list.GetLayer(i)) && n-- == 0) return list.GetLayer(i);
  return nullptr;
}

// Appends to out without clearing it and returns only the number added by this call, which is
// smaller than the size of out if the caller passed a filled array.
template <class List, class Match>
int Collect(const List &list, QVLayerPtrArray &out, Match match) {
  int n = 0;
  for (int i = 0; i < list.GetCount(); ++i)
    if (match(list.GetLayer(i))) {
      out.Add(list.GetLayer(i));
      ++n;
    }
  return n;
}

// The inverse of Nth: the layer's place among the matches, not in the list. If the entries match
// yes, no, yes, the third one has position 1. A layer that is absent or does not match itself
// gives -1.
template <class List, class Match>
int Position(const List &list, const QVLayer *layer, Match match) {
  for (int i = 0, n = 0; i < list.GetCount(); ++i) {
    if (!match(list.GetLayer(i))) continue;
    if (list.GetLayer(i) == layer) return n;
    ++n;
  }
  return -1;
}

}  // namespace

// Builds the predicate for one property. It captures the caller's parameter by reference, so it
// may only be used during the call it is written in.
#define QV_BY(field, value) [&](const QVLayer *l) { return l->field() == value; }

int QVLayerArray::GetTypeCount(uint32_t kind) const { return Count(*this, QV_BY(GetLayerType, kind)); }
QVLayer *QVLayerArray::GetTypeLayer(uint32_t kind, int n) const { return Nth(*this, n, QV_BY(GetLayerType, kind)); }
int QVLayerArray::GetTypeLayer(QVLayerPtrArray &out, uint32_t kind) const {
  return Collect(*this, out, QV_BY(GetLayerType, kind));
}
int QVLayerArray::GetClassCount(uint32_t c) const { return Count(*this, QV_BY(GetLayerClass, c)); }
QVLayer *QVLayerArray::GetClassLayer(uint32_t c, int n) const { return Nth(*this, n, QV_BY(GetLayerClass, c)); }
int QVLayerArray::GetClassLayer(QVLayerPtrArray &out, uint32_t c) const {
  return Collect(*this, out, QV_BY(GetLayerClass, c));
}
int QVLayerArray::GetClassIndex(uint32_t c, const QVLayer *layer) const {
  return Position(*this, layer, QV_BY(GetLayerClass, c));
}
int QVLayerArray::GetCategoryCount(uint32_t c) const { return Count(*this, QV_BY(GetLayerCategory, c)); }
QVLayer *QVLayerArray::GetCategoryLayer(uint32_t c, int n) const {
  return Nth(*this, n, QV_BY(GetLayerCategory, c));
}
int QVLayerArray::GetCategoryLayer(QVLayerPtrArray &out, uint32_t c) const {
  return Collect(*this, out, QV_BY(GetLayerCategory, c));
}
int QVLayerArray::GetCategoryIndex(uint32_t c, const QVLayer *layer) const {
  return Position(*this, layer, QV_BY(GetLayerCategory, c));
}

#undef QV_BY

// Searches nested groups as well, unlike GetTypeLayer. A group layer is not added itself, even if
// its kind is the one asked for. The result is the whole size of out, including what was in it
// before, because the recursive calls share the array.
int QVLayerArray::GetTypeLayerG(QVLayerPtrArray &out, uint32_t kind) const {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer))
      members->GetTypeLayerG(out, kind);
    else if (!layer->IsGroupLayer() && layer->GetLayerType() == kind)
      out.Add(layer);
  }
  return out.GetSize();
}

// ---- selection and targets ------------------------------------------------------------------------

namespace {

// The state inherited from above counts only if withUpper is exactly 1.
bool Selected(const QVLayer *l, int withUpper) {
  return l->IsSelected() || (withUpper == 1 && l->IsUpperSelected() == 1);
}

}  // namespace

int QVLayerArray::GetSelectedLayerCount(int withUpper) const {
  return Count(*this, [&](const QVLayer *l) { return Selected(l, withUpper); });
}

QVLayer *QVLayerArray::GetSelectedLayer(int n, int withUpper) const {
  return Nth(*this, n, [&](const QVLayer *l) { return Selected(l, withUpper); });
}

// Each filter is switched on by the value 1 and ignored otherwise; layers are appended in list
// order.
void QVLayerArray::GetSelectedLayer(QVLayerPtrArray &out, int visibleOnly, int unlockedOnly, int drawableOnly,
                                    int withUpper) const {
  Collect(*this, out, [&](const QVLayer *l) {
    if (!Selected(l, withUpper)) return false;
    // With withUpper, either the layer's own visibility or the inherited one is enough to pass.
    if (visibleOnly == 1 && !(l->IsVisibility() || (withUpper == 1 && l->IsUpperVisibility() == 1))) return false;
    // Locks work the other way round: either the layer's own lock or, with withUpper, an inherited
    // one shuts the layer out.
    if (unlockedOnly == 1 && (l->IsLocked() == 1 || (withUpper == 1 && l->IsUpperLocked() == 1))) return false;
    return drawableOnly != 1 || l->IsDrawable();
  });
}

// Brings the selection back to one category, that of the current layer. Selected layers of the
// same category stay selected, and none but the current one is newly selected. Without a current
// layer nothing changes.
void QVLayerArray::SelectNormality() {
  QVLayer *current = GetCurrentLayer();
  if (!current) return;
  current->Select(1);
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer != current && layer->GetLayerCategory() != current->GetLayerCategory()) layer->Select(0);
  }
}

// Appends the layers a transformation may act on, and returns 1 or 0 for whether there were any,
// not their number.
int QVLayerArray::GetTransformTargetLayer(QVLayerPtrArray &out, int ownLock) const {
  return Collect(*this, out, [&](const QVLayer *l) {
    switch (l->GetLayerType()) {
      case 1: case 5: case 0x101: case 0x801: case 0x8001: case 0x80001: case 0x100001: case 0x200001:
      case 0x1000001: case 0x20000001:
        break;
      default:
        return false;
    }
    // With ownLock set to 1 only the layer's own lock is asked; otherwise IsEssentialLocked
    // decides.
    const int locked = ownLock == 1 ? l->IsLocked() : l->IsEssentialLocked();
    return l->IsVisibility() && locked != 1 && l->IsModifiable() && l->IsDrawable() && l->IsEssentialSelected() == 1;
  }) > 0;
}

// Both ends of the range are included and are cut to the list: from -1 to 2 looks at entries 0, 1
// and 2, and a range that starts after its end gives 0.
int QVLayerArray::GetHaveEffectLayer(int visibleOnly, int from, int to) const {
  for (int i = from < 0 ? 0 : from; i <= to && i < GetCount(); ++i) {
    const QVLayer *l = m_entries[i].layer;
    if (l->GetHaveEffectLayer() == 1 && (!visibleOnly || l->IsEssentialVisibility() == 1)) return 1;
  }
  return 0;
}

// Decides whether a layer's objects, rulers among them, are offered in the page at the moment. The
// tests go from general to special, so their order matters: a common or balloon layer is accepted
// before selection is looked at.
int QVLayerArray::IsShownObjectLayer(QVLayer *layer) const {
  if (!layer || !layer->IsEssentialVisibility()) return 0;
  const uint32_t kind = layer->GetLayerType();
  if (kind != 0x400 && kind != 0x400001 && kind != 0x800001 && kind != 0x2000001 && kind != 0x40000001) return 0;
  if (layer->IsCommonLayer() || layer->IsBalloonLayer() == 1) return 1;
  const bool current = layer == GetCurrentLayer();
  // This kind is stricter than the rest: being selected is not enough, it has to be the current
  // layer, and its frame must be neither invisible nor separate.
  if (kind == 0x40000001) return !layer->IsInvisibleFrame() && !layer->IsSeparateFrame() && current;
  if (current || layer->IsSelected()) return 1;
  // A layer that is neither current nor selected still counts if the folder directly above it is a
  // selected bitmap folder that shows its rulers.
  QVLayer *parent = GetUpperIndentLayer(layer);
  return parent && parent->IsBitmapFolderLayer() && parent->IsInvisibleRuler() == 0 &&
         parent->IsEssentialSelected() == 1;
}

// Walks from the end of the list to its start, so out receives the layers in reverse list order.
// The result only tells whether anything was added.
int QVLayerArray::GetObjectLayer(QVLayerPtrArray &out) const {
  int any = 0;
  for (int i = GetCount() - 1; i >= 0; --i)
    if (IsShownObjectLayer(m_entries[i].layer) == 1) {
      out.Add(m_entries[i].layer);
      any = 1;
    }
  return any;
}

// Tries 1, 2, 3 and so on until each layer of the list reports the number as unused. With 1 and 2
// taken the answer is 3; an empty list gives 1, and 0 is never returned.
unsigned QVLayerArray::GetEmptyTextLinkIndex() const {
  for (unsigned k = 1;; ++k) {
    bool free = true;
    for (int i = 0; i < GetCount() && free; ++i) free = m_entries[i].layer->IsEmptyTextLinkIndex(k) != 0;
    if (free) return k;
  }
}

void QVLayerArray::RefreshLayerExtentBlock() {
  for (int i = 0; i < GetCount(); ++i)
    if (m_entries[i].layer->IsEssentialSelected() == 1) m_entries[i].layer->RefreshExtentBlock();
}

// ---- rulers ---------------------------------------------------------------------------------------

namespace {

bool Contains(const QVLayerPtrArray &list, const QVLayer *layer) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == layer) return true;
  return false;
}

// Such a folder stands for the rulers of the layers inside it, so the searches below look at its
// members instead of the folder.
bool IsRulerFolder(const QVLayer *layer) { return layer->IsBitmapFolderLayer() && layer->IsInvisibleRuler() == 0; }

}  // namespace

// Gathers the layers whose rulers apply while the given layer is worked on: first the layer itself
// or, for a ruler folder, its members, then the other shown object layers. A null layer skips the
// first part. The result is the size of out, earlier entries included.
int QVLayerArray::GetTargetRulerLayer(QVLayerPtrArray &out, QVLayer *layer) const {
  if (layer && layer->IsEssentialVisibility()) {
    if (IsRulerFolder(layer)) {
      // The first and next calls share this index as their position, so it must not be changed
      // inside the loop.
      int index = 0;
      for (QVLayer *m = GetFirstLowerIndentLayer(layer, index); m; m = GetNextLowerIndentLayer(layer, index))
        if (m->IsRulerFunction()) out.Add(m);
    } else if (layer->IsRulerFunction() && layer->IsVisibility()) {
      out.Add(layer);
    }
  }
  QVLayerPtrArray shown;
  GetObjectLayer(shown);
  for (int i = 0; i < shown.GetSize(); ++i) {
    QVLayer *l = shown[i];
    // Rulers that lie inside a layer are left out here; they come in only through the first step.
    // The Contains test keeps a layer from being listed twice, which would double its rulers
    // later.
    if (l->IsRulerInLayer() != 1 && l->IsEssentialVisibility() && l->IsRulerFunction() && !Contains(out, l))
      out.Add(l);
  }
  return out.GetSize();
}

// Counts ruler objects, not layers, over the shown object layers of this list; with snapOnly equal
// to 1, only those that have snapping on.
int QVLayerArray::GetRulerCount(int type, int snapOnly) const {
  UCTArray<QVRulerObject *> objects;
  for (int i = GetCount() - 1; i >= 0; --i) {
    QVLayer *l = m_entries[i].layer;
    if (l->IsVisibility() && l->IsRulerFunction() && IsShownObjectLayer(l) == 1) l->GetTypeRuler(objects, type);
  }
  if (snapOnly != 1) return objects.GetSize();
  int n = 0;
  for (int i = 0; i < objects.GetSize(); ++i) n += objects[i]->GetSnapThis() == 1;
  return n;
}

namespace {

// The 3D vanishing object of the nearest enclosing folder that holds one.
QVRulerObject *Vanish3D(const QVLayerArray &list, QVLayer *layer) {
  // Without indentation there is no enclosing folder to look for.
  if (!layer || layer->GetPaletteIndent() <= 0) return nullptr;
  int index = 0;
  // Each step climbs from the folder just found, not from the starting layer, so the first folder
  // with a vanishing object is the innermost one.
  for (QVLayer *up = list.GetFirstUpperIndentLayer(layer, index); up; up = list.GetNextUpperIndentLayer(up, index))
    if (up->IsFolderLayer() && (up->GetExtraDataType() & 1) && up->Get3DVanishObject()) return up->Get3DVanishObject();
  return nullptr;
}

}  // namespace

// Picks one ruler of the given type in up to three stages: the current layer or the members of its
// ruler folder, then the other shown layers, then the 3D vanishing object of an enclosing folder.
// With unique set, the answer is null as soon as a second candidate turns up. The lambda shares
// result, found and stop across the stages.
QVRulerObject *QVLayerArray::GetRulerObject(int type, int snapOnly, int vanish3D, int unique, int selectedOnly) const {
  QVLayer *current = GetCurrentLayer();
  QVRulerObject *result = nullptr;
  int found = 0;
  bool stop = false;
  auto offers = [&](QVLayer *layer) {
    // A ruler inside a layer takes part only if that layer or its parent is selected.
    if (layer->IsRulerInLayer() == 1) {
      QVLayer *parent = GetUpperIndentLayer(layer);
      if (!layer->IsSelected() && !(parent && parent->IsSelected())) return;
    }
    UCTArray<QVRulerObject *> objects;
    layer->GetTypeRuler(objects, type);
    for (int i = 0; i < objects.GetSize() && !stop; ++i) {
      QVRulerObject *o = objects[i];
      if ((snapOnly && o->GetSnapThis() != 1) || (selectedOnly && !o->IsSelected())) continue;
      if (unique) {
        // The count runs on across layers, so two candidates clash even if they lie in different
        // layers.
        if (++found > 1) {
          result = nullptr;
          stop = true;
        } else {
          result = o;
        }
        continue;
      }
      // Without unique, a layer offers just its first fitting ruler, and a later layer's offer
      // replaces an earlier one.
      result = o;
      const QVLayer *parent = GetUpperIndentLayer(layer);
      // A hit in the current layer, or in a direct member of the current bitmap folder, is final.
      // This is why the current layer is tried before the rest.
      if (layer == current || (parent && parent == current && current->IsBitmapFolderLayer())) stop = true;
      break;
    }
  };
  if (current && current->IsEssentialVisibility()) {
    if (IsRulerFolder(current)) {
      QVLayerPtrArray members;
      GetLowerIndentLayer(current, 0, members);
      for (int i = 0; i < members.GetSize() && !stop; ++i)
        if (members[i]->IsVisibility() && members[i]->IsRulerFunction()) offers(members[i]);
    } else if (current->IsVisibility() && current->IsRulerFunction()) {
      offers(current);
    }
  }
  // The current layer had its turn above; offering it again would count its ruler twice and make a
  // unique one look ambiguous.
  for (int i = GetCount() - 1; i >= 0 && !stop; --i) {
    QVLayer *l = m_entries[i].layer;
    if (l != current && l->IsEssentialVisibility() && l->IsRulerFunction() && l->IsRulerInLayer() != 1 &&
        IsShownObjectLayer(l) == 1)
      offers(l);
  }
  // With unique set, only a second candidate sets stop, so this is the ambiguous case.
  if (stop && unique) return nullptr;
  if (!stop && type == 6 && vanish3D && current && current->GetPaletteIndent() > 0) {
    int index = 0;
    for (QVLayer *up = GetFirstUpperIndentLayer(current, index); up; up = GetNextUpperIndentLayer(up, index)) {
      QVRulerObject *v = up->IsFolderLayer() && (up->GetExtraDataType() & 1) ? up->Get3DVanishObject() : nullptr;
      if (!v) continue;
      // The innermost folder with a vanishing object decides. If that object does not snap, the
      // search ends here instead of trying a folder further out.
      if (snapOnly && v->GetSnapThis() != 1) break;
      // An ordinary ruler found earlier together with this object makes two candidates. Without
      // unique, the vanishing object takes the place of the earlier result.
      if (unique && result) return nullptr;
      result = v;
      break;
    }
  }
  return result;
}

namespace {

void RulerObjects(const QVLayerArray &list, QVLayerPtrArray &targets, UCTArray<QVRulerObject *> &out, int type,
                  int snapOnly, int vanish3D) {
  // Reads the targets from the back, so the rulers of the last target come first in out. Callers
  // rely on this when they move the current layer to the end.
  for (int i = targets.GetSize() - 1; i >= 0; --i) {
    QVLayer *l = targets[i];
    if (!l->IsVisibility() || !l->IsRulerFunction()) continue;
    if (l->IsRulerInLayer() == 1) {
      QVLayer *parent = list.GetUpperIndentLayer(l);
      if (!l->IsSelected() && !(parent && parent->IsSelected())) continue;
    }
    l->GetTypeRuler(out, type);
  }
  // Added before the snap filter below, so the vanishing object has to have snapping on like the
  // others.
  if (type == 6 && vanish3D == 1)
    if (QVRulerObject *v = Vanish3D(list, list.GetCurrentLayer())) out.Add(v);
  // Runs backwards because RemoveAt shifts the later entries down. The filter covers the whole of
  // out, so rulers that the caller had put there before are tested too.
  if (snapOnly == 1)
    for (int i = out.GetSize() - 1; i >= 0; --i)
      if (out[i]->GetSnapThis() == 0) out.RemoveAt(i);
}

// Gives a layer the highest priority, as RulerObjects starts at the end. A layer that is not in
// the list is not added.
void MoveToEnd(QVLayerPtrArray &list, QVLayer *layer) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == layer) {
      list.RemoveAt(i);
      list.Add(layer);
      return;
    }
}

}  // namespace

void QVLayerArray::GetRulerObject(UCTArray<QVRulerObject *> &out, int type, int snapOnly, int vanish3D) const {
  QVLayer *current = GetCurrentLayer();
  QVLayerPtrArray targets;
  GetTargetRulerLayer(targets, current);
  if (current && current->IsRulerFunction()) MoveToEnd(targets, current);
  RulerObjects(*this, targets, out, type, snapOnly, vanish3D);
}

// Differs from GetRulerObject when the current layer is a bitmap folder: the rulers of its members
// then come before those of other layers.
void QVLayerArray::GetRulerObject2(UCTArray<QVRulerObject *> &out, int type, int snapOnly, int vanish3D) const {
  QVLayer *current = GetCurrentLayer();
  QVLayerPtrArray targets;
  GetTargetRulerLayer(targets, current);
  if (current && current->IsRulerFunction()) {
    MoveToEnd(targets, current);
  } else if (current && current->IsBitmapFolderLayer()) {
    QVLayerPtrArray members;
    GetLowerIndentLayer(current, 0, members);
    // Members already among the targets are taken out first, since they are all added again below
    // and would otherwise give their rulers twice.
    for (int i = targets.GetSize() - 1; i >= 0; --i)
      if (Contains(members, targets[i])) targets.RemoveAt(i);
    // Added in reverse because the targets are read from the back: members a, b are stored as b, a
    // and read as a, b. Members that are hidden or have no rulers are dropped later, in
    // RulerObjects.
    for (int i = members.GetSize() - 1; i >= 0; --i) targets.Add(members[i]);
  }
  RulerObjects(*this, targets, out, type, snapOnly, vanish3D);
}

// Makes one ruler the only snapping one among the current targets. With null, no ruler matches, so
// snapping goes off for all of them.
void QVLayerArray::SetSnapRulerObject(QVRulerObject *object) {
  QVLayerPtrArray targets;
  GetTargetRulerLayer(targets, GetCurrentLayer());
  for (int i = 0; i < targets.GetSize(); ++i) {
    if (!targets[i]->IsRulerFunction()) continue;
    for (int k = 0; k < targets[i]->GetRulerCount(); ++k)
      if (QVRulerObject *o = targets[i]->GetRulerObject(k)) o->SetSnapThis(o == object ? 1 : 0);
  }
  if (object) {
    // Set once more because the object need not belong to a target layer, as with a folder's 3D
    // vanishing object. The return then leaves the vanishing objects of the folders as they are.
    object->SetSnapThis(1);
    return;
  }
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *l = m_entries[i].layer;
    if (l->IsFolderLayer() && (l->GetExtraDataType() & 1) && l->Get3DVanishObject())
      l->Get3DVanishObject()->SetSnapThis(0);
  }
}

// Reaches further than SetSnapRulerObject with null: it covers the rulers of each layer in this
// list, whether or not the layer is a current target. Members of groups are not visited.
void QVLayerArray::SetAllSnapOff() {
  for (int i = GetCount() - 1; i >= 0; --i) {
    QVLayer *l = m_entries[i].layer;
    if (l->IsFolderLayer() && (l->GetExtraDataType() & 1) && l->Get3DVanishObject())
      l->Get3DVanishObject()->SetSnapThis(0);
    if (l->IsRulerFunction())
      for (int k = 0; k < l->GetRulerCount(); ++k)
        if (QVRulerObject *o = l->GetRulerObject(k)) o->SetSnapThis(0);
  }
}

// ---- broadcasts -----------------------------------------------------------------------------------

enum QVLayerArray::Family : int {
  // The order is fixed by Matches, which switches on the plain numbers: kName is 0, kTone 4 and
  // kPageNumber 12. Inserting a name in the middle would shift the families after it.
  kName, kTemplate, kFinish, kText, kTone, kTombow, kGrid, kReverse, kSelectArea, kNombre, kStoryName, kAuthor,
  kPageNumber
};

namespace {

// The setting about to be applied. Some families cover different layers depending on it.
enum Use { kVisibility, kColor, kOpacity };

bool IsTextWith(const QVLayer *l, uint32_t a, uint32_t b) {
  return l->GetLayerType() == QVKIND_TEXT && (l->GetTextAttribute() == a || l->GetTextAttribute() == b);
}

template <class F>
bool Matches(F family, Use use, const QVLayer *l) {
  const uint32_t kind = l->GetLayerType(), p = l->GetPrintability();
  // Membership follows from kind, printability and text attribute, so a layer can change family
  // when one of these is changed.
  switch (static_cast<int>(family)) {
    case 0: return (kind == 1 || kind == 5) && p == 2;
    case 1: return kind == QVKIND_TEMPLATE;
    case 2:
      // Kind 5 is settled here for each use, so the wider rules below never see it; with a tone
      // function it belongs to the tone family instead.
      if (kind == 5) return p == 1 && !l->IsToneFunction();
      // For visibility the family is wider: vector and reverse layers and balloons belong to it
      // whatever their printability. For colour and opacity, the printability of 1 is required.
      if (use == kVisibility) {
        if (kind == QVKIND_VECTOR || kind == QVKIND_REVERSE) return true;
        if (l->IsBalloonLayer() == 1) return true;
      }
      return (kind == 1 || kind == QVKIND_VECTOR || kind == QVKIND_VECTOR_V4 || kind == QVKIND_RULER ||
              kind == QVKIND_FRAME_LINE) && p == 1;
    case 3: return kind == QVKIND_TEXT && l->GetTextAttribute() == 0;
    case 4: return kind == QVKIND_TONE || l->IsToneFunction();
    case 5: return kind == QVKIND_TOMBOW;
    case 6: return kind == QVKIND_GRID;
    // This family exists for colour only and the next one for opacity only; for another use they
    // match nothing.
    case 7: return use == kColor && kind == QVKIND_REVERSE;
    case 8: return use == kOpacity && kind == QVKIND_SELECT_AREA;
    // Each of these text families has two attribute values that lie 4 apart, here 2 and 6.
    case 9: return IsTextWith(l, 2, 6);
    case 10: return IsTextWith(l, 1, 5);
    case 11: return IsTextWith(l, 4, 8);
    case 12: return IsTextWith(l, 3, 7);
    default: return false;
  }
}

}  // namespace

// Shows or hides a family through groups and aliases. A group passes the call on to its members
// and keeps its own visibility.
void QVLayerArray::FamilyVisible(Family family, int visible) {
  // A balloon shows its frame for the finishing family and its text layer for the text family.
  auto apply = [&](QVLayer *target, QVLayer *shown) {
    if (target->IsBalloonLayer() == 1 && family == kFinish) {
      target->SetFrameVisible(visible);
    } else if (target->IsBalloonLayer() == 1 && family == kText) {
      if (QVLayer *text = target->GetTextLayer()) text->SetVisibility(visible);
    } else {
      shown->SetVisibility(visible);
    }
  };
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer)) {
      members->FamilyVisible(family, visible);
    } else if (layer->IsAliasLayer()) {
      auto *alias = dynamic_cast<QVAliasLayer *>(layer);
      QVPageDocument *page = layer->GetPageDocument();
      // The referred layer may lie in a different list from the alias, so the search starts at the
      // page's top list; without a page, this list has to do.
      const QVLayerArray *root = page ? page->GetLayerArray() : this;
      QVLayer *referred = alias ? root->FindAliasLayer(&alias->GetOrgLayerID()) : nullptr;
      // An alias whose layer cannot be found is left unchanged.
      if (!referred) continue;
      if (QVLayerArray *members = GroupList(referred))
        members->FamilyVisible(family, visible);
      else if (referred->IsBalloonLayer() == 1 && (family == kFinish || family == kText))
        apply(referred, referred);
      else if (Matches(family, kVisibility, referred))
        layer->SetVisibility(visible);
    } else if (family == kText && layer->IsBalloonLayer() == 1) {
      // Handled apart from Matches, whose text family knows only layers of the text kind. A
      // balloon without a text layer is left alone.
      apply(layer, layer);
    } else if (Matches(family, kVisibility, layer)) {
      apply(layer, layer);
    }
  }
}

// Colours a family, members of groups included. Aliases are passed over, so neither they nor,
// through them, their referred layers are touched.
void QVLayerArray::FamilyColor(Family family, uint32_t mode, int forcePrint, uint32_t main, uint32_t sub) {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer)) {
      members->FamilyColor(family, mode, forcePrint, main, sub);
    } else if (!layer->IsAliasLayer() && Matches(family, kColor, layer)) {
      layer->SetMainColor(main);
      layer->SetSubColor(sub);
      // Mode 2 turns colouring on and any other mode turns it off; the two colours are stored
      // either way.
      layer->Colorize(mode == 2 ? 1 : 0);
      // Print rendering is only ever turned on here: a later call with another mode does not take
      // it back.
      if (family == kTone && (mode == 0 || forcePrint == 1)) layer->SetPrintRender(1);
    }
  }
}

void QVLayerArray::FamilyTransparency(Family family, int opacity) {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer))
      members->FamilyTransparency(family, opacity);
    else if (!layer->IsAliasLayer() && Matches(family, kOpacity, layer))
      layer->SetTransparency(opacity);
  }
}

// These three macros build the public methods by pasting the name into All...Layer..., so
// searching for a full method name finds the declaration and the callers but not this definition.
#define QV_VISIBLE(name, family) \
  void QVLayerArray::All##name##LayerVisible(int visible) { FamilyVisible(family, visible); }
#define QV_COLOR(name, family)                                                      \
  void QVLayerArray::All##name##LayerColor(uint32_t mode, uint32_t main, uint32_t sub) { \
    FamilyColor(family, mode, 0, main, sub);                                        \
  }
#define QV_OPACITY(name, family) \
  void QVLayerArray::All##name##LayerTransparency(int opacity) { FamilyTransparency(family, opacity); }

// The lists are uneven because the families are: Reverse has a colour only and SelectArea an
// opacity only. The colour method of Tone is written out below, as it takes the extra forcePrint
// argument.
QV_VISIBLE(Name, kName)
QV_VISIBLE(Template, kTemplate)
QV_VISIBLE(Finish, kFinish)
QV_VISIBLE(Text, kText)
QV_VISIBLE(Tone, kTone)
QV_VISIBLE(Tombow, kTombow)
QV_VISIBLE(Grid, kGrid)
QV_VISIBLE(Nombre, kNombre)
QV_VISIBLE(StoryName, kStoryName)
QV_VISIBLE(Author, kAuthor)
QV_VISIBLE(PageNumber, kPageNumber)
QV_COLOR(Name, kName)
QV_COLOR(Template, kTemplate)
QV_COLOR(Finish, kFinish)
QV_COLOR(Text, kText)
QV_COLOR(Tombow, kTombow)
QV_COLOR(Grid, kGrid)
QV_COLOR(Reverse, kReverse)
QV_COLOR(Nombre, kNombre)
QV_COLOR(StoryName, kStoryName)
QV_COLOR(Author, kAuthor)
QV_COLOR(PageNumber, kPageNumber)
QV_OPACITY(SelectArea, kSelectArea)
QV_OPACITY(Name, kName)
QV_OPACITY(Template, kTemplate)
QV_OPACITY(Finish, kFinish)
QV_OPACITY(Tone, kTone)
QV_OPACITY(Text, kText)
QV_OPACITY(Tombow, kTombow)
QV_OPACITY(Grid, kGrid)
QV_OPACITY(Nombre, kNombre)
QV_OPACITY(StoryName, kStoryName)
QV_OPACITY(Author, kAuthor)
QV_OPACITY(PageNumber, kPageNumber)

#undef QV_VISIBLE
#undef QV_COLOR
#undef QV_OPACITY

void QVLayerArray::AllToneLayerColor(uint32_t mode, int forcePrint, uint32_t main, uint32_t sub) {
  FamilyColor(kTone, mode, forcePrint, main, sub);
}

void QVLayerArray::AllInGroupLayerTransparency(int opacity) {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    // Opacity is a share of 256, so 128 on a layer of 200 gives 100. Division cuts off: 255 on a
    // layer of 100 gives 99. The product overwrites the layer's value, so calling this twice
    // applies the factor twice.
    const int v = opacity * layer->GetTransparency() / 256;
    // A group hands its combined value down and keeps its own, so nested groups multiply.
    if (QVLayerArray *members = GroupList(layer))
      members->AllInGroupLayerTransparency(v);
    else
      layer->SetTransparency(v);
  }
}

// Works the opacity of groups and folders into their members. Layers that lie directly in this
// list, outside a folder, keep their value, and so do the folders themselves.
void QVLayerArray::AllInFolderLayerTransparency(int opacity) {
  for (int i = GetCount() - 1; i >= 0; --i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer)) {
      members->AllInFolderLayerTransparency(opacity * layer->GetTransparency() / 256);
    } else if (layer->IsFolderLayer()) {
      const int v = opacity * layer->GetTransparency() / 256;
      QVLayerPtrArray members;
      GetLowerIndentLayer(layer, 0, members);
      for (int k = 0; k < members.GetSize(); ++k) {
        QVLayer *m = members[k];
        // Folders among the members are not changed; otherwise their reduced value would be
        // multiplied in again when their own turn comes.
        if (m->GetLayerType() == QVKIND_FOLDER || m->GetLayerType() == QVKIND_TEXT_FOLDER) continue;
        // With an opacity of 256, a folder at 128 and a member at 200, v is 128 and the member
        // ends at 100.
        m->SetTransparency(v * m->GetTransparency() / 256);
      }
    }
  }
}

// Concerns only the 8-bit layers of this raster kind that stand directly in this list; groups are
// not entered.
void QVLayerArray::AllRasterV3LayerMonoTraceType(uint32_t mode, int type, int threshold) {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (layer->GetLayerType() != QVKIND_RASTER_V3 || layer->GetBitCount() != 8) continue;
    int t = type, th = threshold;
    // A type of -1 asks for the layer's own settings, which then replace the passed threshold as
    // well.
    if (type == -1) layer->GetMonoTraceType(t, th);
    if (t != 0)
      layer->SetMonoTraceType(t, th);
    else
      layer->SetMonoTraceType(mode == 0 ? 2 : 0, -1);
  }
}

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Adjusts view type, strength and line settings of tone layers and of 8-bit raster layers that
// provide tone settings. The settings are read, changed as a whole and written back, so members
// not mentioned here keep their values.
void QVLayerArray::AllToneLayerViewType(uint32_t mode, int type, int lineRevision, double resolution, double amount,
                                        double amountWhite) {
  // Mode 0 overrides the requested type, which leads to view type 3 below.
  if (mode == 0) type = 2;
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    const uint32_t kind = layer->GetLayerType();
    if (kind != QVKIND_TONE && !(kind == QVKIND_RASTER_V3 && layer->GetBitCount() == 8)) continue;
    QVLayerToneSettings tone;
    if (!layer->GetToneSettings(tone)) continue;
    // The argument is one lower than the stored value: 1 becomes 2 and 2 becomes 3. Other types
    // leave the layer's view type as it is.
    if (type == 1 || type == 2) tone.viewType = type + 1;
    // Tones with a white spot colour have an amount of their own. The cast drops the fraction, so
    // 12.7 counts as 12 and -12.7 as -12.
    const int d = static_cast<int>(tone.spotColor == 0xFFFFFF ? amountWhite : amount);
    const int toneType = layer->GetToneType();
    // These tone types are adjusted through brightness, the others through density, with opposite
    // signs: a positive amount brightens the first and thins the second. A density of 30 with an
    // amount of 40 would be -10 and is held at 0.
    if (toneType == 3 || toneType == 6 || toneType == 7)
      tone.brightness = Clamp(tone.brightness + d, -100, 100);
    else
      tone.density = Clamp(tone.density - d, 0, 100);
    tone.lineRevisionResolution = resolution;
    tone.lineRevision = lineRevision != 0;
    layer->SetToneSettings(tone);
    // Dropped after the new settings are in place, since work data made before this point belongs
    // to the old ones.
    layer->DisposeWorkData();
  }
}

void QVLayerArray::AllToneLayerGrayRender() {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    QVLayerToneSettings tone;
    // The settings must be fetched before viewType is tested, which the order of the conditions
    // ensures. Layers already at view type 2 are skipped, so their work data is kept.
    if (layer->GetLayerType() != QVKIND_TONE || !layer->GetToneSettings(tone) || tone.viewType == 2) continue;
    tone.viewType = 2;
    layer->SetToneSettings(tone);
    layer->DisposeWorkData();
  }
}

void QVLayerArray::AllVectorLayerSimpleRender(int on) {
  for (int i = 0; i < GetCount(); ++i)
    if (m_entries[i].layer->GetLayerType() == QVKIND_VECTOR) m_entries[i].layer->SetSimpleRender(on);
}

// Hides what is neither text nor frame. It never turns a layer on, so a hidden text layer stays
// hidden.
void QVLayerArray::OnlyTextAndFrameVisible() {
  auto keeps = [](const QVLayer *l) {
    const uint32_t a = l->GetLumoraAttribute();
    return l->GetLayerType() == QVKIND_TEXT || l->GetLayerType() == QVKIND_TEXT_FRAME_V4 || a == 6 || a == 7;
  };
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (QVLayerArray *members = GroupList(layer)) {
      members->OnlyTextAndFrameVisible();
    } else if (layer->IsAliasLayer()) {
      auto *alias = dynamic_cast<QVAliasLayer *>(layer);
      QVPageDocument *page = layer->GetPageDocument();
      const QVLayerArray *root = page ? page->GetLayerArray() : this;
      QVLayer *referred = alias ? root->FindAliasLayer(&alias->GetOrgLayerID()) : nullptr;
      // An alias is judged by the layer it refers to, but only the alias is hidden. One whose
      // layer cannot be found is hidden too.
      if (!referred || !keeps(referred)) layer->SetVisibility(0);
    } else if (!keeps(layer)) {
      layer->SetVisibility(0);
    }
  }
}

// Marks which attributes occur on visible layers, groups included. A hidden group is passed over
// together with its members, even if they are visible themselves.
void QVLayerArray::GetViewLumoraAttribute(int flags[9]) const {
  for (int i = 0; i < 9; ++i) flags[i] = 0;
  // A lambda cannot name itself, so it receives itself as an argument in order to descend into
  // groups.
  auto walk = [&](const QVLayerArray &list, auto &self) -> void {
    for (int i = 0; i < list.GetCount(); ++i) {
      QVLayer *layer = list.GetLayer(i);
      if (!layer->IsVisibility()) continue;
      if (QVLayerArray *members = GroupList(layer)) {
        self(*members, self);
      } else if (layer->CanAttachLumoraAttribute()) {
        const uint32_t a = layer->GetLumoraAttribute();
        // The flags have nine places, 0 to 8; a higher attribute is ignored.
        if (a <= 8) flags[a] = 1;
      }
    }
  };
  walk(*this, walk);
}

// The counterpart of GetViewLumoraAttribute: a flag of 0 hides the visible layers with that
// attribute, for instance flags[3] == 0 those with attribute 3. A flag of 1 does not show anything
// again, and hidden layers and groups are skipped.
void QVLayerArray::SetViewLumoraAttribute(const int flags[9]) {
  for (int i = 0; i < GetCount(); ++i) {
    QVLayer *layer = m_entries[i].layer;
    if (!layer->IsVisibility()) continue;
    if (QVLayerArray *members = GroupList(layer)) {
      members->SetViewLumoraAttribute(flags);
    } else if (layer->CanAttachLumoraAttribute()) {
      const uint32_t a = layer->GetLumoraAttribute();
      // The range test comes first so that flags is not read past its end; layers with a higher
      // attribute stay visible.
      if (a <= 8 && flags[a] == 0) layer->SetVisibility(0);
    }
  }
}
