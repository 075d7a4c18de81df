// Sections of the story file: fields read past the end of their section belong to the next one, so
// such a file is damaged.
#pragma once

#include <cstdint>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"

// start: the position right after BeginSection.
inline void qvEndStorySection(UCArchive &ar, uint32_t start) {
  if (uint64_t{ar.GetPosition()} > uint64_t{start} + ar.GetSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  ar.EndSection();
}
