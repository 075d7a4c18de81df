// Reads arbitrary bytes as one ruler object's record into a ruler of each kind 0 to 9, in the byte order
// the first byte picks. What was read must write framed, read back through the framing and write the
// same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"

namespace {

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t endian) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(endian);
}

uint32_t StoreMode(uint32_t endian) { return UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t endian = (data[0] & 1) ? 4 : 8;
  for (int kind = 0; kind <= 9; ++kind) {
    std::unique_ptr<QVRulerObject> ruler(QVRuler::CreateRulerObject(kind));
    if (!ruler) std::abort();
    try {
      UCArchiveMem in(UCARCHIVE_LOAD, 0);
      Load(in, data + 1, size - 1, endian);
      ruler->Read(in);
    } catch (const UCException &) {
      continue;
    }
    UCArchiveMem first(StoreMode(endian), 0);
    QVRulerDataBase::WriteRulerObject(first, *ruler);
    std::unique_ptr<QVRulerObject> back;
    {
      UCArchiveMem again(UCARCHIVE_LOAD, 0);
      Load(again, first.GetData(), first.GetDataSize(), endian);
      back.reset(QVRulerDataBase::ReadRulerObject(again));
    }
    if (!back || back->GetType() != kind) std::abort();
    UCArchiveMem second(StoreMode(endian), 0);
    QVRulerDataBase::WriteRulerObject(second, *back);
    if (first.GetDataSize() != second.GetDataSize() ||
        std::memcmp(first.GetData(), second.GetData(), first.GetDataSize()) != 0)
      std::abort();
  }
  return 0;
}
