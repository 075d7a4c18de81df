#include "app/assistant/keywordlist.h"

#include <cstring>
#include <string>

#include "platform/ulw/ultext.h"

int KEYWORDLIST::GetCount() const {
  int n = 0;
  while (n < kSize && !entries[n].IsEmpty()) ++n;
  return n;
}

void KEYWORDLIST::SetAt(int index, const char *text) {
  if (index < 0 || index >= kSize) return;
  entries[index] = text ? text : "";
}

void KEYWORDLIST::Clear() {
  for (UCString &e : entries) e.Empty();
}

void KEYWORDLIST::CopyFrom(const KEYWORDLIST &other) {
  for (int i = 0; i < kSize; ++i) entries[i] = other.entries[i];
}

UCString CutToWholeCharacters(const char *text, int limit) {
  if (!text) return UCString();
  const int length = static_cast<int>(std::strlen(text));
  int end = 0;
  while (end < length) {
    const int step = ulIsCP932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < length ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return UCString(std::string(text, static_cast<size_t>(end)).c_str());
}
