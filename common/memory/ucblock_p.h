// What the two block wrappers share: raising an allocation failure and the unbounded byte copies.
#pragma once

#include <cstring>

#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"

// The utility library's last error; 8 when it left none.
[[noreturn]] inline void ucThrowBlockAllocError() {
  const DWORD code = ulGetLastError();
  ucThrowError(code ? static_cast<int>(code) : static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
}

// memmove of n bytes from src + srcOffset to block + dstOffset; a missing side throws 0x20010008.
inline void ucBlockCopy(void *block, int dstOffset, const void *src, int srcOffset, DWORD n) {
  if (n == 0) return;
  if (!src || !block) ucThrowError(UC_ERR_PARAMETER);
  std::memmove(static_cast<unsigned char *>(block) + dstOffset, static_cast<const unsigned char *>(src) + srcOffset, n);
}
