// The message box: a modal dialog with the text, the icon mark and the buttons of its style, built from
// a template made here, so that it runs through the same dialog manager as every other dialog.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/dialog/dialog_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// The id is both the control's and the answer that MessageBoxA returns.
struct Button {
  int id;
  const char *text;
};

// The order is the order on the screen from left to right, and the one that the default-button
// bits count in. A type not listed gets a single OK.
std::vector<Button> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

int defaultAnswer(UINT type) {
  std::vector<Button> b = buttonsOf(type);
  // The default-button bits, shifted down, are an index: MB_YESNO with MB_DEFBUTTON2 gives 1, the
  // No button. An index past the end takes the last button, so MB_OK with MB_DEFBUTTON3 still
  // answers OK.
  size_t i = std::min<size_t>((type & MB_DEFMASK) >> 8, b.size() - 1);
  return b[i].id;
}

// Lent to boxProc for WM_INITDIALOG; the text is not copied.
struct Box {
  const char *text;
  UINT type;
};

constexpr int kTextId = 0xFFFF;

// The work area of the monitor the box comes up on: its owner's, else the primary one.
RECT workAreaOf(HWND dlg) {
  HWND owner = GetWindow(dlg, GW_OWNER);
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoA(MonitorFromWindow(owner ? owner : dlg, MONITOR_DEFAULTTOPRIMARY), &mi);
  return mi.rcWork;
}

constexpr int kIconId = 20;

// WM_INITDIALOG does the whole layout, since the template has no controls: it measures the text,
// sizes the window, makes the controls and then places the box. After that, only clicks matter.
INT_PTR boxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const Box &box = *reinterpret_cast<const Box *>(lParam);
    // Clicks need just the type later, so the window keeps that and not a pointer to the box.
    SetWindowLongPtrA(dlg, DWLP_USER, static_cast<LONG_PTR>(box.type));
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    const std::vector<Button> buttons = buttonsOf(box.type);
    const int bw = 75, bh = 23, gap = 6, margin = 12, icon = (box.type & MB_ICONMASK) ? 32 : 0;
    // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
    const int textLeft = margin + (icon ? icon + margin : 0);
    // There is one gap fewer than there are buttons: three take 3 * 81 - 6 = 237.
    const int rowWidth = static_cast<int>(buttons.size()) * (bw + gap) - gap;
    // The box stays on the screen: a text too tall for it first gets wider lines, and only then is cut
    // at the bottom of its area, so the buttons can always be reached.
    RECT chrome{0, 0, 0, 0};
    // Adjusting an empty rectangle gives the thickness of the frame and caption, which the work
    // area has to hold besides the contents.
    AdjustWindowRectEx(&chrome, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
    const RECT work = workAreaOf(dlg);
    const int chromeWidth = chrome.right - chrome.left, chromeHeight = chrome.bottom - chrome.top;
    const int maxTextWidth = std::max(1, static_cast<int>(work.right - work.left) - chromeWidth - textLeft - margin);
    // The three margins lie above the text, between text and buttons, and below the buttons. The
    // lower bound of 1 keeps the sizes positive on a tiny screen.
    const int maxTextHeight = std::max(1, static_cast<int>(work.bottom - work.top) - chromeHeight - 3 * margin - bh);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT tr{};
    // The line width grows by half until the text fits in height or the width is used up: with
    // 1000 available it tries 360, 540, 810 and 1000. The last one ends the loop even when the
    // text is still too tall.
    for (int limit = std::min(360, maxTextWidth);; limit = std::min(maxTextWidth, limit * 3 / 2)) {
      // Set anew for each try, because DT_CALCRECT writes its result into it.
      tr = RECT{0, 0, limit, 0};
      DrawTextA(dc, box.text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      if (tr.bottom <= maxTextHeight || limit >= maxTextWidth) break;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A single word wider than the limit widens the measured rectangle, so it is cut to the space
    // there is.
    const int textWidth = std::min(static_cast<int>(tr.right), maxTextWidth);
    // At least as tall as the icon, so the buttons do not run into it under a short text.
    const int textHeight = std::min(std::max(static_cast<int>(tr.bottom), icon), maxTextHeight);
    // The wider of text and button row decides. A text 100 wide with one OK and no icon gives
    // max(124, 99) = 124.
    const int width = std::max(textLeft + textWidth + margin, rowWidth + 2 * margin);
    const int height = margin + textHeight + margin + bh + margin;
    RECT frame{0, 0, width, height};
    // The sizes so far are those of the contents; the window needs its frame on top.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE)));
    SetWindowPos(dlg, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto make = [&](const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id) {
      HWND c = CreateWindowExA(WS_EX_NOPARENTNOTIFY, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<WORD>(id))), nullptr, nullptr);
      if (c) {
        // Each new control goes behind the earlier ones, so that the Tab key follows the order of
        // creation, left to right.
        SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      }
      return c;
    };
    if (icon) {
      static const uintptr_t kIcons[] = {32513, 32514, 32515, 32516};  // hand, question, exclamation, asterisk
      // The icon bits count from 1, the table from 0: MB_ICONHAND is 0x10 and gives 0,
      // MB_ICONWARNING is 0x30 and gives 2. Higher values have no entry and leave the mark empty.
      const UINT kind = ((box.type & MB_ICONMASK) >> 4) - 1;
      HWND mark = make("Static", "", SS_ICON, margin, margin, icon, icon, kIconId);
      HICON image = kind < 4 ? LoadIconA(nullptr, MAKEINTRESOURCEA(kIcons[kind])) : nullptr;
      if (mark && image) SendMessageA(mark, STM_SETICON, reinterpret_cast<WPARAM>(image), 0);
    }
    // Without prefixes, an "&" in the text is shown as it is, just as it was measured above.
    make("Static", box.text, SS_NOPREFIX, textLeft, margin, textWidth, textHeight, kTextId);
    const int def = defaultAnswer(box.type);
    HWND focus = nullptr;
    int x = (width - rowWidth) / 2;
    for (const Button &b : buttons) {
      HWND c = make("Button", b.text, static_cast<DWORD>(WS_TABSTOP) | (b.id == def ? DWORD{BS_DEFPUSHBUTTON} : DWORD{BS_PUSHBUTTON}), x,
                    margin + textHeight + margin, bw, bh, b.id);
      if (b.id == def) focus = c;
      x += bw + gap;
    }
    // Tells the dialog manager which button Enter presses; the button's style alone is its look.
    SendMessageA(dlg, DM_SETDEFID, static_cast<WPARAM>(def), 0);
    // Centred over the owner, else on the screen.
    RECT area = work, me;
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    GetWindowRect(dlg, &me);
    const int w = me.right - me.left, h = me.bottom - me.top;
    // Kept inside the work area: for one from 0 to 1000, an owner from 900 to 1100 and a width of
    // 300, the centre gives 850 and the limit 700. The inner max keeps the upper bound from
    // falling below the lower, which std::clamp does not allow; a box too wide then starts at the
    // left edge.
    const int left = std::clamp<int>((area.left + area.right - w) / 2, work.left, std::max<int>(work.left, work.right - w));
    const int top = std::clamp<int>((area.top + area.bottom - h) / 2, work.top, std::max<int>(work.top, work.bottom - h));
    SetWindowPos(dlg, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    // The focus was set just above, so the dialog manager must not choose it again.
    return FALSE;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    int id = LOWORD(wParam);
    UINT type = static_cast<UINT>(GetWindowLongPtrA(dlg, DWLP_USER));
    // Cancel without a Cancel button comes from Escape or the close box, so it has to be turned
    // into an answer that the box offers.
    if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
      // Escape and the close box answer OK in a box with that one button, No to a Yes/No question, and
      // nothing otherwise.
      if ((type & MB_TYPEMASK) == MB_OK) id = IDOK;
      else if ((type & MB_TYPEMASK) == MB_YESNO) id = IDNO;
      else return TRUE;
    }
    EndDialog(dlg, id);
    return TRUE;
  }
  return FALSE;
}

// Used for one box and then removed.
struct Answer {
  std::string textPart;
  int answer;
};

// These lists are shared by the whole process and have no lock.
std::vector<Answer> &answers() {
  static std::vector<Answer> a;
  return a;
}

std::vector<WinDriverMessageBox> &records() {
  static std::vector<WinDriverMessageBox> r;
  return r;
}

void appendText(std::vector<WORD> &w, const char16_t *s) {
  for (; *s; ++s) w.push_back(*s);
  w.push_back(0);
}

}  // namespace

}  // namespace qvw

using namespace qvw;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  // The template carries no texts: the caption is set after creation, as it is CP932 already.
  std::vector<WORD> t;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.push_back(static_cast<WORD>(style));
  t.push_back(static_cast<WORD>(style >> 16));
  t.push_back(0);
  t.push_back(0);
  t.push_back(0);  // no items
  // Position and size. The 100 by 100 is a placeholder that boxProc replaces once it has measured
  // the text.
  for (int i = 0; i < 4; ++i) t.push_back(i < 2 ? 0 : 100);
  // No menu, the standard dialog class and no title, a zero word each; then the point size and the
  // font name, which DS_SETFONT requires.
  t.push_back(0);
  t.push_back(0);
  t.push_back(0);
  t.push_back(9);
  appendText(t, u"MS UI Gothic");
  Box box{text, type};
  HWND dlg = createDialog(nullptr, t.data(), t.size() * sizeof(WORD), owner, boxProc, reinterpret_cast<LPARAM>(&box),
                          true, std::string());
  // A box that could not be made answers 0 and leaves no record.
  if (!dlg) return 0;
  SetWindowTextA(dlg, caption);
  int answer = 0;
  auto &a = answers();
  // The oldest answer whose text occurs in the message is taken, so several for the same text
  // serve successive boxes in the order they were given.
  for (auto it = a.begin(); it != a.end(); ++it)
    if (std::string(text).find(it->textPart) != std::string::npos) {
      answer = it->answer;
      a.erase(it);
      break;
    }
  // Where nobody can see the box (no display), its default button answers.
  if (!answer && !hasDialogScript(dlg, std::string()) && !nativeDisplay()) answer = defaultAnswer(type);
  // Posted rather than sent, so that the click is handled inside the modal loop started next, by
  // the same path as a user's. The answer is not checked against the buttons of the box.
  if (answer) PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(answer), BN_CLICKED), 0);
  int result = static_cast<int>(runModalDialog(dlg, std::string()));
  // Recorded after the box has closed, because the result is part of the record; a box still open
  // is not in the list.
  records().push_back(WinDriverMessageBox{text, caption, type, result});
  return result;
}

void winDriverAnswerMessageBox(const char *textPart, int answer) {
  answers().push_back(Answer{textPart ? textPart : "", answer});
}

const std::vector<WinDriverMessageBox> &winDriverMessageBoxes() { return records(); }

// Drops unused answers as well as the records, so that neither reaches a later box or check.
void winDriverClearMessageBoxes() {
  answers().clear();
  records().clear();
}
