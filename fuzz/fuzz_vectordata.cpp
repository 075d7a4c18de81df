// Reads arbitrary bytes as a vector layer's stroke store (list head, then list), in the byte order the
// first byte picks. Whatever reads must index, write and read back to the same bytes, and free cleanly.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/vector/qvvec4search.h"

namespace {

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t endian) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(endian);
}

void Write(QVVec4DataBase &store, UCArchiveMem &out) {
  store.SerializeListHead(out);
  store.SerializeList(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t endian = (data[0] & 1) ? 4 : 8;
  QVVec4DataBase store(nullptr);
  store.InitList();
  {
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    Load(in, data + 1, size - 1, endian);
    try {
      store.SerializeListHead(in);
      store.SerializeList(in);
    } catch (const UCException &) {
      // A refused file leaves an empty, usable store.
      if (store.GetStroke().GetCount() != 0 || store.GetPenHead().GetCount() != 0) std::abort();
      return 0;
    }
  }

  QVVec4Search search(&store);
  search.Init(16 * 2000, 16 * 2000);
  search.BuildData();
  QVVStrokeIterator it;
  int found = 0;
  for (int more = it.BeginSearch(&search, UCRect(-100000, -100000, 100000, 100000)); more; more = it.NextStroke())
    ++found;

  UCArchiveMem first(UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN), 0);
  Write(store, first);
  QVVec4DataBase back(nullptr);
  back.InitList();
  {
    UCArchiveMem again(UCARCHIVE_LOAD, 0);
    Load(again, first.GetData(), first.GetDataSize(), endian);
    back.SerializeListHead(again);
    back.SerializeList(again);
  }
  UCArchiveMem second(UCARCHIVE_STORE | (endian == 4 ? UCARCHIVE_LITTLEENDIAN : UCARCHIVE_BIGENDIAN), 0);
  Write(back, second);
  if (first.GetDataSize() != second.GetDataSize() ||
      std::memcmp(first.GetData(), second.GetData(), first.GetDataSize()) != 0)
    std::abort();

  // Every edit path frees what the strokes own: delete them all through the index.
  for (QVVStroke *s = store.GetStroke().GetHead(); s; s = s->next) {
    s->RecalcRect();
    search.DeleteStroke(s);
  }
  search.ClearData();
  search.BuildData();
  UCRect changed;
  search.ApplyEditStroke(changed, 0, 1);
  if (store.GetStroke().GetCount() != 0) std::abort();
  return found >= 0 ? 0 : 1;
}
