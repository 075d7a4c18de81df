/*
 * Holds ten keyword slots and carries them to and from a settings key under the names Record1 to
 * Record10. Saving writes all ten, empty ones too, so a gap survives the round trip; loading stops
 * at the first missing name and leaves the slots from there on as they were.
 */
#include "app/assistant/keywordlist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/pref/ucregkey.h"
#include "platform/ulw/ultext.h"

int CKeywordRecords::GetCount() const {
  int n = 0;
  while (n < kSize && !m_entries[n].IsEmpty()) ++n;
  return n;
}

void CKeywordRecords::SetAt(int index, const char *text) {
  if (index < 0 || index >= kSize) return;
  m_entries[index] = text ? text : "";
}

void CKeywordRecords::RemoveAll() {
  for (UCString &e : m_entries) e.Empty();
}

int CKeywordRecords::Load(UCRegKey &key) {
  int32_t count = 0;
  const int found = key.GetValue(count, "RecCount");
  // The count is not trusted: at most the ten names, up to the first missing one.
  for (int i = 0; i < kSize; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Record%d", i + 1);
    UCString text;
    if (!key.GetValue(text, name)) break;
    m_entries[i] = text;
  }
  return found;
}

void CKeywordRecords::Save(UCRegKey &key) const {
  key.SetValue(int32_t{kSize}, "RecCount");
  for (int i = 0; i < kSize; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Record%d", i + 1);
    key.SetValue(m_entries[i].GetStr(), name);
  }
}

UCString CutToWholeCharacters(const char *text, int limit) {
  if (!text) return UCString();
  const int length = static_cast<int>(std::strlen(text));
  int end = 0;
  while (end < length) {
    // A lead byte takes the next byte with it. With limit 63, 62 single bytes and then a pair stop
    // at 62, since 64 would pass the limit.
    const int step = ulIsCP932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < length ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return UCString(std::string(text, static_cast<size_t>(end)).c_str());
}
