// The keyboard layout's character and key mapping, and accelerator tables.
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/core/wincore_p.h"

namespace {

// Characters of the US layout's punctuation keys: unshifted, then shifted.
struct OemKey {
  int vk;
  char plain, shifted;
};
constexpr OemKey kOem[] = {{VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                           {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                           {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                           {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'}};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct Tables {
  std::mutex lock;
  std::map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x50000;
};

Tables &tables() {
  static Tables t;
  return t;
}

}  // namespace

SHORT VkKeyScanA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<SHORT>(std::toupper(c));
  if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(0x100 | c);
  if (c >= '0' && c <= '9') return static_cast<SHORT>(c);
  for (int i = 0; i < 10; ++i)
    if (kShiftedDigits[i] == ch) return static_cast<SHORT>(0x100 | ('0' + i));
  for (const OemKey &k : kOem) {
    if (k.plain == ch) return static_cast<SHORT>(k.vk);
    if (k.shifted == ch) return static_cast<SHORT>(0x100 | k.vk);
  }
  switch (c) {
    case ' ': return VK_SPACE;
    case '\t': return VK_TAB;
    case '\r': return VK_RETURN;
    case '\b': return VK_BACK;
    case 27: return VK_ESCAPE;
  }
  return -1;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  if (mapType == MAPVK_VK_TO_CHAR) {
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= '0' && code <= '9') return code;
    for (const OemKey &k : kOem)
      if (static_cast<UINT>(k.vk) == code) return static_cast<unsigned char>(k.plain);
    if (code == VK_SPACE) return ' ';
    return 0;
  }
  // Scan codes are the virtual keys themselves here; no program stores them.
  if (mapType == MAPVK_VK_TO_VSC || mapType == MAPVK_VSC_TO_VK) return code & 0xFF;
  return 0;
}

HACCEL CreateAcceleratorTableA(const ACCEL *accels, int count) {
  if (!accels || count <= 0) {
    qvw::setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(tables().lock);
  uintptr_t h = tables().next;
  tables().next += 4;
  tables().tables[h].assign(accels, accels + count);
  return reinterpret_cast<HACCEL>(h);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> g(tables().lock);
  return tables().tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  std::vector<ACCEL> entries;
  {
    std::lock_guard<std::mutex> g(tables().lock);
    auto it = tables().tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == tables().tables.end()) return 0;
    entries = it->second;
  }
  bool shift, ctrl, alt;
  qvw::keyModifiers(*msg, &shift, &ctrl, &alt);
  for (const ACCEL &a : entries) {
    bool match;
    if (a.fVirt & FVIRTKEY)
      match = keyDown && a.key == msg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
              ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
    else
      match = character && a.key == msg->wParam;
    if (!match) continue;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
