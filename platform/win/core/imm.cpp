// Input-method contexts, one per window, named by the window's handle: handles are never reused, so a
// context of a window that is gone answers FALSE rather than another window's state.
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/win/windows.h"

namespace {

struct ImeState {
  BOOL open = FALSE;
  DWORD conversion = IME_CMODE_ALPHANUMERIC;
  DWORD sentence = IME_SMODE_NONE;
};

struct Contexts {
  std::mutex lock;
  std::unordered_map<HWND, ImeState> windows;
};

Contexts &contexts() {
  static Contexts c;
  return c;
}

HWND windowOf(HIMC context) { return reinterpret_cast<HWND>(context); }

// The state of a live window's context, made on first use; null for a window that is gone.
ImeState *stateOf(HIMC context) {
  HWND hwnd = windowOf(context);
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return &contexts().windows[hwnd];
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  std::lock_guard<std::mutex> g(contexts().lock);
  auto &all = contexts().windows;
  if (all.size() > 256)
    for (auto it = all.begin(); it != all.end();) it = IsWindow(it->first) ? std::next(it) : all.erase(it);
  all.try_emplace(hwnd);
  return reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND hwnd, HIMC context) { return hwnd && windowOf(context) == hwnd ? TRUE : FALSE; }

BOOL ImmGetOpenStatus(HIMC context) {
  std::lock_guard<std::mutex> g(contexts().lock);
  ImeState *s = stateOf(context);
  return s ? s->open : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  std::lock_guard<std::mutex> g(contexts().lock);
  ImeState *s = stateOf(context);
  if (!s) return FALSE;
  s->open = open ? TRUE : FALSE;
  return TRUE;
}

BOOL ImmGetConversionStatus(HIMC context, LPDWORD conversion, LPDWORD sentence) {
  std::lock_guard<std::mutex> g(contexts().lock);
  ImeState *s = stateOf(context);
  if (!s) return FALSE;
  if (conversion) *conversion = s->conversion;
  if (sentence) *sentence = s->sentence;
  return TRUE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
  std::lock_guard<std::mutex> g(contexts().lock);
  ImeState *s = stateOf(context);
  if (!s) return FALSE;
  s->conversion = conversion;
  s->sentence = sentence;
  return TRUE;
}
