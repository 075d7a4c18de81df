/*
 * Drives the layer preset dialog through window messages, as a user's clicks would, and checks the
 * preset it leaves in m_prop. RunDialog registers a script for the dialog's template and then
 * blocks in DoModal while the script runs. The script records control states in local arrays where
 * needed, and the expectations follow once the dialog has closed with IDOK.
 */
#include "app/dialogs/layerpropertydlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/dialogs/dialogitems.h"
#include "core/layers/qvlayerutility.h"
#include "platform/win/windriver.h"

namespace layerpropertydlg_test {

namespace {

// The script has to be registered before DoModal, which returns after the dialog has closed. If
// the body leaves the dialog open, the posted IDCANCEL ends it, so a test that expects IDOK fails
// instead of hanging.
int RunDialog(CWLayerPropertyDlg &dialog, std::function<void(HWND)> body) {
  winDriverOnDialog("#466", [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

void chooseBits(HWND d, int entry) {
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand.
  SendDlgItemMessageA(d, 1006, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1006, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1006)));
}

int enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// The preferences' raster preset: every property of an 8-bit raster but the lock.
CWLayerPropertyDlg *Raster8(uint32_t trace) {
  auto *dialog = new CWLayerPropertyDlg(1200, QVLayerUtility::GetUsePropertyForLayerKind(269, 8) & ~0x4u);
  dialog->m_kind = 269;
  dialog->m_prop.bitCount = 8;
  dialog->m_prop.resolution = 600;
  dialog->m_prop.monoTraceType = trace;
  return dialog;
}

TEST(LayerPropertyDialog, TheBitCountSwitchesColoursTracingAndTheMask) {
  std::unique_ptr<CWLayerPropertyDlg> dialog(Raster8(3));
  int at8[3] = {}, at2[3] = {}, back8[3] = {};
  ASSERT_EQ(RunDialog(*dialog,
                      [&](HWND d) {
                        at8[0] = enabled(d, 1173), at8[1] = enabled(d, 1433), at8[2] = enabled(d, 1175);
                        chooseBits(d, 1);
                        at2[0] = enabled(d, 1173), at2[1] = enabled(d, 1433), at2[2] = enabled(d, 1175);
                        // Row 2 is 8 bits again: the bitCount checked after OK is 8.
                        chooseBits(d, 2);
                        back8[0] = enabled(d, 1173), back8[1] = enabled(d, 1433), back8[2] = enabled(d, 1175);
                        SendMessageA(d, WM_COMMAND, IDOK, 0);
                      }),
            IDOK);
  EXPECT_EQ(at8[0], 0);
  EXPECT_EQ(at8[1], 1);
  EXPECT_EQ(at8[2], 1);
  EXPECT_EQ(at2[0], 1);
  EXPECT_EQ(at2[1], 0);
  EXPECT_EQ(at2[2], 0);
  EXPECT_EQ(back8[0], 0);
  EXPECT_EQ(back8[1], 1);
  EXPECT_EQ(back8[2], 1);
  EXPECT_EQ(dialog->m_prop.bitCount, 8);
  // Trace type 3 survives the visit to row 1, where control 1433 was disabled.
  EXPECT_EQ(dialog->m_prop.monoTraceType, 3u);
}

TEST(LayerPropertyDialog, PrintabilityZeroAndTheColoursTopBytesStay) {
  std::unique_ptr<CWLayerPropertyDlg> dialog(Raster8(1));
  dialog->m_prop.bitCount = 2;
  dialog->m_prop.printability = 0;
  dialog->m_prop.mainColor = 0x80112233u;
  dialog->m_prop.subColor = 0x40445566u;
  ASSERT_EQ(RunDialog(*dialog,
                      [&](HWND d) {
                        // Radio 1453 stores 1 in the second half of this test, but a printability
                        // that came in as 0 stays 0.
                        CheckDlgItem(d, 1453, 1);
                        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1207, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(GetDlgItem(d, 1207)));
                        SendMessageA(d, WM_COMMAND, IDOK, 0);
                      }),
            IDOK);
  EXPECT_EQ(dialog->m_prop.printability, 0u);
  // The swap trades the low 24 bits while each top byte stays with its field: 0x80112233 and
  // 0x40445566 become 0x80445566 and 0x40112233.
  EXPECT_EQ(dialog->m_prop.mainColor, 0x80445566u);
  EXPECT_EQ(dialog->m_prop.subColor, 0x40112233u);

  // A printability of 2 follows the radios.
  std::unique_ptr<CWLayerPropertyDlg> sketch(Raster8(1));
  sketch->m_prop.printability = 2;
  ASSERT_EQ(RunDialog(*sketch,
                      [&](HWND d) {
                        CheckDlgItem(d, 1452, 0);
                        CheckDlgItem(d, 1453, 1);
                        SendMessageA(d, WM_COMMAND, IDOK, 0);
                      }),
            IDOK);
  EXPECT_EQ(sketch->m_prop.printability, 1u);
}

}  // namespace

}  // namespace layerpropertydlg_test
