// The names a page file, a layer link document, a story file or a group reads decide which files are
// opened, so only a single plain name is joined to a folder.
#pragma once

#include <cstring>

#include "common/string/ucstring.h"
#include "common/zip/ucentryname.h"

inline bool qvIsPlainLayerName(const UCString &name) {
  return ucIsSafeEntryName(name.GetStr(), 0) && std::strcmp(name.GetStr(), ".") != 0;
}
