#include "swatchloader/shared/mtprogram.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/dialog/uclibrary.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

namespace {

constexpr WORD kSimplifiedChinese = 2052;

// The locale of the messages, as the C library picks it.
const char *MessagesLocale() {
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char *value = std::getenv(name); value && *value) return value;
  return "";
}

}  // namespace

int MTIsSimplifiedChineseLocale(const char *locale) {
  if (!locale) return 0;
  for (const char *region : {"zh_CN", "zh_SG"}) {
    const size_t n = std::strlen(region);
    if (std::strncmp(locale, region, n) == 0 && (locale[n] == '\0' || locale[n] == '.' || locale[n] == '@'))
      return 1;
  }
  return 0;
}

MTProgramScope::MTProgramScope(const char *moduleName) {
  if (MTIsSimplifiedChineseLocale(MessagesLocale())) {
    ulSetAnsiCodePage(936);
    ulSetUILanguage(kSimplifiedChinese);
  }
  ucwInitializeLibrary();
  const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0x715};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);
  m_module = ulGetModuleHandle(nullptr);
  qvResAttachModule(m_module, moduleName);
}

MTProgramScope::~MTProgramScope() {
  OleUninitialize();
  ucwTerminateLibrary();
}

void MTShowException(const UCException &e, HWND owner, UCStringResource *table) {
  if (e.GetAlertID() == 0 || e.GetAlertID() == 0xFFFFFFFFu) return;
  UCAlert alert(e.GetAlert());
  alert.doAlert(owner, table);
}

void MTRunGuarded(void (*body)(void *), void *context) {
  try {
    body(context);
  } catch (const UCException &e) {
    MTShowException(e, nullptr, nullptr);
  } catch (const std::exception &) {
    // Out of memory or the like: nothing more can be shown safely.
  }
}

HANDLE MTTakeInstanceLock() {
  HANDLE lock = CreateMutexA(nullptr, FALSE, MTINSTANCE_MUTEX);
  if (lock && ulGetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return nullptr;
  }
  return lock;
}

void MTProgramFile(char *buffer, int size) {
  if (size <= 0) return;
  if (GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size)) == 0) buffer[0] = '\0';
}
