// The head panes and the brush previews of the general panes: what each edit and drag writes, what it
// broadcasts, and what the layer and the record allow.
#include "app/dialogs/headshapepanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/brushshape.h"
#include "app/dialogs/penpanes.h"
#include "app/dialogs/rasterbrushpanes.h"
#include "app/dialogs/testsupport/paneapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/erasertool.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windows.h"

namespace headshapepanes_test {

using namespace panetest;
using Seen = std::vector<std::pair<int, void *>>;

// Empties the thread's message queue for all its windows and returns without waiting, so posted
// notifications have arrived before a test checks their effect.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Holds at most 63 characters. Callers compare only the leading digits, so whatever follows the
// number does not matter.
std::string text(HWND w) {
  char buffer[64] = {};
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

// Reads the window's own style bit. IsWindowVisible would also ask for visible parents and so
// depend on whether the frame is shown.
int shown(HWND w) { return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) ? 1 : 0; }

// Sends only the notification and leaves the check mark alone, so tests set the mark with
// BM_SETCHECK first.
void click(HWND pane, int id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// A press at the offset from the preview's centre, released at once.
void pressPreview(CBrushShapeCtrl *preview, int dx, int dy) {
  // The centre is at 26, 26 and y grows downwards: offsets -15, -26 press at 11, 0, above and left
  // of the centre.
  preview->OnLButtonDown(POINT{26 + dx, 26 + dy}, 0);
  preview->OnLButtonUp(POINT{26 + dx, 26 + dy});
  pump();
}

TEST(HeadShapePanes, EachBlockMakesItsHeadPaneOverItsOwnRecord) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    CPencilToolParam pencil;
    CEraserToolParam eraser;
    CRasterbrushToolParam raster, plain;
    // With both bits cleared, ShowsHeadButton answers 0 for this brush although its pane class is
    // the same as for the other two.
    plain.m_shape.SetFlags(plain.m_shape.GetFlags() & ~(HEADSHAPE_POLYGON | HEADSHAPE_PATTERN));
    CCustombrushToolParam custom;
    struct Case {
      CToolParam *param;
      CBrushShapeParam *record;
      int templateId;
      int headButton;
    } cases[] = {
        {&pen, &pen.m_shape, 859, 1},         {&pencil, &pencil.m_shape, 859, 1}, {&eraser, &eraser.m_shape, 859, 1},
        {&raster, &raster.m_shape, 853, 1},  {&custom, &custom.m_shape, 853, 1},
        {&plain, &plain.m_shape, 853, 0},  // neither a polygon nor a pattern head
    };
    for (const Case &c : cases) {
      // Asked for by the base class, so the block alone decides which pane is made; the template
      // number then tells 859 for the line tools from 853 for the brushes.
      auto *pane = run.Make<CWShapePaneBase>(*c.param, 3);
      ASSERT_TRUE(pane) << c.templateId;
      EXPECT_EQ(pane->GetTemplateID(), c.templateId);
      EXPECT_EQ(pane->Shape(), c.record);
      EXPECT_EQ(shown(pane->GetHeadButton()), c.headButton) << c.templateId;
      EXPECT_TRUE(pane->GetPreview() && pane->GetControlButton(0) && pane->GetControlButton(1));
      // The line tools' records carry no anti-aliasing setting: the box is hidden.
      EXPECT_EQ(shown(GetDlgItem(*pane, CWShapePaneBase::kAntiAlias)),
                (c.record->GetFlags() & HEADSHAPE_ANTIALIAS) ? 1 : 0);
    }
    auto *rasterShape = run.Make<CWRasterbrushShapeToolDlg>(raster, 3);
    EXPECT_FALSE(shown(GetDlgItem(*rasterShape, CWRasterbrushShapeToolDlg::kUnused)));
    // The shape tools' pane takes the record itself and has no curve buttons.
    CWHeadShapeToolDlg head;
    CBrushShapeParam record;
    // Set before Create, so the pane has its record from the start. The window is destroyed while
    // the record still exists.
    head.SetShape(&record);
    ASSERT_TRUE(head.Create(run.app.frame));
    EXPECT_EQ(head.GetControlButton(0), nullptr);
    EXPECT_TRUE(shown(head.GetHeadButton()));
    DestroyWindow(head);
  });
}

TEST(HeadShapePanes, EditsWriteTheRecordAndBroadcastTheirCodes) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    // Without this bit the box would be hidden and the layer would have no say over it.
    pen.m_shape.AddFlags(HEADSHAPE_ANTIALIAS);
    auto *pane = run.Make<CWPenShapeToolDlg>(pen, 3);
    // A second pane over the same block shows whether the broadcasts are followed.
    auto *second = run.Make<CWPenShapeToolDlg>(pen, 3);
    ASSERT_TRUE(pane && second);
    HWND rate = GetDlgItem(*pane, CWShapePaneBase::kRate);
    HWND orientation = GetDlgItem(*pane, CWShapePaneBase::kOrientation);
    // Drops whatever was recorded while the panes were being built.
    run.recorder.seen.clear();

    // Selecting everything makes the first typed digit replace the old value.
    SendMessageA(rate, EM_SETSEL, 0, -1);
    typeInto(rate, "4");
    typeInto(rate, "2");
    EXPECT_EQ(pen.m_shape.m_circleRate, 42);
    EXPECT_EQ(text(GetDlgItem(*second, CWShapePaneBase::kRate)).substr(0, 2), "42");
    // Out of range: the nearer bound.
    SendMessageA(orientation, EM_SETSEL, 0, -1);
    // Passes through 4 and 40 before 400 is held at 360, so three changes are written.
    typeInto(orientation, "400");
    EXPECT_DOUBLE_EQ(pen.m_shape.m_orientation, 360.0);
    SendMessageA(GetDlgItem(*pane, CWShapePaneBase::kAntiAlias), BM_SETCHECK, BST_CHECKED, 0);
    click(*pane, CWShapePaneBase::kAntiAlias);
    EXPECT_EQ(pen.m_shape.m_antiAlias, 1);
    void *from = static_cast<void *>(*pane);
    // One code per typed character: two of 6 for "42", three of 5 for "400", then 12 for the box.
    EXPECT_EQ(run.recorder.seen, (Seen{{6, from}, {6, from}, {5, from}, {5, from}, {5, from}, {12, from}}));
    EXPECT_EQ(SendDlgItemMessageA(*second, CWShapePaneBase::kAntiAlias, BM_GETCHECK, 0, 0), BST_CHECKED);
  });
}

TEST(HeadShapePanes, TurningThePreviewSetsTheOrientation) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    auto *pane = run.Make<CWPenShapeToolDlg>(pen, 3);
    ASSERT_TRUE(pane && pane->GetPreview());
    HWND orientation = GetDlgItem(*pane, CWShapePaneBase::kOrientation);
    // The expected orientation is 90 minus the angle of the press, brought into the range of a
    // full turn: 120 gives -30, hence 330; 90 gives 0; and a press to the right, at angle 0, gives
    // 90.
    struct Case {
      int dx, dy;
      const char *shown;
    } cases[] = {
        {-15, -26, "330.0"},  // 120 degrees
        {0, -20, "0.0"},      // straight up: 90 degrees
        {20, 0, "90.0"},
    };
    for (const Case &c : cases) {
      run.recorder.seen.clear();
      pressPreview(pane->GetPreview(), c.dx, c.dy);
      EXPECT_EQ(text(orientation).substr(0, std::string(c.shown).size()), c.shown);
      // The first offset is really about 119.98 degrees, so the tolerance covers rounding to one
      // decimal.
      EXPECT_NEAR(pen.m_shape.m_orientation, std::atof(c.shown), 0.05) << c.shown;
      // Exactly one broadcast: setting the edit's text does not notify, so only the pane's own
      // OnCommand call reports, and the release adds nothing.
      EXPECT_EQ(run.recorder.seen, (Seen{{5, static_cast<void *>(*pane)}})) << c.shown;
    }
  });
}

TEST(HeadShapePanes, AntiAliasingFollowsTheLayerAndTheHead) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    // The pen pane leaves its box untouched for a record without this bit. The brush pane needs no
    // such bit, as its AntiAliasNeedsSetting is 0.
    pen.m_shape.AddFlags(HEADSHAPE_ANTIALIAS);
    CCustombrushToolParam custom;
    auto *penPane = run.Make<CWPenShapeToolDlg>(pen, 3);
    auto *brushPane = run.Make<CWRasterbrushShapeToolDlg>(custom, 3);
    ASSERT_TRUE(penPane && brushPane);
    // The first and fourth rows separate the two rules: the vector kind stops only the pen, and
    // head 3 stops only the brush. One bit per pixel stops both.
    struct Case {
      uint32_t kind;
      int bits;
      int head;
      bool pen, brush;
    } cases[] = {
        {QVKIND_VECTOR_V4, 32, 0, false, true}, {QVKIND_BITMAP, 24, 0, true, true},
        {QVKIND_BITMAP, 1, 0, false, false},    {QVKIND_BITMAP, 24, 3, true, false},
        {QVKIND_VECTOR_V4, 32, 3, false, false},
    };
    for (const Case &c : cases) {
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(c.kind, 0, nullptr, 1));
      ASSERT_TRUE(layer);
      layer->SetBitCount(c.bits);
      pen.m_shape.m_headType = custom.m_shape.m_headType = c.head;
      // The layer is passed in directly, so no page is needed, and it is only read during the
      // call, so it can be freed at the end of each round.
      penPane->ApplyAntiAliasEnabling(layer.get());
      brushPane->ApplyAntiAliasEnabling(layer.get());
      const auto where = ::testing::Message() << "kind " << c.kind << " bits " << c.bits << " head " << c.head;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*penPane, CWShapePaneBase::kAntiAlias)) != 0, c.pen) << where;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(*brushPane, CWShapePaneBase::kAntiAlias)) != 0, c.brush) << where;
    }
  });
}

// Enabling the pane again must not simply enable every child: the box keeps to what the layer allows.
TEST(HeadShapePanes, EnablingTheShapeToolsPaneAgainRestoresTheLayersState) {
  runIn([](PaneApp &run) {
    CPageWindowObject *w = NewTestPageWindow(300, 200, 600);
    // The pane finds its layer through the active page, so the rest of the test means nothing
    // unless this window is the active one.
    ASSERT_EQ(GetActivePageWindow(), w);
    QVLayer *layer = w->GetPageDocument()->GetCurrentLayer();
    ASSERT_TRUE(layer);
    CBrushShapeParam record;
    record.AddFlags(HEADSHAPE_ANTIALIAS);
    CWHeadShapeToolDlg head;
    head.SetShape(&record);
    ASSERT_TRUE(head.Create(run.app.frame));
    HWND box = GetDlgItem(head, CWShapePaneBase::kAntiAlias);
    ASSERT_TRUE(shown(box));
    // Goes from an allowed depth to a refused one, so the second round also proves that the box is
    // switched off again.
    for (int bits : {24, 1}) {
      layer->SetBitCount(bits);
      // Brings the pane up to date with the depth just set.
      head.UpdatePane();
      const bool allowed = bits >= 8;
      EXPECT_EQ(IsWindowEnabled(box) != 0, allowed) << bits;
      head.EnableChildren(0);
      EXPECT_FALSE(IsWindowEnabled(box)) << bits;
      head.EnableChildren(1);
      EXPECT_EQ(IsWindowEnabled(box) != 0, allowed) << bits;
      // The rate edit comes back at either depth, which shows that a box still disabled at 1 bit
      // is the layer's doing and not a pane left disabled.
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(head, CWShapePaneBase::kRate))) << bits;
    }
    DestroyWindow(head);
    w->DeleteWindow();
  });
}

TEST(HeadShapePanes, TheShapeToolsBoxReplacesTheWholeControlWord) {
  runIn([](PaneApp &run) {
    CBrushShapeParam record;
    // Two bits other than kStrokeDirection, so the box starts checked and there is something to
    // lose when the word is replaced.
    record.m_orientationControl.m_flags = CBrushControlParam::kPressure | CBrushControlParam::kTilt;
    CWHeadShapeToolDlg head;
    head.SetShape(&record);
    ASSERT_TRUE(head.Create(run.app.frame));
    HWND box = GetDlgItem(head, CWHeadShapeToolDlg::kFollowStroke);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    run.recorder.seen.clear();
    SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
    click(head, CWHeadShapeToolDlg::kFollowStroke);
    EXPECT_EQ(record.m_orientationControl.m_flags, static_cast<uint32_t>(CBrushControlParam::kStrokeDirection));
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    click(head, CWHeadShapeToolDlg::kFollowStroke);
    // Checking again gives 0, not the pressure and tilt bits the record began with.
    EXPECT_EQ(record.m_orientationControl.m_flags, 0u);
    // The handler returns before any broadcast, so other panes are not told.
    EXPECT_TRUE(run.recorder.seen.empty());
    DestroyWindow(head);
  });
}

TEST(BrushPreview, FollowsTheViewZoomUnlessTheSizeKeepsToTheScreen) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    // 20 pixels at 600 per inch, which makes the size without a page come out as exactly 20.
    pen.m_general.m_size = UCLength(20, 0, 600);
    auto *pane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    ASSERT_TRUE(pane && pane->GetPreview());
    EXPECT_EQ(pane->GetPreview()->GetSize(), 20) << "no page: 600 pixels per inch";
    // Drawn once the pane is shown.
    EXPECT_FALSE(pane->GetPreview()->IsDabShown());
    pane->ShowPane(1);
    EXPECT_TRUE(pane->GetPreview()->IsDabShown());
    EXPECT_NEAR(pane->GetPreview()->GetLastDiameter(), 20.0, 1e-9);
    // Twice 4096 is a view at double scale: the 20 pixels become 40 when the size follows the view
    // and stay 20 when m_syncViewScale is set.
    QVFakePageView zoomed(nullptr, 2 * 4096);
    for (int sync : {0, 1}) {
      pen.m_syncViewScale = sync;
      pane->RedrawPreview(&zoomed);
      EXPECT_EQ(pane->GetPreview()->GetSize(), sync ? 20 : 40) << sync;
    }
  });
}

TEST(BrushPreview, ADragSetsTheSizeEdit) {
  runIn([](PaneApp &run) {
    CPenToolParam pen;
    CRasterbrushToolParam raster;
    auto *penPane = run.Make<CWPenGeneralToolDlg>(pen, 2);
    auto *rasterPane = run.Make<CWRasterbrushGeneralToolDlg>(raster, 2);
    ASSERT_TRUE(penPane && rasterPane && penPane->GetPreview() && rasterPane->GetPreview());
    // Each preview is paired with the size it has to write, so a drag that reached the other
    // tool's block would fail.
    const std::pair<CBrushShapeCtrl *, UCLength *> previews[] = {{penPane->GetPreview(), &pen.m_general.m_size},
                                                                 {rasterPane->GetPreview(), &raster.m_general.m_size}};
    for (const auto &[preview, size] : previews) {
      run.recorder.seen.clear();
      pressPreview(preview, 12, 3);
      // No page: the diameter is taken as pixels at 600 per inch.
      EXPECT_NEAR(size->GetAsPixelD(600.0), 24.0, 0.25);
      // Press and release together report the size once, with code 1.
      ASSERT_EQ(run.recorder.seen.size(), 1u);
      EXPECT_EQ(run.recorder.seen[0].first, 1);
    }
  });
}

}  // namespace headshapepanes_test
