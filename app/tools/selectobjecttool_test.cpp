/*
 * Drives the object selection tool through press, drag, release and key events on small test pages
 * and checks what the layers, history, images and saved document hold afterwards. The fixtures
 * build panels at known page pixels and hand the tool its settings, so the expected positions can
 * be worked out by hand. A move takes two gestures: the first leaves a selection in the layers,
 * and the second must press on that selection to drag it. History counts are taken after the
 * setup, so they measure the gestures alone. The guide step and the settings are checked by direct
 * calls, without a page.
 */
#include "app/tools/selectobjecttool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/canvas/rulercontrol.h"
#include "app/history/domanager.h"
#include "app/tools/testsupport/rulertoolpage.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/frames/qvrulerguide.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/testsupport/outputrender.h"

namespace {

// Two panels in one frame layer, the left from x 20 to 120 and the right from 180 to 280, both
// from y 20 to 380. The gap from 120 to 180 gives the tests a spot such as (150, 200) that is far
// from any border.
struct ObjectPage : RulerToolPage {
  CSelectObjectTool tool;
  CSelectObjectToolParam *param = new CSelectObjectToolParam;
  QVLayer *frames = nullptr;
  ObjectPage() {
    tool.SetParam(param);
    frames = Frames("frames");
    Panel(frames, 20, 20, 120, 380);
    Panel(frames, 180, 20, 280, 380);
  }
  // The settings are detached before they are deleted, because the tool member is destroyed only
  // after this body has run and would otherwise still hold the freed pointer.
  ~ObjectPage() {
    tool.SetParam(nullptr);
    delete param;
  }
  // The midpoint makes two drag events out of one gesture, so the tool handles a first move and a
  // later one that continues from it. The release repeats the last position and adds no further
  // distance.
  void Drag(double x0, double y0, double x1, double y1) {
    tool.OnLButtonDown(At(x0, y0));
    tool.OnLButtonDrag(At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(x1, y1));
    tool.OnLButtonUp(At(x1, y1));
  }
  // A click still sends both drag events, at the press point. Tests built on it therefore also
  // check that drag events covering no distance start no move.
  void Click(double x, double y) { Drag(x, y, x, y); }
  int Selected() { return Rulers(frames)->GetSelectedRulerCount(); }
  int SelectedVertices() { return Rulers(frames)->GetSelectedVertexCount(1, 1); }
};

// The same points are asked before and after a selecting hit, since three of the modes only report
// and kSelect alone changes the answers of the others.
TEST(SelectObjectTool, HitModesAnswerForWhatLiesUnderThePoint) {
  ObjectPage p;
  struct Case {
    double x, y;
    int mode, answer;
  };
  // Nothing selected: the corner of the left panel is there, the middle of the page is empty.
  const Case before[] = {{20, 20, CSelectObjectTool::kAnySelected, 0},
                         {20, 20, CSelectObjectTool::kNoSelectionUnder, 1},
                         {20, 20, CSelectObjectTool::kNothingUnder, 0},
                         {150, 200, CSelectObjectTool::kNothingUnder, 1}};
  for (const Case &c : before) EXPECT_EQ(p.tool.HitTest(p.View(), p.At(c.x, c.y).page, c.mode), c.answer) << c.x << " " << c.mode;
  // This call is a step of the test as well as a check: it selects at (20, 20), so kAnySelected
  // there turns from 0 to 1 and kNoSelectionUnder from 1 to 0. The right panel's corner at (280,
  // 20) stays unselected and still answers 1.
  EXPECT_EQ(p.tool.HitTest(p.View(), p.At(20, 20).page, CSelectObjectTool::kSelect), 1);
  const Case after[] = {{20, 20, CSelectObjectTool::kAnySelected, 1},
                        {20, 20, CSelectObjectTool::kNoSelectionUnder, 0},
                        {280, 20, CSelectObjectTool::kNoSelectionUnder, 1}};
  for (const Case &c : after) EXPECT_EQ(p.tool.HitTest(p.View(), p.At(c.x, c.y).page, c.mode), c.answer) << c.x << " " << c.mode;
  // With the layer hidden there is no object layer and every mode answers 0.
  p.frames->SetVisibility(0);
  // The point is the empty one that answered 1 for kNothingUnder while the layer was shown, so the
  // 0 comes from having no eligible layer, not from something being hit.
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(p.tool.HitTest(p.View(), p.At(150, 200).page, mode), 0) << mode;
}

TEST(SelectObjectTool, ARectangleSelectsAndADragMovesInOneStep) {
  ObjectPage p;
  const int steps = p.History().GetCount();
  // A rectangle round the whole left panel.
  p.Drag(5, 5, 150, 395);
  EXPECT_EQ(p.Selected(), 1);
  EXPECT_EQ(p.History().GetCount(), steps) << "selecting records nothing";
  const std::vector<UCRectD> before = RulerToolPage::Boxes(p.frames);
  // Grab the selected panel's corner and drag it 30 pixels down.
  p.Drag(20, 20, 20, 50);
  // The left panel is entry 0 before the move and entry 1 after it, so the indices differ between
  // the two lists. After the undo both tops are back at 20.
  const std::vector<UCRectD> after = RulerToolPage::Boxes(p.frames);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(after[1].top - before[0].top, 30, 1) << "the left panel moved";
  EXPECT_NEAR(after[1].left, 20, 1);
  EXPECT_NEAR(after[0].top, 20, 1) << "the right panel stayed";
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  // The frame image follows: four pixels of 2 bits each, 3 the border and 2 the white outside panels.
  auto pixels = [&](int y) {
    UCVOffscreen *im = p.frames->GetOffscreenImage();
    UCVOffscreenAutoLock lock(im, 0);
    int count = 0;
    // Column 68 is a multiple of four, so with four pixels to a byte the first byte starts exactly
    // there. It also lies between the panel's sides at 20 and 120, where only the top border can
    // show.
    const unsigned char *px = im->GetSpan(68, y, count);
    return px ? px[0] : -1;
  };
  EXPECT_EQ(pixels(50), 0xFF) << "the moved top border";
  EXPECT_EQ(pixels(20), 0xAA) << "outside the moved panel where its border was";
  p.History().Undo(nullptr, 0);
  EXPECT_NEAR(RulerToolPage::Boxes(p.frames)[0].top, 20, 1);
  EXPECT_NEAR(RulerToolPage::Boxes(p.frames)[1].top, 20, 1);
}

// The first click must leave a selection, or the second would prove nothing. No pending undo group
// may remain either, since a group left open could take in later changes.
TEST(SelectObjectTool, AClickOnEmptySpaceDeselectsWithoutAStep) {
  ObjectPage p;
  p.Click(20, 20);
  ASSERT_GT(p.SelectedVertices(), 0);
  const int steps = p.History().GetCount();
  p.Click(150, 200);
  EXPECT_EQ(p.SelectedVertices(), 0);
  EXPECT_EQ(p.History().GetCount(), steps);
  EXPECT_EQ(p.tool.IsPendingGroup(), 0);
}

// A press on a selected border prepares a move, so the release has to drop the prepared group when
// nothing moved. The boxes are compared exactly, because even a rounding shift would be a change
// without an undo step.
TEST(SelectObjectTool, AClickOnASelectedBorderRecordsNothing) {
  ObjectPage p;
  p.Drag(5, 5, 150, 395);
  ASSERT_EQ(p.Selected(), 1);
  const int steps = p.History().GetCount();
  const std::vector<UCRectD> before = RulerToolPage::Boxes(p.frames);
  // On its corner and on its side: the press grabs the selection, the release moves nothing.
  for (const UCPoint at : {UCPoint(20, 20), UCPoint(20, 200)}) {
    p.Click(at.x, at.y);
    EXPECT_EQ(p.History().GetCount(), steps) << "a click at " << at.x << ", " << at.y << " recorded a step";
    EXPECT_EQ(p.tool.IsPendingGroup(), 0);
  }
  EXPECT_EQ(p.Selected(), 1);
  const std::vector<UCRectD> after = RulerToolPage::Boxes(p.frames);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << i;
}

TEST(SelectObjectTool, TheExpandBoxOfTheCurrentFrameFolderFollowsItsMovedBorder) {
  RulerToolPage p;
  CSelectObjectTool tool;
  CSelectObjectToolParam param;
  tool.SetParam(&param);
  QVLayer *made = p.page->CreateNewLayer(0, 0, 8, 600, "panel", QVKIND_FRAME_FOLDER, 0);
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(made);
  ASSERT_NE(folder, nullptr);
  p.page->InsertLayer(folder, -1, 0);
  folder->AddFramePanel(40, 40, 260, 360, 600);
  folder->RefreshRulerImage();
  folder->CalcFrameArea();
  p.Layers().SetCurrentLayer(folder, 1, 1);
  p.View()->NotifyRulerControls();
  auto *rulers = dynamic_cast<CRulerControlMng *>(p.View()->GetControlLayer(PAGEVIEW_CONTROL_RULER_MANAGER));
  ASSERT_NE(rulers, nullptr);
  // Without exactly one expand box this gives -1, which fails the comparisons below instead of
  // reading a handle that is not there.
  auto top = [&] { return rulers->GetExpandCount() == 1 ? rulers->GetExpand(0)->GetHandle(0).pos.y : -1; };
  ASSERT_NEAR(top(), 40, 2);
  auto drag = [&](double x0, double y0, double x1, double y1) {
    tool.OnLButtonDown(p.At(x0, y0));
    tool.OnLButtonDrag(p.At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(p.At(x1, y1));
    tool.OnLButtonUp(p.At(x1, y1));
  };
  // The top side's corners chosen by a rectangle and dragged 60 pixels down.
  drag(20, 20, 280, 60);
  // The press lands on the selected corner at (40, 40), and 60 pixels down puts the top side at
  // 100. The controls are not notified again by the test, so the box can follow only if the tool's
  // own move updates it.
  drag(40, 40, 40, 100);
  const UCRectD moved = folder->RulerToPage(folder->GetRulerObject(0)->GetBoundingBox());
  ASSERT_NEAR(moved.top, 100, 2) << "the top side did not move";
  EXPECT_NEAR(top(), moved.top, 2) << "the expand box kept its old size";
  tool.SetParam(nullptr);
}

// A frame folder, open or closed in the layer list, over a raster layer with a bar of ink across the
// page; its panel (40, 40) to (160, 360) with a 1 mm frame space.
struct FolderPage : RulerToolPage {
  CSelectObjectTool tool;
  CSelectObjectToolParam param;
  QVLayer *ink = Add(QVKIND_RASTER_V3, -1, 1);
  QVFrameFolderLayer *folder = nullptr;
  explicit FolderPage(int open) {
    tool.SetParam(&param);
    {
      UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
      // The bar runs from x 10 to 290 and so passes under the panel and out on both sides. Where
      // it shows in a render tells how far the panel's clip reaches.
      ink->GetOffscreenImage()->RectFill(UCRect(10, 190, 290, 210), 0, 0xFF000000);
    }
    folder = dynamic_cast<QVFrameFolderLayer *>(page->CreateNewLayer(0, 0, 8, 600, "panel", QVKIND_FRAME_FOLDER, 0));
    // A constructor cannot use the fatal assertions, so it stops here and the test checks the
    // pointer before using the page.
    if (!folder) return;
    page->InsertLayer(folder, -1, 0);
    folder->SetFrameSpace(UCLength(1, 2, 600));
    folder->AddFramePanel(40, 40, 160, 360, 600);
    folder->RefreshRulerImage();
    folder->CalcFrameArea();
    folder->SetOpen(open);
    Layers().RefreshLowerStatus();
    folder->RefreshPreview(1);
    Layers().SetCurrentLayer(folder, 1, 1);
  }
  // The settings are declared after the tool and are destroyed first, so the tool must let go of
  // them here.
  ~FolderPage() { tool.SetParam(nullptr); }
  void Drag(double x0, double y0, double x1, double y1) {
    tool.OnLButtonDown(At(x0, y0));
    tool.OnLButtonDrag(At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(x1, y1));
    tool.OnLButtonUp(At(x1, y1));
  }
  UCRect Area() const { return folder->LayerToPage(folder->GetFrameArea()); }
};

// What an output render of the page shows on the bar's row and below it: ink inside the panel, between
// its old and its new right side and outside, and a border line at the old and at the new side.
struct Shown {
  int inside, between, outside, oldLine, newLine;
  bool operator==(const Shown &) const = default;
};

// Renders the page into a 300 by 400 image at 600 dpi and samples five pixels. A pixel counts as
// dark when the mean of its three colour channels is below 128; the top byte is ignored.
Shown RenderedPanel(QVPageDocument &page) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), 300, 400, 600);
  qvRenderForOutput(image.get(), page.GetLayerArray());
  UCVOffscreenAutoLock lock(image.get(), 0);
  auto dark = [&](int x, int y) {
    image->MoveCursor(x, y);
    const uint32_t c = image->Get32BitColor();
    return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3 < 128 ? 1 : 0;
  };
  // Row 200 is in the middle of the ink bar, and x 100, 224 and 260 lie inside the old panel,
  // between the sides at 160 and 230, and beyond both. Row 300 is below the bar, so darkness at
  // 160 or 230 there can only be a border line.
  return Shown{dark(100, 200), dark(224, 200), dark(260, 200), dark(160, 300), dark(230, 300)};
}

// A closed folder draws its preview, an open one its layers one by one.
void DragPanelBorderOutward(int open) {
  FolderPage p(open);
  ASSERT_NE(p.folder, nullptr);
  const UCRect before = p.Area();
  ASSERT_LT(before.right, 230);
  // Moving the side from 160 to 230 uncovers the ink at 224 and swaps which border line is dark,
  // while the ink at 260 stays clipped in both states.
  const Shown was{1, 0, 0, 1, 0}, moved{1, 1, 0, 0, 1};
  ASSERT_TRUE(RenderedPanel(*p.page) == was);
  const int steps = p.History().GetCount();
  // The right side's corners chosen by a rectangle and dragged 70 pixels out, past the frame area.
  p.Drag(140, 20, 180, 380);
  p.Drag(160, 40, 230, 40);
  ASSERT_NEAR(RulerToolPage::Boxes(p.folder)[0].right, 230, 1) << "the right side did not move";
  ASSERT_EQ(p.History().GetCount(), steps + 1);
  const UCRect after = p.Area();
  // The 1 mm frame space is about 23.6 pixels at 600 dpi, so the bound of 20 past the new side
  // leaves a little room for rounding.
  EXPECT_GT(after.right, 230 + 20) << "the frame area kept its old size";
  EXPECT_EQ(after.left, before.left);

  struct Step {
    const char *name;
    int history;  // 1 undo, 2 redo
    UCRect area;
    Shown shown;
  };
  // The steps depend on their order, each starting from the state the one before left. Ending on
  // the redo also means the document saved below holds the moved panel.
  for (const Step &s : {Step{"moved", 0, after, moved}, Step{"undone", 1, before, was}, Step{"redone", 2, after, moved}}) {
    if (s.history == 1) p.History().Undo(p.View(), 1);
    if (s.history == 2) p.History().Redo(p.View(), 1);
    EXPECT_TRUE(p.Area() == s.area) << s.name << ": " << p.Area().right;
    EXPECT_TRUE(p.ink->GetRenderClipArea() == s.area) << s.name << ": the panel's layer keeps another clip";
    const Shown shown = RenderedPanel(*p.page);
    EXPECT_TRUE(shown == s.shown) << s.name << ": ink " << shown.inside << shown.between << shown.outside << ", lines "
                                  << shown.oldLine << shown.newLine;
  }

  UCTestFolder dir;
  UCFilePath file(dir.Native("moved.qpg").c_str());
  ASSERT_EQ(p.page->OnSaveDocument(&file), 1);
  QVPageDocument again;
  again.ShowProgress(0);
  ASSERT_TRUE(again.OnOpenDocument(file));
  QVLayer *folder = nullptr, *ink = nullptr;
  // The reopened document has its own layer objects, so the two layers are found again by kind.
  for (int i = 0; i < again.GetLayerCount(); ++i) {
    QVLayer *l = again.GetLayer(i);
    if (l->GetLayerType() == QVKIND_FRAME_FOLDER) folder = l;
    if (l->GetLayerType() == QVKIND_RASTER_V3) ink = l;
  }
  ASSERT_TRUE(folder && ink);
  EXPECT_TRUE(folder->LayerToPage(folder->GetFrameArea()) == after) << "reopened";
  EXPECT_TRUE(ink->GetRenderClipArea() == after) << "reopened";
  EXPECT_TRUE(RenderedPanel(again) == moved) << "reopened";
}

TEST(SelectObjectTool, AFrameFolderBorderDraggedOutwardTakesTheClipAlongThroughHistoryAndFile) {
  // A fatal assertion in the helper only returns from the helper, so a failure with the closed
  // folder still lets the open one run; the trace tells which of them failed.
  for (int open : {0, 1}) {
    SCOPED_TRACE(open ? "open" : "closed");
    DragPanelBorderOutward(open);
  }
}

TEST(SelectObjectTool, InAddPointModeAShortDragDoesNotMove) {
  ObjectPage p;
  p.param->m_addPoint = 1;
  p.Click(20, 20);
  auto corner = [&] { return RulerToolPage::Rulers(p.frames)->GetRulerObject(0)->GetPoint(0); };
  const UCPointD before = corner();
  p.tool.OnLButtonDown(p.At(20, 20));
  p.tool.OnLButtonDrag(p.At(22, 23));
  // This point is 4 pixels from the press on each axis, about 5.7 along the diagonal, and must
  // still not start the move.
  p.tool.OnLButtonDrag(p.At(24, 24));
  EXPECT_TRUE(corner() == before);
  // Past 4 pixels the move starts.
  p.tool.OnLButtonDrag(p.At(40, 40));
  p.tool.OnLButtonDrag(p.At(50, 50));
  p.tool.OnLButtonUp(p.At(50, 50));
  // The bound is loose on purpose of the check: it proves that the corner moved down by more than
  // 5 page pixels, not where it ended up.
  EXPECT_GT(corner().y, before.y + 5 * kRulerPx);
}

TEST(SelectObjectTool, ALoneParallelRulerTurnsFromEmptySpace) {
  RulerToolPage p;
  CSelectObjectTool tool;
  auto *param = new CSelectObjectToolParam;
  tool.SetParam(param);
  QVLayer *frames = p.Frames("rulers");
  auto *parallel = new QVRulerParallelV3;
  frames->GetRulerData()->AddObject(parallel);
  tool.OnLButtonDown(p.At(100, 100));
  // Nothing was selected and the press hit no border, yet the tool must already be in its moving
  // state, because the lone parallel ruler is taken as the target.
  EXPECT_EQ(tool.IsMovingSelection(), 1);
  tool.OnLButtonDrag(p.At(150, 150));
  tool.OnLButtonUp(p.At(150, 150));
  // The drag runs 50 pixels right and 50 down, a direction of 45 degrees.
  EXPECT_NEAR(parallel->GetAngle(), 45, 1);
  tool.SetParam(nullptr);
  delete param;
}

TEST(SelectObjectTool, GuideMovesStepByTheSnapInterval) {
  const UCLength twoMm(2, 2, 600);
  struct Case {
    UCPoint delta, step;
  };
  // 2 mm at 600 dpi is 47.24 pixels, taken as a whole step of 47. So 100 holds two steps and gives
  // 94, -50 truncates toward zero to -47, and 46 falls short of one step and gives 0. The last
  // case shows that exact multiples pass unchanged.
  const Case cases[] = {{UCPoint(100, 0), UCPoint(94, 0)}, {UCPoint(-50, 46), UCPoint(-47, 0)},
                        {UCPoint(47, -94), UCPoint(47, -94)}};
  for (const Case &c : cases) {
    const UCPoint s = CSelectObjectTool::GuideStep(c.delta, twoMm, 600);
    EXPECT_EQ(s.x, c.step.x);
    EXPECT_EQ(s.y, c.step.y);
  }
}

TEST(SelectObjectTool, EnterDeselectsUnlessShiftIsHeld) {
  ObjectPage p;
  TOOL_EVENT enter = p.At(0, 0);
  enter.key = 13;
  p.Click(20, 20);
  {
    // Shift counts as held only while this object lives, so the block has to end before the second
    // Enter is sent.
    HeldKeys shift(1, 0, 0);
    p.tool.OnKeyDown(enter);
  }
  EXPECT_GT(p.SelectedVertices(), 0);
  p.tool.OnKeyDown(enter);
  EXPECT_EQ(p.SelectedVertices(), 0);
}

TEST(SelectObjectTool, SettingsRoundTripAndCommandsToggle) {
  CSelectObjectToolParam p;
  EXPECT_EQ(p.m_allLayers, 1);
  EXPECT_EQ(p.m_guideSnap, 0);
  PARAM_COMMAND c{46313, 0};
  EXPECT_EQ(p.DoCommand(c), 1);
  EXPECT_EQ(p.m_continuous, 1);
  c.id = 40000;
  EXPECT_EQ(p.DoCommand(c), 0);
  // The setting is a switch, so 5 is out of range; the correction brings it to 1 and returns 1 to
  // report a change.
  p.m_guideSnap = 5;
  EXPECT_EQ(p.CorrectWrongValue(), 1);
  EXPECT_EQ(p.m_guideSnap, 1);
}

}  // namespace
