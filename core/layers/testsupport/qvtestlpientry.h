// A filter plug-in's entry point for layer tests: its settings are the rest of the archive's section,
// read and written through the record's suites as a plug-in would.
#pragma once

#include <vector>

#include "core/plugins/qvfilterrecord.h"

inline int32_t qvTestLPIEntry(int32_t selector, _FILTERRECORD *record) {
  if (selector != QVLPI_SERIALIZE) return 0;
  QVArchiveCallbacks &ar = *record->archiveSuite;
  QVHandleCallbacks &h = *record->handle;
  if (ar.IsSaving(record->archive)) {
    const uint32_t n = h.IsValid(record->settingParam) ? h.GetSize(record->settingParam) : 0;
    if (n) ar.Write(record->archive, h.Lock(record->settingParam), n);
    if (n) h.Unlock(record->settingParam);
    return 0;
  }
  const uint32_t n = ar.GetRemainingSectionSize(record->archive);
  if (n == 0) {
    h.Free(record->settingParam);
    return 0;
  }
  std::vector<unsigned char> bytes(n);
  ar.Read(record->archive, bytes.data(), n);
  if (!h.Alloc(record->settingParam, n)) return 8;
  std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char *>(h.Lock(record->settingParam)));
  h.Unlock(record->settingParam);
  return 0;
}
