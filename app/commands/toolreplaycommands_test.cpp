/*
 * Replays recorded selection and layer-move steps on a small real page and checks the resulting
 * area, layer extents, return codes and number of history steps. ReplayPage owns the whole setup;
 * a test fills a record in millimetres, passes it to Replay with a command id, then reads the
 * outcome through Area, Bounds and History. Steps within a test build on one another, because
 * selection and history stay with the page, so the expected history counts depend on the order of
 * the calls. Expected pixel values come from Px, which turns millimetres into pixels at the page's
 * resolution.
 */
#include "app/commands/toolreplaycommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/toolreplaydata.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"

namespace toolreplaycommands_test {

namespace {

// A page of 100 x 80 millimetres at the resolution, in a window, with one raster layer.
struct ReplayPage {
  // Members are built in this order and destroyed in reverse, so main exists before the handler
  // and page are allocated and outlives the window.
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  LayerPageWindow window;
  CCommandTable table;
  QVLayer *ink = nullptr;

  explicit ReplayPage(double resolution = 600) {
    QVPageInfo info;
    info.SetBaseResolution(resolution);
    info.SetUnit(2);
    info.SetPageSize(UCLength(100, 2, resolution), UCLength(80, 2, resolution));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    window.Bind(handler);
    // Area and History go on using the plain handler pointer after this release, so the window has
    // to be bound to it first.
    handler->Release();
    // Whatever layers the new page starts with are removed, so that ink lands at index 0, the
    // index made current below.
    QVLayerArray &layers = *page->GetLayerArray();
    while (layers.GetCount()) layers.Delete(0, 1);
    ink = qvAddLayer(*page, QVKIND_RASTER_V3, 8, "ink");
    ink->Select(1);
    layers.SetCurrentIndex(0, 1, 1);
    Area().CreateMaskLayers(1);
  }
  // A copy would share the plain handler, page and layer pointers with the original, so copying is
  // ruled out.
  ReplayPage(const ReplayPage &) = delete;
  ReplayPage &operator=(const ReplayPage &) = delete;

  CSelectArea &Area() { return *handler->GetSelectArea(); }
  CDoManager &History() { return *handler->GetDoManager(); }
  UCRect Bounds() {
    UCRect r;
    Area().GetRect(r, 0);
    return r;
  }
  // Each call creates a fresh command and destroys it on return, so anything Undo needs later must
  // be held by the history and not by the command. A null record is passed on as it is, which the
  // failure checks rely on.
  int32_t Replay(int32_t id, CCommandDataBase *record) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context{&table, record, &window, &window};
    return c->Execute(&context);
  }
};

std::string S(const UCRect &r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// Uses the length class's own conversion, so exact comparisons share its rounding. At 600 pixels
// per inch, 10 mm is about 236 pixels; at 350 it is about 138.
int Px(double mm, double resolution) { return UCLength(mm, 2, resolution).GetAsPixel(resolution); }

TEST(ToolReplay, FaceStepsLandOnTheSameMillimetres) {
  for (double resolution : {600.0, 350.0}) {
    ReplayPage p(resolution);
    CCommandToolSelectFaceData face;
    face.start = UCPointD(10, 20);
    face.end = UCPointD(30, 25);
    EXPECT_EQ(COMMAND_DONE, p.Replay(45400, &face));
    // The same record must give the same millimetres at both resolutions, so only the expected
    // pixels change between the passes of the loop.
    EXPECT_EQ(UCRect(Px(10, resolution), Px(20, resolution), Px(30, resolution), Px(25, resolution)), p.Bounds())
        << resolution;
    EXPECT_EQ(1, p.History().GetCount());

    // An ellipse added beside it joins the selection.
    CCommandToolSelectFaceData ellipse(TOOLSHAPE_ELLIPSE);
    ellipse.mode = TOOLSELECT_ADD;
    ellipse.start = UCPointD(50, 50);
    ellipse.end = UCPointD(60, 70);
    EXPECT_EQ(COMMAND_DONE, p.Replay(45401, &ellipse));
    // The rectangle ends at 25 mm and the ellipse at 70 mm, so a bottom edge near 70 shows that
    // the ellipse was taken in. One pixel of slack allows for the curve's edge.
    EXPECT_NEAR(Px(70, resolution), p.Bounds().bottom, 1);
    EXPECT_EQ(2, p.History().GetCount());
  }
}

TEST(ToolReplay, ATurnedRectangleTurnsAboutItsCentre) {
  ReplayPage p;
  CCommandToolSelectFaceData face;
  face.start = UCPointD(10, 20);
  face.end = UCPointD(30, 30);
  // The rectangle is 20 mm wide and 10 mm high about the centre (20, 25). A quarter turn swaps the
  // sides, giving 15 to 25 across and 15 to 35 down.
  face.angle = 90;
  EXPECT_EQ(COMMAND_DONE, p.Replay(45400, &face));
  const UCRect b = p.Bounds();
  EXPECT_NEAR(Px(15, 600), b.left, 2);
  EXPECT_NEAR(Px(25, 600), b.right, 2);
  EXPECT_NEAR(Px(15, 600), b.top, 2);
  EXPECT_NEAR(Px(35, 600), b.bottom, 2);
  EXPECT_EQ(SELECTAREA_SHAPE, static_cast<int>(p.Area().GetState()));
}

TEST(ToolReplay, LinesDeselectAndMissingRecords) {
  ReplayPage p;
  CCommandToolSelectFreeData lasso;
  // The last point does not repeat the first, so the outline is left open in the record and the
  // command has to treat it as an area.
  for (const UCPointD &q : {UCPointD(10, 10), UCPointD(40, 10), UCPointD(40, 30), UCPointD(10, 30)}) lasso.points.Add(q);
  EXPECT_EQ(COMMAND_DONE, p.Replay(45402, &lasso));
  const UCRect b = p.Bounds();
  EXPECT_NEAR(Px(10, 600), b.left, 1);
  EXPECT_NEAR(Px(40, 600), b.right, 2);
  EXPECT_EQ(1, p.History().GetCount());

  // A deselect step through any selection command.
  CCommandToolSelectFreeData off;
  // This record holds no points, yet it does not count as empty, because a deselect step needs no
  // geometry.
  off.mode = TOOLSELECT_DESELECT;
  EXPECT_EQ(1, p.Replay(45403, &off));
  EXPECT_EQ(0u, p.Area().GetState());
  // Clearing the selection is a history step of its own, on top of the lasso's.
  EXPECT_EQ(2, p.History().GetCount());
  EXPECT_EQ(0, p.Replay(45404, &off));  // nothing left to deselect

  // Each command clones into its own record class.
  for (int32_t id : {45402, 45403}) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    // The lasso record goes through the polyline and the lasso command alike; the cast checks the
    // class of the clone and the size check shows that its points came along.
    std::unique_ptr<CCommandDataBase> clone(c->CloneData(&lasso));
    auto *copy = dynamic_cast<CCommandToolSelectFreeData *>(clone.get());
    ASSERT_NE(nullptr, copy) << id;
    EXPECT_EQ(4, copy->points.GetSize());
  }

  EXPECT_EQ(COMMAND_FAILED, p.Replay(45400, nullptr));
  EXPECT_EQ(COMMAND_FAILED, p.Replay(45405, nullptr));
}

TEST(ToolReplay, WandSteps) {
  ReplayPage p;
  // Paints a square from 10 to 20 mm on the otherwise unpainted layer; the click at 15 mm falls
  // inside it, so the wand should return exactly that square.
  p.ink->GetOffscreenImage()->RectFill(UCRect(Px(10, 600), Px(10, 600), Px(20, 600), Px(20, 600)), 0, 0xFF000000u);
  CCommandToolSelectMagicWandData wand;
  wand.clickX = UCLength(15, 2, 600);
  wand.clickY = UCLength(15, 2, 600);
  EXPECT_EQ(COMMAND_DONE, p.Replay(45404, &wand));
  EXPECT_EQ(UCRect(Px(10, 600), Px(10, 600), Px(20, 600), Px(20, 600)), p.Bounds());
  EXPECT_EQ(1, p.History().GetCount());

  // A subtracting click that meets no region changes nothing.
  CCommandToolSelectMagicWandData miss = wand;
  miss.mode = TOOLSELECT_SUBTRACT;
  // Five millimetres left of the page edge there is nothing to pick up. The step still reports
  // success, but the selection and the history count stay as they were.
  miss.clickX = UCLength(-5, 2, 600);
  EXPECT_EQ(COMMAND_DONE, p.Replay(45404, &miss));
  EXPECT_EQ(UCRect(Px(10, 600), Px(10, 600), Px(20, 600), Px(20, 600)), p.Bounds());
  EXPECT_EQ(1, p.History().GetCount());

  // Ctrl turns the refer-to-several-layers choice round.
  CCommandToolSelectMagicWandData multi;
  multi.referMultiLayer = 1;
  multi.referLayerType = 0;
  // Bit 0x10 is set for multi without Ctrl and cleared with it, while the other bits stay equal.
  // The next check compares multi without Ctrl to a default record with Ctrl and finds no
  // difference outside that bit.
  EXPECT_EQ(WandFillFlags(multi, 0) & ~0x10u, WandFillFlags(multi, 1));
  EXPECT_EQ(WandFillFlags(multi, 0), WandFillFlags(CCommandToolSelectMagicWandData(), 1) | 0x10u);
}

TEST(ToolReplay, LayerMoveSteps) {
  ReplayPage p;
  QVLayer *second = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "second");
  QVLayer *locked = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "locked");
  p.ink->GetOffscreenImage()->RectFill(UCRect(100, 200, 150, 250), 0, 0xFF000000u);
  second->GetOffscreenImage()->RectFill(UCRect(300, 120, 320, 400), 0, 0xFF000000u);
  // Inside the others' joint bounds: the lock alone keeps it in place.
  locked->GetOffscreenImage()->RectFill(UCRect(200, 300, 210, 310), 0, 0xFF000000u);
  second->Select(1);
  locked->Select(1);
  locked->Lock(1);
  // Reads a layer's painted extent as a UCRect, so that S can print it when a comparison fails.
  auto extent = [](QVLayer *l) {
    RECT e{};
    l->GetExtentRect(e);
    return UCRect(e.left, e.top, e.right, e.bottom);
  };
  CCommandToolLayerMoveData move;
  move.position = UCPointD(25.4, 50.8);  // 600 and 1200 pixels
  EXPECT_EQ(COMMAND_DONE, p.Replay(45405, &move));
  // The joint bounds of the two movable layers started at (100, 120).
  EXPECT_EQ(S(UCRect(600, 1280, 650, 1330)), S(extent(p.ink)));
  EXPECT_EQ(S(UCRect(800, 1200, 820, 1480)), S(extent(second)));
  EXPECT_EQ(S(UCRect(200, 300, 210, 310)), S(extent(locked)));
  EXPECT_EQ(1, p.History().GetCount());
  // Both layers moved within a single history step, so one Undo is enough. The Redo puts them back
  // at the moved place, where the relative move below starts.
  p.History().Undo(p.window.GetPageView(), 0);
  EXPECT_EQ(S(UCRect(100, 200, 150, 250)), S(extent(p.ink)));
  p.History().Redo(p.window.GetPageView(), 0);

  move.relative = 1;
  // As an offset, -25.4 mm is -600 pixels, so ink's left edge goes from 600 to 0 and the second
  // layer's from 800 to 200.
  move.position = UCPointD(-25.4, 0);
  EXPECT_EQ(COMMAND_DONE, p.Replay(45405, &move));
  EXPECT_EQ(S(UCRect(0, 1280, 50, 1330)), S(extent(p.ink)));
  EXPECT_EQ(S(UCRect(200, 1200, 220, 1480)), S(extent(second)));

  // Nothing movable: no step.
  p.ink->Select(0);
  second->Select(0);
  const int steps = p.History().GetCount();
  EXPECT_EQ(COMMAND_DONE, p.Replay(45405, &move));
  EXPECT_EQ(steps, p.History().GetCount());
}

}  // namespace

}  // namespace toolreplaycommands_test
