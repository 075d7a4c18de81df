// A filter plug-in for the host's tests, built once per variant: its information, whether it keeps
// settings (four bytes, serialised as a count and the bytes), whether it hands over an icon, and which
// selector fails.
#include <cstdint>
#include <cstring>

#include "core/plugins/qvfilterrecord.h"

#ifndef QV_TEST_FILTER_FAIL
#define QV_TEST_FILTER_FAIL -1
#endif

namespace {

constexpr unsigned char kDefaults[4] = {1, 2, 3, 4};

int32_t Info(_FILTERRECORD *r) {
  _FILTERPLUGININFO *info = r->info;
  if (!info || info->size < sizeof(_FILTERPLUGININFO)) return QVLPI_RESULT_FAILED;
  info->id = QV_TEST_FILTER_ID;
  info->flags = QV_TEST_FILTER_FLAGS;
  std::strncpy(info->category, QV_TEST_FILTER_CATEGORY, sizeof info->category - 1);
  std::strncpy(info->name, QV_TEST_FILTER_NAME, sizeof info->name - 1);
#ifdef QV_TEST_FILTER_ICON
  static const unsigned char bits[2 * 16] = {};
  info->icon = CreateBitmap(16, 16, 1, 1, bits);
#endif
  return 0;
}

int32_t Defaults(_FILTERRECORD *r) {
  QVHandleCallbacks &h = *r->handle;
  if (!r->settingParam || !h.Alloc(r->settingParam, sizeof kDefaults)) return 8;
  std::memcpy(h.Lock(r->settingParam), kDefaults, sizeof kDefaults);
  h.Unlock(r->settingParam);
  return 0;
}

int32_t Serialize(_FILTERRECORD *r) {
  QVArchiveCallbacks &ar = *r->archiveSuite;
  QVHandleCallbacks &h = *r->handle;
  void *a = r->archive, *p = r->settingParam;
  if (!a || !p) return QVLPI_RESULT_FAILED;
  if (ar.IsSaving(a)) {
    const uint32_t n = h.IsValid(p) ? h.GetSize(p) : 0;
    ar.WriteULong(a, n);
    if (n) ar.Write(a, h.Lock(p), n);
    if (n) h.Unlock(p);
    return 0;
  }
  uint32_t n = 0;
  ar.ReadULong(a, &n);
  if (n > ar.GetRemainingSectionSize(a)) {
    r->errorInfo->SetErrorMessage("The filter's settings are damaged.", 0);
    return QVLPI_RESULT_FAILED;
  }
  if (n == 0) {
    h.Free(p);
    return 0;
  }
  if (!h.Alloc(p, n)) return 8;
  ar.Read(a, h.Lock(p), n);
  h.Unlock(p);
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t EntryPoint(int32_t selector, _FILTERRECORD *record) {
  if (selector == QV_TEST_FILTER_FAIL) {
    if (record && record->errorInfo) record->errorInfo->SetErrorMessage("The test filter refuses.", 1);
    return QVLPI_RESULT_FAILED;
  }
  if (!record) return QVLPI_RESULT_FAILED;
  switch (selector) {
    case QVLPI_INFO:
      return Info(record);
    case QVLPI_INIT_SETTING_PARAM:
      return Defaults(record);
    case QVLPI_SERIALIZE:
      return Serialize(record);
    case QVLPI_DIALOG:
      record->dialogResult = 1;
      return 0;
    default:
      return 0;
  }
}
