#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <vector>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "platform/win/core/testsupport/surfacepixels.h"

namespace {

struct SurfaceTest : ::testing::Test {
  MsgLog log;
  HWND top = nullptr, child = nullptr;
  void SetUp() override {
    log.hook = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(h == child ? RGB(0, 0, 255) : RGB(255, 0, 0));
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return true;
    };
    top = log.create("top", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN | WS_VISIBLE, 40, 30, 60, 50);
    child = log.create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, 1);
    UpdateWindow(top);
  }
};

TEST_F(SurfaceTest, FrameClientAndChildrenPaintIntoTheTopLevelSurface) {
  EXPECT_EQ(surfacePixel(top, 0, 0), 0x646464u);  // the 1-pixel border in the frame colour
  EXPECT_EQ(surfacePixel(top, 1, 1), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 11, 11), 0x0000FFu);  // the parent clips its child
  EXPECT_EQ(surfacePixel(top, 31, 31), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 58, 48), 0xFF0000u);
  // Moving the child repaints what it uncovered.
  MoveWindow(child, 30, 10, 20, 20, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(surfacePixel(top, 11, 11), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 31, 11), 0x0000FFu);
}

TEST_F(SurfaceTest, XorFeedbackDrawnTwiceRestoresTheSurface) {
  const std::vector<uint32_t> before = surfaceCopy(top);
  HDC dc = GetDC(top);
  SetROP2(dc, R2_NOTXORPEN);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < 2; ++i) {
    Rectangle(dc, 2, 3, 45, 40);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 58, 48);
    if (i == 0) {
      EXPECT_NE(surfaceCopy(top), before);
    }
  }
  ReleaseDC(top, dc);
  EXPECT_EQ(surfaceCopy(top), before);
  HDC screen = GetDC(nullptr);  // the screen DC reads but never writes
  EXPECT_TRUE(PatBlt(screen, 0, 0, 10, 10, BLACKNESS));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(surfaceCopy(top), before);
}

TEST_F(SurfaceTest, SurfacesFollowTheWindowSize) {
  SetWindowPos(top, nullptr, 0, 0, 80, 70, SWP_NOMOVE | SWP_NOZORDER);
  UpdateWindow(top);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(top, &s));
  EXPECT_EQ(s.width, 80);
  EXPECT_EQ(s.height, 70);
  EXPECT_EQ(surfacePixel(top, 70, 60), 0xFF0000u);
  EXPECT_FALSE(winDriverSurface(child, &s));  // children draw into their top-level's surface
}

LRESULT moveProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A drag on the caption moves the window by the program's own loop where no window manager takes the
// move: it follows the pointer while the button is held, and Escape puts it back.
TEST(CaptionMove, ADragOnTheCaptionMovesTheWindowAndEscapePutsItBack) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = moveProc;
  wc.lpszClassName = "QvCaptionMove";
  RegisterClassExA(&wc);
  winDriverUseTestClock(true);
  struct Case {
    const char *name;
    bool escape;
    POINT expected;
  };
  for (const Case &c : {Case{"dragged", false, {150, 130}}, Case{"escaped", true, {100, 100}}}) {
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "QvCaptionMove", "palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                             100, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w, &r);
    const POINT caption{r.left + 60, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 1};
    ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    winInjectMouseMove(caption);
    winInjectMouseButton(VK_LBUTTON, true, caption);
    winDriverQueuePolledInput([=] { winInjectMouseMove(POINT{caption.x + 20, caption.y + 10}); });
    winDriverQueuePolledInput([=] { winInjectMouseMove(POINT{caption.x + 50, caption.y + 30}); });
    if (c.escape) {
      winDriverQueuePolledInput([] { winInjectKey(VK_ESCAPE, true); });
      winDriverQueuePolledInput([] {});  // the key is held a moment before the button goes
    }
    winDriverQueuePolledInput([=] { winInjectMouseButton(VK_LBUTTON, false, POINT{caption.x + 50, caption.y + 30}); });
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    winDriverClearPolledInput();
    if (c.escape) winInjectKey(VK_ESCAPE, false);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.name;
    EXPECT_EQ(r.top, c.expected.y) << c.name;
    EXPECT_EQ(r.right - r.left, 200) << c.name;
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << c.name;
    DestroyWindow(w);
  }
  winDriverUseTestClock(false);
  UnregisterClassA("QvCaptionMove", nullptr);
}

}  // namespace

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include <string>

namespace {

QWindow *nativeNamed(const char *title) {
  for (QWindow *w : QGuiApplication::topLevelWindows())
    if (w->title() == QString::fromUtf8(title)) return w;
  return nullptr;
}

// Key events as the desktop's layouts and outside tools give them: Qt's key and the text it types.
struct TypedKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char *utf8;
};

// A key's release may wait a moment for a repeat's press: it comes up once Qt has run a while.
bool awaitKeyUp(int vk) {
  QElapsedTimer t;
  t.start();
  while ((GetAsyncKeyState(vk) & 0x8000) && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pumpMessages();
  }
  pumpMessages();  // the release's own message
  return !(GetAsyncKeyState(vk) & 0x8000);
}

void sendKey(QWindow *native, const TypedKey &k, quint32 scan = 0) {
  const QString text = QString::fromUtf8(k.utf8);
  QKeyEvent down(QEvent::KeyPress, k.key, k.modifiers, scan, 0, 0, text);
  QCoreApplication::sendEvent(native, &down);
  QKeyEvent up(QEvent::KeyRelease, k.key, k.modifiers, scan, 0, 0, text);
  QCoreApplication::sendEvent(native, &up);
  pumpMessages();
}

TEST(KeyText, EveryCharacterAKeyTypesReachesTheFocusedWindowAsTheInputMethodsWould) {
  MsgLog log;
  std::u16string committed;
  log.hook = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT *r) {
    if (m != WM_IME_COMPOSITION || !(l & GCS_RESULTSTR)) return false;
    HIMC c = ImmGetContext(h);
    std::u16string result(static_cast<size_t>(ImmGetCompositionStringW(c, GCS_RESULTSTR, nullptr, 0)) / 2, u'\0');
    ImmGetCompositionStringW(c, GCS_RESULTSTR, result.data(), static_cast<DWORD>(result.size() * 2));
    ImmReleaseContext(h, c);
    committed += result;
    *r = 0;
    return true;
  };
  HWND top = log.create("key text", WS_POPUP | WS_VISIBLE, 40, 40, 200, 80);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 4, 4, 150, 20, top, nullptr, nullptr, nullptr);
  pumpMessages();
  QWindow *native = nativeNamed("key text");
  ASSERT_TRUE(native);
  struct Case {
    TypedKey key;
    const char *edit;     // what an edit field holds after it, in CP932
    const char16_t *wide;  // what a window that composes itself is given
  };
  const Case cases[] = {
      {{Qt::Key_E, Qt::NoModifier, "e"}, "e", u""},
      {{Qt::Key_AsciiCircum, Qt::ShiftModifier, "^"}, "^", u""},  // Shift+6 on a US layout
      {{Qt::Key_At, Qt::NoModifier, "@"}, "@", u""},              // a key of its own on a Japanese one
      {{Qt::Key_Colon, Qt::NoModifier, ":"}, ":", u""},           // not the ";" of the US key
      {{Qt::Key_Plus, Qt::KeypadModifier, "+"}, "+", u""},
      {{Qt::Key_Eacute, Qt::NoModifier, "\xC3\xA9"}, "", u"\u00E9"},  // CP932 has no code for it
      {{Qt::Key_ssharp, Qt::NoModifier, "\xC3\x9F"}, "", u"\u00DF"},
      {{Qt::Key_Ntilde, Qt::NoModifier, "\xC3\xB1"}, "", u"\u00F1"},
      {{0x3053, Qt::NoModifier, "\xE3\x81\x93"}, "\x82\xB1", u"\u3053"},  // こ
      {{Qt::Key_unknown, Qt::NoModifier, "\xE6\xBC\xA2"}, "\x8A\xBF", u"\u6F22"},  // 漢
      {{0x1F600, Qt::NoModifier, "\xF0\x9F\x98\x80"}, "", u"\U0001F600"},
      {{0, Qt::NoModifier, "\xE3\x81\x82\xE3\x81\x84"}, "\x82\xA0\x82\xA2", u"\u3042\u3044"},  // a composed run
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key.utf8);
    SetWindowTextA(edit, "");
    SetFocus(edit);
    sendKey(native, c.key);
    char typed[16] = {};
    GetWindowTextA(edit, typed, sizeof typed);
    EXPECT_STREQ(typed, c.edit);
    committed.clear();
    SetFocus(top);
    sendKey(native, c.key);
    EXPECT_EQ(committed, c.wide);
  }

  // The keypad's keys are keys of their own; a key comes up as the key it went down as.
  SetFocus(top);
  log.clear();
  sendKey(native, {Qt::Key_Plus, Qt::KeypadModifier, "+"});
  sendKey(native, {Qt::Key_5, Qt::KeypadModifier, "5"});
  std::vector<WPARAM> keys;
  for (const LoggedMessage &m : log.messages)
    if (m.msg == WM_KEYDOWN) keys.push_back(m.wParam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_ADD, VK_NUMPAD0 + 5}));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0, "!");
  QCoreApplication::sendEvent(native, &down);
  EXPECT_TRUE(GetAsyncKeyState('1') & 0x8000);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, 10, 0, 0, "1");  // Shift let go first
  QCoreApplication::sendEvent(native, &up);
  EXPECT_TRUE(awaitKeyUp('1'));

  // A held key's repeat is a release and a press at one desktop time, and the release may be read
  // first: the key never comes up, and the press is a repeat. A release followed by another input
  // comes before it, and a release alone comes up in a moment.
  auto key = [&](QEvent::Type type, Qt::Key k, const char *text, ulong at) {
    QKeyEvent e(type, k, Qt::NoModifier, 0, 0, 0, text);
    e.setTimestamp(at);
    QCoreApplication::sendEvent(native, &e);
  };
  log.clear();
  key(QEvent::KeyPress, Qt::Key_A, "a", 1000);
  key(QEvent::KeyRelease, Qt::Key_A, "a", 1500);
  key(QEvent::KeyPress, Qt::Key_A, "a", 1500);
  key(QEvent::KeyRelease, Qt::Key_A, "a", 1600);
  key(QEvent::KeyPress, Qt::Key_B, "b", 1700);
  key(QEvent::KeyRelease, Qt::Key_B, "b", 1800);
  EXPECT_TRUE(awaitKeyUp('B'));
  pumpMessages();
  std::vector<std::string> seen;
  for (const LoggedMessage &m : log.messages)
    if (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP)
      seen.push_back(std::string(1, static_cast<char>(m.wParam)) + (m.msg == WM_KEYUP ? " up" : " down") +
                     (m.msg == WM_KEYDOWN && (m.lParam & (LPARAM{1} << 30)) ? " again" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"A down", "A down again", "A up", "B down", "B up"}));
  DestroyWindow(top);
}

// A modal operation greys the Close item of the windows it holds: their close box does nothing then.
TEST(CaptionClose, AGreyedCloseItemKeepsTheWindowOpen) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = moveProc;
  wc.lpszClassName = "QvCaptionClose";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "QvCaptionClose", "palette", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                           100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  HMENU system = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(system);
  EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(w));
  EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w));
  if (IsWindow(w)) DestroyWindow(w);
  UnregisterClassA("QvCaptionClose", nullptr);
}

// Tooltips, palettes and dialogs are made hidden at their default size, three quarters of the screen:
// their surfaces cost nothing until drawn or shown, and then hold what a surface made at once would.
TEST(HiddenSurface, CostsNothingUntilDrawnAndThenHoldsWhatWasDrawn) {
  MsgLog log;
  const auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = heap();
  std::vector<HWND> hidden;
  for (int i = 0; i < 16; ++i)
    hidden.push_back(log.create("hidden", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT));
  RECT r;
  ASSERT_TRUE(GetWindowRect(hidden[0], &r));
  const size_t eager = size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4 * hidden.size();
  ASSERT_GT(eager, size_t(16) << 20);
  EXPECT_LT(heap() - before, eager / 8) << "hidden windows made their surfaces";

  // Shown small, drawn and grown: the drawing stays, what grew is white.
  HWND w = hidden[0];
  SetWindowPos(w, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(w);
  HDC dc = GetDC(w);
  HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
  const RECT part{2, 3, 12, 9};
  FillRect(dc, &part, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
  SetWindowPos(w, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(w, &s));
  EXPECT_EQ(s.width, 50);
  EXPECT_EQ(s.height, 40);
  EXPECT_EQ(surfacePixel(w, 2, 3), 0x008000u);
  EXPECT_EQ(surfacePixel(w, 11, 8), 0x008000u);
  EXPECT_EQ(surfacePixel(w, 12, 9), 0xFFFFFFu);
  EXPECT_EQ(surfacePixel(w, 45, 35), 0xFFFFFFu);
  // One never drawn reads white at its size.
  SetWindowPos(hidden[1], nullptr, 0, 0, 7, 5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<uint32_t> white(7 * 5, 0xFFFFFFu);
  EXPECT_EQ(surfaceCopy(hidden[1]), white);
  for (HWND h : hidden) DestroyWindow(h);
}

}  // namespace

namespace {

// A cursor of the program's own: red in its upper half, the screen through in its lower half.
HCURSOR RedCursor(POINT hot) {
  std::vector<uint8_t> maskBits(16 * 2, 0);
  for (int y = 0; y < 16; ++y)
    if (y >= 8) maskBits[static_cast<size_t>(y) * 2] = maskBits[static_cast<size_t>(y) * 2 + 1] = 0xFF;  // the lower half shows through
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskBits.data());
  std::vector<uint32_t> red(16 * 16, 0);
  std::fill(red.begin(), red.begin() + 16 * 8, 0x00FF0000u);
  HBITMAP colour = CreateBitmap(16, 16, 1, 32, red.data());
  ICONINFO info{FALSE, static_cast<DWORD>(hot.x), static_cast<DWORD>(hot.y), mask, colour};
  HCURSOR made = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return made;
}

TEST(CursorShape, TheShapeTheProgramSetsShowsOverEveryOneOfItsWindows) {
  MsgLog log;
  HWND first = log.create("cursor first", WS_POPUP | WS_VISIBLE, 40, 40, 80, 60);
  HWND second = log.create("cursor second", WS_POPUP | WS_VISIBLE, 140, 40, 80, 60);
  pumpMessages();
  QWindow *a = nativeNamed("cursor first"), *b = nativeNamed("cursor second");
  ASSERT_TRUE(a && b);
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(a->cursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(b->cursor().shape(), Qt::IBeamCursor);
  SetCursor(LoadCursorA(nullptr, IDC_NO));
  EXPECT_EQ(b->cursor().shape(), Qt::ForbiddenCursor);

  HCURSOR own = RedCursor(POINT{3, 5});
  ASSERT_TRUE(own);
  SetCursor(own);
  ASSERT_EQ(a->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(a->cursor().hotSpot(), QPoint(3, 5));
  const QImage picture = a->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(picture.size(), QSize(16, 16));
  EXPECT_EQ(picture.pixel(4, 2), 0xFFFF0000u) << "the cursor's own pixels";
  EXPECT_EQ(qAlpha(picture.pixel(4, 12)), 0) << "the mask lets the screen through";

  // A window made later shows the shape set before it came.
  HWND third = log.create("cursor third", WS_POPUP | WS_VISIBLE, 240, 40, 80, 60);
  pumpMessages();
  QWindow *c = nativeNamed("cursor third");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->cursor().shape(), Qt::BitmapCursor);
  SetCursor(nullptr);
  EXPECT_EQ(c->cursor().shape(), Qt::BlankCursor) << "no cursor hides the pointer";
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  DestroyIcon(own);
  DestroyWindow(third);
  DestroyWindow(second);
  DestroyWindow(first);
}

}  // namespace
