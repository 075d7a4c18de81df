// The view tools' pane: the zoom slider's arrow steps, typed zoom and angle with their range checks, and
// what the pane shows for each tool and without a page.
#include "app/dialogs/viewpane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/tools/viewtools.h"
#include "app/view/pageeditview.h"
#include "app/windows/testsupport/newpagewindow.h"

namespace viewpane_test {

using namespace panetest;
using Pane = CWViewToolDlg;

// Rows that start off a round percent show that a step lands on the nearest stop in its direction
// instead of adding a fixed amount: from 33.3 a line down gives 33, not 32.3, and a page up gives
// 40.
TEST(ViewPane, TheZoomSlidersArrowsStepToRoundPercents) {
  struct Case {
    double from;
    int code;
    double to;
  } cases[] = {
      {100, UCWPS_PAGEUP, 125},   {100, UCWPS_PAGEDOWN, 90}, {100, UCWPS_LINEUP, 101}, {100, UCWPS_LINEDOWN, 99},
      {33.3, UCWPS_PAGEUP, 40},   {33.3, UCWPS_PAGEDOWN, 30}, {33.3, UCWPS_LINEDOWN, 33}, {33.33, UCWPS_LINEUP, 34},
      {300, UCWPS_PAGEUP, 400},   {300, UCWPS_PAGEDOWN, 275}, {30, UCWPS_PAGEUP, 40},    {30, UCWPS_PAGEDOWN, 25},
      {800, UCWPS_PAGEUP, 800},   {790, UCWPS_LINEUP, 791},
      // Below a few percent a step down would reach zero: it stops at the edit's least zoom.
      {1, UCWPS_LINEDOWN, kViewZoomMinimum}, {kViewZoomMinimum, UCWPS_LINEDOWN, kViewZoomMinimum},
      {1, UCWPS_PAGEDOWN, kViewZoomMinimum}, {4, UCWPS_PAGEDOWN, kViewZoomMinimum},
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(ViewZoomStep(c.from, c.code), c.to) << c.from << " " << c.code;
  // The logarithm is to base ten: 100 gives 2, so position 200, and 800 gives 2.903, so 290.
  EXPECT_EQ(ViewZoomPosition(100), 200);
  // The logarithm of 0.78125 is about -0.107, so the product is -10.7. Truncation goes towards
  // zero and gives -10, where rounding down would give -11.
  EXPECT_EQ(ViewZoomPosition(kViewZoomMinimum), -10);
  EXPECT_EQ(ViewZoomPosition(kViewZoomMaximum), 290);
}

TEST(ViewPane, TheArrowsZoomTheActiveViewThroughThePane) {
  runIn([](PaneApp &run) {
    // The test never hands this view to the pane, which looks up the active one by itself; the
    // window therefore has to exist before an arrow is sent.
    CPageWindowObject *w = NewTestPageWindow(400, 300, 600);
    CPageView *view = w->GetPageView();
    view->SetScaleAt(1.0, nullptr, 0);
    CHandToolParam hand;
    auto *pane = run.Make<Pane>(hand, 0);
    ASSERT_TRUE(pane);
    // A click on the button beside the zoom edit opens its slider.
    click(*pane, Pane::kZoomSlider);
    ASSERT_TRUE(pane->GetZoomSlider().IsOpen());
    const HWND slider = pane->GetZoomSlider();
    // Stands in for the slider's own notification to its owner: the code travels in the high word
    // of wParam and the slider's window in lParam.
    auto arrow = [&](int code) {
      SendMessageA(*pane, UCW_POPUPSLIDER_NOTIFY, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(slider));
    };
    arrow(UCWPS_PAGEUP);
    EXPECT_NEAR(view->GetScale() * 100, 125, 0.05);
    // The logarithm of 125 is 2.0969, so the slider should stand at 209.
    EXPECT_EQ(pane->GetZoomSlider().GetPos(), ViewZoomPosition(125));
    EXPECT_EQ(std::atof(text(*pane, Pane::kZoom).c_str()), 125.0) << "the edit follows the view";
    // The first step goes back from 125 to 100, the second on to 90.
    arrow(UCWPS_PAGEDOWN);
    arrow(UCWPS_PAGEDOWN);
    EXPECT_NEAR(view->GetScale() * 100, 90, 0.05);
    // Opening puts the slider at the view's zoom.
    view->SetScaleAt(0.5, nullptr, 0);
    // The scale was set on the view directly, past the pane, so this notification is what brings
    // the slider to 50 percent, position 169.
    arrow(UCWPS_OPENING);
    EXPECT_EQ(pane->GetZoomSlider().GetPos(), ViewZoomPosition(50));
    // Another tool's panes replace this one: its slider goes too.
    pane->ShowPane(0);
    EXPECT_FALSE(pane->GetZoomSlider().IsOpen());
    w->DeleteWindow();
  });
}

TEST(ViewPane, TypedZoomAndAngleAreCheckedOnEnter) {
  runIn([](PaneApp &run) {
    CPageWindowObject *w = NewTestPageWindow(400, 300, 600);
    CPageView *view = w->GetPageView();
    view->SetScaleAt(1.0, nullptr, 0);
    CZoomToolParam zoom;
    HWND pane = *run.Make(zoom, 0);
    retype(pane, Pane::kZoom, "900");
    enter(pane, Pane::kZoom);
    EXPECT_EQ(text(pane, Pane::kZoom), "800.0");
    EXPECT_NEAR(view->GetScale(), 1.0, 1e-9) << "a value out of range is only corrected";
    // The edit now holds the corrected 800.0, which is in range, so the second Enter applies it as
    // a scale of 8.
    enter(pane, Pane::kZoom);
    EXPECT_NEAR(view->GetScale(), 8.0, 1e-3);
    retype(pane, Pane::kZoom, "50");
    enter(pane, Pane::kZoom);
    EXPECT_NEAR(view->GetScale(), 0.5, 1e-3);

    // The view counts its angle up to 270 here, while the edit shows the same turn as a signed
    // angle, -90.
    view->SetViewTransform(1, 270, 0, 0);
    dynamic_cast<CWToolOptionDlg *>(run.made.back())->UpdatePane();
    EXPECT_EQ(text(pane, Pane::kRotation), "-90");
    // Back to zero first: with the view still at 270, the check after Enter would pass even if the
    // typed angle were ignored.
    view->SetViewTransform(1, 0, 0, 0);
    retype(pane, Pane::kRotation, "-90");
    enter(pane, Pane::kRotation);
    EXPECT_EQ(view->GetRotation(), 270);
    // As with the zoom, one Enter on an angle beyond 180 only corrects the text, so the view stays
    // at 270.
    retype(pane, Pane::kRotation, "200");
    enter(pane, Pane::kRotation);
    EXPECT_EQ(text(pane, Pane::kRotation), "180");
    EXPECT_EQ(view->GetRotation(), 270);
    w->DeleteWindow();
  });
}

TEST(ViewPane, TheZoomToolsOwnControlsAndThePageless) {
  // The pane is made before any page window, so it has no active view to read.
  runIn([](PaneApp &run) {
    CZoomToolParam zoom;
    zoom.m_zoomExpand = 1;
    HWND pane = *run.Make(zoom, 0);
    for (int id : {Pane::kWholeSize, Pane::kPixelSize, Pane::kPrintSize, Pane::kZoom, Pane::kRotation,
                   Pane::kZoomSlider, Pane::kRotationSlider})
      EXPECT_FALSE(enabled(pane, id)) << "without a page, " << id;
    EXPECT_EQ(text(pane, Pane::kZoom), "");
    EXPECT_EQ(text(pane, Pane::kRotation), "");
    for (int id : {Pane::kZoomIn, Pane::kZoomOut, Pane::kZoomCenter}) EXPECT_TRUE(shown(pane, id)) << id;
    click(pane, Pane::kZoomOut);
    EXPECT_EQ(zoom.m_zoomExpand, 0);
    click(pane, Pane::kZoomOut);
    EXPECT_EQ(zoom.m_zoomExpand, 0) << "a second click keeps the direction";
    click(pane, Pane::kZoomIn);
    EXPECT_EQ(zoom.m_zoomExpand, 1);
    // BM_SETCHECK changes the box without notifying the parent; the click after it is what makes
    // the pane store the state.
    SendMessageA(item(pane, Pane::kZoomCenter), BM_SETCHECK, BST_CHECKED, 0);
    click(pane, Pane::kZoomCenter);
    EXPECT_EQ(zoom.m_zoomCenter, 1);

    CHandToolParam hand;
    HWND handPane = *run.Make(hand, 0);
    for (int id : {Pane::kZoomIn, Pane::kZoomOut, Pane::kZoomCenter}) EXPECT_FALSE(shown(handPane, id)) << id;
    // The pane is shared: bound to the hand, the zoom tool's controls go.
    hand.AttachPane(run.made.front(), 0);
    // The front entry is the zoom tool's pane, made first, so the controls checked next are those
    // of the window in `pane`.
    dynamic_cast<CWToolOptionDlg *>(run.made.front())->UpdatePane();
    EXPECT_FALSE(shown(pane, Pane::kZoomIn));

    CPageWindowObject *w = NewTestPageWindow(400, 300, 600);
    // The panes were filled while no page existed; the event makes them read the new window's
    // view, which enables the zoom edit and gives it text.
    run.app.FireEvent(1, 0, nullptr, nullptr);
    EXPECT_TRUE(enabled(pane, Pane::kZoom));
    EXPECT_FALSE(text(pane, Pane::kZoom).empty());
    w->GetPageView()->SetScaleAt(0.5, nullptr, 0);
    // The view stands at half size beforehand, so a scale of 1 can only come from this command.
    click(pane, Pane::kPixelSize);
    EXPECT_NEAR(w->GetPageView()->GetScale(), 1.0, 1e-9) << "the actual pixels command ran";
    w->DeleteWindow();
  });
}

}  // namespace viewpane_test
