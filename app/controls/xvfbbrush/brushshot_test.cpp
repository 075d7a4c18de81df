// The brush controls in one dialog on a virtual X server: a colour chart, two brush pattern lists, a
// brush shape control, a stroke preview and a tone chip. A pattern is dragged from one list into the
// other and the tone chip is dragged with its ghost; each state is captured from the screen.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>

#include "app/controls/brushpatternlist.h"
#include "app/controls/brushshape.h"
#include "app/controls/colorchart.h"
#include "app/controls/colorchip.h"
#include "app/controls/strokectrl.h"
#include "app/controls/testsupport/patternfolders.h"
#include "app/controls/testsupport/testhost.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/tools/brushparam.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

// Gives the controls a colour set owned by the test, so the tone chip has a known tone to show and
// drag.
class ToneHooks : public CShellHooks {
 public:
  CAppColorSet *GetColorSlots() override { return &colorSlots; }
  CAppColorSet colorSlots;
};

// Drains the queue five times with 10 ms pauses, so messages that arrive shortly after the first
// pass are handled too.
void pump() {
  for (int i = 0; i < 5; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

QImage grab() {
  pump();
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Called for each window of the thread; found carries the address of an HWND. Returning TRUE
// continues the enumeration, so the last visible match is kept, and a hidden ghost does not count.
BOOL findGhost(HWND hwnd, LPARAM found) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) == "CWGhostWindow" && IsWindowVisible(hwnd)) *reinterpret_cast<HWND *>(found) = hwnd;
  return TRUE;
}

TEST(BrushControlsOnScreen, PatternAndToneDrags) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvPatternFolders dir;
  dir.Folder("user/Inks");
  dir.Tip("user/Inks/dot.brp", "Dot", 20);
  dir.Tip("user/Inks/bar.brp", "Bar", 44);
  dir.Folder("other/Pens");
  dir.Tip("other/Pens/wide.brp", "Wide", 60);
  ToneHooks hooks;
  // The hooks are a local object, so the previous ones are kept here and put back before the test
  // ends.
  CShellHooks *previous = SetShellHooks(&hooks);
  hooks.colorSlots.UpdateForCurrentLayer();
  hooks.colorSlots.SetTone(new CBrowseItem, nullptr, "Dots");

  QvTestHost dialog;
  const RECT place{20, 20, 780, 470};
  dialog.Create(nullptr, &place);

  CWThumbnailListCtrl<CColorChartCtrl> chart;
  for (uint32_t c : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x800000FFu, 0xFF00FFFFu, 0xFF808080u})
    chart.GetColors().AddItem(c);
  ASSERT_TRUE(chart.Create(dialog, WS_CHILD | WS_VISIBLE, 0, 1, "", 10, 10, 170, 200));

  CWThumbnailListCtrl<CBrushPatternListCtrl> left, right;
  // The folders and modes are set before SetPatternSet, and the counts of 2 and 1 are checked
  // before either list has a window.
  left.m_folders = {dir.Path("user")};
  left.m_viewMode = TLV_LARGE;
  left.m_editable = 1;
  left.m_saveList = 1;
  left.SetPatternSet(nullptr);
  right.m_folders = {dir.Path("other")};
  right.m_viewMode = TLV_LARGE;
  right.m_editable = 1;
  right.m_saveList = 1;
  right.SetPatternSet(nullptr);
  ASSERT_EQ(left.GetCount(), 2);
  ASSERT_EQ(right.GetCount(), 1);
  ASSERT_TRUE(left.Create(dialog, WS_CHILD | WS_VISIBLE, 0, 2, "", 190, 10, 180, 200));
  ASSERT_TRUE(right.Create(dialog, WS_CHILD | WS_VISIBLE, 0, 3, "", 380, 10, 180, 200));

  // The shape, stroke and tone controls are handed to the dialog with AddControl and are not
  // deleted here, unlike the chart and the lists, which are locals with windows of their own.
  auto *shape = new CBrushShapeCtrl;
  shape->Create(&dialog, 4, RECT{580, 10, 740, 170});
  dialog.AddControl(shape);
  shape->SetStyle(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED, 0);
  shape->SetMaxSize(120);
  shape->SetSize(70);
  shape->SetEditMode(BRUSHSHAPE_EDIT_DIRECTION);
  CBrushShapeParam oval;
  // A flattened tip makes the orientation visible in the picture; a full circle would look the
  // same at any angle.
  oval.m_circleRate = 50;
  oval.m_orientation = 30;
  shape->SetShape(&oval, 1);

  auto *stroke = new CStrokeCtrl;
  stroke->Create(&dialog, 5, RECT{190, 230, 560, 300});
  dialog.AddControl(stroke);
  stroke->m_flags = STROKE_FRAME | STROKE_TOGGLES | STROKE_CHIP0 | STROKE_CHIP1;
  CPenToolParamBase pen;
  pen.m_general.m_size = UCLength(1.2, 2);
  pen.m_sampling.m_taperIn = 1;
  stroke->SetToolParam(&pen);
  stroke->Update();

  auto *tone = new CToneIcon;
  tone->Create(&dialog, 6, RECT{10, 230, 50, 270});
  dialog.AddControl(tone);
  tone->SetStyle(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED, 0);

  // RDW_UPDATENOW paints before the call returns, and RDW_ALLCHILDREN includes the chart and list
  // windows, so the first picture does not depend on later paint messages.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  QImage shot = grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save("brush_controls_screenshot.png"));

  // The first tip of the left list dragged into the right list, after its one tip.
  const POINT from = [&] {
    // The injector takes screen coordinates, so points are chosen inside a list and then
    // converted. Dot was written first, but the tip at this place is Bar, as the check after the
    // drop shows.
    POINT p{20, 20};
    ClientToScreen(left, &p);
    return p;
  }();
  POINT to{30, 150};
  ClientToScreen(right, &to);
  winInjectMouseMove(from);
  winInjectMouseButton(VK_LBUTTON, true, from);
  // The press is handled before the moves are injected, so the list already knows where the drag
  // began.
  pump();
  for (int step = 1; step <= 10; ++step)
    winInjectMouseMove(POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
  // The lists are 190 apart, so the whole way is 200 across and 130 down, in ten moves of (20,
  // 13). Multiplying before dividing makes the last move end exactly on the drop point.
  pump();
  // Grabbed while the button is still down, so the picture shows the drag in progress.
  shot = grab();
  EXPECT_TRUE(shot.save("brush_pattern_drag_screenshot.png"));
  winInjectMouseButton(VK_LBUTTON, false, to);
  pump();
  // A count of 2 is required before item 1 is read below.
  ASSERT_EQ(right.GetCount(), 2);
  EXPECT_STREQ(right.GetItemInfo(1).name, "Bar") << "the selected tip, copied after the other";
  EXPECT_TRUE(dir.Exists("other/Pens/bar.brp"));
  // The drop must reach the disk as well as the control: the copied file exists, and the folder's
  // list names it after the tip that was already there.
  EXPECT_EQ(dir.ListedNames("other/Pens/Pens.pff"), (std::vector<std::string>{"wide.brp", "bar.brp"}));
  EXPECT_EQ(left.GetCount(), 2) << "the source keeps its tips";

  // The tone chip dragged out shows its ghost under the pointer.
  POINT chip{30, 250};
  // The point is the centre of the tone chip, whose rectangle runs from (10, 230) to (50, 270) in
  // the dialog.
  ClientToScreen(dialog, &chip);
  winInjectMouseMove(chip);
  winInjectMouseButton(VK_LBUTTON, true, chip);
  pump();
  // Twelve diagonal moves end 60 pixels away on both axes, well outside the 40 pixel chip; the
  // release below uses the same point.
  for (int dy = 5; dy <= 60; dy += 5) winInjectMouseMove(POINT{chip.x + dy, chip.y + dy});
  pump();
  EXPECT_TRUE(tone->IsDragging());
  HWND ghost = nullptr;
  // The ghost is looked for among the thread's top-level windows rather than the dialog's
  // children, and before the release, while the drag is still on.
  EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), findGhost, reinterpret_cast<LPARAM>(&ghost));
  EXPECT_NE(ghost, nullptr);
  shot = grab();
  EXPECT_TRUE(shot.save("brush_tone_drag_screenshot.png"));
  winInjectMouseButton(VK_LBUTTON, false, POINT{chip.x + 60, chip.y + 60});
  pump();
  EXPECT_FALSE(tone->IsDragging());
  shot = grab();
  EXPECT_TRUE(shot.save("brush_controls_done_screenshot.png"));

  // The worker is reached through the stroke control, so it is stopped while the dialog and its
  // controls still exist.
  stroke->GetWorker().Stop();
  dialog.Destroy();
  SetShellHooks(previous);
}

}  // namespace
