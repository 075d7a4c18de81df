// A person at a virtual X server, for screen tests driven from outside the program: an optional window
// manager (openbox) on the test's server, and input sent through XTEST with the screen read back.
// Include it after every other header: Xlib defines names (None, Bool, Status) that others use.
#pragma once

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testsupport/shotfile.h"
#include "platform/win/testsupport/testprocess.h"
#include "platform/win/testsupport/xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

// The window manager a screen test runs under; a test runs once per kind.
enum class QvTestWm { kNone, kOpenbox };

inline const char *QvTestWmName(QvTestWm wm) { return wm == QvTestWm::kOpenbox ? "Openbox" : "NoWindowManager"; }

// Openbox on the display in DISPLAY for the object's life. Start answers false when openbox is not here
// or did not take the screen.
class QvTestWindowManager {
 public:
  QvTestWindowManager() = default;
  QvTestWindowManager(const QvTestWindowManager &) = delete;
  QvTestWindowManager &operator=(const QvTestWindowManager &) = delete;
  ~QvTestWindowManager() { Stop(); }

  // Answers once the window manager frames a new window: the check property alone may still name the
  // window of one that ran before on this server, and a fresh start now and then frames nothing, so a
  // probe window must be taken in, with up to two restarts.
  static bool Available(QvTestWm wm) { return wm == QvTestWm::kNone || !QvFindProgram(kProgram).empty(); }

  bool Start(QvTestWm wm) {
    if (wm == QvTestWm::kNone) return true;
    const std::string program = QvFindProgram(kProgram);
    if (program.empty()) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!wm_.Start(program, {"--sm-disable"})) return false;
      if (FramesAProbe(10000)) return true;
    }
    Stop();
    return false;
  }

  // The running window manager's process, or -1 without one.
  pid_t Pid() const { return wm_.Pid(); }

  void Stop() { wm_.Stop(); }

 private:
  static constexpr const char *kProgram = "openbox";

  bool FramesAProbe(int timeoutMs) {
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    XFlush(dpy);
    bool framed = false;
    for (int waited = 0, end = QvWaitMs(timeoutMs); waited < end && !framed; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!wm_.Running()) break;
      Window root, parent, *kids = nullptr;
      unsigned count = 0;
      if (XQueryTree(dpy, probe, &root, &parent, &kids, &count)) framed = parent != root;
      if (kids) XFree(kids);
    }
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return framed;
  }

  QvChildProcess wm_;
};

// A top-level window as the X server sees it, in root coordinates.
struct QvXWindow {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// Input and screen reads of one X connection. Windows that vanish between a listing and a question
// (a closed menu, the splash) are no failure: errors are ignored while the object lives.
class QvXInput {
 public:
  QvXInput() : dpy_(XOpenDisplay(nullptr)) {
    if (dpy_) XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  QvXInput(const QvXInput &) = delete;
  QvXInput &operator=(const QvXInput &) = delete;
  ~QvXInput() {
    if (query_) xcb_disconnect(query_);
    if (!dpy_) return;
    DropShared();
    XCloseDisplay(dpy_);
  }
  Display *display() const { return dpy_; }
  explicit operator bool() const { return dpy_ != nullptr; }

  // The pointer's picture as the server shows it now: its size, hot spot and ARGB pixels; empty when
  // the server cannot tell.
  struct Cursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Cursor &o) const {
      return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
  };
  Cursor CursorShown() const {
    Cursor out;
    int event = 0, error = 0;
    if (!XFixesQueryExtension(dpy_, &event, &error)) return out;
    XFixesCursorImage *c = XFixesGetCursorImage(dpy_);
    if (!c) return out;
    out.width = c->width, out.height = c->height, out.xhot = c->xhot, out.yhot = c->yhot;
    for (size_t i = 0; i < size_t(c->width) * c->height; ++i) out.pixels.push_back(static_cast<uint32_t>(c->pixels[i]));
    XFree(c);
    return out;
  }

  void Move(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XFlush(dpy_);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(dpy_, button, down ? True : False, CurrentTime);
    XFlush(dpy_);
  }
  void Click(int x, int y, unsigned button = 1) {
    Move(x, y);
    Pause(30);
    Button(button, true);
    Button(button, false);
  }
  // A press at the first point, a move to each point after it with a pause between, a release at the last.
  void Drag(const std::vector<std::pair<int, int>> &points, int pauseMs = 15) {
    if (points.empty()) return;
    Move(points.front().first, points.front().second);
    Pause(30);
    Button(1, true);
    for (size_t i = 1; i < points.size(); ++i) {
      Pause(pauseMs);
      Move(points[i].first, points[i].second);
    }
    Pause(pauseMs);
    Button(1, false);
  }
  // A key with the modifiers held around it (XK_Control_L, XK_Shift_L, XK_Alt_L, ...).
  void Key(KeySym key, std::initializer_list<KeySym> modifiers = {}) {
    for (KeySym m : modifiers) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), True, CurrentTime);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), True, CurrentTime);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), False, CurrentTime);
    for (auto m = modifiers.end(); m != modifiers.begin();) {
      --m;
      XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, *m), False, CurrentTime);
    }
    XFlush(dpy_);
  }
  // Printable ASCII as key presses, with Shift where the US layout needs it.
  void Type(const std::string &text) {
    for (char c : text) {
      // Printable ASCII keysyms are the characters' own codes.
      const KeySym use = static_cast<unsigned char>(c);
      const KeyCode code = XKeysymToKeycode(dpy_, use);
      const bool shifted = code && UnshiftedKeysym(code) != use;
      if (shifted)
        Key(use, {XK_Shift_L});
      else
        Key(use);
      Pause(10);
    }
  }

  // Characters beyond ASCII: each is put on a key without symbols for the time of its press, as a
  // keyboard of another language would give it; false when no key is free. taken waits until the program
  // has taken in what was sent (QvXWait::TypeUnicode passes a ping): the new map before the key, and the
  // key before the map changes again, when the program would read it as the next character.
  bool TypeUnicode(const std::u32string &text, const std::function<void()> &taken) {
    int low = 0, high = 0;
    XDisplayKeycodes(dpy_, &low, &high);
    int per = 0;
    KeySym *map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(low), high - low + 1, &per);
    int spare = 0;
    for (int code = high; code >= low && !spare; --code) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
      if (empty) spare = code;
    }
    if (map) XFree(map);
    if (!spare) return false;
    for (char32_t c : text) {
      KeySym sym[2] = {static_cast<KeySym>(0x1000000 | c), static_cast<KeySym>(0x1000000 | c)};
      XChangeKeyboardMapping(dpy_, spare, 2, sym, 1);
      XSync(dpy_, False);
      taken();
      XTestFakeKeyEvent(dpy_, static_cast<KeyCode>(spare), True, CurrentTime);
      XTestFakeKeyEvent(dpy_, static_cast<KeyCode>(spare), False, CurrentTime);
      XSync(dpy_, False);
      taken();
    }
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(dpy_, spare, 2, none, 1);
    XSync(dpy_, False);
    return true;
  }

  QImage Screen() const {
    const Window root = DefaultRootWindow(dpy_);
    const QvXWindow a = RootSize();
    return Screen(QvXWindow{root, 0, 0, a.width, a.height});
  }
  // The part of the screen under the area, clipped to the screen.
  QImage Screen(const QvXWindow &area) const {
    const Window root = DefaultRootWindow(dpy_);
    const QvXWindow a = RootSize();
    const int left = std::max(0, area.x), top = std::max(0, area.y);
    const int width = std::min(a.width, area.x + area.width) - left;
    const int height = std::min(a.height, area.y + area.height) - top;
    if (width <= 0 || height <= 0) return {};
    XImage *image = SharedRead(root, left, top, width, height, static_cast<size_t>(a.width) * a.height * 4);
    if (!image)
      image = XGetImage(dpy_, root, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                        ZPixmap);
    if (!image) return {};
    QImage &shot = FreeShot(width, height);
    // A 24-bit screen keeps 0x00RRGGBB words, which are QImage's own: rows copy as they are.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    if (plain) {
      QvCopyScreenWords(shot, image->data, image->bytes_per_line);
    } else {
      for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(shot.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u;
      }
    }
    XDestroyImage(image);
    return shot;
  }
  // A picture of the size that no caller holds any more, written over in place: a fresh one costs the
  // kernel a page fault for each of its pages, and a journey reads the screen thousands of times.
  QImage &FreeShot(int width, int height) const {
    for (QImage &kept : shots_)
      if (kept.isDetached() && kept.width() == width && kept.height() == height) return kept;
    QImage made(width, height, QImage::Format_RGB32);
    if (shots_.size() < kKeptShots) return shots_.emplace_back(std::move(made));
    for (QImage &kept : shots_)
      if (kept.isDetached()) return kept = std::move(made);
    spare_ = std::move(made);
    return spare_;
  }
  static constexpr size_t kKeptShots = 4;

  // The screen once two reads a short while apart agree: a loaded server shows the last drawing late.
  QImage SettledScreen(int timeoutMs = 5000) const {
    QImage last = Screen();
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      Pause(50);
      QImage next = Screen();
      if (next == last) return next;
      last = std::move(next);
    }
    return last;
  }

  // Mapped children of the root, bottom to top as the server stacks them. Under a window manager these
  // are its frames; Client finds the program's window inside one.
  std::vector<QvXWindow> TopLevels() const {
    std::vector<QvXWindow> out;
    xcb_connection_t *q = Query();
    if (!q) return out;
    const std::vector<Window> kids = Children(DefaultRootWindow(dpy_));
    // Each question of a round goes out before the first answer is read: one wait on the server per round.
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    asked.reserve(kids.size());
    for (Window w : kids) asked.push_back(xcb_get_window_attributes(q, static_cast<xcb_window_t>(w)));
    std::vector<Window> shown;
    for (size_t i = 0; i < kids.size(); ++i) {
      xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(q, asked[i], nullptr);
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class != XCB_WINDOW_CLASS_INPUT_ONLY) shown.push_back(kids[i]);
      free(a);
    }
    std::vector<xcb_get_geometry_cookie_t> places;
    places.reserve(shown.size());
    for (Window w : shown) places.push_back(xcb_get_geometry(q, static_cast<xcb_drawable_t>(w)));
    for (size_t i = 0; i < shown.size(); ++i) {
      xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(q, places[i], nullptr);
      if (g) out.push_back({shown[i], g->x, g->y, g->width, g->height});
      free(g);
    }
    return out;
  }
  // The window carrying WM_STATE at or below w (the client a window manager framed), or w itself: the
  // first such window in the tree's order, w before its children and each child's tree before the next.
  Window Client(Window w) const { return Clients({w}).front(); }
  // Client of each window, the trees below them asked about a level at a time.
  std::vector<Window> Clients(const std::vector<Window> &windows) const {
    std::vector<Window> out(windows);
    xcb_connection_t *q = Query();
    if (!q) return out;
    const xcb_atom_t state = AtomNamed("WM_STATE");
    struct Node {
      Window id;
      bool marked;
      std::vector<size_t> kids;
    };
    std::vector<Node> nodes;
    for (Window w : windows) nodes.push_back({w, false, {}});
    for (size_t from = 0, to = nodes.size(); from < to; from = to, to = nodes.size()) {
      std::vector<xcb_get_property_cookie_t> marks;
      std::vector<xcb_query_tree_cookie_t> trees;
      for (size_t i = from; i < to; ++i) {
        marks.push_back(xcb_get_property(q, 0, static_cast<xcb_window_t>(nodes[i].id), state, XCB_GET_PROPERTY_TYPE_ANY, 0, 1));
        trees.push_back(xcb_query_tree(q, static_cast<xcb_window_t>(nodes[i].id)));
      }
      for (size_t i = from; i < to; ++i) {
        xcb_get_property_reply_t *p = xcb_get_property_reply(q, marks[i - from], nullptr);
        nodes[i].marked = p && p->type != XCB_NONE;
        free(p);
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(q, trees[i - from], nullptr);
        // A marked window's children are not searched: it comes before them.
        if (t && !nodes[i].marked) {
          const xcb_window_t *c = xcb_query_tree_children(t);
          for (int k = 0, n = xcb_query_tree_children_length(t); k < n; ++k) {
            nodes[i].kids.push_back(nodes.size());
            nodes.push_back({static_cast<Window>(c[k]), false, {}});
          }
        }
        free(t);
      }
    }
    for (size_t r = 0; r < windows.size(); ++r) {
      std::vector<size_t> order{r};
      while (!order.empty()) {
        const size_t i = order.back();
        order.pop_back();
        if (nodes[i].marked) {
          out[r] = nodes[i].id;
          break;
        }
        order.insert(order.end(), nodes[i].kids.rbegin(), nodes[i].kids.rend());
      }
    }
    return out;
  }
  // A shown top-level window (TopLevels), the client in it (Client) and, when asked for, its name.
  struct Top {
    QvXWindow frame;
    Window client;
    std::string name;
  };
  std::vector<Top> TopClients(bool named = false) const {
    const std::vector<QvXWindow> tops = TopLevels();
    std::vector<Window> ids;
    for (const QvXWindow &t : tops) ids.push_back(t.id);
    const std::vector<Window> clients = Clients(ids);
    std::vector<std::string> names = named ? Names(clients) : std::vector<std::string>(clients.size());
    std::vector<Top> out;
    for (size_t i = 0; i < tops.size(); ++i) out.push_back({tops[i], clients[i], std::move(names[i])});
    return out;
  }
  // Where the frame holding the client lies in the server's stacking, bottom first; -1 when not shown.
  int StackIndex(Window client) const {
    const std::vector<Top> tops = TopClients();
    for (size_t i = 0; i < tops.size(); ++i)
      if (tops[i].frame.id == client || tops[i].client == client) return static_cast<int>(i);
    return -1;
  }
  // The window's place on the root.
  QvXWindow Geometry(Window w) const {
    QvXWindow g{w};
    xcb_connection_t *q = Query();
    if (!q) return g;
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(q, static_cast<xcb_drawable_t>(w));
    const xcb_translate_coordinates_cookie_t place =
        xcb_translate_coordinates(q, static_cast<xcb_window_t>(w), static_cast<xcb_window_t>(DefaultRootWindow(dpy_)), 0, 0);
    xcb_get_geometry_reply_t *a = xcb_get_geometry_reply(q, size, nullptr);
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(q, place, nullptr);
    if (a) {
      if (t) g.x = t->dst_x, g.y = t->dst_y;
      g.width = a->width;
      g.height = a->height;
    }
    free(a);
    free(t);
    return g;
  }
  std::string Name(Window w) const { return Names({w}).front(); }
  // The name of each window, all asked for at once.
  std::vector<std::string> Names(const std::vector<Window> &windows) const {
    std::vector<std::string> out(windows.size());
    xcb_connection_t *q = Query();
    if (!q) return out;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (Window w : windows)
      asked.emplace_back(
          xcb_get_property(q, 0, static_cast<xcb_window_t>(w), AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"), 0, 1024),
          xcb_get_property(q, 0, static_cast<xcb_window_t>(w), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 100000));
    for (size_t i = 0; i < windows.size(); ++i) {
      std::string name = PropertyText(xcb_get_property_reply(q, asked[i].first, nullptr), 0);
      std::string old = PropertyText(xcb_get_property_reply(q, asked[i].second, nullptr), XCB_ATOM_STRING);
      // The old name as a C string: up to its first zero.
      old.resize(std::min(old.size(), old.find('\0')));
      out[i] = name.empty() ? std::move(old) : std::move(name);
    }
    return out;
  }
  Window TransientFor(Window w) const {
    xcb_connection_t *q = Query();
    if (!q) return 0;
    xcb_get_property_reply_t *p = xcb_get_property_reply(
        q, xcb_get_property(q, 0, static_cast<xcb_window_t>(w), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    Window owner = 0;
    if (p && p->type == XCB_ATOM_WINDOW && p->format == 32 && xcb_get_property_value_length(p) >= 4)
      owner = *static_cast<const xcb_window_t *>(xcb_get_property_value(p));
    free(p);
    return owner;
  }
  // The window's children, bottom to top; none when it is gone.
  std::vector<Window> Children(Window w) const {
    std::vector<Window> out;
    xcb_connection_t *q = Query();
    if (!q) return out;
    xcb_query_tree_reply_t *t = xcb_query_tree_reply(q, xcb_query_tree(q, static_cast<xcb_window_t>(w)), nullptr);
    if (!t) return out;
    const xcb_window_t *c = xcb_query_tree_children(t);
    for (int k = 0, n = xcb_query_tree_children_length(t); k < n; ++k) out.push_back(static_cast<Window>(c[k]));
    free(t);
    return out;
  }
  // The window's _NET_WM_WINDOW_TYPE names ("_NET_WM_WINDOW_TYPE_DIALOG", ...).
  std::vector<std::string> WindowTypes(Window w) const {
    std::vector<std::string> out;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      auto *atoms = reinterpret_cast<Atom *>(data);
      for (unsigned long i = 0; i < count; ++i) {
        char *n = XGetAtomName(dpy_, atoms[i]);
        if (n) {
          out.emplace_back(n);
          XFree(n);
        }
      }
      XFree(data);
    }
    return out;
  }
  // The first mapped top-level window (or framed client) with the given _NET_WM_WINDOW_TYPE name that
  // shows within the time; 0 when none does.
  Window AwaitWindowType(const std::string &type, int timeoutMs = 10000) const {
    for (int waited = 0, end = QvWaitMs(timeoutMs); waited <= end; waited += 50) {
      for (const Top &t : TopClients())
        for (const std::string &name : WindowTypes(t.client))
          if (name == type) return t.client;
      Pause(50);
    }
    return 0;
  }
  // The mapped top-level window whose client's name holds text; 0 when none does yet.
  Window FindByName(const std::string &text) const {
    for (const Top &t : TopClients(true))
      if (t.name.find(text) != std::string::npos) return t.client;
    return 0;
  }
  Window AwaitByName(const std::string &text, int timeoutMs = 10000) const {
    for (int waited = 0, end = QvWaitMs(timeoutMs); waited <= end; waited += 50) {
      if (Window w = FindByName(text)) return w;
      Pause(50);
    }
    return 0;
  }

  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // After a double click has been taken in, the next click on the spot is a click of its own only once
  // the double-click time (500 ms, from the program's taking in the second click) has passed.
  static void OutlastDoubleClick() { Pause(kDoubleClickMs + 50); }
  static constexpr int kDoubleClickMs = 500;
  // A tree's type-ahead starts a new search when a second has passed since the last letter, by the
  // letters' own times: once the server has stamped everything sent, that second waited out.
  void OutlastTypeAhead() const {
    XSync(dpy_, False);
    Pause(kTypeAheadMs + 50);
  }
  static constexpr int kTypeAheadMs = 1000;

 private:
  // The questions about windows go over a connection of their own, whose requests go out together and
  // whose answers are read together: a journey asks them by the thousand while it waits, and each round
  // trip wakes the server and the test once. It asks only, so the order against the input sent over the
  // other connection does not matter: what input changes shows through the program, which answers later.
  xcb_connection_t *Query() const {
    if (!query_ && dpy_) {
      query_ = xcb_connect(DisplayString(dpy_), nullptr);
      if (xcb_connection_has_error(query_)) {
        xcb_disconnect(query_);
        query_ = nullptr;
      }
    }
    return query_;
  }
  xcb_atom_t AtomNamed(const char *name) const {
    for (const auto &[n, a] : atoms_)
      if (n == name) return a;
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(query_, xcb_intern_atom(query_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    atoms_.emplace_back(name, a);
    return a;
  }
  // The text of a property of 8-bit items (of the type given, or of the one asked for when 0), freeing
  // the reply; empty when there is none.
  static std::string PropertyText(xcb_get_property_reply_t *p, xcb_atom_t type) {
    std::string out;
    if (p && p->format == 8 && (!type || p->type == type))
      out.assign(static_cast<const char *>(xcb_get_property_value(p)), static_cast<size_t>(xcb_get_property_value_length(p)));
    free(p);
    return out;
  }
  // The root's size, which a test's server keeps: from the connection's own screen record.
  QvXWindow RootSize() const {
    const int screen = DefaultScreen(dpy_);
    return QvXWindow{DefaultRootWindow(dpy_), 0, 0, DisplayWidth(dpy_, screen), DisplayHeight(dpy_, screen)};
  }
  KeySym UnshiftedKeysym(KeyCode code) const {
    int per = 0;
    KeySym *syms = XGetKeyboardMapping(dpy_, code, 1, &per);
    KeySym s = syms && per > 0 ? syms[0] : NoSymbol;
    if (syms) XFree(syms);
    return s;
  }

  // Screen reads go through memory shared with the server where it offers that: the many polls of a
  // journey then cost the server one copy each instead of a socket's worth of writes and reads.
  XImage *SharedRead(Window root, int left, int top, int width, int height, size_t screenBytes) const {
    if (shared_ < 0) return nullptr;
    if (shared_ == 0 || sharedBytes_ < screenBytes) {
      DropShared();
      shared_ = -1;
      if (!XShmQueryExtension(dpy_)) return nullptr;
      const int id = shmget(IPC_PRIVATE, screenBytes, IPC_CREAT | 0600);
      if (id < 0) return nullptr;
      void *at = shmat(id, nullptr, 0);
      if (at == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
      }
      segment_ = XShmSegmentInfo{};
      segment_.shmid = id;
      segment_.shmaddr = static_cast<char *>(at);
      segment_.readOnly = False;
      const bool attached = XShmAttach(dpy_, &segment_);
      XSync(dpy_, False);
      // Marked now, the segment goes with the last of the two that hold it, also when this process dies.
      shmctl(id, IPC_RMID, nullptr);
      sharedBytes_ = screenBytes;
      shared_ = attached ? 1 : -1;
      if (!attached) {
        shmdt(segment_.shmaddr);
        segment_.shmaddr = nullptr;
        return nullptr;
      }
    }
    const int screen = DefaultScreen(dpy_);
    XImage *image = XShmCreateImage(dpy_, DefaultVisual(dpy_, screen), static_cast<unsigned>(DefaultDepth(dpy_, screen)),
                                    ZPixmap, nullptr, &segment_, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (!image) return nullptr;
    if (static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height) > sharedBytes_) {
      XDestroyImage(image);
      return nullptr;
    }
    image->data = segment_.shmaddr;
    if (!XShmGetImage(dpy_, root, image, left, top, AllPlanes)) {
      // A server that refused the segment: plain reads from now on.
      image->data = nullptr;
      XDestroyImage(image);
      DropShared();
      shared_ = -1;
      return nullptr;
    }
    return image;
  }
  void DropShared() const {
    if (!segment_.shmaddr) return;
    if (shared_ > 0) {
      XShmDetach(dpy_, &segment_);
      XSync(dpy_, False);
    }
    shmdt(segment_.shmaddr);
    segment_.shmaddr = nullptr;
    shared_ = 0;
  }

  Display *dpy_;
  mutable xcb_connection_t *query_ = nullptr;
  mutable std::vector<std::pair<std::string, xcb_atom_t>> atoms_;
  mutable std::vector<QImage> shots_;
  mutable QImage spare_;
  mutable XShmSegmentInfo segment_{};
  mutable size_t sharedBytes_ = 0;
  mutable int shared_ = 0;  // 0 not tried, 1 in use, -1 refused
};
