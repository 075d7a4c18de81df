/*
 * Drives the EDIT and STATIC window classes through Win32 calls and through input injected at the
 * window driver, then checks text, selection, caret, notifications, clipboard and painted pixels.
 * The fixture owns a popup parent whose window procedure records WM_COMMAND words and left presses
 * in two file-level vectors, and the controls under test are its children. Messages sent with
 * SendMessageA act at once, while injected keys, characters and mouse events wait in a queue until
 * pump() dispatches them, so a check on typed input comes after a pump. Text positions are byte
 * offsets, so a double-byte character counts as two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The low word is the control's id and the high word the notification code, in order of arrival,
// so back() is the latest notification.
std::vector<WPARAM> g_commands;
std::vector<UINT> g_parentClicks;

// Recording does not swallow the message: it still reaches DefWindowProcA, so the parent behaves
// like a plain window.
LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_commands.push_back(w);
  if (m == WM_LBUTTONDOWN) g_parentClicks.push_back(m);
  return DefWindowProcA(h, m, w, l);
}

struct EditTest : ::testing::Test {
  HWND parent = nullptr;
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = "QvEditParent";
    RegisterClassExA(&wc);
    parent = CreateWindowExA(0, "QvEditParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr,
                             nullptr);
    // Cleared after the parent exists, so that nothing sent while it was created, or left by an
    // earlier test, is counted.
    g_commands.clear();
    g_parentClicks.clear();
  }
  void TearDown() override {
    // The window goes first because a class cannot be unregistered while a window of it exists,
    // and the next SetUp registers the same name again. Child controls are destroyed along with
    // the parent, so tests need not destroy them.
    DestroyWindow(parent);
    UnregisterClassA("QvEditParent", nullptr);
  }
  // For a child window the menu argument carries the control id, here 21, which the notification
  // checks look for. Edits made by one test share that id and lie on top of each other at the
  // parent's origin.
  HWND edit(DWORD style, const char *text = "") {
    return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 22, parent,
                           reinterpret_cast<HMENU>(21), nullptr, nullptr);
  }
  // Holds at most 255 bytes of text and the terminator; a longer text would come back cut.
  static std::string text(HWND h) {
    char buf[256];
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  // Runs until the queue is empty, so characters that TranslateMessage posts for a key press are
  // dispatched in the same call. The null window filter takes messages for all windows of this
  // thread.
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
};

TEST_F(EditTest, SelectionReplaceAndLimitKeepDoubleByteCharactersWhole) {
  // The literal is split because c and d are hex digits and would otherwise be read as part of the
  // \xa0 escape. The bytes are a at 0, b at 1, the pair at 2 and 3, c at 4 and d at 5.
  HWND e = edit(ES_AUTOHSCROLL, "ab\x82\xa0" "cd");
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");
  SendMessageA(e, EM_SETSEL, 0, -1);
  DWORD a = 0, b = 0;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 6u);
  SendMessageA(e, EM_SETSEL, 3, 5);  // 3 is inside the double-byte character
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  // The selection now runs from 2 to 5, the double-byte character and c, so X leaves abXd. TRUE
  // asks for a replacement that can be undone, which the EM_CANUNDO and EM_UNDO checks rely on.
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(text(e), "abXd");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");

  // Six bytes are held and seven allowed. Half a character must not go in, so the text stays as it
  // was and EN_MAXTEXT is the last notification.
  SendMessageA(e, EM_LIMITTEXT, 7, 0);
  SendMessageA(e, EM_SETSEL, 6, 6);
  SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\x82\xa2"));  // room for one byte only
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");
  EXPECT_EQ(g_commands.back(), MAKEWPARAM(21, EN_MAXTEXT));
  // Three bytes and the terminator would fit, but the third is a lead byte without its trail byte,
  // so the copy stops at ab.
  char small[4];
  GetWindowTextA(e, small, 4);  // cut before the lead byte
  EXPECT_STREQ(small, "ab");
}

TEST_F(EditTest, TypingNumbersOnlyBackspaceAndNotifications) {
  HWND e = edit(ES_NUMBER);
  SetFocus(e);
  EXPECT_EQ(g_commands.back(), MAKEWPARAM(21, EN_SETFOCUS));
  // Drops the focus notification so that the count below covers typing alone: the refused letter
  // causes no EN_CHANGE, giving two and not three.
  g_commands.clear();
  winInjectChars("1a2");
  pump();
  EXPECT_EQ(text(e), "12");
  EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), MAKEWPARAM(21, EN_CHANGE)), 2);
  // What typing cannot put in, a letter in a number or a digit past the limit (a third decimal), is told.
  int beeps = 0;
  winDriverOnBeep([&](UINT) { ++beeps; });
  winInjectChars("a");
  pump();
  EXPECT_EQ(beeps, 1);
  // With 12 in the edit, the 3 still fits and the 4 does not, which makes the second beep.
  SendMessageA(e, EM_LIMITTEXT, 3, 0);
  winInjectChars("34");
  pump();
  EXPECT_EQ(text(e), "123");
  EXPECT_EQ(beeps, 2);
  // The handler refers to the local beeps, so it is taken off before that variable goes out of
  // scope.
  winDriverOnBeep(nullptr);

  HWND t = edit(0);
  SetFocus(t);
  winInjectChars("x\x82\xa0");
  pump();
  EXPECT_EQ(text(t), "x\x82\xa0");
  winInjectKey(VK_BACK, true);
  winInjectKey(VK_BACK, false);
  pump();
  EXPECT_EQ(text(t), "x");  // one key takes the whole double-byte character
  SendMessageA(t, EM_SETREADONLY, TRUE, 0);
  winInjectChars("y");
  pump();
  EXPECT_EQ(text(t), "x");
  UpdateWindow(parent);
}

TEST_F(EditTest, TheCaretFollowsTheSelectionWhileFocused) {
  HWND e = edit(0, "abc");
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));  // no caret without the focus
  SetFocus(e);
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 1);
  // The expected place is measured with the edit's own DC: the one-pixel margin seen above plus
  // the width of ab.
  HDC dc = GetDC(e);
  SIZE ab;
  GetTextExtentPoint32A(dc, "ab", 2, &ab);
  ReleaseDC(e, dc);
  SendMessageA(e, EM_SETSEL, 2, 2);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 1 + ab.cx);
  EXPECT_EQ(p.y, 1);
  winInjectKey(VK_LEFT, true);
  winInjectKey(VK_LEFT, false);
  pump();
  GetCaretPos(&p);
  EXPECT_LT(p.x, 1 + ab.cx);
  EXPECT_GT(p.x, 1);
  // The caret is the one inverted column: painting the edit again leaves it standing once.
  UpdateWindow(parent);
  WinSurfacePixels px{};
  ASSERT_TRUE(winDriverSurface(parent, &px));
  // The surface is indexed in the parent's client coordinates, so the caret's place goes from the
  // edit through the screen to the parent. The sample lies two rows below the caret's top, and the
  // top byte of the pixel is masked off.
  POINT at = p;
  ClientToScreen(e, &at);
  ScreenToClient(parent, &at);
  const uint32_t inverted = px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF;
  InvalidateRect(e, nullptr, TRUE);
  UpdateWindow(e);
  // The surface was fetched once and is read again here, so px has to refer to live pixels.
  // Inverting twice would bring the background back, so an equal value shows that the repaint
  // neither lost the caret nor inverted it a second time.
  EXPECT_EQ(px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF, inverted);
  SetFocus(parent);
  EXPECT_FALSE(GetCaretPos(&p));  // gone with the focus
  EXPECT_NE(px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF, inverted);
}

TEST_F(EditTest, StaticsNotifyOnlyWhenAsked) {
  HWND quiet = CreateWindowExA(0, "STATIC", "label", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, parent,
                               reinterpret_cast<HMENU>(31), nullptr, nullptr);
  // The class name is spelled in another case than above; window class names are compared without
  // regard to case.
  HWND loud = CreateWindowExA(0, "Static", "link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 60, 100, 20, parent,
                              reinterpret_cast<HMENU>(32), nullptr, nullptr);
  ASSERT_TRUE(quiet && loud);
  // The parent sits at the screen's origin without a frame, so these screen points are also its
  // client points: y 35 falls in the quiet label (30 to 50) and y 65 in the loud one (60 to 80).
  winInjectMouseButton(VK_LBUTTON, true, POINT{10, 35});
  winInjectMouseButton(VK_LBUTTON, false, POINT{10, 35});
  winInjectMouseButton(VK_LBUTTON, true, POINT{10, 65});
  winInjectMouseButton(VK_LBUTTON, false, POINT{10, 65});
  pump();
  EXPECT_EQ(g_parentClicks.size(), 1u);  // through the quiet label to its parent
  // Comparing the whole vector also proves that the quiet label sent nothing.
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(32, STN_CLICKED)}));
  UpdateWindow(parent);
}

}  // namespace

namespace {

TEST_F(EditTest, CutCopyPasteOverTheClipboardAndTheirControlKeys) {
  HWND e = edit(0, "hello world");
  SendMessageA(e, EM_SETSEL, 0, 5);
  SendMessageA(e, WM_COPY, 0, 0);
  SendMessageA(e, EM_SETSEL, 11, 11);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(text(e), "hello worldhello");
  // Bytes 5 to 11 are the space and world, so the cut joins the two hellos.
  SendMessageA(e, EM_SETSEL, 5, 11);
  SendMessageA(e, WM_CUT, 0, 0);
  EXPECT_EQ(text(e), "hellohello");

  // Ctrl+C, X and V typed into a focused edit.
  HWND t = edit(0, "abc");
  SetFocus(t);
  SendMessageA(t, EM_SETSEL, 0, 1);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('X', true);
  winInjectKey('X', false);
  winInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_EQ(text(t), "bc");
  // The a cut by Ctrl+X is on the clipboard, and pasting it at the end of bc gives bca.
  SendMessageA(t, EM_SETSEL, 2, 2);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('V', true);
  winInjectKey('V', false);
  winInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_EQ(text(t), "bca");

  // A read-only edit copies but neither cuts nor pastes; a line break ends a pasted line.
  HWND r = edit(ES_READONLY, "keep");
  SendMessageA(r, EM_SETSEL, 0, 2);
  SendMessageA(r, WM_CUT, 0, 0);
  EXPECT_EQ(text(r), "keep");
  SendMessageA(r, WM_COPY, 0, 0);
  SendMessageA(r, WM_PASTE, 0, 0);
  EXPECT_EQ(text(r), "keep");
  SendMessageA(t, EM_SETSEL, 0, 0);
  // Pasting into the writable edit shows what the read-only one did: ke arrives, so its copy
  // worked although its cut and paste changed nothing.
  SendMessageA(t, WM_PASTE, 0, 0);
  EXPECT_EQ(text(t), "kebca");
}

}  // namespace

namespace {

// A selection as EM_GETSEL reports it, the lower offset first whichever end the caret is on; two
// equal values are a bare caret.
struct Sel {
  DWORD a, b;
  bool operator==(const Sel &o) const { return a == o.a && b == o.b; }
};

// Both ends come back through pointers as full 32-bit values, not as the 16-bit halves packed in
// the message's result.
Sel selection(HWND e) {
  Sel s{};
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s.a), reinterpret_cast<LPARAM>(&s.b));
  return s;
}

// One chord: the modifiers down, the key pressed and let go, the modifiers up.
void chord(std::initializer_list<int> keys) {
  // Queues the keys and leaves the pumping to the caller. Tests queue several chords before one
  // pump, so a modifier has to be judged as it stood at each key and not as it stands when the
  // queue is drained.
  for (int k : keys) winInjectKey(k, true);
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) winInjectKey(*k, false);
}

// The client point before the given byte of the edit's text, at half the line's height.
POINT pointBefore(HWND e, const char *text, int bytes) {
  HDC dc = GetDC(e);
  SIZE z{0, 0};
  GetTextExtentPoint32A(dc, text, bytes, &z);
  ReleaseDC(e, dc);
  // The 1 is the edit's left margin. The sum holds only while the line is not scrolled sideways,
  // and the result is in screen coordinates, as the mouse injection takes them.
  POINT p{1 + z.cx, 6};
  ClientToScreen(e, &p);
  return p;
}

void click(POINT screen) {
  winInjectMouseButton(VK_LBUTTON, true, screen);
  winInjectMouseButton(VK_LBUTTON, false, screen);
}

TEST_F(EditTest, KeysMoveTheCaretAndShiftSelects) {
  // The anchor and caret are passed to EM_SETSEL in that order, so 3, 1 puts the caret before the
  // anchor. Each inner vector of keys is one chord, and the typed characters follow after all
  // chords.
  struct Case {
    const char *name;
    int anchor, caret;
    std::vector<std::vector<int>> keys;
    const char *typed;
    Sel sel;
    const char *after;
  };
  // All cases start from 5.00. In the shrinking case the caret goes from 1 to 2, to 3 and back to
  // 2 while the anchor stays at 1, giving {1, 2}; deleting bytes 1 to 3 takes the point and a zero
  // and leaves 50.
  const std::vector<Case> cases = {
      {"shift+home from the end then typing replaces all", 4, 4, {{VK_SHIFT, VK_HOME}}, "1.5", {3, 3}, "1.5"},
      {"shift+left twice", 4, 4, {{VK_SHIFT, VK_LEFT}, {VK_SHIFT, VK_LEFT}}, "", {2, 4}, "5.00"},
      {"left gives up the selection at its start", 1, 3, {{VK_LEFT}}, "", {1, 1}, "5.00"},
      {"right gives up the selection at its end", 3, 1, {{VK_RIGHT}}, "", {3, 3}, "5.00"},
      {"shift+end from the start", 0, 0, {{VK_SHIFT, VK_END}}, "", {0, 4}, "5.00"},
      {"shift+right then shift+left shrinks back", 1, 1,
       {{VK_SHIFT, VK_RIGHT}, {VK_SHIFT, VK_RIGHT}, {VK_SHIFT, VK_LEFT}}, "", {1, 2}, "5.00"},
      {"delete takes the selection", 1, 3, {{VK_DELETE}}, "", {1, 1}, "50"},
      {"backspace takes the selection", 0, 2, {{VK_BACK}}, "", {0, 0}, "00"},
      {"ctrl+a then typing", 2, 2, {{VK_CONTROL, 'A'}}, "7", {1, 1}, "7"},
      {"ctrl+z takes one step back", 4, 4, {{VK_BACK}, {VK_CONTROL, 'Z'}}, "", {4, 4}, "5.00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new edit for each case keeps undo steps and selection from leaking into the next one.
    HWND e = edit(0, "5.00");
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, c.anchor, c.caret);
    for (const auto &k : c.keys) {
      for (int v : k) winInjectKey(v, true);
      for (auto v = k.rbegin(); v != k.rend(); ++v) winInjectKey(*v, false);
    }
    winInjectChars(c.typed);
    pump();
    EXPECT_EQ(text(e), c.after);
    EXPECT_EQ(selection(e), c.sel);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, CtrlArrowsJumpByWordsAndKeepDoubleByteCharactersWhole) {
  // The offsets are ab at 0, the space at 2, cd at 3, the double-byte character at 5 and ef at 7,
  // with the end at 9. Ctrl+Right therefore stops at 3, and three steps left from 9 go to 8, 7 and
  // 5.
  HWND e = edit(0, "ab cd\x82\xa0" "ef");
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, 0);
  chord({VK_CONTROL, VK_RIGHT});
  pump();
  EXPECT_EQ(selection(e), (Sel{3, 3}));
  chord({VK_SHIFT, VK_END});
  chord({VK_SHIFT, VK_LEFT});
  chord({VK_SHIFT, VK_LEFT});
  chord({VK_SHIFT, VK_LEFT});
  pump();
  EXPECT_EQ(selection(e), (Sel{3, 5}));  // the last step went over both bytes of one character
  chord({VK_CONTROL, VK_LEFT});
  pump();
  EXPECT_EQ(selection(e), (Sel{3, 3}));
  chord({VK_CONTROL, VK_LEFT});
  pump();
  EXPECT_EQ(selection(e), (Sel{0, 0}));
}

TEST_F(EditTest, AClickPlacesTheCaretAndADragOrShiftClickSelects) {
  const char *t = "hello world";
  HWND e = edit(0, t);
  click(pointBefore(e, t, 3));
  pump();
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(selection(e), (Sel{3, 3}));
  // A click past the end of the text puts the caret after it.
  POINT far = pointBefore(e, t, 11);
  far.x += 40;
  click(far);
  pump();
  EXPECT_EQ(selection(e), (Sel{11, 11}));

  // The press at 8 sets the anchor and the moves carry the caret to 2, yet the pair is reported as
  // {2, 8}. Releasing the button must also give the mouse capture back.
  winInjectMouseButton(VK_LBUTTON, true, pointBefore(e, t, 8));
  winInjectMouseMove(pointBefore(e, t, 5));
  winInjectMouseMove(pointBefore(e, t, 2));
  winInjectMouseButton(VK_LBUTTON, false, pointBefore(e, t, 2));
  pump();
  EXPECT_EQ(selection(e), (Sel{2, 8}));
  EXPECT_EQ(GetCapture(), nullptr);

  winInjectKey(VK_SHIFT, true);
  click(pointBefore(e, t, 10));
  winInjectKey(VK_SHIFT, false);
  pump();
  EXPECT_EQ(selection(e), (Sel{8, 10}));  // the anchor stays where the last plain press was
  // Bytes 8 to 10 are rl, so the X typed over them gives hello woXd.
  winInjectChars("X");
  pump();
  EXPECT_EQ(text(e), "hello woXd");
}

TEST_F(EditTest, APressHeldWhenTheFocusLeavesLetsTheNextClickGoWhereItIsMade) {
  const char *t = "hello";
  HWND e = edit(0, t);
  winInjectMouseButton(VK_LBUTTON, true, pointBefore(e, t, 2));
  pump();
  ASSERT_EQ(GetCapture(), e);
  SetFocus(parent);
  // Checked without a pump in between, so the capture has to be given up while SetFocus is still
  // running.
  EXPECT_EQ(GetCapture(), nullptr);
  winInjectMouseButton(VK_LBUTTON, false, pointBefore(e, t, 2));
  pump();
}

TEST_F(EditTest, DoubleClickSelectsAWordAndATripleClickEverything) {
  // With the test clock the gaps between clicks are exactly what the test advances, however slowly
  // it runs.
  winDriverUseTestClock(true);
  const char *t = "Layer 12 copy";
  HWND e = edit(0, t);
  // Byte 7 lies between the two digits of 12, whose word spans 6 to 8; the whole text is 13 bytes
  // long.
  const POINT in = pointBefore(e, t, 7);
  click(in);
  winDriverAdvanceClock(100);
  click(in);
  pump();
  EXPECT_EQ(selection(e), (Sel{6, 8}));
  winDriverAdvanceClock(100);
  click(in);
  pump();
  EXPECT_EQ(selection(e), (Sel{0, 13}));
  // A press long after the double-click is a plain one again.
  winDriverAdvanceClock(1000);
  // Three clicks at three clock times are queued before one pump, so click counting must use the
  // time each event was injected. The second pairs with the first, and the third comes 900 ms
  // later and only places the caret.
  click(in);
  winDriverAdvanceClock(100);
  click(in);
  winDriverAdvanceClock(900);
  click(in);
  pump();
  EXPECT_EQ(selection(e), (Sel{7, 7}));
  // A number is one word, its point or comma among its digits; a point that ends a sentence is not.
  const struct {
    const char *text;
    int at;
    Sel word;
  } numbers[] = {{"12.50 mm", 4, {0, 5}}, {"12.50 mm", 1, {0, 5}}, {"-3,250", 5, {1, 6}}, {"end. 7", 1, {0, 3}}};
  for (const auto &n : numbers) {
    HWND f = edit(0, n.text);
    const POINT on = pointBefore(f, n.text, n.at);
    // Keeps the first click from pairing with the last one made on the previous edit.
    winDriverAdvanceClock(1000);
    click(on);
    winDriverAdvanceClock(100);
    click(on);
    pump();
    EXPECT_EQ(selection(f), n.word) << n.text << " at " << n.at;
    DestroyWindow(f);
  }
  // Reached even when a check fails, since the checks above are EXPECTs; an ASSERT would return
  // early and leave the test clock on for later tests.
  winDriverUseTestClock(false);
}

TEST_F(EditTest, SelectAllCopyInOneFieldPasteInAnother) {
  HWND from = edit(0, "2.50");
  HWND to = CreateWindowExA(0, "EDIT", "9", WS_CHILD | WS_VISIBLE, 0, 40, 200, 22, parent, nullptr, nullptr, nullptr);
  SetFocus(from);
  chord({VK_CONTROL, 'A'});
  chord({VK_CONTROL, 'C'});
  // Nothing has been pumped yet, so the test counts on the first two chords staying addressed to
  // the field that had the focus when they were injected.
  SetFocus(to);
  chord({VK_CONTROL, 'A'});
  chord({VK_CONTROL, 'V'});
  pump();
  EXPECT_EQ(text(to), "2.50");
  EXPECT_EQ(text(from), "2.50");
  // One undo brings the 9 back, so pasting over a selection is a single step and not a deletion
  // plus an insertion.
  chord({VK_CONTROL, 'Z'});
  pump();
  EXPECT_EQ(text(to), "9");
}

TEST_F(EditTest, TheSelectionIsDrawnHighlightedWhileFocused) {
  const char *t = "abcdef";
  HWND e = edit(0, t);
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 2, 5);
  UpdateWindow(parent);
  WinSurfacePixels px{};
  ASSERT_TRUE(winDriverSurface(parent, &px));
  const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF keeps red in its low byte and the surface keeps blue there, so the two are swapped:
  // 0x332211 becomes 0x112233.
  const uint32_t hiPixel = ((hi & 0xFF) << 16) | (hi & 0xFF00) | ((hi >> 16) & 0xFF);
  // The band's top row holds no glyph.
  auto top = [&](int byte, int dx) {
    POINT p = pointBefore(e, t, byte);
    p.x += dx;
    ScreenToClient(parent, &p);
    p.y -= 5;
    return px.pixels[p.y * px.stride + p.x] & 0xFFFFFF;
  };
  EXPECT_EQ(top(3, 0), hiPixel);
  EXPECT_NE(top(1, 0), hiPixel);
  // The selection's end is exclusive: two pixels past the boundary at byte 5 the highlight is
  // already over.
  EXPECT_NE(top(5, 2), hiPixel);
  SetFocus(parent);
  UpdateWindow(parent);
  EXPECT_NE(top(3, 0), hiPixel);  // an edit without the focus shows no selection
}

TEST_F(EditTest, ALongLineScrollsWithTheCaret) {
  std::string t(80, 'm');
  HWND e = edit(0, t.c_str());
  SetFocus(e);
  RECT r;
  GetClientRect(e, &r);
  POINT p;
  chord({VK_END});
  pump();
  GetCaretPos(&p);
  EXPECT_GT(p.x, r.right / 2);
  EXPECT_LT(p.x, r.right);
  winInjectChars("x");
  pump();
  GetCaretPos(&p);
  EXPECT_LT(p.x, r.right);
  // A click at the right edge now lands near the end, not on what the left edge showed before.
  POINT edge{r.right - 2, 6};
  ClientToScreen(e, &edge);
  click(edge);
  pump();
  EXPECT_GT(selection(e).a, 60u);
  chord({VK_HOME});
  pump();
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 1);
}

TEST_F(EditTest, AMultiLineEditScrollsWithTheCaretTheWheelAndItsBar) {
  std::string t;
  for (int i = 0; i < 30; ++i) t += "line " + std::to_string(i) + "\r\n";
  HWND e = CreateWindowExA(0, "EDIT", t.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                           0, 0, 200, 60, parent, nullptr, nullptr, nullptr);
  SetFocus(e);
  // Thirty lines end in a line break, and the empty line after the last break makes the
  // thirty-first.
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 31);
  chord({VK_CONTROL, VK_END});
  pump();
  RECT r;
  GetClientRect(e, &r);
  POINT p;
  GetCaretPos(&p);
  EXPECT_GE(p.y, 0);
  EXPECT_LT(p.y, r.bottom);
  // The bar's position counts lines, not pixels, and tells which line is shown at the top.
  const int bottom = GetScrollPos(e, SB_VERT);
  EXPECT_GT(bottom, 20);
  chord({VK_UP});
  chord({VK_UP});
  pump();
  EXPECT_EQ(selection(e).a, static_cast<DWORD>(t.find("line 28")));
  const int top = GetScrollPos(e, SB_VERT);
  POINT centre{100, 30};
  ClientToScreen(e, &centre);
  winInjectMouseWheel(WHEEL_DELTA, centre, false);
  pump();
  // One wheel notch away from the user scrolls three lines back.
  EXPECT_EQ(GetScrollPos(e, SB_VERT), top - 3);
  SendMessageA(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
  chord({VK_CONTROL, VK_HOME});
  chord({VK_DOWN});
  chord({VK_SHIFT, VK_END});
  pump();
  // The first line takes eight bytes with its line break, so the second starts at 8 and its six
  // characters end at 14.
  EXPECT_EQ(selection(e), (Sel{8, 14}));  // "line 1" on the second line
}

TEST_F(EditTest, LongTextWrapsAtSpacesInAMultiLineEdit) {
  // Without ES_AUTOHSCROLL a multi-line edit wraps at its width instead of scrolling sideways.
  HWND e = CreateWindowExA(0, "EDIT", "aaaa bbbb cccc dddd eeee ffff gggg", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                           60, 200, parent, nullptr, nullptr, nullptr);
  const LRESULT lines = SendMessageA(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  SetFocus(e);
  chord({VK_CONTROL, VK_HOME});
  chord({VK_END});
  pump();
  const DWORD end = selection(e).a;
  // Rules out zero, which would pass the next check without proving anything. Four letters and a
  // space make five bytes, so a break after a space falls on a multiple of five.
  EXPECT_GT(end, 0u);
  EXPECT_EQ(end % 5, 0u);  // each shown line ends after a space
}

}  // namespace
