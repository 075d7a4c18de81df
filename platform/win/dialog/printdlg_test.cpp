/*
 * Drives PrintDlgA and PageSetupDlgA against printers made up by the headless driver. Each test
 * sets the printer list, fills the zeroed record with its size, and calls the dialog; scripts
 * registered before a call press the controls while it runs. The results are then read from the
 * global memory handles left in the record, which the tests free themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

std::string deviceOf(HGLOBAL names) {
  auto *dn = static_cast<const DEVNAMES *>(GlobalLock(names));
  // The offset counts characters from the start of the block; the text is copied before the
  // unlock, after which the pointer may not be used.
  std::string s = reinterpret_cast<const char *>(dn) + dn->wDeviceOffset;
  GlobalUnlock(names);
  return s;
}

class PrintDialogs : public ::testing::Test {
 protected:
  // Scripts and printers belong to the driver, not to the fixture, so they would reach the next
  // test.
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearPrinters();
  }
};

TEST_F(PrintDialogs, WithoutPrintersBothFail) {
  winDriverSetPrinters({});
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  EXPECT_FALSE(PageSetupDlgA(&psd));
}

TEST_F(PrintDialogs, TheDefaultPrinterTheChosenOneAndTheHook) {
  winDriverSetPrinters({{"office", false}, {"studio", true}});
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  psd.Flags = PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS;
  ASSERT_TRUE(PageSetupDlgA(&psd));
  EXPECT_EQ(deviceOf(psd.hDevNames), "studio");
  // 21000 hundredths of a millimetre are 210 mm, the width of A4.
  EXPECT_EQ(psd.ptPaperSize.x, 21000);

  // The hook sees the dialog first; the chosen printer and copies come back in the records.
  static int hookInits;
  hookInits = 0;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_ENABLEPRINTHOOK;
  pd.lpfnPrintHook = [](HWND, UINT msg, WPARAM, LPARAM) -> UINT_PTR {
    if (msg == WM_INITDIALOG) ++hookInits;
    return 0;
  };
  pd.hDevNames = psd.hDevNames;
  winDriverOnDialog(QV_PRINTDLG_TEMPLATE, [](HWND d) {
    EXPECT_EQ(SendDlgItemMessageA(d, QV_PD_PRINTER, CB_GETCURSEL, 0, 0), 0);  // the record's printer
    // Row 1 is office, although it was set first: the default printer, studio, is expected at row
    // 0.
    SendDlgItemMessageA(d, QV_PD_PRINTER, CB_SETCURSEL, 1, 0);
    SetDlgItemInt(d, QV_PD_COPIES, 3, FALSE);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(hookInits, 1);
  EXPECT_EQ(pd.nCopies, 3);
  EXPECT_EQ(deviceOf(pd.hDevNames), "office");
  auto *dm = static_cast<const DEVMODEA *>(GlobalLock(pd.hDevMode));
  EXPECT_STREQ(reinterpret_cast<const char *>(dm->dmDeviceName), "office");
  EXPECT_EQ(dm->dmCopies, 3);
  GlobalUnlock(pd.hDevMode);

  winDriverAnswerDialog(QV_PRINTDLG_TEMPLATE, IDCANCEL);
  EXPECT_FALSE(PrintDlgA(&pd));
  // Zero tells a cancelled dialog from one that failed.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  GlobalFree(psd.hDevMode);
}

// A printer keeps the paper it was given; another printer chosen starts from its own.
TEST_F(PrintDialogs, AnotherPrinterDoesNotTakeThePaperOfTheLastOne) {
  winDriverSetPrinters({{"office", false}, {"studio", true}});
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlgA(&pd));
  const auto paper = [&] {
    auto *dm = static_cast<const DEVMODEA *>(GlobalLock(pd.hDevMode));
    const short size = dm->dmPaperSize;
    GlobalUnlock(pd.hDevMode);
    return size;
  };
  EXPECT_EQ(paper(), DMPAPER_A4);
  auto *dm = static_cast<DEVMODEA *>(GlobalLock(pd.hDevMode));
  dm->dmPaperSize = DMPAPER_LETTER;
  GlobalUnlock(pd.hDevMode);
  // Without PD_RETURNDEFAULT the next calls show the dialog, so the scripts run.
  pd.Flags = 0;
  // The order matters, as pd carries over: row 0 stays on studio and keeps Letter, then row 1
  // moves to office and gets A4.
  for (const auto &[row, kept] : {std::pair{0, DMPAPER_LETTER}, std::pair{1, DMPAPER_A4}}) {
    const int chosen = row;
    winDriverOnDialog(QV_PRINTDLG_TEMPLATE, [chosen](HWND d) {
      SendDlgItemMessageA(d, QV_PD_PRINTER, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(paper(), kept) << deviceOf(pd.hDevNames);
  }
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

}  // namespace
