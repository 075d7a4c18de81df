/*
 * Drives the dialogs of a running transform by sending them the window messages their controls
 * would send, then checks the transform's corners, history and placement count as well as the
 * dialog's fields. The fixture's Run starts a transform on a raster layer, opens the property
 * palette on it and hands page, view and dialog to the test's body, all inside a running
 * application. Messages go through SendMessageA, so the dialog has finished with one before the
 * next check reads its result. Tests about placing an image pass a CReadImageInfo to Run, which
 * has placed it once by the time the body starts.
 */
#include "app/dialogs/transformdlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertyselectviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/basewindow.h"
#include "app/controls/popupwindow.h"
#include "app/controls/basecontrol.h"
#include "core/layers/qvlayerkind.h"
#include "app/windows/testsupport/storytest.h"
#include "common/pref/ucregkey.h"

namespace transformdlgs_test {

namespace {

// Packs the message as a control does: the id in the low word of wParam, the notification code in
// the high word and the control's window in lParam. A dialog that looks at any of the three sees a
// normal notification.
void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
// Setting the text and announcing it are two steps here. Tests that need a text the dialog has not
// yet reacted to call SetDlgItemTextA alone, which is how a bad value reaches the check on Enter.
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, EN_CHANGE);
}
void Leave(HWND d, int id) { Command(d, id, EN_KILLFOCUS); }
// Reads the number at the start of the text and ignores what follows it, such as a unit. Empty
// text reads as 0.
double Number(HWND d, int id) {
  char text[64] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return atof(text);
}
// Tests the control's own style bit and not IsWindowVisible, which would also answer no when a
// parent window is hidden.
int Shown(HWND d, int id) { return (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) ? 1 : 0; }
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// The horizontal extent of the four corners in whatever order they come, so it also holds for a
// rotated or flipped frame.
double Width(const UCPointD *c) {
  return std::max({c[0].x, c[1].x, c[2].x, c[3].x}) - std::min({c[0].x, c[1].x, c[2].x, c[3].x});
}
double Left(const UCPointD *c) { return std::min({c[0].x, c[1].x, c[2].x, c[3].x}); }

class TransformDialogs : public ::testing::Test {
 protected:
  // Message boxes and dialog scripts are cleared first, so that nothing an earlier test left
  // behind can answer for this one.
  void SetUp() override {
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
    qvTestProgramTexts();
  }
  // A free (or mesh) transform on a raster layer, with the property palette showing its dialog.
  // With an image given, the transform places it, as an import does.
  void Run(int mode, const std::function<void(PropertyPage &, CPropertyTransformView &, HWND)> &body,
           CReadImageInfo *placing = nullptr) {
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &a) {
      // A failed ASSERT in this lambda leaves just the lambda, and the body is then not called.
      // The flag tells apart an application that never got as far as the lambda, which would
      // otherwise pass with nothing checked.
      ran = true;
      PropertyPage p(a);
      QVLayer *l = p.Add(QVKIND_RASTER_V3);
      p.MakeCurrent(l);
      // The image is handed over before StartTransform, so that the transform already finds it
      // when it starts.
      if (placing) p.handler->SetReadImageInfo(placing);
      ASSERT_EQ(p.handler->StartTransform(p.window->GetPageView(), mode, 0, 0, 0, nullptr, 1, nullptr, nullptr), 1);
      ASSERT_TRUE(p.Click(PROPERTY_TRANSFORM));
      CPropertyTransformView &v = *p.palette->GetTransformView();
      ASSERT_NE(v.GetTransform(), nullptr);
      // The first placement refreshes the dialog, as an import's first render does.
      if (placing) placing->PlaceAtZoom(1);
      CWPropertyDlg *shown = v.GetShownDialog();
      ASSERT_NE(shown, nullptr);
      ASSERT_TRUE(shown->IsValid());
      body(p, v, *shown);
      // A body may have ended the transform itself, as the Enter and Escape test does. Cancel is
      // for one that is still running.
      if (p.handler->GetTransform()) v.Cancel();
    };
    RunApplication(app);
    ASSERT_TRUE(ran);
  }
  ShellHome home;
};

}  // namespace

// With the ratio box 1272 ticked, 150 typed in 2342 shows up in 2344 and moves the corners at
// once, but the history grows when the field is left.
TEST_F(TransformDialogs, AKeptRatioScalesBothWaysOnceAndLeavingTheFieldMakesOneStep) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CheckDlgItem(d, 1272, 1);
    Command(d, 1272, BN_CLICKED);
    const double width = Width(t->GetCorners());
    const int steps = t->GetHistory().GetSize();
    // Leaving a field that was not edited records nothing.
    Leave(d, 2342);
    EXPECT_EQ(t->GetHistory().GetSize(), steps);
    Type(d, 2342, "150");
    EXPECT_DOUBLE_EQ(Number(d, 2344), 150);
    EXPECT_NEAR(Width(t->GetCorners()), width * 1.5, 1e-6);
    Leave(d, 2342);
    ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
    // The history had steps entries before the edit, so index steps is the new one.
    EXPECT_EQ(t->GetHistory()[steps].kind, 2);
    // Once the step is recorded the step fields return to neutral, 100 percent and no rotation or
    // move, while the total fields keep the 150 percent reached so far.
    EXPECT_DOUBLE_EQ(Number(d, 2342), 100);
    EXPECT_DOUBLE_EQ(Number(d, 2344), 100);
    EXPECT_DOUBLE_EQ(Number(d, 2324), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2347), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2343), 150);
    EXPECT_DOUBLE_EQ(Number(d, 2345), 150);
    EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 150);
  });
}

// The limit applies to the product of total and step. From 4000 percent a step of 130 would give
// 5200 and leaves the corners where they were; 125 gives exactly 5000 and is accepted.
TEST_F(TransformDialogs, AStepThatWouldPassFiveThousandPercentIsRefused) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CheckDlgItem(d, 1272, 1);
    Command(d, 1272, BN_CLICKED);
    Type(d, 2343, "4000");
    Leave(d, 2343);
    ASSERT_DOUBLE_EQ(v.GetTotalWidth(), 4000);
    const double width = Width(t->GetCorners());
    Type(d, 2342, "130");
    EXPECT_NEAR(Width(t->GetCorners()), width, 1e-6);
    Type(d, 2342, "125");
    EXPECT_NEAR(Width(t->GetCorners()), width * 1.25, 1e-6);
    Leave(d, 2342);
    EXPECT_DOUBLE_EQ(v.GetTotalWidth(), 5000);
  });
}

TEST_F(TransformDialogs, ASliderReleaseRecordsOneStepAndPutsTheStepSliderBack) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
    ASSERT_NE(dialog, nullptr);
    const int steps = t->GetHistory().GetSize();
    // The typed angle turns the frame without recording anything. The notification below stands
    // for the release of the slider, and that is what makes the step.
    Type(d, 2347, "20");
    // The notification can live on the stack because SendMessageA returns after the dialog has
    // handled it.
    CONTROLNOTIFY ended{nullptr, 108, POPUPNOTIFY_ENDED, 0};
    SendMessageA(d, QV_CONTROL_SENDNOTIFY, 0, reinterpret_cast<LPARAM>(&ended));
    ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
    EXPECT_EQ(t->GetHistory()[steps].kind, 3);
    ASSERT_NE(dialog->stepAngleEdit.GetSlider(), nullptr);
    EXPECT_DOUBLE_EQ(dialog->stepAngleEdit.GetSlider()->GetValue(), 0);
    EXPECT_DOUBLE_EQ(Number(d, 2347), 0);
    EXPECT_NEAR(v.GetTotalRotation(), 20, 1e-9);
  });
}

TEST_F(TransformDialogs, APositionTypedAfterARotationPutsTheLeftmostCornerThere) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    // After 30 degrees the frame's left edge is a single corner, so the position must be measured
    // from the leftmost of the four and not from a fixed one.
    Type(d, 2347, "30");
    Leave(d, 2347);
    const double resolution = p.page->GetBaseResolution();
    SetDlgItemTextA(d, 2325, "");
    auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
    // SetLength writes the millimetre in the field's own format, and the EN_CHANGE sent next makes
    // the dialog take it as typed.
    dialog->positionXEdit.SetLength(UCLength(1, 2, resolution));
    Command(d, 2325, EN_CHANGE);
    EXPECT_NEAR(Left(t->GetCorners()), UCLength(1, 2, resolution).GetAsPixelD(resolution), 1e-6);
  });
}

TEST_F(TransformDialogs, TheCentreCellAndTheToneDistortionControls) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    Command(d, 1396, BN_CLICKED);
    EXPECT_EQ(t->GetCentreMode(), 3);
    Command(d, 1400, BN_CLICKED);
    EXPECT_EQ(t->GetCentreMode(), 2);
    EXPECT_EQ(Shown(d, 2079), 1);
    EXPECT_EQ(Shown(d, 1363), 0);
    // With this filter set, 2079 and 2080 give way to 1363 and 1361, and the position and total
    // angle fields are greyed. The Refresh makes the dialog look at the transform again.
    t->SetFilter(new CFilterSmartDraw);
    v.GetShownDialog()->Refresh();
    EXPECT_EQ(Shown(d, 2079), 0);
    EXPECT_EQ(Shown(d, 2080), 0);
    EXPECT_EQ(Shown(d, 1363), 1);
    EXPECT_EQ(Shown(d, 1361), 1);
    EXPECT_EQ(Enabled(d, 2325), 0);
    EXPECT_EQ(Enabled(d, 2346), 0);
    // The filter is taken off again before Run cancels the transform.
    t->SetFilter(nullptr);
  });
}

TEST_F(TransformDialogs, EnterAppliesOnlyWithValidEditsAndEscapeDiscards) {
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &, HWND d) {
    // The text is set without EN_CHANGE, so no live edit has seen the 999 and Enter is the first
    // to check it. It is cut to 200, and that Enter does not commit.
    SetDlgItemTextA(d, 2342, "999");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    ASSERT_NE(p.handler->GetTransform(), nullptr) << "a bad value keeps the transform running";
    EXPECT_DOUBLE_EQ(Number(d, 2342), 200);  // corrected in place
    SetDlgItemTextA(d, 2342, "100");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
  });
  // The transform above has ended, so Escape gets a new application and a new transform.
  Run(TRANSFORM_MODE_FREE, [](PropertyPage &p, CPropertyTransformView &, HWND d) {
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(p.handler->GetTransform(), nullptr);
  });
}

TEST_F(TransformDialogs, MeshCountsLayTheGridOutEvenlyOneStateEach) {
  Run(TRANSFORM_MODE_MESH, [](PropertyPage &, CPropertyTransformView &v, HWND d) {
    CTransform *t = v.GetTransform();
    CTransformMesh *mesh = t->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // A width of 103 does not divide evenly by the four gaps of five columns, so the rounding
    // shows: 25.75, 51.5 and 77.25 become 25, 51 and 77.
    t->SetFrameFromRect(UCRect(0, 0, 103, 40));
    const int states = mesh->GetUndoCount();
    // The second count is set silently and is picked up by the change of the first. Both therefore
    // go into the one state counted below.
    SetDlgItemTextA(d, 2434, "2");
    Type(d, 2433, "2");
    ASSERT_EQ(mesh->GetColumns(), 2);
    ASSERT_EQ(mesh->GetRows(), 2);
    ASSERT_EQ(mesh->GetPoints().GetSize(), 4);
    EXPECT_EQ(mesh->GetUndoCount(), states + 1);
    Type(d, 2433, "5");
    ASSERT_EQ(mesh->GetPoints().GetSize(), 10);
    const int expected[5] = {0, 25, 51, 77, 103};
    // The points run row by row, so the first five of the ten are the top row with its five
    // columns.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mesh->GetPoints()[i].x, expected[i]) << i;
    EXPECT_EQ(mesh->GetUndoCount(), states + 2);
    // Undo leaves a state to redo, and button 2272 uses it up.
    mesh->Undo();
    EXPECT_GT(mesh->GetRedoCount(), 0);
    Command(d, 2272, BN_CLICKED);
    EXPECT_EQ(mesh->GetRedoCount(), 0);
    // A dragged point locks the counts until the grid is laid out again or the drag undone.
    mesh->MovePoint(0, 3, 3);
    mesh->PushHistory();
    v.GetShownDialog()->Refresh();
    ASSERT_EQ(mesh->IsModified(), 1);
    EXPECT_EQ(Enabled(d, 2433), 0);
    Command(d, 2339, BN_CLICKED);
    EXPECT_EQ(mesh->IsModified(), 0);
    EXPECT_EQ(Enabled(d, 2433), 1);
  });
}

// The image's frame as the box of its corners: left, top, right, bottom.
std::array<double, 4> FrameBox(CTransform *t) {
  const UCPointD *c = t->GetCorners();
  return {std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
          std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
}

// Sets just the size in pixels; the tests change other members, such as keepRatio, once the
// transform runs.
CReadImageInfo *Image(int width, int height) {
  auto *info = new CReadImageInfo;
  info->imageWidth = width;
  info->imageHeight = height;
  return info;
}

TEST_F(TransformDialogs, APlacementInThePageFitsByItsFittingAndEachIsOneStep) {
  // The fixture page is 64 x 48 pixels; the image 200 x 100.
  struct Case {
    // The bits 0x10 to 0x80 choose the fitting, while 0x1 and 0x100 are the same in all cases.
    // Fitting the width scales by 64/200 and gives a height of 32, at the bottom from 48 - 32 =
    // 16. Fitting the height scales by 48/100 and gives a width of 96, at the right from 64 - 96 =
    // -32.
    uint32_t flags;
    int keepRatio;
    // Left, top, right and bottom in page pixels; an edge may lie outside the page.
    std::array<double, 4> box;
  } cases[] = {
      {0x111, 1, {0, 0, 64, 32}},    // the width at the top left
      {0x121, 1, {0, 0, 96, 48}},    // the height at the top left
      {0x141, 1, {-32, 0, 64, 48}},  // the height at the top right
      {0x181, 1, {0, 16, 64, 48}},   // the width at the bottom
      {0x141, 0, {0, 0, 64, 48}},    // without the ratio the image fills the page
  };
  // A new image and a new application for each case keep one case's placements and history out of
  // the next.
  for (const Case &c : cases) {
    CReadImageInfo *info = Image(200, 100);
    Run(
        TRANSFORM_MODE_FREE,
        [&](PropertyPage &, CPropertyTransformView &v, HWND) {
          CTransform *t = v.GetTransform();
          info->keepRatio = c.keepRatio;
          const int steps = t->GetHistory().GetSize();
          info->PlaceInRect(c.flags);
          const std::array<double, 4> got = FrameBox(t);
          for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.box[i], 1e-6) << std::hex << c.flags << " " << i;
          // Run's own PlaceAtZoom was the first placement.
          EXPECT_EQ(info->placements, 2);
          ASSERT_EQ(t->GetHistory().GetSize(), steps + 1);
          EXPECT_EQ(t->GetHistory()[steps].kind, 5);
        },
        info);
  }
}

TEST_F(TransformDialogs, AZoomCentresTheImagesSizeAndCornersAreTakenAsGiven) {
  CReadImageInfo *info = Image(20, 10);
  Run(
      TRANSFORM_MODE_FREE,
      [&](PropertyPage &, CPropertyTransformView &v, HWND) {
        CTransform *t = v.GetTransform();
        // The corners go top left, bottom left, bottom right, top right, the order in which the
        // transform returns them.
        const UCPoint corners[4] = {{2, 3}, {2, 13}, {22, 13}, {22, 3}};
        info->PlaceOnCorners(corners, 1);
        for (int i = 0; i < 4; ++i) {
          EXPECT_DOUBLE_EQ(t->GetCorners()[i].x, corners[i].x) << i;
          EXPECT_DOUBLE_EQ(t->GetCorners()[i].y, corners[i].y) << i;
        }
        // Four times the image's own size about the corners' middle (12, 8).
        info->PlaceAtZoom(4);
        // The 20 x 10 image becomes 80 x 40, so the box reaches 40 to either side of 12 and 20
        // above and below 8.
        const std::array<double, 4> box = FrameBox(t), want{-28, -12, 52, 28};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
        EXPECT_EQ(info->placements, 3);
      },
      info);
}

TEST_F(TransformDialogs, ThePopupFallsBackFromTheViewRectangleAndOffersRememberedCornersOnlyWhenKept) {
  CReadImageInfo *info = Image(200, 100);
  Run(
      TRANSFORM_MODE_FREE,
      [&](PropertyPage &p, CPropertyTransformView &v, HWND d) {
        auto *dialog = dynamic_cast<CWPropertyTransformDlg *>(v.GetShownDialog());
        ASSERT_NE(dialog, nullptr);
        CWAdjustImagePopup &popup = dialog->adjustPopup;
        // 0x400 asks for the view rectangle, which cannot be used here. Opening the popup replaces
        // it by 0x1, the page, and keeps the fitting 0x20 and the bit 0x100.
        popup.placementFlags = 0x400 | 0x20 | 0x100;
        Command(d, 2323, BN_CLICKED);
        ASSERT_TRUE(popup.IsValid());
        HWND w = popup;
        EXPECT_EQ(popup.placementFlags, 0x1 | 0x20 | 0x100);
        EXPECT_EQ(SendMessageA(GetDlgItem(w, 1387), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(w, 1387), CB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(IsDlgButtonChecked(w, 1398), BST_CHECKED);
        EXPECT_EQ(Enabled(w, 1522), 0) << "no corners were ever kept";
        // A cell checks its fitting and places the image: the bottom-left one, the width at the bottom.
        Command(w, 1404, BN_CLICKED);
        EXPECT_EQ(IsDlgButtonChecked(w, 1400), BST_CHECKED);
        // The cell's fitting 0x80 replaces 0x20 instead of being added to it.
        EXPECT_EQ(popup.placementFlags, 0x1 | 0x80 | 0x100);
        EXPECT_EQ(info->placements, 2);
        const std::array<double, 4> box = FrameBox(v.GetTransform()), want{0, 16, 64, 48};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
        // Pushed behind another window it goes, once the message that told it is over.
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_TRUE(popup.IsValid());
        // PeekMessageA empties the queue and ends, where GetMessageA would wait for a further
        // message.
        for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
        EXPECT_FALSE(popup.IsValid());

        // Corners kept in millimetres are offered and placed in whole pixels of the page.
        UCRegKey reg;
        ASSERT_TRUE(reg.Open(*GetAppSettingsFolder(), "Data\\ReadImageImagePos", UCRegKey::kWrite));
        const double mm[4][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
        for (int i = 0; i < 4; ++i)
          reg.SetValue(tagPOINTD{mm[i][0], mm[i][1]}, ("ReadImageImagePos" + std::to_string(i)).c_str());
        reg.Close();
        Command(d, 2323, BN_CLICKED);
        ASSERT_TRUE(popup.IsValid());
        // The first popup window is gone, so its handle must be fetched again.
        w = popup;
        EXPECT_EQ(Enabled(w, 1522), 1);
        Command(w, 1522, BN_CLICKED);
        // A millimetre is seldom a whole number of pixels; at 600 per inch it is 23.6 and would be
        // placed at 24.
        const double resolution = p.page->GetBaseResolution();
        for (int i = 0; i < 4; ++i)
          EXPECT_DOUBLE_EQ(v.GetTransform()->GetCorners()[i].x,
                           std::lround(UCLength(mm[i][0], 2, resolution).GetAsPixelD(resolution)))
              << i;
        EXPECT_EQ(info->placements, 3);
      },
      info);
}

}  // namespace transformdlgs_test
