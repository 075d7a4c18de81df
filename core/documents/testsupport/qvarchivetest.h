// Memory archives for the document tests: the bytes a storing archive holds, a loading archive over a
// copy of given bytes in either byte order, and the error a read raises.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"

using QVBytes = std::vector<unsigned char>;

inline QVBytes qvStoredBytes(const UCArchiveMem &ar) {
  return QVBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

inline std::unique_ptr<UCArchiveMem> qvLoadingArchive(const QVBytes &bytes, uint32_t order = 4) {
  auto ar = std::make_unique<UCArchiveMem>(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  ULHANDLE h = ulAlloc(bytes.empty() ? 1 : bytes.size(), 0, &error);
  if (!bytes.empty()) std::memcpy(h, bytes.data(), bytes.size());
  ar->Attach(h, static_cast<uint32_t>(bytes.size()));
  ar->SetEndianMode(order);
  return ar;
}

// A storing memory archive in the given byte order (4 or 8).
inline std::unique_ptr<UCArchiveMem> qvStoringArchive(uint32_t order = 4) {
  return std::make_unique<UCArchiveMem>(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                                        0);
}

// The error code f raised (0 when none); its alert id into *alert when asked.
inline int qvErrorOf(const std::function<void()> &f, unsigned *alert = nullptr) {
  try {
    f();
  } catch (const UCException &e) {
    if (alert) *alert = e.GetAlertID();
    return e.GetErrorCode();
  }
  return 0;
}
