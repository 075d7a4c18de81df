// The layer dialogs on a virtual X server: each shown as a real window, driven with injected keys and
// pointer moves, and compared with its golden picture drawn with the fixture font. Runs in its own process,
// as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <tuple>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/layerchangedialogs.h"
#include "app/dialogs/layerfolderdlg.h"
#include "app/dialogs/layerpropertydlg.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/dialogs/paintdialogs.h"
#include "app/dialogs/psdoptionsdlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerutility.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// A dialog's script: the control clicked (none at 0), the face compared, Enter.
std::function<void(HWND)> clickShootAndEnter(int id, const char *shot) {
  // The id and the picture name are captured by value because the script runs after this call has
  // returned. Only the pointer to the name is copied, so callers must pass text that lives as long
  // as the script, as the string literals below do.
  return [=](HWND d) {
    if (id) DialogShotClick(d, GetDlgItem(d, id));
    // The picture comes after the click, so it shows the click's effect, and before Enter, which
    // closes the dialog.
    DialogShotCompare(d, shot);
    DialogShotKey(d, VK_RETURN);
  };
}

TEST(LayerDialogsOnScreen, EveryDialogIsShownDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 800, 600)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  AddProgramTexts();
  // Declared after the server and before the dialogs, so on leaving the test the dialogs are
  // destroyed first, then this, and the display last.
  QVTestMain main;

  // A new layer: the kind moved down the list by key, a name typed.
  CWNewLayerDlg newLayer({nullptr, UCLength(0, 2), UCLength(0, 2), -1, 600, 0, 0, 0});
  newLayer.m_settingsRoot = nullptr;
  newLayer.m_pane.m_settingsRoot = nullptr;
  // A wrong return code ends the whole test here, so the later dialogs are not run. The EXPECT
  // checks on values let it carry on.
  ASSERT_EQ(DialogShotRun(newLayer, "#314",
                          [&](HWND d) {
                            // Both controls are looked up through the pane, since GetDlgItem on
                            // the dialog finds direct children only.
                            HWND kinds = newLayer.m_pane.FindDlgItem(1048), name = newLayer.m_pane.FindDlgItem(1011);
                            SetFocus(kinds);
                            DialogShotKey(d, VK_DOWN);
                            SetFocus(name);
                            // Selects the whole text, so the typed characters replace the name
                            // already there instead of being inserted into it.
                            SendMessageA(name, EM_SETSEL, 0, -1);
                            winInjectChars("Inks");
                            DialogShotPump(d);
                            DialogShotCompare(d, "new_layer");
                            DialogShotKey(d, VK_RETURN);
                          }),
            IDOK);
  EXPECT_EQ(newLayer.Values().layerKind, 272u);
  EXPECT_STREQ(newLayer.Values().name.GetStr(), "Inks");

  CWLayerFolderringDlg folder({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  folder.m_settingsRoot = nullptr;
  ASSERT_EQ(DialogShotRun(folder, "#316", clickShootAndEnter(2221, "layer_folder")), IDOK);
  EXPECT_EQ(folder.m_values.frame, 1);
  EXPECT_EQ(folder.m_values.compress, 1);

  // The mask is worked out for kind 269 at 8 bits, so it must agree with the kind and bitCount set
  // below. Clearing 0x4 drops one property and keeps the rest: 0xF would become 0xB.
  CWLayerPropertyDlg property(1200, QVLayerUtility::GetUsePropertyForLayerKind(269, 8) & ~0x4u);
  property.m_kind = 269;
  property.m_prop.bitCount = 8;
  property.m_prop.resolution = 600;
  property.m_prop.monoTraceType = 1;
  property.m_prop.opacity = 100;
  property.m_prop.maskOpacity = 50;
  ASSERT_EQ(DialogShotRun(property, "#466", clickShootAndEnter(0, "layer_property")), IDOK);

  CWFrameLineChangeDlg lines(nullptr, 600, 0, 0);
  lines.m_settingsRoot = nullptr;
  ASSERT_EQ(DialogShotRun(lines, "#345", clickShootAndEnter(2108, "frame_line_change")), IDOK);
  EXPECT_EQ(lines.m_values.outputRaster, 1);

  CWRulerChangeDlg rulers(nullptr, 600, 0);
  rulers.m_settingsRoot = nullptr;
  ASSERT_EQ(DialogShotRun(rulers, "#516", clickShootAndEnter(0, "ruler_change")), IDOK);

  CWSelectPaintMonoDlg mono(1, 1, 1);
  ASSERT_EQ(DialogShotRun(mono, "#1201", clickShootAndEnter(2089, "paint_mono")), IDOK);
  EXPECT_EQ(mono.m_values.monoColour, 1);

  // The gray slider dragged from its left end to its middle.
  CWSelectPaintGrayDlg gray;
  // Zero puts the thumb at the left end, where the press below expects to find it.
  gray.m_values.grayPercent = 0;
  ASSERT_EQ(DialogShotRun(gray, "#1202",
                          [&](HWND d) {
                            RECT r;
                            GetWindowRect(*gray.GetSlider(), &r);
                            const int y = (r.top + r.bottom) / 2;
                            // The points are screen coordinates, as GetWindowRect gives them. With
                            // a slider from x 100 to 300, the press lands at 105 and the release
                            // at 200. Pumping after each step lets the press be handled before the
                            // move arrives.
                            winInjectMouseButton(VK_LBUTTON, true, POINT{r.left + 5, y});
                            DialogShotPump(d);
                            winInjectMouseMove(POINT{(r.left + r.right) / 2, y});
                            DialogShotPump(d);
                            winInjectMouseButton(VK_LBUTTON, false, POINT{(r.left + r.right) / 2, y});
                            DialogShotPump(d);
                            DialogShotCompare(d, "paint_gray");
                            DialogShotKey(d, VK_RETURN);
                          }),
            IDOK);
  // The bounds are loose because the percentage reached depends on the thumb's width and the press
  // offset, not just on the middle of the window.
  EXPECT_GT(gray.m_values.grayPercent, 30);
  EXPECT_LT(gray.m_values.grayPercent, 70);

  // A Photoshop file's layers: the group's member chosen, its depth taken down by key.
  CPSDFile reader;
  // The order fixes the indices checked at the end: Background 0, the end marker 1, ink 2, panel
  // 3. The group runs from its end marker to its header, with its member between them at depth 1.
  for (const auto &[name, depth, group, groupEnd] :
       {std::tuple{"Background", 0, 0, 0}, {"</end>", 0, 0, 1}, {"ink", 1, 0, 0}, {"panel", 0, 1, 0}}) {
    CPSDFile::IMPORT_LAYERINFO l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    // Only panel takes the group values; the end marker has group 0 and so gets 269, 5 and 32 bits
    // like an ordinary layer.
    l.layerKind = group ? 267 : 269;
    l.kindWord = group ? 0x10001 : 5;
    l.resolution = 600;
    l.bitCount = group ? 2 : 32;
    l.visible = 1;
    l.conversionThreshold = l.layerThreshold = 127;
    l.monoTraceType = 3;
    l.group = group;
    l.groupEnd = groupEnd;
    l.depth = depth;
    l.textIndex = -1;
    reader.importList.push_back(l);
  }
  reader.shareSetting = 0;
  // The dialog is given the reader's address and its results are read back from importList, so the
  // reader must outlive it.
  CWImportPSDDlg options(nullptr, &reader, UCFilePath("layers.psd"), UCLength(0, 2), UCLength(0, 2), 32, 600);
  options.GetPane().m_settingsRoot = nullptr;
  ASSERT_EQ(DialogShotRun(options, "#848",
                          [&](HWND d) {
                            HWND list = GetDlgItem(d, CWImportPSDDlg::kLayerList);
                            SetFocus(list);
                            DialogShotKey(d, VK_DOWN);
                            DialogShotPump(d);
                            SetFocus(options.GetPane().FindDlgItem(1006));
                            DialogShotKey(d, VK_UP);
                            DialogShotPump(d);
                            DialogShotCompare(d, "psd_import_options");
                            // The selection leaves ink before Enter, so the check on its depth
                            // also covers an edit kept across a change of layer.
                            SetFocus(list);
                            DialogShotKey(d, VK_UP);
                            DialogShotPump(d);
                            DialogShotKey(d, VK_RETURN);
                          }),
            IDOK);
  // One Up key in control 1006 must take ink from 32 to 8.
  EXPECT_EQ(reader.importList[2].bitCount, 8) << "the member's depth";
  EXPECT_EQ(reader.importList[0].bitCount, 32) << "the background kept its own";

  CWSelectPaintColorDlg colour;
  colour.m_values.colour = 0xFF3060C0u;
  ASSERT_EQ(DialogShotRun(colour, "#1203", clickShootAndEnter(2090, "paint_colour")), IDOK);
  EXPECT_EQ(colour.m_values.colourTransparent, 1);
}

}  // namespace
