// Top-level surfaces and the native windows that present them. Each top-level window owns one 32-bit
// image; the layer draws frame, client and children into it and copies what changed to a frameless
// QWindow through its QBackingStore. Native events come back through the input injector.
#include <QBackingStore>
#include <QCursor>
#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextCharFormat>
#include <QTabletEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include <unistd.h>

#include "platform/win/core/imm_p.h"
#include "platform/win/core/surface_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/core/winpos_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

bool g_native = true;

// The keypad's keys by what they type while Num Lock is on.
int keypadVk(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
  }
  return 0;
}

// Qt names a key by the character it types: a shifted character stands for the key that types it on
// the US table, as the other keys do.
int vkFromQt(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier)
    if (int vk = keypadVk(key)) return vk;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
  for (int d = 0; d < 10; ++d)
    if (key == kShiftedDigits[d]) return '0' + d;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Henkan: return VK_CONVERT;
    case Qt::Key_Muhenkan: return VK_NONCONVERT;
    case Qt::Key_Zenkaku_Hankaku: return VK_KANJI;
  }
  return 0;
}

int vkFromButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return VK_LBUTTON;
    case Qt::RightButton: return VK_RBUTTON;
    case Qt::MiddleButton: return VK_MBUTTON;
    default: return 0;
  }
}


POINT screenPoint(const QPointF &global) { return POINT{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())}; }

// What a desktop is told a top-level is, so that a window manager stacks it over its owner and keeps
// unmanaged what must open where it is put: menus and tips are unmanaged popups; tool windows are
// utilities; captioned popups are dialogs; an owned captionless popup (a drop-down, a drag image) is a
// popup menu; an unowned one is the splash.
struct NativeRole {
  Qt::WindowFlags flags;
  int xType = 0;  // the X platform's window type bits where Qt's own choice falls short
};

constexpr int kXTypePopupMenu = 0x200;

bool classIs(const Window *w, const char *name) { return w->cls && w->cls->name == name; }

NativeRole nativeRole(const Window *top) {
  if (classIs(top, "#32768")) return {Qt::Popup, kXTypePopupMenu};
  if (classIs(top, "tooltips_class32")) return {Qt::ToolTip};
  if (top->exStyle & WS_EX_TOOLWINDOW) return {Qt::Tool};
  if (!(top->style & WS_POPUP)) return {Qt::Window};
  if ((top->style & WS_CAPTION) == WS_CAPTION || classIs(top, "#32770")) return {Qt::Dialog};
  if (top->owner) return {Qt::Popup, kXTypePopupMenu};
  return {Qt::SplashScreen};
}

void keyboardIsAt(HWND hwnd);

}  // namespace

class NativeWindow : public QWindow {
 public:
  explicit NativeWindow(const qvw::Window *top) : hwnd_(top->handle), store_(this) {
    const NativeRole role = nativeRole(top);
    Qt::WindowFlags flags = role.flags | Qt::FramelessWindowHint;
    // A layered window that lets clicks through does so on screen too.
    if ((top->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
      flags |= Qt::WindowTransparentForInput;
    confirm_.setSingleShot(true);
    confirm_.setInterval(100);
    QObject::connect(&confirm_, &QTimer::timeout, this, [this] { confirmPlace(); });
    waiting_.setSingleShot(true);
    waiting_.setInterval(50);
    QObject::connect(&waiting_, &QTimer::timeout, this, [this] { letWaitingKeyUp(); });
    if (top->exStyle & WS_EX_NOACTIVATE) {
      flags |= Qt::WindowDoesNotAcceptFocus;
      setProperty("_q_showWithoutActivating", true);
    }
    if (role.xType) setProperty("_q_xcb_wm_window_type", role.xType);
    setFlags(flags);
  }
  HWND hwnd() const { return hwnd_; }
  // A native window on its way out speaks for its window no more: a late move or resize of it would
  // place a window that lives on as a child, or one that is gone.
  void detach() {
    confirm_.stop();
    hwnd_ = nullptr;
  }
  // The desktop shows the window's text as its name (task bars, window lists, the switcher).
  void nameAfter(const std::string &text) {
    if (named_ && text == name_) return;
    name_ = text;
    named_ = true;
    std::u16string wide(text.size() + 1, u'\0');
    const int n = MultiByteToWideChar(932, 0, text.c_str(), -1, reinterpret_cast<LPWSTR>(wide.data()),
                                      static_cast<int>(wide.size()));
    setTitle(n > 0 ? QString::fromUtf16(wide.data(), n - 1) : QString());
  }
  void present(const QImage &image, const QRegion &rgn) {
    if (!isExposed()) return;
    if (store_.size() != image.size()) store_.resize(image.size());
    QRegion r = rgn & QRegion(0, 0, image.width(), image.height());
    if (r.isEmpty()) return;
    store_.beginPaint(r);
    {
      QPainter p(store_.paintDevice());
      p.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect &rect : r) p.drawImage(rect, image, rect);
    }
    store_.endPaint();
    store_.flush(r);
  }
  // A shaped or layered window shows through its mask, and not at all while nothing of it shows (an
  // empty mask would show all of it); translucency needs a compositing manager.
  void applyShape(const QRegion &mask, qreal opacity, bool visible) {
    if (!mask.isEmpty() && (mask != mask_ || !shapedOnce_)) setMask(mask);
    mask_ = mask;
    shapedOnce_ = true;
    if (opacity != QWindow::opacity()) setOpacity(opacity);
    const bool show = visible && !mask.isEmpty();
    if (show != isVisible()) setVisible(show);
  }
  void clearShape() {
    if (!shapedOnce_) return;
    setMask(QRegion());
    setOpacity(1.0);
    mask_ = QRegion();
    shapedOnce_ = false;
  }
  // The layer's own placing is newer than any report still to be confirmed.
  void place(int x, int y, int width, int height) {
    confirm_.stop();
    setGeometry(x, y, width, height);
  }
  // A key let go over a window that goes away is up all the same.
  ~NativeWindow() override { letWaitingKeyUp(); }
  bool settingGeometry = false;
  bool following = false;

 protected:
  void exposeEvent(QExposeEvent *) override {
    qvw::Window *w = findWindow(hwnd_);
    if (w && w->surface && isExposed()) surfaceFlush(w, QRegion(0, 0, w->surface->Size().width(), w->surface->Size().height()));
  }
  void resizeEvent(QResizeEvent *) override { followNative(); }
  void moveEvent(QMoveEvent *) override { followNative(); }
  void mousePressEvent(QMouseEvent *e) override {
    letWaitingKeyUp();
    followModifiers(e->modifiers());
    if (int vk = vkFromButton(e->button())) winInjectMouseButtonAt(vk, true, screenPoint(e->globalPosition()), e->timestamp());
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    letWaitingKeyUp();
    followModifiers(e->modifiers());
    if (int vk = vkFromButton(e->button())) winInjectMouseButton(vk, false, screenPoint(e->globalPosition()));
  }
  // Qt has sent the second press already; the layer makes a double click of it by itself.
  void mouseDoubleClickEvent(QMouseEvent *) override {}
  void mouseMoveEvent(QMouseEvent *e) override {
    letWaitingKeyUp();
    winInjectMouseMove(screenPoint(e->globalPosition()));
  }
  // Pen samples become packets; left unaccepted, the event also comes back as the mouse events Qt makes of it.
  void tabletEvent(QTabletEvent *e) override {
    letWaitingKeyUp();
    const QPointF p = e->globalPosition();
    // Tilt from the two axis angles: its direction round the vertical and its height above the tablet.
    const double tx = std::tan(e->xTilt() * M_PI / 180), ty = std::tan(e->yTilt() * M_PI / 180);
    double direction = std::atan2(ty, tx) * 180 / M_PI;
    if (direction < 0) direction += 360;
    const double height = 90 - std::atan(std::hypot(tx, ty)) * 180 / M_PI;
    WinTabletSample s{p.x(), p.y(), e->pressure(), direction, height, e->rotation(),
                      e->pointerType() == QPointingDevice::PointerType::Eraser,
                      e->pointerType() == QPointingDevice::PointerType::Cursor, e->button() != Qt::LeftButton};
    if (e->type() == QEvent::TabletPress)
      winInjectTabletDown(s);
    else if (e->type() == QEvent::TabletRelease)
      winInjectTabletUp(s);
    else
      winInjectTabletMoves(&s, 1);
    e->ignore();
  }
  void wheelEvent(QWheelEvent *e) override {
    letWaitingKeyUp();
    QPoint d = e->angleDelta();
    if (d.y()) winInjectMouseWheel(d.y(), screenPoint(e->globalPosition()), false);
    if (d.x()) winInjectMouseWheel(d.x(), screenPoint(e->globalPosition()), true);
  }
  // The key goes down as its virtual key; what it types is the layout's character, which Qt gives. A
  // plain character rides on the key, so that a key a shortcut takes types nothing; anything else
  // (beyond ASCII, composed, several characters, a key with no virtual key) is committed text, exactly
  // as an input method's, so that a window that composes takes it whole and any other gets it as
  // characters.
  void keyPressEvent(QKeyEvent *e) override {
    keyboardIsAt(hwnd_);
    const int vk = vkFromQt(e->key(), e->modifiers());
    if (vk && vk == waitingVk_ && e->timestamp() && e->timestamp() == waitingAt_) {
      // The release that waited was half of the key's repeat: the key never went up.
      waiting_.stop();
      waitingVk_ = 0;
    } else {
      letWaitingKeyUp();
    }
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) followModifiers(e->modifiers());
    if (vk && e->nativeScanCode()) heldKeys_[e->nativeScanCode()] = vk;
    // A held key's repeat comes as a release and a press at one moment; on a busy machine Qt may read
    // the release before the press has come and report it as a real one: the press is a repeat still.
    if (vk && vk == releasedVk_ && e->timestamp() == releasedAt_) keepKeyDown(vk);
    const QString text = e->text();
    const bool control = e->modifiers() & Qt::ControlModifier;
    const bool printable = !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F;
    const bool plain = printable && !control && text.size() == 1 && text[0].unicode() < 0x80;
    if (vk) {
      if (plain) injectKey(vk, true, text[0].unicode(), e->timestamp());
      else if (printable && !control) injectKey(vk, true, 0, e->timestamp());
      else injectKey(vk, true, -1, e->timestamp());
    }
    if (printable && !plain && !control)
      imeCommit(std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size())),
                false);
  }
  // A key comes up as the virtual key it went down as, whatever the modifiers let go in between.
  void keyReleaseEvent(QKeyEvent *e) override {
    if (e->isAutoRepeat()) return;
    int vk = vkFromQt(e->key(), e->modifiers());
    if (auto held = heldKeys_.find(e->nativeScanCode()); e->nativeScanCode() && held != heldKeys_.end()) {
      vk = held->second;
      heldKeys_.erase(held);
    }
    letWaitingKeyUp();
    if (vk) {
      waitingVk_ = vk;
      waitingAt_ = e->timestamp();
      waiting_.start();
    }
    releasedVk_ = vk;
    releasedAt_ = e->timestamp();
  }
  void focusOutEvent(QFocusEvent *) override { letWaitingKeyUp(); }
  bool event(QEvent *e) override {
    if (!hwnd_) return false;
    if (e->type() == QEvent::InputMethodQuery) {
      answerInputMethod(static_cast<QInputMethodQueryEvent *>(e));
      return true;
    }
    if (e->type() == QEvent::InputMethod) {
      takeInputMethod(static_cast<QInputMethodEvent *>(e));
      return true;
    }
    if (e->type() == QEvent::Close) {
      PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
      e->ignore();
      return true;
    }
    return QWindow::event(e);
  }

 private:
  // The desktop's input method may take a modifier's release with the keys it composes, and it never
  // reaches a window: what the next click or key says of the modifiers held is the truth (a click after a
  // capital typed would otherwise extend a selection).
  static void followModifiers(Qt::KeyboardModifiers held) {
    syncModifierKeys(held & Qt::ShiftModifier, held & Qt::ControlModifier, held & Qt::AltModifier);
  }
  // Keys this window gets go to the program's focus window wherever it lies, and with them the desktop's
  // input method: it composes while a window that takes a composition has the keyboard.
  static bool keyboardTaken() { return imeTakesComposition(GetFocus()); }
  void answerInputMethod(QInputMethodQueryEvent *q) {
    const Qt::InputMethodQueries asked = q->queries();
    if (asked & Qt::ImEnabled) q->setValue(Qt::ImEnabled, keyboardTaken());
    if (asked & Qt::ImCursorRectangle) {
      RECT r{};
      const qvw::Window *w = findWindow(hwnd_);
      if (w && imeCursorRect(r))
        q->setValue(Qt::ImCursorRectangle,
                    QRect(r.left - w->rect.left, r.top - w->rect.top, r.right - r.left, r.bottom - r.top));
      else
        q->setValue(Qt::ImCursorRectangle, QRect());
    }
    if (asked & Qt::ImHints) q->setValue(Qt::ImHints, static_cast<int>(Qt::ImhNone));
    q->accept();
  }
  // Clauses are the pre-edit's format runs; the highlighted run is the one being converted, and while
  // none is, every character is still input.
  void takeInputMethod(QInputMethodEvent *e) {
    e->accept();
    if (!e->commitString().isEmpty()) {
      const QString c = e->commitString();
      imeCommit(std::u16string(reinterpret_cast<const char16_t *>(c.utf16()), static_cast<size_t>(c.size())), true);
    }
    const QString pre = e->preeditString();
    const int n = static_cast<int>(pre.size());
    std::vector<uint8_t> attributes(static_cast<size_t>(n), ATTR_INPUT);
    std::vector<uint32_t> bounds{0, static_cast<uint32_t>(n)};
    int cursor = n;
    std::vector<std::pair<int, int>> highlighted;
    for (const QInputMethodEvent::Attribute &a : e->attributes()) {
      if (a.type == QInputMethodEvent::Cursor) {
        cursor = a.start;
      } else if (a.type == QInputMethodEvent::TextFormat) {
        const int start = std::max(0, a.start), end = std::min(n, a.start + a.length);
        if (start >= end) continue;
        bounds.push_back(static_cast<uint32_t>(start));
        bounds.push_back(static_cast<uint32_t>(end));
        const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        if (f.hasProperty(QTextFormat::BackgroundBrush) || f.hasProperty(QTextFormat::ForegroundBrush))
          highlighted.emplace_back(start, end);
      }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    if (!highlighted.empty()) {
      std::fill(attributes.begin(), attributes.end(), ATTR_CONVERTED);
      for (const auto &[start, end] : highlighted)
        for (int i = start; i < end; ++i) attributes[static_cast<size_t>(i)] = ATTR_TARGET_CONVERTED;
    }
    if (n == 0 && !e->commitString().isEmpty()) return;
    imeCompose(std::u16string(reinterpret_cast<const char16_t *>(pre.utf16()), static_cast<size_t>(n)), attributes,
               bounds, cursor, true);
  }

  // The window manager moved or sized the window (a system move or resize): the layer follows where the
  // server shows it. While a window manager takes a window in, Qt may report where the window stood for a
  // moment inside a new frame (the screen's corner), and no later report need correct it: the server is
  // asked again once it has settled.
  void followNative() {
    if (settingGeometry) return;
    const QRect now = serverGeometry();
    if (now.isNull() || now == geometry()) followTo(geometry());
    confirmed_ = QPoint(INT_MIN, INT_MIN);
    confirm_.start();
  }
  // The layer takes the place without handing it back to the desktop, which may already show it elsewhere.
  void followTo(const QRect &g) {
    qvw::Window *w = findWindow(hwnd_);
    if (!w) return;
    RECT r = w->rect;
    if (g.x() == r.left && g.y() == r.top && g.width() == r.right - r.left && g.height() == r.bottom - r.top) return;
    following = true;
    SetWindowPos(hwnd_, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    following = false;
  }
  // Where the server shows the window, taken once two reads a short while apart agree.
  void letWaitingKeyUp() {
    if (!waitingVk_) return;
    waiting_.stop();
    const int vk = waitingVk_;
    waitingVk_ = 0;
    injectKey(vk, false, -1, waitingAt_);
  }
  void confirmPlace() {
    const QRect g = serverGeometry();
    if (g.isNull() || !isVisible()) return;
    if (g.topLeft() != confirmed_) {
      confirmed_ = g.topLeft();
      confirm_.start();
      return;
    }
    if (g != geometry()) {
      // Qt keeps the stale place too: asked to go where the window is, it hears from the server again.
      settingGeometry = true;
      setGeometry(g);
      settingGeometry = false;
    }
    followTo(g);
  }
  QRect serverGeometry() const {
    // Only the X platform's own connection can be asked (the offscreen one may answer the interface too).
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !handle()) return {};
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c) return {};
    const xcb_window_t id = static_cast<xcb_window_t>(winId());
    xcb_get_geometry_reply_t *size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!size) return {};
    xcb_translate_coordinates_reply_t *at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, size->root, 0, 0), nullptr);
    QRect g;
    if (at) g = QRect(at->dst_x, at->dst_y, size->width, size->height);
    free(at);
    free(size);
    return g;
  }

  HWND hwnd_;
  std::map<quint32, int> heldKeys_;  // native scan code to the virtual key it went down as
  int releasedVk_ = 0;  // the last key let go, and when (the desktop's time)
  ulong releasedAt_ = 0;
  // A key's release waits a moment for the press of the keyboard's repeat that may follow it at the
  // same desktop time, which Qt may read only after it (on a busy machine).
  int waitingVk_ = 0;
  ulong waitingAt_ = 0;
  QTimer waiting_;
  std::string name_;
  bool named_ = false;
  QBackingStore store_;
  QRegion mask_;
  bool shapedOnce_ = false;
  QTimer confirm_;
  QPoint confirmed_;
};

Surface::Surface() = default;
Surface::~Surface() = default;

bool ensureGui() {
  if (QCoreApplication::instance()) return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
  if (static_cast<pid_t>(currentThreadId()) != getpid()) return false;  // Qt's GUI lives on the main thread
  // X11 gives the global screen coordinates palettes, popups and the cursor need; without a display
  // the windows stay off screen.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 0);
  static int argc = 1;
  static char name[] = "quillvessel";
  static char *argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
  // A busy moment must not merge the pointer's moves: a stroke keeps every point the hand went through.
  // Set after the platform plugin has loaded, as it sets its own default.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  return true;
}

bool nativeScreenMonitors(std::vector<WinDriverMonitor> &out) {
  if (!ensureGui() || QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
  const auto rectOf = [](const QRect &r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; };
  out.clear();
  QScreen *primary = QGuiApplication::primaryScreen();
  // The primary screen is the first monitor.
  if (primary) out.push_back({rectOf(primary->geometry()), rectOf(primary->availableGeometry())});
  for (QScreen *screen : QGuiApplication::screens())
    if (screen != primary) out.push_back({rectOf(screen->geometry()), rectOf(screen->availableGeometry())});
  return !out.empty();
}

bool onGuiThread() {
  QCoreApplication *app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void wakeGuiThread() {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;
  if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
}

void nativeImeCommit() {
  if (QGuiApplication::instance() && QGuiApplication::inputMethod()) QGuiApplication::inputMethod()->commit();
}

void nativeImeReset() {
  if (QGuiApplication::instance() && QGuiApplication::inputMethod()) QGuiApplication::inputMethod()->reset();
}

void nativeImeUpdate() {
  if (QGuiApplication::instance() && QGuiApplication::inputMethod())
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

bool processNativeEvents(bool wait, int timeoutMs) {
  if (!onGuiThread()) return false;
  if (!wait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
  }
  QTimer limit;
  if (timeoutMs >= 0) {
    limit.setSingleShot(true);
    limit.start(timeoutMs);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

void flushNativeDisplay() {
  // What the windows presented waits in the connection's buffer: sent, without taking in events, which
  // would run the program's handlers inside whatever drawing called for the flush.
  if (!nativeDisplay() || !onGuiThread()) return;
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t *c = x11 ? x11->connection() : nullptr) xcb_flush(c);
}

void ringNativeBell() {
  if (!nativeDisplay() || !onGuiThread()) return;
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t *c = x11 ? x11->connection() : nullptr) {
    xcb_bell(c, 0);
    xcb_flush(c);
  }
}

void surfaceResize(Window *top) {
  if (!top->surface) top->surface = std::make_unique<Surface>();
  top->surface->Resize(QSize(std::max<int>(top->rect.right - top->rect.left, 1),
                             std::max<int>(top->rect.bottom - top->rect.top, 1)));
}

QImage &Surface::Image() {
  if (!made_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> g(making_);
    if (!made_.load(std::memory_order_relaxed)) {
      pixels_ = QImage(size_, QImage::Format_RGB32);
      pixels_.fill(0xFFFFFFFF);
      made_.store(true, std::memory_order_release);
    }
  }
  return pixels_;
}

void Surface::Resize(const QSize &to) {
  std::lock_guard<std::mutex> g(making_);
  if (size_ == to) return;
  size_ = to;
  shownStale = true;
  if (!made_.load(std::memory_order_acquire)) return;
  QImage next(to, QImage::Format_RGB32);
  next.fill(0xFFFFFFFF);
  if (!pixels_.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, pixels_);
  }
  pixels_ = std::move(next);
}

namespace {

NativeWindow *nativeOf(const Window *top) { return top && top->surface ? top->surface->native.get() : nullptr; }

bool visibleNative(const Window *top) {
  NativeWindow *n = nativeOf(top);
  return n && n->isVisible();
}

// The window a modal dialog put before a disabled one: its topmost enabled, visible owned window.
Window *enabledOwned(Window *owner) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  for (Window *t : topLevels()) {
    if (t == owner || !(t->style & WS_VISIBLE) || (t->style & WS_DISABLED) || (t->exStyle & WS_EX_NOACTIVATE)) continue;
    for (Window *o = t->owner; o; o = o->owner)
      if (o == owner) return t;
  }
  return nullptr;
}

// The window the layer last asked the desktop to activate, while that request may still be on its way:
// focus reports before it arrives are for older requests, and the layer does not go back to them.
HWND g_requested = nullptr;
std::chrono::steady_clock::time_point g_requestedAt;
constexpr std::chrono::milliseconds kRequestTime{1000};

// The keyboard moved on the desktop (a click, Alt+Tab, the window manager's choice): the layer's
// activation and focus follow, and keys held while it was elsewhere are taken as they are now.
void nativeFocusChanged(QWindow *now) {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  syncModifierKeys(held & Qt::ShiftModifier, held & Qt::ControlModifier, held & Qt::AltModifier);
  auto *n = dynamic_cast<NativeWindow *>(now);
  const bool pending = g_requested && findWindow(g_requested) &&
                       std::chrono::steady_clock::now() - g_requestedAt < kRequestTime;
  if (pending && (!n || n->hwnd() != g_requested)) return;
  g_requested = nullptr;
  if (!now) {
    // Another program has the keyboard: nothing here is active or focused until it comes back.
    if (activeWindow()) activate(nullptr, WA_INACTIVE);
    if (focusWindow()) SetFocus(nullptr);
    return;
  }
  Window *w = n ? findWindow(n->hwnd()) : nullptr;
  if (!w || !(w->style & WS_VISIBLE) || (w->exStyle & WS_EX_NOACTIVATE)) return;
  Window *target = (w->style & WS_DISABLED) ? enabledOwned(w) : w;
  if (!target) return;
  const HWND h = target->handle;
  if (activeWindow() != target) activate(target, WA_ACTIVE);
  if ((target = findWindow(h)) && target != w) surfaceActivated(target);
}

// A key reached one of the layer's windows while nothing here is active or focused: the desktop's report
// that the keyboard came back was lost or came too late (a closed box's focus fell back to the desktop
// after the layer had moved on to its owner), yet the keys come here, so the layer takes the keyboard
// where they arrive. A menu's popup never takes activation; its owner does.
void keyboardIsAt(HWND hwnd) {
  if (activeWindow() || focusWindow()) return;
  Window *w = findWindow(hwnd);
  if (w) w = topLevelOf(w);
  if (w && (w->exStyle & WS_EX_NOACTIVATE)) w = w->owner ? topLevelOf(w->owner) : nullptr;
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (w->style & WS_DISABLED) w = enabledOwned(w);
  if (w) activate(w, WA_ACTIVE);
}

// Only a real display has a keyboard that moves by itself.
void followNativeFocus() {
  static bool connected = false;
  if (connected || !nativeDisplay()) return;
  connected = true;
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, nativeFocusChanged);
}

qreal constantOpacity(const Window *top) {
  const Surface &s = *top->surface;
  if (!(top->exStyle & WS_EX_LAYERED)) return 1.0;
  if (!s.picture.isNull()) return s.pictureAlpha / 255.0;
  return s.attributes && (s.layeredFlags & LWA_ALPHA) ? s.alpha / 255.0 : 1.0;
}

// Without a window manager nothing else restacks: the window comes up with what the layer keeps above
// it (its owned windows, the topmost ones), as a window shown again keeps its place above its owner.
void stackAsKept(Window *top) {
  std::vector<NativeWindow *> above;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    for (Window *t : topLevels()) {
      if (t == top) break;
      if (visibleNative(t)) above.push_back(nativeOf(t));
    }
  }
  nativeOf(top)->raise();
  for (auto it = above.rbegin(); it != above.rend(); ++it) (*it)->raise();
}

void presentComposed(Window *top) {
  Surface &s = *top->surface;
  const QImage &shown = shownImage(top);
  s.native->applyShape(s.shownMask, constantOpacity(top), top->style & WS_VISIBLE);
  s.native->present(shown.convertToFormat(QImage::Format_RGB32), QRegion(0, 0, shown.width(), shown.height()));
}

}  // namespace

namespace {
QCursor &shownCursor();
}  // namespace

void surfaceShow(Window *top, bool show) {
  if (!top->surface) surfaceResize(top);
  Surface &s = *top->surface;
  if (!s.native && show && g_native && ensureGui() && onGuiThread()) {
    followNativeFocus();
    s.native = std::make_unique<NativeWindow>(top);
    s.native->setCursor(shownCursor());
  }
  if (!s.native) return;
  s.native->nameAfter(top->text);
  if (show) {
    // Named as the owner on screen, the window manager keeps the window above its owner.
    NativeWindow *owner = nativeOf(top->owner);
    if (owner && !owner->isVisible()) owner = nullptr;
    if (s.native->transientParent() != owner) s.native->setTransientParent(owner);
  }
  const bool wasShown = s.native->isVisible();
  s.native->settingGeometry = true;
  if (!s.native->following)
    s.native->place(top->rect.left, top->rect.top, std::max<int>(top->rect.right - top->rect.left, 1),
                    std::max<int>(top->rect.bottom - top->rect.top, 1));
  if (composedSurface(top)) {
    shownImage(top);
    s.native->applyShape(s.shownMask, constantOpacity(top), show);
  } else {
    s.native->clearShape();
    s.native->setVisible(show);
  }
  s.native->settingGeometry = false;
  if (!wasShown && s.native->isVisible() && nativeDisplay()) stackAsKept(top);
}

void surfaceFlush(Window *top, const QRegion &rgn) {
  if (!top->surface) return;
  top->surface->shownStale = true;
  if (!top->surface->native) return;
  top->surface->native->nameAfter(top->text);
  if (composedSurface(top))
    presentComposed(top);
  else {
    top->surface->native->clearShape();
    top->surface->native->present(top->surface->Image(), rgn);
  }
}

void surfaceActivated(Window *top) {
  NativeWindow *n = nativeOf(top);
  if (!n || !n->isVisible() || !nativeDisplay()) return;
  stackAsKept(top);
  if (QGuiApplication::focusWindow() != n && !(n->flags() & Qt::WindowDoesNotAcceptFocus)) {
    g_requested = top->handle;
    g_requestedAt = std::chrono::steady_clock::now();
    n->requestActivate();
  }
}

namespace {

// The shape the program set last, as the screen shows it; native windows made later take it too.
QCursor &shownCursor() {
  static QCursor cursor;
  return cursor;
}

QCursor qtCursor(HCURSOR cursor) {
  if (!cursor) return QCursor(Qt::BlankCursor);
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
  // The system's own cursors are their ids: the desktop's shapes of the same meaning stand for them.
  static const std::map<uintptr_t, Qt::CursorShape> kSystem = {
      {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},    {32651, Qt::WhatsThisCursor}};
  if (id < 0x10000) {
    const auto shape = kSystem.find(id);
    return QCursor(shape != kSystem.end() ? shape->second : Qt::ArrowCursor);
  }
  POINT hot{};
  const QImage picture = cursorPicture(cursor, hot);
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(picture), hot.x, hot.y);
}

}  // namespace

void surfaceCursor(HCURSOR cursor) {
  static HCURSOR shown = nullptr;
  static bool set = false;
  if ((set && cursor == shown) || !g_native || !qGuiApp || !onGuiThread()) return;
  shown = cursor;
  set = true;
  shownCursor() = qtCursor(cursor);
  std::lock_guard<std::recursive_mutex> lock(registryLock());
  for (Window *top : topLevels())
    if (top->surface && top->surface->native) top->surface->native->setCursor(shownCursor());
}

bool nativeDisplay() {
  return g_native && ensureGui() && onGuiThread() && QGuiApplication::platformName() != QLatin1String("offscreen") &&
         QGuiApplication::platformName() != QLatin1String("minimal");
}

void surfaceDestroy(Window *top) {
  if (!top->surface) return;
  // The desktop may be handing this very window an event (its activation moving on, say) when a handler
  // closes it: it leaves the screen now and is freed once that delivery is over.
  if (NativeWindow *n = top->surface->native.release()) {
    n->detach();
    if (onGuiThread()) n->destroy();
    n->deleteLater();
  }
  top->surface.reset();
}

namespace {

// The move a window manager would make, for a desktop without one: the window follows the pointer
// while the button is held, and Escape puts it back.
void moveByOwnLoop(HWND hwnd, POINT from) {
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  RECT was;
  if (!GetWindowRect(hwnd, &was)) return;
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  POINT last = from;
  while (IsWindow(hwnd) && (GetAsyncKeyState(button) & 0x8000)) {
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
      SetWindowPos(hwnd, nullptr, was.left, was.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    POINT p;
    GetCursorPos(&p);
    if (p.x != last.x || p.y != last.y) {
      last = p;
      SetWindowPos(hwnd, nullptr, was.left + p.x - from.x, was.top + p.y - from.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      UpdateWindow(hwnd);
    } else if (!testClock()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

void startSystemMoveResize(Window *top, LRESULT hit, POINT pressed) {
  NativeWindow *n = top->surface ? top->surface->native.get() : nullptr;
  if (hit == HTCAPTION) {
    // A caption of the program's own is dragged by the program, also under a window manager: a move handed
    // to the manager after the press can begin once the button is up already, and then the window stays on
    // the pointer until the next click.
    moveByOwnLoop(top->handle, pressed);
    return;
  }
  if (!n) return;
  Qt::Edges e;
  if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) e |= Qt::LeftEdge;
  if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) e |= Qt::RightEdge;
  if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) e |= Qt::TopEdge;
  if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) e |= Qt::BottomEdge;
  n->startSystemResize(e);
}

}  // namespace qvw

using namespace qvw;

void winDriverSetNativeWindows(bool on) { g_native = on; }

bool winDriverSurface(HWND topLevel, WinSurfacePixels *out) {
  Window *w = findWindow(topLevel);
  if (!w || w->parent || !w->surface || !out) return false;
  const QImage &img = w->surface->Image();
  out->pixels = reinterpret_cast<const uint32_t *>(img.constBits());
  out->width = img.width();
  out->height = img.height();
  out->stride = static_cast<int>(img.bytesPerLine() / 4);
  return true;
}

bool winDriverSaveSurface(HWND topLevel, const char *path) {
  Window *w = findWindow(topLevel);
  if (!w || w->parent || !w->surface || !path) return false;
  return w->surface->Image().save(QString::fromUtf8(path), "PNG");
}

bool winDriverHasNativeWindow(HWND topLevel) {
  Window *w = findWindow(topLevel);
  return w && w->surface && w->surface->native;
}
