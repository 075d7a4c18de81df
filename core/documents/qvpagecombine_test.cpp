/*
 * Checks joining and splitting of pages mostly by way of disk: a test builds a source page, saves
 * it in a temporary folder, runs QVPageCombineWork on the saved path and looks at the layers that
 * arrive. Layers get a name or text of their own, since that is how a copy is found again in the
 * result. A page is 600 pixels wide here, so what belongs to the right half lies 600 pixels
 * further on in the spread. Sources sit in an inner block and are gone before their file is read.
 * The last two tests join pages through a story document and look at its folders too.
 */
#include "core/documents/qvpagecombine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulervanishlayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace fs = std::filesystem;

namespace {

// One inch square at 600 dpi: a spread of two is 1200 pixels wide.
QVPageInfo Inch() { return qvStoryGeometry(25.4, 25.4, 600); }

// The text serves as layer name and as string, so a copy can be found by either. The extent is set
// by hand instead of being measured, which lets a test place a text on a chosen half or outside
// the pages. Attribute 0 is ordinary text, the other values mark texts that belong to the story.
QVStoredTextLayer *AddText(QVPageDocument &page, const char *text, uint32_t attribute, const RECT &extent = {},
                           UCPoint offset = UCPoint(0, 0)) {
  auto *t = dynamic_cast<QVStoredTextLayer *>(qvAddLayer(page, QVKIND_TEXT, 2, text));
  t->SetString(text);
  t->SetTextAttribute(attribute);
  t->SetExtentRect(extent);
  t->SetOffset(offset);
  return t;
}

// The result follows the layer order from the bottom up, not left half before right half, so a
// test that needs the halves in order sorts by offset first. The pointers still belong to the
// page.
std::vector<QVStoredTextLayer *> TextsOf(QVPageDocument &page, const char *text) {
  std::vector<QVStoredTextLayer *> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    auto *t = dynamic_cast<QVStoredTextLayer *>(page.GetLayer(i));
    if (t && t->GetString() == UCString(text)) out.push_back(t);
  }
  return out;
}

// Adds the comparison itself, one for a match and zero otherwise. Layers indented under a folder
// lie in the same flat list, so they are counted too.
int CountKind(QVPageDocument &page, uint32_t kind) {
  int n = 0;
  for (int i = 0; i < page.GetLayerCount(); ++i) n += page.GetLayer(i)->GetLayerType() == kind;
  return n;
}

// Makes the protected static function callable, so the unit conversion can be tested on a layer in
// memory without a page file.
class Exposed : public QVPageCombineWork {
 public:
  using QVPageCombineWork::OffsetVectorLayer;
};

// With no page on either half, the target must still be a usable spread with layers to draw on.
TEST(QVPageCombine, BothPathsNullGiveAnEmptySpread) {
  QVTestMain main;
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), nullptr, nullptr);
  // Bottom to top. Each raster layer has its ruler layer directly beneath it; this is the same
  // order that CreateNewPage gives a page with default layers.
  EXPECT_EQ(qvKinds(target), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW, QVKIND_RULER, QVKIND_RASTER_V3,
                                                    QVKIND_RULER, QVKIND_RASTER_V3}));
  // Structure 0 is the spread. It reports itself as a left page and not as a right one, although
  // it covers both.
  EXPECT_EQ(target.GetPageInfo()->GetStructure(), 0);
  EXPECT_EQ(target.GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(target.GetPageInfo()->IsRightPage(), 0);
  // 25.4 mm at 600 dpi is 600 pixels, and two halves make 1200.
  EXPECT_EQ(target.GetWidthAsPixel(), 1200);
  // Index 5 is the last of the six layers, the upper raster layer, so drawing can start there.
  EXPECT_EQ(target.GetLayerArray()->GetCurrentIndex(), 5);
}

// The same file goes to both halves, so a layer that is carried over must turn up exactly twice,
// the copies differing in position and, for story texts, in attribute.
TEST(QVPageCombine, PageCombinedWithItself) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageDocument source;
    // The 0 asks for no default layers: besides those added below, the source holds just its grid
    // and tombow.
    source.CreateNewPage(Inch(), 0);
    // A raster layer with nothing drawn is left behind, unless a ruler lies below it.
    QVLayer *ruler = qvAddLayer(source, QVKIND_RULER, 8, "ruler", 1);
    QVLayer *kept = qvAddLayer(source, QVKIND_RASTER_V3, 8, "kept");
    ruler->SetLayerCategory(kept->GetLayerCategory());
    // The object gives the ruler layer something to carry, while the raster layer above it stays
    // without a stroke.
    dynamic_cast<QVRulerLayer *>(ruler)->AddRulerObject(new QVRulerObject(1, UCRectD(0, 0, 5, 5)));
    qvAddLayer(source, QVKIND_RASTER_V3, 8, "dropped");
    qvAddLayer(source, QVKIND_VECTOR, 8, "vector");
    AddText(source, "plain", 0, RECT{0, 0, 5, 5}, UCPoint(3, 4));
    AddText(source, "title", 1, RECT{0, 0, 5, 5}, UCPoint(10, 20));
    // This text starts with an attribute from the right-hand range, 5 to 8, so the test also
    // covers lowering it for the left copy: 7 becomes 3 on the left and stays 7 on the right.
    AddText(source, "number", 7, RECT{0, 0, 5, 5}, UCPoint(10, 20));
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    source.OnSaveDocument(nullptr);
  }
  UCFilePath path = dir.PathOf("page.qpg");
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);

  const double r = target.GetOffsetResolution();
  // The expected shift is one page width converted from base resolution to offset resolution: r
  // times 600 pixels over 600 dpi. The cast cuts off a fraction.
  const int dx = static_cast<int>(r * 600 / 600);
  for (const char *name : {"plain", "title", "number"}) {
    auto texts = TextsOf(target, name);
    ASSERT_EQ(texts.size(), 2u) << name;
    // After sorting by x, index 0 is the copy on the left half and index 1 the one on the right.
    std::sort(texts.begin(), texts.end(), [](auto *a, auto *b) { return a->GetOffset().x < b->GetOffset().x; });
    EXPECT_EQ(texts[1]->GetOffset().x - texts[0]->GetOffset().x, dx) << name;
    EXPECT_EQ(texts[1]->GetOffset().y, texts[0]->GetOffset().y) << name;
    const uint32_t left = texts[0]->GetTextAttribute(), right = texts[1]->GetTextAttribute();
    // Ordinary text has no left and right variant, so both copies keep attribute 0.
    if (std::string(name) == "plain") {
      EXPECT_EQ(left, 0u);
      EXPECT_EQ(right, 0u);
    } else {
      // Story attributes come in pairs four apart: 1 to 4 for the left half, 5 to 8 for the right.
      // The title's 1 thus gives 1 and 5.
      EXPECT_LE(left, 4u) << name;
      EXPECT_EQ(right, left + 4) << name;
      EXPECT_EQ(texts[0]->GetName(), UCString(name));
    }
  }
  EXPECT_EQ(CountKind(target, QVKIND_RASTER_V3), 2);  // "kept" twice, "dropped" not at all
  EXPECT_EQ(CountKind(target, QVKIND_RULER), 2);
  // The spread has one grid and one tombow of its own; those of the two source pages are not added
  // to them.
  EXPECT_EQ(CountKind(target, QVKIND_GRID), 1);
  EXPECT_EQ(CountKind(target, QVKIND_TOMBOW), 1);

  // Older vector layers come back from a page file as themselves, carried like any other layer.
  EXPECT_EQ(CountKind(target, QVKIND_VECTOR), 2);
  EXPECT_EQ(CountKind(target, QVKIND_UNKNOWN), 0);
  // The topmost layer ends up current, as in the empty spread.
  EXPECT_EQ(target.GetLayerArray()->GetCurrentIndex(), target.GetLayerCount() - 1);
}

TEST(QVPageCombine, OlderVectorDataMoveInInchUnits) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  // The expected values are pixels divided by the resolution, times 4800 units to the inch. 600
  // pixels at 600 dpi give 4800; -150 and 75 at 300 dpi give -2400 and 1200; 1 pixel at 350 dpi
  // gives 13.7, cut to 13.
  struct Case {
    double resolution;
    UCPoint move, expected;
  } cases[] = {{600, UCPoint(600, 0), UCPoint(4800, 0)},
               {300, UCPoint(-150, 75), UCPoint(-2400, 1200)},
               {350, UCPoint(1, 1), UCPoint(13, 13)}};
  for (const Case &c : cases) {
    QVPageDocument page;
    page.CreateNewPage(Inch(), 0);
    auto *v = dynamic_cast<QVRecordingVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR));
    // The layer's own offset resolution must decide the scale: the page stays at 600 dpi in all
    // three cases while this value changes.
    v->SetOffsetResolution(c.resolution);
    Exposed::OffsetVectorLayer(v, c.move);
    // The whole move has to arrive as one call. Two calls could add up to the right distance and
    // still round differently.
    ASSERT_EQ(v->calls.size(), 1u);
    EXPECT_EQ(v->calls[0].rect.left, c.expected.x) << c.resolution;
    EXPECT_EQ(v->calls[0].rect.top, c.expected.y) << c.resolution;
  }
  QVPageDocument page;
  page.CreateNewPage(Inch(), 0);
  QVLayer *raster = qvAddLayer(page, QVKIND_RASTER_V3);
  Exposed::OffsetVectorLayer(raster, UCPoint(600, 0));  // other kinds are not touched
}

// Three rules are covered: an extent that touches a page sends the text to that page, an extent
// outside both pages is judged against the middle line, and a story text goes by its attribute.
TEST(QVPageCombine, SplitByRectanglesAndTheMiddle) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  const int w = Inch().GetWidthAsPixel();
  {
    QVPageInfo spread = Inch();
    // Structure 0 turns the geometry into a spread of twice the width. SplitPage further down is
    // given the one-page geometry instead.
    spread.SetStructure(0, 1);
    QVPageDocument source;
    source.CreateNewPage(spread, 0);
    AddText(source, "left", 0, RECT{100, 100, 200, 200});
    AddText(source, "right", 0, RECT{w + 100, 100, w + 200, 200}, UCPoint(w + 100, 0));
    // This rectangle lies above the page, from y -50 to -40, and so touches neither half. Its x
    // range, 601 to 605, is right of the middle at 600, which sends it to the right page alone.
    AddText(source, "beyond", 0, RECT{w + 1, -50, w + 5, -40}, UCPoint(w + 1, 0));
    // Also above the page, but x runs from 595 to 605 across the middle, so both pages get a copy.
    AddText(source, "straddle", 0, RECT{w - 5, -50, w + 5, -40});
    // The two titles have an empty extent, so position cannot decide: attribute 1 means left and 5
    // means right.
    AddText(source, "title", 1);
    AddText(source, "title2", 5);
    source.SetDocumentFilePath(dir.PathOf("spread.qpg"));
    source.OnSaveDocument(nullptr);
  }
  QVPageDocument left, right;
  QVPageCombineWork().SplitPage(left, right, Inch(), dir.PathOf("spread.qpg"));
  struct Want {
    const char *text;
    size_t inLeft, inRight;
  } wants[] = {{"left", 1, 0},     {"right", 0, 1},  {"beyond", 0, 1},
               {"straddle", 1, 1}, {"title", 1, 0},  {"title2", 0, 1}};
  for (const Want &x : wants) {
    EXPECT_EQ(TextsOf(left, x.text).size(), x.inLeft) << x.text;
    EXPECT_EQ(TextsOf(right, x.text).size(), x.inRight) << x.text;
  }
  // On a page of its own the title is no longer a right-hand one, so 5 goes back to 1.
  EXPECT_EQ(TextsOf(right, "title2")[0]->GetTextAttribute(), 1u);
  EXPECT_EQ(TextsOf(left, "title")[0]->GetTextAttribute(), 1u);
  const double scale = right.GetOffsetResolution() / right.GetBaseResolution();
  // The right page's layers move left by one page width in offset units. If both resolutions are
  // 600, the scale is 1 and 601 becomes 1.
  EXPECT_EQ(TextsOf(right, "beyond")[0]->GetOffset().x, w + 1 - static_cast<int>(scale * w));
  // The left page begins where the spread begins, so its copies keep their offset.
  EXPECT_EQ(TextsOf(left, "straddle")[0]->GetOffset().x, 0);
  EXPECT_EQ(left.GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(right.GetPageInfo()->IsRightPage(), 1);
  EXPECT_EQ(left.GetPageInfo()->GetStructure(), 1);
}

// Looks at the tie between a raster layer and the rulers under it: they have to travel together,
// and a raster layer that arrives without rulers is given a ruler layer.
TEST(QVPageCombine, SplitCarriesARasterLayersRulersWithItAndGivesTheOthersOne) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageInfo spread = Inch();
    spread.SetStructure(0, 1);
    QVPageDocument source;
    source.CreateNewPage(spread, 0);
    QVLayer *rulers = qvAddLayer(source, QVKIND_RULER, 8, "ink rulers", 1);
    QVLayer *ink = qvAddLayer(source, QVKIND_RASTER_V3, 8, "ink");
    rulers->SetLayerCategory(ink->GetLayerCategory());
    dynamic_cast<QVRulerLayer *>(rulers)->AddRulerObject(new QVRulerObject(1, UCRectD(100, 100, 200, 200)));
    source.SetDocumentFilePath(dir.PathOf("spread.qpg"));
    source.OnSaveDocument(nullptr);
  }
  QVPageDocument left, right;
  QVPageCombineWork().SplitPage(left, right, Inch(), dir.PathOf("spread.qpg"));
  // Returns the lowest layer of that name, or null, which the test uses to show that a layer did
  // not reach a page.
  const auto find = [](QVPageDocument &page, const char *name) -> QVLayer * {
    for (int i = 0; i < page.GetLayerCount(); ++i)
      if (page.GetLayer(i)->GetName() == UCString(name)) return page.GetLayer(i);
    return nullptr;
  };
  // An empty layer goes by its left edge: to the left page alone, its ruler with it.
  EXPECT_FALSE(find(right, "ink rulers")) << "the ruler left its layer";
  QVLayer *ink = find(left, "ink"), *rulers = find(left, "ink rulers");
  ASSERT_TRUE(ink && rulers);
  // The tie is the indentation: the layer one level up from the ruler must still be the ink layer
  // after copying.
  EXPECT_EQ(left.GetLayerArray()->GetUpperIndentLayer(rulers), ink);
  EXPECT_EQ(rulers->GetRulerCount(), 1);
  // Every raster layer of both pages keeps its rulers below it, a new empty one where it had none.
  for (QVPageDocument *page : {&left, &right})
    for (int i = 0; i < page->GetLayerCount(); ++i) {
      QVLayer *l = page->GetLayer(i);
      if (l->GetLayerType() != QVKIND_RASTER_V3) continue;
      // A raster layer at index 0 could have nothing beneath it, and the next lines read index i -
      // 1, so the loop must stop here first.
      ASSERT_GT(i, 0);
      EXPECT_EQ(page->GetLayer(i - 1)->IsRulerInLayer(), 1) << l->GetName().GetStr();
      EXPECT_EQ(page->GetLayerArray()->GetUpperIndentLayer(page->GetLayer(i - 1)), l) << l->GetName().GetStr();
    }
}

// A ruler layer of the older kind is read from a page file as an unknown layer. Combining has to
// unpack it into a present ruler layer instead of copying the wrapper.
TEST(QVPageCombine, AnOlderRulerLayerIsCarriedOverAsARulerLayer) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageDocument source;
    source.CreateNewPage(Inch(), 0);
    auto *older = dynamic_cast<QVRulerVanishLayer *>(QVLayer::CreateLayer(QVRulerVanishLayer::kParallel, 0xFFFFFFFFu, &source, 0));
    ASSERT_TRUE(older);
    older->Create(QVRulerVanishLayer::kParallel, UCString("older"));
    source.GetLayerArray()->SimpleInsert(older, -1);
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    ASSERT_TRUE(source.OnSaveDocument(nullptr));
  }
  UCFilePath path = dir.PathOf("page.qpg");
  {
    // Confirms the starting point: the file really reads back with one unknown layer. Without
    // this, finding none in the target would prove nothing about the conversion.
    QVPageDocument read;
    ASSERT_TRUE(read.OnOpenDocument(path));
    ASSERT_EQ(CountKind(read, QVKIND_UNKNOWN), 1) << "the page holds the older layer as it was written";
  }
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);
  EXPECT_EQ(CountKind(target, QVKIND_UNKNOWN), 0);
  int rulers = 0;
  for (int i = 0; i < target.GetLayerCount(); ++i) {
    QVLayer *l = target.GetLayer(i);
    // Other ruler layers may stand in the target as well, so just those that kept the older
    // layer's name are checked and counted.
    if (l->GetName() != UCString("older")) continue;
    EXPECT_EQ(l->GetLayerType(), QVKIND_RULER);
    EXPECT_EQ(l->GetRulerCount(), 1);
    ++rulers;
  }
  EXPECT_EQ(rulers, 2) << "the ruler on each half";
}

// ---- guides and panel lines ----------------------------------------------------------------------------

TEST(QVPageCombine, EachHalfOfTheSpreadShowsItsPanelLines) {
  // It is not enough that both frame layers exist; their images must be built and hold lines at
  // the proper half of the spread.
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageDocument source;
    source.CreateNewPage(Inch(), 0);
    ASSERT_TRUE(qvAddLayer(source, QVKIND_FRAME_LINE, 2, "frames"));  // the page's base frame
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    source.OnSaveDocument(nullptr);
  }
  UCFilePath path = dir.PathOf("page.qpg");
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);
  std::vector<QVFrameLineLayer *> frames;
  for (int i = 0; i < target.GetLayerCount(); ++i)
    if (auto *f = dynamic_cast<QVFrameLineLayer *>(target.GetLayer(i))) frames.push_back(f);
  ASSERT_EQ(frames.size(), 2u);
  std::vector<int> lefts;
  for (QVFrameLineLayer *f : frames) {
    EXPECT_EQ(f->GetImageState(), 0) << "the panel lines do not show";
    EXPECT_EQ(f->GetFillingType(), 1u);
    UCVOffscreen *image = f->GetOffscreenImage();
    ASSERT_TRUE(image);
    tagRECT drawn{};
    ASSERT_NE(image->GetExtentRect(drawn, nullptr), 0) << "no panel lines drawn";
    // The image may have a resolution other than the page's, so its left edge is converted to base
    // pixels: 310 in an image of 300 dpi would be 620 on a page of 600 dpi.
    lefts.push_back(static_cast<int>(drawn.left * Inch().GetBaseResolution() / image->GetResolution()));
  }
  std::sort(lefts.begin(), lefts.end());
  // The list is sorted, so the first edge must lie in the left half, below 600, and the second at
  // 600 or beyond.
  EXPECT_LT(lefts[0], 600);
  EXPECT_GE(lefts[1], 600) << "the right page's panel lines are not on the right page";
}

TEST(QVPageCombine, SplitKeepsEachPagesGuides) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  const int w = Inch().GetWidthAsPixel();
  // Builds a guide at x pixels; UCLength takes unit 0, pixels, together with the 600 dpi they are
  // counted at.
  const auto vertical = [](int x) { return QVGuideLayer::_tagGUIDEDATA{UCLength(x, 0, 600), 1, 0}; };
  {
    QVPageInfo spread = Inch();
    spread.SetStructure(0, 1);
    QVPageDocument source;
    source.CreateNewPage(spread, 0);
    // One layer has guides on the right page alone, the other has one guide on each page. This
    // separates dropping a whole layer from dropping single guides out of a layer.
    auto *right = dynamic_cast<QVGuideLayer *>(qvAddLayer(source, QVKIND_GUIDE, 2, "right guides"));
    auto *both = dynamic_cast<QVGuideLayer *>(qvAddLayer(source, QVKIND_GUIDE, 2, "guides"));
    ASSERT_TRUE(right && both);
    right->AddGuide(vertical(w + 100));
    both->AddGuide(vertical(100));
    both->AddGuide(vertical(w + 200));
    source.SetDocumentFilePath(dir.PathOf("spread.qpg"));
    source.OnSaveDocument(nullptr);
  }
  QVPageDocument left, right;
  QVPageCombineWork().SplitPage(left, right, Inch(), dir.PathOf("spread.qpg"));
  // Writes -1 for each layer found and then its guide positions, so a missing layer, an empty
  // list, differs from a layer that arrived without guides, a list of just -1.
  const auto guidesOf = [](QVPageDocument &page, const char *name) {
    std::vector<int> at;
    for (int i = 0; i < page.GetLayerCount(); ++i)
      if (auto *g = dynamic_cast<QVGuideLayer *>(page.GetLayer(i)); g && g->GetName() == UCString(name)) {
        at.push_back(-1);  // the layer itself
        for (int k = 0; k < g->GetGuideCount(); ++k) {
          QVGuideLayer::_tagGUIDEDATA d;
          g->GetGuideData(d, k);
          at.push_back(d.position.GetAsPixel(600));
        }
      }
    return at;
  };
  EXPECT_EQ(guidesOf(left, "right guides"), std::vector<int>{}) << "a layer of the right page's guides only";
  // 700 in the spread less the page width of 600 is 100; in the same way the guide at 800 in the
  // other layer comes to 200.
  EXPECT_EQ(guidesOf(right, "right guides"), (std::vector<int>{-1, 100}));
  EXPECT_EQ(guidesOf(left, "guides"), (std::vector<int>{-1, 100}));
  EXPECT_EQ(guidesOf(right, "guides"), (std::vector<int>{-1, 200}));
}

// ---- 3D layouts and panel frames ----------------------------------------------------------------------

// Top down: a 3D layout folder named as given, its preview layer, and its rendering folder over one
// inked layer; the layout's frame in page pixels.
QVFolderLayer *AddLayout(QVPageDocument &page, const char *name, const UCRect &frame) {
  // Layers are added from the bottom up, each new one above the last, so the contents come first
  // and the layout folder last. The final argument is the indent that puts a layer inside the
  // folder above it.
  QVLayer *drawn = qvAddLayer(page, QVKIND_RASTER_V3, 8, "drawn", 2);
  // A small inked square keeps this layer from counting as one with nothing drawn, which combining
  // would leave behind.
  drawn->GetOffscreenImage()->RectFill(UCRect(frame.left, frame.top, frame.left + 4, frame.top + 4), 0, 0xFF000000u);
  drawn->RefreshExtentBlock();
  auto *rendering = static_cast<QVFolderLayer *>(qvAddLayer(page, QVKIND_FOLDER, 8, "rendering", 1));
  // The layout refers to its two layers by alias ID and not by pointer, so the IDs must exist
  // before they are stored in the layout information below.
  rendering->CreateAliasID();
  QVLayer *preview = qvAddLayer(page, QVKIND_RASTER_V3, 32, "preview", 1);
  preview->CreateAliasID();
  auto *layout = static_cast<QVFolderLayer *>(qvAddLayer(page, QVKIND_FOLDER, 8, name));
  layout->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  layout->Set3DLTFrameRect(frame);
  layout->Get3DLTLayerInfo().SetPreviewLayerID(preview->GetAliasID());
  layout->Get3DLTLayerInfo().SetRenderingLayerID(rendering->GetAliasID());
  return layout;
}

// LayerTo3DLTLayer gives null for a layer that is not a 3D layout, so plain folders such as the
// rendering folder are passed over.
std::vector<QVFolderLayer *> LayoutsOf(QVPageDocument &page, const char *name) {
  std::vector<QVFolderLayer *> out;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (QVFolderLayer *f = QVFolderLayer::LayerTo3DLTLayer(page.GetLayer(i)))
      if (f->GetName() == UCString(name)) out.push_back(f);
  return out;
}

// The layout finds its own preview and rendering layers, right under it, and no other layout's.
void ExpectWhole(QVPageDocument &page, QVFolderLayer *layout, const std::string &what) {
  QVLayer *preview = layout->Find3DPreviewLayer();
  QVFolderLayer *rendering = layout->Find3DLTRenderingLayer();
  // A failed ASSERT leaves just this helper; the calling test goes on with its next layout. The
  // checks below need both pointers.
  ASSERT_TRUE(preview) << what << ": no preview layer";
  ASSERT_TRUE(rendering) << what << ": no rendering folder";
  QVLayerArray *list = page.GetLayerArray();
  EXPECT_EQ(list->GetUpperIndentLayer(preview), layout) << what;
  EXPECT_EQ(list->GetUpperIndentLayer(rendering), layout) << what;
  EXPECT_GE(list->GetLowerIndentLayer(rendering, 0), 1) << what << ": the rendering folder lost its contents";
  // Copies of one layout must receive new IDs. If both halves kept the source's, a search by ID
  // could give the two layouts the same preview layer.
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    QVFolderLayer *other = QVFolderLayer::LayerTo3DLTLayer(page.GetLayer(i));
    if (other && other != layout) {
      EXPECT_NE(other->Find3DPreviewLayer(), preview) << what << ": two layouts share a preview layer";
      EXPECT_FALSE(other->Get3DLTLayerInfo().GetPreviewLayerID() == layout->Get3DLTLayerInfo().GetPreviewLayerID())
          << what;
    }
  }
}

UCRect FrameOf(QVFolderLayer *layout) {
  UCRect r;
  layout->Get3DLTFrameRect(r, nullptr);
  return r;
}

TEST(QVPageCombine, A3DLayoutOfATemplateGoesWholeToBothHalvesOfTheSpread) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  const UCRect frame(50, 60, 550, 500);
  {
    QVPageDocument source;
    source.CreateNewPage(Inch(), 0);
    AddLayout(source, "layout", frame);
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    source.OnSaveDocument(nullptr);
  }
  UCFilePath path = dir.PathOf("page.qpg");
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);
  std::vector<QVFolderLayer *> layouts = LayoutsOf(target, "layout");
  ASSERT_EQ(layouts.size(), 2u);
  std::sort(layouts.begin(), layouts.end(), [](auto *a, auto *b) { return FrameOf(a).left < FrameOf(b).left; });
  EXPECT_EQ(FrameOf(layouts[0]), frame);
  UCRect moved = frame;
  // The right copy's frame runs from 650 to 1150, the left one's from 50 to 550, with top and
  // bottom unchanged.
  moved.OffsetRect(600, 0);
  EXPECT_EQ(FrameOf(layouts[1]), moved);
  for (QVFolderLayer *l : layouts) ExpectWhole(target, l, "combined");

  // And after the spread is saved and read again.
  target.SetDocumentFilePath(dir.PathOf("spread.qpg"));
  // In memory the links can hold by luck of the copying, so they are looked up again from IDs that
  // went through a file.
  ASSERT_TRUE(target.OnSaveDocument(nullptr));
  QVPageDocument back;
  UCFilePath saved = dir.PathOf("spread.qpg");
  ASSERT_TRUE(back.OnOpenDocument(saved));
  layouts = LayoutsOf(back, "layout");
  ASSERT_EQ(layouts.size(), 2u);
  for (QVFolderLayer *l : layouts) ExpectWhole(back, l, "reopened");
}

TEST(QVPageCombine, SplitSendsA3DLayoutByItsFrameAndAFrameFolderWithItsMembers) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  const int w = Inch().GetWidthAsPixel();
  // A frame goes to each page it touches. The last case lies above both pages, and unlike a text
  // in that place it is sent to both, although its x range is on the left.
  struct Case {
    const char *name;
    UCRect frame;
    int inLeft, inRight;
  } cases[] = {{"on the left", UCRect(100, 100, 500, 500), 1, 0},
               {"on the right", UCRect(w + 100, 100, w + 500, 500), 0, 1},
               {"straddling", UCRect(w - 100, 100, w + 100, 500), 1, 1},
               {"off the pages", UCRect(100, -400, 500, -300), 1, 1}};
  {
    QVPageInfo spread = Inch();
    spread.SetStructure(0, 1);
    QVPageDocument source;
    source.CreateNewPage(spread, 0);
    for (const Case &c : cases) AddLayout(source, c.name, c.frame);
    // A panel folder on the right page, whose frame lines a raster layer in it draws.
    auto *lines = static_cast<QVRasterV3Layer *>(qvAddLayer(source, QVKIND_RASTER_V3, 32, "lines", 1));
    auto *panels = static_cast<QVFrameFolderLayer *>(qvAddLayer(source, QVKIND_FRAME_FOLDER, 8, "panels"));
    // Panel corners are given in sixteenths of a pixel: 700 pixels are 11200 and 100 pixels are
    // 1600. The frame area set below is the same panel in whole pixels.
    panels->AddRulerObject2(qvPanel({{(w + 100) * 16.0, 1600}, {(w + 500) * 16.0, 1600}, {(w + 500) * 16.0, 8000},
                                     {(w + 100) * 16.0, 8000}},
                                    1, 32));
    panels->RefreshRulerImage();
    panels->SetFrameArea(UCRect(w + 100, 100, w + 500, 500));
    panels->SetSeparateFrame(1);
    // The lines layer was added earlier with indent 1, so it now lies under the panel folder and
    // can attach to it. A result of 1 confirms the link that the copy has to keep.
    ASSERT_EQ(lines->AttachFrameFolder(), 1);
    source.SetDocumentFilePath(dir.PathOf("spread.qpg"));
    source.OnSaveDocument(nullptr);
  }
  QVPageDocument left, right;
  QVPageCombineWork().SplitPage(left, right, Inch(), dir.PathOf("spread.qpg"));
  for (const Case &c : cases) {
    const std::vector<QVFolderLayer *> l = LayoutsOf(left, c.name), r = LayoutsOf(right, c.name);
    ASSERT_EQ(static_cast<int>(l.size()), c.inLeft) << c.name;
    ASSERT_EQ(static_cast<int>(r.size()), c.inRight) << c.name;
    for (QVFolderLayer *f : l) {
      ExpectWhole(left, f, std::string("left, ") + c.name);
      EXPECT_EQ(FrameOf(f), c.frame) << c.name;
    }
    for (QVFolderLayer *f : r) {
      ExpectWhole(right, f, std::string("right, ") + c.name);
      UCRect moved = c.frame;
      // Coordinates may turn negative: the straddling frame, 500 to 700 in the spread, becomes
      // -100 to 100 on the right page.
      moved.OffsetRect(-w, 0);
      EXPECT_EQ(FrameOf(f), moved) << c.name;
    }
  }
  EXPECT_EQ(CountKind(left, QVKIND_FRAME_FOLDER), 0);
  ASSERT_EQ(CountKind(right, QVKIND_FRAME_FOLDER), 1);
  QVFrameFolderLayer *panels = nullptr;
  QVRasterV3Layer *lines = nullptr;
  for (int i = 0; i < right.GetLayerCount(); ++i) {
    if (right.GetLayer(i)->GetName() == UCString("panels")) panels = dynamic_cast<QVFrameFolderLayer *>(right.GetLayer(i));
    if (right.GetLayer(i)->GetName() == UCString("lines")) lines = dynamic_cast<QVRasterV3Layer *>(right.GetLayer(i));
  }
  ASSERT_TRUE(panels && lines);
  EXPECT_EQ(right.GetLayerArray()->GetUpperIndentLayer(lines), panels);
  // Being indented under the folder is not enough: the lines layer also holds a link to it, which
  // must lead to the copy in this page.
  EXPECT_EQ(lines->GetParentFrameLayer(), panels) << "the copied frame lines lost their panel folder";
}

TEST(QVPageCombine, CombinedPanelFramesKeepTheLayersThatDrawTheirLines) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageDocument source;
    source.CreateNewPage(Inch(), 0);
    auto *lines = static_cast<QVRasterV3Layer *>(qvAddLayer(source, QVKIND_RASTER_V3, 32, "lines", 1));
    auto *panels = static_cast<QVFrameFolderLayer *>(qvAddLayer(source, QVKIND_FRAME_FOLDER, 8, "panels"));
    // The same scale of sixteen to the pixel: a panel from 100 to 500 pixels each way.
    panels->AddRulerObject2(qvPanel({{1600, 1600}, {8000, 1600}, {8000, 8000}, {1600, 8000}}, 1, 32));
    panels->RefreshRulerImage();
    panels->SetSeparateFrame(1);
    ASSERT_EQ(lines->AttachFrameFolder(), 1);
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    source.OnSaveDocument(nullptr);
  }
  UCFilePath path = dir.PathOf("page.qpg");
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);
  int linked = 0;
  for (int i = 0; i < target.GetLayerCount(); ++i)
    if (auto *lines = dynamic_cast<QVRasterV3Layer *>(target.GetLayer(i)); lines && lines->GetName() == UCString("lines")) {
      // The link must lead to the folder directly above in the target, so each half's lines are
      // tied to that half's own panels.
      EXPECT_EQ(lines->GetParentFrameLayer(), target.GetLayerArray()->GetUpperIndentLayer(lines));
      linked += lines->GetParentFrameLayer() != nullptr;
    }
  EXPECT_EQ(linked, 2) << "each half's frame lines draw for their own panel folder";
}

// ---- combining the pages of a story -------------------------------------------------------------------

struct PagedStory {
  // Declared before the document, so it is destroyed after it: the folder is still there while the
  // document closes.
  UCTestFolder dir;
  QVStoryDocument doc;
  explicit PagedStory(int pages) {
    QVStoryDocument::CREATESTRUCT cs;
    cs.parentFolder = dir.PathOf();
    cs.folderName = "s";
    cs.pageCount = pages;
    cs.pageInfo = Inch();
    doc.OnNewDocument(&cs);
    doc.CreateAllPage(1);
  }
  std::string Story() const { return dir.Native("s"); }
};

TEST(QVPageCombine, StorySpreadIsSavedBeforeTheOldFoldersGo) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  PagedStory s(3);
  // Layer indexes count from 0, so this joins the second and third pages of the three.
  ASSERT_EQ(s.doc.CombinePage(1, 37.5), 1);
  // The spread gets a new folder, page0004, and the folders of both joined pages are gone. Writing
  // to a new folder is what allows the old ones to stay until the save is done.
  EXPECT_EQ(qvSubFolders(s.Story()), (std::vector<std::string>{"page0001", "page0004"}));
  UCString name;
  s.doc.GetLayer(1)->GetPageFolderName(name);
  const std::string spread = s.Story() + "/" + name.GetStr();
  EXPECT_TRUE(fs::exists(spread + "/page.qpg"));
  QVPageDocument page;
  UCFilePath path((spread + "/page.qpg").c_str());
  page.OnOpenDocument(path);
  // The structure is checked in the page file here and in the story's own entry below, since the
  // two are kept separately and must agree.
  EXPECT_EQ(page.GetPageInfo()->GetStructure(), 0);
  EXPECT_EQ(page.GetHaveTitleText(), 1);
  EXPECT_EQ(s.doc.GetLayer(1)->GetPageInfo()->GetStructure(), 0);
}

TEST(QVPageCombine, StoryUnchangedWhenAPageCannotBeRead) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  PagedStory s(3);
  // Three bytes are no page file. Damaging the second page of the pair means the first has been
  // read without trouble before the join fails.
  UCTestFolder::WriteBytes(s.Story() + "/page0003/page.qpg", {1, 2, 3});
  const auto before = qvFolderTree(s.Story());
  EXPECT_NE(qvErrorOf([&] { s.doc.CombinePage(1, 37.5); }), 0);
  // Neither folders nor files may differ after the error, and the story still lists three pages.
  EXPECT_EQ(qvFolderTree(s.Story()), before);
  EXPECT_EQ(s.doc.GetLayerCount(), 3);
}

}  // namespace
