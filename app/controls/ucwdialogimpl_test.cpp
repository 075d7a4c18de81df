/*
 * Exercises the dialog and control wrappers through window messages: accepting and refusing OK,
 * nested id lookup, subclassing, created controls, loop filters and centring. FieldsDialog counts
 * what the OK and Cancel paths call, and its Refusing field decides whether OK gets through. The
 * modal test registers scripts with the window driver, which act while DoModal is in progress;
 * TearDown clears them so that none is left for a later test. Tests that change the font
 * procedure, DPI or monitors reset them at their end.
 */
#include "app/controls/ucwdialogimpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

// Both numbers name dialog templates in the module from qvResGetModule(); the driver scripts
// address the first as "#64001".
constexpr int kFields = 64001;
constexpr int kPage = 64002;

// Refuses until a test sets accept; asked shows how often validation got as far as this control.
struct Refusing : UCWControl {
  int accept = 0;
  int asked = 0;
  int Validate() override {
    ++asked;
    return accept;
  }
};

class FieldsDialog : public UCWDialogImplT<UCWindow> {
 public:
  // The module has to be set before DoModal or Create, which load the template through
  // ResolveModule().
  FieldsDialog() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return kFields; }
  // Runs at each WM_INITDIALOG, so field is attached anew when the same object is shown a second
  // time.
  void AttachControls() override { AttachControl(1001, field); }
  int ControlsToData() override {
    ++taken;
    return 1;
  }
  int OnCancel() override {
    ++cancels;
    return 1;
  }
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result, DWORD) override {
    switch (msg) {
      case WM_COMMAND:
        // Other ids are swallowed unrecorded, so notifications from the template's controls do not
        // disturb the comparison with commands.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) commands.push_back(wParam);
        return TRUE;
      case WM_CTLCOLOREDIT:
        result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
      case WM_USER + 5:
        result = 77;
        return TRUE;
    }
    return FALSE;
  }
  Refusing field;
  int taken = 0;
  int cancels = 0;
  std::vector<WPARAM> commands;
  HBRUSH brush = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
};

class DialogTemplate : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }
};

TEST_F(DialogTemplate, OkIsRefusedWhileAControlRefusesAndCommandsWithACodeGoToTheMap) {
  FieldsDialog dialog;
  // Proves that the script ran; had it been skipped, its expectations would have passed unnoticed.
  bool checked = false;
  winDriverOnDialog("#64001", [&](HWND dlg) {
    EXPECT_EQ(UCWindow::FromHandle(dlg), &dialog);
    EXPECT_EQ(dialog.IsModal(), 1);
    // Code 0 is a button press: OnCommand asks the field, is refused and stops before
    // ControlsToData, hence asked 1 and taken 0.
    SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.field.asked, 1);
    EXPECT_EQ(dialog.taken, 0);
    // From an accelerator: the map gets them, the dialog stays.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 1), 0);
    // The plain IDOK sent first is missing because OnCommand deals with it without calling the
    // map.
    EXPECT_EQ(dialog.commands, (std::vector<WPARAM>{MAKEWPARAM(IDOK, 1), MAKEWPARAM(IDCANCEL, 1)}));
    EXPECT_EQ(dialog.cancels, 0);
    // A colour handler's brush comes back as it is; other results through the message result.
    EXPECT_EQ(SendMessageA(dlg, WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(GetDlgItem(dlg, 1001))),
              reinterpret_cast<LRESULT>(dialog.brush));
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 5, 0, 0), 77);
    dialog.field.accept = 1;
    checked = true;
    // Posted rather than sent, so the dialog ends after this lambda has returned, not underneath
    // it.
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModal(nullptr, 9), IDOK);
  EXPECT_TRUE(checked);
  EXPECT_EQ(dialog.GetInitParam(), 9);
  EXPECT_EQ(dialog.taken, 1);
  EXPECT_EQ(dialog.IsModal(), 0);
  EXPECT_EQ(static_cast<HWND>(dialog), nullptr);
  EXPECT_EQ(static_cast<HWND>(dialog.field), nullptr);  // detached when its window died

  // The same object goes round again, which needs the handle and the modal flag cleared by the
  // first run.
  winDriverAnswerDialog("#64001", IDCANCEL);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.cancels, 1);
}

// TRUE at WM_INITDIALOG lets the system set the focus; FALSE for the rest leaves it to the default
// handling.
INT_PTR pageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(DialogTemplate, FindDlgItemLooksInsideNestedDialogs) {
  FieldsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  HWND page = CreateDialogParamA(qvResGetModule(), MAKEINTRESOURCEA(kPage), dialog, pageProc, 0);
  ASSERT_TRUE(page);
  HWND inner = GetDlgItem(page, 1101);
  // The page itself carries the id of one of its controls: the control inside is the answer.
  SetWindowLongPtrA(page, GWLP_ID, 1101);
  EXPECT_EQ(dialog.FindDlgItem(1101), inner);
  // 1102 is looked up inside the page, so the search has to walk the dialog's children and
  // descend.
  EXPECT_EQ(dialog.FindDlgItem(1102), GetDlgItem(page, 1102));
  EXPECT_EQ(dialog.FindDlgItem(1001), GetDlgItem(dialog, 1001));
  EXPECT_EQ(dialog.FindDlgItem(4242), nullptr);
  // A modeless dialog's OK destroys it.
  dialog.field.accept = 1;
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(static_cast<HWND>(dialog), nullptr);
  EXPECT_FALSE(IsWindow(page));
}

// Answers FALSE even for the message it counts, so the text still reaches the control's own
// procedure.
struct Counting : UCWControl {
  int texts = 0;
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT &, DWORD) override {
    if (msg == WM_SETTEXT) ++texts;
    return FALSE;
  }
};

TEST_F(DialogTemplate, ASubclassedControlLetsGoWhicheverDiesFirst) {
  FieldsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  HWND edit = GetDlgItem(dialog, 1003);
  const auto own = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  {
    // First order of dying: the wrapper goes at the end of this block while the edit lives, so its
    // destructor has to put the procedure back and clear the user slot.
    Counting wrapper;
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(wrapper.Attach(edit)), own);
    EXPECT_NE(GetWindowLongPtrA(edit, GWLP_WNDPROC), own);
    EXPECT_EQ(UCWindow::FromHandle(edit), &wrapper);
    SetWindowTextA(edit, "seen");
    EXPECT_EQ(wrapper.texts, 1);
    char text[16];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "seen");  // unhandled: the control's own procedure still answers
  }
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), own);
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_USERDATA), 0);

  // Second order: the window dies first, and WM_NCDESTROY empties the wrapper before its
  // destructor runs.
  Counting wrapper;
  wrapper.Attach(edit);
  DestroyWindow(edit);
  EXPECT_EQ(static_cast<HWND>(wrapper), nullptr);
  EXPECT_EQ(wrapper.GetPreviousProc(), nullptr);
  // Attaching another window afterwards starts clean.
  HWND other = GetDlgItem(dialog, 1002);
  wrapper.Attach(other);
  EXPECT_EQ(UCWindow::FromHandle(other), &wrapper);
  // Attaching null is how a caller lets go of a window: the held one is released and no new one is
  // hooked.
  wrapper.Attach(nullptr);
  EXPECT_EQ(GetWindowLongPtrA(other, GWLP_USERDATA), 0);
  dialog.Destroy();
}

// Supplies the class name that the base leaves empty and Create hands to CreateWindowExA.
struct PlainEdit : UCWControl {
  void GetWndClassName(UCString &name) override { name = "EDIT"; }
};

TEST_F(DialogTemplate, ACreatedControlIsAttachedAndTakesTheDialogFontAtHighResolution) {
  FieldsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // Static, so that the lambda below can read it without a capture.
  static HFONT font;
  font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  ucwSetQueryHDDialogUIFontProc([] { return font; });
  const CHiDpiHelper saved = *ucwGetHiDpiHelper();
  // 96 is the unscaled case, where the control must keep its font; at 144 it must take the dialog
  // font.
  for (int dpi : {96, 144}) {
    *ucwGetHiDpiHelper() = CHiDpiHelper(dpi, dpi);
    PlainEdit edit;
    // The RECT overload turns the corners into a size: 85 - 5 = 80 wide and 25 - 5 = 20 high.
    // Create does not scale it, so 80 is expected at both settings.
    ASSERT_EQ(edit.Create(dialog, RECT{5, 5, 85, 25}, WS_CHILD | WS_VISIBLE, 0, 2001, "made"), 1);
    EXPECT_EQ(GetDlgCtrlID(edit), 2001);
    EXPECT_EQ(UCWindow::FromHandle(edit), &edit);
    RECT r;
    GetWindowRect(edit, &r);
    EXPECT_EQ(r.right - r.left, 80);
    const bool patched = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)) == font;
    EXPECT_EQ(patched, dpi == 144);
    // The wrapper's destructor would merely give the window back, leaving a second control with id
    // 2001 for the next round.
    DestroyWindow(edit);
  }
  *ucwGetHiDpiHelper() = saved;
  ucwSetQueryHDDialogUIFontProc(nullptr);
  dialog.Destroy();
}

class Palette : public UCWModelessDialogImplT<UCWindow> {
 public:
  explicit Palette(int closes) {
    SetModule(qvResGetModule());
    // ControlsToData and OnCancel answer with this flag, so 0 makes OnCommand stop before
    // EndByCommand.
    m_closeOnOkCancel = closes;
  }
  int GetTemplateID() override { return kFields; }
};

struct KeyRecorder : UCWMessageFilter {
  std::vector<WPARAM> keys;
  BOOL PreTranslateMessage(MSG *msg) override {
    if (msg->message == WM_KEYDOWN) keys.push_back(msg->wParam);
    return FALSE;
  }
};

TEST_F(DialogTemplate, AModelessDialogThatKeepsOkAndCancelPassesEnterAndEscapeOn) {
  for (int closes : {0, 1}) {
    UCWMessageLoop loop;
    KeyRecorder rest;
    // Registered before the dialog, yet expected to see only the keys the dialog passes on.
    loop.AddMessageFilter(&rest);
    Palette palette(closes);
    ASSERT_TRUE(palette.Create(&loop, nullptr));
    HWND dlg = palette;
    ShowWindow(dlg, SW_SHOW);
    SetFocus(GetDlgItem(dlg, 1003));
    PostMessageA(GetDlgItem(dlg, 1003), WM_KEYDOWN, VK_RETURN, 0);
    if (!closes) PostMessageA(GetDlgItem(dlg, 1003), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(GetDlgItem(dlg, 1003), WM_KEYDOWN, 'A', 0);
    // WM_QUIT is delivered after the posted keys, so Run works through them and then returns.
    PostQuitMessage(0);
    loop.Run();
    if (closes) {
      // Enter is consumed by the dialog, and the 'A' behind it is lost with the destroyed edit.
      EXPECT_EQ(rest.keys, std::vector<WPARAM>{}) << "Enter closes the dialog";
      EXPECT_FALSE(IsWindow(dlg));
      EXPECT_FALSE(loop.RemoveMessageFilter(&palette));  // it left the loop with its window
    } else {
      // 'A' is missing because IsDialogMessageA took it and the exception covers just Enter and
      // Escape.
      EXPECT_EQ(rest.keys, (std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}));
      EXPECT_TRUE(IsWindow(dlg));
      SendMessageA(dlg, WM_COMMAND, IDOK, 0);
      SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
      EXPECT_TRUE(IsWindow(dlg));
      EXPECT_EQ(palette.DoModal(nullptr, 0), 1);
      palette.Destroy();
      EXPECT_FALSE(loop.RemoveMessageFilter(&palette));
    }
  }
}

TEST_F(DialogTemplate, AModelessDialogDeletedWithItsWindowOpenLeavesTheLoop) {
  UCWMessageLoop loop;
  KeyRecorder rest;
  loop.AddMessageFilter(&rest);
  HWND dlg = nullptr;
  const UCWMessageFilter *listed = nullptr;
  {
    Palette palette(1);
    ASSERT_TRUE(palette.Create(&loop, nullptr));
    dlg = palette;
    listed = &palette;
  }
  // Compared, never called: a freed dialog left in the list would be asked by the next message.
  ASSERT_FALSE(loop.RemoveMessageFilter(const_cast<UCWMessageFilter *>(listed)));
  PostMessageA(dlg, WM_KEYDOWN, 'A', 0);
  PostQuitMessage(0);
  loop.Run();
  // With the dialog's filter gone nothing consumes the key, so it reaches the recorder although
  // the window is still open.
  EXPECT_EQ(rest.keys, std::vector<WPARAM>{'A'});
  EXPECT_TRUE(loop.RemoveMessageFilter(&rest));
  // A second removal fails, which shows that FALSE means the filter is not in the list.
  EXPECT_FALSE(loop.RemoveMessageFilter(&rest));
  if (IsWindow(dlg)) DestroyWindow(dlg);
}

std::vector<WinDriverMonitor> currentMonitors() {
  std::vector<WinDriverMonitor> all;
  // The callback is a plain function, so the vector travels in the LPARAM; the call returns after
  // the last monitor, while the local is still alive.
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO mi{sizeof mi, {}, {}, 0};
        GetMonitorInfoA(m, &mi);
        reinterpret_cast<std::vector<WinDriverMonitor> *>(data)->push_back({mi.rcMonitor, mi.rcWork});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

TEST_F(DialogTemplate, CenterWindowKeepsTheDialogInsideTheWorkArea) {
  const std::vector<WinDriverMonitor> saved = currentMonitors();
  // The work area is 40 shorter than the monitor, so the two can be told apart: its middle is at
  // 360, the monitor's at 380.
  const WinDriverMonitor screen{{0, 0, 1000, 760}, {0, 0, 1000, 720}};
  winDriverSetMonitors(&screen, 1);
  for (int dpi : {96, 144}) {
    winDriverSetDpi(dpi);
    FieldsDialog dialog;
    ASSERT_TRUE(dialog.Create());
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Without an owner or main window: the middle of the work area.
    dialog.CenterWindow();
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 500 - w / 2) << dpi;
    EXPECT_EQ(r.top, 360 - h / 2) << dpi;
    // Over an owner in the corner: pulled inside the work area.
    HWND owner =
        CreateWindowExA(0, "#32770", "", WS_POPUP | WS_VISIBLE, 900, 650, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // The owner's middle is (1000, 750), beyond the work area's corner, so both edges have to be
    // pulled back.
    dialog.CenterWindow(owner);
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.right, 1000) << dpi;
    EXPECT_EQ(r.bottom, 720) << dpi;
    DestroyWindow(owner);
    dialog.Destroy();
  }
  winDriverSetDpi(96);
  winDriverSetMonitors(saved.data(), static_cast<int>(saved.size()));
}

}  // namespace
