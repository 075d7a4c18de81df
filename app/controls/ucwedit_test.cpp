/*
 * Drives real edit controls in a small test dialog and checks what they show, what they answer and
 * which beeps they raise. The fixture builds and shows a new dialog for each test, and a hook
 * collects beeps in a vector that keeps growing until it is cleared. Text set with SetWindowTextA
 * or read by message takes effect at once, while injected keys and posted characters wait in the
 * queue until pump() runs. Fields are reconfigured through SetNumberRange or SetKind at the start
 * of a case, so a test does not depend on how the dialog first set them up.
 */
#include "app/controls/ucwedit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/testsupport/fieldsdialog.h"
#include "platform/win/windriver.h"

namespace ucwedit_test {

namespace {

using FieldsDialog = QvTestFieldsDialog;

class Edit : public ::testing::Test {
 protected:
  // A failed Create is fatal here, so the test body is skipped, but TearDown still runs and calls
  // Destroy.
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    // The fields must be visible: a hidden one passes validation whatever it holds, as the path
    // test below shows.
    ShowWindow(dialog, SW_SHOW);
    winDriverOnBeep([this](UINT type) { beeps.push_back(type); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does, or a later beep
    // would write into a dead vector.
    winDriverOnBeep(nullptr);
    dialog.Destroy();
  }
  // Runs until the queue is empty and does not wait for more. TranslateMessage posts the
  // characters made from key presses to the same queue, so the loop delivers those too.
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  static std::string textOf(HWND hwnd) {
    char buffer[256] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  // Focus is set before the characters are injected, because they go to the focused window. The
  // beeps are cleared after the focus move, since leaving another field can validate it and beep.
  void type(UCWEdit &edit, const char *text, int caret, const char *chars) {
    SetWindowTextA(edit, text);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    SetFocus(edit);
    beeps.clear();
    winInjectChars(chars);
    pump();
  }
  FieldsDialog dialog;
  std::vector<UINT> beeps;
};

TEST_F(Edit, TypedCharactersAreFilteredByKindAndPostedOnesAreNot) {
  struct Case {
    int kind;
    const char *text;
    int caret;
    const char *typed;
    bool taken;
  };
  // Position and present text matter as well as the kind: a minus passes in "12" at caret 0 but
  // not at 2, and a point passes in "12" but not in "1.5" or an empty field. The last row types
  // two bytes above ASCII into a path, which must both get through.
  const Case cases[] = {
      {5, "12", 0, "-", true},  {5, "12", 2, "-", false}, {5, "12", 2, "7", true},       {5, "12", 2, "a", false},
      {5, "12", 2, "\b", true}, {6, "12", 0, "-", false}, {6, "12", 2, "9", true},       {3, "1.5", 3, ".", false},
      {3, "", 0, ".", false},   {3, "12", 2, ".", true},  {3, "12", 0, "-", true},       {4, "12", 0, "-", false},
      {4, "12", 2, ".", true},  {7, "1", 1, "+", true},   {7, "1", 1, ".", true},        {7, "1", 1, "-", false},
      {7, "1", 1, "e", false},  {1, "a", 1, "/", true},  {1, "a", 1, "\\", true},       {1, "a", 1, ":", true},
      {1, "a", 1, "?", false},  {2, "a", 1, "\\", false}, {2, "a", 1, ":", false},       {2, "a", 1, "|", false},
      {2, "a", 1, "b", true},   {0, "a", 1, "/", true},   {1, "a", 1, "\x82\xa0", true},
  };
  // The range reaches below zero, so the minus refused for kinds 4 and 6 is refused by the kind
  // and not for want of negative values.
  dialog.name.SetNumberRange(1.0, 1000, -1000, 0, 0);
  for (const Case &c : cases) {
    dialog.name.SetKind(c.kind, 0);
    type(dialog.name, c.text, c.caret, c.typed);
    // A backspace counts as taken too, because "12" becomes "1".
    const bool changed = textOf(dialog.name) != c.text;
    EXPECT_EQ(changed, c.taken) << "kind " << c.kind << " '" << c.typed << "' at " << c.caret << " in \"" << c.text
                                << "\"";
    // A refused character gives exactly one beep and an accepted one none, so a filter that
    // swallows a character silently fails here.
    EXPECT_EQ(beeps, c.taken ? std::vector<UINT>{} : std::vector<UINT>{MB_OK})
        << "kind " << c.kind << " '" << c.typed << "'";
  }
  // A program's own character carries no scan code and goes in unchecked.
  dialog.name.SetKind(5, 0);
  SetWindowTextA(dialog.name, "12");
  SendMessageA(dialog.name, EM_SETSEL, 2, 2);
  // An lParam of 1 is a repeat count of one with the scan code bits left zero.
  PostMessageA(dialog.name, WM_CHAR, '-', 1);
  pump();
  EXPECT_EQ(textOf(dialog.name), "12-");
}

// The control keys work a number field as any other: no beep, and the edit does what they stand for.
TEST_F(Edit, ControlKeysSelectCopyPasteAndUndoInNumberFields) {
  // Ctrl goes down first and up last, and the queue keeps that order, so the key is translated
  // while Ctrl counts as held.
  const auto ctrl = [](int key) {
    winInjectKey(VK_CONTROL, true);
    winInjectKey(key, true);
    winInjectKey(key, false);
    winInjectKey(VK_CONTROL, false);
    pump();
  };
  for (int kind : {0, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(kind);
    dialog.name.SetKind(kind, 0);
    dialog.width.SetKind(kind, 0);
    SetWindowTextA(dialog.width, "7");
    // A limit of 0 lifts the one set with the kind, so that the pasted "12.5" cannot be cut short.
    SendMessageA(dialog.width, EM_LIMITTEXT, 0, 0);
    type(dialog.name, "12.5", 2, "");
    ctrl('A');
    // The start values differ from the expected 0 and 4, so a message that leaves them untouched
    // fails the test.
    DWORD from = 9, to = 0;
    SendMessageA(dialog.name, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
    ctrl('C');
    SetFocus(dialog.width);
    SendMessageA(dialog.width, EM_SETSEL, 0, -1);
    ctrl('V');
    EXPECT_EQ(textOf(dialog.width), "12.5");
    // The paste replaced the selected "7", and one undo must bring it back.
    ctrl('Z');
    EXPECT_EQ(textOf(dialog.width), "7");
    ctrl('A');
    ctrl('X');
    EXPECT_EQ(textOf(dialog.width), "");
    EXPECT_TRUE(beeps.empty());
  }
}

TEST_F(Edit, NumbersAreCheckedAgainstTheirRange) {
  UCWEdit &e = dialog.angle;
  // The maximum comes before the minimum in the arguments: this is an integer from 5 to 100 with
  // default 25.
  e.SetNumberRange(0, 100, 5, 25, 0);
  int v = 0;
  SetWindowTextA(e, "250");
  // With report 0 only the returned value is corrected, to 100; the field keeps "250" and stays
  // silent. With report 1 the field is rewritten and the warning sounds.
  EXPECT_FALSE(e.GetInt(v, 0));
  EXPECT_EQ(v, 100);
  EXPECT_EQ(textOf(e), "250");
  EXPECT_TRUE(beeps.empty());
  EXPECT_FALSE(e.GetInt(v, 1));
  EXPECT_EQ(textOf(e), "100");
  EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONWARNING});
  SetWindowTextA(e, "");
  // An empty text gives the default 25, not the nearest bound 5.
  EXPECT_FALSE(e.GetInt(v, 1));
  EXPECT_EQ(v, 25);
  EXPECT_EQ(textOf(e), "25");
  SetWindowTextA(e, "3");
  EXPECT_FALSE(e.GetInt(v, 0));
  EXPECT_EQ(v, 5);
  SetWindowTextA(e, "42");
  EXPECT_TRUE(e.GetInt(v, 1));
  EXPECT_EQ(v, 42);

  UCWEdit &d = dialog.width;
  d.SetNumberRange(1.0, 100, 5, 25, 0);
  double x = 0;
  SetWindowTextA(d, "250");
  EXPECT_FALSE(d.GetDouble(x, 1));
  EXPECT_EQ(x, 100.0);
  EXPECT_EQ(textOf(d), "100.0");
  SetWindowTextA(d, "");
  EXPECT_FALSE(d.GetDouble(x, 0));
  EXPECT_EQ(x, 25.0);
  // A default below the minimum becomes it, then a maximum below that wins.
  d.SetNumberRange(1.0, 10, 20, 5, 0);
  // The field is still empty, because the last call had report 0, so the default comes back: 5 is
  // raised to 20 and then cut to 10.
  EXPECT_FALSE(d.GetDouble(x, 0));
  EXPECT_EQ(x, 10.0);
  // No range at all: any number stands.
  d.SetNumberRange(1.0, 0, 0, 0, 0);
  SetWindowTextA(d, "-12345.5");
  EXPECT_TRUE(d.GetDouble(x, 1));
  EXPECT_EQ(x, -12345.5);
}

TEST_F(Edit, TheTextLimitFollowsKindRangeFormatAndUnit) {
  UCWEdit &e = dialog.angle;
  // ES_NUMBER lets the control take digits only, which would bar a minus, a point and a unit.
  // Asserting it here proves that the check after the loop sees the style removed, not one that
  // was never set.
  ASSERT_TRUE(GetWindowLongA(e, GWL_STYLE) & ES_NUMBER);
  struct Case {
    double decimal, maximum, minimum;
    const char *format;
    const char *unit;
    int limit;
  };
  // The limit is the longest formatted bound plus a space and the unit. "-180" gives 4, and 7 with
  // " mm"; -1000.7 with "px" gives 7 + 1 + 2 = 10, so the longer bound counts even when it is the
  // minimum.
  const Case cases[] = {
      {0, 180, -180, nullptr, nullptr, 4}, {0, 180, -180, nullptr, "mm", 7}, {0, 99, 0, nullptr, nullptr, 2},
      {0, 100, 0, nullptr, nullptr, 3},    {1, 100, 0, "%.1f", nullptr, 5},  {1, 5, -5, "%.2f", nullptr, 5},
      {1, 0.5, -1000.7, "%.1f", "px", 10},
  };
  for (const Case &c : cases) {
    e.SetNumberRange(c.decimal, c.maximum, c.minimum, 0, 0, c.format);
    e.SetUnitText(c.unit ? c.unit : "");
    EXPECT_EQ(e.GetTextLimit(), c.limit) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), c.limit);
  }
  EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_NUMBER);
  e.SetUnitText("");
  for (auto [kind, limit] : {std::pair{1, 260}, {2, 256}, {0, 0}, {7, 0}}) {
    e.SetKind(kind, 0);
    EXPECT_EQ(e.GetTextLimit(), limit) << kind;
  }
}

TEST_F(Edit, TheUnitIsShownAfterTheNumberAndLeftOutOfItsText) {
  UCWEdit &e = dialog.width;
  e.SetNumberRange(0, 1000, 0, 10, 0);
  e.SetUnitText("mm");
  // Setting the text of a plain edit control clears its modified flag, so the flag is tried both
  // set and clear to show that the field puts it back.
  SendMessageA(e, EM_SETMODIFY, 1, 0);
  e.SetInt(12);
  EXPECT_EQ(textOf(e), "12 mm");
  EXPECT_EQ(SendMessageA(e, EM_GETMODIFY, 0, 0), 1);
  UCString text;
  EXPECT_TRUE(e.GetText(text));
  EXPECT_STREQ(text, "12");
  char buffer[16];
  EXPECT_TRUE(e.GetTextBuffer(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "12");
  int v = 0;
  EXPECT_TRUE(e.GetInt(v, 0));
  EXPECT_EQ(v, 12);
  SendMessageA(e, EM_SETMODIFY, 0, 0);
  e.SetText("");
  EXPECT_EQ(SendMessageA(e, EM_GETMODIFY, 0, 0), 0);
  EXPECT_EQ(textOf(e), "") << "an empty field shows no unit";
  // A double click, even on the unit, selects the number to type over.
  e.SetInt(125);
  RECT client{};
  GetClientRect(e, &client);
  DWORD from = 9, to = 9;
  // One click lands near each edge. A plain edit would select the word under the mouse, but here
  // both must select the three digits of "125 mm".
  for (int x : {2, static_cast<int>(client.right) - 3}) {
    SendMessageA(e, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, client.bottom / 2));
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u) << x;
    EXPECT_EQ(to, 3u) << x;
  }
  // Text kinds carry no unit.
  dialog.name.SetUnitText("mm");
  dialog.name.SetText("plain");
  EXPECT_EQ(textOf(dialog.name), "plain");
}

TEST_F(Edit, EnterNotifiesTheParentAndTheNotifyWindowUnlessTheEditWantsIt) {
  // The window procedure is a lambda without captures, so it can reach this list only because it
  // is static. Clearing it keeps a repeated run from seeing old entries.
  static std::vector<WPARAM> notified;
  notified.clear();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COMMAND) notified.push_back(w);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "QvTestEnterSink";
  RegisterClassExA(&wc);
  HWND sink = CreateWindowExA(0, "QvTestEnterSink", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  UCWEdit &e = dialog.width;
  e.SetNumberRange(0, 100, 0, 10, 1);
  e.SetNotifyWindow(sink);
  type(e, "12", 2, "\r");
  EXPECT_EQ(dialog.enters, std::vector<int>{1002});
  // The low word is the control's id, the high word the notification code 1.
  EXPECT_EQ(notified, std::vector<WPARAM>{MAKEWPARAM(1002, 1)});
  EXPECT_NE(GetFocus(), static_cast<HWND>(e));
  EXPECT_EQ(textOf(e), "12");

  // The note field keeps Enter as a line break, so the list of enters must not grow.
  type(dialog.note, "a", 1, "\rb");
  EXPECT_EQ(textOf(dialog.note), "a\r\nb");
  EXPECT_EQ(dialog.enters, std::vector<int>{1002});
  DestroyWindow(sink);
}

TEST_F(Edit, TabLeavesAOneLineFieldForTheNextFieldAndEscapeWithoutItsTyping) {
  UCWEdit &e = dialog.width;
  e.SetNumberRange(0, 100, 0, 10, 1);
  // type() sets "1" by program, which leaves the field unmodified; the typed "2" is what sets the
  // flag checked below.
  type(e, "1", 1, "2\t");
  const HWND next = GetFocus();
  EXPECT_NE(next, static_cast<HWND>(e));
  char cls[8] = {};
  GetClassNameA(next, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  EXPECT_TRUE(beeps.empty()) << "a number field takes Tab as leaving, not as a refused character";
  EXPECT_EQ(textOf(e), "12");
  EXPECT_EQ(SendMessageA(e, EM_GETMODIFY, 0, 0), TRUE) << "left with what was typed";
  // Escape leaves too, but with nothing to apply.
  type(e, "12", 2, "3\x1b");
  EXPECT_NE(GetFocus(), static_cast<HWND>(e));
  EXPECT_EQ(SendMessageA(e, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(Edit, AFocusMoveToOkDoesNotValidateButOkDoes) {
  UCWEdit &e = dialog.angle;
  e.SetNumberRange(0, 100, 5, 25, 0);
  SetFocus(e);
  SetWindowTextA(e, "250");
  beeps.clear();
  // Moving to OK leaves the wrong value alone, since the OK command validates by itself.
  SetFocus(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(textOf(e), "250");
  EXPECT_TRUE(beeps.empty());
  // Validation fails, so the dialog must stay open, with 250 corrected to 100 and its three digits
  // selected for retyping.
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(textOf(e), "100");
  EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONWARNING});
  DWORD from = 9, to = 0;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 3u);
  // Leaving for any other control validates.
  SetFocus(e);
  SetWindowTextA(e, "1");
  SetFocus(dialog.name);
  EXPECT_EQ(textOf(e), "5");
}

TEST_F(Edit, AnExistingPathMustExistAndOtherTextMustNotBeEmpty) {
  UCWEdit &e = dialog.name;
  e.SetKind(UCWEdit::KIND_EXISTING_PATH, 0);
  SetWindowTextA(e, "/no/such/folder/anywhere");
  beeps.clear();
  EXPECT_FALSE(e.Validate());
  EXPECT_EQ(beeps, std::vector<UINT>{MB_OK});
  DWORD from = 9, to = 0;
  // The refused path is selected as a whole, all 24 characters, ready to be typed over.
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 24u);
  const char *root = std::getenv("QV_SOURCE_DIR");
  SetWindowTextA(e, root ? root : "/");
  EXPECT_TRUE(e.Validate());
  e.SetKind(UCWEdit::KIND_TEXT, 0);
  SetWindowTextA(e, "");
  EXPECT_FALSE(e.Validate());
  // Switched off, read-only or hidden fields always pass.
  e.SetValidateEnabled(0);
  // The field is still empty, which has just failed, so each pass from here on is owed to a single
  // switch. Each one is undone before the next is tried.
  EXPECT_TRUE(e.Validate());
  e.SetValidateEnabled(1);
  SendMessageA(e, EM_SETREADONLY, 1, 0);
  EXPECT_TRUE(e.Validate());
  SendMessageA(e, EM_SETREADONLY, 0, 0);
  ShowWindow(e, SW_HIDE);
  EXPECT_TRUE(e.Validate());
}

DWORD modeOf(HWND hwnd, BOOL *open) {
  HIMC c = ImmGetContext(hwnd);
  DWORD mode = 0;
  ImmGetConversionStatus(c, &mode, nullptr);
  *open = ImmGetOpenStatus(c);
  ImmReleaseContext(hwnd, c);
  return mode;
}

// Works on a window without the focus, so a test can prepare the state that a field finds when it
// is entered.
void setMode(HWND hwnd, BOOL open, DWORD mode) {
  HIMC c = ImmGetContext(hwnd);
  ImmSetOpenStatus(c, open);
  ImmSetConversionStatus(c, mode, 0);
  ImmReleaseContext(hwnd, c);
}

TEST_F(Edit, TheInputMethodIsSwitchedForTheFieldAndRestoredAfter) {
  constexpr DWORD kNative = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
  BOOL open = FALSE;
  // A number closes the input method while it has the focus, in the mode last used there (the
  // dialog's first focus left alphanumeric behind).
  UCWEdit &number = dialog.angle;
  number.SetNumberRange(0, 100, 0, 0, 0);
  SetFocus(dialog.name);
  // This is the state the number field must put back: closed and alphanumeric while focused, open
  // and native again once left.
  setMode(number, TRUE, IME_CMODE_NATIVE);
  SetFocus(number);
  EXPECT_EQ(modeOf(number, &open), static_cast<DWORD>(IME_CMODE_ALPHANUMERIC));
  EXPECT_FALSE(open);
  SetFocus(dialog.name);
  EXPECT_EQ(modeOf(number, &open), static_cast<DWORD>(IME_CMODE_NATIVE));
  EXPECT_TRUE(open);

  // Text that keeps the input method on opens it, and the next focus returns to the mode used last.
  UCWEdit &text = dialog.width;
  text.SetKind(0, 0);
  text.SetImeKeepOn(1);
  setMode(text, FALSE, IME_CMODE_ALPHANUMERIC);
  SetFocus(text);
  EXPECT_EQ(modeOf(text, &open), kNative);
  EXPECT_TRUE(open);
  // A change made while the field has the focus is remembered for its next focus, but leaving
  // still restores the closed alphanumeric state from before.
  setMode(text, TRUE, kNative | IME_CMODE_KATAKANA);
  SetFocus(dialog.name);
  EXPECT_EQ(modeOf(text, &open), static_cast<DWORD>(IME_CMODE_ALPHANUMERIC));
  EXPECT_FALSE(open);
  SetFocus(text);
  EXPECT_EQ(modeOf(text, &open), kNative | IME_CMODE_KATAKANA);
  EXPECT_TRUE(open);
  SetFocus(dialog.name);

  // Plain text leaves it alone, and so does every edit while the program-wide switch is off.
  setMode(dialog.note, TRUE, IME_CMODE_NATIVE);
  SetFocus(dialog.note);
  EXPECT_EQ(modeOf(dialog.note, &open), static_cast<DWORD>(IME_CMODE_NATIVE));
  EXPECT_TRUE(open);
  UCWEdit::SetInputMethodControl(0);
  SetFocus(dialog.name);
  setMode(number, TRUE, IME_CMODE_NATIVE);
  SetFocus(number);
  EXPECT_TRUE(ImmGetOpenStatus(ImmGetContext(number)));
  // The switch is static and outlives this test, so it has to be turned on again for later ones.
  UCWEdit::SetInputMethodControl(1);
}

}  // namespace

}  // namespace ucwedit_test
