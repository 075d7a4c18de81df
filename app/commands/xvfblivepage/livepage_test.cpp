// Dialogs that work on a live page, in a page window on a virtual X server and answered with injected
// input: the current one of the spread's two frame folders previewed two by two, 3 typed across and OK
// clicked; a side of a cut panel checked in the expand dialog and cancelled; then the vanishing-point
// filter on a tone layer that holds a ruler layer, a point placed with a click on the page and dragged,
// and the sub-lines drawn into the layer with its vanishing-point filter; the paper picked in the
// colour-level dialog, the selection reduced and the expand dialog cancelled; the page saved and opened
// again. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/canvas/rulercontrol.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/spreadscreen.h"
#include "app/tools/spuittool.h"
#include "app/history/domanager.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvrulerops.h"
#include "app/view/selectarea.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

POINT Centre(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Key(int vk) {
  winInjectKey(vk, true);
  winInjectKey(vk, false);
  QvSpreadPump();
}

// A press and release as a person's click, with the messages handled between.
void ClickAt(POINT at) {
  winInjectMouseMove(at);
  QvSpreadPump();
  winInjectMouseButton(VK_LBUTTON, true, at);
  QvSpreadPump();
  winInjectMouseButton(VK_LBUTTON, false, at);
  for (int i = 0; i < 20; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The window as it shows on the screen.
QImage ShotOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return Screen().copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The dialog's script runs once its modeless loop has begun, not while the window is being made.
std::function<void()> g_script;

void Later(HWND d, std::function<void(HWND)> script) {
  g_script = [d, script] { script(d); };
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> run = std::move(g_script);
    g_script = nullptr;
    if (run) run();
  });
}

// Until the dialog shows painted on the screen; false after the time.
bool AwaitShown(HWND d) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (int i = 0; i < 300; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RECT r{};
    GetWindowRect(d, &r);
    const QImage shot = Screen();
    if (IsWindowVisible(d) && shot.valid(r.right - 4, r.bottom - 4) &&
        shot.pixel(r.right - 4, r.bottom - 4) == qRgb(GetRValue(face), GetGValue(face), GetBValue(face)))
      return true;
  }
  return false;
}

// Clicks the dialog's button. The loop ends only after this script returns: a dialog still there a while
// later did not take the click, which is recorded, and the dialog is cancelled so that the test goes on.
HWND g_clicked = nullptr;

void ClickToEnd(HWND d, int id) {
  ClickAt(Centre(GetDlgItem(d, id)));
  g_clicked = d;
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!g_clicked || !IsWindow(g_clicked) || !IsWindowVisible(g_clicked)) return;
    ADD_FAILURE() << "the click did not end the dialog";
    PostMessageA(g_clicked, WM_COMMAND, IDCANCEL, 0);
  });
}

int Differing(const QImage &a, const QImage &b, const RECT &area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The page under a screen point of the view.
UCPoint PageAt(CPageEditView *view, POINT screen) {
  ScreenToClient(*view, &screen);
  UCPoint page;
  view->WindowToPagePoint(page, screen.x, screen.y);
  return page;
}

// A vanishing point of the ruler in page pixels.
UCPointD PointOnPage(QVRulerVanishV3 *ruler, QVLayer *holder, int index) {
  QVRulerVanishV3::_POINT info;
  ruler->GetVanishPointInfo(info, index);
  QVRulerFunction *f = RulerControlFunction(holder);
  return f ? f->LayerToPage(info.position) : info.position;
}

// A person's drag: the press held until the view has taken it, then the moves, then the release.
void DragFrom(CPageEditView *view, POINT from, POINT to) {
  // A press this soon after a click on the same spot would be its double click, which no handle takes:
  // the double-click time is one the view measures, so it is waited out.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  winInjectMouseMove(from);
  QvSpreadPump();
  winInjectMouseButton(VK_LBUTTON, true, from);
  for (int i = 0; i < 100 && GetCapture() != *view; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(GetCapture(), static_cast<HWND>(*view)) << "the view did not take the press";
  for (int k = 1; k <= 8; ++k) {
    winInjectMouseMove(POINT{from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8});
    Settle();
  }
  winInjectMouseButton(VK_LBUTTON, false, to);
  Settle();
}

// The selection's outline runs: its dashes stopped at one phase, so that a picture of it is the same
// every time.
QImage StillSelection(CPageEditView *view) {
  QvSettledScreen(view);
  KillTimer(*view, PAGEVIEW_TIMER_SELECTION);
  for (int i = 0; i < 8 && view->GetSelectionPhase() % 8 != 0; ++i) view->AnimateSelection(nullptr);
  KillTimer(*view, PAGEVIEW_TIMER_SELECTION);
  return Screen().convertToFormat(QImage::Format_RGB32);
}

int Drawn(UCVOffscreen *image) {
  int n = 0;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); y += 4)
    for (int x = 0; x < image->GetWidth(); x += 4) {
      image->MoveCursor(x, y);
      n += image->GetCurrentAddress() && (image->Get32BitColor() >> 24) != 0;
    }
  return n;
}

void OnScreen() {
  QvSpreadOnScreen s;
  s.Open("QvLivePageShot");
  if (::testing::Test::HasFatalFailure()) return;
  s.AddPanels("livepage_panels.png");
  if (::testing::Test::HasFatalFailure()) return;

  // Ruler, Frame Line Separate: the dialog's own counts (2 and 2) previewed at once; 3 typed across,
  // OK clicked.
  int previewed = 0, across = 0, acrossPanels = 0;
  winDriverOnDialog("#337", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the separate dialog did not show";
    previewed = s.window->GetPageDocHandler()->GetDoManager()->GetPosition();
    const QImage preview = QvSettledScreen(s.view);
    s.Save(preview, "livepage_separate_preview.png");
    EXPECT_TRUE(Screen().save("livepage_separate_dialog.png"));
    qvExpectGoldenImage(ShotOf(d), "separate_dialog_golden.png");
    qvExpectGoldenImage(preview.copy(s.area.left, s.area.top, s.area.right - s.area.left, s.area.bottom - s.area.top),
                        "separate_preview_golden.png");
    ClickAt(Centre(GetDlgItem(d, 1041)));
    Key(VK_END);
    Key(VK_BACK);
    winInjectChars("3");
    Settle();
    across = QvFrameFolderCount(s.page);
    acrossPanels = s.page->GetCurrentLayer() ? QVRulerOps::GetRulerCount(s.page->GetCurrentLayer()) : 0;
    ClickToEnd(d, IDOK);
  }); });
  const int steps = s.window->GetPageDocHandler()->GetDoManager()->GetPosition();
  ASSERT_EQ(s.table.Execute(s.Context(), 40610), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_EQ(previewed, steps + 1) << "the opening counts previewed no division";
  EXPECT_EQ(across, 2) << "a preview splits no folder";
  EXPECT_EQ(acrossPanels, 6) << "the typed count previewed three by two";
  EXPECT_EQ(QvFrameFolderCount(s.page), 7) << "the current folder cut into six, the other left";
  EXPECT_EQ(s.window->GetPageDocHandler()->GetDoManager()->GetPosition(), steps + 1);

  // Ruler, Frame Line Expand on a cut panel: Side 1 checked previews at once, Cancel takes it back.
  {
    intptr_t state = 0;
    s.table.GetState(s.Context(), 40611, state);
    EXPECT_EQ(state & APPCMD_ENABLED, APPCMD_ENABLED) << "Ruler, Frame Line Expand is not offered";
  }
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage cut = QvSettledScreen(s.view);
  const int beforeExpand = s.window->GetPageDocHandler()->GetDoManager()->GetPosition();
  int expanded = 0;
  QImage expandPreview;
  winDriverOnDialog("#338", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the expand dialog did not show";
    ClickAt(Centre(GetDlgItem(d, 1044)));
    Settle();
    expanded = s.window->GetPageDocHandler()->GetDoManager()->GetPosition();
    expandPreview = QvSettledScreen(s.view);
    s.Save(expandPreview, "livepage_expand_preview.png");
    qvExpectGoldenImage(ShotOf(d), "expand_dialog_golden.png");
    qvExpectGoldenImage(expandPreview.copy(s.area.left, s.area.top, s.area.right - s.area.left, s.area.bottom - s.area.top),
                        "expand_preview_golden.png");
    ClickToEnd(d, IDCANCEL);
  }); });
  s.table.Execute(s.Context(), 40611);
  winDriverClearDialogScripts();
  EXPECT_EQ(expanded, beforeExpand + 1) << "the checked side previewed nothing";
  EXPECT_GT(Differing(cut, expandPreview, s.area), 100) << "the preview did not show on the page";
  EXPECT_EQ(s.window->GetPageDocHandler()->GetDoManager()->GetPosition(), beforeExpand);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  EXPECT_EQ(Differing(cut, QvSettledScreen(s.view), s.area), 0) << "Cancel left the preview on the page";

  // A tone layer holding a ruler layer; Filter, Vanishing Point on that ruler layer starts a ruler of
  // its own there and draws the sub-lines into the tone above it.
  QVLayer *rulers = qvAddLayer(*s.page, QVKIND_RULER, 8, "rulers", 1);
  auto *ink = dynamic_cast<QVBitmapLayer *>(qvAddLayer(*s.page, QVKIND_TONE, 8, "ink"));
  ASSERT_TRUE(rulers && ink);
  rulers->SetLayerCategory(ink->GetLayerCategory());
  s.page->SetCurrentLayer(rulers);
  {
    QVRulerVanishV3 *none = nullptr;
    QVRulerLayer *holder = nullptr;
    auto *folder = dynamic_cast<QVBitmapFolderLayer *>(ink);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetHaveVanishRuler(1, &none, &holder), 1);
    EXPECT_EQ(holder, rulers);
    EXPECT_EQ(s.page->GetLayerArray()->GetCurrentLayer(), rulers);
    intptr_t state = 0;
    s.table.GetState(s.Context(), 40700, state);
    EXPECT_EQ(state & APPCMD_ENABLED, APPCMD_ENABLED) << "Filter, Vanishing Point is not offered";
  }
  int points = 0;
  UCPointD placed, dragged, dropAt;
  QVRulerVanishV3 *ruler = nullptr;
  QVRulerLayer *holder = nullptr;
  winDriverOnDialog("#2546", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the vanishing-point dialog did not show";
    CheckRadioButton(d, 2554, 2555, 2555);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(2555, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 2555)));
    // A click on the right page, clear of the dialog, places the first point there.
    RECT page{};
    GetWindowRect(*s.view, &page);
    const POINT at{page.left + (page.right - page.left) * 3 / 4, page.top + (page.bottom - page.top) / 2};
    ClickAt(at);
    if (auto *folder = dynamic_cast<QVBitmapFolderLayer *>(ink)) folder->GetHaveVanishRuler(1, &ruler, &holder);
    points = ruler ? ruler->GetVanishCount() : -1;
    s.Save(QvSettledScreen(s.view), "livepage_vanish_point.png");
    EXPECT_TRUE(Screen().save("livepage_vanish_dialog.png"));
    qvExpectGoldenImage(ShotOf(d), "vanish_dialog_golden.png");
    if (points != 1) {
      ClickToEnd(d, IDCANCEL);
      return;
    }
    placed = PointOnPage(ruler, holder, 0);
    // Dragged down and left, away from the dialog.
    const POINT to{at.x - 60, at.y + 45};
    const UCPoint drop = PageAt(s.view, to);
    dropAt = UCPointD(drop.x, drop.y);
    DragFrom(s.view, at, to);
    dragged = PointOnPage(ruler, holder, 0);
    s.Save(QvSettledScreen(s.view), "livepage_vanish_dragged.png");
    ClickToEnd(d, IDOK);
  }); });
  ASSERT_EQ(s.table.Execute(s.Context(), 40700), COMMAND_DONE);
  winDriverClearDialogScripts();
  ASSERT_EQ(points, 1) << "the click placed no vanishing point";
  EXPECT_GT(std::abs(dropAt.x - placed.x), 100) << "the drag was too short to tell";
  EXPECT_NEAR(dragged.x, dropAt.x, 1.5) << "the dragged point is not where it was let go";
  EXPECT_NEAR(dragged.y, dropAt.y, 1.5) << "the dragged point is not where it was let go";
  EXPECT_GT(Drawn(ink->GetOffscreenImage()), 50) << "no sub-lines were drawn into the layer";
  ASSERT_NE(ink->GetFilter(), nullptr);
  EXPECT_EQ(ink->GetFilter()->GetType(), QVFILTER_VANISHING_POINT);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  const QImage lines = QvSettledScreen(s.view);
  s.Save(lines, "livepage_sub_lines.png");
  qvExpectGoldenImage(lines.copy(s.area.left, s.area.top, s.area.right - s.area.left, s.area.bottom - s.area.top),
                      "sub_lines_golden.png");

  // Selection, Colour Level: a click on the paper, clear of the dialog, selects at once; OK keeps it.
  // It picks from the tone, not from the ruler layer inside it.
  s.page->SetCurrentLayer(ink);
  CSelectArea *area = s.window->GetPageDocHandler()->GetSelectArea();
  ASSERT_NE(area, nullptr);
  uint32_t picked = 0;
  winDriverOnDialog("#1189", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the colour-level dialog did not show";
    RECT page{};
    GetWindowRect(*s.view, &page);
    ClickAt(POINT{page.left + (page.right - page.left) / 8, page.top + (page.bottom - page.top) / 2});
    for (int i = 0; i < 100 && area->GetState() == 0; ++i) Settle();
    picked = area->GetState();
    const QImage shot = StillSelection(s.view);
    s.Save(shot, "livepage_colour_picked.png");
    qvExpectGoldenImage(ShotOf(d), "colour_level_dialog_golden.png");
    qvExpectGoldenImage(shot.copy(s.area.left, s.area.top, s.area.right - s.area.left, s.area.bottom - s.area.top),
                        "colour_picked_golden.png");
    ClickToEnd(d, IDOK);
  }); });
  EXPECT_EQ(s.table.Execute(s.Context(), 40406), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_NE(picked, 0u) << "the colour picked on the page selected nothing";
  ASSERT_NE(area->GetState(), 0u) << "OK did not keep the selection";

  // Selection, Reduce with its stored width and OK; then Selection, Expand, cancelled.
  UCRect wide, narrow;
  area->GetRect(wide, 0);
  const int beforeReduce = s.window->GetPageDocHandler()->GetDoManager()->GetPosition();
  winDriverOnDialog("#1135", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the reduce dialog did not show";
    qvExpectGoldenImage(ShotOf(d), "select_reduce_dialog_golden.png");
    ClickToEnd(d, IDOK);
  }); });
  EXPECT_EQ(s.table.Execute(s.Context(), 40404), COMMAND_DONE);
  winDriverClearDialogScripts();
  area->GetRect(narrow, 0);
  EXPECT_TRUE(narrow.left > wide.left && narrow.top > wide.top && narrow.right < wide.right && narrow.bottom < wide.bottom)
      << "the reduced selection is not inside the picked one";
  EXPECT_EQ(s.window->GetPageDocHandler()->GetDoManager()->GetPosition(), beforeReduce + 1);
  winDriverOnDialog("#1134", [&](HWND shown) { Later(shown, [&](HWND d) {
    EXPECT_TRUE(AwaitShown(d)) << "the expand dialog did not show";
    qvExpectGoldenImage(ShotOf(d), "select_expand_dialog_golden.png");
    ClickToEnd(d, IDCANCEL);
  }); });
  EXPECT_EQ(s.table.Execute(s.Context(), 40403), COMMAND_CANCELLED);
  winDriverClearDialogScripts();
  EXPECT_EQ(s.window->GetPageDocHandler()->GetDoManager()->GetPosition(), beforeReduce + 1);

  // Saved and opened again: the cut folders, the lines and the filter come back (the 8-bit tone as a
  // raster layer).
  const UCTestFolder dir;
  const std::string file = dir.Path() + "/live.qpg";
  UCFilePath path(file.c_str());
  s.page->SetDocumentFilePath(path);
  ASSERT_TRUE(s.page->OnSaveDocument(nullptr));
  const int drawn = Drawn(ink->GetOffscreenImage());
  QVRulerVanishV3::_POINT kept;
  ruler->GetVanishPointInfo(kept, 0);
  QVPageDocument back;
  back.ShowProgress(0);
  ASSERT_TRUE(back.OnOpenDocument(path));
  EXPECT_EQ(QvFrameFolderCount(&back), 7);
  QVBitmapLayer *read = nullptr;
  for (int i = 0; i < back.GetLayerCount(); ++i)
    if (back.GetLayer(i)->GetName() == UCString("ink")) read = dynamic_cast<QVBitmapLayer *>(back.GetLayer(i));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->GetOffscreenImage(), nullptr);
  EXPECT_EQ(Drawn(read->GetOffscreenImage()), drawn);
  ASSERT_NE(read->GetFilter(), nullptr);
  EXPECT_EQ(read->GetFilter()->GetType(), QVFILTER_VANISHING_POINT);
  // The ruler keeps the point where it was dropped.
  QVRulerVanishV3 *readRuler = nullptr;
  for (int i = 0; i < back.GetLayerCount() && !readRuler; ++i)
    if (auto *r = dynamic_cast<QVRulerLayer *>(back.GetLayer(i)); r && r->GetName() == UCString("rulers")) {
      UCTArray<QVRulerObject *> objects;
      r->GetTypeRuler(objects, QVRulerVanishV3::kType);
      if (objects.GetSize() == 1) readRuler = dynamic_cast<QVRulerVanishV3 *>(objects[0]);
    }
  ASSERT_NE(readRuler, nullptr) << "the perspective ruler was not saved";
  ASSERT_EQ(readRuler->GetVanishCount(), 1);
  EXPECT_EQ(readRuler->GetVanishPointInfoDirect(0)->position.x, kept.position.x);
  EXPECT_EQ(readRuler->GetVanishPointInfoDirect(0)->position.y, kept.position.y);
}

TEST(LivePageDialogsOnScreen, FramesSeparatedAndSubLinesDrawnAreSavedWithTheirFilter) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(128u << 20, static_cast<const char *>(nullptr), 0);
  // The colour-pick tool, which the colour-level dialog switches to for its clicks on the page.
  CommandTestApp app;
  app.Run([](CommandTestApp &a) {
    a.Tools().AddTool(new CSpuitTool);
    OnScreen();
  });
}

}  // namespace
