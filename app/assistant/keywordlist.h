// The assistant's short list of keywords to click: ten texts, counted up to the first empty one.
#pragma once

#include "common/string/ucstring.h"

struct KEYWORDLIST {
  static constexpr int kSize = 10;
  // The most a keyword holds, in bytes.
  static constexpr int kTextBytes = 63;

  UCString entries[kSize];

  int GetCount() const;
  const UCString &GetAt(int index) const { return entries[index]; }
  // Indexes outside the ten are ignored.
  void SetAt(int index, const char *text);
  void Clear();
  void CopyFrom(const KEYWORDLIST &other);
};

// The text cut to at most limit bytes, never inside a double-byte character.
UCString CutToWholeCharacters(const char *text, int limit);
