/*
 * Drives the input-method calls from both ends: the tests play the input method through the
 * driver's injection calls and the program through the Imm calls. A composing window logs the
 * messages it gets and reads the composition inside its handler, as a real program would. Because
 * the messages are posted, nothing is observed until pumpMessages runs. The composition's points
 * belong to the thread and outlast a window, so tests that set them put the defaults back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ulw/ultext.h"
#include "platform/win/core/imm_p.h"
#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND makeWindow() {
  // The class is registered once for all the windows made here, as its name can be taken only
  // once.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "ImmTestWindow";
    RegisterClassExA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "ImmTestWindow", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(InputMethod, StateIsKeptPerWindowAndEndsWithIt) {
  HWND a = makeWindow(), b = makeWindow();
  HIMC ca = ImmGetContext(a), cb = ImmGetContext(b);
  ASSERT_TRUE(ca);
  ASSERT_TRUE(cb);
  EXPECT_FALSE(ImmGetOpenStatus(ca));
  // 99 is not a value the call should give, so an output left unwritten is noticed.
  DWORD mode = 99, sentence = 99;
  ASSERT_TRUE(ImmGetConversionStatus(ca, &mode, &sentence));
  EXPECT_EQ(mode, IME_CMODE_ALPHANUMERIC);

  EXPECT_TRUE(ImmSetOpenStatus(ca, TRUE));
  EXPECT_TRUE(ImmSetConversionStatus(ca, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, 0));
  EXPECT_TRUE(ImmReleaseContext(a, ca));
  // A context taken again holds what was set; the other window's is untouched.
  ca = ImmGetContext(a);
  EXPECT_TRUE(ImmGetOpenStatus(ca));
  ImmGetConversionStatus(ca, &mode, nullptr);
  EXPECT_EQ(mode, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN);
  EXPECT_FALSE(ImmGetOpenStatus(cb));
  ImmGetConversionStatus(cb, &mode, nullptr);
  EXPECT_EQ(mode, IME_CMODE_ALPHANUMERIC);

  DestroyWindow(a);
  // The context still holds the destroyed window's handle. The calls must refuse it and leave mode
  // at 7.
  mode = 7;
  EXPECT_FALSE(ImmGetConversionStatus(ca, &mode, nullptr));
  EXPECT_EQ(mode, 7u);
  EXPECT_FALSE(ImmSetOpenStatus(ca, TRUE));
  EXPECT_FALSE(ImmGetContext(a));
  EXPECT_FALSE(ImmGetContext(nullptr));
  DestroyWindow(b);
}

// What a window that composes reads at each composition message, with the messages around it.
struct Reading {
  std::string messages;
  std::u16string text, result;
  std::vector<uint8_t> attributes;
  std::vector<uint32_t> clauses;
  // Stays -1 when a message does not announce a cursor position.
  LONG cursor = -1;
};

// The hook keeps a pointer to this object, so it must stay where it was made. The window is
// destroyed in the destructor's body, while the log and the strings the hook writes to still
// exist.
struct ComposingWindow {
  MsgLog log;
  HWND hwnd;
  std::vector<Reading> readings;
  std::string messages;
  ComposingWindow() {
    // The hook returns true for a message it has answered through r, and false to let it go on to
    // the usual handling.
    log.hook = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT *r) {
      switch (m) {
        case WM_IME_STARTCOMPOSITION: messages += "start "; break;
        case WM_IME_ENDCOMPOSITION: messages += "end "; break;
        case WM_IME_NOTIFY: messages += w == IMN_OPENCANDIDATE ? "open " : w == IMN_CLOSECANDIDATE ? "close " : "notify "; break;
        case WM_IME_CHAR: messages += "imechar "; break;
        // Logs the character code and the scan code bits of lParam; characters from a composition
        // come from no key and are expected with 0.
        case WM_CHAR: messages += "char:" + std::to_string(w) + ":" + std::to_string((l >> 16) & 0xFF) + " "; break;
        case WM_IME_COMPOSITION: {
          messages += "comp:" + std::to_string(l) + " ";
          Reading rd;
          HIMC c = ImmGetContext(h);
          auto take = [&](DWORD index, auto &out) {
            // The first call asks for the length in bytes and the second fetches the data. Two
            // UTF-16 characters answer 4, so out gets 4 / 2 = 2 elements; the same code serves the
            // one-byte attributes and the four-byte clauses.
            const LONG n = ImmGetCompositionStringW(c, index, nullptr, 0);
            out.resize(static_cast<size_t>(n) / sizeof(out[0]));
            if (n > 0) ImmGetCompositionStringW(c, index, out.data(), static_cast<DWORD>(n));
          };
          if (l & GCS_COMPSTR) take(GCS_COMPSTR, rd.text);
          if (l & GCS_COMPATTR) take(GCS_COMPATTR, rd.attributes);
          if (l & GCS_COMPCLAUSE) take(GCS_COMPCLAUSE, rd.clauses);
          if (l & GCS_CURSORPOS) rd.cursor = ImmGetCompositionStringW(c, GCS_CURSORPOS, nullptr, 0);
          if (l & GCS_RESULTSTR) take(GCS_RESULTSTR, rd.result);
          ImmReleaseContext(h, c);
          readings.push_back(rd);
          if (l & GCS_RESULTSTR) return false;  // the system turns it into characters
          *r = 0;
          return true;
        }
        default: return false;
      }
      return false;
    };
    hwnd = log.create("composer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    // Compositions are posted to the focus window, so without this the window might hear nothing.
    SetFocus(hwnd);
  }
  ~ComposingWindow() { DestroyWindow(hwnd); }
};

TEST(Composition, APreEditAndItsCommitReachTheFocusWindowInOrder) {
  ComposingWindow w;
  // A reading with the cursor inside it, then two clauses with the second one being converted.
  winInjectComposition(u"かん", {}, {}, 1);
  // Pumped after each injection: with both pre-edits queued, the first message would already read
  // the second text.
  pumpMessages();
  winInjectComposition(u"漢字です", {ATTR_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED},
                       {0, 2, 4}, 4);
  pumpMessages();
  winInjectCompositionResult(u"漢字です");
  pumpMessages();
  const std::string comp = "comp:" + std::to_string(GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART);
  // 2048 is GCS_RESULTSTR. The four IME characters come while that message is being handled,
  // before the close and end messages already queued. The plain characters are queued behind
  // those: eight bytes, two for each of the four characters in code page 932.
  EXPECT_EQ(w.messages, "start " + comp + " " + comp + " open comp:2048 imechar imechar imechar imechar close end "
                        "char:138:0 char:191:0 char:142:0 char:154:0 char:130:0 char:197:0 char:130:0 char:183:0 ");
  ASSERT_EQ(w.readings.size(), 3u);
  EXPECT_EQ(w.readings[0].text, u"かん");
  // No attributes or clauses were given, so each character counts as input and the whole text as
  // one clause from 0 to 2.
  EXPECT_EQ(w.readings[0].attributes, (std::vector<uint8_t>{ATTR_INPUT, ATTR_INPUT}));
  EXPECT_EQ(w.readings[0].clauses, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(w.readings[0].cursor, 1);
  // The given list already ends at the text's length of 4, so no closing offset is added.
  EXPECT_EQ(w.readings[1].clauses, (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(w.readings[1].attributes[2], ATTR_TARGET_CONVERTED);
  EXPECT_EQ(w.readings[2].result, u"漢字です");
  EXPECT_TRUE(w.readings[2].text.empty());
}

TEST(Composition, AnEmptiedPreEditEndsWithoutAResult) {
  ComposingWindow w;
  winInjectComposition(u"あ", {}, {0, 1}, 1);
  winInjectComposition(u"", {}, {}, 0);
  pumpMessages();
  // Searched for rather than compared whole, because the first pre-edit's messages are in the same
  // log. No character was a conversion target, so no close message stands between the two.
  EXPECT_NE(w.messages.find("comp:0 end "), std::string::npos) << w.messages;
  EXPECT_EQ(w.messages.find("char"), std::string::npos);
  // A second empty pre-edit has no composition to end.
  w.messages.clear();
  winInjectComposition(u"", {}, {}, 0);
  pumpMessages();
  EXPECT_EQ(w.messages, "");
}

TEST(Composition, TheProgramCompletesOrCancelsAndIsRecorded) {
  ComposingWindow w;
  // The list of notifications is shared by the whole process; earlier ones are thrown away so that
  // the count of two below holds.
  winDriverImeNotifications(true);
  HIMC c = ImmGetContext(w.hwnd);
  winInjectComposition(u"にほん", {}, {}, 3);
  pumpMessages();
  // The pre-edit came from the driver, so its text is committed at once and needs only the pump to
  // be seen.
  EXPECT_TRUE(ImmNotifyIME(c, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
  pumpMessages();
  ASSERT_FALSE(w.readings.empty());
  EXPECT_EQ(w.readings.back().result, u"にほん");
  w.messages.clear();
  winInjectComposition(u"ご", {}, {}, 1);
  pumpMessages();
  w.messages.clear();
  EXPECT_TRUE(ImmNotifyIME(c, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
  pumpMessages();
  // A cancelled pre-edit is emptied and ended, with no result and no characters.
  EXPECT_EQ(w.messages, "comp:0 end ");
  const auto notes = winDriverImeNotifications(true);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], std::make_pair(DWORD{NI_COMPOSITIONSTR}, DWORD{CPS_COMPLETE}));
  EXPECT_EQ(notes[1].second, DWORD{CPS_CANCEL});
  ImmReleaseContext(w.hwnd, c);
}

TEST(Composition, DescriptionPointsAndDeadContexts) {
  ComposingWindow w;
  char name[256] = "x";
  // With no description set, the answer is 0 and the buffer still gets its terminator in place of
  // the "x".
  EXPECT_EQ(ImmGetDescriptionA(GetKeyboardLayout(0), name, sizeof name), 0u);
  EXPECT_STREQ(name, "");
  EXPECT_TRUE(ImmIsIME(GetKeyboardLayout(0)));
  winDriverSetImeDescription("ATOK 2026");
  // Room for five bytes means four characters and the terminator.
  EXPECT_EQ(ImmGetDescriptionA(GetKeyboardLayout(0), name, 5), 4u);
  EXPECT_STREQ(name, "ATOK");
  winDriverSetImeDescription(nullptr);

  HIMC c = ImmGetContext(w.hwnd);
  POINT origin{0, 0};
  ClientToScreen(w.hwnd, &origin);
  COMPOSITIONFORM cf{CFS_POINT, {10, 20}, {}};
  EXPECT_TRUE(ImmSetCompositionWindow(c, &cf));
  POINT at{};
  ASSERT_TRUE(winDriverImeCursor(&at));
  // The point was given in the window's client coordinates and comes back in the screen's, hence
  // the added origin.
  EXPECT_EQ(at.x, origin.x + 10);
  EXPECT_EQ(at.y, origin.y + 20);
  // The candidates' point wins over the composition's while the composition runs.
  CANDIDATEFORM kf{0, CFS_CANDIDATEPOS, {30, 40}, {}};
  EXPECT_TRUE(ImmSetCandidateWindow(c, &kf));
  ASSERT_TRUE(winDriverImeCursor(&at));
  EXPECT_EQ(at.x, origin.x + 30);
  // Both styles go back to the default, or the next test's window would inherit these points.
  cf.dwStyle = CFS_DEFAULT;
  ImmSetCompositionWindow(c, &cf);
  kf.dwStyle = CFS_DEFAULT;
  ImmSetCandidateWindow(c, &kf);

  HWND gone = w.log.create("gone", WS_OVERLAPPED, 0, 0, 10, 10);
  // Taken while the window lives, so that a context which was once good is tried after the window
  // is gone.
  HIMC dead = ImmGetContext(gone);
  DestroyWindow(gone);
  EXPECT_EQ(ImmGetCompositionStringW(dead, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
  EXPECT_FALSE(ImmNotifyIME(dead, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
  ImmReleaseContext(w.hwnd, c);
}

TEST(Composition, TheCandidatesKeepOffTheExcludedArea) {
  ComposingWindow w;
  HIMC c = ImmGetContext(w.hwnd);
  POINT origin{0, 0};
  ClientToScreen(w.hwnd, &origin);
  // The area starts at the point itself, so left and top would be the same either way; only right
  // and bottom show that the whole area was used.
  CANDIDATEFORM kf{0, CFS_EXCLUDE, {30, 40}, {30, 40, 60, 130}};
  ASSERT_TRUE(ImmSetCandidateWindow(c, &kf));
  CANDIDATEFORM back{};
  ASSERT_TRUE(ImmGetCandidateWindow(c, 0, &back));
  EXPECT_EQ(back.dwStyle, DWORD{CFS_EXCLUDE});
  EXPECT_EQ(back.ptCurrentPos.x, 30);
  EXPECT_EQ(back.rcArea.right, 60);
  EXPECT_EQ(back.rcArea.bottom, 130);
  // The front ends open the list beyond the rectangle they are given: it is the whole area.
  RECT r{};
  ASSERT_TRUE(qvw::imeCursorRect(r));
  EXPECT_EQ(r.left, origin.x + 30);
  EXPECT_EQ(r.top, origin.y + 40);
  EXPECT_EQ(r.right, origin.x + 60);
  EXPECT_EQ(r.bottom, origin.y + 130);
  // With no area the list goes at the point, in a rectangle the front ends do not drop.
  kf.rcArea = RECT{30, 40, 30, 40};
  // The style still excludes an area, but one without width or height, so the point decides and
  // the rectangle is made one pixel wide and high.
  ImmSetCandidateWindow(c, &kf);
  ASSERT_TRUE(qvw::imeCursorRect(r));
  EXPECT_EQ(r.left, origin.x + 30);
  EXPECT_EQ(r.top, origin.y + 40);
  EXPECT_GT(r.right, r.left);
  EXPECT_GT(r.bottom, r.top);
  kf = CANDIDATEFORM{0, CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
  ImmSetCandidateWindow(c, &kf);
  ImmReleaseContext(w.hwnd, c);
}

TEST(UserInterfaceLanguage, FollowsTheUtilityLibrary) {
  // The language is a setting of the whole process, so it is saved here and put back at the end.
  const WORD saved = ulGetUILanguage();
  ulSetUILanguage(LANG_ID_JAPANESE);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0411);
  ulSetUILanguage(LANG_ID_ENGLISH);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
  // 2052 is neither of the two languages set above (0x0411 is 1041 and 0x0409 is 1033), and
  // English is expected for it.
  ulSetUILanguage(2052);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0409);
  ulSetUILanguage(saved);
}

}  // namespace
