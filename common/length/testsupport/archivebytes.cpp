/*
 * Moves bytes between vectors and memory archives, so that what one archive wrote can be loaded
 * into another.
 */
#include "common/length/testsupport/archivebytes.h"

#include <cstring>

ArchiveBytes StoredBytes(const UCArchiveMem &ar) { return ArchiveBytes(ar.GetData(), ar.GetData() + ar.GetDataSize()); }

void LoadBytes(UCArchiveMem &ar, const ArchiveBytes &bytes) {
  DWORD error = 0;
  // An empty vector still allocates one byte, while Attach is given size 0.
  ULHANDLE h = ulAlloc(bytes.empty() ? 1 : bytes.size(), 0, &error);
  if (!bytes.empty()) std::memcpy(h, bytes.data(), bytes.size());
  ar.Attach(h, static_cast<uint32_t>(bytes.size()));
}
