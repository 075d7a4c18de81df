// The user's own search keywords of one search tab of the assistant: ten texts, the words in use those
// before the first empty one, kept in the tab's settings key.
#pragma once

#include "common/string/ucstring.h"

class UCRegKey;

class CKeywordRecords {
 public:
  static constexpr int kSize = 10;
  // The most a keyword holds, in bytes.
  static constexpr int kTextBytes = 63;

  int GetCount() const;
  const UCString &GetAt(int index) const { return m_entries[index]; }
  UCString &GetAt(int index) { return m_entries[index]; }
  // Indexes outside the ten are ignored.
  void SetAt(int index, const char *text);
  void RemoveAll();
  // 1 when the key holds "RecCount"; every entry is read from "Record1" to "Record10" either way.
  int Load(UCRegKey &key);
  void Save(UCRegKey &key) const;

 private:
  UCString m_entries[kSize];
};

// The keyword edit dialog's name for the list.
using KEYWORDLIST = CKeywordRecords;

// The text cut to at most limit bytes, never inside a double-byte character.
UCString CutToWholeCharacters(const char *text, int limit);
