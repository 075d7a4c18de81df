#include "app/dialogs/layerchangedialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/win/windriver.h"

namespace {

class LayerChangeDialogs : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }

  template <class Dialog>
  int Run(Dialog &dialog, const char *key, std::function<void(HWND)> fill, int ok = 1) {
    dialog.m_settingsRoot = &root;
    winDriverOnDialog(key, [=](HWND d) {
      fill(d);
      SendMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
      // A refused answer keeps the dialog open: cancel it.
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    winDriverClearDialogScripts();
    return result;
  }

  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
};

TEST_F(LayerChangeDialogs, FrameLinesAnswerAndRemember) {
  CWFrameLineChangeDlg dialog(nullptr, 600, 1, 0);
  auto fill = [](HWND d) {
    CheckDlgButton(d, 1000, BST_CHECKED);
    CheckDlgButton(d, 1001, BST_CHECKED);
    SetDlgItemInt(d, 1002, 263, FALSE);
    SetDlgItemTextA(d, 1003, "350");
    SetDlgItemTextA(d, 1004, "300");
    SetDlgItemInt(d, 1005, 8, FALSE);
    SetDlgItemTextA(d, 1006, "lines");
    SetDlgItemTextA(d, 1007, "panel");
    SetDlgItemTextA(d, 1008, "4.5");
    CheckDlgButton(d, 1009, BST_CHECKED);
    CheckDlgButton(d, 1010, BST_CHECKED);
  };
  ASSERT_EQ(Run(dialog, "#2465", fill), IDOK);
  const FRAMELINECHANGEDLG_VALUES &v = dialog.m_values;
  EXPECT_EQ(v.leaveLayer, 1);
  EXPECT_EQ(v.outputRaster, 1);
  EXPECT_EQ(v.layerKind, 263);
  EXPECT_EQ(v.resolution, 350);
  EXPECT_EQ(v.frameResolution, 300);
  EXPECT_EQ(v.frameBitCount, 8);
  EXPECT_EQ(v.bitCount, 2);
  EXPECT_STREQ(v.rasterLayerName.GetStr(), "lines");
  EXPECT_DOUBLE_EQ(v.frameLength.GetAs(2), 4.5);
  EXPECT_EQ(v.fillWhite, 1);
  EXPECT_EQ(v.frameSeparate, 1);

  CWFrameLineChangeDlg again(nullptr, 600, 1, 0);
  again.m_settingsRoot = &root;
  ASSERT_EQ(again.LoadSettings(), 1);
  EXPECT_STREQ(again.m_values.frameLayerName.GetStr(), "panel");
  EXPECT_EQ(again.m_values.frameResolution, 300);
  EXPECT_EQ(again.m_values.frameSeparate, 1);
  EXPECT_EQ(again.m_values.leaveLayer, 1);
}

TEST_F(LayerChangeDialogs, WhatTheFrameLineLayerAllows) {
  struct Case {
    const char *what;
    int inside, locked;
    int32_t kind;
    int checkLeave;
    int result, leave;
  } cases[] = {
      {"into the holding layer", 1, 0, 257, 0, IDOK, 0},
      {"no holding layer to draw into", 0, 0, 257, 0, IDCANCEL, 0},
      {"a locked layer is kept", 1, 1, 269, 0, IDOK, 1},
      {"an unknown kind", 1, 0, 274, 0, IDCANCEL, 0},
  };
  for (const Case &c : cases) {
    CWFrameLineChangeDlg dialog(nullptr, 600, c.inside, c.locked);
    dialog.m_values.rasterLayerName = "lines";
    const int result = Run(dialog, "#2465", [&](HWND d) {
      CheckDlgButton(d, 1000, c.checkLeave ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(d, 1001, BST_CHECKED);
      SetDlgItemInt(d, 1002, static_cast<UINT>(c.kind), FALSE);
    });
    EXPECT_EQ(result, c.result) << c.what;
    if (result == IDOK) {
      EXPECT_EQ(dialog.m_values.leaveLayer, c.leave) << c.what;
    }
  }
}

TEST_F(LayerChangeDialogs, RulersAnswerAndRemember) {
  CWRulerChangeDlg dialog(nullptr, 600, 0);
  ASSERT_EQ(Run(dialog, "#2466",
                [](HWND d) {
                  SetDlgItemInt(d, 1001, 263, FALSE);
                  SetDlgItemTextA(d, 1002, "1200");
                  SetDlgItemTextA(d, 1003, "drawn");
                  SetDlgItemTextA(d, 1004, "0.3");
                }),
            IDOK);
  EXPECT_EQ(dialog.m_values.layerKind, 263);
  EXPECT_EQ(dialog.m_values.resolution, 1200);
  EXPECT_DOUBLE_EQ(dialog.m_values.lineWidth.GetAs(2), 0.3);
  CWRulerChangeDlg again(nullptr, 600, 1);
  again.m_settingsRoot = &root;
  ASSERT_EQ(again.LoadSettings(), 1);
  EXPECT_STREQ(again.m_values.name.GetStr(), "drawn");
  EXPECT_DOUBLE_EQ(again.m_values.lineWidth.GetAs(2), 0.3);
  // A locked ruler layer stays, whatever the box says.
  ASSERT_EQ(Run(again, "#2466", [](HWND d) { CheckDlgButton(d, 1000, BST_UNCHECKED); }), IDOK);
  EXPECT_EQ(again.m_values.leaveLayer, 1);
  // No width keeps the dialog open.
  EXPECT_EQ(Run(again, "#2466", [](HWND d) { SetDlgItemTextA(d, 1004, "0"); }), IDCANCEL);
}

TEST_F(LayerChangeDialogs, RulerDrawingWritesTheWidthOnlyOnOk) {
  QVRulerLayer rulers;
  rulers.AddRulerObject(new QVRulerObject(0));
  rulers.AddRulerObject(new QVRulerObject(0));
  CWChangeRulerDlg cancelled(&rulers);
  ASSERT_EQ(Run(cancelled, "#2467", [](HWND d) { SetDlgItemTextA(d, 1005, "1.27"); }, 0), IDCANCEL);
  EXPECT_EQ(rulers.GetRulerObject(0)->GetLineWidth(), UCLength(1, 2, 600));
  CWChangeRulerDlg dialog(&rulers);
  ASSERT_EQ(Run(dialog, "#2467",
                [](HWND d) {
                  SetDlgItemTextA(d, 1005, "1.27");
                  CheckDlgButton(d, 1001, BST_CHECKED);
                  CheckDlgButton(d, 1004, BST_CHECKED);
                }),
            IDOK);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(rulers.GetRulerObject(i)->GetLineWidth().GetAsPixelD(9600), 480.0, 1e-9) << i;
  EXPECT_EQ(dialog.m_values.drawFill, 1);
  EXPECT_EQ(dialog.m_values.leaveLayer, 1);
  // Neither lines nor fills: nothing to draw.
  CWChangeRulerDlg nothing(&rulers);
  EXPECT_EQ(Run(nothing, "#2467",
                [](HWND d) {
                  CheckDlgButton(d, 1000, BST_UNCHECKED);
                  CheckDlgButton(d, 1001, BST_UNCHECKED);
                }),
            IDCANCEL);
  CWChangeRulerDlg remembered(&rulers);
  remembered.m_settingsRoot = &root;
  ASSERT_EQ(remembered.LoadSettings(), 1);
  EXPECT_EQ(remembered.m_values.drawFill, 1);
  EXPECT_DOUBLE_EQ(remembered.m_values.lineWidth.GetAs(2), 1.27);
}

}  // namespace
