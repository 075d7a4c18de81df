// The desktop's input method on a real native window under a virtual X server: pre-edits and commits
// shaped as the fcitx5 and ibus front ends send them become the composition messages, the windows answer
// the input method's queries, a commit that follows the program's cancel is dropped, and an edit field
// takes a commit as characters. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <QWindow>

#include <string>
#include <vector>

#include <functional>
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

QWindow *nativeOf(const char *title) {
  for (QWindow *w : QGuiApplication::topLevelWindows())
    if (w->title() == QString::fromUtf8(title)) return w;
  return nullptr;
}

QTextCharFormat underlined() {
  QTextCharFormat f;
  f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  return f;
}

QTextCharFormat highlighted() {
  QTextCharFormat f = underlined();
  f.setBackground(Qt::darkBlue);
  f.setForeground(Qt::white);
  return f;
}

using Attr = QInputMethodEvent::Attribute;

std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> &hook() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> h;
  return h;
}

LRESULT hookedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT r = 0;
  if (hook() && hook()(h, m, w, l, &r)) return r;
  return DefWindowProcA(h, m, w, l);
}

HWND hookedWindow(const char *title) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hookedProc;
    wc.lpszClassName = "QvImeEventsTest";
    RegisterClassExA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "QvImeEventsTest", title, WS_POPUP | WS_VISIBLE, 40, 40, 200, 120, nullptr, nullptr,
                         nullptr, nullptr);
}

struct Composer {
  HWND hwnd = nullptr;
  QWindow *native = nullptr;
  std::string messages;
  std::u16string text, result;
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> clauses;
  LONG cursor = -1;

  Composer() {
    hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT *r) {
      switch (m) {
        case WM_IME_STARTCOMPOSITION: messages += "start "; return false;
        case WM_IME_ENDCOMPOSITION: messages += "end "; return false;
        case WM_IME_NOTIFY: messages += w == IMN_OPENCANDIDATE ? "open " : "close "; return false;
        case WM_IME_COMPOSITION: {
          messages += l ? (l & GCS_RESULTSTR ? "result " : "comp ") : "empty ";
          HIMC c = ImmGetContext(h);
          auto take = [&](DWORD index, auto &out) {
            const LONG n = ImmGetCompositionStringW(c, index, nullptr, 0);
            out.resize(n > 0 ? static_cast<size_t>(n) / sizeof(out[0]) : 0);
            if (n > 0) ImmGetCompositionStringW(c, index, out.data(), static_cast<DWORD>(n));
          };
          if (l & GCS_COMPSTR) take(GCS_COMPSTR, text), take(GCS_COMPATTR, attributes), take(GCS_COMPCLAUSE, clauses);
          if (l & GCS_CURSORPOS) cursor = ImmGetCompositionStringW(c, GCS_CURSORPOS, nullptr, 0);
          if (l & GCS_RESULTSTR) take(GCS_RESULTSTR, result);
          ImmReleaseContext(h, c);
          *r = 0;
          return true;
        }
        default: return false;
      }
    };
    hwnd = hookedWindow("ime window");
    SetWindowTextA(hwnd, "ime window");
    SetFocus(hwnd);
    pump();
    native = nativeOf("ime window");
  }
  ~Composer() {
    DestroyWindow(hwnd);
    hook() = nullptr;
  }
  void send(const QString &preedit, const QList<Attr> &attrs, const QString &commit = QString()) {
    QInputMethodEvent e(preedit, attrs);
    if (!commit.isEmpty()) e.setCommitString(commit);
    QCoreApplication::sendEvent(native, &e);
    pump();
  }
  void pump() {
    for (int i = 0; i < 3; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
  }
};

// A name field of a dialog: the commit arrives as the characters of the code page.
void EditFieldTakesACommit() {
  HWND top = CreateWindowExA(0, "STATIC", "name window", WS_POPUP | WS_VISIBLE, 40, 40, 200, 60, nullptr, nullptr,
                             nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 4, 4, 150, 20, top, nullptr, nullptr, nullptr);
  SetWindowTextA(top, "name window");
  SetFocus(edit);
  for (int i = 0; i < 3; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  QWindow *native = nativeOf("name window");
  ASSERT_TRUE(native);
  QInputMethodEvent e(QString(), {});
  e.setCommitString(QString::fromUtf8("名前"));
  QCoreApplication::sendEvent(native, &e);
  for (int i = 0; i < 3; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  char typed[16] = {};
  GetWindowTextA(edit, typed, sizeof typed);
  EXPECT_STREQ(typed, "\x96\xBC\x91\x4F");  // 名前 in CP932
  DestroyWindow(top);
}

TEST(NativeInputMethod, FrontEndEventsBecomeCompositionMessages) {
  QvTestXServer display;
  if (!display.Start("640x480x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  Composer c;
  ASSERT_TRUE(c.native);

  // fcitx5: a reading, underlined, with its cursor inside.
  c.send(QString::fromUtf8("かん"), {Attr(QInputMethodEvent::TextFormat, 0, 2, underlined()),
                                    Attr(QInputMethodEvent::Cursor, 1, 1, QVariant())});
  EXPECT_EQ(c.messages, "start comp ");
  EXPECT_EQ(c.text, u"かん");
  EXPECT_EQ(c.attributes, (std::vector<uint8_t>{ATTR_INPUT, ATTR_INPUT}));
  EXPECT_EQ(c.cursor, 1);

  // ibus: two clauses, the second highlighted as the one being converted.
  c.messages.clear();
  c.send(QString::fromUtf8("漢字です"), {Attr(QInputMethodEvent::TextFormat, 0, 2, underlined()),
                                        Attr(QInputMethodEvent::TextFormat, 2, 2, highlighted()),
                                        Attr(QInputMethodEvent::Cursor, 4, 0, QVariant())});
  EXPECT_EQ(c.messages, "comp open ");
  EXPECT_EQ(c.attributes, (std::vector<uint8_t>{ATTR_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_CONVERTED,
                                                ATTR_TARGET_CONVERTED}));
  EXPECT_EQ(c.clauses, (std::vector<uint32_t>{0, 2, 4}));

  // The queries: the composition's window has the keyboard, and the candidates go where it said.
  QInputMethodQueryEvent q(Qt::ImEnabled | Qt::ImCursorRectangle);
  HIMC context = ImmGetContext(c.hwnd);
  CANDIDATEFORM form{0, CFS_CANDIDATEPOS, {30, 50}, {}};
  ImmSetCandidateWindow(context, &form);
  QCoreApplication::sendEvent(c.native, &q);
  EXPECT_TRUE(q.value(Qt::ImEnabled).toBool());
  EXPECT_EQ(q.value(Qt::ImCursorRectangle).toRect().topLeft(), QPoint(30, 50));
  EXPECT_TRUE(q.value(Qt::ImCursorRectangle).toRect().isValid()) << "the front ends drop an empty rectangle";
  // A list that must keep off an area, as beside a vertical clause: the rectangle is that area, and the
  // front ends open the list beyond it.
  form = CANDIDATEFORM{0, CFS_EXCLUDE, {30, 50}, {30, 50, 60, 110}};
  ImmSetCandidateWindow(context, &form);
  QInputMethodQueryEvent beside(Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(c.native, &beside);
  EXPECT_EQ(beside.value(Qt::ImCursorRectangle).toRect(), QRect(30, 50, 30, 60));

  // Keys a window gets go to the focus wherever it is, so it composes while another top-level has the
  // keyboard, and not while none has.
  HWND other = CreateWindowExA(0, "STATIC", "other window", WS_POPUP | WS_VISIBLE, 300, 40, 100, 60, nullptr, nullptr,
                               nullptr, nullptr);
  SetFocus(other);
  c.pump();
  QInputMethodQueryEvent elsewhere(Qt::ImEnabled);
  QCoreApplication::sendEvent(c.native, &elsewhere);
  EXPECT_TRUE(elsewhere.value(Qt::ImEnabled).toBool());
  SetFocus(nullptr);
  QInputMethodQueryEvent nowhere(Qt::ImEnabled);
  QCoreApplication::sendEvent(c.native, &nowhere);
  EXPECT_FALSE(nowhere.value(Qt::ImEnabled).toBool());
  // A window given no context, as a page without an open text, takes no composition while it has the
  // keyboard: the input method hands the keys on whatever its state. Its own context back, it composes.
  SetFocus(other);
  ASSERT_TRUE(ImmAssociateContextEx(other, nullptr, 0));
  EXPECT_EQ(ImmGetContext(other), nullptr);
  QInputMethodQueryEvent without(Qt::ImEnabled);
  QCoreApplication::sendEvent(c.native, &without);
  EXPECT_FALSE(without.value(Qt::ImEnabled).toBool()) << "a window without a context composes";
  EXPECT_FALSE(ImmAssociateContextEx(other, context, 0)) << "another window's context was lent";
  ASSERT_TRUE(ImmAssociateContextEx(other, nullptr, IACE_DEFAULT));
  EXPECT_NE(ImmGetContext(other), nullptr);
  QInputMethodQueryEvent restored(Qt::ImEnabled);
  QCoreApplication::sendEvent(c.native, &restored);
  EXPECT_TRUE(restored.value(Qt::ImEnabled).toBool()) << "the window's own context back";
  DestroyWindow(other);
  SetFocus(c.hwnd);
  c.pump();

  // The input method took Shift's release with the capitals it composed: the next click, which holds no
  // modifier, lets go of it, and so does the next key.
  for (const bool click : {true, false}) {
    winInjectKey(VK_SHIFT, true);
    ASSERT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    if (click) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(45, 45), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(c.native, &press);
      EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000) << "Shift still held at the click";
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(45, 45), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(c.native, &release);
    } else {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
      QCoreApplication::sendEvent(c.native, &key);
      EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000) << "Shift still held at the key";
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
      QCoreApplication::sendEvent(c.native, &up);
    }
    c.pump();
  }

  // The commit.
  c.messages.clear();
  c.send(QString(), {}, QString::fromUtf8("漢字です"));
  EXPECT_EQ(c.messages, "result close end ");
  EXPECT_EQ(c.result, u"漢字です");

  // An emptied pre-edit ends the composition without a result.
  c.messages.clear();
  c.send(QString::fromUtf8("あ"), {Attr(QInputMethodEvent::TextFormat, 0, 1, underlined())});
  c.send(QString(), {});
  EXPECT_EQ(c.messages, "start comp empty end ");

  // The program cancels; what the input method commits of it afterwards is not the typist's.
  c.messages.clear();
  c.send(QString::fromUtf8("にほ"), {Attr(QInputMethodEvent::TextFormat, 0, 2, underlined())});
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  c.pump();
  c.send(QString(), {}, QString::fromUtf8("にほ"));
  EXPECT_EQ(c.messages, "start comp empty end ");
  ImmReleaseContext(c.hwnd, context);
  EditFieldTakesACommit();
}

}  // namespace
