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

namespace fs = std::filesystem;

namespace {

// One inch square at 600 dpi: a spread of two is 1200 pixels wide.
QVPageInfo Inch() { return qvStoryGeometry(25.4, 25.4, 600); }

QVStoredTextLayer *AddText(QVPageDocument &page, const char *text, uint32_t attribute, const RECT &extent = {},
                           UCPoint offset = UCPoint(0, 0)) {
  auto *t = dynamic_cast<QVStoredTextLayer *>(qvAddLayer(page, QVKIND_TEXT, 2, text));
  t->SetString(text);
  t->SetTextAttribute(attribute);
  t->SetExtentRect(extent);
  t->SetOffset(offset);
  return t;
}

std::vector<QVStoredTextLayer *> TextsOf(QVPageDocument &page, const char *text) {
  std::vector<QVStoredTextLayer *> out;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    auto *t = dynamic_cast<QVStoredTextLayer *>(page.GetLayer(i));
    if (t && t->GetString() == UCString(text)) out.push_back(t);
  }
  return out;
}

int CountKind(QVPageDocument &page, uint32_t kind) {
  int n = 0;
  for (int i = 0; i < page.GetLayerCount(); ++i) n += page.GetLayer(i)->GetLayerType() == kind;
  return n;
}

class Exposed : public QVPageCombineWork {
 public:
  using QVPageCombineWork::OffsetVectorLayer;
};

TEST(QVPageCombine, BothPathsNullGiveAnEmptySpread) {
  QVTestMain main;
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), nullptr, nullptr);
  EXPECT_EQ(qvKinds(target), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW, QVKIND_RULER, QVKIND_RASTER_V3,
                                                    QVKIND_RULER, QVKIND_RASTER_V3}));
  EXPECT_EQ(target.GetPageInfo()->GetStructure(), 0);
  EXPECT_EQ(target.GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(target.GetPageInfo()->IsRightPage(), 0);
  EXPECT_EQ(target.GetWidthAsPixel(), 1200);
  EXPECT_EQ(target.GetLayerArray()->GetCurrentIndex(), 5);
}

TEST(QVPageCombine, PageCombinedWithItself) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  {
    QVPageDocument source;
    source.CreateNewPage(Inch(), 0);
    // A raster layer with nothing drawn is left behind, unless a ruler lies below it.
    QVLayer *ruler = qvAddLayer(source, QVKIND_RULER, 8, "ruler", 1);
    QVLayer *kept = qvAddLayer(source, QVKIND_RASTER_V3, 8, "kept");
    ruler->SetLayerCategory(kept->GetLayerCategory());
    dynamic_cast<QVRulerLayer *>(ruler)->AddRulerObject(new QVRulerObject(1, UCRectD(0, 0, 5, 5)));
    qvAddLayer(source, QVKIND_RASTER_V3, 8, "dropped");
    qvAddLayer(source, QVKIND_VECTOR, 8, "vector");
    AddText(source, "plain", 0, RECT{0, 0, 5, 5}, UCPoint(3, 4));
    AddText(source, "title", 1, RECT{0, 0, 5, 5}, UCPoint(10, 20));
    AddText(source, "number", 7, RECT{0, 0, 5, 5}, UCPoint(10, 20));
    source.SetDocumentFilePath(dir.PathOf("page.qpg"));
    source.OnSaveDocument(nullptr);
  }
  UCFilePath path = dir.PathOf("page.qpg");
  QVPageDocument target;
  QVPageCombineWork().CombinePage(target, Inch(), &path, &path);

  const double r = target.GetOffsetResolution();
  const int dx = static_cast<int>(r * 600 / 600);
  for (const char *name : {"plain", "title", "number"}) {
    auto texts = TextsOf(target, name);
    ASSERT_EQ(texts.size(), 2u) << name;
    std::sort(texts.begin(), texts.end(), [](auto *a, auto *b) { return a->GetOffset().x < b->GetOffset().x; });
    EXPECT_EQ(texts[1]->GetOffset().x - texts[0]->GetOffset().x, dx) << name;
    EXPECT_EQ(texts[1]->GetOffset().y, texts[0]->GetOffset().y) << name;
    const uint32_t left = texts[0]->GetTextAttribute(), right = texts[1]->GetTextAttribute();
    if (std::string(name) == "plain") {
      EXPECT_EQ(left, 0u);
      EXPECT_EQ(right, 0u);
    } else {
      EXPECT_LE(left, 4u) << name;
      EXPECT_EQ(right, left + 4) << name;
      EXPECT_EQ(texts[0]->GetName(), UCString(name));
    }
  }
  EXPECT_EQ(CountKind(target, QVKIND_RASTER_V3), 2);  // "kept" twice, "dropped" not at all
  EXPECT_EQ(CountKind(target, QVKIND_RULER), 2);
  EXPECT_EQ(CountKind(target, QVKIND_GRID), 1);
  EXPECT_EQ(CountKind(target, QVKIND_TOMBOW), 1);

  // Older vector layers come back from a page file as themselves, carried like any other layer.
  EXPECT_EQ(CountKind(target, QVKIND_VECTOR), 2);
  EXPECT_EQ(CountKind(target, QVKIND_UNKNOWN), 0);
  EXPECT_EQ(target.GetLayerArray()->GetCurrentIndex(), target.GetLayerCount() - 1);
}

TEST(QVPageCombine, OlderVectorDataMoveInInchUnits) {
  QVTestMain main;
  QVStoryTestKinds kinds;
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
    v->SetOffsetResolution(c.resolution);
    Exposed::OffsetVectorLayer(v, c.move);
    ASSERT_EQ(v->calls.size(), 1u);
    EXPECT_EQ(v->calls[0].rect.left, c.expected.x) << c.resolution;
    EXPECT_EQ(v->calls[0].rect.top, c.expected.y) << c.resolution;
  }
  QVPageDocument page;
  page.CreateNewPage(Inch(), 0);
  QVLayer *raster = qvAddLayer(page, QVKIND_RASTER_V3);
  Exposed::OffsetVectorLayer(raster, UCPoint(600, 0));  // other kinds are not touched
}

TEST(QVPageCombine, SplitByRectanglesAndTheMiddle) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  UCTestFolder dir;
  const int w = Inch().GetWidthAsPixel();
  {
    QVPageInfo spread = Inch();
    spread.SetStructure(0, 1);
    QVPageDocument source;
    source.CreateNewPage(spread, 0);
    AddText(source, "left", 0, RECT{100, 100, 200, 200});
    AddText(source, "right", 0, RECT{w + 100, 100, w + 200, 200}, UCPoint(w + 100, 0));
    AddText(source, "beyond", 0, RECT{w + 1, -50, w + 5, -40}, UCPoint(w + 1, 0));
    AddText(source, "straddle", 0, RECT{w - 5, -50, w + 5, -40});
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
  EXPECT_EQ(TextsOf(right, "title2")[0]->GetTextAttribute(), 1u);
  EXPECT_EQ(TextsOf(left, "title")[0]->GetTextAttribute(), 1u);
  const double scale = right.GetOffsetResolution() / right.GetBaseResolution();
  EXPECT_EQ(TextsOf(right, "beyond")[0]->GetOffset().x, w + 1 - static_cast<int>(scale * w));
  EXPECT_EQ(TextsOf(left, "straddle")[0]->GetOffset().x, 0);
  EXPECT_EQ(left.GetPageInfo()->IsLeftPage(), 1);
  EXPECT_EQ(right.GetPageInfo()->IsRightPage(), 1);
  EXPECT_EQ(left.GetPageInfo()->GetStructure(), 1);
}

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
  const auto find = [](QVPageDocument &page, const char *name) -> QVLayer * {
    for (int i = 0; i < page.GetLayerCount(); ++i)
      if (page.GetLayer(i)->GetName() == UCString(name)) return page.GetLayer(i);
    return nullptr;
  };
  // An empty layer goes by its left edge: to the left page alone, its ruler with it.
  EXPECT_FALSE(find(right, "ink rulers")) << "the ruler left its layer";
  QVLayer *ink = find(left, "ink"), *rulers = find(left, "ink rulers");
  ASSERT_TRUE(ink && rulers);
  EXPECT_EQ(left.GetLayerArray()->GetUpperIndentLayer(rulers), ink);
  EXPECT_EQ(rulers->GetRulerCount(), 1);
  // Every raster layer of both pages keeps its rulers below it, a new empty one where it had none.
  for (QVPageDocument *page : {&left, &right})
    for (int i = 0; i < page->GetLayerCount(); ++i) {
      QVLayer *l = page->GetLayer(i);
      if (l->GetLayerType() != QVKIND_RASTER_V3) continue;
      ASSERT_GT(i, 0);
      EXPECT_EQ(page->GetLayer(i - 1)->IsRulerInLayer(), 1) << l->GetName().GetStr();
      EXPECT_EQ(page->GetLayerArray()->GetUpperIndentLayer(page->GetLayer(i - 1)), l) << l->GetName().GetStr();
    }
}

// ---- combining the pages of a story -------------------------------------------------------------------

struct PagedStory {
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
  ASSERT_EQ(s.doc.CombinePage(1, 37.5), 1);
  EXPECT_EQ(qvSubFolders(s.Story()), (std::vector<std::string>{"page0001", "page0004"}));
  UCString name;
  s.doc.GetLayer(1)->GetPageFolderName(name);
  const std::string spread = s.Story() + "/" + name.GetStr();
  EXPECT_TRUE(fs::exists(spread + "/page.qpg"));
  QVPageDocument page;
  UCFilePath path((spread + "/page.qpg").c_str());
  page.OnOpenDocument(path);
  EXPECT_EQ(page.GetPageInfo()->GetStructure(), 0);
  EXPECT_EQ(page.GetHaveTitleText(), 1);
  EXPECT_EQ(s.doc.GetLayer(1)->GetPageInfo()->GetStructure(), 0);
}

TEST(QVPageCombine, StoryUnchangedWhenAPageCannotBeRead) {
  QVTestMain main;
  QVStoryTestKinds kinds;
  PagedStory s(3);
  UCTestFolder::WriteBytes(s.Story() + "/page0003/page.qpg", {1, 2, 3});
  const auto before = qvFolderTree(s.Story());
  EXPECT_NE(qvErrorOf([&] { s.doc.CombinePage(1, 37.5); }), 0);
  EXPECT_EQ(qvFolderTree(s.Story()), before);
  EXPECT_EQ(s.doc.GetLayerCount(), 3);
}

}  // namespace
