// Input-method contexts, one per window, named by the window's handle: handles are never reused, so a
// context of a window that is gone answers FALSE rather than another window's state.
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/win/core/imm_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

struct ImeState {
  BOOL open = FALSE;
  DWORD conversion = IME_CMODE_ALPHANUMERIC;
  DWORD sentence = IME_SMODE_NONE;
};

// One lock guards both containers. A window in neither has the default state and may compose;
// being in without makes ImmGetContext answer null.
struct Contexts {
  std::mutex lock;
  std::unordered_map<HWND, ImeState> windows;
  std::unordered_set<HWND> without;  // given no context
};

Contexts &contexts() {
  static Contexts c;
  return c;
}

HWND windowOf(HIMC context) { return reinterpret_cast<HWND>(context); }

// The state of a live window's context, made on first use; null for a window that is gone.
ImeState *stateOf(HIMC context) {
  // The caller must hold the contexts' lock and keep it while using the pointer: the state lives
  // in the map, and the sweep in ImmGetContext may erase entries under the same lock.
  HWND hwnd = windowOf(context);
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return &contexts().windows[hwnd];
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  std::lock_guard<std::mutex> g(contexts().lock);
  if (contexts().without.count(hwnd)) return nullptr;
  auto &all = contexts().windows;
  // Nothing tells this table that a window was destroyed, so dead handles are swept out here once
  // more than 256 have gathered. Live windows stay, so the table can still be larger afterwards.
  if (all.size() > 256) {
    for (auto it = all.begin(); it != all.end();) it = IsWindow(it->first) ? std::next(it) : all.erase(it);
    auto &without = contexts().without;
    for (auto it = without.begin(); it != without.end();) it = IsWindow(*it) ? std::next(it) : without.erase(it);
  }
  // Leaves an existing state alone, which is how a context taken again still holds what was set.
  all.try_emplace(hwnd);
  return reinterpret_cast<HIMC>(hwnd);
}

// There is nothing to free; it only answers whether the context is that window's, and the state
// stays.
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

// Either output may be null, and for a window that is gone neither is written.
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

// ---- composition

namespace qvw {

bool imeTakesComposition(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return false;
  std::lock_guard<std::mutex> g(contexts().lock);
  return !contexts().without.count(hwnd);
}

namespace {

// The running pre-edit and the last result. The result outlives the composition, because the
// window reads it only when it gets to the posted message. The native flag tells whether the
// desktop's input method or the driver owns the pre-edit, which decides how ImmNotifyIME finishes
// it.
struct Composition {
  bool active = false;
  bool native = false;
  bool candidates = false;
  bool dropLateCommit = false;
  std::u16string text;
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> clauses;
  int cursor = 0;
  std::u16string result;
  COMPOSITIONFORM composition{CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
  CANDIDATEFORM candidate{0, CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
};

// One composition per thread, shared by all its windows: the Imm calls use their context only to
// check that the window is alive. Another thread sees its own, separate composition.
Composition &composition() {
  thread_local Composition c;
  return c;
}

struct DriverRecord {
  std::mutex lock;
  std::string description;
  std::vector<std::pair<DWORD, DWORD>> notifications;
};

DriverRecord &record() {
  static DriverRecord r;
  return r;
}

HWND imeTarget() {
  if (HWND f = GetFocus()) return f;
  return GetActiveWindow();
}

// Messages are posted, not sent, so a window reads the composition as it stands when it handles
// the message, which may be newer than the one announced. Without a focus or active window the
// message is dropped.
void postTo(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HWND target = imeTarget()) PostMessageA(target, msg, wParam, lParam);
}

// The pre-edit is emptied before anything is posted, and the candidate list is closed before the
// end message. Without a running composition nothing is posted. The result is left alone for the
// window still to read.
void endComposition(Composition &c, bool withEmptyComposition) {
  if (!c.active) return;
  c.text.clear();
  c.attributes.clear();
  c.clauses.clear();
  c.cursor = 0;
  if (withEmptyComposition) postTo(WM_IME_COMPOSITION, 0, 0);
  if (c.candidates) postTo(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
  c.candidates = false;
  // A candidate position holds for one composition; the next one falls back to the composition's
  // point or the caret until the program sets it again.
  c.candidate.dwStyle = CFS_DEFAULT;
  postTo(WM_IME_ENDCOMPOSITION, 0, 0);
  c.active = false;
}

// Does nothing while a composition runs, so each one gets a single start message however many
// pre-edits follow.
void startComposition(Composition &c, bool native) {
  if (c.active) return;
  c.active = true;
  c.native = native;
  postTo(WM_IME_STARTCOMPOSITION, 0, 0);
}

bool contextAlive(HIMC context) {
  HWND hwnd = reinterpret_cast<HWND>(context);
  return hwnd && IsWindow(hwnd);
}

// A null buffer or a zero size asks for the length in bytes. Otherwise as much as fits is copied
// without a terminator: 8 bytes of text into a buffer of 5 give 5.
LONG copyOut(const void *data, size_t bytes, LPVOID buffer, DWORD size) {
  if (!buffer || size == 0) return static_cast<LONG>(bytes);
  const size_t n = bytes < size ? bytes : size;
  if (n) std::memcpy(buffer, data, n);
  return static_cast<LONG>(n);
}

}  // namespace

void imeCompose(const std::u16string &text, const std::vector<uint8_t> &attributes,
                const std::vector<uint32_t> &clauses, int cursor, bool native) {
  Composition &c = composition();
  if (text.empty()) {
    endComposition(c, true);
    return;
  }
  // A new pre-edit means that the next native commit belongs to it and not to the dropped one.
  c.dropLateCommit = false;
  startComposition(c, native);
  c.native = native;
  c.text = text;
  c.attributes = attributes;
  // Missing attributes are filled up as plain input and surplus ones cut, which keeps one for each
  // character.
  c.attributes.resize(text.size(), ATTR_INPUT);
  // The clause table runs from 0 to the length, rising; anything else stands for one clause.
  std::vector<uint32_t> table;
  // For a text of length 4, {0, 2, 2, 9, 4} becomes {0, 2, 4}: the repeat and the offset past the
  // end are left out. An empty list ends as {0, 4}, since the start and the length are supplied
  // below.
  for (uint32_t b : clauses)
    if (b <= text.size() && (table.empty() || b > table.back()) && !(table.empty() && b != 0)) table.push_back(b);
  if (table.empty() || table.front() != 0) table.assign(1, 0);
  if (table.back() != text.size()) table.push_back(static_cast<uint32_t>(text.size()));
  c.clauses = table;
  c.cursor = cursor < 0 ? 0 : cursor > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : cursor;
  postTo(WM_IME_COMPOSITION, text.back(), GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART);
  bool target = false;
  // The list counts as open while some character is being converted. Only a change is posted, so
  // several pre-edits in a row with a target open it once.
  for (uint8_t a : c.attributes) target = target || a == ATTR_TARGET_CONVERTED;
  if (target && !c.candidates) {
    c.candidates = true;
    postTo(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
  } else if (!target && c.candidates) {
    c.candidates = false;
    postTo(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
  }
}

void imeCommit(const std::u16string &text, bool native) {
  Composition &c = composition();
  // What an input method commits of a pre-edit the program dropped is not the user's.
  if (native && c.dropLateCommit) {
    // The flag swallows one commit only; the next one is taken as usual.
    c.dropLateCommit = false;
    return;
  }
  if (text.empty()) {
    endComposition(c, true);
    return;
  }
  // A commit may come without a pre-edit before it; the window still gets a start message first.
  startComposition(c, native);
  c.result = text;
  c.text.clear();
  c.attributes.clear();
  c.clauses.clear();
  c.cursor = 0;
  postTo(WM_IME_COMPOSITION, text.front(), GCS_RESULTSTR);
  // The result message has already told the window that the pre-edit is over, so no empty
  // composition message follows.
  endComposition(c, false);
}

// Looks for a place in falling order: an excluded area that is not empty, the candidates' point,
// the composition's point, the caret. Stored forms are in client coordinates and converted for the
// focus window: with its client origin at (100, 200), the area {30, 40, 60, 130} becomes {130,
// 240, 160, 330}.
bool imeCursorRect(RECT &screen) {
  Composition &c = composition();
  HWND focus = imeTarget();
  if (!focus) return false;
  const RECT &area = c.candidate.rcArea;
  if (c.candidate.dwStyle == CFS_EXCLUDE && area.right > area.left && area.bottom > area.top) {
    // The front ends open the list below this rectangle, or above it: the whole area keeps it off.
    POINT a{area.left, area.top}, b{area.right, area.bottom};
    ClientToScreen(focus, &a);
    ClientToScreen(focus, &b);
    screen = RECT{a.x, a.y, b.x, b.y};
    return true;
  }
  POINT p{0, 0};
  int height = 16;
  if (c.candidate.dwStyle == CFS_CANDIDATEPOS || c.candidate.dwStyle == CFS_EXCLUDE) {
    p = c.candidate.ptCurrentPos;
    // The candidates go just below the point; a rectangle without height is dropped by the front ends.
    height = 1;
  } else if (c.composition.dwStyle == CFS_POINT || c.composition.dwStyle == CFS_RECT) {
    p = c.composition.ptCurrentPos;
  } else if (!GetCaretPos(&p)) {
    return false;
  }
  ClientToScreen(focus, &p);
  screen = RECT{p.x, p.y, p.x + 1, p.y + height};
  return true;
}

}  // namespace qvw

using namespace qvw;

BOOL ImmAssociateContextEx(HWND hwnd, HIMC context, DWORD flags) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  // A context is a window's own: another window's cannot be lent.
  if (context && reinterpret_cast<HWND>(context) != hwnd) return FALSE;
  // The window's own context or IACE_DEFAULT gives composition back; a null context without that
  // flag takes it away.
  const bool takes = context || (flags & IACE_DEFAULT);
  bool changed = false;
  {
    // The lock is held for this block only. It is not recursive, so a call to imeTakesComposition
    // from within nativeImeUpdate would otherwise hang.
    std::lock_guard<std::mutex> g(contexts().lock);
    auto &without = contexts().without;
    // True only if the set really changed, so that repeating an association does not disturb a
    // running pre-edit.
    changed = takes ? without.erase(hwnd) > 0 : without.insert(hwnd).second;
  }
  // The desktop's input method asks again whether the keyboard's window composes; a pre-edit it had
  // there goes with the answer.
  if (changed && hwnd == GetFocus() && onGuiThread()) nativeImeUpdate();
  return TRUE;
}

// Texts, attributes and clauses are answered in bytes, two for a UTF-16 unit and four for a clause
// offset. The cursor is a character position returned directly, without using the buffer.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
  if (!contextAlive(context)) return IMM_ERROR_GENERAL;
  const Composition &c = composition();
  switch (index) {
    case GCS_COMPSTR: return copyOut(c.text.data(), c.text.size() * 2, buffer, bytes);
    case GCS_COMPATTR: return copyOut(c.attributes.data(), c.attributes.size(), buffer, bytes);
    case GCS_COMPCLAUSE: return copyOut(c.clauses.data(), c.clauses.size() * 4, buffer, bytes);
    case GCS_CURSORPOS: return c.cursor;
    case GCS_DELTASTART: return 0;
    case GCS_RESULTSTR: return copyOut(c.result.data(), c.result.size() * 2, buffer, bytes);
    default: return IMM_ERROR_NODATA;
  }
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM *form) {
  if (!contextAlive(context) || !form) return FALSE;
  composition().composition = *form;
  if (onGuiThread()) nativeImeUpdate();
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM *form) {
  if (!contextAlive(context) || !form) return FALSE;
  *form = composition().composition;
  return TRUE;
}

// Only candidate list 0 exists. The form is kept with the thread's composition, not with the
// window, and is used until it is replaced or a composition ends.
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM *form) {
  if (!contextAlive(context) || !form || form->dwIndex != 0) return FALSE;
  composition().candidate = *form;
  if (onGuiThread()) nativeImeUpdate();
  return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM *form) {
  if (!contextAlive(context) || !form || index != 0) return FALSE;
  *form = composition().candidate;
  return TRUE;
}

// The desktop's input method draws its own windows in its own fonts.
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA *font) { return contextAlive(context) && font; }

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value) {
  if (!contextAlive(context)) return FALSE;
  {
    // Recorded before the action is looked at, so refused requests are in the driver's list too.
    std::lock_guard<std::mutex> g(record().lock);
    record().notifications.emplace_back(action, index);
  }
  if (action != NI_COMPOSITIONSTR) return FALSE;
  (void)value;
  Composition &c = composition();
  if (index == CPS_COMPLETE) {
    if (!c.active) return TRUE;
    if (c.native)
      nativeImeCommit();
    else
      imeCommit(c.text, false);
    return TRUE;
  }
  if (index == CPS_CANCEL) {
    if (c.active && c.native) {
      // Set before the reset, because the input method may answer the reset with a commit of the
      // text just dropped.
      c.dropLateCommit = true;
      nativeImeReset();
    }
    endComposition(c, true);
    return TRUE;
  }
  return FALSE;
}

BOOL ImmIsIME(HKL layout) { return layout ? TRUE : FALSE; }

// Answers the length without the terminator, while size includes it: a description of nine
// characters and a size of 5 give four characters, a terminator and the answer 4.
UINT ImmGetDescriptionA(HKL layout, LPSTR buffer, UINT size) {
  if (!layout) return 0;
  std::lock_guard<std::mutex> g(record().lock);
  const std::string &d = record().description;
  if (!buffer || size == 0) return static_cast<UINT>(d.size());
  const size_t n = d.size() < size - 1 ? d.size() : size - 1;
  std::memcpy(buffer, d.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

// One Japanese layout for every thread.
HKL GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(static_cast<uintptr_t>(0xE0010411u)); }

// ---- the driver

void winInjectComposition(const std::u16string &text, const std::vector<uint8_t> &attributes,
                          const std::vector<uint32_t> &clauses, int cursor) {
  // Not native: completing such a pre-edit is done here by imeCommit instead of being asked of the
  // desktop.
  imeCompose(text, attributes, clauses, cursor, false);
}

void winInjectCompositionResult(const std::u16string &text) { imeCommit(text, false); }

void winDriverSetImeDescription(const char *description) {
  std::lock_guard<std::mutex> g(record().lock);
  record().description = description ? description : "";
}

// Copying and clearing happen under one lock, so a notification from another thread is either in
// this answer or kept for the next.
std::vector<std::pair<DWORD, DWORD>> winDriverImeNotifications(bool clear) {
  std::lock_guard<std::mutex> g(record().lock);
  std::vector<std::pair<DWORD, DWORD>> out = record().notifications;
  if (clear) record().notifications.clear();
  return out;
}

bool winDriverImeCursor(POINT *screen) {
  RECT r{};
  if (!imeCursorRect(r)) return false;
  if (screen) *screen = POINT{r.left, r.top};
  return true;
}
