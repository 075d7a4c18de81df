// The 16-byte identifier record, in the platform's layout.
#pragma once

#include <cstdint>

struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using GUID = _GUID;
