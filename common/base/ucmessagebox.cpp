#include "common/base/ucmessagebox.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "common/string/uccodepage.h"

namespace {

int DefaultMessageBox(HWND, const char *text, const char *title, UINT style) {
  std::string t, m;
  if (!ucAnsiToUTF8(title ? title : "", t)) t = title ? title : "";
  if (!ucAnsiToUTF8(text ? text : "", m)) m = text ? text : "";
  std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
  return ucDefaultMessageBoxAnswer(style);
}

std::atomic<UCMessageBoxProc> g_proc{DefaultMessageBox};

}  // namespace

int ucDefaultMessageBoxAnswer(UINT style) {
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
