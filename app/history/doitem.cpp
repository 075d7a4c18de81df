/*
 * Gives undo records their default behaviour and lets a group of them act as one step. A plain
 * record takes the page's current layer when it is built, refuses merging and does nothing on undo
 * or redo. A group owns its children and passes one report through them, last to first on undo and
 * first to last on redo.
 */
#include "app/history/doitem.h"

#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/doowner_p.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerscope.h"

void UNDO_REPORT::AddRect(const UCRect &r) { rect.UnionRect(&r); }

CDoItem::CDoItem(CPageDocHandler *owner) : m_owner(owner) {
  if (QVPageDocument *page = DoOwnerPage(owner)) m_layer = page->GetCurrentLayer();
}

CDoItem::~CDoItem() = default;

void CDoItem::SetNameById(int id) { ucGetStringResource()->LoadStringA(m_name, id); }

void CDoItem::SetName(const char *text) { m_name = text ? text : ""; }

int32_t CDoItem::CanMerge(CDoItem *) { return 0; }

uint64_t CDoItem::GetUsedMemory(int) { return 0; }

void CDoItem::Undo(UNDO_REPORT &) {}

void CDoItem::Redo(UNDO_REPORT &) {}

CDoItemMulti::CDoItemMulti(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_MULTI; }

// The base destructor calls no ReleaseData(), so the children are deleted here.
CDoItemMulti::~CDoItemMulti() { CDoItemMulti::ReleaseData(); }

void CDoItemMulti::AddChild(CDoItem *record) {
  if (record) m_children.Add(record);
}

// Compares pointers and deletes nothing; a record that is not in the group leaves it unchanged.
void CDoItemMulti::RemoveChild(CDoItem *record) {
  for (int i = m_children.GetSize() - 1; i >= 0; --i)
    if (m_children[i] == record) {
      m_children.RemoveAt(i);
      return;
    }
}

CDoItem *CDoItemMulti::FindChild(int32_t kind, int32_t key) const {
  for (int i = 0; i < m_children.GetSize(); ++i) {
    CDoItem *c = m_children[i];
    if (c->GetKind() != kind) continue;
    // The key is not looked at for this kind, so the first such child wins.
    if (kind == DOITEM_KIND_MANIPULATOR) return c;
    if (kind == DOITEM_KIND_GUIDE && dynamic_cast<CDoItemGuide *>(c) && static_cast<CDoItemGuide *>(c)->GetLayerId() == key) return c;
    if (kind == DOITEM_KIND_RULER && dynamic_cast<CDoItemRuler *>(c) && static_cast<CDoItemRuler *>(c)->GetLayerId() == key) return c;
  }
  return nullptr;
}

// The order of the children does not matter: keys 1, 2 merge with 2, 1. Two empty groups of one
// name merge too, since no child is left to refuse.
int32_t CDoItemMulti::CanMerge(CDoItem *next) {
  if (!next || next->GetKind() != DOITEM_KIND_MULTI) return 0;
  auto *other = static_cast<CDoItemMulti *>(next);
  if (!(GetName() == other->GetName())) return 0;
  if (m_children.GetSize() != other->m_children.GetSize()) return 0;
  for (int i = 0; i < m_children.GetSize(); ++i) {
    int found = 0;
    for (int j = 0; j < other->m_children.GetSize() && !found; ++j)
      found = m_children[i]->CanMerge(other->m_children[j]) == 1;
    if (!found) return 0;
  }
  return 1;
}

// Nested groups are resolved recursively, and mixed kinds give 0: a child of kind 2 beside a group
// of two kind 2 records gives 2, kinds 2 and 1 give 0.
int32_t CDoItemMulti::GetEffectiveKind() {
  if (m_children.GetSize() == 0) return 0;
  auto kindOf = [](CDoItem *c) {
    const int32_t k = c->GetKind();
    return k == DOITEM_KIND_MULTI ? c->GetEffectiveKind() : k;
  };
  const int32_t first = kindOf(m_children[0]);
  for (int i = 1; i < m_children.GetSize(); ++i)
    if (kindOf(m_children[i]) != first) return 0;
  return first;
}

uint64_t CDoItemMulti::GetUsedMemory(int flag) {
  uint64_t total = 0;
  for (int i = 0; i < m_children.GetSize(); ++i) total += m_children[i]->GetUsedMemory(flag);
  return total;
}

void CDoItemMulti::Undo(UNDO_REPORT &report) {
  QVCallbackLocker lock(DoOwnerLayers(m_owner));
  // A later child may have been recorded on top of what an earlier one changed, so it has to be
  // taken back first.
  for (int i = m_children.GetSize() - 1; i >= 0; --i) m_children[i]->Undo(report);
}

void CDoItemMulti::Redo(UNDO_REPORT &report) {
  QVCallbackLocker lock(DoOwnerLayers(m_owner));
  for (int i = 0; i < m_children.GetSize(); ++i) m_children[i]->Redo(report);
}

void CDoItemMulti::ReleaseData() {
  for (int i = 0; i < m_children.GetSize(); ++i) delete m_children[i];
  // Emptying the array keeps the destructor from deleting the same records again.
  m_children.SetSize(0);
}

CDoItemMerger::CDoItemMerger(CPageDocHandler *owner) : CDoItemMulti(owner) { m_kind = DOITEM_KIND_MERGER; }

// Each child is asked about the single next record, not about a group of partners.
int32_t CDoItemMerger::CanMerge(CDoItem *next) {
  for (int i = 0; i < m_children.GetSize(); ++i)
    if (!m_children[i]->CanMerge(next)) return 0;
  return 1;
}
