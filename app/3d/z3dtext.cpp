/*
 * Fills a fixed text field with zeros, then copies as many whole characters as fit within the
 * limit.
 */
#include "app/3d/z3dtext.h"

#include <cstring>

#include "platform/ulw/ultext.h"

void Z3DCopyText(char *field, size_t fieldSize, size_t limit, const char *text) {
  std::memset(field, 0, fieldSize);
  if (text == nullptr) return;
  size_t n = 0;
  while (text[n] != 0) {
    // A lead byte just before the terminator counts as a single byte, so the scan cannot step past
    // the end.
    const size_t step = ulIsCP932LeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != 0 ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  std::memcpy(field, text, n);
}
