// Calls the display kernel of a kind, family and zoom through one signature, for table-driven tests.
#pragma once

#include "core/render/testsupport/kernelref.h"

namespace kref {

void CallKernel(Kind kind, bool gray, const Geo &g, int opacity, uint8_t *dst, int ds, const uint8_t *src, int ss,
                const Extra &x, bool keep);

}  // namespace kref
