// Stored records as bytes: written in either byte order, read back from bytes, and shortened at the end
// of their section as an older version wrote them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/commands/commanddata.h"
#include "common/archive/ucarchivemem.h"
#include "platform/ulw/ulmem.h"

using RecordBytes = std::vector<unsigned char>;

inline RecordBytes WriteRecord(CCommandDataBase &record, uint32_t order = UCARCHIVE_BIGENDIAN) {
  UCArchiveMem ar(UCARCHIVE_STORE | order, 0);
  record.Serialize(ar);
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

inline void ReadRecord(CCommandDataBase &record, const RecordBytes &b, uint32_t order = UCARCHIVE_BIGENDIAN) {
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  ULHANDLE h = ulAlloc(b.size() ? b.size() : 1, 0, &error);
  if (!b.empty()) std::memcpy(h, b.data(), b.size());
  ar.Attach(h, static_cast<uint32_t>(b.size()));
  ar.SetEndianMode(order == UCARCHIVE_LITTLEENDIAN ? 4 : 8);
  record.Serialize(ar);
}

// Big-endian bytes of a record of one section, its last count bytes gone, the size words following.
inline RecordBytes DropSectionEnd(RecordBytes b, uint32_t count) {
  b.erase(b.end() - count, b.end());
  for (size_t at : {size_t{2}, size_t{6}}) {
    uint32_t v = (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
    v -= count;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  }
  return b;
}
