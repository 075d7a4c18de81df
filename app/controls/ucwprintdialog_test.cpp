/*
 * Checks the answers of the print and page-setup dialogs and what stays in their records after a
 * run. The driver supplies the printers and plays the user, so no real device is needed. Handles
 * that a successful run leaves in a record are freed by the tests.
 */
#include "app/controls/ucwprintdialog.h"

#include <gtest/gtest.h>

#include "common/window/ucwenv.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class PrintDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearPrinters();
  }
};

TEST_F(PrintDialogTest, CancelledAndPrinterlessDialogsAnswer2) {
  // With no printers the dialogs fail before any user input, so no answer is registered for them.
  winDriverSetPrinters({});
  UCWPrintDialog print(PD_NOPAGENUMS);
  EXPECT_EQ(print.DoModal(), 2);
  UCWPageSetupDlg setup(PSD_MARGINS);
  EXPECT_EQ(setup.DoModal(), 2);

  winDriverSetPrinters({{"studio", true}});
  winDriverAnswerDialog(QV_PRINTDLG_TEMPLATE, IDCANCEL);
  EXPECT_EQ(print.DoModal(), 2);
  winDriverAnswerDialog(QV_PAGESETUPDLG_TEMPLATE, IDCANCEL);
  EXPECT_EQ(setup.DoModal(), 2);
}

UINT_PTR callersHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(PrintDialogTest, OkRunsInsideTheModalStateAndKeepsTheCallersHook) {
  winDriverSetPrinters({{"studio", true}});
  bool modal = false;
  winDriverOnDialog(QV_PRINTDLG_TEMPLATE, [&](HWND d) {
    // Read while the dialog is open; the state must be gone again once DoModal has returned.
    modal = ucwIsModalDlgVisible();
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  UCWPrintDialog print(PD_NOPAGENUMS);
  EXPECT_EQ(print.DoModal(), 1);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(ucwIsModalDlgVisible());
  // A second run keeps the first one's flags.
  EXPECT_EQ(print.DoModal(), 1);
  EXPECT_EQ(print.m_pd.Flags, PD_NOPAGENUMS | PD_ENABLEPRINTHOOK);
  // The first run stored the shared hook, and the second finds it set and leaves it.
  EXPECT_EQ(print.m_pd.lpfnPrintHook, &ucwModalDialogHook);

  UCWPrintDialog own(0);
  own.m_pd.lpfnPrintHook = callersHook;
  EXPECT_EQ(own.DoModal(), 1);
  EXPECT_EQ(own.m_pd.lpfnPrintHook, &callersHook);
  for (UCWPrintDialog *p : {&print, &own}) {
    GlobalFree(p->m_pd.hDevMode);
    GlobalFree(p->m_pd.hDevNames);
  }
}

TEST_F(PrintDialogTest, TheDefaultPrinterComesWithoutADialog) {
  winDriverSetPrinters({{"office", false}, {"studio", true}});
  // PSD_RETURNDEFAULT fills the record without showing anything, so no script is registered.
  UCWPageSetupDlg setup(PSD_RETURNDEFAULT | PSD_INTHOUSANDTHSOFINCHES);
  ASSERT_EQ(setup.DoModal(), 1);
  EXPECT_EQ(setup.m_psd.Flags, PSD_RETURNDEFAULT | PSD_INTHOUSANDTHSOFINCHES | PSD_ENABLEPAGESETUPHOOK);
  auto *dm = static_cast<const DEVMODEA *>(GlobalLock(setup.m_psd.hDevMode));
  ASSERT_TRUE(dm);
  EXPECT_STREQ(reinterpret_cast<const char *>(dm->dmDeviceName), "studio");
  GlobalUnlock(setup.m_psd.hDevMode);
  // 8268 thousandths of an inch is 8.268 inches, or about 210 mm.
  EXPECT_EQ(setup.m_psd.ptPaperSize.x, 8268);
  GlobalFree(setup.m_psd.hDevMode);
  GlobalFree(setup.m_psd.hDevNames);
}

}  // namespace
