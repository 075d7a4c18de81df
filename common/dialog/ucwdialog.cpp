#include "common/dialog/ucwdialog.h"

#include <cstring>
#include <utility>
#include <vector>

#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

namespace {

constinit CHiDpiHelper g_helper;

struct ModalWalk {
  HWND dialog = nullptr;
  int mode = 0;  // 0 disable, 1 restore
  std::vector<std::pair<HWND, int32_t>> windows;
};

ModalWalk &walk() {
  static ModalWalk w;
  return w;
}

bool isButton(HWND hwnd) {
  char cls[16];
  if (!GetClassNameA(hwnd, cls, sizeof cls)) return false;
  const char *b = "button";
  for (int i = 0;; ++i) {
    char c = cls[i] >= 'A' && cls[i] <= 'Z' ? static_cast<char>(cls[i] - 'A' + 'a') : cls[i];
    if (c != b[i]) return false;
    if (!c) return true;
  }
}

struct FontWalk {
  HFONT font;
  bool stop;
};

BOOL initChild(HWND hwnd, LPARAM data) {
  auto &fw = *reinterpret_cast<FontWalk *>(data);
  fw.font = ucwQueryHDDialogUIFont();
  if (!fw.font) return FALSE;
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fw.font), FALSE);
  const DWORD kind = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & 0xF;
  if (isButton(hwnd) && kind != 0 && kind != 1 && kind != 8) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT *>(&r), 2);
    if (r.bottom - r.top <= 18)
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, 19, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  return TRUE;
}

BOOL walkTopLevel(HWND hwnd, LPARAM) {
  ModalWalk &w = walk();
  HWND main = ucwGetMainWnd();
  if (hwnd == w.dialog || hwnd == GetParent(w.dialog) || hwnd == GetWindow(w.dialog, GW_OWNER)) return TRUE;
  if (GetWindow(hwnd, GW_OWNER) != main) return TRUE;
  if (w.mode == 0) {
    w.windows.emplace_back(hwnd, IsWindowEnabled(hwnd) ? 1 : 0);
    EnableWindow(hwnd, FALSE);
  } else {
    int32_t enabled = 1;
    for (const auto &p : w.windows)
      if (p.first == hwnd) enabled = p.second;
    EnableWindow(hwnd, enabled != 0);
    if (enabled) SendMessageA(hwnd, WM_NCACTIVATE, 1, 0);
  }
  return TRUE;
}

void walkMainThread() {
  HWND main = ucwGetMainWnd();
  if (!main) return;
  EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), walkTopLevel, 0);
}

RECT workAreaOf(HMONITOR m) {
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoA(m, &mi);
  return mi.rcWork;
}

// The template copy patched under the rule; empty when the template cannot be had.
std::vector<unsigned char> patchedTemplate(HINSTANCE module, const char *name) {
  HMODULE m = module ? module : qvResGetModule();
  HRSRC r = qvResFind(m, name, qvResIntResource(QVRES_TYPE_DIALOG));
  if (!r) return {};
  const void *p = qvResLock(qvResLoad(m, r));
  const DWORD size = qvResSize(m, r);
  if (!p || !size) return {};
  std::vector<unsigned char> copy(static_cast<const unsigned char *>(p), static_cast<const unsigned char *>(p) + size);
  ucwPatchDialogFontPoint(copy.data(), copy.size(), g_helper);
  return copy;
}

}  // namespace

CHiDpiHelper *ucwGetHiDpiHelper() { return &g_helper; }

bool ucwPatchDialogFontPoint(unsigned char *copy, size_t size, CHiDpiHelper &helper) {
  auto word = [&](size_t at) { return static_cast<unsigned short>(copy[at] | (copy[at + 1] << 8)); };
  if (!copy || size < 4) return false;
  const size_t start = word(2) == 0xFFFF ? 30 : 22;
  for (size_t k = 0; k < 256; ++k) {
    const size_t at = start + 2 * k;
    if (at + 2 > size) return false;
    if (word(at) != 0) continue;
    const size_t point = at + 2;
    if (point + 2 > size) return false;
    const unsigned short v = helper.ConvDialogFontPoint(word(point));
    copy[point] = static_cast<unsigned char>(v & 0xFF);
    copy[point + 1] = static_cast<unsigned char>(v >> 8);
    return true;
  }
  return false;
}

void ucwDlgInitialize(HWND dialog) {
  if (!g_helper.IsHiDpiIgnoreUI() || !dialog) return;
  FontWalk fw{nullptr, false};
  EnumChildWindows(dialog, initChild, reinterpret_cast<LPARAM>(&fw));
}

INT_PTR ucwDoModalDialog(HINSTANCE module, const char *name, HWND owner, DLGPROC proc, LPARAM param) {
  if (!g_helper.IsHiDpiIgnoreUI()) return DialogBoxParamA(module, name, owner, proc, param);
  std::vector<unsigned char> copy = patchedTemplate(module, name);
  if (copy.empty()) return -1;
  return DialogBoxIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), owner, proc, param);
}

HWND ucwCreateModelessDialog(HINSTANCE module, const char *name, HWND owner, DLGPROC proc, LPARAM param) {
  if (!g_helper.IsHiDpiIgnoreUI()) return CreateDialogParamA(module, name, owner, proc, param);
  std::vector<unsigned char> copy = patchedTemplate(module, name);
  if (copy.empty()) return nullptr;
  return CreateDialogIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), owner, proc, param);
}

void ucwModalDlgInitialize(HWND dialog, LONG_PTR user) {
  if (!ucwIsModalDlgVisible()) {
    ModalWalk &w = walk();
    w.windows.clear();
    w.dialog = dialog;
    w.mode = 0;
    walkMainThread();
  }
  ucwIncrementShowDlgCount(1);
  if (user) SetWindowLongPtrA(dialog, DWLP_USER, user);
  if (dialog) ucwCenterDialog(dialog);
}

void ucwModalDlgDestroy(HWND dialog) {
  ucwIncrementShowDlgCount(0);
  if (ucwIsModalDlgVisible()) return;
  ModalWalk &w = walk();
  w.dialog = dialog;
  w.mode = 1;
  walkMainThread();
  w.windows.clear();
}

void ucwCenterDialog(HWND dialog, HWND over) {
  const bool child = (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) != 0;
  HWND ref = child ? GetParent(dialog) : over ? over : GetWindow(dialog, GW_OWNER);
  RECT me;
  GetWindowRect(dialog, &me);
  const int width = me.right - me.left, height = me.bottom - me.top;
  RECT area, refRect;
  if (child) {
    HWND parent = GetParent(dialog);
    GetClientRect(parent, &area);
    GetClientRect(ref, &refRect);
    MapWindowPoints(ref, parent, reinterpret_cast<POINT *>(&refRect), 2);
  } else {
    if (ref && (!IsWindowVisible(ref) || IsIconic(ref))) ref = nullptr;
    if (ref) {
      GetWindowRect(ref, &refRect);
      area = workAreaOf(MonitorFromWindow(ref, MONITOR_DEFAULTTONEAREST));
    } else {
      HWND main = ucwGetMainWnd();
      area = workAreaOf(main ? MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST)
                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
      refRect = area;
    }
  }
  int x = (refRect.left + refRect.right) / 2 - width / 2;
  int y = (refRect.top + refRect.bottom) / 2 - height / 2;
  if (x < area.left) x = area.left;
  else if (x + width > area.right) x = area.right - width;
  if (y < area.top) y = area.top;
  else if (y + height > area.bottom) y = area.bottom - height;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
