// Windows of the layer on a real X server as a person meets them, without a window manager and under
// openbox: input comes only through XTEST from another connection, while the layer runs its loops.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testsupport/pumploop.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
// Last: Xlib defines names the other headers use.
#include "platform/win/testsupport/xwait.h"

namespace {

bool haveServer() {
  static QvTestXServer server;
  static const bool started = server.Start("1024x768x24");
  return started;
}
const bool kServerFirst = haveServer();

// Counts the presses its windows get; each window's counter is its user data.
LRESULT countingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_LBUTTONDOWN)
    if (auto *count = reinterpret_cast<std::atomic<int> *>(GetWindowLongPtrA(h, GWLP_USERDATA))) ++*count;
  return DefWindowProcA(h, msg, w, l);
}

const char *counterClass() {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = countingProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "QvDesktopTest";
    return RegisterClassExA(&wc) != 0;
  }();
  return registered ? "QvDesktopTest" : nullptr;
}

HWND makeWindow(const char *name, DWORD style, DWORD exStyle, RECT r, HWND owner, std::atomic<int> *clicks = nullptr) {
  HWND h = CreateWindowExA(exStyle, counterClass(), name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           owner, nullptr, nullptr, nullptr);
  if (h && clicks) SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(clicks));
  return h;
}


// The window manager of the running test, or -1 without one.
pid_t g_wm = -1;

// The window manager, or without one the server, has been asleep a while.
bool desktopIdle() {
  const pid_t pid = g_wm > 0 ? g_wm : QvTestXServer::Running();
  return pid <= 0 || QvProcessIdle(pid, 50);
}

// Lets the server and the window manager take in what was shown: the layer's loop run until the window
// manager and the server rest, no message waits and the screen holds still.
void settle(int timeoutMs = 5000) {
  static QvXInput screen;
  QImage last;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(QvWaitMs(timeoutMs));
  while (std::chrono::steady_clock::now() < end) {
    QvPumpUntil([] { return true; }, 0);
    XSync(screen.display(), False);
    MSG m;
    if (!desktopIdle() || PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      last = QImage();
      continue;
    }
    QImage now = screen.Screen();
    if (!last.isNull() && now == last) return;
    last = std::move(now);
    QvXInput::Pause(QvXWait::kPollMs);
  }
}

// From the person's side: the window manager at rest, then the window's program has taken in all that
// came of it (it answers a ping).
void personRest(QvXInput &x, Window client) {
  QvXWait wait(x);
  QvXWait::Poll([] { return desktopIdle(); }, 5000);
  wait.ForAnswer(client);
}

class Desktop : public ::testing::TestWithParam<QvTestWm> {
 protected:
  void SetUp() override {
    if (!kServerFirst) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
    ASSERT_TRUE(counterClass()) << "the test class is not registered";
    if (!QvTestWindowManager::Available(GetParam())) QV_SCREEN_UNAVAILABLE() << "no openbox on PATH (scripts/setup installs it)";
    ASSERT_TRUE(wm_.Start(GetParam())) << "the window manager frames no window";
    g_wm = wm_.Pid();
    ASSERT_TRUE(x_);
  }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    settle();
    wm_.Stop();
    g_wm = -1;
  }
  HWND keep(HWND h) {
    made_.push_back(h);
    return h;
  }
  // A click the person makes at a screen point, and the layer's loop until it has arrived.
  void clickAndPump(int x, int y, const std::atomic<int> &a, const std::atomic<int> &b) {
    const int before = a + b;
    x_.Click(x, y);
    QvPumpUntil([&] { return a + b != before; }, 3000);
    settle();
  }

  QvTestWindowManager wm_;
  QvXInput x_;  // the server runs before the first test object is made
  std::vector<HWND> made_;
};

TEST_P(Desktop, AFadedLayeredWindowPassesAClickToTheWindowBelow) {
  std::atomic<int> below{0}, over{0};
  keep(makeWindow("qvw below", WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 420, 320}, nullptr, &below));
  settle();
  HWND layered = keep(makeWindow("qvw layered", WS_POPUP, WS_EX_LAYERED, RECT{160, 140, 360, 280}, nullptr, &over));
  ASSERT_TRUE(layered);
  SetLayeredWindowAttributes(layered, 0, 255, LWA_ALPHA);
  ShowWindow(layered, SW_SHOW);
  settle();
  // Opaque, it takes the click; faded out, the window under it does.
  clickAndPump(260, 210, below, over);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(below, 0);
  SetLayeredWindowAttributes(layered, 0, 0, LWA_ALPHA);
  settle();
  clickAndPump(260, 210, below, over);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(below, 1);
  // Hidden, it takes nothing either.
  SetLayeredWindowAttributes(layered, 0, 255, LWA_ALPHA);
  ShowWindow(layered, SW_HIDE);
  settle();
  clickAndPump(260, 210, below, over);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(below, 2);
}

// A dialog of one edit field, made from a template in memory.
std::vector<WORD> editDialogTemplate(const char16_t *title) {
  std::vector<WORD> t;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  const auto dword = [&](DWORD v) {
    t.push_back(static_cast<WORD>(v));
    t.push_back(static_cast<WORD>(v >> 16));
  };
  const auto text = [&](const char16_t *s) {
    for (; *s; ++s) t.push_back(*s);
    t.push_back(0);
  };
  dword(style);
  dword(0);
  t.push_back(1);  // one item
  for (WORD v : {0, 0, 160, 60}) t.push_back(v);
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  text(title);
  t.push_back(9);
  text(u"MS UI Gothic");
  if (t.size() % 2) t.push_back(0);
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
  dword(0);
  for (WORD v : {10, 20, 140, 14}) t.push_back(v);
  t.push_back(100);  // the edit's id
  t.push_back(0xFFFF);
  t.push_back(0x0081);  // edit
  t.push_back(0);       // no text
  t.push_back(0);       // no creation data
  return t;
}

struct EditDialog {
  std::atomic<HWND> dialog{nullptr};
  std::atomic<int> fieldX{0}, fieldY{0};
  std::string typed;
};

INT_PTR editDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *d = reinterpret_cast<EditDialog *>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    d = reinterpret_cast<EditDialog *>(lParam);
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    SetWindowPos(dlg, nullptr, 200, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(GetDlgItem(dlg, 100), &r);
    d->fieldX = (r.left + r.right) / 2;
    d->fieldY = (r.top + r.bottom) / 2;
    d->dialog = dlg;
    // The focus starts elsewhere, so that only the person's click puts it into the field.
    SetFocus(nullptr);
    return FALSE;
  }
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
    char text[64] = "";
    GetDlgItemTextA(dlg, 100, text, sizeof text);
    d->typed = text;
    EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Ends a modal loop the person failed to end, so that a fault fails the test instead of hanging it.
BOOL endOwnedDialog(HWND h, LPARAM owner) {
  if (GetWindow(h, GW_OWNER) == reinterpret_cast<HWND>(owner)) EndDialog(h, IDABORT);
  return TRUE;
}

void endModal(HWND owner, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), endOwnedDialog, reinterpret_cast<LPARAM>(owner));
}

struct ModalGuard {
  explicit ModalGuard(HWND owner) : owner(owner) { SetTimer(owner, 77, 20000, endModal); }
  ~ModalGuard() { KillTimer(owner, 77); }
  HWND owner;
};

TEST_P(Desktop, AModalDialogIsAboveItsOwnerAndTakesTheKeysTypedIntoItsField) {
  HWND owner = keep(makeWindow("qvw owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RECT{60, 50, 660, 500}, nullptr));
  ASSERT_TRUE(owner);
  settle();
  EditDialog d;
  std::thread person([&] {
    QvXInput x;
    const Window dialog = x.AwaitByName("qvw edit dialog");
    const Window frame = x.FindByName("qvw owner");
    ASSERT_TRUE(dialog && frame);
    // A window manager stacks the dialog in its own time.
    QvXWait::Poll([&] { return x.StackIndex(dialog) > x.StackIndex(frame); }, 5000);
    EXPECT_GT(x.StackIndex(dialog), x.StackIndex(frame)) << "the dialog opened below its owner";
    // The person switches windows and back, clicks into the field, types and leaves with Escape.
    x.Key(XK_Tab, {XK_Alt_L});
    personRest(x, dialog);
    EXPECT_GT(x.StackIndex(dialog), x.StackIndex(frame)) << "the dialog fell below its owner";
    // A click on the owner, which waits for the dialog, raises the dialog with it.
    x.Click(100, 450);
    personRest(x, dialog);
    EXPECT_GT(x.StackIndex(dialog), x.StackIndex(frame)) << "the owner came over its dialog";
    x.Click(d.fieldX, d.fieldY);
    personRest(x, dialog);
    x.Type("abc");
    personRest(x, dialog);
    x.Key(XK_Escape);
  });
  const std::vector<WORD> t = editDialogTemplate(u"qvw edit dialog");
  INT_PTR result;
  {
    ModalGuard guard(owner);
    result = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner, editDialogProc,
                                     reinterpret_cast<LPARAM>(&d));
  }
  person.join();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(d.typed, "abc");
}

struct BoxWatch {
  std::atomic<int> noX{0}, noY{0};
  std::atomic<bool> returned{false};
};
BoxWatch *g_watch = nullptr;

BOOL findBox(HWND h, LPARAM found) {
  char caption[64] = "";
  GetWindowTextA(h, caption, sizeof caption);
  if (std::string(caption) != "qvw question" || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND *>(found) = h;
  return FALSE;
}

// Runs inside the box's own loop: tells the person where its No button is.
void locateNo(HWND owner, UINT, UINT_PTR id, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), findBox, reinterpret_cast<LPARAM>(&box));
  HWND no = box ? GetDlgItem(box, IDNO) : nullptr;
  if (!no) return;
  RECT r;
  GetWindowRect(no, &r);
  g_watch->noX = (r.left + r.right) / 2;
  g_watch->noY = (r.top + r.bottom) / 2;
  KillTimer(owner, id);
}

TEST_P(Desktop, AMessageBoxWaitsForTheButtonThePersonClicks) {
  HWND owner = keep(makeWindow("qvw box owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RECT{60, 50, 660, 500}, nullptr));
  ASSERT_TRUE(owner);
  settle();
  BoxWatch watch;
  g_watch = &watch;
  SetTimer(owner, 1, 50, locateNo);
  std::thread person([&] {
    QvXInput x;
    const Window box = x.AwaitByName("qvw question");
    const Window frame = x.FindByName("qvw box owner");
    ASSERT_TRUE(box && frame);
    QvXWait::Poll([&] { return watch.noX != 0; }, 5000);
    // Nobody has answered yet: the box has taken in all that came and stays, waiting.
    personRest(x, box);
    EXPECT_FALSE(watch.returned) << "the box answered by itself";
    EXPECT_GT(x.StackIndex(box), x.StackIndex(frame)) << "the box opened below its owner";
    x.Click(watch.noX, watch.noY);
  });
  int answer;
  {
    ModalGuard guard(owner);
    answer = MessageBoxA(owner, "Save the changes to the page?", "qvw question", MB_YESNOCANCEL | MB_ICONQUESTION);
  }
  watch.returned = true;
  person.join();
  g_watch = nullptr;
  EXPECT_EQ(answer, IDNO);
}

TEST_P(Desktop, AnOwnedWindowNamesItsOwnerAndItsKindToTheDesktop) {
  HWND owner = keep(makeWindow("qvw main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RECT{40, 40, 640, 480}, nullptr));
  ASSERT_TRUE(owner);
  settle();
  const struct Case {
    const char *name;
    DWORD style, exStyle;
    bool owned;
    const char *type;
  } cases[] = {
      {"qvw dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, true, "_NET_WM_WINDOW_TYPE_DIALOG"},
      {"qvw palette", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, true, "_NET_WM_WINDOW_TYPE_UTILITY"},
      {"qvw drop-down", WS_POPUP | WS_BORDER, 0, true, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
      {"qvw splash", WS_POPUP | WS_BORDER, WS_EX_TOPMOST, false, "_NET_WM_WINDOW_TYPE_SPLASH"},
  };
  int left = 100;
  for (const Case &c : cases) {
    const RECT r{left, 120, left + 120, 220};
    keep(makeWindow(c.name, c.style | WS_VISIBLE, c.exStyle, r, c.owned ? owner : nullptr));
    left += 130;
  }
  // The layer's loop runs while the window manager takes the windows in.
  const auto shown = [&](const char *name) {
    Window w = 0;
    QvPumpUntil([&] { return (w = x_.FindByName(name)) != 0; }, 10000);
    return w;
  };
  const Window main = shown("qvw main");
  ASSERT_TRUE(main);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Window w = shown(c.name);
    ASSERT_TRUE(w);
    const std::vector<std::string> types = x_.WindowTypes(w);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), c.type);
    if (c.owned) {
      EXPECT_EQ(x_.TransientFor(w), main);
      EXPECT_GT(x_.StackIndex(w), x_.StackIndex(main)) << "below its owner";
    }
  }
}

TEST_P(Desktop, APaletteShownAgainAfterADialogComesBackAboveItsOwner) {
  HWND owner = keep(makeWindow("qvw palettes' owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RECT{40, 40, 640, 480}, nullptr));
  HWND palette = keep(makeWindow("qvw hidden palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW,
                                 RECT{420, 100, 600, 300}, owner));
  ASSERT_TRUE(owner && palette);
  settle();
  // As a modal mode does: the palette hides while a dialog has the keys, and when the dialog has gone
  // and the owner is active again the palette shows without being activated.
  ShowWindow(palette, SW_HIDE);
  HWND dialog = makeWindow("qvw passing dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0,
                           RECT{200, 150, 400, 300}, owner);
  ASSERT_TRUE(dialog);
  settle();
  DestroyWindow(dialog);
  SetActiveWindow(owner);
  settle();
  ShowWindow(palette, SW_SHOWNOACTIVATE);
  settle();
  const Window main = x_.FindByName("qvw palettes' owner"), shown = x_.FindByName("qvw hidden palette");
  ASSERT_TRUE(main && shown);
  EXPECT_GT(x_.StackIndex(shown), x_.StackIndex(main)) << "the palette came back below its owner";
  EXPECT_EQ(GetActiveWindow(), owner);
}

// Keeps the last command its window was sent; the counter is its user data.
LRESULT commandProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COMMAND)
    if (auto *last = reinterpret_cast<std::atomic<int> *>(GetWindowLongPtrA(h, GWLP_USERDATA))) *last = LOWORD(w);
  return DefWindowProcA(h, msg, w, l);
}

TEST_P(Desktop, APaletteShownAgainElsewhereLeavesTheMenuBarBelowItsOldPlaceToItsOwner) {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = commandProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "QvDesktopMenuTest";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  std::atomic<int> command{0};
  HWND frame = keep(CreateWindowExA(0, "QvDesktopMenuTest", "qvw menu frame", WS_OVERLAPPEDWINDOW, 30, 30, 600, 420,
                                    nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(frame);
  SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&command));
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 41, "Open");
  AppendMenuA(file, MF_STRING, 42, "Quit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
  SetMenu(frame, bar);
  ShowWindow(frame, SW_SHOW);
  settle();
  // Palettes laid out as a program restores them: shown where they were made, then at once hidden, moved
  // to their saved places and shown there, none activated. While the window manager takes them in, the
  // desktop may report one for a moment at the corner of the screen.
  std::vector<HWND> palettes;
  for (int i = 0; i < 8; ++i) {
    palettes.push_back(keep(makeWindow("qvw restored palette", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW,
                                       RECT{20, 20, 260, 220}, frame)));
    ASSERT_TRUE(palettes.back());
  }
  const auto place = [](size_t i) { return POINT{640 + 40 * static_cast<LONG>(i), 40 + 60 * static_cast<LONG>(i)}; };
  constexpr UINT kKeep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  for (int round = 0; round < 3; ++round) {
    SetActiveWindow(frame);
    for (HWND p : palettes) ShowWindow(p, SW_SHOWNA);
    // The moves below come while the window manager is still taking the palettes in, each round a
    // little later: the gap is what the test varies, not a wait.
    QvPumpFor(10 + 20 * round);
    for (size_t i = 0; i < palettes.size(); ++i) {
      SetWindowPos(palettes[i], nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | kKeep);
      SetWindowPos(palettes[i], nullptr, place(i).x, place(i).y, 0, 0, kKeep);
      SetWindowPos(palettes[i], nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | kKeep);
    }
    // A loaded window manager takes its time over the moves.
    QvPumpUntil([&] {
      for (size_t i = 0; i < palettes.size(); ++i) {
        RECT r;
        GetWindowRect(palettes[i], &r);
        if (r.left != place(i).x || r.top != place(i).y) return false;
      }
      return true;
    });
    settle();
    for (size_t i = 0; i < palettes.size(); ++i) {
      RECT r;
      GetWindowRect(palettes[i], &r);
      EXPECT_EQ(r.left, place(i).x) << "palette " << i << ", round " << round;
      EXPECT_EQ(r.top, place(i).y) << "palette " << i << ", round " << round;
    }
    if (round < 2)
      for (HWND p : palettes) SetWindowPos(p, nullptr, 20, 20, 0, 0, SWP_HIDEWINDOW | kKeep);
  }
  // With a palette active and its owner not, one click on the owner's File title opens the menu, whose
  // last item the keys choose.
  RECT file0;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &file0));
  std::thread person([&] {
    QvXInput x;
    const Window frameWindow = x.AwaitByName("qvw menu frame");
    x.Click(place(0).x + 120, place(0).y + 100);
    personRest(x, frameWindow);
    x.Click((file0.left + file0.right) / 2, (file0.top + file0.bottom) / 2);
    // Keys typed before the menu shows go to the window under it.
    x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    personRest(x, frameWindow);
    x.Key(XK_Up);
    x.Key(XK_Return);
    // A menu left open by a fault goes, after the item's key: the loop may end as soon as the command comes.
    x.Key(XK_Escape);
  });
  QvPumpUntil([&] { return command != 0; }, 15000);
  person.join();
  settle();
  EXPECT_EQ(command, 42) << "the click on the inactive owner's menu bar opened no menu";
  EXPECT_EQ(GetActiveWindow(), frame);
}

// The moves a window gets while its button is down, in client pixels, and its releases.
std::vector<POINT> g_strokeMoves;
std::atomic<int> g_strokeUps{0};

LRESULT strokeProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_LBUTTONDOWN) SetCapture(h);
  if (msg == WM_MOUSEMOVE && (w & MK_LBUTTON))
    g_strokeMoves.push_back(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
  if (msg == WM_LBUTTONUP) {
    ReleaseCapture();
    ++g_strokeUps;
  }
  return DefWindowProcA(h, msg, w, l);
}

TEST_P(Desktop, AStrokeDrawnWhileTheProgramIsBusyKeepsEveryPointerPosition) {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = strokeProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "QvStrokeTest";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND h = keep(CreateWindowExA(0, "QvStrokeTest", "qvw stroke", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(h);
  settle();
  const auto screen = [h](int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  };
  g_strokeMoves.clear();
  g_strokeUps = 0;
  const POINT start = screen(20, 20);
  x_.Move(start.x, start.y);
  settle();
  x_.Button(1, true);
  // The loop does not run while the hand goes right and then down: the program is busy.
  for (int i = 1; i <= 20; ++i) {
    const POINT p = screen(20 + 10 * i, 20);
    x_.Move(p.x, p.y);
    QvXInput::Pause(5);
  }
  for (int i = 1; i <= 20; ++i) {
    const POINT p = screen(220, 20 + 10 * i);
    x_.Move(p.x, p.y);
    QvXInput::Pause(5);
  }
  x_.Button(1, false);
  ASSERT_TRUE(QvPumpUntil([] { return g_strokeUps > 0; }, 3000));
  EXPECT_GE(g_strokeMoves.size(), 40u) << "every move of the stroke arrives";
  bool corner = false;
  for (const POINT &p : g_strokeMoves) corner = corner || (p.x == 220 && p.y == 20);
  EXPECT_TRUE(corner) << "the corner the hand went through is among the moves";
}

std::atomic<int> g_keysDown{0};
LRESULT keyProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN && w == VK_UP) ++g_keysDown;
  return DefWindowProcA(h, msg, w, l);
}

TEST_P(Desktop, AKeyReachingTheWindowAfterTheKeyboardWentToTheDesktopIsTaken) {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = keyProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "QvKeyTest";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  if (GetParam() != QvTestWm::kNone)
    QV_SKIP_NOT_APPLICABLE() << "a window manager hands the keyboard back itself; the case is the bare server's";
  HWND h = keep(CreateWindowExA(0, "QvKeyTest", "qvw keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(h);
  settle();
  x_.Click(300, 250);
  ASSERT_TRUE(QvPumpUntil([h] { return GetActiveWindow() == h; }, 3000));
  // The keyboard leaves for the desktop, as when a closed box's focus falls back to the root, and the
  // report of it arrives while the layer still believes the window has it.
  XSetInputFocus(x_.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(x_.display(), False);
  ASSERT_TRUE(QvPumpUntil([] { return GetActiveWindow() == nullptr; }, 3000))
      << "the layer did not follow the keyboard to the desktop";
  // The pointer rests on the window, so the server hands it the keys the person types.
  g_keysDown = 0;
  x_.Move(300, 250);
  x_.Key(XK_Up);
  EXPECT_TRUE(QvPumpUntil([] { return g_keysDown > 0; }, 3000)) << "the key was dropped";
  EXPECT_EQ(GetActiveWindow(), h);
}

// A window that closes itself once it loses the activation, as drop-down lists and tool popups do.
LRESULT closesWhenLeftProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) {
    DestroyWindow(h);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

// The desktop tells of the change of activation while it is still handing it over: the window the
// layer closes on the way must not be freed under the desktop's feet.
TEST_P(Desktop, AWindowThatClosesWhenAnotherIsClickedGoesWithoutEndingTheProgram) {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = closesWhenLeftProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "QvClosesWhenLeft";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  std::atomic<int> clicks{0}, none{0};
  HWND stays = keep(makeWindow("qvw stays", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, RECT{60, 60, 460, 400}, nullptr,
                               &clicks));
  settle();
  for (int round = 0; round < 3; ++round) {
    HWND leaves = CreateWindowExA(0, "QvClosesWhenLeft", "qvw leaves", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 80, 300,
                                  240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(leaves);
    settle();
    x_.Click(670, 200);
    QvPumpUntil([&] { return GetActiveWindow() == leaves; }, 3000);
    settle();
    clickAndPump(260, 230, clicks, none);
    QvPumpUntil([&] { return !IsWindow(leaves); }, 3000);
    EXPECT_FALSE(IsWindow(leaves)) << "round " << round;
    EXPECT_TRUE(IsWindow(stays));
    settle();
  }
  EXPECT_EQ(clicks, 3);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Desktop, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const ::testing::TestParamInfo<QvTestWm> &info) { return QvTestWmName(info.param); });

}  // namespace
