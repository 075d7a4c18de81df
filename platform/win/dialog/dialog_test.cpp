/*
 * The tests drive dialogs and message boxes from inside their own thread. A script registered with
 * the driver runs while a modal call is up, inspects the windows and injects input, and the modal
 * call then returns the answer to check. Modeless dialogs are pumped by hand instead, through
 * pressKey and pumpDialog. The dialog procedures log WM_COMMAND into two global vectors that
 * outlive a test, so a test clears them before it counts. Scripts capture locals by reference and
 * therefore have to be cleared before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/ulw/uldialog.h"
#include "platform/win/dialog/dlgtemplate_p.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The wParam of each WM_COMMAND in order of arrival, shared by endOnCommand and recordCommands.
// Neither procedure resets it, so clear it just before the input whose commands are counted.
std::vector<WPARAM> g_commands;

// The procedure for modal tests: it ends the dialog with the id of the clicked button, so the
// modal call returns IDOK or IDCANCEL.
INT_PTR endOnCommand(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // Keeps the creation parameter where a script can read it back through GetWindowLongPtrA; the
    // first test passes 77 and expects 77.
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    g_commands.push_back(wParam);
    // The high word has to be checked as well, because controls send other notifications through
    // WM_COMMAND with the same id in the low word.
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
      EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Records commands without ending, for the keyboard tests on a modeless dialog.
INT_PTR recordCommands(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) g_commands.push_back(wParam);
  // TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager, which the tab order
  // test relies on. A recorded command is still answered FALSE, and the dialog stays open.
  return msg == WM_INITDIALOG;
}

// Makes a visible top-level window that the caller must destroy. The class is registered on every
// call; from the second call on the registration fails because the class exists, and ignoring that
// result is fine since the creation still finds the class.
HWND plainWindow(const char *title) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QvDialogTestTop";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "QvDialogTestTop", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
}

// Empties the thread's queue without blocking. IsDialogMessageA comes first because it dispatches
// what it handles itself; translating and dispatching such a message again would process it twice.
void pumpDialog(HWND dlg) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

// Injects one press and release and handles them before returning, so the caller can check focus
// and commands at once. Modifier keys are left alone: a Shift injected earlier stays down for this
// key.
void pressKey(HWND dlg, int vk) {
  winInjectKey(vk, true);
  winInjectKey(vk, false);
  pumpDialog(dlg);
}

// The centre in screen coordinates, as the injected mouse functions are given it.
POINT centreOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(Dialog, ModalFromTemplateEndsWithTheClickedDefaultButton) {
  g_commands.clear();
  HWND owner = plainWindow("Owner");
  HWND palette = plainWindow("Palette");
  HWND idle = plainWindow("Disabled before");
  // This window is disabled before the dialog opens, to tell restoring the earlier state apart
  // from simply enabling every window afterwards.
  EnableWindow(idle, FALSE);
  bool ownerDisabled = false, paletteDisabled = false;
  LONG_PTR user = 0;
  // The script must be in place before DialogBoxParamA, which does not return until the dialog has
  // ended. The key is in capitals while the call below uses small letters, so the lookup has to
  // ignore case for the script to run.
  winDriverOnDialog("FIXTURE_NOTE", [&](HWND dlg) {
    ownerDisabled = !IsWindowEnabled(owner);
    paletteDisabled = !IsWindowEnabled(palette);
    user = GetWindowLongPtrA(dlg, DWLP_USER);
    // DM_GETDEFID answers the default button's id in the low word and DC_HASDEFID in the high
    // word.
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    POINT p = centreOf(GetDlgItem(dlg, IDOK));
    winInjectMouseMove(p);
    // A click needs both the press and the release over the button. They are queued here and take
    // effect in the modal loop once the script returns.
    winInjectMouseButton(VK_LBUTTON, true, p);
    winInjectMouseButton(VK_LBUTTON, false, p);
  });
  INT_PTR r = DialogBoxParamA(nullptr, "fixture_note", owner, endOnCommand, 77);
  winDriverClearDialogScripts();
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(user, 77);
  EXPECT_TRUE(ownerDisabled);
  // The palette is not the owner, yet it must be disabled too: the dialog is modal towards the
  // thread's other top-level windows as well.
  EXPECT_TRUE(paletteDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(palette));
  EXPECT_FALSE(IsWindowEnabled(idle));
  // Exactly one command: a click that also fired the default button, or fired twice, would show
  // here.
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], MAKEWPARAM(IDOK, BN_CLICKED));
  DestroyWindow(idle);
  DestroyWindow(palette);
  DestroyWindow(owner);
}

TEST(Dialog, MissingTemplateAndNestedModalDialogs) {
  // A modal call that cannot find its template returns -1, which stays distinct from the button
  // ids; the modeless call further down returns null instead.
  EXPECT_EQ(DialogBoxParamA(nullptr, "NO_SUCH_DIALOG", nullptr, endOnCommand, 0), -1);
  g_commands.clear();
  winDriverAnswerDialog("FIXTURE_NOTE", IDCANCEL);
  EXPECT_EQ(DialogBoxParamA(nullptr, "FIXTURE_NOTE", nullptr, endOnCommand, 0), IDCANCEL);
  // The scripted answer reaches the dialog procedure as an ordinary click on Cancel instead of
  // ending the dialog behind its back, so endOnCommand logs it.
  EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)});
  winDriverClearDialogScripts();
  EXPECT_EQ(CreateDialogParamA(nullptr, "NO_SUCH_DIALOG", nullptr, endOnCommand, 0), nullptr);

  // The inner dialog disables the outer one and gives it back; Escape ends each with IDCANCEL.
  HWND outerSeen = nullptr;
  bool outerDisabledInside = false;
  INT_PTR inner = 0;
  winDriverOnDialog("FIXTURE_CONTROLS", [&](HWND dlg) {
    outerSeen = dlg;
    // Registered from inside the running outer script. The inner modal call returns before this
    // lambda goes on, so the two loops nest on the stack and the captured locals stay alive.
    winDriverOnDialog("FIXTURE_NOTE", [&](HWND) {
      outerDisabledInside = !IsWindowEnabled(outerSeen);
      winInjectKey(VK_ESCAPE, true);
      winInjectKey(VK_ESCAPE, false);
    });
    inner = DialogBoxParamA(nullptr, "FIXTURE_NOTE", dlg, endOnCommand, 0);
    EXPECT_TRUE(IsWindowEnabled(dlg));
    // This Escape is injected after the inner dialog has ended, so the outer loop receives it.
    // Queued any earlier, it could be taken by the inner loop.
    winInjectKey(VK_ESCAPE, true);
    winInjectKey(VK_ESCAPE, false);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "FIXTURE_CONTROLS", nullptr, endOnCommand, 0), IDCANCEL);
  winDriverClearDialogScripts();
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_TRUE(outerDisabledInside);
  EXPECT_FALSE(IsWindow(outerSeen));
}

TEST(Dialog, TheUtilityLibraryReadsAndCorrectsItemsOnceTheWindowSystemIsLoaded) {
  HWND dlg = CreateDialogParamA(nullptr, "FIXTURE_CONTROLS", nullptr, recordCommands, 0);
  ASSERT_TRUE(dlg);
  SetDlgItemTextA(dlg, 1001, "5000");
  double value = 0;
  // 5000 lies above the upper bound of 2400, so the check answers 1, hands back the bound and
  // rewrites the field with the given format, giving "2400.0".
  EXPECT_EQ(ulwDoubleValueCheck(dlg, 1001, 72, 2400, "%.1f", &value), 1);
  EXPECT_EQ(value, 2400);
  char text[32] = "";
  GetDlgItemTextA(dlg, 1001, text, sizeof text);
  EXPECT_STREQ(text, "2400.0");
  DestroyWindow(dlg);
}

TEST(Dialog, TabOrderGroupsAndTheDefaultButton) {
  g_commands.clear();
  HWND dlg = CreateDialogParamA(nullptr, "FIXTURE_CONTROLS", nullptr, recordCommands, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  // Focus is looked at right after this, so the dialog has to be shown and active first.
  SetActiveWindow(dlg);
  HWND edit = GetDlgItem(dlg, 1001);
  EXPECT_EQ(GetFocus(), edit);  // the first tab stop gets the focus

  // Tab runs through the tab stops in template order, skipping the group's second radio and the
  // statics, and wraps; Shift+Tab goes back.
  SetWindowTextA(edit, "two words");
  // Nine presses make one full round: 1005 is missing because it is the group's second radio, and
  // the closing 1001 is the wrap back to the edit.
  const int order[] = {1002, 1003, 1004, 1006, 1007, 1008, IDOK, IDCANCEL, 1001};
  for (int id : order) {
    pressKey(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  // A field reached by Tab has its whole text selected, so that typing replaces it.
  DWORD from = 9, to = 0;
  // "two words" has 9 characters, so a full selection runs from 0 to 9. The variables start as 9
  // and 0, which makes an unanswered message fail the checks.
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 9u);
  // Shift is held across the key press and released afterwards; the extra pump takes the release
  // out of the queue before the next step.
  winInjectKey(VK_SHIFT, true);
  pressKey(dlg, VK_TAB);
  winInjectKey(VK_SHIFT, false);
  pumpDialog(dlg);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);

  // A focused push button is the default while it has the focus.
  HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
  // BS_TYPEMASK cuts the button kind out of the style bits. The default look has moved to Cancel,
  // and OK must have lost it, or two buttons would look like the default.
  EXPECT_EQ(GetWindowLongA(cancel, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
  g_commands.clear();
  pressKey(dlg, VK_RETURN);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(LOWORD(g_commands[0]), IDCANCEL);

  // Back in the edit, Enter presses the dialog's default again.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
  // WM_NEXTDLGCTL moves the focus through the dialog manager, which also updates the default
  // button; a bare SetFocus would not go that way.
  EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
  g_commands.clear();
  pressKey(dlg, VK_RETURN);
  pressKey(dlg, VK_ESCAPE);
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(LOWORD(g_commands[0]), IDOK);
  EXPECT_EQ(LOWORD(g_commands[1]), IDCANCEL);
  // A disabled default button is not pressed.
  EnableWindow(ok, FALSE);
  g_commands.clear();
  pressKey(dlg, VK_RETURN);
  EXPECT_TRUE(g_commands.empty());

  // Mnemonics: a letter on a button presses the marked control; Alt with a static's letter leads to the
  // control after it; in an edit the letter is typed.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1003)), TRUE);
  // The focus is on a button, which does not want characters, so a plain letter without Alt is
  // enough to act as a mnemonic.
  PostMessageA(GetFocus(), WM_CHAR, 'c', 0);
  pumpDialog(dlg);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1002);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1002), static_cast<UINT>(BST_CHECKED));
  // The static marked with N cannot take the focus, so the mnemonic passes to the next control,
  // the edit.
  PostMessageA(GetFocus(), WM_SYSCHAR, 'N', 0);
  pumpDialog(dlg);
  EXPECT_EQ(GetFocus(), edit);
  SetWindowTextA(edit, "");
  PostMessageA(edit, WM_CHAR, 'c', 0);
  pumpDialog(dlg);
  EXPECT_EQ(GetFocus(), edit);
  // The box is still checked from the first mnemonic and the edit holds one character, so the
  // letter was typed and did not reach the button.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1002), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(GetWindowTextLengthA(edit), 1);

  // Arrows move inside the radio group and check the automatic radio button they reach.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1004)), TRUE);
  pressKey(dlg, VK_DOWN);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1005);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1005), static_cast<UINT>(BST_CHECKED));
  // Going back up checks 1004 again, and the automatic radio button clears 1005 in the same group.
  pressKey(dlg, VK_UP);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1004);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1005), static_cast<UINT>(BST_UNCHECKED));
  DestroyWindow(dlg);
}

TEST(Dialog, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
  HWND dlg = CreateDialogParamA(nullptr, "FIXTURE_CONTROLS", nullptr, recordCommands, 0);
  ASSERT_TRUE(dlg);
  // The edit's place in the template, in dialog units: left 50, top 7, width 143, height 12.
  // MapDialogRect converts edges, not sizes, so the right and bottom edges are given as sums.
  RECT du{50, 7, 50 + 143, 7 + 12};
  ASSERT_TRUE(MapDialogRect(dlg, &du));
  HWND edit = GetDlgItem(dlg, 1001);
  RECT r;
  GetWindowRect(edit, &r);
  POINT tl{r.left, r.top};
  // GetWindowRect answers in screen coordinates while the mapped rectangle is relative to the
  // client area, so the corner is converted before comparing.
  ScreenToClient(dlg, &tl);
  EXPECT_EQ(tl.x, du.left);
  EXPECT_EQ(tl.y, du.top);
  EXPECT_EQ(r.right - r.left, du.right - du.left);
  EXPECT_EQ(r.bottom - r.top, du.bottom - du.top);
  RECT client;
  GetClientRect(dlg, &client);
  // The template's 200 by 150 units describe the client area; the caption and frame are added
  // outside it.
  RECT whole{0, 0, 200, 150};
  MapDialogRect(dlg, &whole);
  EXPECT_EQ(client.right, whole.right);
  EXPECT_EQ(client.bottom, whole.bottom);
  EXPECT_NE(SendMessageA(dlg, WM_GETFONT, 0, 0), 0);
  char caption[64];
  GetWindowTextA(dlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "\x83\x52\x83\x93\x83\x67\x83\x8D\x81\x5B\x83\x8B");  // the caption in CP932
  SetDlgItemInt(dlg, 1001, static_cast<UINT>(-42), TRUE);
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, 1001, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  // The field now holds "-42", which is no unsigned number, so the same read without the signed
  // flag has to report failure through ok.
  GetDlgItemInt(dlg, 1001, &ok, FALSE);
  EXPECT_FALSE(ok);
  DestroyWindow(dlg);
}

// The raw bytes of the note template, copied out of the resource once and kept for the life of the
// process. Callers get a const reference; one that needs a writable block takes its own copy.
const std::vector<BYTE> &noteBytes() {
  static std::vector<BYTE> b = [] {
    HMODULE m = qvResGetModule();
    HRSRC r = qvResFind(m, "FIXTURE_NOTE", qvResIntResource(QVRES_TYPE_DIALOG));
    auto *p = static_cast<const BYTE *>(qvResLock(qvResLoad(m, r)));
    return std::vector<BYTE>(p, p + qvResSize(m, r));
  }();
  return b;
}

TEST(DialogTemplate, BothFormsParseAndShortBytesFail) {
  qvw::DlgTemplate t;
  const std::vector<BYTE> &ex = noteBytes();
  ASSERT_TRUE(qvw::parseDialogTemplate(ex.data(), ex.size(), t));
  // The fixture is stored in the extended form; the short form is built by hand further down, so
  // both branches of the parser are covered.
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.cx, 120);
  EXPECT_EQ(t.title, "Note");
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_EQ(t.face, "MS UI Gothic");
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[1].id, static_cast<DWORD>(IDOK));
  // A class may be given by number or by name. 0x80 stands for the button class here, while the
  // short form below uses a name for the dialog itself.
  EXPECT_TRUE(t.items[1].cls.isNumber);
  EXPECT_EQ(t.items[1].cls.number, 0x80);
  EXPECT_EQ(t.items[0].title.text, "Saved.");
  // Every cut inside the template is refused.
  for (size_t n = 1; n + 2 < ex.size(); ++n) EXPECT_FALSE(qvw::parseDialogTemplate(ex.data(), n, t)) << n;

  // The short form: a header, class by name, no font, an item with creation data.
  std::vector<WORD> w;
  // Templates are sequences of 16-bit words, so a 32-bit value goes in as its low word followed by
  // its high word.
  auto dword = [&](DWORD v) {
    w.push_back(static_cast<WORD>(v));
    w.push_back(static_cast<WORD>(v >> 16));
  };
  // Strings are UTF-16 with a closing zero word, hence "Short" takes six words.
  auto text = [&](const char16_t *s) {
    for (; *s; ++s) w.push_back(*s);
    w.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION);
  dword(WS_EX_TOOLWINDOW);
  w.push_back(1);
  for (short v : {1, 2, 30, 40}) w.push_back(static_cast<WORD>(v));
  w.push_back(0);  // no menu
  text(u"MyClass");
  text(u"Short");
  // Items start on a 32-bit boundary, that is at an even word index. The header comes to
  // 2+2+1+4+1+8+6 = 24 words, so nothing is added here, but a change to either string could make
  // the count odd.
  if (w.size() % 2) w.push_back(0);
  dword(WS_CHILD | WS_VISIBLE);
  dword(0);
  for (short v : {3, 4, 20, 10}) w.push_back(static_cast<WORD>(v));
  w.push_back(55);
  // 0xFFFF says that a number follows in place of a string. It is used twice: for the class, and
  // then for the title.
  w.push_back(0xFFFF);
  w.push_back(0x82);
  w.push_back(0xFFFF);
  w.push_back(300);  // an image by number
  // The length of the creation data in bytes, not counting this word. The next word 0xABCD is
  // stored low byte first, so it is expected back as CD, AB.
  w.push_back(2);
  w.push_back(0xABCD);
  // The same t has already held the extended template with a font and two items, and has been
  // through the refused cuts. The checks below hold only if a parse leaves nothing over from an
  // earlier one.
  ASSERT_TRUE(qvw::parseDialogTemplate(w.data(), w.size() * 2, t));
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(t.cls.text, "MyClass");
  EXPECT_EQ(t.title, "Short");
  EXPECT_FALSE(t.hasFont);
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].id, 55u);
  EXPECT_EQ(t.items[0].cx, 20);
  EXPECT_TRUE(t.items[0].title.isNumber);
  EXPECT_EQ(t.items[0].title.number, 300);
  EXPECT_EQ(t.items[0].extra, (std::vector<BYTE>{0xCD, 0xAB}));
  // One byte less cuts into the creation data, which has to fail instead of giving a shorter item.
  EXPECT_FALSE(qvw::parseDialogTemplate(w.data(), w.size() * 2 - 1, t));
}

TEST(Dialog, IndirectCreationFromACopyIsAnsweredByCaption) {
  std::vector<BYTE> copy = noteBytes();
  // The template comes from plain memory and has no resource name, so the script is matched by the
  // caption "Note". The command is posted, which leaves it for the modal loop to deliver after the
  // script returns.
  winDriverOnDialog("Note", [](HWND dlg) { PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), nullptr, endOnCommand, 0);
  winDriverClearDialogScripts();
  EXPECT_EQ(r, IDOK);
  // Closing the modeless form through the close box asks for cancel.
  g_commands.clear();
  HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), nullptr, recordCommands, 0);
  ASSERT_TRUE(dlg);
  // The dialog turns WM_CLOSE into a Cancel command and does not close by itself; recordCommands
  // ignores that command, so the window is still there for the next step.
  SendMessageA(dlg, WM_CLOSE, 0, 0);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(LOWORD(g_commands[0]), IDCANCEL);
  EXPECT_TRUE(EndDialog(dlg, 5));
  // EndDialog hides a modeless dialog without destroying it, so the test has to call
  // DestroyWindow. After that the handle is dead and a second EndDialog fails.
  EXPECT_FALSE(IsWindowVisible(dlg));
  DestroyWindow(dlg);
  EXPECT_FALSE(EndDialog(dlg, 5));
}

}  // namespace

namespace {

TEST(MessageBox, ScriptedAnswersAreRecordedWithTextAndStyle) {
  // The driver keeps its records across tests; without clearing them first the count of three
  // below would depend on what ran before.
  winDriverClearMessageBoxes();
  // The answer is matched on a part of the message text, here one word of the question.
  winDriverAnswerMessageBox("overwrite", IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Do you overwrite the file?", "Save", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  // Unanswered boxes in a headless process take their default button.
  EXPECT_EQ(MessageBoxA(nullptr, "Discard?", "Close", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Done.", nullptr, MB_OK), IDOK);
  const auto &r = winDriverMessageBoxes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].text, "Do you overwrite the file?");
  EXPECT_EQ(r[0].caption, "Save");
  EXPECT_EQ(r[0].style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(r[0].answer, IDNO);
  EXPECT_EQ(r[1].answer, IDCANCEL);
  winDriverClearMessageBoxes();
}

TEST(MessageBox, TheBoxIsADialogDrivenByItsKeys) {
  // A yes/no box has no cancel button: Escape answers No; Tab and Enter press the second button.
  struct Case {
    std::vector<int> keys;
    INT_PTR answer;
  };
  // Each case gives the keys to press and the expected answer. Yes has the focus at first, so
  // Enter alone answers IDYES, while Tab moves on to No before Enter.
  const Case cases[] = {{{VK_ESCAPE}, IDNO}, {{VK_TAB, VK_RETURN}, IDNO}, {{VK_RETURN}, IDYES}};
  for (const Case &c : cases) {
    HWND seen = nullptr;
    winDriverOnDialog("Ask", [&](HWND dlg) {
      seen = dlg;
      EXPECT_TRUE(GetDlgItem(dlg, IDYES));
      EXPECT_TRUE(GetDlgItem(dlg, IDNO));
      EXPECT_FALSE(GetDlgItem(dlg, IDCANCEL));
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDYES);
      for (int vk : c.keys) {
        winInjectKey(vk, true);
        winInjectKey(vk, false);
      }
    });
    INT_PTR r = MessageBoxA(nullptr, "Keep it?", "Ask", MB_YESNO);
    // Proves that the script ran. Otherwise an unanswered box would take its default, Yes, and the
    // Enter case would pass without a key being handled.
    EXPECT_TRUE(seen);
    EXPECT_EQ(r, c.answer) << c.keys.size();
    winDriverClearDialogScripts();
  }
  winDriverClearMessageBoxes();
}

// A template in the older binary form, enough for nesting tests: controls of the button (0x80) and
// edit (0x81) classes.
struct TemplateItem {
  // Without WS_CHILD and WS_VISIBLE, which buildTemplate adds to each item.
  DWORD style;
  WORD id;
  WORD atom;
  const char *title;
};

// Builds a template of 160 by 100 units with its items in one column, 14 units apart and 12 high:
// the tops are 4, 18, 32 and so on. No font fields are written, so the style passed in must not
// include DS_SETFONT.
std::vector<WORD> buildTemplate(DWORD style, DWORD exStyle, std::initializer_list<TemplateItem> items) {
  std::vector<WORD> w;
  auto dword = [&](DWORD v) {
    w.push_back(static_cast<WORD>(v & 0xFFFF));
    w.push_back(static_cast<WORD>(v >> 16));
  };
  auto text = [&](const char *t) {
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended into a
    // different character.
    for (; *t; ++t) w.push_back(static_cast<WORD>(static_cast<unsigned char>(*t)));
    w.push_back(0);
  };
  dword(style);
  dword(exStyle);
  // The header takes 12 words and an item with an empty title 13, so a second item after it would
  // start at word 25 and is padded to 26.
  w.push_back(static_cast<WORD>(items.size()));
  for (short v : {0, 0, 160, 100}) w.push_back(static_cast<WORD>(v));
  w.push_back(0);  // no menu
  w.push_back(0);  // the dialog class
  text("");
  short y = 4;
  for (const TemplateItem &it : items) {
    if (w.size() % 2) w.push_back(0);  // items start on a 32-bit boundary
    dword(it.style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {short{4}, y, short{60}, short{12}}) w.push_back(static_cast<WORD>(v));
    y = static_cast<short>(y + 14);
    w.push_back(it.id);
    w.push_back(0xFFFF);
    w.push_back(it.atom);
    text(it.title);
    // No creation data: its length word is zero, but it has to be present.
    w.push_back(0);
  }
  return w;
}

// Clicks together with the dialog whose procedure received them, which is what tells the outer and
// the nested dialog apart.
std::vector<std::pair<HWND, WPARAM>> g_commandsTo;

INT_PTR recordCommandsTo(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  // Edits send notifications of their own, so just clicks are kept; the nested test compares the
  // whole list exactly.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_commandsTo.emplace_back(dlg, wParam);
  return msg == WM_INITDIALOG;
}

TEST(Dialog, TheKeyboardWalksIntoAndOutOfANestedDialog) {
  g_commandsTo.clear();
  const WORD kButton = 0x80, kEdit = 0x81;
  const DWORD kTab = WS_TABSTOP, kChild = WS_CHILD | WS_VISIBLE;
  std::vector<WORD> outerT = buildTemplate(DWORD{WS_POPUP | WS_CAPTION}, 0,
                                           {{kTab | WS_BORDER, 10, kEdit, ""},
                                            {kTab | BS_DEFPUSHBUTTON, IDOK, kButton, "OK"},
                                            {kTab | BS_PUSHBUTTON, IDCANCEL, kButton, "Cancel"}});
  // DS_CONTROL makes this a dialog that serves as a control of another one. Control 23 has no
  // WS_GROUP and so belongs to the group begun by 22; the static 24 opens a new group and thereby
  // ends that one.
  std::vector<WORD> innerT = buildTemplate(kChild | DS_CONTROL, 0,
                                           {{kTab | WS_BORDER, 20, kEdit, ""},
                                            {kTab | BS_PUSHBUTTON, 21, kButton, "&Go"},
                                            {kTab | WS_GROUP | BS_AUTORADIOBUTTON, 22, kButton, "One"},
                                            {BS_AUTORADIOBUTTON, 23, kButton, "Two"},
                                            {WS_GROUP, 24, 0x82, ""}});
  HWND outer = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(outerT.data()), nullptr,
                                          recordCommandsTo, 0);
  ASSERT_TRUE(outer);
  HWND inner = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(innerT.data()), outer,
                                          recordCommandsTo, 0);
  ASSERT_TRUE(inner);
  EXPECT_EQ(GetParent(inner), outer);
  // This style lets the keyboard walk enter the child instead of treating it as a single control.
  // It is not in the template passed in, so creation has to add it.
  EXPECT_TRUE(GetWindowLongA(inner, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // The nested dialog sits after the edit in the tab order.
  SetWindowPos(inner, GetDlgItem(outer, 10), 0, 70, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(outer, SW_SHOW);
  SetActiveWindow(outer);
  SetFocus(GetDlgItem(outer, 10));

  // The walk enters the nested dialog after 10, passes over 23, which is no tab stop, leaves for
  // OK and Cancel, then wraps and comes in again at 20.
  const int order[] = {20, 21, 22, IDOK, IDCANCEL, 10, 20};
  for (int id : order) {
    pressKey(outer, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  winInjectKey(VK_SHIFT, true);
  // From 20 the first Shift+Tab leaves the nested dialog for 10, and the second wraps backwards to
  // Cancel.
  pressKey(outer, VK_TAB);
  pressKey(outer, VK_TAB);
  winInjectKey(VK_SHIFT, false);
  pumpDialog(outer);
  EXPECT_EQ(GetFocus(), GetDlgItem(outer, IDCANCEL));

  // Arrows stay in the nested dialog's group.
  SetFocus(GetDlgItem(inner, 22));
  pressKey(outer, VK_DOWN);
  EXPECT_EQ(GetFocus(), GetDlgItem(inner, 23));
  EXPECT_EQ(IsDlgButtonChecked(inner, 23), static_cast<UINT>(BST_CHECKED));

  // Enter in the nested edit presses the outer default; on the nested button it presses that button,
  // which then looks like the default.
  SetFocus(GetDlgItem(inner, 20));
  pressKey(outer, VK_RETURN);
  SendMessageA(outer, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(inner, 21)), TRUE);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(inner, 21), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(GetWindowLongA(GetDlgItem(outer, IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
  pressKey(outer, VK_RETURN);
  // A mnemonic reaches the nested button from the outer edit.
  SetFocus(GetDlgItem(outer, 10));
  // The focus is in an edit, which would type a plain letter, so the mnemonic comes as WM_SYSCHAR.
  // The small g also has to match the capital in "&Go".
  PostMessageA(GetFocus(), WM_SYSCHAR, 'g', 0);
  pumpDialog(outer);
  EXPECT_EQ(GetFocus(), GetDlgItem(inner, 21));
  using Cmd = std::pair<HWND, WPARAM>;
  // In order: the arrow key checking 23, Enter from the nested edit reaching the outer OK, Enter
  // on button 21, and the mnemonic pressing 21 again. Each goes to the dialog that directly holds
  // the button.
  EXPECT_EQ(g_commandsTo, (std::vector<Cmd>{{inner, MAKEWPARAM(23, BN_CLICKED)},
                                            {outer, MAKEWPARAM(IDOK, BN_CLICKED)},
                                            {inner, MAKEWPARAM(21, BN_CLICKED)},
                                            {inner, MAKEWPARAM(21, BN_CLICKED)}}));
  // Filtered by the nested dialog, Tab still leaves it for the outer controls.
  SetFocus(GetDlgItem(inner, 23));
  // Here the nested dialog itself is passed to IsDialogMessageA, so the walk has to climb to the
  // outer dialog to find OK.
  pressKey(inner, VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(outer, IDOK));
  // A hidden nested dialog drops out of the tab order.
  ShowWindow(inner, SW_HIDE);
  SetFocus(GetDlgItem(outer, 10));
  pressKey(outer, VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
  DestroyWindow(outer);
  EXPECT_FALSE(IsWindow(inner));
}

TEST(Dialog, AWindowWithRoomForADialogIsNoDialog) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  // Enough extra bytes for a dialog's own data, so a dialog cannot be told from another window by
  // the size of that area.
  wc.cbWndExtra = DLGWINDOWEXTRA + 8;
  wc.lpszClassName = "QvRoomyWindow";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(0, "QvRoomyWindow", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // Puts a nonzero value into the extra bytes, so that content found there is not taken for a
  // dialog's state either.
  SetWindowLongPtrA(w, 24, 0x1234);
  MSG m{w, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(w, &m));
  EXPECT_FALSE(EndDialog(w, 1));
  DestroyWindow(w);
}

}  // namespace

namespace {

struct MsgBoxLayout {
  // The text and button rectangles are in the dialog's client coordinates, the window rectangle in
  // screen coordinates, so compare the latter with the monitor and not with the others.
  RECT text, client, window, lowestButton;
  int textNeeds;  // the height the static's own text takes at its width
};

// Shows a box, reads where its text and buttons lie, and closes it.
MsgBoxLayout msgBoxLayoutOf(const char *text, UINT type) {
  // Zeroed, so that the first button found always beats the empty lowestButton. The script fills
  // it by reference while MessageBoxA is still running.
  MsgBoxLayout got{};
  winDriverOnDialog("Layout", [&](HWND dlg) {
    HWND label = GetDlgItem(dlg, 0xFFFF);
    GetWindowRect(label, &got.text);
    GetWindowRect(dlg, &got.window);
    GetClientRect(dlg, &got.client);
    // A RECT is converted as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&got.text), 2);
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
      if (HWND b = GetDlgItem(dlg, id)) {
        RECT r;
        GetWindowRect(b, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&r), 2);
        if (r.bottom > got.lowestButton.bottom) got.lowestButton = r;
      }
    HDC dc = GetDC(label);
    // A device context does not start out with the control's font, and measuring with another font
    // would give the wrong height.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    // With DT_CALCRECT and DT_WORDBREAK the width given here is kept and the height is worked out,
    // so the text is measured at the width the box gave its label.
    RECT need{0, 0, got.text.right - got.text.left, 0};
    got.textNeeds = DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(label, dc);
    EndDialog(dlg, IDOK);
  });
  MessageBoxA(nullptr, text, "Layout", type);
  winDriverClearDialogScripts();
  winDriverClearMessageBoxes();
  return got;
}

TEST(MessageBox, TheBoxHoldsEveryLineOfItsText) {
  const char *texts[] = {
      "First line.\nSecond line.\nThird line.",
      "One.\r\nTwo.\r\nThree.\r\nFour.\r\nFive.",
      "Not every page was exported: a page could not be read or written. The other pages were. Look at "
      "the pages that are missing and export them again once they can be read.",
  };
  auto check = [](const char *t, UINT type) {
    const MsgBoxLayout l = msgBoxLayoutOf(t, type);
    // At least three lines of ten pixels. This guards the checks after it, which would hold
    // trivially if the measured height were zero.
    EXPECT_GE(l.textNeeds, 3 * 10) << t;
    EXPECT_GE(l.text.bottom - l.text.top, l.textNeeds) << t;
    EXPECT_GE(l.lowestButton.top, l.text.bottom) << t;
    EXPECT_LE(l.lowestButton.bottom, l.client.bottom) << t;
  };
  for (const char *t : texts)
    for (UINT type : {UINT{MB_OK}, UINT{MB_YESNOCANCEL | MB_ICONWARNING}}) check(t, type);
  // Lines of equal words fill to the same width: whichever count fills its last line, a line broken one
  // word early when drawn would push a word out of the box.
  std::string words = "page";
  for (int n = 2; n <= 60; ++n) {
    words += " page";
    // The text grows by one word per round and is checked from 24 to 60 words; shorter texts are
    // passed over because check expects at least three lines' height.
    if (n >= 24) check(words.c_str(), MB_OK);
  }
}

TEST(MessageBox, ALongTextKeepsTheBoxOnTheScreen) {
  // The structure's size has to be filled in before GetMonitorInfoA, which uses it to tell which
  // form it was given.
  MONITORINFO was{sizeof was, {}, {}, 0};
  GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &was);
  // The work area ends at 450 while the monitor goes on to 480, so a box that merely fits the
  // monitor would still fail the bottom check.
  const WinDriverMonitor small{{0, 0, 640, 480}, {0, 0, 640, 450}};
  winDriverSetMonitors(&small, 1);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "This sentence repeats to make a message far taller than the screen. ";
  const MsgBoxLayout l = msgBoxLayoutOf(text.c_str(), MB_OKCANCEL | MB_ICONERROR);
  const WinDriverMonitor back{was.rcMonitor, was.rcWork};
  // The monitor setup belongs to the driver and outlives this test, so the primary monitor's
  // rectangles are put back once the box has been measured.
  winDriverSetMonitors(&back, 1);
  EXPECT_GE(l.window.left, 0);
  EXPECT_GE(l.window.top, 0);
  EXPECT_LE(l.window.right, 640);
  EXPECT_LE(l.window.bottom, 450);
  EXPECT_GT(l.text.right - l.text.left, 360);  // wider lines before anything is cut
  EXPECT_GE(l.lowestButton.top, l.text.bottom);
  EXPECT_LE(l.lowestButton.bottom, l.client.bottom);
}

}  // namespace
