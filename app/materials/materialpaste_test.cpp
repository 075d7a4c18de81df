/*
 * Pastes library materials into a real page document through an edit view and checks what arrives:
 * layer kinds, positions, undo steps and return values. Each test builds a Page, which ties
 * together a material tree, an image plug-in, a document handler, a page and a view. It writes a
 * material folder, opens it as a CBrowseItem and calls ReadLayers or PasteToPage on its info.
 * Results are mostly judged by comparing Kinds() and Steps() taken before and after the paste, so
 * those snapshots have to be taken before PasteToPage runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/materials/browseitem.h"
#include "app/materials/factorymaterials.h"
#include "core/text/qvtextframev4layer.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/ulw/ulmem.h"

namespace materialpaste_test {

// An edit view that makes its window directly as a popup without a parent, so the tests need no
// application frame around it.
class PasteView : public CPageEditView {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestPasteView"; }

 protected:
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP, 0, 0, "paste", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
};

// A 600 dpi page in a handler and an edit view over it, with an image plug-in for ".png".
struct Page {
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  // Freed through Release() in the destructor. The page is handed to the handler by SetDocument,
  // and nothing here deletes it separately.
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  PasteView view;

  explicit Page(int spread = 0) {
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}));
    main->m_fpiManager = &plugins;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(800, 0, 600), UCLength(600, 0, 600));
    page->CreateNewPage(info, 0);
    // Structure 0 makes the page a spread for the side test. It is set before the handler and the
    // view get the page, so they never see the single-page layout.
    if (spread) page->GetPageInfo()->SetStructure(0, 0);
    handler->SetDocument(page);
    const RECT r{0, 0, 400, 300};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
  }
  // The order matters: the view lets go of the handler before it closes, and the handler is
  // released only after that. The plug-in manager pointer is cleared last because plugins is
  // declared after main and so is destroyed before it; main would otherwise keep a dangling
  // pointer.
  ~Page() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
    main->m_fpiManager = nullptr;
  }
  // A copy would release the same handler a second time.
  Page(const Page &) = delete;
  Page &operator=(const Page &) = delete;

  // The layer kinds in array order. Comparing two of these lists shows a layer gained, lost or
  // changed in kind, but not one that only moved or was renamed.
  std::vector<uint32_t> Kinds() const {
    std::vector<uint32_t> out;
    QVLayerArray *layers = page->GetLayerArray();
    for (int i = 0; i < layers->GetCount(); ++i) out.push_back(layers->GetLayer(i)->GetLayerType());
    return out;
  }
  // A material folder holding a page with one frame folder.
  void PageMaterial(const char *folder) {
    tree.Material(folder, MATERIAL_KIND_PAGE, "Frames", "page.qpg");
    // The frame folder is built on a page of its own, so the page under test gains nothing until
    // the paste.
    QVPageDocument source;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(800, 0, 600), UCLength(600, 0, 600));
    source.CreateNewPage(info, 0);
    QVLayer *frame = QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, &source, 0);
    // A fatal assertion ends only this helper, not the test that called it; the tests therefore
    // assert again on what they read from the folder.
    ASSERT_NE(frame, nullptr);
    frame->SetName("Panel");
    source.InsertLayer(frame, -1, 0);
    UCFilePath path = tree.Path(std::string(folder) + "/page.qpg");
    ASSERT_TRUE(source.OnSaveDocument(&path));
  }
  // A handler without an undo manager counts as zero steps, so differences can be taken before the
  // first edit.
  int Steps() const { return handler->GetDoManager() ? handler->GetDoManager()->GetCount() : 0; }
  // A material folder holding a bitmap layer file.
  void BitmapMaterial(const char *folder) {
    tree.Material(folder, MATERIAL_KIND_LAYER, "Ink", "ink.qbt", QVKIND_BITMAP);
    std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 0, page, 0));
    ASSERT_TRUE(layer);
    layer->Create(40, 30, 8, 600, "Ink");
    // Bitmap layer files come from the editions before the raster layer.
    layer->SetSerializeVersion(0x300);
    layer->GetOffscreenImage()->RectFill(UCRect(5, 5, 20, 20), 0, 0);
    UCFilePath path = tree.Path(std::string(folder) + "/ink.qbt");
    ASSERT_TRUE(layer->OnSaveDocument(&path));
  }
};

int Count(const std::vector<uint32_t> &kinds, uint32_t kind) {
  int n = 0;
  for (uint32_t k : kinds) n += k == kind;
  return n;
}

TEST(MaterialPaste, ABitmapLayerFileComesInAsARasterLayerWithItsRulerInOneStep) {
  Page p;
  p.BitmapMaterial("m");
  CBrowseItem item(p.tree.Path("m"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);
  int rulers = 0;
  {
    QVLayerPtrArray read;
    // ReadLayers hands its layers to the caller, who deletes them one by one below. Mode 1 is the
    // converting mode, the one that pasting uses too.
    info->ReadLayers(read, p.page, 1);
    std::vector<uint32_t> kinds;
    for (int i = 0; i < read.GetSize(); ++i) {
      kinds.push_back(read[i]->GetLayerType());
      delete read[i];
    }
    // The lower ruler comes with it when the layer model gives raster layers one.
    std::unique_ptr<QVLayer> probe(QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, p.page, 0));
    // Asks a raster layer whether the model gives it a lower ruler instead of assuming so. The
    // expected list and the later ruler count both follow the answer: one more ruler, or none.
    std::unique_ptr<QVLayer> ruler(probe->CreateLowerRuler(QVKIND_RULER));
    rulers = ruler ? 1 : 0;
    std::vector<uint32_t> expected{QVKIND_RASTER_V3};
    if (ruler) expected.push_back(QVKIND_RULER);
    EXPECT_EQ(kinds, expected);
  }
  const std::vector<uint32_t> before = p.Kinds();
  const int steps = p.Steps();
  EXPECT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(400, 300)), 1);
  const std::vector<uint32_t> after = p.Kinds();
  EXPECT_EQ(Count(after, QVKIND_RASTER_V3), Count(before, QVKIND_RASTER_V3) + 1);
  EXPECT_EQ(Count(after, QVKIND_RULER), Count(before, QVKIND_RULER) + rulers);
  EXPECT_EQ(Count(after, QVKIND_BITMAP), Count(before, QVKIND_BITMAP));
  // The raster layer and its ruler, if there is one, share a single undo step.
  EXPECT_EQ(p.Steps(), steps + 1);

  // Saved and read back, the page holds the raster layer.
  UCFilePath saved = p.tree.Path("saved.qpg");
  ASSERT_EQ(p.handler->Save(saved), 1);
  QVPageDocument reread;
  ASSERT_TRUE(reread.OnOpenDocument(saved));
  int rasters = 0;
  for (int i = 0; i < reread.GetLayerArray()->GetCount(); ++i) {
    QVLayer *l = reread.GetLayerArray()->GetLayer(i);
    // rfind with position 0 is a prefix test: "Ink" and "Ink 2" count, "My Ink" does not. A suffix
    // added to the name on the way in therefore does no harm.
    if (l->GetLayerType() == QVKIND_RASTER_V3 && std::string(l->GetName().GetStr()).rfind("Ink", 0) == 0) ++rasters;
  }
  EXPECT_EQ(rasters, 1);
}

TEST(MaterialPaste, AFailedMemoryTestRaisesErrorEightBeforeAnythingComesIn) {
  Page p;
  p.BitmapMaterial("m");
  CBrowseItem item(p.tree.Path("m"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);
  // The blocks reading the layers takes; the next one is the memory test.
  size_t reading = 0;
  {
    QVLayerPtrArray layers;
    // Only the difference counts, since blocks were already made while the page was built.
    const size_t start = ulGetBlocksMadeForTest();
    info->ReadLayers(layers, p.page, 1);
    reading = ulGetBlocksMadeForTest() - start;
    for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
  }
  const std::vector<uint32_t> before = p.Kinds();
  const int steps = p.Steps();
  // If reading took 12 blocks, 12 requests succeed and the 13th, the memory test, fails. The
  // figure holds only while PasteToPage reads the layers just as the call above did.
  ulSetAllocFailureCountdownForTest(static_cast<int>(reading));
  // Stays 0 when nothing is thrown, so a paste that goes through fails the check for 8.
  int code = 0;
  try {
    info->PasteToPage(&p.view, nullptr, 1, UCPoint(100, 100));
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  // Switched off before the checks, and outside the try, so that it is also reached after the
  // catch and later allocations succeed again.
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(code, 8);
  EXPECT_EQ(p.Kinds(), before);
  EXPECT_EQ(p.Steps(), steps);
}

TEST(MaterialPaste, AnImageWithoutResolutionComesInAtSixHundredDpiCentredAtThePoint) {
  Page p;
  p.tree.Material("img", MATERIAL_KIND_IMAGE, "Picture", "pic.png");
  p.tree.File("img/pic.png");
  CBrowseItem item(p.tree.Path("img"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);
  const int layersBefore = p.page->GetLayerArray()->GetCount();
  EXPECT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(200, 100)), 1);
  ASSERT_GT(p.page->GetLayerArray()->GetCount(), layersBefore);
  QVLayer *added = nullptr;
  for (int i = 0; i < p.page->GetLayerArray()->GetCount(); ++i)
    if (p.page->GetLayerArray()->GetLayer(i)->GetName() == "Picture") added = p.page->GetLayerArray()->GetLayer(i);
  ASSERT_NE(added, nullptr);
  RECT block{};
  added->GetExtentRect(block);
  EXPECT_EQ(block.right - block.left, 60);  // the plug-in's 60 x 40 picture, 1:1 on a 600 dpi page
  // A picture of 60 x 40 centred at (200, 100) spans 170 to 230 across and 80 to 120 down.
  EXPECT_EQ((block.left + block.right) / 2, 200);
  EXPECT_EQ((block.top + block.bottom) / 2, 100);
}

TEST(MaterialPaste, KindsThePageDoesNotTakeAnswerZeroAndEmptyLayerMaterialsDoNothing) {
  Page p;
  p.tree.Material("story", MATERIAL_KIND_STORY, "Story", "s.qst");
  p.tree.Material("links", MATERIAL_KIND_LAYER_SET, "Links", "layer.qlk");
  CBrowseItem story(p.tree.Path("story")), links(p.tree.Path("links"));
  const std::vector<uint32_t> before = p.Kinds();
  // 0 means the page does not take the kind at all; 1 means the kind is taken, even when, as with
  // the empty layer set, there is nothing to add.
  EXPECT_EQ(story.GetMaterialInfo()->PasteToPage(&p.view, nullptr, 1, UCPoint(0, 0)), 0);
  EXPECT_EQ(links.GetMaterialInfo()->PasteToPage(&p.view, nullptr, 1, UCPoint(0, 0)), 1);
  EXPECT_EQ(p.Kinds(), before);
}

TEST(MaterialPaste, APageMaterialBringsItsFrameFoldersAndNothingOverATargetLayer) {
  Page p;
  p.PageMaterial("frames");
  CBrowseItem item(p.tree.Path("frames"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);
  const int frames = Count(p.Kinds(), QVKIND_FRAME_FOLDER);
  const int steps = p.Steps();
  EXPECT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(600, 100)), 1);
  EXPECT_EQ(Count(p.Kinds(), QVKIND_FRAME_FOLDER), frames + 1);
  EXPECT_EQ(p.Steps(), steps + 1);

  QVLayer *target = p.page->GetLayerArray()->GetLayer(0);
  // With a target layer set the paste still answers 1, but the number of frame folders must stay
  // as it was.
  p.view.SetTargetLayer(target);
  EXPECT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(600, 100)), 1);
  EXPECT_EQ(Count(p.Kinds(), QVKIND_FRAME_FOLDER), frames + 1);
  p.view.SetTargetLayer(nullptr);
}

TEST(MaterialPaste, OnASpreadThePageMaterialTakesTheSideUnderTheCursor) {
  Page p(1);
  p.PageMaterial("frames");
  CBrowseItem item(p.tree.Path("frames"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);
  // Taken from the page itself, so the cases follow its size. With a half of 400, x 399 gives
  // offset 0, while 400 and 790 give offset 400.
  const int half = static_cast<int>(p.page->GetPageInfo()->GetWidthAsPixel() / 2);
  ASSERT_GT(half, 0);
  // The left half up to the middle's left, the right half from the middle on.
  struct Case {
    int x, offset;
  } cases[] = {{10, 0}, {half - 1, 0}, {half, half}, {2 * half - 10, half}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(c.x, 50)), 1);
    QVLayerArray *layers = p.page->GetLayerArray();
    // Frame folders pile up on the page from case to case; the last one in the array is taken as
    // the one just pasted.
    QVLayer *added = nullptr;
    for (int i = 0; i < layers->GetCount(); ++i)
      if (layers->GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER) added = layers->GetLayer(i);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetOffset().x, c.offset);
  }
}

TEST(MaterialPaste, AnOlderLayerConvertsInModeOneAndStaysAPlaceholderOtherwise) {
  Page p;
  {
    std::unique_ptr<QVLayer> older(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFFu, p.page, 0));
    ASSERT_TRUE(older);
    older->Create(40, 30, 8, 600, "Lines");
    // Layer files are known by their extension.
    UCString extension;
    older->GetExtension(extension);
    const std::string file = std::string("lines.") + extension.GetStr();
    p.tree.Material("older", MATERIAL_KIND_LAYER, "Lines", file, QVKIND_VECTOR);
    UCFilePath path = p.tree.Path("older/" + file);
    ASSERT_TRUE(older->OnSaveDocument(&path));
  }
  CBrowseItem item(p.tree.Path("older"));
  MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  ASSERT_NE(info, nullptr);

  QVLayerPtrArray converted;
  ASSERT_TRUE(info->ReadLayers(converted, p.page, 1));
  ASSERT_EQ(converted.GetSize(), 1);
  // The kind has to be a new one: neither the old vector kind nor the placeholder.
  EXPECT_NE(converted[0]->GetLayerType(), QVKIND_UNKNOWN);
  EXPECT_NE(converted[0]->GetLayerType(), QVKIND_VECTOR);
  delete converted[0];

  QVLayerPtrArray kept;
  ASSERT_TRUE(info->ReadLayers(kept, p.page, 0));
  ASSERT_EQ(kept.GetSize(), 1);
  // This has to be a fatal assertion, because the static_cast that follows is valid only for a
  // placeholder layer.
  ASSERT_EQ(kept[0]->GetLayerType(), QVKIND_UNKNOWN);
  // It reads the layer it stands for from the material's file.
  EXPECT_NE(static_cast<QVUnknownLayer *>(kept[0])->GetOrgLayer(), nullptr);
  delete kept[0];

  // Pasting reads in mode 1: the page gains the converted layer, no placeholder.
  const int before = static_cast<int>(p.Kinds().size());
  ASSERT_EQ(info->PasteToPage(&p.view, nullptr, 1, UCPoint(100, 100)), 1);
  const std::vector<uint32_t> after = p.Kinds();
  EXPECT_EQ(static_cast<int>(after.size()), before + 1);
  EXPECT_EQ(Count(after, QVKIND_UNKNOWN), 0);
}

// The page's offsets count in finer units than its pixels: each factory balloon still lands with the
// centre of what it draws at the point.
TEST(MaterialPaste, EachFactoryBalloonLandsCentredOnThePoint) {
  Page p;
  // If both resolutions were equal, mixing up offset units and pixels would go unnoticed and the
  // test would prove nothing.
  ASSERT_NE(p.page->GetOffsetResolution(), p.page->GetPageInfo()->GetBaseResolution());
  WriteFactoryBalloons(p.tree.folders.factoryBalloon);
  const UCPoint points[] = {UCPoint(300, 200), UCPoint(700, 550)};
  for (size_t m = 0; m < FactoryBalloons().size(); ++m) {
    const std::string folder = "Settings/Material/balloon/mt000" + std::to_string(m + 1);
    CBrowseItem item(p.tree.Path(folder));
    MATERIALFOLDERINFO *info = item.GetMaterialInfo();
    ASSERT_NE(info, nullptr) << folder;
    // Alternating between two points catches a balloon that always lands in the same place.
    const UCPoint &at = points[m % 2];
    ASSERT_EQ(info->PasteToPage(&p.view, nullptr, 1, at), 1);
    QVLayerArray *layers = p.page->GetLayerArray();
    // The newest balloon is expected at the end of the array; the cast gives null if some other
    // kind of layer is there.
    auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(layers->GetLayer(layers->GetCount() - 1));
    ASSERT_NE(balloon, nullptr) << folder;
    RECT drawn{};
    balloon->GetExtentRect(drawn);
    SCOPED_TRACE(balloon->GetName().GetStr());
    // Halving as a double keeps odd widths exact: 251 to 350 gives 300.5, which is within the one
    // pixel allowed around 300.
    EXPECT_NEAR((drawn.left + drawn.right) / 2.0, at.x, 1);
    EXPECT_NEAR((drawn.top + drawn.bottom) / 2.0, at.y, 1);
    // The outline's own points went with the image it draws.
    RECT outline{};
    balloon->GetExtentRectWithoutTail(outline);
    // If the image had moved without its outline, the outline would stick out on one side of the
    // drawn area.
    EXPECT_LE(drawn.left, outline.left);
    EXPECT_GE(drawn.right, outline.right);
  }
}

}  // namespace materialpaste_test
