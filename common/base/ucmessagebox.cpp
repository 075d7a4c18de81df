/*
 * Sends message boxes through one replaceable procedure, and works out a style's default answer
 * without showing anything.
 */
#include "common/base/ucmessagebox.h"

#include <atomic>

#include "platform/win/windows.h"

namespace {

int DefaultMessageBox(HWND owner, const char *text, const char *title, UINT style) {
  return MessageBoxA(owner, text, title, style);
}

// Never null, so ucMessageBox can call it unchecked; atomic, so it can be swapped while another
// thread loads it.
std::atomic<UCMessageBoxProc> g_proc{DefaultMessageBox};

}  // namespace

int ucDefaultMessageBoxAnswer(UINT style) {
  // MB_YESNOCANCEL | MB_DEFBUTTON3 gives 0x200 >> 8 = 2, hence IDCANCEL.
  const int def = static_cast<int>((style & MB_DEFMASK) >> 8);  // 0 first button, 1 second, 2 third
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return def == 1 ? IDCANCEL : IDOK;
    case MB_YESNO: return def == 1 ? IDNO : IDYES;
    case MB_YESNOCANCEL: return def == 1 ? IDNO : def == 2 ? IDCANCEL : IDYES;
    default: return IDOK;
  }
}

int ucMessageBox(HWND owner, const char *text, const char *title, UINT style) {
  return g_proc.load()(owner, text, title, style);
}

UCMessageBoxProc ucSetMessageBoxProc(UCMessageBoxProc proc) { return g_proc.exchange(proc ? proc : DefaultMessageBox); }
