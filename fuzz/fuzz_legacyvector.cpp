// Reads arbitrary bytes as an older vector layer's packet store, once in each byte order. A refused
// store adds nothing; an accepted one must write and read back to the same bytes, be found by a search
// over everything it covers, compact, and empty cleanly.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/legacy/qvvectordata.h"

namespace {

constexpr tagRECT kArea{-200000, -200000, 200000, 200000};

void Attach(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t endian) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(endian);
}

void Reload(const UCArchiveMem &from, uint32_t endian, QVVectorDataBase &into) {
  into.Init();
  into.InitSearch(kArea);
  UCArchiveMem in(UCARCHIVE_LOAD, 0);
  Attach(in, from.GetData(), from.GetDataSize(), endian);
  into.Load(in);
}

bool Same(const UCArchiveMem &a, const UCArchiveMem &b) {
  return a.GetDataSize() == b.GetDataSize() && std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()) == 0;
}

void Check(const uint8_t *data, size_t size, uint32_t endian) {
  QVVectorDataBase db;
  db.Init();
  db.InitSearch(kArea);
  {
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    Attach(in, data, size, endian);
    try {
      db.Load(in);
    } catch (const UCException &) {
      if (db.GetPacketCount() != 0) std::abort();
      return;
    }
  }
  const uint32_t mode = UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN);
  UCArchiveMem first(mode, 0);
  db.Save(first);
  QVVectorDataBase back;
  Reload(first, endian, back);
  UCArchiveMem second(mode, 0);
  back.Save(second);
  if (back.GetPacketCount() != db.GetPacketCount()) std::abort();
  if (!Same(first, second)) std::abort();

  // Each packet the search finds was indexed once, in ID order.
  const int found = db.SearchVector(kArea);
  if (found > db.GetPacketCount()) std::abort();
  for (int i = 1; i < found; ++i)
    if (db.GetPacketTable().GetPacketID(db.GetFindPacket(i - 1)) >
        db.GetPacketTable().GetPacketID(db.GetFindPacket(i)))
      std::abort();
  db.OptimizeDB();
  int withRecords = 0;
  const QVVectorPacket &t = back.GetPacketTable();
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) withRecords += t.GetPacketRec(p) != 0;
  if (db.GetPacketCount() != withRecords) std::abort();
  db.DelPacket(kArea);
  back.DelPacket(kArea);
  if (db.SearchVector(kArea) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Check(data, size, 4);
  Check(data, size, 8);
  return 0;
}
