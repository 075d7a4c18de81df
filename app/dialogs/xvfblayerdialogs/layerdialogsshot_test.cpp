// The layer dialogs on a virtual X server: each shown as a real window, driven with injected keys and
// pointer moves, and compared with its golden picture drawn with the fixture font. Runs in its own process,
// as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/layerchangedialogs.h"
#include "app/dialogs/layerfolderdlg.h"
#include "app/dialogs/layerpropertydlg.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/dialogs/paintdialogs.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerutility.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void pump(HWND dlg) { DialogShotPump(dlg); }
POINT centreOf(HWND w) { return DialogShotCentre(w); }
void key(HWND dlg, int vk) { DialogShotKey(dlg, vk); }
void shoot(HWND dlg, const char *name) { DialogShotCompare(dlg, name); }

// Runs the dialog; the body drives it on the screen and answers it.
template <class Dialog>
int run(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

TEST(LayerDialogsOnScreen, EveryDialogIsShownDrivenAndCaptured) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) GTEST_SKIP() << "no virtual X server here";
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  AddProgramTexts();
  QVTestMain main;

  // A new layer: the kind moved down the list by key, a name typed.
  CWNewLayerDlg newLayer({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
  newLayer.m_settingsRoot = nullptr;
  newLayer.m_pane.m_settingsRoot = nullptr;
  ASSERT_EQ(run(newLayer, "#314",
                [&](HWND d) {
                  HWND kinds = newLayer.m_pane.FindDlgItem(1048), name = newLayer.m_pane.FindDlgItem(1011);
                  SetFocus(kinds);
                  key(d, VK_DOWN);
                  SetFocus(name);
                  SendMessageA(name, EM_SETSEL, 0, -1);
                  winInjectChars("Inks");
                  pump(d);
                  shoot(d, "new_layer");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_EQ(newLayer.Values().layerKind, 272u);
  EXPECT_STREQ(newLayer.Values().name.GetStr(), "Inks");

  CWLayerFolderringDlg folder({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  folder.m_settingsRoot = nullptr;
  ASSERT_EQ(run(folder, "#316",
                [&](HWND d) {
                  const POINT frame = centreOf(GetDlgItem(d, 2221));
                  winInjectMouseButton(VK_LBUTTON, true, frame);
                  winInjectMouseButton(VK_LBUTTON, false, frame);
                  pump(d);
                  shoot(d, "layer_folder");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_EQ(folder.m_values.frame, 1);
  EXPECT_EQ(folder.m_values.compress, 1);

  CWLayerPropertyDlg property(1200, QVLayerUtility::GetUsePropertyForLayerKind(269, 8) & ~0x4u);
  property.m_kind = 269;
  property.m_prop.bitCount = 8;
  property.m_prop.resolution = 600;
  property.m_prop.monoTraceType = 1;
  property.m_prop.opacity = 100;
  property.m_prop.maskOpacity = 50;
  ASSERT_EQ(run(property, "#466", [&](HWND d) {
              shoot(d, "layer_property");
              key(d, VK_RETURN);
            }),
            IDOK);

  CWFrameLineChangeDlg lines(nullptr, 600, 0, 0);
  lines.m_settingsRoot = nullptr;
  ASSERT_EQ(run(lines, "#345",
                [&](HWND d) {
                  const POINT raster = centreOf(GetDlgItem(d, 2108));
                  winInjectMouseButton(VK_LBUTTON, true, raster);
                  winInjectMouseButton(VK_LBUTTON, false, raster);
                  pump(d);
                  shoot(d, "frame_line_change");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_EQ(lines.m_values.outputRaster, 1);

  CWRulerChangeDlg rulers(nullptr, 600, 0);
  rulers.m_settingsRoot = nullptr;
  ASSERT_EQ(run(rulers, "#516", [&](HWND d) {
              shoot(d, "ruler_change");
              key(d, VK_RETURN);
            }),
            IDOK);

  CWSelectPaintMonoDlg mono(1, 1, 1);
  ASSERT_EQ(run(mono, "#1201",
                [&](HWND d) {
                  const POINT white = centreOf(GetDlgItem(d, 2089));
                  winInjectMouseButton(VK_LBUTTON, true, white);
                  winInjectMouseButton(VK_LBUTTON, false, white);
                  pump(d);
                  shoot(d, "paint_mono");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_EQ(mono.m_values.monoColour, 1);

  // The gray slider dragged from its left end to its middle.
  CWSelectPaintGrayDlg gray;
  gray.m_values.grayPercent = 0;
  ASSERT_EQ(run(gray, "#1202",
                [&](HWND d) {
                  RECT r;
                  GetWindowRect(*gray.GetSlider(), &r);
                  const int y = (r.top + r.bottom) / 2;
                  winInjectMouseButton(VK_LBUTTON, true, POINT{r.left + 5, y});
                  pump(d);
                  winInjectMouseMove(POINT{(r.left + r.right) / 2, y});
                  pump(d);
                  winInjectMouseButton(VK_LBUTTON, false, POINT{(r.left + r.right) / 2, y});
                  pump(d);
                  shoot(d, "paint_gray");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_GT(gray.m_values.grayPercent, 30);
  EXPECT_LT(gray.m_values.grayPercent, 70);

  CWSelectPaintColorDlg colour;
  colour.m_values.colour = 0xFF3060C0u;
  ASSERT_EQ(run(colour, "#1203",
                [&](HWND d) {
                  const POINT clear = centreOf(GetDlgItem(d, 2090));
                  winInjectMouseButton(VK_LBUTTON, true, clear);
                  winInjectMouseButton(VK_LBUTTON, false, clear);
                  pump(d);
                  shoot(d, "paint_colour");
                  key(d, VK_RETURN);
                }),
            IDOK);
  EXPECT_EQ(colour.m_values.colourTransparent, 1);
}

}  // namespace
