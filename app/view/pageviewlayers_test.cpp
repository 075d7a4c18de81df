/*
 * Checks how a page view sorts layers into rendered and overlay ones, which display rectangle it
 * reports, which frame a point picks, how it keeps the selection status and whose print settings
 * it uses. Most tests build a TestPage, which brings a page, a handler and a view bound to them,
 * call the view directly and read back layer flags, the status keeper or the settings. A pick
 * reports its result twice, as the returned layer and as highlight flags on the layers. Cases of
 * one test share the page, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/tools/tool.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvruler.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace {

// The layer is made for the page but not put into its layer array, so the tests free it themselves
// or hold it in a unique_ptr.
QVLayer *Make(uint32_t kind, QVPageDocument *page) { return QVLayer::CreateLayer(kind, 0, page, 0); }

TEST(PageViewLayers, RenderAndOverlayAnswersByKindAndClass) {
  TestPage t;
  TestPageView &v = t.view;
  struct Case {
    const char *what;
    // A function rather than a layer, so that the layer is made just before its checks and freed
    // by the loop's unique_ptr after them.
    std::function<QVLayer *()> make;
    // The first two are the answers with the text and frame areas switched on, the third is the
    // overlay answer with both switched off.
    int render, overlay, overlayWithoutAreas;
  };
  const Case cases[] = {
      {"raster", [&] { return Make(QVKIND_RASTER_V3, t.page); }, 1, 0, 0},
      {"raster with a frame area",
       [&] {
         auto *l = dynamic_cast<QVBitmapLayer *>(Make(QVKIND_RASTER_V3, t.page));
         // The frame area is what turns a raster into an overlay layer as well, and unlike text it
         // stays one with the area switches off.
         l->SetFrameArea(UCRect(0, 0, 5, 5));
         return l;
       },
       1, 1, 1},
      {"text", [&] { return Make(QVKIND_TEXT, t.page); }, 1, 1, 0},
      {"text group", [] { return new QVTextGroupLayer; }, 1, 1, 0},
      {"frame group", [&] { return Make(QVKIND_FRAME_GROUP, t.page); }, 1, 1, 0},
      {"balloon", [] { return new QVTextFrameV4Layer; }, 1, 1, 1},
      {"ruler", [&] { return Make(QVKIND_RULER, t.page); }, 0, 1, 1},
      {"folder", [&] { return Make(QVKIND_FOLDER, t.page); }, 1, 1, 1},
      {"guide", [&] { return Make(QVKIND_GUIDE, t.page); }, 0, 1, 1},
      {"grid", [&] { return Make(QVKIND_GRID, t.page); }, 0, 1, 1},
      {"crop marks", [&] { return Make(QVKIND_TOMBOW, t.page); }, 0, 1, 1},
      {"template", [&] { return Make(QVKIND_TEMPLATE, t.page); }, 1, 0, 0},
      {"selection", [&] { return Make(QVKIND_SELECT_AREA, t.page); }, 1, 0, 0},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QVLayer> l(c.make());
    ASSERT_TRUE(l) << c.what;
    // Set again for each case, because the pass before left both switches off.
    v.SetTextArea(1);
    v.SetFrameArea(1);
    EXPECT_EQ(v.IsRenderLayer(l.get()), c.render) << c.what;
    EXPECT_EQ(v.IsOverlayLayer(l.get()), c.overlay) << c.what;
    v.SetTextArea(0);
    v.SetFrameArea(0);
    EXPECT_EQ(v.IsOverlayLayer(l.get()), c.overlayWithoutAreas) << c.what;
  }
  // A null layer belongs to neither group.
  EXPECT_EQ(v.IsRenderLayer(nullptr), 0);
  EXPECT_EQ(v.IsOverlayLayer(nullptr), 0);
}

TEST(PageViewLayers, BitmapFolderIsAnOverlayLayerOnlyWithRulers) {
  TestPage t;
  QVLayer *folder = t.Add(QVKIND_VECTOR_V4);
  ASSERT_EQ(folder->IsBitmapFolderLayer(), 1);
  auto *ruler = dynamic_cast<QVRulerLayer *>(folder->CreateLowerRuler(QVKIND_RULER));
  ASSERT_TRUE(ruler);
  // Inserted at the folder's own index, after which the layer has to count as a ruler inside a
  // layer; both answers below rest on that.
  t.page->InsertLayer(ruler, t.Layers().GetIndex(folder), 0);
  ASSERT_EQ(ruler->IsRulerInLayer(), 1);
  EXPECT_EQ(t.view.IsOverlayLayer(folder), 0);
  // The ruler layer alone is not enough: the folder becomes an overlay layer only when that layer
  // holds an object.
  ruler->AddRulerObject(new QVRulerObject(2));
  EXPECT_EQ(t.view.IsOverlayLayer(folder), 1);
}

TEST(PageViewLayers, DisplayRectByKind) {
  TestPage t;
  CPageView &v = t.view;
  UCRect r;
  QVLayer *text = Make(QVKIND_TEXT, t.page);
  text->SetWidth(20);
  text->SetHeight(10);
  text->SetResolution(300);
  // The size is scaled from the layer's resolution to the page's: 20 x 10 at 300 becomes 40 x 20
  // at 600. The frame group below is at 600 already and comes back unscaled.
  EXPECT_EQ(v.GetLayerDisplayRect(r, text), UCRect(0, 0, 40, 20));
  delete text;
  std::unique_ptr<QVLayer> group(Make(QVKIND_FRAME_GROUP, t.page));
  group->SetResolution(600);
  dynamic_cast<QVBitmapLayer *>(group.get())->SetFrameArea(UCRect(1, 2, 3, 4));
  EXPECT_EQ(v.GetLayerDisplayRect(r, group.get()), UCRect(1, 2, 3, 4));
  std::unique_ptr<QVLayer> ruler(Make(QVKIND_RULER, t.page));
  // A ruler layer without objects has nothing to show, so the rectangle is empty.
  EXPECT_TRUE(v.GetLayerDisplayRect(r, ruler.get()).IsRectEmpty());
  // A balloon's display covers its frame image beyond the outline's own extent.
  QVTextFrameV4Layer balloon;
  balloon.SetPageDocument(t.page);
  balloon.Create("balloon", 1, 0);
  QVRulerObject *box = QVRuler::CreateRulerObject(0);
  // Ruler vertices are stored in sixteenths of a page pixel, so the corner (200, 160) becomes
  // (3200, 2560).
  for (const UCPointD &p : {UCPointD(100, 100), UCPointD(200, 100), UCPointD(200, 160), UCPointD(100, 160)})
    box->AddVertex(UCPointD(p.x * 16, p.y * 16));
  box->SetClosed(1);
  box->SetLineWidth(UCLength(4, 0, 600));
  box->SetDrawMode(3);
  balloon.AddRulerObject(box);
  // Comes after the outline, line width and draw mode are set, so that the frame image is made
  // from the finished object.
  balloon.RefreshRulerImage();
  const UCRect shown = v.GetLayerDisplayRect(r, &balloon);
  // The outline spans 100 to 200 across and 100 to 160 down; the rectangle has to reach past it on
  // the left and at the bottom.
  EXPECT_LT(shown.left, 100);
  EXPECT_GT(shown.bottom, 160);
  QVLayer *raster = t.Add(QVKIND_RASTER_V3);
  raster->SetExtentBlock(UCRect(0, 0, 256, 256));
  EXPECT_EQ(v.GetLayerDisplayRect(r, raster), UCRect(0, 0, 256, 256));
}

// A spread of 600 x 400 with its crop marks and two frame folders: A with a closed panel over
// (100, 100)-(200, 200) inside its area (50, 50)-(250, 250); B without closed panels over
// (300, 50)-(500, 250).
struct FramePage : TestPage {
  // The crop mark layer is looked up, not added, so it depends on what TestPage sets up; a and b
  // are added here.
  QVLayer *crop, *a, *b;
  FramePage() : TestPage(600, 400, 0) {
    crop = Layers().GetTypeLayer(QVKIND_TOMBOW, 0);
    a = Frame(UCRect(50, 50, 250, 250), 1);
    b = Frame(UCRect(300, 50, 500, 250), 0);
  }
  QVLayer *Frame(const UCRect &area, int closedPanel) {
    QVLayer *l = Add(QVKIND_FRAME_FOLDER);
    auto *frame = dynamic_cast<QVFrameFolderLayer *>(l);
    frame->SetResolution(600);
    frame->SetFrameArea(area);
    // The panel's vertices are in sixteenths of a pixel: 1600 is page position 100 and 3200 is
    // 200.
    if (closedPanel)
      frame->AddRulerObject2(qvPanel({{1600, 1600}, {3200, 1600}, {3200, 3200}, {1600, 3200}}, 1, 16));
    // Both folders get this open line, 0 to 9600 sixteenths or 0 to 600 pixels. So b does have a
    // ruler, and what sets it apart from a is only that none of its rulers is closed.
    frame->AddRulerObject2(qvPanel({{0, 0}, {9600, 0}}, 0, 16));
    return l;
  }
};

// The flags tell how the pick was made: 1 on a folder hit through its closed panel, 16 on a folder
// hit through its bare area, and 16 on the crop marks when no folder is hit. With noHighlight the
// same layer is returned and the flags are 0.
TEST(PageViewLayers, PickFrameFindsClosedRulersFirstThenBareAreas) {
  FramePage t;
  ASSERT_TRUE(t.crop);
  struct Case {
    int x, y, noHighlight;
    int found;  // 0 none, 1 a, 2 b
    uint32_t markA, markB, markCrop;
  } cases[] = {
      {150, 150, 0, 1, 1, 0, 0},   // inside a's closed panel
      {60, 60, 0, 0, 0, 0, 16},    // a's area, outside its panel: a has closed panels, so none
      {400, 100, 0, 2, 0, 16, 0},  // b's area, b has no closed panel: the second pass
      {400, 100, 1, 2, 0, 0, 0},
      {580, 390, 0, 0, 0, 0, 16},
      {580, 390, 1, 0, 0, 0, 0},
  };
  // The picks follow one another on one page, so each also shows that the marks of the one before
  // are gone: (60, 60) must find a back at 0 after (150, 150) set it to 1.
  for (const Case &c : cases) {
    QVLayer *want = c.found == 1 ? t.a : c.found == 2 ? t.b : nullptr;
    EXPECT_EQ(t.view.PickFrameAt(UCPoint(c.x, c.y), nullptr, c.noHighlight), want) << c.x << "," << c.y;
    EXPECT_EQ(t.a->GetHighlightFlags(), c.markA) << c.x;
    EXPECT_EQ(t.b->GetHighlightFlags(), c.markB) << c.x;
    EXPECT_EQ(t.crop->GetHighlightFlags(), c.markCrop) << c.x;
  }
  // An invisible frame is found by its area even with closed panels.
  dynamic_cast<QVFrameFolderLayer *>(t.a)->SetInvisibleFrame(1);
  // The table above found nothing at this point. Now the area counts, and a carries the area mark
  // 16 instead of the panel mark 1.
  EXPECT_EQ(t.view.PickFrameAt(UCPoint(60, 60), nullptr, 0), t.a);
  EXPECT_EQ(t.a->GetHighlightFlags(), 16u);
  EXPECT_GT(t.view.updates, 0);
}

TEST(PageViewLayers, PickFrameMarksThePageForPageWideMaterials) {
  FramePage t;
  MaterialTree tree;
  tree.Material("page", MATERIAL_KIND_PAGE, "Page", "page.qpg");
  tree.Material("ruler", MATERIAL_KIND_LAYER, "Ruler", "r.qrl", QVKIND_RULER);
  tree.Material("raster", MATERIAL_KIND_LAYER, "Raster", "r.qra", QVKIND_RASTER_V3);
  tree.Material("other", MATERIAL_KIND_PAGE_FILE, "Other", "o.qpg");
  CBrowseItem page(tree.Path("page")), ruler(tree.Path("ruler")), raster(tree.Path("raster")),
      other(tree.Path("other"));
  struct Case {
    CBrowseItem *item;
    int x, noHighlight;
    // For a page item the crop marks get 16 plus a number for the half of the spread: x = 100 of
    // 600 gives 17 and x = 500 gives 18. A ruler item gives a plain 16, while a raster item picks
    // a frame and leaves the crop marks at 0.
    uint32_t crop;
    QVLayer *want;
  } cases[] = {
      {&page, 100, 0, 17, nullptr}, {&page, 500, 0, 18, nullptr}, {&page, 500, 1, 0, nullptr},
      {&ruler, 500, 0, 16, nullptr}, {&raster, 150, 0, 0, t.a},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(t.view.PickFrameAt(UCPoint(c.x, 150), c.item, c.noHighlight), c.want) << c.x;
    EXPECT_EQ(t.crop->GetHighlightFlags(), c.crop) << c.x;
  }
  // None of the picks above leaves 99, so finding it afterwards shows that the flags were not even
  // cleared.
  t.crop->SetHighlightFlags(99);
  EXPECT_EQ(t.view.PickFrameAt(UCPoint(150, 150), &other, 0), nullptr);
  EXPECT_EQ(t.crop->GetHighlightFlags(), 99u);  // nothing marked

  // With this structure the halves no longer count: x = 500 gives 16 where it gave 18 before.
  t.page->GetPageInfo()->SetStructure(1, 0);
  EXPECT_EQ(t.view.PickFrameAt(UCPoint(500, 150), &page, 0), nullptr);
  EXPECT_EQ(t.crop->GetHighlightFlags(), 16u);
  // A target layer wins over the point: (150, 150) lies in a's closed panel, yet b is returned.
  t.view.SetTargetLayer(t.b);
  EXPECT_EQ(t.view.PickFrameAt(UCPoint(150, 150), nullptr, 0), t.b);
  EXPECT_EQ(t.crop->GetHighlightFlags(), 16u);
}

TEST(PageViewLayers, SelectedRunAndKeptStatus) {
  TestPage t;
  QVLayer *l1 = t.Add(QVKIND_RASTER_V3);
  QVLayer *l2 = t.Add(QVKIND_RASTER_V3);
  QVLayer *l3 = t.Add(QVKIND_RASTER_V3);
  QVLayerArray &a = t.Layers();
  l1->Select(1);
  l2->Select(1);
  // From l1 the run reaches l2, the last selected layer. Started at l3, which is not selected, it
  // ends where it began.
  EXPECT_EQ(CPageView::FindSelectedRunEnd(&a, l1, a.GetIndex(l1)), a.GetIndex(l2));
  EXPECT_EQ(CPageView::FindSelectedRunEnd(&a, l1, a.GetIndex(l3)), a.GetIndex(l3));
  EXPECT_EQ(CPageView::FindSelectedRunEnd(&a, a.GetLayer(0), 0), 0);  // the grid is another category

  CPageView &v = t.view;
  // One entry is kept for each layer of the page. Although l1 and l2 are the selected ones, the
  // kept status names l3 alone as selected and current.
  const int count = v.KeepLayerStatus(l3);
  EXPECT_EQ(count, a.GetCount());
  QVStatusKeeper &keeper = v.GetStatusKeeper();
  for (int i = 0; i < keeper.GetCount(); ++i) {
    const _LAYERSTATUS *s = keeper.GetAtDirect(i);
    const int mine = s->layerId == l3->GetLayerID();
    EXPECT_EQ(s->selected, mine) << i;
    EXPECT_EQ(s->isCurrent, mine) << i;
  }
  // In an editing mode the kept selection stays and is only marked again.
  t.handler->SetEditMode(1);
  // Makes the page one layer longer than the kept status, so the unchanged count below proves that
  // nothing was gathered anew.
  t.Add(QVKIND_RASTER_V3);
  EXPECT_EQ(v.KeepLayerStatus(l1), count);
  for (int i = 0; i < keeper.GetCount(); ++i)
    EXPECT_EQ(keeper.GetAtDirect(i)->selected, keeper.GetAtDirect(i)->layerId == l1->GetLayerID()) << i;
  // Without a layer the answer follows the mode: 1 while an editing mode is on, 0 outside it.
  EXPECT_EQ(v.KeepLayerStatus(nullptr), 1);
  t.handler->SetEditMode(0);
  EXPECT_EQ(v.KeepLayerStatus(nullptr), 0);
}

TEST(PageViewLayers, CoreHearsOfToolsThatChangeItsDrawing) {
  TestPageView v;
  // The calls below form one sequence, since an answer depends on the tool set before: the same
  // tool twice gives 0 the second time, and the pen gives 1 because the object selection is left.
  CTool select(QVTOOL_SELECT_OBJECT, 0), pen(0x50454E20u, 0), move(QVTOOL_MOVE_LAYER, 0);
  EXPECT_EQ(v.SyncCoreTool(&select), 1);
  EXPECT_EQ(v.GetCurrentTool(), QVTOOL_SELECT_OBJECT);
  EXPECT_EQ(v.SyncCoreTool(&select), 0);
  EXPECT_EQ(v.SyncCoreTool(&pen), 1);  // leaving the object selection
  EXPECT_EQ(v.SyncCoreTool(&move), 1);
  EXPECT_EQ(v.SyncCoreTool(nullptr), 0);
}

TEST(PageViewLayers, APanelsWindowPrintsWithThePanelsOwnSettingsAndLeavesThePagesAlone) {
  TestPage t;
  QVPrintSettings page, panel, out;
  page.InitStruct();
  page.m_paperWidth = 1000;
  panel.InitStruct();
  panel.m_paperWidth = 2000;
  t.page->SetPrintSettings(page);
  auto *frame = static_cast<QVFrameFolderLayer *>(t.Add(QVKIND_FRAME_FOLDER));
  t.view.SetTargetLayer(frame);
  ASSERT_EQ(t.view.GetPrintSettings(out), 1) << "a panel with none of its own prints with the page's";
  EXPECT_EQ(out.m_paperWidth, 1000);

  // Null means here that the panel took the settings; the page is returned when its own were
  // changed, as happens below without a target.
  EXPECT_EQ(t.view.SetPrintSettings(panel), nullptr);
  EXPECT_EQ(frame->IsRegistPrintSettings(), 1);
  ASSERT_EQ(t.view.GetPrintSettings(out), 1);
  EXPECT_EQ(out.m_paperWidth, 2000);
  ASSERT_EQ(t.page->GetPrintSettings(out), 1);
  EXPECT_EQ(out.m_paperWidth, 1000) << "the page keeps its own";

  t.view.SetTargetLayer(nullptr);
  ASSERT_EQ(t.view.GetPrintSettings(out), 1);
  EXPECT_EQ(out.m_paperWidth, 1000);
  EXPECT_EQ(t.view.SetPrintSettings(panel), t.page);
  ASSERT_EQ(t.page->GetPrintSettings(out), 1);
  EXPECT_EQ(out.m_paperWidth, 2000);

  // A view without a page also answers null to SetPrintSettings, so null alone does not prove that
  // settings were stored.
  TestPageView unbound;
  EXPECT_EQ(unbound.GetPrintSettings(out), 0);
  EXPECT_EQ(unbound.SetPrintSettings(out), nullptr);
}

TEST(PageViewLayers, APageWithoutSettingsHasNoneToPrintWith) {
  TestPage t;
  QVPrintSettings s;
  s.InitStruct();
  // Neither the new panel nor the page has been given settings, so the fallback from panel to page
  // ends in 0.
  t.view.SetTargetLayer(t.Add(QVKIND_FRAME_FOLDER));
  EXPECT_EQ(t.view.GetPrintSettings(s), 0);
}

}  // namespace
