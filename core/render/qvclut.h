// The plain colour-table record: a tagged list of colour words (red bits 0-7, green 8-15, blue 16-23,
// alpha 24-31) that colour tables hold and hand to the display kernels.
#pragma once

#include <cstdint>

struct _QVCLUT {
  uint16_t tag;
  uint16_t count;
  uint32_t *entries;
};
