// A page window on a virtual X server: the new tone layer command, chosen from the new-layer menu, opens
// the simple tone dialog over the page; a density and a line count are typed into it with injected
// keys, the page behind follows, and OK leaves a tone layer of those values. The dialog over the page
// is saved for the eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/spreadscreen.h"
#include "app/dialogs/simpletonedlg.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/view/selectarea.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/xserver.h"

namespace {

// The mean darkness of a screen area, 0 white to 255 black.
double darknessIn(const QImage &shot, const RECT &r) {
  double sum = 0;
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++n) sum += 255 - qGray(shot.pixel(x, y));
  return n ? sum / n : 0;
}

POINT centreOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Clicks into the edit, clears it and types the text as a person would.
void typeInto(HWND edit, const char *text) {
  palettetest::click(centreOf(edit));
  winInjectKey(VK_END, true);
  winInjectKey(VK_END, false);
  for (int i = 0; i < 8; ++i) {
    winInjectKey(VK_BACK, true);
    winInjectKey(VK_BACK, false);
  }
  winInjectChars(text);
  palettetest::pump(6);
}

TEST(SimpleToneOnScreen, TypedValuesReachThePageAndTheNewToneLayer) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  AddProgramTexts();
  QvSpreadOnScreen s;
  s.Open("QvSimpleToneShot");
  if (HasFatalFailure()) return;
  // A selection over the right half of the spread, beside where the dialog opens: the tone shows there.
  CSelectArea *selection = s.window->GetPageDocHandler()->GetSelectArea();
  ASSERT_TRUE(selection->CreateMaskLayers(1));
  const UCRect mask = selection->GetOffscreen(0)->GetRect();
  selection->SelectRect(s.view, UCRect((mask.left + mask.right) / 2, mask.top, mask.right, mask.bottom), SELECT_NEW, 0, 0);
  ASSERT_NE(selection->GetState(), 0u);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage selected = QvSettledScreen(s.view);
  const CLayerNewBitmapMenuMap newLayers;
  s.layerMenu = newLayers.CreatePopupMenu();
  ASSERT_TRUE(s.layerMenu && QvMenuHolds(s.layerMenu, 40551)) << "the new-layer menu lists no new tone layer";
  winDriverSetMenuChooser([](HMENU menu, POINT, UINT) -> UINT { return QvMenuHolds(menu, 40551) ? 40551 : 0; });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(s.layerMenu, TPM_RETURNCMD, 100, 40, 0, s.frame, nullptr));
  winDriverSetMenuChooser(nullptr);
  ASSERT_EQ(chosen, 40551u);

  double inkDefault = -1, inkTyped = -1;
  RECT dialogRect{}, shown{};
  winDriverOnDialog("#926", [&](HWND d) {
    s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    // The script runs while the dialog is made; the loop would show it next.
    ShowWindow(d, SW_SHOWNORMAL);
    GetWindowRect(d, &dialogRect);
    shown = RECT{dialogRect.right + 4, s.area.top, s.area.right, s.area.bottom};
    inkDefault = darknessIn(QvSettledScreen(s.view), shown) - darknessIn(selected, shown);
    typeInto(GetDlgItem(d, CWSimpleToneDlg::kDensity), "60");
    typeInto(GetDlgItem(d, CWSimpleToneDlg::kLine), "30");
    const QImage shot = QvSettledScreen(s.view);
    inkTyped = darknessIn(shot, shown) - darknessIn(selected, shown);
    EXPECT_TRUE(shot.copy(0, 0, 900, 700).save("simple_tone_screenshot.png"));
    palettetest::click(centreOf(GetDlgItem(d, IDOK)));
  });
  ASSERT_EQ(s.table.Execute(s.Context(), static_cast<int>(chosen)), COMMAND_DONE);
  winDriverClearDialogScripts();

  QVToneLayer *made = nullptr;
  for (int i = 0; i < s.page->GetLayerCount(); ++i)
    if (auto *t = dynamic_cast<QVToneLayer *>(s.page->GetLayer(i))) made = t;
  ASSERT_TRUE(made) << "OK left no tone layer";
  EXPECT_EQ(made->GetTone().GetDensity(), 60);
  EXPECT_DOUBLE_EQ(made->GetTone().GetLine(), 30.0);
  ASSERT_GE(shown.left, dialogRect.right) << "the measured page area lies under the dialog";
  // The selection shows the default tone, then twice its density once typed.
  EXPECT_GT(inkDefault, 5) << "the tone does not show in the selection";
  EXPECT_GT(inkTyped, inkDefault * 1.5) << inkDefault << " -> " << inkTyped;
}

}  // namespace
