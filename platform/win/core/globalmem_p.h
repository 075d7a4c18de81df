// The memory status's reading of the kernel's memory table. Only the implementation and its tests
// include this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvw {

// The bytes of the "MemAvailable:" line of a /proc/meminfo text (its figure is in kB); false when the
// text has no such line or its figure is not a number.
bool ParseMemAvailable(const char *text, size_t size, uint64_t *bytes);

}  // namespace qvw
