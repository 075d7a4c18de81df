/*
 * Checks which layers a page view puts into its display list, in what order, and with what render
 * opacity and colours. The tests build a page, add layers with a folder's members before the
 * folder itself, set view or layer options and then build the list. Build turns that list into a
 * plain vector and IndexIn looks a layer up in it, so a missing layer reads as -1 and a higher one
 * has a larger index. Render values are read from the layers after a build, and that order has to
 * stay. Some tests read the lists the view keeps itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/view/testsupport/pageviewtest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"

namespace {

// The pointers are copied out because the array lives only for this call. The layers stay with the
// page, so the result is good as long as t is.
std::vector<QVLayer *> Build(TestPage &t, int flag) {
  QVLayerArray d(0);
  t.view.BuildDisplayLayerArray(d, t.Layers(), flag);
  std::vector<QVLayer *> out;
  for (int i = 0; i < d.GetCount(); ++i) out.push_back(d.GetLayer(i));
  return out;
}

int IndexIn(const std::vector<QVLayer *> &list, const QVLayer *l) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == l) return static_cast<int>(i);
  return -1;
}

// The layers gone and hiddenMember keep their default opacity and visibility, so it is the folder
// that removes them, once by opacity 0 and once by visibility 0. The layer clear goes by its own
// opacity.
TEST(PageViewDisplay, OpacityZeroAndHiddenFoldersHideWhatTheyHold) {
  TestPage t;
  QVLayer *bare = t.Add(QVKIND_RASTER_V3);
  QVLayer *half = t.Add(QVKIND_RASTER_V3, -1, 1);
  QVLayer *folder = t.Add(QVKIND_FOLDER);
  QVLayer *clear = t.Add(QVKIND_RASTER_V3);
  QVLayer *gone = t.Add(QVKIND_RASTER_V3, -1, 1);
  QVLayer *zeroFolder = t.Add(QVKIND_FOLDER);
  QVLayer *hiddenMember = t.Add(QVKIND_RASTER_V3, -1, 1);
  QVLayer *hidden = t.Add(QVKIND_FOLDER);
  dynamic_cast<QVFolderLayer *>(folder)->SetOpen(1);
  folder->SetTransparency(128);
  half->SetTransparency(128);
  clear->SetTransparency(0);
  zeroFolder->SetTransparency(0);
  hidden->SetVisibility(0);
  t.Layers().SetCurrentLayer(bare, 0, 1);

  const std::vector<QVLayer *> d = Build(t, 0);
  for (QVLayer *l : {clear, gone, zeroFolder, hidden, hiddenMember}) EXPECT_EQ(IndexIn(d, l), -1);
  ASSERT_GE(IndexIn(d, half), 0);
  // Opacities multiply on a scale where 256 is full: 128 * 128 / 256 = 64.
  EXPECT_EQ(half->GetRenderTransparency(), 64);
  EXPECT_EQ(folder->GetRenderTransparency(), 128);
  EXPECT_LT(IndexIn(d, bare), IndexIn(d, half));
  EXPECT_LT(IndexIn(d, half), IndexIn(d, folder));
  EXPECT_EQ(half->IsInRender(), 1);
}

// Visibility 0 does not take either layer out. The crop marks follow EnableDimension, which has no
// effect on the grid.
TEST(PageViewDisplay, CropMarksAndGridShowWhileInvisible) {
  TestPage t;
  QVLayer *grid = t.Layers().GetTypeLayer(QVKIND_GRID, 0);
  QVLayer *crop = t.Layers().GetTypeLayer(QVKIND_TOMBOW, 0);
  ASSERT_TRUE(grid && crop);
  grid->SetVisibility(0);
  crop->SetVisibility(0);
  t.page->GetPageInfo()->EnableDimension(1);
  std::vector<QVLayer *> d = Build(t, 0);
  EXPECT_GE(IndexIn(d, grid), 0);
  EXPECT_GE(IndexIn(d, crop), 0);
  t.page->GetPageInfo()->EnableDimension(0);
  d = Build(t, 0);
  EXPECT_GE(IndexIn(d, grid), 0);
  EXPECT_EQ(IndexIn(d, crop), -1);
}

// A target folder holding one layer, a layer outside it and a common layer.
struct TargetPage : TestPage {
  QVLayer *member, *target, *other, *common;
  TargetPage() {
    member = Add(QVKIND_RASTER_V3, -1, 1);
    target = Add(QVKIND_FOLDER);
    other = Add(QVKIND_RASTER_V3);
    common = Add(QVKIND_RASTER_V3);
    common->SetCommonLayer(1);
    view.SetTargetLayer(target);
  }
};

TEST(PageViewDisplay, LayersOutsideTheTargetAreDimmedOrHidden) {
  TargetPage t;
  EXPECT_EQ(t.Layers().GetCurrentLayer(), t.member);
  EXPECT_EQ(t.view.IsShowOutside(), 0);
  std::vector<QVLayer *> d = Build(t, 0);
  ASSERT_GE(IndexIn(d, t.other), 0);
  // 128 is the dimming in force before SetOtherLayerAlpha is called.
  EXPECT_EQ(t.other->GetRenderTransparency(), 128);
  EXPECT_EQ(t.common->GetRenderTransparency(), 256);
  EXPECT_EQ(t.member->GetRenderTransparency(), 256);

  d = Build(t, 1);  // the current-layer list hides the others always
  EXPECT_EQ(IndexIn(d, t.other), -1);
  EXPECT_GE(IndexIn(d, t.common), 0);
  EXPECT_GE(IndexIn(d, t.member), 0);

  t.view.SetShowOtherLayer(0);
  d = Build(t, 0);
  EXPECT_EQ(IndexIn(d, t.other), -1);
  EXPECT_GE(IndexIn(d, t.common), 0);
  EXPECT_EQ(t.common->GetRenderTransparency(), 256);

  t.view.SetShowOtherLayer(1);
  t.view.SetOtherLayerAlpha(64);
  d = Build(t, 0);
  EXPECT_EQ(t.other->GetRenderTransparency(), 64);
  // The navigator shows the whole page.
  t.view.SetNavigator(1);
  // Flag 1 and a cleared SetShowOtherLayer each dropped this layer above, so finding it now shows
  // that the navigator setting overrides both.
  t.view.SetShowOtherLayer(0);
  d = Build(t, 1);
  EXPECT_GE(IndexIn(d, t.other), 0);
}

TEST(PageViewDisplay, PageInformationTextsGoOnTopByTheirOptions) {
  TestPage t;
  QVLayer *base = t.Add(QVKIND_RASTER_V3);
  // Each text goes in at base's current index, directly below base and above the texts added
  // before it. From the bottom the page then holds nombre, number, title, base.
  auto text = [&](uint32_t attribute) {
    QVLayer *l = t.Add(QVKIND_TEXT, t.Layers().GetIndex(base));
    l->SetLayerCategory(QVCATEGORY_TEMPLATE);
    l->SetTextAttribute(attribute);
    return l;
  };
  QVLayer *nombre = text(2);
  QVLayer *number = text(7);
  QVLayer *title = text(5);  // the topmost of the three below base
  // The tail runs from the bottom up and reverses the page's order: nombre is lowest in the page
  // and topmost in the list. An option set to 0 removes one text and leaves the order of the
  // others alone.
  struct Case {
    int story, page, nom;
    std::vector<QVLayer *> tail;
  } cases[] = {
      {1, 1, 1, {title, number, nombre}},
      {0, 1, 1, {number, nombre}},
      {1, 0, 1, {title, nombre}},
      {1, 1, 0, {title, number}},
  };
  for (const Case &c : cases) {
    t.view.SetShowStoryName(c.story);
    t.view.SetShowPageNumber(c.page);
    t.view.SetShowNombre(c.nom);
    const std::vector<QVLayer *> d = Build(t, 0);
    // Stops here if the list is too short, as the iterator arithmetic below would reach in front
    // of its beginning.
    ASSERT_GE(d.size(), c.tail.size() + 1);
    EXPECT_EQ(std::vector<QVLayer *>(d.end() - static_cast<long>(c.tail.size()), d.end()), c.tail)
        << c.story << c.page << c.nom;
    EXPECT_EQ(d[d.size() - c.tail.size() - 1], base);
  }
}

TEST(PageViewDisplay, FloatCopiesAndThePreviewLieDirectlyAboveTheirLayers) {
  TestPage t;
  QVLayer *moved = t.Add(QVKIND_RASTER_V3);
  QVLayer *current = t.Add(QVKIND_RASTER_V3, -1, 1);
  dynamic_cast<QVFolderLayer *>(t.Add(QVKIND_FOLDER))->SetOpen(1);
  moved->SetTransparency(200);
  t.Layers().SetCurrentLayer(current, 0, 1);
  std::unique_ptr<QVLayer> copy(QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, t.page, 0));
  UCTArray<int32_t> ids;
  UCTArray<QVLayer *> copies;
  ids.Add(moved->GetLayerID());
  copies.Add(copy.get());
  t.handler->SetFloatMoveLayers(ids, copies);
  // The test does not free this layer. After DeletePreviewLayer the pointer is only compared, not
  // dereferenced.
  QVLayer *preview = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, t.page, 0);
  t.view.SetPreviewLayer(preview);
  EXPECT_EQ(t.view.GetPreviewLayer(), preview);

  ASSERT_TRUE(t.view.GetDisplayLayers() && t.view.GetCurrentDisplayLayers());
  QVLayerArray &d = *t.view.GetDisplayLayers();
  EXPECT_EQ(d.GetIndex(copy.get()), d.GetIndex(moved) + 1);
  EXPECT_EQ(copy->GetTransparency(), 200);
  EXPECT_EQ(d.GetIndex(preview), d.GetIndex(current) + 1);
  EXPECT_EQ(preview->GetPaletteIndent(), 1);
  EXPECT_EQ(d.GetCurrentLayer(), current);

  EXPECT_EQ(t.view.DeletePreviewLayer(), t.handler);
  EXPECT_EQ(t.view.GetPreviewLayer(), nullptr);
  EXPECT_EQ(t.view.GetDisplayLayers()->GetIndex(preview), -1);
  // Empties the handler's lists while copy is alive. Locals are destroyed in reverse order, so
  // copy goes before t.
  t.handler->SetFloatMoveLayers(UCTArray<int32_t>(), UCTArray<QVLayer *>());
}

TEST(PageViewDisplay, ClosedFolderShownByItsPreviewAndRulerByItsFolder) {
  TestPage t;
  QVLayer *member = t.Add(QVKIND_RASTER_V3, -1, 1);
  QVLayer *folder = t.Add(QVKIND_FOLDER);
  auto *f = dynamic_cast<QVFolderLayer *>(folder);
  // With its preview in use, a closed folder stands in the list alone; opening it brings the
  // member back.
  f->SetUsePreview(1);
  f->SetOpen(0);
  std::vector<QVLayer *> d = Build(t, 0);
  EXPECT_GE(IndexIn(d, folder), 0);
  EXPECT_EQ(IndexIn(d, member), -1);
  f->SetOpen(1);
  d = Build(t, 0);
  EXPECT_GE(IndexIn(d, member), 0);

  QVLayer *holder = t.Add(QVKIND_VECTOR_V4);
  holder->SetTransparency(128);
  holder->SetMainColor(0x123456);
  holder->SetSubColor(0x654321);
  holder->Colorize(1);
  QVLayer *ruler = holder->CreateLowerRuler(QVKIND_RULER);
  ASSERT_TRUE(ruler);
  t.page->InsertLayer(ruler, t.Layers().GetIndex(holder), 0);
  ruler->SetTransparency(0);  // a ruler takes its folder's opacity, not its own
  d = Build(t, 0);
  ASSERT_GE(IndexIn(d, ruler), 0);
  EXPECT_EQ(ruler->GetRenderTransparency(), 128);
  EXPECT_EQ(ruler->GetRenderMainColor(), 0x123456u);
  EXPECT_EQ(ruler->GetRenderSubColor(), 0x654321u);
  EXPECT_EQ(ruler->GetRenderColorize(), 1);

  // Lists own nothing: a layer taken out of the page is gone from the next build.
  t.page->DeleteLayer(ruler, 0);
  // DeleteLayer takes the ruler out of the page without freeing it, so the test becomes its owner
  // here.
  std::unique_ptr<QVLayer> taken(ruler);
  t.view.RebuildLayerArray();
  for (int i = 0; i < t.view.GetDisplayLayers()->GetCount(); ++i)
    EXPECT_NE(t.view.GetDisplayLayers()->GetLayer(i)->GetLayerType(), uint32_t{QVKIND_RULER});
}

}  // namespace
