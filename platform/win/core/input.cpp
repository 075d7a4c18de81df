// The one input injector: native events and tests both come through here. It keeps the key, button
// and cursor tables that GetKeyState, GetAsyncKeyState and GetCursorPos read, and queues the messages.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ulw/ulhooks.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/core/winpos_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

struct InputState {
  std::mutex lock;
  std::array<uint8_t, 256> keys{};  // 0x80 down, 0x01 toggled
  POINT cursor{0, 0};
  HWND capture = nullptr;
  HWND hover = nullptr;  // the window under the cursor, for WM_MOUSELEAVE
  HCURSOR cursorShape = nullptr;
  int cursorCount = 0;
  bool swapped = false;
  // Double clicks: the last button press.
  int lastButton = 0;
  uint64_t lastTime = 0;
  // The last press was timed on the desktop's clock, not this one.
  bool lastOnDesktopClock = false;
  POINT lastPos{0, 0};
  HWND lastHwnd = nullptr;
  std::deque<std::function<void()>> polled;
  bool penDown = false;
  QVDPacket lastPacket{};  // in screen coordinates
};

// Packet arrays posted to windows, kept until their message is dispatched or their window is gone.
struct PostedPackets {
  std::mutex lock;
  std::vector<std::pair<HWND, std::unique_ptr<std::vector<QVDPacket>>>> batches;
};

PostedPackets &posted() {
  static PostedPackets p;
  return p;
}

// The tablet library's receiver of every batch while installed.
struct TabletSink {
  QVDTabletSink sink = nullptr;
  void *context = nullptr;
};
TabletSink &tabletSink() {
  static TabletSink s;
  return s;
}

// Keeps the batch until its message is dispatched (or its window dies) and posts it.
void postBatch(Window *w, UINT msg, std::unique_ptr<std::vector<QVDPacket>> batch, POINT screen) {
  const int count = static_cast<int>(batch->size());
  MSG m{w->handle, msg, reinterpret_cast<WPARAM>(batch->data()), count, static_cast<DWORD>(nowMs()), screen};
  {
    std::lock_guard<std::mutex> g(posted().lock);
    auto &list = posted().batches;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &b) { return !findWindow(b.first); }), list.end());
    list.emplace_back(w->handle, std::move(batch));
  }
  postInput(w, m);
}

constexpr LPARAM kShiftSnapshot = LPARAM{1} << 32;
constexpr LPARAM kControlSnapshot = LPARAM{1} << 33;
constexpr LPARAM kAltSnapshot = LPARAM{1} << 34;
constexpr LPARAM kCapsSnapshot = LPARAM{1} << 35;
// A key whose character the desktop's layout gave: TranslateMessage makes that one (bits 40-55, none
// when zero) instead of the one the key makes on the US table.
constexpr LPARAM kLayoutChar = LPARAM{1} << 36;
constexpr int kLayoutCharShift = 40;
// The snapshot above was taken: a key the driver injected, not one a program posted.
constexpr LPARAM kSnapshotTaken = LPARAM{1} << 37;

InputState &state() {
  static InputState s;
  return s;
}

// Key bytes are read by worker threads too (GetAsyncKeyState), so each is loaded and stored whole.
void setKey(int vk, bool down) {
  std::atomic_ref<uint8_t> k(state().keys[static_cast<size_t>(vk & 0xFF)]);
  uint8_t v = k.load(std::memory_order_relaxed);
  if (down && !(v & 0x80)) v ^= 0x01;
  k.store(static_cast<uint8_t>(down ? (v | 0x80) : (v & ~0x80)), std::memory_order_relaxed);
}

bool keyDown(int vk) {
  return std::atomic_ref<uint8_t>(state().keys[static_cast<size_t>(vk & 0xFF)]).load(std::memory_order_relaxed) & 0x80;
}

WPARAM mouseKeys() {
  WPARAM k = 0;
  if (keyDown(VK_LBUTTON)) k |= MK_LBUTTON;
  if (keyDown(VK_RBUTTON)) k |= MK_RBUTTON;
  if (keyDown(VK_MBUTTON)) k |= MK_MBUTTON;
  if (keyDown(VK_SHIFT)) k |= MK_SHIFT;
  if (keyDown(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

LPARAM pointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// The window that gets mouse input at a point, and how it is hit there.
Window *mouseTarget(POINT screen, LRESULT *hit) {
  *hit = HTCLIENT;
  if (Window *c = findWindow(state().capture)) return c;
  Window *w = findWindow(WindowFromPoint(screen));
  while (w) {
    HWND h = w->handle;
    *hit = sendTo(w, WM_NCHITTEST, 0, pointParam(screen));
    if (!(w = findWindow(h))) return nullptr;
    if (*hit != HTTRANSPARENT || !w->parent) break;
    // A window that lets the point through leaves it to what lies below it, then to its parent.
    Window *below = windowBelowAt(w, screen);
    w = below ? below : w->parent;
  }
  // A disabled window, and every child of one, gets no mouse input: a modal dialog's owner stays still.
  for (Window *a = w; a; a = a->parent)
    if (a->style & WS_DISABLED) return nullptr;
  return w;
}

void queueMouse(Window *w, LRESULT hit, UINT clientMsg, WPARAM extra, POINT screen) {
  MSG m{w->handle, clientMsg, mouseKeys() | extra, 0, static_cast<DWORD>(nowMs()), screen};
  if (hit == HTCLIENT || state().capture == w->handle) {
    POINT c = screen;
    POINT o = clientOrigin(w);
    c.x -= o.x;
    c.y -= o.y;
    m.lParam = pointParam(c);
  } else {
    m.message = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = pointParam(screen);
  }
  postInput(w, m);
}

void setCursorFor(Window *w, LRESULT hit, UINT mouseMsg) {
  if (state().capture) return;
  sendTo(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w->handle), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(mouseMsg)));
}

void trackLeave(Window *now) {
  HWND nowH = now ? now->handle : nullptr;
  HWND old = state().hover;
  if (old == nowH) return;
  state().hover = nowH;
  Window *o = findWindow(old);
  if (o && (o->trackMouse & TME_LEAVE)) {
    o->trackMouse &= ~TME_LEAVE;
    postInput(o, MSG{old, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(nowMs()), state().cursor});
  }
}

int charForKey(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  if (ctrl) return vk == VK_RETURN ? 10 : vk == VK_BACK ? 127 : 0;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + vk - VK_NUMPAD0;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

QVDPacket packetOf(const WinTabletSample &s, POINT origin) {
  QVDPacket p{};
  p.fx = s.x - origin.x;
  p.fy = s.y - origin.y;
  p.x = static_cast<int32_t>(std::floor(p.fx));
  p.y = static_cast<int32_t>(std::floor(p.fy));
  p.pointerKind = s.eraser ? QVD_POINTER_ERASER : QVD_POINTER_PEN;
  if (s.mouse) {
    p.pressure = 1.0;
    return p;
  }
  p.pressure = s.pressure;
  p.tiltDirection = s.tiltDirection;
  p.tiltAngle = s.tiltAngle;
  p.rotation = s.rotation;
  p.penKind = QVD_ANGLES_VALID;
  return p;
}

// Posts the samples to the window under the last of them; the array lives until the message is dispatched.
void postPackets(UINT msg, const WinTabletSample *samples, int count) {
  if (!samples || count <= 0) return;
  const WinTabletSample &last = samples[count - 1];
  POINT screen{static_cast<LONG>(std::floor(last.x)), static_cast<LONG>(std::floor(last.y))};
  state().cursor = screen;
  state().lastPacket = packetOf(last, POINT{0, 0});
  if (msg == WM_QVD_PENDOWN) state().lastPacket.button = last.notLeft ? 1 : 0;
  if (const TabletSink sink = tabletSink(); sink.sink) {
    std::vector<QVDPacket> batch;
    for (int i = 0; i < count; ++i) batch.push_back(packetOf(samples[i], POINT{0, 0}));
    if (msg == WM_QVD_PENDOWN) batch.front().button = last.notLeft ? 1 : 0;
    sink.sink(sink.context, msg, batch.data(), count);
    return;
  }
  LRESULT hit;
  Window *w = mouseTarget(screen, &hit);
  if (!w || hit != HTCLIENT) return;
  const POINT o = clientOrigin(w);
  auto batch = std::make_unique<std::vector<QVDPacket>>();
  for (int i = 0; i < count; ++i) batch->push_back(packetOf(samples[i], o));
  if (msg == WM_QVD_PENDOWN) batch->front().button = last.notLeft ? 1 : 0;
  postBatch(w, msg, std::move(batch), screen);
}

bool ownsTopLevel() {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  const DWORD self = currentThreadId();
  for (const Window *w : topLevels())
    if (w->threadId == self) return true;
  return false;
}

Window *keyTarget() {
  if (Window *f = focusWindow()) return f;
  return activeWindow();
}

}  // namespace

void takeInPendingInput() {
  if (onGuiThread()) processNativeEvents(false, 0);
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> g(state().lock);
    if (!state().polled.empty()) {
      next = std::move(state().polled.front());
      state().polled.pop_front();
    }
  }
  if (next) next();
}

void releasePostedPackets(const MSG &msg) {
  if (msg.message != WM_QVD_PACKETS && msg.message != WM_QVD_PENDOWN && msg.message != WM_QVD_PENUP) return;
  std::lock_guard<std::mutex> g(posted().lock);
  auto &list = posted().batches;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == msg.hwnd && reinterpret_cast<WPARAM>(it->second->data()) == msg.wParam) {
      list.erase(it);
      return;
    }
}

void keyModifiers(const MSG &msg, bool *shift, bool *ctrl, bool *alt) {
  *shift = msg.lParam & kShiftSnapshot;
  *ctrl = msg.lParam & kControlSnapshot;
  *alt = msg.lParam & kAltSnapshot;
}

void forgetInputState(Window *w) {
  if (state().hover == w->handle) state().hover = nullptr;
  if (state().lastHwnd == w->handle) state().lastHwnd = nullptr;
}

void releaseCaptureOf(Window *w) {
  for (Window *c = findWindow(state().capture); c; c = c->parent)
    if (c == w) {
      ReleaseCapture();
      return;
    }
}

void syncModifierKeys(bool shift, bool ctrl, bool alt) {
  // Only releases are taken: a key let go while another program had the keyboard never sent its release.
  const auto release = [](std::initializer_list<int> keys, bool held) {
    if (held) return;
    for (int vk : keys)
      if (keyDown(vk)) setKey(vk, false);
  };
  release({VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, shift);
  release({VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, ctrl);
  release({VK_MENU, VK_LMENU, VK_RMENU}, alt);
}

}  // namespace qvw

using namespace qvw;

void winDriverQueuePolledInput(std::function<void()> inject) {
  std::lock_guard<std::mutex> g(state().lock);
  state().polled.push_back(std::move(inject));
}

void winDriverClearPolledInput() {
  std::lock_guard<std::mutex> g(state().lock);
  state().polled.clear();
}

void winInjectMouseMove(POINT screen) {
  state().cursor = screen;
  LRESULT hit;
  Window *w = mouseTarget(screen, &hit);
  trackLeave(w && hit == HTCLIENT ? w : nullptr);
  if (!w) return;
  HWND h = w->handle;
  setCursorFor(w, hit, WM_MOUSEMOVE);
  if ((w = findWindow(h))) queueMouse(w, hit, WM_MOUSEMOVE, 0, screen);
}

void winInjectMouseButton(int vkButton, bool down, POINT screen) { winInjectMouseButtonAt(vkButton, down, screen, 0); }

void winInjectMouseButtonAt(int vkButton, bool down, POINT screen, uint64_t pressMs) {
  state().cursor = screen;
  setKey(vkButton, down);
  LRESULT hit;
  Window *w = mouseTarget(screen, &hit);
  if (!w) return;
  HWND h = w->handle;
  UINT base = vkButton == VK_RBUTTON ? WM_RBUTTONDOWN : vkButton == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  UINT msg = down ? base : base + 1;
  if (down) {
    Window *top = topLevelOf(w);
    // A document window that is not the active one of its client is inactive too.
    Window *document = w;
    while (document && !(document->exStyle & WS_EX_MDICHILD)) document = document->parent;
    const bool inactiveDocument =
        document && document->parent &&
        reinterpret_cast<HWND>(SendMessageA(document->parent->handle, WM_MDIGETACTIVE, 0, 0)) != document->handle;
    if ((top->handle != GetActiveWindow() || inactiveDocument) && !(top->exStyle & WS_EX_NOACTIVATE)) {
      const HWND topHandle = top->handle;
      LRESULT ma = sendTo(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topHandle),
                          MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
      // An answer that is none of the four activates, as the plain answer does.
      if ((top = findWindow(topHandle)) && ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
        activate(top, WA_CLICKACTIVE);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
    if (!(w = findWindow(h))) return;
    setCursorFor(w, hit, msg);
    if (!(w = findWindow(h))) return;
    auto &s = state();
    const bool desktopClock = pressMs != 0;
    const uint64_t now = desktopClock ? pressMs : nowMs();
    bool dbl = (w->cls->style & CS_DBLCLKS) && s.lastButton == vkButton && s.lastHwnd == h &&
               s.lastOnDesktopClock == desktopClock && now >= s.lastTime && now - s.lastTime <= 500 &&
               std::abs(screen.x - s.lastPos.x) <= metric(SM_CXDOUBLECLK) / 2 &&
               std::abs(screen.y - s.lastPos.y) <= metric(SM_CYDOUBLECLK) / 2;
    if (dbl) {
      msg = base + 2;
      s.lastButton = 0;
    } else {
      s.lastButton = vkButton;
      s.lastTime = now;
      s.lastOnDesktopClock = desktopClock;
      s.lastPos = screen;
      s.lastHwnd = h;
    }
  }
  queueMouse(w, hit, msg, 0, screen);
}

void winInjectMouseWheel(int delta, POINT screen, bool horizontal) {
  state().cursor = screen;
  // The wheel scrolls what lies under the pointer, focused or not, as the desktop's programs do; off
  // every window of the program it goes to the focus. A disabled window under it takes nothing.
  LRESULT hit;
  Window *w = WindowFromPoint(screen) || state().capture ? mouseTarget(screen, &hit) : keyTarget();
  if (!w) return;
  WPARAM wp = MAKEWPARAM(static_cast<WORD>(mouseKeys()), static_cast<WORD>(static_cast<SHORT>(delta)));
  postInput(w, MSG{w->handle, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wp, pointParam(screen),
                   static_cast<DWORD>(nowMs()), screen});
}

void winInjectTabletDown(const WinTabletSample &sample) {
  state().penDown = true;
  postPackets(WM_QVD_PENDOWN, &sample, 1);
}

void winInjectTabletMoves(const WinTabletSample *samples, int count) { postPackets(WM_QVD_PACKETS, samples, count); }

void winInjectTabletUp(const WinTabletSample &sample) {
  state().penDown = false;
  postPackets(WM_QVD_PENUP, &sample, 1);
}

void qvdSetTabletSink(QVDTabletSink sink, void *context) {
  tabletSink().sink = sink;
  tabletSink().context = sink ? context : nullptr;
}

BOOL qvdPostPackets(HWND hwnd, UINT msg, const QVDPacket *packets, int count) {
  Window *w = findWindow(hwnd);
  if (!w || !packets || count <= 0) return FALSE;
  auto batch = std::make_unique<std::vector<QVDPacket>>(packets, packets + count);
  postBatch(w, msg, std::move(batch), state().cursor);
  return TRUE;
}

bool winTabletState(QVDPacket *last) {
  if (last) *last = state().lastPacket;
  return state().penDown;
}

void winInjectKey(int vk, bool down) { qvw::injectKey(vk, down, -1); }

void qvw::keepKeyDown(int vk) { setKey(vk, true); }

namespace {

// The desktop's clock moved onto the program's: the least lag seen between an event's time and its
// arrival counts as none, so that the time between two key events is the time the person took, also
// when a busy program reads them late.
DWORD onProgramClock(uint64_t desktopMs) {
  static int64_t offset = INT64_MAX;
  const int64_t now = static_cast<int64_t>(nowMs());
  if (!desktopMs) return static_cast<DWORD>(now);
  offset = std::min(offset, now - static_cast<int64_t>(desktopMs));
  return static_cast<DWORD>(static_cast<int64_t>(desktopMs) + offset);
}

}  // namespace

void qvw::injectKey(int vk, bool down, int layoutChar, uint64_t desktopMs) {
  bool wasDown = keyDown(vk);
  setKey(vk, down);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) setKey(VK_SHIFT, down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) setKey(VK_CONTROL, down);
  if (vk == VK_LMENU || vk == VK_RMENU) setKey(VK_MENU, down);
  Window *w = keyTarget();
  if (!w) return;
  bool sys = keyDown(VK_MENU) && !keyDown(VK_CONTROL);
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
  if (sys) lp |= 1 << 29;
  if (wasDown) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31);
  // Above the 32 bits a key message defines, the modifiers as they were, for TranslateMessage.
  lp |= kSnapshotTaken;
  if (keyDown(VK_SHIFT)) lp |= kShiftSnapshot;
  if (keyDown(VK_CONTROL)) lp |= kControlSnapshot;
  if (keyDown(VK_MENU)) lp |= kAltSnapshot;
  if (state().keys[VK_CAPITAL] & 1) lp |= kCapsSnapshot;
  if (layoutChar >= 0) lp |= kLayoutChar | (static_cast<LPARAM>(layoutChar & 0xFFFF) << kLayoutCharShift);
  postInput(w, MSG{w->handle, msg, static_cast<WPARAM>(vk), lp, onProgramClock(desktopMs), state().cursor});
}

void winInjectChars(const char *cp932) {
  Window *w = keyTarget();
  if (!w || !cp932) return;
  // A typed character carries its key's code in bits 16-23, as TranslateMessage gives it; bytes that no
  // key of the layout makes came through the input method.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(cp932); *p; ++p) {
    const SHORT key = *p < 0x80 ? VkKeyScanA(static_cast<CHAR>(*p)) : -1;
    const LPARAM scan = key == -1 || (key & 0xFF) == 0 ? VK_PROCESSKEY : (key & 0xFF);
    postInput(w, MSG{w->handle, WM_CHAR, *p, 1 | (scan << 16), static_cast<DWORD>(nowMs()), state().cursor});
  }
}

BOOL TranslateMessage(const MSG *msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  const LPARAM lp = msg->lParam;
  int ch = charForKey(vk, lp & kShiftSnapshot, (lp & kControlSnapshot) && !(lp & kAltSnapshot), lp & kCapsSnapshot);
  if (lp & kLayoutChar) ch = static_cast<int>((lp >> kLayoutCharShift) & 0xFFFF);
  if (!ch) return FALSE;
  if (ch > 0xFF) {  // a double-byte character, lead byte first
    PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch >> 8),
                 msg->lParam & 0xFFFFFFFF);
    ch &= 0xFF;
  }
  PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch),
               msg->lParam & 0xFFFFFFFF);
  return TRUE;
}

SHORT GetKeyState(int vk) {
  // As GetAsyncKeyState: a worker must not take in (and run, out of order) input meant for the windows.
  if (ownsTopLevel()) takeInPendingInput();
  uint8_t k = state().keys[static_cast<size_t>(vk & 0xFF)];
  // While a key message is in hand its modifiers are those it was typed with: the Shift of a "^" may
  // be up by the time the message is read.
  const MSG &last = currentQueue()->last;
  if (last.message >= WM_KEYFIRST && last.message <= WM_KEYLAST && (last.lParam & kSnapshotTaken)) {
    LPARAM bit = 0;
    if (vk == VK_SHIFT) bit = kShiftSnapshot;
    if (vk == VK_CONTROL) bit = kControlSnapshot;
    if (vk == VK_MENU) bit = kAltSnapshot;
    if (bit) k = static_cast<uint8_t>((k & 1) | ((last.lParam & bit) ? 0x80 : 0));
  }
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  // A thread without windows (a worker) reads the shared state as it stands; only a thread with windows
  // takes native and polled input in.
  if (ownsTopLevel()) takeInPendingInput();
  if (state().swapped && (vk == VK_LBUTTON || vk == VK_RBUTTON)) vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
  return keyDown(vk) ? static_cast<SHORT>(0x8000) : 0;
}

namespace {
// The libraries below the window system ask for keys through their own hook; it reads this state. The
// modifiers are those of the key in hand, as GetKeyState gives them: a quick Ctrl+A lets Ctrl go before
// the A is read, and the A must still be Ctrl's.
[[maybe_unused]] const bool kKeyStateHooked = [] {
  ulSetKeyStateProc([](int vk) {
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return (GetKeyState(vk) & 0x8000) ? 1 : 0;
    return (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0;
  });
  return true;
}();
}  // namespace

BOOL GetKeyboardState(BYTE *keys) {
  if (!keys) return FALSE;
  std::memcpy(keys, state().keys.data(), 256);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  // A worker that posts a message asks for the cursor; the input queued for the windows stays theirs.
  if (ownsTopLevel()) takeInPendingInput();
  *pt = state().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  state().cursor = POINT{x, y};
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
  bool old = state().swapped;
  state().swapped = swap;
  return old;
}

HWND SetCapture(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  HWND old = state().capture;
  if (old == hwnd) return old;
  state().capture = hwnd;
  if (Window *o = findWindow(old)) sendTo(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return findWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  HWND old = state().capture;
  state().capture = nullptr;
  if (Window *o = findWindow(old)) sendTo(o, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return findWindow(state().capture) ? state().capture : nullptr; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT *tme) {
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Window *w = liveWindow(tme->hwndTrack);
  if (!w) return FALSE;
  if (tme->dwFlags & TME_CANCEL) {
    w->trackMouse &= ~tme->dwFlags;
    return TRUE;
  }
  w->trackMouse |= tme->dwFlags & (TME_LEAVE | TME_HOVER);
  // Not over the window any more: the leave comes at once.
  if ((tme->dwFlags & TME_LEAVE) && state().hover != w->handle) {
    w->trackMouse &= ~TME_LEAVE;
    postInput(w, MSG{w->handle, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(nowMs()), state().cursor});
  }
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = state().cursorShape;
  state().cursorShape = cursor;
  surfaceCursor(cursor);
  return old;
}

HCURSOR GetCursor() { return state().cursorShape; }

int ShowCursor(BOOL show) { return state().cursorCount += show ? 1 : -1; }

namespace {
std::function<void(UINT)> &beepObserver() {
  static std::function<void(UINT)> f;
  return f;
}
}  // namespace

void winDriverOnBeep(std::function<void(UINT)> observer) { beepObserver() = std::move(observer); }

BOOL MessageBeep(UINT type) {
  if (beepObserver()) beepObserver()(type);
  ringNativeBell();
  return TRUE;
}
