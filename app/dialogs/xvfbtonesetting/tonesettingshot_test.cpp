// The tone setting control on a virtual X server, inside a window of its own: the halftone pane driven
// with injected keys and pointer input (a line count and a density typed, a dot shape chosen, the preview
// dragged), then each kind's child and the pattern pane in turn, every face compared with its golden
// picture drawn with the fixture font; then the simple tone dialog, typed into and compared the same way.
// Runs in its own process, as the display is chosen first.
#include <gtest/gtest.h>

#include <memory>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/simpletonedlg.h"
#include "app/dialogs/tonechildctrls.h"
#include "app/dialogs/tonepanes.h"
#include "app/dialogs/tonesettingctrl.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

TEST(ToneSettingOnScreen, EachPaneAndKindIsShownDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 800, 600)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  AddProgramTexts();
  QVTestMain main;
  const DialogShotPaneResources resources;
  UCTestFolder folder;
  const UCFilePath root = folder.PathOf();

  HWND host = DialogShotHost(20, 20, 600, 400);
  QVToneLayer layer;
  layer.Create(400, 400, 8, 600, "T");
  QVTone &tone = layer.GetTone();
  tone.SetToneType(1);
  auto control = std::make_unique<CWToneSettingCtrl>(0);
  control->SetSettingsFolder(&root);
  ASSERT_TRUE(control->Create(static_cast<UCWMessageLoop *>(nullptr), host));
  SetWindowPos(*control, nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(*control, SW_SHOW);
  control->SetToneLayer(&layer);
  HWND pane = *control->GetPointPane();

  // The preview box shows the preview; the panel widens.
  DialogShotClick(host, GetDlgItem(pane, CWPointToneCtrl::kPreviewCheck));
  EXPECT_EQ(control->IsPreviewShown(), 1);
  DialogShotType(host, GetDlgItem(pane, CWPointToneCtrl::kLine), "42.5");
  HWND density = GetDlgItem(*control->GetPointPane()->GetChild(0), CWToneLineCtrl::kDensity);
  DialogShotType(host, density, "70");
  SetFocus(GetDlgItem(pane, CWPointToneCtrl::kDotShape));
  DialogShotKey(host, VK_DOWN);
  EXPECT_DOUBLE_EQ(tone.GetLine(), 42.5);
  EXPECT_EQ(tone.GetDensity(), 70);
  EXPECT_EQ(tone.GetScreeningType(), 2);

  // The preview dragged by (9, 4).
  RECT r;
  GetWindowRect(GetDlgItem(*control, CWToneSettingCtrl::kPreview), &r);
  SetCursorPos(r.left + 30, r.top + 30);
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, POINT{r.left + 30, r.top + 30}); });
  winDriverQueuePolledInput([&] { SetCursorPos(r.left + 39, r.top + 34); });
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{r.left + 39, r.top + 34}); });
  SendMessageA(*control, WM_COMMAND, MAKEWPARAM(CWToneSettingCtrl::kPreview, STN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(*control, CWToneSettingCtrl::kPreview)));
  EXPECT_EQ(control->GetPreviewOffset().x, 9);
  EXPECT_EQ(control->GetPreviewOffset().y, 4);
  SetFocus(host);
  DialogShotCompare(host, "tone_halftone", *control);

  // The kind list moves on to the gradation, then to the image tone.
  SetFocus(GetDlgItem(pane, CWPointToneCtrl::kKind));
  DialogShotKey(host, VK_DOWN);
  EXPECT_EQ(tone.GetToneType(), 2);
  SetFocus(host);
  DialogShotCompare(host, "tone_gradation", *control);
  SetFocus(GetDlgItem(pane, CWPointToneCtrl::kKind));
  DialogShotKey(host, VK_DOWN);
  EXPECT_EQ(tone.GetToneType(), 3);
  SetFocus(host);
  DialogShotCompare(host, "tone_image", *control);

  // A mosaic and a pattern tone, as they come attached; the pattern pane's preview follows the tone.
  tone.SetToneType(6);
  control->SetToneLayer(&layer);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pane, CWPointToneCtrl::kPreviewCheck))) << "a mosaic has no preview box";
  DialogShotCompare(host, "tone_mosaic", *control);
  tone.SetToneType(5);
  UCVOffscreen *pattern = UCVOffscreen::CreateOffscreen(8);
  pattern->Create(ucGetVirtualMemory(), 16, 16, 600);
  tone.SetPatternOffscreen(pattern, nullptr);
  control->SetToneLayer(&layer);
  DialogShotCompare(host, "tone_pattern", *control);

  DestroyWindow(*control);
  control.reset();

  // The simple tone dialog on its own: a density and a line count typed, the next dot shape chosen; its
  // preview follows.
  QVToneLayer simple;
  simple.Create(400, 400, 8, 600, "S");
  SetCursorPos(40, 40);
  CWSimpleToneDlg dialog(nullptr, &simple, 1, 0);
  dialog.SetSettingsFolder(&root);
  winDriverOnDialog("#926", [&](HWND d) {
    ShowWindow(d, SW_SHOWNORMAL);
    DialogShotType(d, GetDlgItem(d, CWSimpleToneDlg::kDensity), "45");
    DialogShotType(d, GetDlgItem(d, CWSimpleToneDlg::kLine), "30");
    SetFocus(GetDlgItem(d, CWSimpleToneDlg::kDotShape));
    DialogShotKey(d, VK_DOWN);
    SetFocus(GetDlgItem(d, IDOK));
    DialogShotCompare(d, "simple_tone");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModalLoop(0), IDOK);
  winDriverClearDialogScripts();
  EXPECT_EQ(simple.GetTone().GetDensity(), 45);
  EXPECT_DOUBLE_EQ(simple.GetTone().GetLine(), 30.0);
  EXPECT_EQ(simple.GetTone().GetScreeningType(), 2);
  DestroyWindow(host);
}

}  // namespace
