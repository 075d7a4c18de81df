// The fixed system version, and the visual styles and desktop composition that are not there.
#include <cstring>

#include "platform/win/core/wincore_p.h"
#include "platform/win/winctl.h"

// The caller tells which of the two structs it passed through dwOSVersionInfoSize, so that field
// must be set before the call. Any other size is refused before a byte is written.
BOOL GetVersionExA(OSVERSIONINFOA *info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    qvw::setLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  // The size field comes first and belongs to the caller, so clearing starts just past it. Fields
  // not set below read as 0.
  std::memset(reinterpret_cast<char *>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(info->szCSDVersion, "Service Pack 1");
  // Only the larger struct has these fields; in the smaller one they would lie beyond the caller's
  // memory.
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto *ex = reinterpret_cast<OSVERSIONINFOEXA *>(info);
    ex->wServicePackMajor = 1;
    ex->wProductType = 1;  // a workstation
  }
  return TRUE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init) {
  // CreateWindowExA also registers the control classes when it meets an unknown class name, so a
  // program that skips this call still gets them.
  if (init && init->dwSize == sizeof(INITCOMMONCONTROLSEX)) winRegisterControlClasses();
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

HTHEME OpenThemeData(HWND, LPCWSTR) { return nullptr; }
LONG CloseThemeData(HTHEME) { return 0; }
BOOL IsThemeActive() { return FALSE; }

LONG DwmIsCompositionEnabled(BOOL *enabled) {
  if (enabled) *enabled = FALSE;
  return 0;
}
