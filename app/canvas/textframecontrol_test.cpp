/*
 * Drives a CTextFrameControl on a BalloonPage the way a user would, with presses, drags, releases,
 * keys and zooms, and checks what comes of it. Most tests read positions from the control's handle
 * sets and tails, send pointer input at those positions, and then compare the balloon's own
 * geometry, the text area and the undo history with the values before. The handle sets are handed
 * out by reference, so they show the state after the last step. Layers or settings changed
 * directly are followed by a new Bind before the handles are read. Shift is simulated as held only
 * around the drags that depend on it.
 */
#include "app/canvas/textframecontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/canvas/testsupport/balloonpage.h"
#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/view/testsupport/rendertoend.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/render/qvbitmap.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {

using balloonpage::BalloonPage;
using rulerpage::RulerPage;
using Set = CTextFrameControl::_HANDLESET;

// The content rectangle of a handle set: handles 0 and 4 moved in by the gap.
UCRectD Content(const Set &s) {
  // Handle 0 is the top left and handle 4 the bottom right. With a gap of 5, handles at x 195 and
  // 605 give a content from 200 to 600.
  return UCRectD(s.handle[0].pos.x + s.gap, s.handle[0].pos.y + s.gap, s.handle[4].pos.x - s.gap,
                 s.handle[4].pos.y - s.gap);
}

// Yields 0 to 8. A handle must be both enabled and visible to count, which is also what the
// control asks before it lets a handle be grabbed.
int HandlesOn(const Set &s) {
  int n = 0;
  for (const auto &h : s.handle) n += h.enabled && h.visible;
  return n;
}

// The control places its text handles from this same rectangle, so the tests and the control
// measure the text alike.
UCRect TextArea(QVTextLayer *t) { return t->GetTextAreaForPage(0); }

// Anything of the layer's image within two pixels of the page point.
bool Drawn(QVLayer *layer, const UCPointD &page) {
  // A layer without an image counts as not drawn, so an expectation of drawn pixels fails instead
  // of crashing.
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image) return false;
  // The image's pixels are addressed in the layer's own coordinates, so the page point is
  // converted before the search.
  const UCPointD at = layer->PageToLayer(page);
  // A depth below 8 bits would divide to 0 and leave nothing to look at, so at least one byte is
  // read.
  const int bytes = std::max(1, image->GetBitCount() / 8);
  // The lock is held until the function returns, so it covers each read through the address below.
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = static_cast<int>(at.y) - 2; y <= at.y + 2; ++y)
    for (int x = static_cast<int>(at.x) - 2; x <= at.x + 2; ++x) {
      // Pixels beyond the image are skipped, so a point wholly outside it gives false.
      if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) continue;
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      // A nonzero byte in any channel counts as drawn, whatever the colour.
      for (int k = 0; p && k < bytes; ++k)
        if (p[k]) return true;
    }
  return false;
}

// The text made big enough for its handles to stand apart.
void Enlarge(BalloonPage &p, double factor = 1.2) {
  const UCRect before = TextArea(p.Text());
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_EQ(p.Text()->ResizeText(factor, 1), 1);
  p.Text()->RefreshTextBitmap();
  ASSERT_GT(TextArea(p.Text()).Height(), before.Height());
  p.CenterText();
  // The text was resized without the control taking part, so it is bound again before a test reads
  // its handles.
  p.Bind();
}

// Each row is one combination of words, text attribute and frame visibility, with the parts of the
// control that must then be usable. Body and outline are checked apart because a part can be shown
// without being draggable, and the other way round.
TEST(TextFrameControl, BindingShowsWhatTheLayerAllows) {
  struct Case {
    const char *name;
    const char *text;
    uint32_t attribute;
    int frameVisible;
    int frameBody, frameHandles, tails, textBody, textOutline, textHandles;
  };
  const Case cases[] = {
      {"a balloon with words", "abc", 0, 1, 1, 8, 1, 1, 1, 8},
      {"an empty text can be neither dragged nor resized", nullptr, 0, 1, 1, 8, 1, 0, 0, 0},
      {"a page-information text shows its outline only", "abc", 2, 1, 1, 8, 1, 1, 1, 0},
      {"an invisible frame keeps only its text", "abc", 0, 0, 0, 0, 0, 1, 1, 8},
  };
  // A new page per row keeps attributes from carrying over to the next one.
  for (const Case &c : cases) {
    BalloonPage p({{{600, 300}, {700, 250}}}, c.text);
    p.Text()->SetTextAttribute(c.attribute);
    p.balloon->SetFrameVisible(c.frameVisible);
    // The attribute and the visibility were set after the page was built, so the control has to
    // read the layer again.
    p.Bind();
    const Set &f = p.control->GetFrameSet(), &t = p.control->GetTextSet();
    EXPECT_EQ(f.body.enabled, c.frameBody) << c.name;
    EXPECT_EQ(HandlesOn(f), c.frameHandles) << c.name;
    EXPECT_EQ(p.control->GetTailCount(), c.tails) << c.name;
    EXPECT_EQ(t.body.enabled, c.textBody) << c.name;
    EXPECT_EQ(t.body.visible, c.textOutline) << c.name;
    EXPECT_EQ(HandlesOn(t), c.textHandles) << c.name;
    EXPECT_EQ(p.control->GetTextLayer(), p.Text()) << c.name;
    // A record is open as soon as the balloon is bound, before any edit, because it has to hold
    // the state to which an undo returns.
    EXPECT_NE(p.control->GetPendingFrameUndo(), nullptr) << c.name;
  }
  // A layer that is no balloon is refused without change.
  BalloonPage p;
  QVLayer *raster = p.AddLayer(QVKIND_RASTER_V3);
  p.control->SetBalloon(raster, p.view(), 1);
  EXPECT_EQ(p.control->GetBalloon(), p.balloon);
}

// The gap is five screen pixels expressed in page pixels, so it is 2.5 at scale 2 and 10 at scale
// 0.5. A content that begins at 200 then has its left handles at 197.5 and at 190, while the
// content itself must not move.
TEST(TextFrameControl, ZoomKeepsHandlesFiveScreenPixelsOutside) {
  BalloonPage p;
  const UCRectD content = Content(p.control->GetFrameSet());
  EXPECT_NEAR(p.control->GetFrameSet().handle[0].pos.x, content.left - 5, 1e-9);
  for (double scale : {2.0, 0.5}) {
    p.t.view.SetScaleAt(scale, nullptr, 1);
    QVBitmap overlay;
    overlay.Create(400, 300, 32);
    overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
    // No Bind follows the zoom: drawing the overlay has to be enough to bring the handles to the
    // new scale.
    p.control->BitmapRender(&overlay, p.view(), UCRect(0, 0, 400, 300));
    const Set &f = p.control->GetFrameSet();
    EXPECT_NEAR(f.gap, 5 / scale, 1e-9);
    EXPECT_NEAR(f.handle[0].pos.x, content.left - 5 / scale, 1e-6) << scale;
    EXPECT_NEAR(f.handle[4].pos.y, content.bottom + 5 / scale, 1e-6) << scale;
    const UCRectD again = Content(f);
    EXPECT_NEAR(again.right, content.right, 1e-6) << "the content stays where it is";
  }
}

// Two conditions decide whether the frame handles show: auto-fit must be off and the handles must
// be wanted. The test changes one while the other holds them hidden.
TEST(TextFrameControl, AutoFitHidesTheFrameHandlesAndFitsOnce) {
  BalloonPage p;
  Enlarge(p);
  const UCRectD before = p.FrameBox();
  p.control->SetAutoFit(1);
  EXPECT_EQ(HandlesOn(p.control->GetFrameSet()), 0);
  EXPECT_EQ(p.balloon->IsUseFit(), 1);
  EXPECT_NE(p.FrameBox().Width(), before.Width()) << "the frame was fitted to its text";
  // The wish is stored although auto-fit overrules it, which is why the getter says 1 while no
  // handle shows. It takes effect when auto-fit goes off below.
  p.control->SetFrameHandlesVisible(1);
  EXPECT_EQ(p.control->GetFrameHandlesVisible(), 1);
  EXPECT_EQ(HandlesOn(p.control->GetFrameSet()), 0) << "auto-fit keeps them hidden";
  p.control->SetAutoFit(0);
  EXPECT_EQ(HandlesOn(p.control->GetFrameSet()), 8);
  // The handles are now unwanted, so switching auto-fit on and off again must not bring them back.
  p.control->SetFrameHandlesVisible(0);
  p.control->SetAutoFit(1);
  p.control->SetAutoFit(0);
  EXPECT_EQ(HandlesOn(p.control->GetFrameSet()), 0) << "without the outline they stay hidden";
}

// ---- frame handles

TEST(TextFrameControl, AFrameDragMustLeaveTenPixelsFirst) {
  BalloonPage p;
  const UCPoint corner = BalloonPage::At(p.control->GetFrameSet().handle[4].pos);
  ASSERT_EQ(p.control->OnPress(corner, p.view()), 1);
  // Both distances are within the zone, as exactly 10 still counts as inside.
  p.control->OnDrag(UCPoint(corner.x + 8, corner.y + 10), p.view());
  EXPECT_NEAR(p.control->GetFrameSet().handle[4].pos.x, corner.x, 1) << "inside the dead zone";
  // Leaving the zone along one axis is enough. From this step on the zone is no longer tested, so
  // the single pixel that follows is taken.
  p.control->OnDrag(UCPoint(corner.x + 30, corner.y), p.view());
  p.control->OnDrag(UCPoint(corner.x + 31, corner.y), p.view());
  EXPECT_NEAR(p.control->GetFrameSet().handle[4].pos.x, corner.x + 31, 1e-9) << "after one step a pixel counts";
  p.control->OnRelease(UCPoint(corner.x + 31, corner.y), p.view());
  // The handle goes from 605 to 636 and the frame's edge lies the gap of 5 inside it, at 631. The
  // tolerance covers the cutting to whole units on the way.
  EXPECT_NEAR(p.FrameBox().right, 631, 1.5);
  ASSERT_EQ(p.History()->GetCount(), 1);
  p.History()->Undo(p.view(), 0);
  EXPECT_NEAR(p.FrameBox().right, 600, 1e-9);
}

// A frame handle that was pressed counts as a change of shape at the release even when it did not
// move, so a plain click on it adds a step to the history.
TEST(TextFrameControl, AReleaseWithoutMoveStillRecordsTheShape) {
  BalloonPage p;
  const UCPoint corner = BalloonPage::At(p.control->GetFrameSet().handle[6].pos);
  ASSERT_EQ(p.control->OnPress(corner, p.view()), 1);
  EXPECT_EQ(p.control->OnRelease(corner, p.view()), 1);
  ASSERT_EQ(p.History()->GetCount(), 1);
  UCString shape;
  // The id is the one OnRelease passes to SetNameById when a frame handle was pressed.
  shape.LoadStringA(5256);
  EXPECT_STREQ(p.History()->GetItem(0)->GetName().GetStr(), shape.GetStr());
  EXPECT_NE(p.control->GetPendingFrameUndo(), nullptr) << "a fresh record waits";
}

// With Shift a corner's x alone sets the size. The contents grow from 400 by 300 to 480 wide,
// hence 360 high, and the 150 pixels the pointer goes down are ignored. The bottom edge stays
// because handle 0 moves the top.
TEST(TextFrameControl, ShiftOnTheTopLeftKeepsTheRatioByItsX) {
  BalloonPage p;
  const UCRectD before = p.FrameBox();
  const UCPoint corner = BalloonPage::At(p.control->GetFrameSet().handle[0].pos);
  // The control reads the key at each drag step, so it must be down for the whole drag, and up
  // again so that later tests do not find it held.
  RulerPage::Hold(VK_SHIFT, 1);
  p.Drag({corner, UCPoint(corner.x - 80, corner.y + 150)});
  RulerPage::Hold(VK_SHIFT, 0);
  const UCRectD after = p.FrameBox();
  EXPECT_NEAR(after.left, before.left - 80, 1.5);
  EXPECT_NEAR(after.bottom, before.bottom, 1.5) << "the opposite edge stays";
  EXPECT_NEAR(after.Width() / after.Height(), before.Width() / before.Height(), 0.01);
}

TEST(TextFrameControl, TheFrameStaysBetweenItsLimits) {
  BalloonPage p;
  // This is a reference, so after each drag it shows the new handle positions without being
  // fetched again.
  const Set &f = p.control->GetFrameSet();
  const UCPoint corner = BalloonPage::At(f.handle[4].pos);
  const UCPoint opposite = BalloonPage::At(f.handle[0].pos);
  // The pointer passes the opposite corner, which makes the width and the height negative. Both
  // are raised to the minimum, while the top left corner stays.
  p.Drag({corner, UCPoint(opposite.x - 50, opposite.y - 50)});
  // Twice the gap plus a thirtieth of an inch at 600 dpi.
  EXPECT_NEAR(f.handle[4].pos.x - f.handle[0].pos.x, 30, 1e-9);
  // The limit applies between the handles; the frame inside them is smaller by two gaps, 30 - 10 =
  // 20.
  EXPECT_NEAR(p.FrameBox().Width(), 20, 1.5);
  const UCPoint now = BalloonPage::At(f.handle[4].pos);
  // Both directions are cut to the same maximum, the larger page side, even though the page is
  // narrower than it is high.
  p.Drag({now, UCPoint(5000, 5000)});
  EXPECT_NEAR(f.handle[4].pos.y - f.handle[0].pos.y, 1600, 0.1) << "the page's larger side";
  EXPECT_NEAR(f.handle[4].pos.x - f.handle[0].pos.x, 1600, 0.1);
}

// While a frame handle is dragged the page drawn under it leaves out the frame as it was at the press,
// so that the old outline does not stand beside the handles of the new shape; the release draws the
// new one.
TEST(TextFrameControl, AFrameHandleDragLeavesTheOldOutlineOffThePageUntilTheRelease) {
  BalloonPage p;
  CPageView *view = p.view();
  // At half scale, scrolled to the page's origin, the old and the new right edge are both on the
  // screen. ScrollBy takes a distance, hence the subtraction of the present position.
  view->SetScaleAt(0.5, nullptr, 0);
  UCPoint origin;
  view->PageToCanvas(origin, 0, 0);
  view->ScrollBy(origin.x - view->GetHScrollPos(), origin.y - view->GetVScrollPos(), 0, 0);
  // Bound after the scale was set, so that the handles are placed with the gap of this scale.
  p.Bind();
  QvRenderToEnd(view);
  // Narrow strips around x 600, where the right side is, and x 500, where it goes. They begin and
  // end well away from the corners, so the top and bottom edges do not count.
  const UCRect oldRight(590, 260, 611, 440), newRight(490, 260, 511, 440);
  // Without dark pixels here at the start, finding none later would prove nothing.
  ASSERT_GT(QvDarkShown(view, oldRight), 0) << "the balloon's right side is not on the screen";
  const UCPoint corner = BalloonPage::At(p.control->GetFrameSet().handle[4].pos);
  ASSERT_EQ(p.control->OnPress(corner, view), 1);
  // The first step leaves the dead zone and the second brings the edge to 500, so the page is
  // redrawn twice under a live drag.
  p.control->OnDrag(UCPoint(corner.x - 40, corner.y), view);
  p.control->OnDrag(UCPoint(corner.x - 100, corner.y), view);
  EXPECT_EQ(QvDarkShown(view, oldRight), 0) << "the frame as it was at the press is still drawn";
  // The drag is still going on, but the frame is held back only while a batch is drawn, so its
  // state is normal between the steps.
  EXPECT_EQ(p.balloon->GetImageState(), 0) << "the frame draws again once the batch is shown";
  p.control->OnRelease(UCPoint(corner.x - 100, corner.y), view);
  QvRenderToEnd(view);
  EXPECT_EQ(QvDarkShown(view, oldRight), 0);
  EXPECT_GT(QvDarkShown(view, newRight), 0) << "the new right side is not drawn";
}

// ---- text handles and bodies

TEST(TextFrameControl, ATextCornerScalesTheTextAboutItsOppositeCorner) {
  BalloonPage p;
  Enlarge(p);
  const UCRect before = TextArea(p.Text());
  const UCPoint corner = BalloonPage::At(p.control->GetTextSet().handle[4].pos);
  // Only the 30 pixels to the right count for this corner; the 200 downwards are ignored, since
  // the height follows from the width.
  p.Drag({corner, UCPoint(corner.x + 30, corner.y + 200)});
  const UCRect after = TextArea(p.Text());
  EXPECT_GT(after.Width(), before.Width());
  EXPECT_NEAR(double(after.Height()) / after.Width(), double(before.Height()) / before.Width(), 0.08);
  EXPECT_NEAR(after.left, before.left, 2) << "the top-left corner stays";
  EXPECT_NEAR(after.top, before.top, 2);
  // OnRelease adds a text record of its own only when there is no balloon.
  EXPECT_EQ(p.History()->GetCount(), 1) << "text and frame are one step of the balloon";
}

// Past its anchor the handle gives a negative size: 40 pixels beyond, less two gaps of 5, is -50.
// The factor is then not positive and the resize is skipped, so size and width are compared
// exactly or as whole pixels.
TEST(TextFrameControl, ATextHandleDraggedAcrossItsAnchorLeavesTheTextAlone) {
  BalloonPage p;
  Enlarge(p);
  const UCRect before = TextArea(p.Text());
  const double size = p.Text()->GetWord(0).GetFontSize();
  const Set &t = p.control->GetTextSet();
  const UCPoint corner = BalloonPage::At(t.handle[4].pos);
  const UCPoint anchor = BalloonPage::At(t.handle[0].pos);
  p.Drag({corner, UCPoint(anchor.x - 40, anchor.y - 40)});
  EXPECT_EQ(p.Text()->GetWord(0).GetFontSize(), size);
  EXPECT_EQ(TextArea(p.Text()).Width(), before.Width());
}

// Moving the balloon carries its text along. Shift holds the text back by an equal move the other
// way, except for a balloon that fits its text, where the two must stay together.
TEST(TextFrameControl, ShiftMovesTheFrameAloneUnlessItFitsItsText) {
  struct Case {
    int shift, fit, textMoves;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{1, 1, 1}}) {
    BalloonPage p;
    p.balloon->SetUseFit(c.fit);
    const UCRect text = TextArea(p.Text());
    const UCRectD frame = p.FrameBox();
    RulerPage::Hold(VK_SHIFT, c.shift);
    // The point lies inside the frame but away from its handles and its words, so the frame's body
    // is grabbed.
    ASSERT_TRUE(p.Drag({UCPoint(250, 250), UCPoint(300, 270)}));
    RulerPage::Hold(VK_SHIFT, 0);
    EXPECT_NEAR(p.FrameBox().left, frame.left + 50, 1) << c.shift << c.fit;
    EXPECT_NEAR(TextArea(p.Text()).left, text.left + (c.textMoves ? 50 : 0), 1) << c.shift << c.fit;
    EXPECT_EQ(p.History()->GetCount(), 1);
  }
}

// Each key down moves the layers at once, while the undo step is added only at key up, so a held
// key becomes a single step.
TEST(TextFrameControl, ArrowKeysMoveTheBalloonAndRecordAtKeyUp) {
  BalloonPage p({{{600, 300}, {700, 250}, {800, 200}}});
  const UCRect text = TextArea(p.Text());
  const UCPointD tip = p.Vertex(1, 2);
  // The same function gives OnKey its step, so the test holds no number of its own for it.
  const UCPoint step = CPageView::GetArrowKeyMoveOffset(p.view(), VK_RIGHT, 0, 0, 0);
  // A step of zero would let the comparisons below pass without any movement.
  ASSERT_GT(step.x, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.control->OnKey(VK_RIGHT, 1, p.view()), 1);
  EXPECT_EQ(p.History()->GetCount(), 0) << "no step while the key repeats";
  EXPECT_NEAR(p.control->GetTail(0).point[2].pos.x, tip.x + 3 * step.x, 1e-6);
  EXPECT_EQ(p.control->OnKey(VK_RIGHT, 0, p.view()), 1);
  EXPECT_EQ(p.History()->GetCount(), 1);
  EXPECT_NEAR(p.FrameBox().left, 200 + 3 * step.x, 1e-6);
  EXPECT_EQ(TextArea(p.Text()).left, text.left + 3 * step.x);
  EXPECT_NEAR(p.Vertex(1, 2).x, tip.x + 3 * step.x, 1e-6);
  // One undo takes back all three repeats, with the tail.
  p.History()->Undo(p.view(), 0);
  EXPECT_NEAR(p.FrameBox().left, 200, 1e-6);
  EXPECT_NEAR(p.Vertex(1, 2).x, tip.x, 1e-6);
}

// With a text outside any balloon as the current layer, the frame's body is not enabled and the
// key moves the text instead. The balloon on the same page must stay where it is.
TEST(TextFrameControl, ArrowKeysMoveABareTextAlone) {
  BalloonPage p;
  auto *text = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, p.t.page, 0));
  text->Create(600, nullptr);
  text->SetString("xyz");
  p.t.page->InsertLayer(text, -1, 0);
  p.t.page->GetLayerArray()->SetCurrentLayer(text, 0, 1);
  p.Bind();
  ASSERT_EQ(p.control->GetBalloon(), nullptr);
  const UCRect before = TextArea(text);
  p.control->OnKey(VK_DOWN, 1, p.view());
  p.control->OnKey(VK_DOWN, 0, p.view());
  EXPECT_GT(TextArea(text).top, before.top);
  EXPECT_NEAR(p.FrameBox().top, 200, 1e-9);
  EXPECT_EQ(p.History()->GetCount(), 1);
}

TEST(TextFrameControl, ADoubleClickOnTheTextSelectsItsLineAndGoesOnToTheTool) {
  BalloonPage p;
  // OnDoublePress does nothing for a text that is not being edited.
  p.Text()->SetEdit(1, 0);
  const UCRect area = TextArea(p.Text());
  // The return value is 0 on a hit as well as on a miss, because the event goes on to the tool.
  // The edited flag tells the two apart.
  EXPECT_EQ(p.control->OnDoublePress(UCPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2), p.view()), 0);
  EXPECT_EQ(p.control->IsEdited(), 1);
  // Cleared so that the second press starts from a known state.
  p.control->SetEdited(0);
  EXPECT_EQ(p.control->OnDoublePress(UCPoint(1000, 1500), p.view()), 0);
  EXPECT_EQ(p.control->IsEdited(), 0) << "outside the text nothing is selected";
}

// ---- tails

TEST(TextFrameControl, ATailOfTwentyVerticesShowsSixteen) {
  std::vector<UCPointD> long_;
  for (int i = 0; i < 20; ++i) long_.push_back(UCPointD(650 + i * 20, 300 + (i % 2) * 30));
  BalloonPage p({long_});
  ASSERT_EQ(p.control->GetTailCount(), 1);
  EXPECT_EQ(p.control->GetTail(0).count, 16);
  const UCPointD last = p.Vertex(1, 19);
  RulerPage::Hold(VK_SHIFT, 1);
  // Point 15 starts at (950, 330), so this drag changes its y alone.
  p.Drag({BalloonPage::At(p.control->GetTail(0).point[15].pos), UCPoint(950, 420)});
  RulerPage::Hold(VK_SHIFT, 0);
  EXPECT_NEAR(p.Vertex(1, 15).y, 420, 1e-6);
  EXPECT_EQ(p.balloon->GetRulerObject(1)->GetVertexCount(), 20);
  EXPECT_NEAR(p.Vertex(1, 19).x, last.x, 1e-9) << "the vertices beyond stay as they were";
}

// The moves column gives the share of the drag each point must take. With a drag of (40, 60) and
// the last point held, the middle points move by (20, 30) and the first stays.
TEST(TextFrameControl, TailPointsDragTheTailBendItOrMoveAlone) {
  struct Case {
    const char *name;
    int point, shift;
    double moves[4];  // of the dragged offset, per point
  };
  const Case cases[] = {
      {"the first point takes the tail along", 0, 0, {1, 1, 1, 1}},
      {"the last point bends the middles by half", 3, 0, {0, 0.5, 0.5, 1}},
      {"a middle point moves alone", 1, 0, {0, 1, 0, 0}},
      {"Shift moves the first point alone", 0, 1, {1, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    BalloonPage p({{{600, 300}, {650, 280}, {700, 260}, {750, 240}}});
    UCPointD before[4];
    // Copied before the drag, because the release writes the moved points into the ruler.
    for (int i = 0; i < 4; ++i) before[i] = p.Vertex(1, i);
    const UCPoint from = BalloonPage::At(before[c.point]);
    RulerPage::Hold(VK_SHIFT, c.shift);
    p.Drag({from, UCPoint(from.x + 40, from.y + 60)});
    RulerPage::Hold(VK_SHIFT, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p.Vertex(1, i).x, before[i].x + 40 * c.moves[i], 1e-6) << c.name << " point " << i;
      EXPECT_NEAR(p.Vertex(1, i).y, before[i].y + 60 * c.moves[i], 1e-6) << c.name << " point " << i;
    }
    EXPECT_EQ(p.History()->GetCount(), 1) << c.name;
  }
}

// The tail runs level from 600 to 700. The click at 675 lies between two points and inserts one;
// the click at 653 is within 5 of the point at 650 and grabs that instead; the click at y 320 is
// 20 pixels off the line.
TEST(TextFrameControl, AClickOnATailSegmentInsertsAPointAwayFromItsEnds) {
  struct Case {
    UCPoint at;
    int inserted;
  };
  for (const Case c : {Case{{675, 300}, 1}, Case{{653, 300}, 0}, Case{{675, 320}, 0}}) {
    BalloonPage p({{{600, 300}, {650, 300}, {700, 300}}});
    p.control->OnPress(c.at, p.view());
    p.control->OnRelease(c.at, p.view());
    ASSERT_EQ(p.control->GetTailCount(), 1);
    EXPECT_EQ(p.balloon->GetRulerObject(1)->GetVertexCount(), 3 + c.inserted) << c.at.x << "," << c.at.y;
    if (c.inserted) {
      // The new point comes between the old second and third ones and is left selected.
      EXPECT_NEAR(p.Vertex(1, 2).x, 675, 1e-6);
      EXPECT_EQ(p.control->GetTail(0).point[2].selected, 1);
    }
  }
}

// A tail drawn from the balloon's outline outwards joins the balloon wherever on the outline it was begun:
// the merge takes a tail only when its band leaves the outline on both sides.
TEST(TextFrameControl, ATailBegunOnTheOutlineJoinsTheBalloon) {
  struct Case {
    const char *name;
    UCPointD from, to;  // page pixels; the frame is (200, 200) to (600, 500)
    bool moved;
  };
  const Case cases[] = {
      {"just inside the left edge, out to the left and down", {204, 350}, {60, 420}, true},
      {"just outside the left edge", {196, 350}, {60, 420}, true},
      {"on the lower edge, down", {300, 500}, {250, 700}, true},
      {"near the top right corner, up and right", {597, 203}, {700, 80}, true},
      {"well inside: as drawn", {400, 420}, {300, 700}, false},
  };
  for (const Case &c : cases) {
    BalloonPage p;
    QVRulerObject *tail = QVRuler::CreateRulerObject(0);
    // Ruler vertices are in units of 9600 to the inch, 16 for each pixel of a 600 dpi page, so 204
    // becomes 3264.
    tail->AddVertex(UCPointD(c.from.x * 16, c.from.y * 16));
    tail->AddVertex(UCPointD(c.to.x * 16, c.to.y * 16));
    tail->SetTail(1);
    tail->SetTailWidth(UCLength(2, 2));
    ASSERT_EQ(p.control->AddTail(tail), 1) << c.name;
    const UCPointD start = p.Vertex(1, 0);
    // Expects the start to be shifted exactly in the rows marked as moved; either coordinate is
    // enough.
    EXPECT_EQ(start.x != c.from.x || start.y != c.from.y, c.moved) << c.name << ": " << start.x << ", " << start.y;
    EXPECT_EQ(p.Vertex(1, 1).x, c.to.x) << c.name << ": the tip stays where it was drawn";
    // Half way out, outside the frame: the tail's band is in the balloon's image.
    const UCPointD half((c.from.x + c.to.x * 3) / 4, (c.from.y + c.to.y * 3) / 4);
    EXPECT_TRUE(Drawn(p.balloon, half)) << c.name << ": the tail joined the outline";
  }
}

// The first tail has two points and the second three. Removing the first tail therefore leaves a
// first tail of three, and a tail is not reduced below two points by deleting its last one.
TEST(TextFrameControl, DeletingTailsFollowsTheSelection) {
  struct Case {
    const char *name;
    int tail, point;  // -1: nothing selected
    int tailsLeft, firstTailPoints;
  };
  const Case cases[] = {
      {"nothing selected removes every tail", -1, -1, 0, 0},
      {"the first point removes its tail", 0, 0, 1, 3},
      {"a middle point goes", 1, 1, 2, 2},
      {"the last point of a two-point tail stays", 0, 1, 2, 2},
  };
  for (const Case &c : cases) {
    BalloonPage p({{{600, 300}, {700, 300}}, {{400, 500}, {420, 560}, {440, 620}}});
    // The selection flag is set directly, without a press, so that each row depends on deletion
    // alone.
    if (c.tail >= 0) p.control->Tail(c.tail).point[c.point].selected = 1;
    // The result is 1 in the last row too, where both tails keep their points.
    EXPECT_EQ(p.control->DeleteTails(), 1) << c.name;
    EXPECT_EQ(p.control->GetTailCount(), c.tailsLeft) << c.name;
    if (c.tailsLeft) {
      EXPECT_EQ(p.control->GetTail(0).count, c.firstTailPoints) << c.name;
    }
    if (c.tail == 1) {
      EXPECT_EQ(p.control->GetTail(1).count, 2) << c.name;
    }
  }
}

TEST(TextFrameControl, ARasterFrameHasNoTailPoints) {
  BalloonPage p({{{600, 300}, {700, 300}}});
  ASSERT_EQ(p.control->GetTailCount(), 1);
  p.balloon->SetUseRasterFrame(1);
  // The tail points were read when the balloon was bound, so the switch to a raster frame needs a
  // new Bind.
  p.Bind();
  EXPECT_EQ(p.control->GetTailCount(), 0);
}

// ---- a sample's shape

QVTextFrameV4Layer *Sample(BalloonPage &p) {
  // The sample is not inserted into the page's layers, so the caller has to delete it; the tests
  // hold it in a unique_ptr.
  auto *s = new QVTextFrameV4Layer;
  s->SetPageDocument(p.t.page);
  s->Create("sample", 1, 0);
  // Three vertices set this outline apart from the balloon's own, which is how the test below
  // recognises it.
  s->AddRulerObject(balloonpage::Polyline({{0, 0}, {100, 0}, {50, 80}}, 1, 0));
  s->AddRulerObject(balloonpage::Polyline({{50, 80}, {50, 120}}, 0, 1));
  return s;
}

TEST(TextFrameControl, ASampleTakesTheOldFrameOrFitsTheTextUnderAutoFit) {
  for (int autoFit : {0, 1}) {
    BalloonPage p({{{600, 300}, {700, 300}}});
    Enlarge(p);
    const UCRectD before = p.FrameBox();
    if (autoFit) p.control->SetAutoFit(1);
    // Auto-fit has already changed the frame by now, so the sample is compared with this box and
    // not with the one before it.
    const UCRectD fitted = p.FrameBox();
    std::unique_ptr<QVTextFrameV4Layer> sample(Sample(p));
    ASSERT_EQ(p.control->ApplyBalloonShape(sample.get()), 1);
    EXPECT_EQ(p.balloon->GetRulerCount(), 2) << "the sample's frame and the balloon's own tail";
    int frames = 0;
    for (int i = 0; i < p.balloon->GetRulerCount(); ++i)
      if (!p.balloon->GetRulerObject(i)->IsTail()) frames += p.balloon->GetRulerObject(i)->GetVertexCount() == 3;
    EXPECT_EQ(frames, 1);
    const UCRectD after = p.FrameBox();
    const UCRect text = TextArea(p.Text());
    if (!autoFit) {
      EXPECT_NEAR(after.left, before.left, 2);
      EXPECT_NEAR(after.right, before.right, 2);
    } else {
      const double cx = (text.left + text.right) / 2.0, cy = (text.top + text.bottom) / 2.0;
      EXPECT_TRUE(after.left < cx && cx < after.right && after.top < cy && cy < after.bottom) << "fitted about the text";
      EXPECT_GT(std::fabs(after.left - fitted.left) + std::fabs(after.bottom - fitted.bottom), 2)
          << "not laid over the old frame";
    }
  }
  BalloonPage p;
  QVLayer *raster = p.AddLayer(QVKIND_RASTER_V3);
  EXPECT_EQ(p.control->ApplyBalloonShape(raster), 0);
}

TEST(TextFrameControl, AFailureWhileApplyingASampleLeavesTheBalloonWhole) {
  BalloonPage p({{{600, 300}, {700, 300}}});
  // Writes the whole balloon into an archive, so a difference in anything it stores shows up, not
  // only in its geometry.
  auto bytes = [&] {
    auto ar = qvStoringArchive();
    p.balloon->Write(*ar);
    return qvStoredBytes(*ar);
  };
  const QVBytes before = bytes();
  std::unique_ptr<QVTextFrameV4Layer> sample(Sample(p));
  // The probe throws from within ApplyBalloonShape. The call must turn that into a result of 0 and
  // leave the balloon's stored bytes unchanged.
  p.control->applyShapeProbe = [] { throw std::runtime_error("injected"); };
  EXPECT_EQ(p.control->ApplyBalloonShape(sample.get()), 0);
  EXPECT_TRUE(bytes() == before);
}

}  // namespace
