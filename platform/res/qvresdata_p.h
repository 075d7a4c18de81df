// The records the resource compiler writes into the generated source of this library.
#pragma once

#include "platform/ulw/ultext.h"
#include "platform/ulw/ulwtypes.h"

struct QVResEntry {
  const char *module;
  WORD typeId;           // 0 when the type is named
  const char *typeName;  // null when the type is a number
  WORD id;               // 0 when the resource is named
  const char *name;      // upper case; null when the resource has a number
  WORD language;         // 0 for language-neutral resources
  const unsigned char *data;
  DWORD size;
};

// A module's string table in one language, for the utility library's string loader.
struct QVResStrings {
  const char *module;
  WORD language;
  const ULSTRINGENTRY *entries;
  int count;
};

extern const QVResEntry kQVResEntries[];
extern const int kQVResEntryCount;
extern const QVResStrings kQVResStrings[];
extern const int kQVResStringsCount;
