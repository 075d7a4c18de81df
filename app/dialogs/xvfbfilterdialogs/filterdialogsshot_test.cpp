// The tone filters' dialogs on a virtual X server, each driven with injected clicks and keys and
// compared with its golden picture drawn with the fixture font. Runs in its own process, as the display
// is chosen before the first window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/filteradjustdlgs.h"
#include "app/dialogs/filtershddlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/windows/pagewindow.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

TEST(FilterDialogsOnScreen, EveryDialogIsShownDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 800, 600)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  AddProgramTexts();
  QVTestMain main;
  CPageWindow page;

  // The threshold: the second choice picked by key turns the value off; back to the first, 90 typed.
  CWFilterSHDDlg shd;
  EXPECT_EQ(DialogShotRun(shd, "#1166",
                          [&](HWND d) {
                            HWND list = GetDlgItem(d, 1367), value = GetDlgItem(d, 1333);
                            SetFocus(list);
                            DialogShotKey(d, VK_DOWN);
                            EXPECT_FALSE(IsWindowEnabled(value));
                            DialogShotKey(d, VK_UP);
                            EXPECT_TRUE(IsWindowEnabled(value));
                            DialogShotType(d, value, "90");
                            DialogShotCompare(d, "threshold");
                            DialogShotKey(d, VK_RETURN);
                          }),
            IDOK);
  EXPECT_EQ(shd.data.thresholdMode, 0);
  EXPECT_EQ(shd.data.thresholdSize, 90);

  CWFilterContrastDlg contrast;
  contrast.pageWindow = &page;
  EXPECT_EQ(DialogShotRunLoop(contrast, "#639",
                              [&](HWND d) {
                                DialogShotType(d, GetDlgItem(d, 1064), "25");
                                DialogShotType(d, GetDlgItem(d, 1066), "-30");
                                DialogShotClick(d, GetDlgItem(d, 1359));
                                DialogShotCompare(d, "contrast");
                                DialogShotKey(d, VK_RETURN);
                              }),
            IDOK);
  EXPECT_EQ(contrast.data.brightness, 25);
  EXPECT_EQ(contrast.data.contrast, -30);
  EXPECT_EQ(contrast.data.preview, 1);

  CWFilterPosterizeDlg posterize;
  posterize.pageWindow = &page;
  EXPECT_EQ(DialogShotRunLoop(posterize, "#1145",
                              [&](HWND d) {
                                DialogShotType(d, GetDlgItem(d, 2188), "6");
                                DialogShotCompare(d, "posterize");
                                DialogShotKey(d, VK_RETURN);
                              }),
            IDOK);
  EXPECT_EQ(posterize.data.levels, 6);

  // A fixture histogram: a hump in the middle, a tall spike at 255 that automatic levels pass over.
  CWFilterLevelDlg level;
  level.pageWindow = &page;
  EXPECT_EQ(DialogShotRunLoop(level, "#642",
                              [&](HWND d) {
                                uint32_t counts[256] = {};
                                for (int i = 60; i < 190; ++i)
                                  counts[i] = static_cast<uint32_t>(100 - std::abs(i - 125));
                                counts[255] = 5000;
                                level.SetHistogram(counts);
                                DialogShotClick(d, GetDlgItem(d, 1344));
                                DialogShotCompare(d, "level");
                                DialogShotClick(d, GetDlgItem(d, IDOK));
                              }),
            IDOK);
  EXPECT_GT(level.data.level.inBlack, 50);
  EXPECT_LT(level.data.level.inWhite, 200);

  // The curve: its middle pressed and dragged upwards adds a point there.
  CWFilterToneCurveDlg curve;
  curve.pageWindow = &page;
  EXPECT_EQ(DialogShotRunLoop(curve, "#1148",
                              [&](HWND d) {
                                HWND graph = GetDlgItem(d, 100);
                                const POINT mid = DialogShotCentre(graph);
                                // The graph polls the input while a point is held: the move and the release
                                // arrive while it runs.
                                const POINT to{mid.x, mid.y - 40};
                                winInjectMouseMove(mid);
                                DialogShotPump(d);
                                winDriverQueuePolledInput([to] { winInjectMouseMove(to); });
                                winDriverQueuePolledInput([] {});
                                winDriverQueuePolledInput([to] { winInjectMouseButton(VK_LBUTTON, false, to); });
                                winInjectMouseButton(VK_LBUTTON, true, mid);
                                DialogShotPump(d);
                                winDriverClearPolledInput();
                                DialogShotPump(d);
                                DialogShotCompare(d, "tone_curve");
                                // Enter would press the focused reset button.
                                DialogShotClick(d, GetDlgItem(d, IDOK));
                              }),
            IDOK);
  EXPECT_EQ(curve.data.pointCount, 3);
  EXPECT_GT(curve.data.table.Get32BitTable()[128], 140);
}

}  // namespace
