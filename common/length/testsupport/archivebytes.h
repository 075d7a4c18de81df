// Writing values into a memory archive and reading them back from its bytes.
#pragma once

#include <vector>

#include "common/archive/ucarchivemem.h"

using ArchiveBytes = std::vector<unsigned char>;

ArchiveBytes StoredBytes(const UCArchiveMem &ar);
// Replaces ar's medium with a copy of bytes, ready for reading in big-endian order.
void LoadBytes(UCArchiveMem &ar, const ArchiveBytes &bytes);
