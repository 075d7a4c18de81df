// A filter plug-in for the host's tests, built once per variant: its information, whether it keeps
// settings (four bytes, serialised as a count and the bytes), whether it hands over an icon, and which
// selector fails. It reaches the host through the filter kit, as plug-ins do.
#include <cstdint>
#include <cstring>

#include "core/plugins/qvfpfilterrecord.h"

#ifndef QV_TEST_FILTER_FAIL
#define QV_TEST_FILTER_FAIL -1
#endif

namespace {

constexpr unsigned char kDefaults[4] = {1, 2, 3, 4};

int32_t Info(_FILTERRECORD *r) {
  if (!r->info || r->info->size < sizeof(_FILTERPLUGININFO)) return QVLPI_RESULT_FAILED;
  HBITMAP icon = nullptr;
#ifdef QV_TEST_FILTER_ICON
  static const unsigned char bits[2 * 16] = {};
  icon = CreateBitmap(16, 16, 1, 1, bits);
#endif
  QVFPFilterRecord::GetFilterRecord()->SetPlugInInfomationVer1(QV_TEST_FILTER_ID, QV_TEST_FILTER_FLAGS, icon,
                                                               QV_TEST_FILTER_CATEGORY, QV_TEST_FILTER_NAME);
  return 0;
}

int32_t Defaults(_FILTERRECORD *) {
  QVFPHandle settings;
  if (!settings.IsAttach()) return QVLPI_RESULT_FAILED;
  if (!settings.Alloc(sizeof kDefaults)) QVFPError::Throw(8);
  std::memcpy(settings.Lock(), kDefaults, sizeof kDefaults);
  settings.Unlock();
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
  // The kit's errors end here: nothing but a result goes back to the host.
  try {
    QVFPFilterRecord current(record);
    switch (selector) {
      case QVLPI_INFO:
        return Info(record);
      case QVLPI_INIT_SETTING_PARAM:
        return Defaults(record);
      case QVLPI_SERIALIZE:
        return Serialize(record);
      case QVLPI_DIALOG:
        current.SetDialogResult(1);
        return 0;
      default:
        return 0;
    }
  } catch (const QVFPError &e) {
    return static_cast<int32_t>(e.GetErrorCode());
  }
}
