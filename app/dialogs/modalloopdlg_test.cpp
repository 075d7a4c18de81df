/*
 * Drives the dialog base through windows and a scripted driver: a script registered for template
 * 316 gets the dialog's window while it is being made, and sends or posts the message that leads
 * to its end. The cases check the end code for both loop flags, that another window still gets its
 * messages, that destruction from outside counts as Cancel, and that a named dialog's rectangle
 * passes to a second dialog object.
 */
#include "app/dialogs/modalloopdlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "platform/win/windriver.h"

namespace {

// Any template with OK and Cancel serves.
class LoopDialog : public CWModalLoopDlg {
 public:
  LoopDialog() = default;
  explicit LoopDialog(const char *name) : CWModalLoopDlg(UCString(name)) {}
  int GetTemplateID() override { return 316; }
  int ControlsToData() override {
    // Counts how often OK reached the data step; the tests expect 1 after OK and 0 after Cancel.
    ++confirmed;
    return 1;
  }
  int confirmed = 0;
};

class ModalLoopDialog : public ::testing::Test {
 protected:
  // The scripts capture a test's locals by reference, so none may outlast its test.
  void TearDown() override { winDriverClearDialogScripts(); }
};

TEST_F(ModalLoopDialog, TheLoopRunsModelessUntilOkOrCancelAndAnswersTheirCode) {
  struct Case {
    int32_t flag;
    int button;
    bool sent;  // pressed while the dialog is being made, before any loop waits
  };
  // The sent case ends the dialog inside creation, so DoModalLoop must hand back IDOK although its
  // loop never starts waiting.
  for (const Case c : {Case{1, IDOK, false}, Case{1, IDCANCEL, false}, Case{1, IDOK, true}, Case{0, IDOK, false},
                       Case{0, IDCANCEL, false}}) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " button " << c.button << " sent " << c.sent);
    LoopDialog dialog;
    int running = -1, posted = 0;
    winDriverOnDialog("#316", [&](HWND d) {
      running = dialog.IsLoopRunning();
      // Posted, the loop answers in a later message, as a click would come.
      if (c.sent)
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
      else
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
      posted = 1;
    });
    const INT_PTR answer = dialog.DoModalLoop(c.flag);
    EXPECT_EQ(answer, c.button);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(dialog.confirmed, c.button == IDOK ? 1 : 0);
    EXPECT_FALSE(dialog.IsLoopRunning());
    EXPECT_FALSE(dialog.IsValid());
    // The script runs before the loop waits.
    EXPECT_EQ(running, c.flag == 1 ? 1 : 0);
  }
}

// A page window whose procedure runs the step the test gives it when WM_USER + 7 arrives.
struct PageWindow {
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7 && step) {
      step(hwnd);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  PageWindow() {
    // A class name can be registered once per process, and more than one test makes a page; the
    // static keeps the registration to the first.
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "ModalLoopTestPage";
      return RegisterClassA(&wc);
    }();
    (void)atom;
    hwnd = CreateWindowExA(0, "ModalLoopTestPage", "page", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
  }
  ~PageWindow() {
    DestroyWindow(hwnd);
    // The step is static and holds references to the test's locals, so it is dropped together with
    // the page.
    step = nullptr;
  }
  HWND hwnd;
  static inline std::function<void(HWND)> step;
};

TEST_F(ModalLoopDialog, PageWindowsTakeTheirMessagesWhileTheLoopRuns) {
  LoopDialog dialog;
  PageWindow page;
  ASSERT_NE(page.hwnd, nullptr);
  int enabled = -1, running = -1;
  HWND dialogWindow = nullptr;
  PageWindow::step = [&](HWND hwnd) {
    enabled = IsWindowEnabled(hwnd) ? 1 : 0;
    running = dialog.IsLoopRunning();
    // The page's own step presses OK, so the dialog can end only if the loop has dispatched the
    // page's message.
    PostMessageA(dialogWindow, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  winDriverOnDialog("#316", [&](HWND d) {
    dialogWindow = d;
    PostMessageA(page.hwnd, WM_USER + 7, 0, 0);
  });
  EXPECT_EQ(dialog.DoModalLoop(1), IDOK);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(running, 1);
}

TEST_F(ModalLoopDialog, ADialogDestroyedFromOutsideEndsItsLoopAsCancelled) {
  LoopDialog dialog;
  PageWindow page;
  HWND dialogWindow = nullptr;
  // The destruction reaches OnFinalMessage, which ends the loop with IDCANCEL; without that
  // DoModalLoop would go on waiting.
  PageWindow::step = [&](HWND) { DestroyWindow(dialogWindow); };
  winDriverOnDialog("#316", [&](HWND d) {
    dialogWindow = d;
    PostMessageA(page.hwnd, WM_USER + 7, 0, 0);
  });
  EXPECT_EQ(dialog.DoModalLoop(1), IDCANCEL);
  EXPECT_EQ(dialog.confirmed, 0);
  EXPECT_FALSE(IsWindow(dialogWindow));
}

TEST_F(ModalLoopDialog, NamedDialogsRememberTheirRectangle) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  {
    LoopDialog dialog("Probe");
    dialog.SetSettingsRoot(&root);
    EXPECT_EQ(dialog.LoadPosition(), 0);
    RECT saved{};
    winDriverOnDialog("#316", [&](HWND d) {
      SetWindowPos(d, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // Saved while the window lives, since SavePosition does nothing without one.
      dialog.SavePosition();
      GetWindowRect(d, &saved);
      // IDCANCEL alone is a full click: the high word is 0, which is BN_CLICKED.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(dialog.DoModalLoop(1), IDCANCEL);
    ASSERT_NE(dialog.GetRememberedRect(), nullptr);
    EXPECT_EQ(dialog.GetRememberedRect()->left, 40);
    EXPECT_EQ(dialog.GetRememberedRect()->top, 30);
  }
  LoopDialog again("Probe");
  again.SetSettingsRoot(&root);
  ASSERT_EQ(again.LoadPosition(), 1);
  RECT placed{};
  winDriverOnDialog("#316", [&](HWND d) {
    again.InitPosition();
    GetWindowRect(d, &placed);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(again.DoModalLoop(1), IDOK);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 30);

  // A damaged rectangle and a dialog without a name keep no place.
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\Probe_ModalLoopDlgPos", UCRegKey::kWrite));
    // Left is still 40 from the first dialog, so a right of 10 lies before it and LoadPosition
    // refuses the rectangle.
    reg.SetValue(int32_t{10}, "PosRight");
  }
  LoopDialog damaged("Probe"), unnamed;
  damaged.SetSettingsRoot(&root);
  unnamed.SetSettingsRoot(&root);
  EXPECT_EQ(damaged.LoadPosition(), 0);
  EXPECT_EQ(unnamed.LoadPosition(), 0);
}

}  // namespace
