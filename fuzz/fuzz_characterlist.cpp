// Reads arbitrary bytes as a story editor's character list document: the first byte picks the byte
// order, the rest is the file. A refused file leaves the list as it was; what reads is written again and
// reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/base/ucexception.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/text/qvcharacteritem.h"

namespace {

void load(QVCharacterItemList &list, const QVBytes &bytes, uint32_t order) {
  auto ar = qvLoadingArchive(bytes, order);
  list.Serialize(*ar);
}

QVBytes store(QVCharacterItemList &list, uint32_t order) {
  auto ar = qvStoringArchive(order);
  list.Serialize(*ar);
  return qvStoredBytes(*ar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint32_t order = (data[0] & 1) ? 8 : 4;
  QVCharacterItemList list;
  list.AddCharacter("Kept", "Kept");
  try {
    load(list, QVBytes(data + 1, data + size), order);
  } catch (const UCException &) {
    if (list.GetCharacterCount("Kept") != 1) abort();
    return 0;
  }
  const QVBytes first = store(list, order);
  QVCharacterItemList back;
  load(back, first, order);
  if (store(back, order) != first) abort();
  return 0;
}
