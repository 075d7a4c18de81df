// A page finished with the text tool alone, from outside on a virtual X server: the program opens a page
// of two panels whose left one holds a balloon, current, without a tail. A double click with the text tool
// edits the balloon; the balloon tab's straight tail button, and a drag from the balloon outwards makes
// its tail, with the text tool still the current tool. Then a rectangle selected in the right panel is
// given a tone through the selection launcher, and the property palette's tone tab takes new lines typed
// into its field. The saved page holds the tail on the balloon and the tone, with the typed lines, in the
// right panel, and its render shows both. And a curved tail begun just outside the balloon, which leaves
// the balloon's nearest edge. Each step's screen is saved.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/testsupport/balloonpage.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/renderedpage.h"
#include "app/shell/testsupport/tonejourney.h"
#include "app/shell/testsupport/propertypalettescreen.h"
#include "app/shell/testsupport/balloontab.h"
#include "app/shell/testsupport/storypage.h"
#include "app/shell/testsupport/printjourney.h"

namespace balloontail_test {

namespace {

constexpr int kWidth = 1200, kHeight = 1600;
const UCRect kLeftPanel(60, 60, 580, 1540), kRightPanel(620, 60, 1140, 1540);
constexpr double kLeft = 150, kTop = 150, kRight = 500, kBottom = 450;
// The tail's drag, page pixels: from inside the balloon down and out of it.
constexpr double kTailFromX = 330, kTailFromY = 400, kTailToX = 420, kTailToY = 760;
// The selection given a tone, page pixels, inside the right panel.
const UCRect kSelection(720, 300, 1040, 700);

// A panel folder over the rectangle (page pixels).
QVLayer *MakePanel(QVPageDocument &page, const char *name, const UCRect &panel) {
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(page.CreateNewLayer(0, 0, 8, 600, name, QVKIND_FRAME_FOLDER, 0));
  if (!folder) return nullptr;
  QVRulerObject *outline = QVRuler::CreateRulerObject(0);
  const UCPoint corners[] = {panel.TopLeft(), UCPoint(panel.right, panel.top), panel.BottomRight(),
                             UCPoint(panel.left, panel.bottom)};
  for (const UCPoint &c : corners)
    outline->AddVertex(folder->QVRulerFunction::PageToLayer(UCPointD(c.x, c.y)));
  outline->SetClosed(1);
  outline->SetDrawMode(1);
  outline->SetLineWidth(UCLength(0.5, 2, 600));
  folder->AddRulerObject(outline);
  folder->RefreshRulerImage();
  folder->CalcFrameArea();
  return folder;
}

// Bottom first: the balloon inside the left panel, the left panel, the right panel; the balloon current.
bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, kWidth, kHeight);
  auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0xFFFFFFFFu, &page, 0));
  b->SetPageDocument(&page);
  b->Create("balloon", 1, 0);
  b->SetLineColor(0xFF000000u);
  b->SetInsideColor(0xFFFFFFFFu);
  b->AddRulerObject(balloonpage::Polyline({{kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}, {kLeft, kBottom}}, 1, 0));
  b->SetAllRulerLineWidth(UCLength(0.5, 2, 600));
  QVTextLayer *text = b->GetFrameTextLayer();
  text->SetString("ab");
  text->RefreshTextBitmap();
  const UCRect area = text->GetTextAreaForPage(0);
  const double k = page.GetOffsetResolution() / 600.0;
  text->OffsetOffset(UCPoint(static_cast<int32_t>(((kLeft + kRight) / 2 - (area.left + area.right) / 2.0) * k),
                             static_cast<int32_t>(((kTop + kBottom) / 2 - (area.top + area.bottom) / 2.0) * k)));
  text->RefreshTextBitmap();
  b->RefreshRulerImage();
  QVLayer *left = MakePanel(page, "left", kLeftPanel), *right = MakePanel(page, "right", kRightPanel);
  if (!left || !right) return false;
  QVLayerArray *layers = page.GetLayerArray();
  layers->SimpleInsert(b, -1);
  b->SetPaletteIndent(1);
  layers->SimpleInsert(left, -1);
  layers->SimpleInsert(right, -1);
  layers->RefreshLowerStatus();
  layers->SetCurrentLayer(b, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

struct Saved {
  int balloons = 0, tails = 0;
  std::string balloonPanel;  // the name of the folder over the balloon
  std::vector<std::string> tonePanels;  // the same for each tone layer; "" for the page
};

Saved ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  Saved out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  const auto panelOf = [&](QVLayer *l) {
    const QVLayer *up = layers->GetUpperIndentLayer(l);
    return up ? std::string(up->GetName().GetStr()) : std::string();
  };
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(l)) {
      ++out.balloons;
      for (int r = 0; r < b->GetRulerCount(); ++r) out.tails += b->GetRulerObject(r)->IsTail() == 1;
      out.balloonPanel = panelOf(l);
    } else if (l->GetLayerType() == QVKIND_TONE) {
      out.tonePanels.push_back(panelOf(l));
    }
  }
  return out;
}

// Pixels in the box that are neither white nor dark: a screen tone seen at a reduced scale.
int Grey(const QImage &shot, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) n += !QvWhite(shot.pixel(x, y)) && !QvDark(shot.pixel(x, y));
  return n;
}

class BalloonTail : public QvPrintJourneyOf<QvToneJourney> {
 protected:
  BalloonTail() : QvPrintJourneyOf("balloontail") {}

  // The page opened, the text tool's double click into the balloon and the property palette's balloon
  // tab: false, with the failure recorded, when a step did not come.
  bool EditBalloon(QvProgram &program, const std::string &start, int pageWidth = kWidth,
                   double middleX = (kLeft + kRight) / 2, double middleY = (kTop + kBottom) / 2) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    frame = StartProgram(program, {start}, 40000);
    if (frame.width <= 0) {
      ADD_FAILURE() << "the program did not start";
      return false;
    }
    QvSettle(x);
    paper = QvPaperOfPanels(s.Shot("opened"), frame.x + frame.width / 2, frame.y + frame.height / 2);
    if (paper.Width() <= 200) {
      ADD_FAILURE() << "no paper in the middle of the frame";
      return false;
    }
    // The page's width fits the view: page pixels to screen pixels.
    scale = double(paper.Width() + 1) / pageWidth;
    // T: the text tool; a double click into the balloon edits it in the property palette.
    const auto middle = at(middleX, middleY);
    x.Move(middle.first, middle.second);
    x.Key(XK_t);
    QvSettle(x);
    x.Click(middle.first, middle.second);
    QvXInput::Pause(40);
    x.Click(middle.first, middle.second);
    palette = x.AwaitByName("Properties", 8000);
    if (!palette) {
      ADD_FAILURE() << "no property palette";
      return false;
    }
    QvSettle(x);
    const QvXWindow p = x.Geometry(palette);
    // The text dialog's balloon tab, from the palette's corner; its page below the tab strips.
    const QvBox pageArea{p.x + 4, p.y + 62, p.x + p.width - 4, p.y + p.height - 4};
    const QImage editing = s.Shot("editing");
    x.Click(p.x + 80, p.y + 52);
    EXPECT_TRUE(s.AwaitChange(editing, pageArea, 50)) << "the balloon tab did not show";
    QvSettle(x);
    tab = QvFindBalloonPage(QvEditBoxes(s.Shot("balloon_tab"), pageArea));
    if (tab.sx <= 0) {
      ADD_FAILURE() << "no line and tail width on the balloon page";
      return false;
    }
    return true;
  }
  // A click in the left panel away from the balloon ends the editing, keeping it.
  void EndEditing(const std::string &step) {
    const auto away = at(300, 1300);
    const QImage edited = Screen().Last();
    X().Click(away.first, away.second);
    Screen().AwaitChange(edited, QvBox{paper.left, paper.top, at(kRight + 40, 0).first, at(0, kBottom + 40).second}, 20,
                         3000);
    QvSettle(X());
    Screen().Shot(step);
  }
  std::pair<int, int> at(double px, double py) const {
    return {paper.left + static_cast<int>(std::lround(px * scale)), paper.top + static_cast<int>(std::lround(py * scale))};
  }

  QvXWindow frame;
  QvBox paper;
  double scale = 1;
  Window palette = 0;
  QvBalloonPage tab;
};

TEST_P(BalloonTail, ATailFromTheTextToolsTailButtonAndALauncherToneInTheOtherPanelAreSaved) {
  const std::string start = Home().Tmp() + "/panels.qpg", saved = Home().Tmp() + "/finished/finished.qpg";
  ASSERT_TRUE(WritePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  ASSERT_TRUE(EditBalloon(program, start));
  const QvXWindow &f = frame;
  const QvBalloonPage &page = tab;

  // The straight tail button, and a drag from the balloon outwards: the text tool stays current.
  const auto button = page.At(41, 9);
  x.Click(button.first, button.second);
  QvSettle(x);
  const QImage armed = s.Shot("tail_button");
  const auto from = at(kTailFromX, kTailFromY), to = at(kTailToX, kTailToY);
  const QvBox tailArea{std::min(from.first, to.first) - 8, at(0, kBottom + 40).second, std::max(from.first, to.first) + 8,
                       to.second + 8};
  DragLine(from.first, from.second, to.first, to.second);
  EXPECT_TRUE(s.AwaitChange(armed, tailArea, 20)) << "no tail showed";
  s.Shot("tailed");
  EndEditing("ended");

  // M: the rectangle selection in the right panel; the launcher's tone under it, 30 % at 60 lines.
  const auto a = at(kSelection.left, kSelection.top), b = at(kSelection.right, kSelection.bottom);
  x.Move(a.first, a.second);
  x.Key(XK_m);
  QvSettle(x);
  std::vector<std::pair<int, int>> box;
  for (int i = 0; i <= 12; ++i)
    box.emplace_back(a.first + (b.first - a.first) * i / 12, a.second + (b.second - a.second) * i / 12);
  x.Drag(box, 20);
  QvSettle(x);
  const QImage selected = s.Shot("selected");
  ASSERT_TRUE(MakeTone(selected, (a.first + b.first) / 2 + 30 * 4 + 15, b.second + 2, "30", "60"));
  const QvBox inside{a.first + 6, a.second + 6, b.first - 6, b.second - 6};
  EXPECT_TRUE(QvXWait::Poll([&] { return Grey(x.Screen(), inside) > inside.Width() * inside.Height() / 10; }, 8000))
      << "the tone does not show over the selection";
  s.Shot("toned_panel");

  // The tone tab, the last of the lower strip at the palette's right: its lines field takes 42.5 typed
  // and Return applies it.
  const QvXWindow layerForm = x.Geometry(palette);
  x.Click(layerForm.x + layerForm.width - 20, layerForm.y + 36);
  QvXWindow toneForm = layerForm;
  QvXWait::Poll([&] { return (toneForm = x.Geometry(palette)).width != layerForm.width; }, 8000);
  QvSettle(x);
  ASSERT_GT(toneForm.width, layerForm.width) << "the tone tab did not come";
  s.Shot("tone_tab");
  // The lines field, at the top left of the tone setting control below the caption and the tab strip.
  x.Click(toneForm.x + 120, toneForm.y + 51);
  QvSettle(x);
  x.Key(XK_End);
  for (int i = 0; i < 8; ++i) x.Key(XK_BackSpace);
  x.Type("42.5");
  QvSettle(x);
  s.Shot("lines_typed");
  x.Key(XK_Return);
  QvSettle(x);
  s.Shot("lines_applied");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  const Saved back = ReadBack(saved);
  EXPECT_EQ(back.balloons, 1);
  EXPECT_EQ(back.tails, 1) << "the drag with the tail button made the balloon's tail";
  EXPECT_EQ(back.balloonPanel, "left");
  ASSERT_EQ(back.tonePanels.size(), 1u) << "tone layers on the saved page";
  EXPECT_EQ(back.tonePanels[0], "right") << "the tone went into the panel under the selection";
  const std::vector<QvSavedTone> tones = QvReadTones(saved);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_DOUBLE_EQ(tones[0].line, 42.5) << "the lines typed into the tone tab";
  EXPECT_EQ(tones[0].density, 30);

  // Rendered, the page shows ink along the tail below the balloon and the tone over the selection.
  const QvReopenedPage rendered = QvRenderedPage(saved);
  const QvSavedLayer &image = rendered.render;
  QvSaveInk(image, "balloontail_render_" + std::string(QvTestWmName(GetParam())) + ".png");
  ASSERT_EQ(image.width, kWidth);
  long tailInk = 0;
  for (int y = static_cast<int>(kBottom) + 40; y < static_cast<int>(kTailToY) - 40; ++y) {
    const double t = (y - kTailFromY) / (kTailToY - kTailFromY);
    const int cx = static_cast<int>(kTailFromX + t * (kTailToX - kTailFromX));
    for (int px = cx - 40; px <= cx + 40; ++px) tailInk += image.Ink(px, y) > 128;
  }
  EXPECT_GT(tailInk, 200) << "no tail ink below the balloon";
  UCRect core = kSelection;
  core.InflateRect(-8, -8);
  EXPECT_NEAR(QvMeanInk(image, core), 0.30, 0.06) << "the tone's ink over the selection";
}

// The curve tail button, a drag begun just below the balloon down and away from it, and a click that bends
// it: the saved balloon holds one curved tail, and the render shows it leaving the lower edge, the one
// nearest where it was begun, and bending through the click, with the balloon's inside above the words
// left white.
TEST_P(BalloonTail, ACurveTailLeavesTheNearestEdgeAndBendsThroughTheClick) {
  const std::string start = Home().Tmp() + "/panels.qpg", saved = Home().Tmp() + "/curved/curved.qpg";
  ASSERT_TRUE(WritePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  ASSERT_TRUE(EditBalloon(program, start));
  // Page pixels: from just below the lower edge to the tip, bent out to the right on the way.
  constexpr double kFromX = 300, kFromY = 480, kToX = 300, kToY = 760, kBendX = 420, kBendY = 590;
  const auto button = tab.At(25, 9);
  x.Click(button.first, button.second);
  QvSettle(x);
  const QImage armed = s.Shot("curve_tail_button");
  const auto from = at(kFromX, kFromY), to = at(kToX, kToY), bend = at(kBendX, kBendY);
  DragLine(from.first, from.second, to.first, to.second);
  QvSettle(x);
  s.Shot("curve_tail_line");
  x.Move(bend.first, bend.second);
  QvSettle(x);
  x.Click(bend.first, bend.second);
  EXPECT_TRUE(s.AwaitChange(armed, QvBox{from.first - 8, at(0, kBottom + 20).second, bend.first + 8, to.second + 8}, 20))
      << "no tail showed";
  s.Shot("curve_tailed");
  EndEditing("curve_ended");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, frame);

  EXPECT_EQ(ReadBack(saved).tails, 1) << "the drag and click with the curve tail button made the balloon's tail";
  const QvReopenedPage rendered = QvRenderedPage(saved);
  const QvSavedLayer &image = rendered.render;
  QvSaveInk(image, "balloontail_curve_render_" + std::string(QvTestWmName(GetParam())) + ".png");
  ASSERT_EQ(image.width, kWidth);
  // The tail's ink near the bend, well off the straight way from its start to its tip.
  long nearBend = 0;
  for (int y = static_cast<int>(kBendY) - 60; y <= kBendY + 60; ++y)
    for (int px = static_cast<int>((kFromX + kBendX) / 2) + 20; px <= kBendX + 40; ++px) nearBend += image.Ink(px, y) > 128;
  EXPECT_GT(nearBend, 100) << "the tail does not bend through the click";
  // The balloon's inside above the words stays white: no wedge from the far side across it.
  long inside = 0;
  for (int y = static_cast<int>(kTop) + 20; y < (kTop + kBottom) / 2 - 30; ++y)
    for (int px = static_cast<int>(kLeft) + 20; px < kRight - 20; ++px) inside += image.Ink(px, y) > 128;
  EXPECT_EQ(inside, 0) << "ink inside the balloon above its words";
}

// The story page's first balloon, edited with the text tool; the palette's line tail button and a drag from
// the balloon's left edge toward the speaker in the panel, seen while it runs; then the curve tail button,
// a drag from its lower edge and a click that bends it. The balloon stays where it was, keeps its outline,
// and the saved page, opened again and exported, holds and shows both tails.
TEST_P(BalloonTail, OnAStoryPageBothTailButtonsGiveTailsDrawnFromTheBalloonsEdge) {
  const QvStoryPageLayout layout = QvStoryLayout(2400, 3200);
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/told/told.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) { return l.balloons.front(); }));
  const UCRectD b = layout.balloons.front();
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  // The started program prints into this folder on its one printer.
  const std::string sink = Home().Tmp() + "/printed";
  setenv("QV_PRINT_SINK", sink.c_str(), 1);
  const bool editing = EditBalloon(program, start, layout.width, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  unsetenv("QV_PRINT_SINK");
  ASSERT_TRUE(editing);

  // The line tail: from the left edge's middle out to the speaker's head, left and down.
  const double edgeY = (b.top + b.bottom) / 2, tipX = b.left - 340, tipY = edgeY + 140;
  const auto line = tab.At(41, 9);
  x.Click(line.first, line.second);
  QvSettle(x);
  const QImage armed = s.Shot("line_tail_button");
  const auto from = at(b.left, edgeY), to = at(tipX, tipY);
  x.Move(from.first, from.second);
  QvSettle(x);
  x.Button(1, true);
  for (int i = 1; i <= 16; ++i) {
    x.Move(from.first + (to.first - from.first) * i / 16, from.second + (to.second - from.second) * i / 16);
    QvXInput::Pause(15);
  }
  const QvBox way{to.first + 4, std::min(from.second, to.second) - 6, from.first - 10, std::max(from.second, to.second) + 6};
  // Dark along the way while the button is held: about one pixel a column.
  const int wayLength = from.first - to.first;
  EXPECT_TRUE(QvXWait::Poll([&] { return QvNewInk(armed, x.Screen(), way) > wayLength / 2; }, 5000))
      << "the line tail does not show while it is dragged";
  s.Shot("line_tail_dragged");
  x.Button(1, false);
  QvSettle(x);
  s.Shot("line_tailed");

  // The curve tail: from the lower edge down, bent out to the left by the click.
  const double lowX = b.left + 80, lowTipX = b.left - 60, lowTipY = b.bottom + 150, bendX = b.left - 120,
               bendY = b.bottom + 60;
  const auto curve = tab.At(25, 9);
  x.Click(curve.first, curve.second);
  QvSettle(x);
  const QImage curveArmed = s.Shot("curve_tail_button");
  const auto low = at(lowX, b.bottom), lowTip = at(lowTipX, lowTipY), bend = at(bendX, bendY);
  DragLine(low.first, low.second, lowTip.first, lowTip.second);
  s.Shot("curve_tail_line");
  // The pointer on its way to the bend bends the line after it.
  for (int i = 1; i <= 8; ++i) {
    x.Move(lowTip.first + (bend.first - lowTip.first) * i / 8, lowTip.second + (bend.second - lowTip.second) * i / 8);
    QvXInput::Pause(15);
  }
  const QvBox below{std::min(lowTip.first, bend.first) - 6, low.second + 3, low.first + 6, lowTip.second + 6};
  EXPECT_TRUE(QvXWait::Poll([&] { return QvNewInk(curveArmed, x.Screen(), below) > (lowTip.second - low.second) / 2; }, 5000))
      << "the curve tail does not show while it is bent";
  s.Shot("curve_tail_bending");
  x.Click(bend.first, bend.second);
  QvSettle(x);
  s.Shot("curve_tailed");
  EndEditing("ended");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  const std::string exported = s.ExportImage(frame, Home().Tmp() + "/exported");
  EXPECT_TRUE(PrintFromFileMenu(frame, "1"));

  // The balloon opened again, the curve tail's bend point chosen with a click and the palette's delete
  // tail button: the tail runs straight from its base to its tip, and the balloon keeps its shape.
  const auto middle = at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  const QImage closed = s.Shot("reopening");
  x.Click(middle.first, middle.second);
  QvXInput::Pause(40);
  x.Click(middle.first, middle.second);
  s.AwaitChange(closed, QvBox{paper.left, paper.top, at(b.right + 40, 0).first, at(0, lowTipY + 40).second}, 20, 3000);
  QvSettle(x);
  const QImage reopened = s.Shot("reopened");
  x.Click(bend.first, bend.second);
  QvSettle(x);
  s.Shot("bend_chosen");
  const auto erase = tab.At(57, 9);
  x.Click(erase.first, erase.second);
  EXPECT_TRUE(s.AwaitChange(reopened, below, 20)) << "the bend point was not deleted";
  QvSettle(x);
  s.Shot("bend_deleted");
  EndEditing("straightened");
  const std::string straightened = Home().Tmp() + "/straight/straight.qpg";
  ASSERT_TRUE(s.SaveAs(straightened)) << "the page was not saved";
  QuitProgram(program, frame);

  QvSavedPage back(saved);
  ASSERT_TRUE(back.opened);
  QVTextFrameV4Layer *balloon = nullptr;
  for (int i = 0; i < back.page.GetLayerCount() && !balloon; ++i)
    if (auto *f = dynamic_cast<QVTextFrameV4Layer *>(back.page.GetLayer(i)))
      if (std::string(f->GetName().GetStr()) == "Balloon 1") balloon = f;
  ASSERT_NE(balloon, nullptr);
  int tails = 0;
  for (int r = 0; r < balloon->GetRulerCount(); ++r) tails += balloon->GetRulerObject(r)->IsTail() == 1;
  EXPECT_EQ(tails, 2) << "a tail from each button";
  RECT frameBox{};
  balloon->GetExtentRectWithoutTail(frameBox);
  EXPECT_NEAR(frameBox.left, b.left, 12) << "the balloon stayed where it was";
  EXPECT_NEAR(frameBox.top, b.top, 12);
  EXPECT_NEAR(frameBox.right, b.right, 12);
  EXPECT_NEAR(frameBox.bottom, b.bottom, 12);

  // Rendered and exported: ink along both tails outside the balloon, and the balloon's outline.
  const QvReopenedPage rendered = QvRenderedPage(saved);
  const QvSavedLayer exportedImage = QvExportedImage(exported);
  const std::string wm = QvTestWmName(GetParam());
  QvSaveInk(rendered.render, "balloontail_story_render_" + wm + ".png");
  for (const QvSavedLayer *image : {&rendered.render, &exportedImage}) {
    ASSERT_EQ(image->width, layout.width) << (image == &exportedImage ? "export" : "render");
    const auto inkNear = [&](double x0, double y0, double x1, double y1) {
      long n = 0;
      for (int i = 2; i < 8; ++i) {
        const int cx = static_cast<int>(x0 + (x1 - x0) * i / 10), cy = static_cast<int>(y0 + (y1 - y0) * i / 10);
        for (int y = cy - 30; y <= cy + 30; ++y)
          for (int px = cx - 30; px <= cx + 30; ++px) n += image->Ink(px, y) > 128;
      }
      return n;
    };
    EXPECT_GT(inkNear(b.left, edgeY, tipX, tipY), 200) << "no line tail ink toward the speaker";
    EXPECT_GT(inkNear(lowX, b.bottom, bendX, bendY), 200) << "no curve tail ink below the balloon";
    long outline = 0;
    for (int px = static_cast<int>(b.left) + 20; px < b.right - 20; ++px)
      for (int y = static_cast<int>(b.top) - 6; y <= b.top + 6; ++y) outline += image->Ink(px, y) > 128;
    EXPECT_GT(outline, (b.right - b.left) / 2) << "the balloon's outline along its top";
  }

  // The printed sheet: the page laid onto it as the panels' outer borders show, and ink along both tails.
  const QvSinkPrint printed = QvReadSink(sink);
  ASSERT_EQ(printed.pages.size(), 1u) << "pages printed";
  const QImage sheet = QImage(QString::fromStdString(printed.pages[0])).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(sheet.isNull());
  sheet.save(QString::fromStdString("balloontail_printed_" + wm + ".png"));
  QvBox inked{sheet.width(), sheet.height(), -1, -1};
  for (int y = 0; y < sheet.height(); ++y)
    for (int px = 0; px < sheet.width(); ++px)
      if (qGray(sheet.pixel(px, y)) < 128)
        inked = QvBox{std::min(inked.left, px), std::min(inked.top, y), std::max(inked.right, px), std::max(inked.bottom, y)};
  ASSERT_GT(inked.Width(), 100) << "the printed sheet is empty";
  const double half = layout.line / 2.0, pageLeft = layout.panels[2].left - half, pageTop = layout.panels[0].top - half;
  const double k = inked.Width() / (layout.panels[0].right + half - pageLeft);
  const auto sheetInk = [&](double x0, double y0, double x1, double y1) {
    long n = 0;
    const int r = static_cast<int>(std::lround(30 * k));
    for (int i = 2; i < 8; ++i) {
      const int cx = inked.left + static_cast<int>((x0 + (x1 - x0) * i / 10 - pageLeft) * k);
      const int cy = inked.top + static_cast<int>((y0 + (y1 - y0) * i / 10 - pageTop) * k);
      for (int y = std::max(0, cy - r); y <= cy + r && y < sheet.height(); ++y)
        for (int px = std::max(0, cx - r); px <= cx + r && px < sheet.width(); ++px) n += qGray(sheet.pixel(px, y)) < 128;
    }
    return n;
  };
  EXPECT_GT(sheetInk(b.left, edgeY, tipX, tipY), 600 * k) << "no line tail ink toward the speaker on the sheet";
  EXPECT_GT(sheetInk(lowX, b.bottom, bendX, bendY), 600 * k) << "no curve tail ink below the balloon on the sheet";

  // Without its bend the curve tail is a straight wedge from the lower edge to its tip; the balloon keeps
  // its outline and its white inside, with no wedge across the words.
  QvSavedPage straight(straightened);
  ASSERT_TRUE(straight.opened);
  std::vector<int> points;
  for (int i = 0; i < straight.page.GetLayerCount(); ++i)
    if (auto *f = dynamic_cast<QVTextFrameV4Layer *>(straight.page.GetLayer(i)))
      if (std::string(f->GetName().GetStr()) == "Balloon 1")
        for (int r = 0; r < f->GetRulerCount(); ++r)
          if (f->GetRulerObject(r)->IsTail() == 1) points.push_back(f->GetRulerObject(r)->GetVertexCount());
  std::sort(points.begin(), points.end());
  EXPECT_EQ(points, (std::vector<int>{2, 2})) << "the curve tail lost its bend, the line tail kept its two points";
  const QvReopenedPage afterDeletion = QvRenderedPage(straightened);
  const QvSavedLayer &image = afterDeletion.render;
  QvSaveInk(image, "balloontail_straightened_render_" + wm + ".png");
  long outline = 0, inside = 0;
  for (int px = static_cast<int>(b.left) + 20; px < b.right - 20; ++px)
    for (int y = static_cast<int>(b.top) - 6; y <= b.top + 6; ++y) outline += image.Ink(px, y) > 128;
  EXPECT_GT(outline, (b.right - b.left) / 2) << "the balloon's outline along its top";
  // The inside beside the words, which run down the middle.
  for (int y = static_cast<int>(b.top) + 20; y < b.bottom - 20; ++y)
    for (int px = static_cast<int>(b.left) + 20; px < b.left + (b.right - b.left) / 4; ++px) inside += image.Ink(px, y) > 128;
  EXPECT_EQ(inside, 0) << "ink inside the balloon beside its words";
  long tail = 0;
  for (int i = 2; i < 8; ++i) {
    const int cx = static_cast<int>(lowX + (lowTipX - lowX) * i / 10), cy = static_cast<int>(b.bottom + (lowTipY - b.bottom) * i / 10);
    for (int y = cy - 20; y <= cy + 20; ++y)
      for (int px = cx - 20; px <= cx + 20; ++px) tail += image.Ink(px, y) > 128;
  }
  EXPECT_GT(tail, 100) << "no straight tail from the lower edge to the tip";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonTail, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloontail_test
