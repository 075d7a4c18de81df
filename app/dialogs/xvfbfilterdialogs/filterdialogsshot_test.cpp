// The tone filters' dialogs on a virtual X server, each driven with injected clicks and keys and
// compared with its golden picture drawn with the fixture font; and the brightness and contrast dialog
// and the levels, posterize and tone curve dialogs filtering a page window's layer for real, and error
// diffusion run in preview ticks. Runs in its own process with one server for all, as the
// display is chosen before the first window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/filteradjustdlgs.h"
#include "app/dialogs/filtershddlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/filters/filterthreshold.h"
#include "app/filters/layerfilterapply.h"
#include "app/filters/testsupport/filterlayer.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfpfilterpreview.h"
#include "core/plugins/qvfilterrecord.h"
#include "plugins/testfilters/previewpane.h"
#include "core/plugins/testsupport/qvfpfakehost.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

QvTestXServer *Server() {
  // A static, not a leaked one: its destructor at the process's end is what stops the server.
  static QvTestXServer server;
  static const bool started = server.Start("800x600x24");
  return started ? &server : nullptr;
}

TEST(FilterDialogsOnScreen, EveryDialogIsShownDrivenAndCaptured) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  DialogShotUseScreen(800, 600);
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

// Four flat quarters of ink, so that the screen can be read back at their insides whatever the zoom.
constexpr unsigned char kQuarters[4] = {40, 100, 160, 220};

unsigned char QuarterOf(const UCVOffscreen *image, int x, int y) {
  return kQuarters[(x >= image->GetWidth() / 2 ? 1 : 0) + (y >= image->GetHeight() / 2 ? 2 : 0)];
}

// How far the screen's gray at the inside of each quarter lies from what the layer holds there, at
// most; -1 while the view has not drawn.
int ScreenOffLayer(CPageEditView *view, QVLayer *layer, const QImage &shot) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  int worst = 0;
  for (int q = 0; q < 4; ++q)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const int x = (q & 1) * image->GetWidth() / 2 + i * image->GetWidth() / 8;
        const int y = (q >> 1) * image->GetHeight() / 2 + j * image->GetHeight() / 8;
        image->MoveCursor(x, y);
        const int shown = 255 - image->Get8BitColor();
        UCPoint at;
        view->PageToWindowPoint(at, x, y);
        POINT p{at.x, at.y};
        ClientToScreen(*view, &p);
        if (!shot.valid(p.x, p.y)) return -1;
        worst = std::max(worst, std::abs(qGray(shot.pixel(p.x, p.y)) - shown));
      }
  return worst;
}

// The screen once it shows the layer, the clock moving for the view's timers; the last grab otherwise.
QImage ShowingLayer(CPageEditView *view, QVLayer *layer, int &off) {
  QImage shot;
  off = -1;
  for (int i = 0; i < 300; ++i) {
    winDriverAdvanceClock(20);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (view->GetPendingBlocks().GetSize() > 0 || !view->GetBaseImage()) continue;
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    off = ScreenOffLayer(view, layer, shot);
    if (off >= 0 && off <= 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return shot;
}

// A page window in a frame over a small page whose 8-bit layer holds the four quarters, shown, with the
// test clock on; torn down at the end.
struct LayerWindow {
  HWND frame = nullptr;
  CPageWindowObject *window = nullptr;
  CPageDocHandler *handler = nullptr;
  CPageEditView *view = nullptr;
  QVLayer *layer = nullptr;
  UCVOffscreen *image = nullptr;
  UCVOffscreen *untouched = nullptr;

  // 0 when the window does not show its layer.
  int Open(const char *frameClass) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    winDriverUseTestClock(true);
    frame = QvTestMakeMdiFrame(frameClass, 700, 560, 0, 0);
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(150);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(100, 2), UCLength(80, 2));
    window = new CPageWindowObject;
    if (window->New(&info) != 1) return 0;
    MoveWindow(*window, 0, 0, 680, 500, TRUE);
    QVPageDocument *page = window->GetPageDocument();
    handler = window->GetPageDocHandler();
    view = window->GetPageView();
    layer = page->CreateNewLayer(0, 0, 8, 150, "photo", QVKIND_RASTER_V3, 0);
    page->InsertLayer(layer, -1, 0);
    page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    image = layer->GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(image, 1);
      for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
          image->MoveCursor(x, y);
          image->Set8BitColor(QuarterOf(image, x, y));
        }
    }
    handler->BackupLayer(layer, 1);
    untouched = image->CreateAndCopyAll();
    view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    int off = -1;
    ShowingLayer(view, layer, off);
    return off >= 0 && off <= 1;
  }
  // The screen's offset from the layer once shown, its picture saved under name.
  int Shown(const char *name) {
    view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    int off = -1;
    QImage shot = ShowingLayer(view, layer, off);
    if (name) {
      EXPECT_TRUE(shot.save(name));
    }
    return off;
  }
  ~LayerWindow() {
    if (untouched) UCVOffscreen::DeleteOffscreen(untouched);
    winDriverUseTestClock(false);
    if (window) window->DeleteWindow();
    ucwSetMainWnd(nullptr, nullptr);
    if (frame) DestroyWindow(frame);
  }
};

TEST(FilterDialogsOnScreen, BrightnessAndContrastFilterAPageLayerThatUndoAndRedoStepThrough) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  DialogShotUseScreen(800, 600);
  AddProgramTexts();
  QVTestMain main;
  LayerWindow shown;
  ASSERT_TRUE(shown.Open("QvContrastPassShot")) << "the page does not show its layer";
  CPageWindowObject *window = shown.window;
  CPageDocHandler *handler = shown.handler;
  CPageEditView *view = shown.view;
  QVLayer *layer = shown.layer;
  UCVOffscreen *image = shown.image;
  UCVOffscreen *untouched = shown.untouched;
  int off = -1;

  CWFilterContrastDlg contrast;
  contrast.pageWindow = window;
  contrast.data.preview = 1;
  EXPECT_EQ(DialogShotRunLoop(contrast, "#639",
                              [&](HWND d) {
                                // The pass began as the dialog opened; a value typed replaces it.
                                EXPECT_EQ(contrast.contrastFilter.state, 1);
                                DialogShotType(d, GetDlgItem(d, 1064), "-30");
                                EXPECT_EQ(contrast.contrastFilter.state, 1);
                                EXPECT_TRUE(contrast.IsTimerRunning());
                                winDriverAdvanceClock(20);
                                DialogShotPump(d);
                                EXPECT_EQ(contrast.contrastFilter.state, 2);
                                // Another value mid-preview starts over from the untouched pixels.
                                DialogShotType(d, GetDlgItem(d, 1066), "40");
                                EXPECT_EQ(contrast.contrastFilter.state, 1);
                                for (int i = 0; i < 50 && contrast.contrastFilter.state != 2; ++i) {
                                  winDriverAdvanceClock(20);
                                  DialogShotPump(d);
                                }
                                EXPECT_EQ(contrast.contrastFilter.state, 2);
                                EXPECT_EQ(contrast.contrastFilter.result, 0);
                                DialogShotKey(d, VK_RETURN);
                              }),
            IDOK);
  EXPECT_EQ(contrast.data.brightness, -30);
  EXPECT_EQ(contrast.data.contrast, 40);

  CLayerFilterApply apply(1);
  apply.filterData.brightness = -30;
  apply.filterData.contrast = 40;
  UCLookUpTable table;
  apply.MakeLookUpTable(table);
  {
    UCVOffscreenAutoLock lock(image, 0);
    for (int q = 0; q < 4; ++q) {
      const int x = (q & 1) ? image->GetWidth() - 5 : 5, y = (q >> 1) ? image->GetHeight() - 5 : 5;
      image->MoveCursor(x, y);
      EXPECT_EQ(image->Get8BitColor(), table.Get32BitTable()[kQuarters[q]]) << "quarter " << q;
    }
  }
  UCVOffscreen *filtered = image->CreateAndCopyAll();
  ASSERT_EQ(handler->GetDoManager()->GetCount(), 1);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  QImage shot = ShowingLayer(view, layer, off);
  EXPECT_LE(off, 1) << "the screen does not show the filtered layer";
  EXPECT_TRUE(shot.save("contrast_pass_screenshot.png"));

  handler->GetDoManager()->Undo(view, 1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(image, untouched));
  ShowingLayer(view, layer, off);
  EXPECT_LE(off, 1) << "the screen does not show the undone layer";
  handler->GetDoManager()->Redo(view, 1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(image, filtered));
  ShowingLayer(view, layer, off);
  EXPECT_LE(off, 1) << "the screen does not show the redone layer";

  UCVOffscreen::DeleteOffscreen(filtered);
}

// The layer after OK equals table applied to the untouched quarters, the screen shows it, and Undo gives
// the quarters back, on screen too.
void ExpectKeptTable(LayerWindow &shown, const UCLookUpTable &table, const char *shot) {
  UCVOffscreen *image = shown.image;
  {
    UCVOffscreenAutoLock lock(image, 0);
    for (int q = 0; q < 4; ++q) {
      const int x = (q & 1) ? image->GetWidth() - 5 : 5, y = (q >> 1) ? image->GetHeight() - 5 : 5;
      image->MoveCursor(x, y);
      EXPECT_EQ(image->Get8BitColor(), table.Get32BitTable()[kQuarters[q]]) << "quarter " << q;
    }
  }
  EXPECT_FALSE(UCVOffscreen::IsEqual(image, shown.untouched));
  ASSERT_EQ(shown.handler->GetDoManager()->GetCount(), 1);
  EXPECT_LE(shown.Shown(shot), 1) << "the screen does not show the filtered layer";
  shown.handler->GetDoManager()->Undo(shown.view, 1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(image, shown.untouched));
  EXPECT_LE(shown.Shown(nullptr), 1) << "the screen does not show the undone layer";
}

// Preview ticks on the test clock until the pass is done.
void RunPreview(const CFilterSmartDraw &filter, HWND d) {
  for (int i = 0; i < 50 && filter.state != 2; ++i) {
    winDriverAdvanceClock(20);
    DialogShotPump(d);
  }
  EXPECT_EQ(filter.state, 2);
  EXPECT_EQ(filter.result, 0);
}

TEST(FilterDialogsOnScreen, LevelsPosterizeAndToneCurveFilterAPageLayer) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  DialogShotUseScreen(800, 600);
  AddProgramTexts();
  QVTestMain main;
  {
    LayerWindow shown;
    ASSERT_TRUE(shown.Open("QvLevelPassShot")) << "the page does not show its layer";
    CWFilterLevelDlg level;
    level.pageWindow = shown.window;
    level.data.preview = 1;
    EXPECT_EQ(DialogShotRunLoop(level, "#642",
                                [&](HWND d) {
                                  DialogShotClick(d, GetDlgItem(d, 1344));
                                  RunPreview(level.levelFilter, d);
                                  DialogShotClick(d, GetDlgItem(d, IDOK));
                                }),
              IDOK);
    CLayerFilterApply apply(1);
    level.data.level.ToLayerFilter(apply.filterData);
    UCLookUpTable table;
    apply.MakeLevelTable(table);
    ExpectKeptTable(shown, table, "level_pass_screenshot.png");
  }
  {
    LayerWindow shown;
    ASSERT_TRUE(shown.Open("QvPosterizePassShot")) << "the page does not show its layer";
    CWFilterPosterizeDlg posterize;
    posterize.pageWindow = shown.window;
    posterize.data.preview = 1;
    EXPECT_EQ(DialogShotRunLoop(posterize, "#1145",
                                [&](HWND d) {
                                  DialogShotType(d, GetDlgItem(d, 2188), "3");
                                  RunPreview(posterize.posterizeFilter, d);
                                  DialogShotKey(d, VK_RETURN);
                                }),
              IDOK);
    EXPECT_EQ(posterize.data.levels, 3);
    CLayerFilterApply apply(1);
    apply.filterData.posterize = 3;
    UCLookUpTable table;
    table.Create(1);
    apply.MakePosterizeTable(table);
    ExpectKeptTable(shown, table, "posterize_pass_screenshot.png");
  }
  {
    LayerWindow shown;
    ASSERT_TRUE(shown.Open("QvCurvePassShot")) << "the page does not show its layer";
    CWFilterToneCurveDlg curve;
    curve.pageWindow = shown.window;
    curve.data.preview = 1;
    EXPECT_EQ(DialogShotRunLoop(curve, "#1148",
                                [&](HWND d) {
                                  HWND graph = GetDlgItem(d, 100);
                                  const POINT mid = DialogShotCentre(graph);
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
                                  RunPreview(curve.curveFilter, d);
                                  DialogShotClick(d, GetDlgItem(d, IDOK));
                                }),
              IDOK);
    EXPECT_EQ(curve.data.pointCount, 3);
    ExpectKeptTable(shown, curve.data.table, "tone_curve_pass_screenshot.png");
  }
}

TEST(FilterDialogsOnScreen, ErrorDiffusionInPreviewTicksEqualsOneRun) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  DialogShotUseScreen(800, 600);
  AddProgramTexts();
  QVTestMain main;
  LayerWindow shown;
  ASSERT_TRUE(shown.Open("QvDiffusionPassShot")) << "the page does not show its layer";
  CFilterThresholdSmartDraw ticked;
  ticked.mode = 2;
  ticked.Bind(shown.view);
  // A slice of no time runs one band and shows it, as a preview tick that has used up its budget.
  int ticks = 0;
  ASSERT_EQ(ticked.Restart(), FILTER_DONE);
  while (FilterRunSlice(ticked, 0)) {
    ++ticks;
    winDriverAdvanceClock(20);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  EXPECT_GT(ticks, 2);
  ASSERT_EQ(ticked.ExecuteAll(), FILTER_DONE);
  OwnedImage byTicks(shown.image->CreateAndCopyAll());
  shown.handler->GetDoManager()->Undo(shown.view, 1);
  ASSERT_TRUE(UCVOffscreen::IsEqual(shown.image, shown.untouched));
  CFilterThresholdSmartDraw once;
  once.mode = 2;
  once.Bind(shown.view);
  ASSERT_EQ(once.ExecuteAll(), FILTER_DONE);
  EXPECT_TRUE(UCVOffscreen::IsEqual(shown.image, byTicks.image));
  EXPECT_FALSE(UCVOffscreen::IsEqual(shown.image, shown.untouched));
}


// A filtering with a position, for the preview pane of a plug-in's window.
class PositionedFiltering : public QVFPFiltering {
 public:
  PositionedFiltering() : QVFPFiltering(75) {}
  void DoFilterNoMask(QVFPBlockImage &) override {}
  void DoFilterHaveMask(QVFPBlockImage &, QVFPBlockImage &) override {}
  int IsPosition() override { return 1; }
  void SetCenter(int32_t x, int32_t y) override { cx = x, cy = y; }
  void GetCenter(int32_t &x, int32_t &y) override { x = cx, y = cy; }
  int32_t cx = 0, cy = 0;
};

// The plug-in's pane in a popup of its own, and the pane as the screen shows it.
class PreviewWindow : public QvPreviewPane {
 public:
  explicit PreviewWindow(QVFPFiltering &f) : QvPreviewPane(f, nullptr, WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight) {}
  // The pane once it has painted and settled: two grabs alike.
  QImage Shot() {
    QImage last;
    for (int i = 0; i < 300; ++i) {
      DialogShotPump(hwnd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!painted) continue;
      const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32).copy(
          kLeft, kTop, kWidth, kHeight);
      if (shot == last) break;
      last = shot;
    }
    return last;
  }
  static constexpr int kLeft = 40, kTop = 30, kWidth = 240, kHeight = 180;
};

TEST(FilterPreviewOnScreen, APluginWindowsPaneScrollsByHandAndShowsThePositionMark) {
  if (!Server()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  DialogShotUseScreen(800, 600);
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  qvfptest::Host host;
  QVFPFilterRecord current(host.record);
  qvfptest::Process process;
  QVFPOffscreen image;
  image.CreateOffscreen(300, 300, 8, 300.0);
  host.layer = {&image, 2};
  // The layer's drawing: a white square over grey in its top left quarter, so that the pane shows where
  // the page lies and a scroll moves the drawing itself.
  host.layerSuite.Render2 = [](void *, void *target, const RECT *) {
    QVFPOffscreen out(target, 0);
    QVFPOffscreenLocker lock(&out, 1);
    for (int32_t y = 0; y < out.GetHeight(); ++y)
      for (int32_t x = 0; x < out.GetWidth(); ++x) {
        out.MoveCursor(x, y);
        const bool square = x < out.GetWidth() / 4 && y < out.GetHeight() / 4;
        out.Set32BitColor(square ? 0xFFFFFFFFu : 0xFF404040u);
      }
  };
  // The square's bottom right corner in a shot, which stays in view when the pane scrolls down right.
  auto corner = [](const QImage &shot) {
    QPoint last(-1, -1);
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFFu) last = QPoint(std::max(last.x(), x), std::max(last.y(), y));
    return last;
  };
  PositionedFiltering filtering;
  {
    // At a quarter of the page's size the whole layer shows inside its frame line and margins.
    PreviewWindow pane(filtering);
    pane.SetScale(25);
    pane.ShowPreview();
    pane.Redraw();
    const QImage centred = pane.Shot();
    centred.save("filter_preview_screenshot.png");
    qvExpectGoldenImage(centred, "filter_preview_golden.png");

    // The hand: a drag of (-60, -40) from the pane's centre scrolls the page as far.
    const int sx = pane.GetScrollX(), sy = pane.GetScrollY();
    const POINT from{PreviewWindow::kLeft + 120, PreviewWindow::kTop + 90}, to{from.x - 60, from.y - 40};
    winInjectMouseMove(from);
    DialogShotPump(pane.hwnd);
    winInjectMouseButton(VK_LBUTTON, true, from);
    DialogShotPump(pane.hwnd);
    for (int k = 1; k <= 4; ++k) {
      winInjectMouseMove(POINT{from.x - 15 * k, from.y - 10 * k});
      DialogShotPump(pane.hwnd);
    }
    winInjectMouseButton(VK_LBUTTON, false, to);
    DialogShotPump(pane.hwnd);
    EXPECT_EQ(pane.GetScrollX(), sx + 60);
    EXPECT_EQ(pane.GetScrollY(), sy + 40);
    const QImage scrolled = pane.Shot();
    const QPoint before = corner(centred), after = corner(scrolled);
    ASSERT_NE(before, QPoint(-1, -1)) << "no drawing in the pane";
    EXPECT_EQ(after - before, QPoint(-60, -40)) << "the drawing did not follow the hand";
    scrolled.save("filter_preview_scrolled_screenshot.png");
    qvExpectGoldenImage(scrolled, "filter_preview_scrolled_golden.png");

    // The position tool: a click puts the filtering's position there and the red mark shows it.
    ASSERT_EQ(pane.SetToolNumber(QVFP_TOOL_POSITION), 1);
    const POINT at{PreviewWindow::kLeft + 100, PreviewWindow::kTop + 80};
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    DialogShotPump(pane.hwnd);
    winInjectMouseButton(VK_LBUTTON, false, at);
    DialogShotPump(pane.hwnd);
    const QImage marked = pane.Shot();
    marked.save("filter_preview_marked_screenshot.png");
    qvExpectGoldenImage(marked, "filter_preview_marked_golden.png");
    EXPECT_EQ(marked.pixel(100, 80) & 0xFFFFFF, 0xFF0000u);
  }
  filtering.FixFiltering();
}

}  // namespace
