/*
 * Keeps named lists of unique strings and an ordered list of those lists, both searched from one
 * end to the other with a comparison that ignores letter case. Calls that take a subset name go
 * through Find, whose -1 turns into a null pointer, a zero count or no action. Strings and subsets
 * are heap objects held by pointer, so taking one out of its array and deleting it are separate
 * steps.
 */
#include "core/documents/qvlayerlumorasubset.h"

// Each entry becomes a new string through AddSubsetEntry, so the copy shares no pointer with the
// source.
QVLayerLumoraSubset::QVLayerLumoraSubset(const QVLayerLumoraSubset &src) : m_name(src.m_name) {
  for (int i = 0; i < src.m_entries.GetSize(); ++i) AddSubsetEntry(*src.m_entries.GetAt(i));
}

QVLayerLumoraSubset &QVLayerLumoraSubset::operator=(const QVLayerLumoraSubset &src) {
  if (this != &src) {
    // The entries are duplicated before the old ones are deleted, so a failure while duplicating
    // leaves this subset as it was.
    QVLayerLumoraSubset copy(src);
    m_name = copy.m_name;
    m_entries.AllDelete();
    for (int i = 0; i < copy.m_entries.GetSize(); ++i) m_entries.PushBack(copy.m_entries.GetAt(i));
    // The strings now belong to this subset; the local copy must let go of the pointers before it
    // is destroyed.
    copy.m_entries.Clear();
  }
  return *this;
}

QVLayerLumoraSubset::~QVLayerLumoraSubset() = default;

void QVLayerLumoraSubset::GetSubsetEntry(int index, UCString &out) const {
  if (index >= 0 && index < m_entries.GetSize()) out = *m_entries.GetAt(index);
}

// The first spelling wins: after "Mono", adding "MONO" changes nothing.
void QVLayerLumoraSubset::AddSubsetEntry(const UCString &entry) {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries.GetAt(i)->CompareNoCase(entry) == 0) return;
  UCString *copy = new UCString(entry);
  // Until PushBack succeeds no array holds the string, so a throw there would leak it without this
  // delete.
  try {
    m_entries.PushBack(copy);
  } catch (...) {
    delete copy;
    throw;
  }
}

void QVLayerLumoraSubset::DelSubsetEntry(const UCString &entry) {
  for (int i = m_entries.GetSize() - 1; i >= 0; --i) {
    UCString *e = m_entries.GetAt(i);
    if (e->CompareNoCase(entry) == 0) {
      // RemoveAt only drops the pointer, which is why the string is deleted separately.
      m_entries.RemoveAt(i);
      delete e;
      return;
    }
  }
}

QVLayerLumoraSubsetArray &QVLayerLumoraSubsetArray::operator=(const QVLayerLumoraSubsetArray &src) {
  m_subsets = src.m_subsets;
  return *this;
}

// Gives the first match, or -1. PushBack and InsertAt do not compare names, so of two subsets with
// equal names only the earlier is found.
int QVLayerLumoraSubsetArray::Find(const UCString &name) const {
  for (int i = 0; i < m_subsets.GetSize(); ++i) {
    UCString n;
    m_subsets.GetAt(i)->GetSubsetName(n);
    if (n.CompareNoCase(name) == 0) return i;
  }
  return -1;
}

void QVLayerLumoraSubsetArray::DelSubset(int index) {
  // This check also absorbs the -1 that Find gives for an unknown name, so deleting by such a name
  // does nothing.
  if (index < 0 || index >= m_subsets.GetSize()) return;
  QVLayerLumoraSubset *s = m_subsets.GetAt(index);
  m_subsets.RemoveAt(index);
  delete s;
}

void QVLayerLumoraSubsetArray::DelSubset(UCString name) { DelSubset(Find(name)); }

void QVLayerLumoraSubsetArray::GetSubsetName(int index, UCString &out) const {
  if (index >= 0 && index < m_subsets.GetSize()) m_subsets.GetAt(index)->GetSubsetName(out);
}

QVLayerLumoraSubset *QVLayerLumoraSubsetArray::GetSubsetPointer(const UCString &name) {
  const int i = Find(name);
  return i < 0 ? nullptr : m_subsets.GetAt(i);
}

const QVLayerLumoraSubset *QVLayerLumoraSubsetArray::GetSubsetPointer(const UCString &name) const {
  const int i = Find(name);
  return i < 0 ? nullptr : m_subsets.GetAt(i);
}

void QVLayerLumoraSubsetArray::AddSubset(UCString name) {
  if (Find(name) >= 0) return;
  QVLayerLumoraSubset *s = new QVLayerLumoraSubset;
  try {
    s->SetSubsetName(name);
    m_subsets.PushBack(s);
  } catch (...) {
    delete s;
    throw;
  }
}

void QVLayerLumoraSubsetArray::AddSubsetEntry(UCString name, UCString entry) {
  AddSubset(name);
  // AddSubset has just made sure that the name exists, so the pointer is not null here.
  GetSubsetPointer(name)->AddSubsetEntry(entry);
}

void QVLayerLumoraSubsetArray::DelSubsetEntry(UCString name, UCString entry) {
  if (QVLayerLumoraSubset *s = GetSubsetPointer(name)) s->DelSubsetEntry(entry);
}

// A missing subset and an empty one both give 0; GetSubsetPointer tells them apart.
int QVLayerLumoraSubsetArray::GetSubsetEntryCount(const UCString &name) const {
  const QVLayerLumoraSubset *s = GetSubsetPointer(name);
  return s ? s->GetSubsetEntryCount() : 0;
}

void QVLayerLumoraSubsetArray::GetSubsetEntryName(const UCString &name, int index, UCString &out) const {
  if (const QVLayerLumoraSubset *s = GetSubsetPointer(name)) s->GetSubsetEntry(index, out);
}

void QVLayerLumoraSubsetArray::Clone(QVLayerLumoraSubsetArray &target) const {
  if (&target == this) return;
  target = *this;
}

void QVLayerLumoraSubsetArray::InitSubset() {
  // CP932: the language set with Japanese and English, the colour set with monochrome and colour.
  static const char kLanguageSet[] = "\x8c\xbe\x8c\xea\x83\x5a\x83\x62\x83\x67";
  static const char kJapanese[] = "\x93\xfa\x96\x7b\x8c\xea";
  static const char kEnglish[] = "\x89\x70\x8c\xea";
  static const char kColourSet[] = "\x83\x4a\x83\x89\x81\x5b\x83\x5a\x83\x62\x83\x67";
  static const char kMonochrome[] = "\x83\x82\x83\x6d\x83\x4e\x83\x8d";
  static const char kColour[] = "\x83\x4a\x83\x89\x81\x5b";
  // Emptying the list first makes repeated calls end with the same two subsets.
  DelAllSubset();
  // The first call with a set name creates the subset and the second finds it, so the call order
  // fixes both the subset order and the entry order.
  AddSubsetEntry(UCString(kLanguageSet), UCString(kJapanese));
  AddSubsetEntry(UCString(kLanguageSet), UCString(kEnglish));
  AddSubsetEntry(UCString(kColourSet), UCString(kMonochrome));
  AddSubsetEntry(UCString(kColourSet), UCString(kColour));
}
