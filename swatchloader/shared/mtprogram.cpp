#include "swatchloader/shared/mtprogram.h"

#include "common/dialog/uclibrary.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

MTProgramScope::MTProgramScope(const char *moduleName) {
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
