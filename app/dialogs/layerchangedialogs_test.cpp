/*
 * Opens both conversion dialogs under scripted input and checks which controls are enabled, which
 * answers are returned and what reaches the settings store. The fixture's Run points a dialog at a
 * temporary folder, registers the script and then runs the modal loop. Since Run sets that folder
 * after construction, a test that wants stored answers from it sets m_settingsRoot and calls
 * LoadSettings itself.
 */
#include "app/dialogs/layerchangedialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/commands/testsupport/layerpage.h"
#include "app/dialogs/dialogitems.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/win/windriver.h"

namespace {

class LayerChangeDialogs : public ::testing::Test {
 protected:
  // Removes scripts that a test may have left, so they can't act on a dialog in the next one.
  void TearDown() override { winDriverClearDialogScripts(); }

  template <class Dialog>
  int Run(Dialog &dialog, const char *key, std::function<void(HWND)> fill, int ok = 1) {
    // Changes where the answers are saved, not what was loaded: the constructor has already read
    // its settings.
    dialog.m_settingsRoot = &root;
    winDriverOnDialog(key, [=](HWND d) {
      fill(d);
      // Sent, so OK has been fully handled before the window is tested below.
      SendMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
      // A refused answer keeps the dialog open: cancel it.
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    winDriverClearDialogScripts();
    return result;
  }

  UCTestFolder dir;
  // Built from dir, so it must stay declared after it: members are initialized in declaration
  // order.
  UCFilePath root{dir.Path().c_str()};
};

int enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// CheckDlgButton changes the mark without notifying the dialog, so the BN_CLICKED message is sent
// by hand to make the rules run.
void click(HWND d, int id, int on) {
  CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// The other radio button is cleared by hand, because CheckDlgButton doesn't clear the rest of a
// group. OutputRules reads both marks and would otherwise see two outputs chosen.
void chooseOutput(HWND d, int raster) {
  CheckDlgButton(d, raster ? 2110 : 2108, BST_UNCHECKED);
  click(d, raster ? 2108 : 2110, 1);
}

// In the row {0, 1, ...} the radios work but the keep box is off, and it must still be off after
// switching to the folder and back. In the row {1, 0, ...} the raster output is checked and the
// radios, folder controls and keep box are off from the start.
TEST_F(LayerChangeDialogs, RasterOnlyAndKeepForcedHoldAcrossTheOutputs) {
  struct Case {
    int rasterOnly, keepForced;
    int raster, radios, folderName, keepBox;  // after opening
    int keepBoxAfter;                          // after choosing a frame folder and the raster again
  } cases[] = {
      {1, 0, 1, 0, 0, 0, 0},
      {0, 1, 0, 1, 1, 0, 0},
      {1, 1, 1, 0, 0, 0, 0},
      {0, 0, 0, 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    CWFrameLineChangeDlg dialog(nullptr, 600, c.rasterOnly, c.keepForced);
    // Starts from 0, so a checked keep box at the end can only come from keepForced.
    dialog.m_values.leaveLayer = 0;
    int raster = -1, radios = -1, folderName = -1, keepBox = -1, keepAfter = -1, kept = -1;
    Run(dialog, "#345", [&](HWND d) {
      raster = DlgItemChecked(d, 2108);
      // Joined with &, so the result is 1 only when both controls are enabled.
      radios = enabled(d, 2108) & enabled(d, 2110);
      folderName = enabled(d, 1013) & enabled(d, 1019);
      keepBox = enabled(d, 1015);
      // Switching away and back runs OutputRules twice, which is where a disabled keep box could
      // be enabled by mistake. Raster-only rows skip this because their radios are disabled.
      if (!c.rasterOnly) {
        chooseOutput(d, 0);
        chooseOutput(d, 1);
      }
      keepAfter = enabled(d, 1015);
      kept = DlgItemChecked(d, 1015);
    });
    EXPECT_EQ(raster, c.raster) << c.rasterOnly << c.keepForced;
    EXPECT_EQ(radios, c.radios) << c.rasterOnly << c.keepForced;
    EXPECT_EQ(folderName, c.folderName) << c.rasterOnly << c.keepForced;
    EXPECT_EQ(keepBox, c.keepBox) << c.rasterOnly << c.keepForced;
    EXPECT_EQ(keepAfter, c.keepBoxAfter) << c.rasterOnly << c.keepForced;
    EXPECT_EQ(kept, c.keepForced) << c.rasterOnly << c.keepForced;
  }
}

// The page already has a layer called "Lines" and the store offers the same name, so the dialog
// has to show a different one.
TEST_F(LayerChangeDialogs, AStoredNameIsMadeUniqueInThePage) {
  LayerPage p;
  ASSERT_GT(p.Layers().GetCount(), 0);
  p.Layers().GetLayer(0)->SetName("Lines");
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\FL_Change", UCRegKey::kWrite));
    reg.SetValue("Lines", "ChangeFrameLineRasterLayerName");
  }
  CWFrameLineChangeDlg dialog(p.window.GetPageView(), 600, 0, 0);
  dialog.m_settingsRoot = &root;
  // Needed because the constructor read from another root; this call brings the stored "Lines"
  // into m_stored.
  dialog.LoadSettings();
  std::string shown;
  ASSERT_EQ(Run(dialog, "#345", [&](HWND d) { shown = DlgItemText(d, 1011).GetStr(); }, 1), IDOK);
  EXPECT_NE(shown, "Lines");
  // rfind with position 0 matches only at the start, so the offered name must begin with "Lines"
  // and carry something more.
  EXPECT_EQ(shown.rfind("Lines", 0), 0u) << shown;
  EXPECT_EQ(std::string(dialog.m_values.rasterLayerName.GetStr()), shown);
}

// Walks through the outputs in one run, so each reading depends on the clicks before it.
TEST_F(LayerChangeDialogs, TheFrameFolderChoices) {
  CWFrameLineChangeDlg dialog(nullptr, 600, 0, 0);
  // Cleared before opening, so the frame lists start disabled and the click on 2569 has something
  // to change.
  dialog.m_values.nonOptimize = 0;
  int fillRaster = -1, fillFolder = -1, listsOff = -1, listsOn = -1, sepThenRaster = -1, rasterThenSep = -1;
  int clearedLeaves = -1;
  ASSERT_EQ(Run(dialog, "#345",
                [&](HWND d) {
                  chooseOutput(d, 1);
                  fillRaster = enabled(d, 2564);
                  chooseOutput(d, 0);
                  fillFolder = enabled(d, 2564);
                  // Joined with |, so a single enabled list would already show as 1.
                  listsOff = enabled(d, 1009) | enabled(d, 1595);
                  click(d, 2569, 1);
                  listsOn = enabled(d, 1009) & enabled(d, 1595);
                  click(d, 1432, 1);
                  click(d, 1433, 1);
                  // Packs two marks into one number: 1 means only 1433 is checked, 10 means only
                  // 1432, and 11 would mean that both are.
                  sepThenRaster = DlgItemChecked(d, 1432) * 10 + DlgItemChecked(d, 1433);
                  click(d, 1432, 1);
                  rasterThenSep = DlgItemChecked(d, 1432) * 10 + DlgItemChecked(d, 1433);
                  // Clearing 1433 while it is already off must not disturb 1432.
                  click(d, 1433, 0);
                  clearedLeaves = DlgItemChecked(d, 1432);
                  SetDlgItemTextA(d, 1019, "25");
                }),
            IDOK);
  EXPECT_EQ(fillRaster, 1);
  EXPECT_EQ(fillFolder, 0);
  EXPECT_EQ(listsOff, 0);
  EXPECT_EQ(listsOn, 1);
  EXPECT_EQ(sepThenRaster, 1);
  EXPECT_EQ(rasterThenSep, 10);
  EXPECT_EQ(clearedLeaves, 1);
  EXPECT_EQ(dialog.m_values.outputRaster, 0);
  EXPECT_EQ(dialog.m_values.frameSeparate, 1);
  EXPECT_EQ(dialog.m_values.nonOptimize, 1);
  // The script typed 25, above the upper limit of 20, so the limit comes back.
  EXPECT_DOUBLE_EQ(dialog.m_values.frameLength.GetAs(2), 20);

  // The recorded-step editor hides the fill-white choice.
  CWFrameLineChangeDlg editor(nullptr, 600, 0, 0);
  editor.m_showFillWhite = 0;
  int shown = -1;
  Run(editor, "#345", [&](HWND d) { shown = IsWindowVisible(GetDlgItem(d, 2564)) ? 1 : 0; }, 0);
  EXPECT_EQ(shown, 0);
}

// Each dialog is accepted once and then cancelled with another name; the store must still hold the
// accepted name.
TEST_F(LayerChangeDialogs, CancelLeavesTheStoredAnswersAsTheyWere) {
  CWFrameLineChangeDlg lines(nullptr, 600, 0, 0);
  ASSERT_EQ(Run(lines, "#345", [](HWND d) { SetDlgItemTextA(d, 1011, "kept"); }), IDOK);
  CWRulerChangeDlg rulers(nullptr, 600, 0);
  ASSERT_EQ(Run(rulers, "#516", [](HWND d) { SetDlgItemTextA(d, 1011, "drawn"); }), IDOK);
  CWFrameLineChangeDlg cancelledLines(nullptr, 600, 0, 0);
  Run(cancelledLines, "#345", [](HWND d) { SetDlgItemTextA(d, 1011, "other"); }, 0);
  CWRulerChangeDlg cancelledRulers(nullptr, 600, 0);
  Run(cancelledRulers, "#516", [](HWND d) { SetDlgItemTextA(d, 1011, "other"); }, 0);
  // A new dialog has none of the earlier answers in memory, so the names checked here come from
  // the folder.
  CWFrameLineChangeDlg again(nullptr, 600, 0, 0);
  again.m_settingsRoot = &root;
  ASSERT_EQ(again.LoadSettings(), 1);
  EXPECT_STREQ(again.Stored().rasterLayerName.GetStr(), "kept");
  CWRulerChangeDlg rulersAgain(nullptr, 600, 0);
  rulersAgain.m_settingsRoot = &root;
  ASSERT_EQ(rulersAgain.LoadSettings(), 1);
  EXPECT_STREQ(rulersAgain.Stored().name.GetStr(), "drawn");
}

TEST_F(LayerChangeDialogs, RulersAnswerAndRemember) {
  CWRulerChangeDlg dialog(nullptr, 600, 0);
  ASSERT_EQ(Run(dialog, "#516",
                [](HWND d) {
                  SetDlgItemTextA(d, 1011, "drawn");
                  SetDlgItemTextA(d, 1072, "0.3");
                  CheckDlgButton(d, 1015, BST_UNCHECKED);
                }),
            IDOK);
  EXPECT_EQ(dialog.m_values.layerKind, 269);
  EXPECT_EQ(dialog.m_values.bitCount, 2);
  EXPECT_EQ(dialog.m_values.leaveLayer, 0);
  EXPECT_NEAR(dialog.m_values.lineWidth.GetAs(2), 0.3, 1e-9);
  // keepForced is 1 this time, although the run above stored an unchecked keep box.
  CWRulerChangeDlg again(nullptr, 600, 1);
  again.m_settingsRoot = &root;
  ASSERT_EQ(again.LoadSettings(), 1);
  EXPECT_STREQ(again.Stored().name.GetStr(), "drawn");
  EXPECT_NEAR(again.m_values.lineWidth.GetAs(2), 0.3, 1e-9);
  // A layer that must stay is kept whatever was stored, and a width below the range is raised to it.
  int keepEnabled = -1;
  ASSERT_EQ(Run(again, "#516",
                [&](HWND d) {
                  keepEnabled = enabled(d, 1015);
                  SetDlgItemTextA(d, 1072, "0.01");
                }),
            IDOK);
  EXPECT_EQ(keepEnabled, 0);
  EXPECT_EQ(again.m_values.leaveLayer, 1);
  // 0.01 is below the smallest width, so 0.1 is returned.
  EXPECT_NEAR(again.m_values.lineWidth.GetAs(2), 0.1, 1e-9);
}


}  // namespace
