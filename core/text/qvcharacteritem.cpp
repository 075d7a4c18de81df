/*
 * Keeps the character names as one flat array of owned entries in which a group's entries stay
 * together, and reads and writes them as a document. Adding, deleting and looking up are linear
 * scans that compare through sameText. Copying and loading both build the new entries aside and
 * replace the old ones only after everything has succeeded, so a failure leaves the entries as
 * they were.
 */
#include "core/text/qvcharacteritem.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvsectionreader.h"

namespace {

uint32_t creatorCode() {
  // Without a main object the document gets creator 0.
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// Null matches an empty string, just as the QVCharacterItem constructor stores null as one.
bool sameText(const UCString &a, const char *b) { return a.CompareNoCase(b ? b : "") == 0; }

// A length word and two string lengths.
inline constexpr uint32_t kSmallestEntry = 8;

}  // namespace

QVCharacterItemList::QVCharacterItemList()
    : UCDocument(creatorCode(), QVCHARACTERLIST_FILE_TYPE, QVCHARACTERLIST_VERSION) {}

QVCharacterItemList::QVCharacterItemList(const QVCharacterItemList &src) : UCDocument(src) { CopyEntries(src); }

QVCharacterItemList &QVCharacterItemList::operator=(const QVCharacterItemList &src) {
  if (this != &src) {
    UCDocument::operator=(src);
    CopyEntries(src);
  }
  return *this;
}

QVCharacterItemList::~QVCharacterItemList() { Destroy(); }

void QVCharacterItemList::CopyEntries(const QVCharacterItemList &src) {
  UCTArray<QVCharacterItem *> copies;
  try {
    for (int i = 0; i < src.m_items.GetSize(); ++i) {
      auto copy = std::make_unique<QVCharacterItem>(*src.m_items.GetAtDirect(i));
      // Ownership passes only after Add has returned; if Add throws, the unique_ptr still frees
      // the entry and the handler frees the earlier ones.
      copies.Add(copy.get());
      copy.release();
    }
  } catch (...) {
    copies.AllDelete();
    throw;
  }
  Destroy();
  m_items = copies;
}

int QVCharacterItemList::AddCharacter(const char *group, const char *item) {
  // Remembers the group's last entry while looking for a duplicate: with Aki, Ren stored, a second
  // Aki item goes in at index 1, and an unknown group goes to the end.
  int last = -1;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const QVCharacterItem *e = m_items.GetAtDirect(i);
    if (!sameText(e->m_group, group)) continue;
    if (sameText(e->m_item, item)) return 0;
    last = i;
  }
  auto entry = std::make_unique<QVCharacterItem>(group, item);
  if (last < 0)
    m_items.Add(entry.get());
  else
    m_items.InsertAt(last + 1, entry.get());
  entry.release();
  return 1;
}

int QVCharacterItemList::DelCharacter(const char *group, const char *item) {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    QVCharacterItem *e = m_items.GetAtDirect(i);
    if (sameText(e->m_group, group) && sameText(e->m_item, item)) {
      m_items.RemoveAt(i);
      delete e;
      return 1;
    }
  }
  return 0;
}

int QVCharacterItemList::DelCharacter(int index, const char *item) {
  if (index < 0 || index >= m_items.GetSize()) return 0;
  QVCharacterItem *e = m_items.GetAtDirect(index);
  // The item has to match as well, so an index that has gone stale does not delete a different
  // name.
  if (!sameText(e->m_item, item)) return 0;
  m_items.RemoveAt(index);
  delete e;
  return 1;
}

int QVCharacterItemList::GetCharacterCount(const char *group) const {
  int n = 0;
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (sameText(m_items.GetAtDirect(i)->m_group, group)) ++n;
  return n;
}

int QVCharacterItemList::GetCharacter(int n, const char *group, UCString &item) const {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const QVCharacterItem *e = m_items.GetAtDirect(i);
    // n counts down only on entries of the group, because the comparison comes first. A negative
    // or too large n finds nothing and leaves item unchanged.
    if (sameText(e->m_group, group) && n-- == 0) {
      item = e->m_item;
      return 1;
    }
  }
  return 0;
}

void QVCharacterItemList::Destroy() { m_items.AllDelete(); }

void QVCharacterItemList::Serialize(UCArchive &ar) {
  if (ar.IsSaving()) {
    WriteVersionInfo(ar);
    ar.BeginSection();
    ar << static_cast<int32_t>(m_items.GetSize());
    for (int i = 0; i < m_items.GetSize(); ++i) {
      ar.BeginSection();
      ar << m_items.GetAtDirect(i)->m_group << m_items.GetAtDirect(i)->m_item;
      ar.EndSection();
    }
    ar.EndSection();
    return;
  }
  // Read aside: the list changes only once the whole file has read.
  QVCharacterItemList in;
  qvReadStoredForm([&] {
    ReadVersionInfo(ar);
    ar.BeginSection();
    QVSectionReader body(ar);
    const int32_t count = body.Get<int32_t>();
    // Bounds the count by the bytes present before looping, so a damaged count cannot drive the
    // loop.
    if (count < 0 || static_cast<uint32_t>(count) > body.Left() / kSmallestEntry) ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t i = 0; i < count; ++i) {
      body.Need(kSmallestEntry);
      // Taken ahead of the entry's own length word, hence the 4 subtracted when the section size
      // is checked against it.
      const uint32_t left = body.Left();
      ar.BeginSection();
      if (ar.GetSectionSize() > left - 4) ucThrowError(UC_ERR_FILE_FORMAT);
      QVSectionReader entry(ar);
      auto item = std::make_unique<QVCharacterItem>();
      entry.Get(item->m_group);
      entry.Get(item->m_item);
      ar.EndSection();
      in.m_items.Add(item.get());
      item.release();
    }
    ar.EndSection();
  });
  Destroy();
  m_items = in.m_items;
  // The entries now belong to this list; without emptying the temporary, its destructor would
  // delete them.
  in.m_items.SetSize(0);
}
