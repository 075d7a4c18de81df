/*
 * Checks where a new layer lands in a page's layer stack and how deeply it is indented. Each test
 * builds a fresh page, makes one layer current, and compares the answer with the index of a known
 * neighbour. The first three tests only ask for a position, so the probe layer stays outside the
 * page and its indent is the second result. The last test really inserts layers, so its steps
 * build on each other and must keep their order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvfolderlayer.h"

namespace {

// Bottom to top after the grid and crop marks: r0, m (in f), f (a folder), v (a bitmap folder) with
// its ruler, ff (a frame folder) with its child c, r1, r2, r3.
struct PlacementPage : TestPage {
  QVLayer *r0, *m, *f, *ruler, *v, *c, *ff, *r1, *r2, *r3;
  PlacementPage() {
    r0 = Add(QVKIND_RASTER_V3);
    m = Add(QVKIND_RASTER_V3, -1, 1);
    f = Add(QVKIND_FOLDER);
    v = Add(QVKIND_VECTOR_V4);
    ruler = v->CreateLowerRuler(QVKIND_RULER);
    // Inserting at v's own index pushes v up one, which leaves the ruler directly below its
    // folder.
    page->InsertLayer(ruler, Layers().GetIndex(v), 0);
    c = Add(QVKIND_RASTER_V3, -1, 1);
    ff = Add(QVKIND_FRAME_FOLDER);
    r1 = Add(QVKIND_RASTER_V3);
    r2 = Add(QVKIND_RASTER_V3);
    r3 = Add(QVKIND_RASTER_V3);
  }
  // Looked up afresh on each call, because every insertion shifts the layers above it.
  int At(QVLayer *l) { return Layers().GetIndex(l); }
  void Current(QVLayer *l) { Layers().SetCurrentLayer(l, 0, 1); }
};

// The caller owns the result. A category of 0 means the layer keeps the one it was created with.
std::unique_ptr<QVLayer> New(uint32_t kind, QVPageDocument *page, uint32_t category = 0) {
  std::unique_ptr<QVLayer> l(QVLayer::CreateLayer(kind, 0, page, 0));
  if (category) l->SetLayerCategory(category);
  return l;
}

TEST(PageViewNewLayer, IndexAndIndentFollowTheCurrentLayer) {
  PlacementPage t;
  ASSERT_EQ(t.ruler->IsRulerInLayer(), 1);
  ASSERT_EQ(t.c->IsFrameChild(), t.ff);
  // A null at stands for an expected result of -1. As an example of the arithmetic, if r0 is at 2
  // then c is at 7 and ff at 8: a raster beside c expects 8 with indent 1, but a frame folder
  // expects 9 with indent 0, outside ff.
  struct Case {
    const char *what;
    QVLayer *current;
    uint32_t kind, category;
    int flag;
    int folderOpen;
    QVLayer *at;  // the result is at's index plus delta
    int delta, indent;
  } cases[] = {
      {"open folder: inside at the top", t.f, QVKIND_RASTER_V3, 0, 0, 1, t.f, 0, 1},
      {"closed folder: above it", t.f, QVKIND_RASTER_V3, 0, 0, 0, t.f, 1, 0},
      {"another category", t.Layers().GetLayer(0), QVKIND_RASTER_V3, 0, 0, 0, nullptr, 0, 0},
      {"frame folder on a frame folder", t.ff, QVKIND_FRAME_FOLDER, 0, 0, 0, t.ff, 1, 0},
      {"frame folder from a frame child", t.c, QVKIND_FRAME_FOLDER, 0, 0, 0, t.ff, 1, 0},
      {"frame child: beside it", t.c, QVKIND_RASTER_V3, 0, 0, 0, t.c, 1, 1},
      {"raster from a folder's ruler: above the folder", t.ruler, QVKIND_RASTER_V3, 0, 0, 0, t.v, 1, 0},
      {"ruler beside a folder's ruler", t.ruler, QVKIND_RULER, 1, 0, 0, t.ruler, 1, 1},
      {"ruler into a bitmap folder", t.v, QVKIND_RULER, 1, 0, 0, t.v, 0, 1},
      {"plain layer", t.r1, QVKIND_RASTER_V3, 0, 0, 0, t.r1, 1, 0},
      {"after the selected run", t.r1, QVKIND_RASTER_V3, 0, 1, 0, t.r3, 0, 0},
  };
  for (const Case &k : cases) {
    // The cases share one page, so the open state is set each time rather than inherited from the
    // previous case.
    dynamic_cast<QVFolderLayer *>(t.f)->SetOpen(k.folderOpen);
    t.Current(k.current);
    // Selected in every case, yet the plain r1 case still expects r1 + 1; only the case with flag
    // 1 expects a different index for the same current layer.
    t.r2->Select(1);
    t.r3->Select(1);
    std::unique_ptr<QVLayer> n = New(k.kind, t.page, k.category);
    // No case expects 7, so a call that left the indent untouched would fail, including the one
    // that returns -1.
    n->SetPaletteIndent(7);
    const int want = k.at ? t.At(k.at) + k.delta : -1;
    EXPECT_EQ(CPageView::CalcNewLayerIndex(&t.view, t.page, n.get(), k.flag, nullptr), want) << k.what;
    EXPECT_EQ(n->GetPaletteIndent(), k.indent) << k.what;
  }
}

TEST(PageViewNewLayer, TargetFolderTakesTheNewLayer) {
  PlacementPage t;
  t.view.SetTargetLayer(t.f);
  // Setting the target also moves the current layer, here to the folder's member.
  EXPECT_EQ(t.Layers().GetCurrentLayer(), t.m);
  // From above the target: into the target at its top.
  t.Current(t.r1);
  std::unique_ptr<QVLayer> n = New(QVKIND_RASTER_V3, t.page);
  // Taking f's index pushes f up, so the new layer ends directly under it, which is the top of its
  // contents.
  EXPECT_EQ(t.view.GetNewLayerIndex(n.get(), 0, nullptr), t.At(t.f));
  EXPECT_EQ(n->GetPaletteIndent(), 1);
  // From below it: at the target's bottom, below its lowest member.
  t.Current(t.r0);
  EXPECT_EQ(t.view.GetNewLayerIndex(n.get(), 0, nullptr), t.At(t.m));
  EXPECT_EQ(n->GetPaletteIndent(), 1);
  // An array given explicitly ignores the target.
  EXPECT_EQ(t.view.GetNewLayerIndex(n.get(), 0, &t.Layers()), t.At(t.r0) + 1);
  // r0 + 1 is also m's index, the same number as with the target, so only the indent shows that
  // the layer stays outside the folder.
  EXPECT_EQ(n->GetPaletteIndent(), 0);
}

TEST(PageViewNewLayer, InsertIntoAFolder) {
  PlacementPage t;
  auto *folder = dynamic_cast<QVFolderLayer *>(t.f);
  folder->SetOpen(0);
  t.Current(t.r1);
  std::unique_ptr<QVLayer> n = New(QVKIND_RASTER_V3, t.page);
  EXPECT_EQ(t.view.CalcInsertIndexIn(n.get(), t.f, 0), t.At(t.f));
  EXPECT_EQ(n->GetPaletteIndent(), 1);
  // The folder was closed above, so asking for an index inside it also opens it.
  EXPECT_EQ(folder->IsOpen(), 1);
  t.Current(t.m);
  EXPECT_EQ(t.view.CalcInsertIndexIn(n.get(), t.f, 0), t.At(t.m) + 1);
  EXPECT_EQ(n->GetPaletteIndent(), 1);
  t.Current(t.c);
  // With no folder given, a current frame child leads out of its frame folder, to the slot above
  // it.
  EXPECT_EQ(t.view.CalcInsertIndexIn(n.get(), nullptr, 0), t.At(t.ff) + 1);
  EXPECT_EQ(n->GetPaletteIndent(), 0);
  std::unique_ptr<QVLayer> sub = New(QVKIND_FOLDER, t.page);
  t.Current(t.f);
  EXPECT_EQ(t.view.CalcInsertIndexIn(sub.get(), nullptr, 0), t.At(t.f) + 1);
  EXPECT_EQ(t.view.CalcInsertIndexIn(n.get(), t.f, 1), t.At(t.f));  // flag 1: the current layer decides
}

TEST(PageViewNewLayer, CreateNewLayerPlacesAndPreparesIt) {
  PlacementPage t;
  t.Current(t.r1);
  const int before = t.page->GetLayerCount();
  PAGEVIEW_NEWLAYER frameLine;
  frameLine.kind = QVKIND_FRAME_LINE;
  frameLine.category = 1;
  frameLine.bitCount = 8;
  frameLine.resolution = 300;
  frameLine.name = "frame";
  QVLayer *n = t.view.CreateNewLayer(frameLine);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetLayerType(), uint32_t{QVKIND_RASTER_V3});
  // The request said 8 and 300; a frame line is expected to override both.
  EXPECT_EQ(n->GetBitCount(), 2);
  EXPECT_DOUBLE_EQ(n->GetResolution(), 600);
  // The index is written back into the request. The line layer ends up in that slot, with the
  // returned raster layer above it.
  EXPECT_EQ(frameLine.index, t.At(t.r1) + 1);
  EXPECT_EQ(t.page->GetCurrentLayer(), n);
  // Its frame lines go below it, shown as a layer of their own.
  ASSERT_EQ(t.page->GetLayerCount(), before + 2);
  EXPECT_EQ(t.Layers().GetLayer(frameLine.index)->GetLayerType(), uint32_t{QVKIND_FRAME_LINE});
  EXPECT_EQ(t.Layers().GetUpperIndentLayer(t.Layers().GetLayer(frameLine.index)), n);
  EXPECT_EQ(n->GetLayerizeRuler(), 1);

  // A bitmap folder gets its ruler below it.
  PAGEVIEW_NEWLAYER vector;
  vector.kind = QVKIND_VECTOR_V4;
  vector.bitCount = 8;
  QVLayer *v = t.view.CreateNewLayer(vector);
  ASSERT_TRUE(v);
  // v's index is read after the call, since inserting its ruler below has already moved it up.
  QVLayer *below = t.Layers().GetLayer(t.At(v) - 1);
  EXPECT_EQ(below->GetLayerType(), uint32_t{QVKIND_RULER});
  EXPECT_EQ(below->GetPaletteIndent(), v->GetPaletteIndent() + 1);

  // A ruler made while a closed bitmap folder is current joins it and turns ruler snapping on.
  t.Current(v);
  // Cleared first, so that the 1 expected further down can only come from creating the ruler.
  v->SetLayerizeRuler(0);
  EXPECT_EQ(t.view.IsSnapRulerLayer(), 0);
  PAGEVIEW_NEWLAYER ruler;
  ruler.kind = QVKIND_RULER;
  ruler.category = 1;
  QVLayer *r = t.view.CreateNewLayer(ruler);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetLayerCategory(), 1u);
  // If v was at 10, the ruler takes 10 and v moves to 11, hence the minus one.
  EXPECT_EQ(ruler.index, t.At(v) - 1);
  EXPECT_EQ(t.Layers().GetLayer(ruler.index), r);
  EXPECT_EQ(r->GetPaletteIndent(), v->GetPaletteIndent() + 1);
  EXPECT_EQ(r->GetMainColor(), QVMain::GetMain()->m_currentRulerColor);
  EXPECT_EQ(v->GetLayerizeRuler(), 1);
  EXPECT_EQ(t.view.IsSnapRulerLayer(), 1);

  PAGEVIEW_NEWLAYER folder;
  folder.kind = QVKIND_FOLDER;
  // No category is filled in for this request, yet the folder is expected to come out with 1.
  QVLayer *f = t.view.CreateNewLayer(folder);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetLayerCategory(), 1u);
}

}  // namespace
