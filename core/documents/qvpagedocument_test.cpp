/*
 * Exercises a page document from creation to disk: which layers a new page gets, how resolutions
 * are rounded, and how layers are inserted, converted, saved, reopened and moved. Most tests make
 * a QVTestMain first, size a page with qvTestGeometry and fill it through qvAddLayer or
 * CreateNewLayer. A layer from CreateNewLayer belongs to the caller until InsertLayer hands it to
 * the page, so layers that are never inserted sit in a unique_ptr. SaveSmallPage writes the page
 * that the template, deletion and moving tests read back, so its layer order fixes the indexes
 * they use.
 */
#include "core/documents/qvpagedocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenstream.h"

#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/text/qvtextlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

TEST(QVPageDocument, NewPageHasGridCropMarksSketchAndMainLayer) {
  QVTestMain main;
  QVPageDocument page;
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
  info.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_8);
  page.CreateNewPage(info, 1);

  // Each raster layer keeps an empty ruler below it.
  ASSERT_EQ(page.GetLayerCount(), 6);
  // Expected layers from the bottom up: index 0 is the lowest. The 1-bit raster with printability
  // 2 is the sketch layer, and the 8-bit one with printability 1 is the main layer.
  struct Want {
    uint32_t kind;
    int bits;
    uint32_t printability;
  } want[] = {{QVKIND_GRID, 0, 0},       {QVKIND_TOMBOW, 0, 0}, {QVKIND_RULER, 0, 0},
              {QVKIND_RASTER_V3, 1, 2}, {QVKIND_RULER, 0, 0},  {QVKIND_RASTER_V3, 8, 1}};
  for (int i = 0; i < 6; ++i) {
    const QVLayer *layer = page.GetLayer(i);
    EXPECT_EQ(layer->GetLayerType(), want[i].kind) << i;
    // A ruler belongs to the raster layer directly above it, so the ruler at 2 must lead to layer
    // 3 and the one at 4 to layer 5.
    if (want[i].kind == QVKIND_RULER) {
      EXPECT_EQ(page.GetLayerArray()->GetUpperIndentLayer(page.GetLayerArray()->GetLayer(i)), page.GetLayer(i + 1)) << i;
    }
    if (want[i].kind == QVKIND_RASTER_V3) {
      EXPECT_EQ(layer->GetBitCount(), want[i].bits) << i;
      EXPECT_EQ(layer->GetPrintability(), want[i].printability) << i;
      EXPECT_EQ(layer->GetWidth(), 300);
      EXPECT_EQ(layer->GetHeight(), 400);
    }
  }
  EXPECT_EQ(page.GetLayer(3)->IsColorize(), 1);
  // The topmost layer, the main raster, becomes current, and it must be selected as well.
  EXPECT_EQ(page.GetCurrentLayer(), page.GetLayer(5));
  EXPECT_EQ(page.GetLayer(5)->IsSelected(), 1);
  auto *grid = dynamic_cast<QVGridLayer *>(page.GetLayer(0));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetDivisions(), 4);
  EXPECT_DOUBLE_EQ(grid->GetSpacing().GetAs(2), 10);

  // With 0 as the second argument the rasters and their rulers are left out, and the crop marks,
  // now the top layer, become current.
  QVPageDocument bare;
  bare.CreateNewPage(info, 0);
  EXPECT_EQ(qvKinds(bare), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW}));
  EXPECT_EQ(bare.GetCurrentLayer(), bare.GetLayer(1));
}

TEST(QVPageDocument, NewLayerByKind) {
  QVTestMain main;
  QVTestKinds kinds({QVKIND_MASK, QVKIND_COLOR});
  QVPageDocument page;
  qvTestGeometry(page, 300, 200, 600);

  // A mask is made with 1 bit although 8 are asked for. Resolution 0 takes the page's 600, so the
  // width stays at the page's 300 pixels.
  std::unique_ptr<QVLayer> mask(page.CreateNewLayer(0, 0, 8, 0, nullptr, QVKIND_MASK, 1));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->GetBitCount(), 1);
  EXPECT_EQ(mask->GetResolution(), 600);
  EXPECT_EQ(mask->GetWidth(), 300);

  std::unique_ptr<QVLayer> color(page.CreateNewLayer(0, 0, 8, 0, "c", QVKIND_COLOR, 1));
  ASSERT_TRUE(color);
  EXPECT_EQ(color->GetOffscreenImage(), nullptr);  // made, not created

  // A raster layer at a lower resolution is sized for it; a name given wins over the preset's.
  std::unique_ptr<QVLayer> raster(page.CreateNewLayer(0, 0, 8, 300, "named", QVKIND_RASTER_V3, 1));
  ASSERT_TRUE(raster);
  // 300 is half the page's 600, so the 300 pixel width becomes 150.
  EXPECT_EQ(raster->GetWidth(), 150);
  EXPECT_EQ(std::string(raster->GetName().GetStr()), "named");
  EXPECT_EQ(raster->GetPrintability(), 1u);

  // The preset's resolution, revised to the page and not above its base.
  std::unique_ptr<QVLayer> preset(page.CreateNewLayer(0, 0, 0, 0, nullptr, QVKIND_RASTER_V3, 1));
  ASSERT_TRUE(preset);
  EXPECT_LE(preset->GetResolution(), 600);
  // A null name is filled in, whereas "named" above was kept as given.
  EXPECT_FALSE(preset->GetName().IsEmpty());

  std::unique_ptr<QVLayer> guide(page.CreateNewLayer(0, 0, 0, 0, "g", QVKIND_GUIDE, 1));
  ASSERT_TRUE(guide);
  EXPECT_EQ(std::string(guide->GetName().GetStr()), "g");
  EXPECT_EQ(dynamic_cast<QVGuideLayer &>(*guide).GetGuideCount(), 0);

  // An unknown kind gives null and no exception, so callers have to check the result.
  EXPECT_EQ(page.CreateNewLayer(0, 0, 8, 0, nullptr, 0x12345, 1), nullptr);
}

TEST(QVPageDocument, ResolutionRevisions) {
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(1200);
  ASSERT_EQ(page.GetLowestResolution(), 150);
  // The steps halve down from the base: 1200, 600, 300, 150. The nearest step wins and a tie goes
  // up: 700 is nearer to 600, while 900 and 450 lie midway and become 1200 and 600. Values outside
  // the steps are held to the ends, 10 to 150 and 5000 to 1200.
  const struct {
    double in, out;
  } cases[] = {{700, 600}, {900, 1200}, {450, 600}, {300, 300}, {10, 150}, {5000, 1200}};
  for (const auto &c : cases) EXPECT_EQ(page.RevisionResolution(c.in), c.out) << c.in;

  // Thumbnails go two halvings below the lowest page resolution, to 75 and 37.5. 100 is nearer to
  // 75 than to 150, and 10 is lifted to 37.5.
  EXPECT_EQ(page.RevisionThumbResolution(200), 150);
  EXPECT_EQ(page.RevisionThumbResolution(100), 75);
  EXPECT_EQ(page.RevisionThumbResolution(10), 37.5);

  // 37.5 while the page is at least 100 pixels wide there, doubled while it is smaller.
  qvTestGeometry(page, 4000, 4000, 1200);
  // 4000 pixels at 1200 make 125 at 37.5, which is already at least 100.
  EXPECT_EQ(page.RevisionThumbResolution2(1), 37.5);
  qvTestGeometry(page, 1200, 1200, 1200);  // one inch: 37.5 pixels at 37.5
  // 37.5 and 75 give 37.5 and 75 pixels, both under 100; 150 gives 150 pixels and ends the
  // doubling.
  EXPECT_EQ(page.RevisionThumbResolution2(1), 150);
  qvTestGeometry(page, 12, 12, 1200);  // never above the base
  // At 300 this page is only 3 pixels wide, so it is a limit on the doubling that ends it here,
  // not the width.
  EXPECT_EQ(page.RevisionThumbResolution2(1), 300);
  qvTestGeometry(page, 4000, 4000, 1200);
  // With 0 the same page gives 75 where 1 gave 37.5.
  EXPECT_EQ(page.RevisionThumbResolution2(0), 75);
}

TEST(QVPageDocument, PageFromAnImage) {
  QVTestMain main;
  // A side of 255 pixels is refused and one of 256 is accepted. The page's resolution is the
  // image's, made even (301 becomes 302) and held between 72 and 1200, as 50 and 2400 show.
  struct Case {
    int width, height;
    double dpi;
    int made;
    double pageDpi;
  } cases[] = {{300, 255, 300, 0, 0}, {300, 300, 301, 1, 302}, {300, 300, 2400, 1, 1200}, {256, 300, 50, 1, 72}};
  for (const Case &c : cases) {
    QVPageDocument page;
    std::unique_ptr<UCVOffscreen> image(qvNewTestImage(32, c.width, c.height, c.dpi));
    {
      // The inner scope ends this lock before the page is built from the image.
      UCVOffscreenAutoLock lock(image.get(), 1);
      image->MoveCursor(5, 7);
      image->Set32BitColor(0xFF0000FFu);
    }
    ASSERT_EQ(page.CreateNewPageFromOffscreen(image.get(), "scan", 1), c.made) << c.dpi;
    if (!c.made) {
      // A refused image leaves the page without layers and keeps its own resolution.
      EXPECT_EQ(page.GetLayerCount(), 0);
      EXPECT_EQ(image->GetResolution(), c.dpi);
      continue;
    }
    EXPECT_EQ(page.GetBaseResolution(), c.pageDpi);
    // The pixel size is kept even where the resolution changes: 300 pixels at 2400 stay 300 pixels
    // at 1200, with no resampling.
    EXPECT_EQ(page.GetWidthAsPixel(), c.width);
    ASSERT_EQ(qvKinds(page), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW, QVKIND_RULER, QVKIND_RASTER_V3}));
    // The grid and the crop marks are still made, but hidden, unlike the layers a caller sees
    // first, the image and its ruler.
    EXPECT_EQ(page.GetLayer(0)->IsVisibility(), 0);
    EXPECT_EQ(page.GetLayer(1)->IsVisibility(), 0);
    QVLayer *layer = page.GetCurrentLayer();
    ASSERT_EQ(layer, page.GetLayer(3));
    EXPECT_EQ(layer->GetBitCount(), 32);
    EXPECT_EQ(std::string(layer->GetName().GetStr()), "scan");
    UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 0);
    layer->GetOffscreenImage()->MoveCursor(5, 7);
    EXPECT_EQ(layer->GetOffscreenImage()->Get32BitColor(), 0xFF0000FFu);
  }
}

TEST(QVPageDocument, InsertingKeepsTheCurrentLayerUnlessAsked) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayer *base = qvAddLayer(page, QVKIND_RASTER_V3);
  page.SetCurrentLayer(base);
  QVLayerPtrArray three;
  for (int i = 0; i < 3; ++i) three.Add(page.CreateNewLayer(0, 0, 8, 600, "x", QVKIND_RASTER_V3, 1));
  // The three go in at the bottom and the index of the lowest is returned. The base layer moves up
  // to index 3 but stays current, because the last argument is 0.
  EXPECT_EQ(page.InsertLayer(three, 0, 0), 0);
  EXPECT_EQ(page.GetLayerCount(), 4);
  EXPECT_EQ(page.GetCurrentLayer(), base);
  QVLayer *top = page.CreateNewLayer(0, 0, 8, 600, "top", QVKIND_RASTER_V3, 1);
  // -1 means on top: above four layers that is index 4. The last argument 1 makes the new layer
  // current.
  EXPECT_EQ(page.InsertLayer(top, -1, 1), 4);
  EXPECT_EQ(page.GetCurrentLayer(), top);
  QVLayerPtrArray none;
  // An empty array inserts nothing and reports -1 instead of an index.
  EXPECT_EQ(page.InsertLayer(none, 0, 0), -1);
  // In the place of a reference, taking its indent.
  base->SetPaletteIndent(2);
  QVLayer *beside = page.CreateNewLayer(0, 0, 8, 600, "beside", QVKIND_RASTER_V3, 1);
  const int at = page.InsertLayer(beside, base, nullptr);
  EXPECT_EQ(page.GetLayer(at), beside);
  EXPECT_EQ(beside->GetPaletteIndent(), 2);
}

TEST(QVPageDocument, StoryTextQueries) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  EXPECT_EQ(page.GetHaveTitleText(), 0);
  // Each attribute turns on at most one answer. 3 and 6 have a bit in common and still answer
  // different queries, so that bit alone decides nothing.
  const struct {
    uint32_t attribute;
    int title, nombre, number;
  } cases[] = {{0, 0, 0, 0}, {8, 1, 0, 0}, {6, 0, 1, 0}, {3, 0, 0, 1}};
  for (const auto &c : cases) {
    // A fresh page per case, so that a text from an earlier case can't answer for this one.
    QVPageDocument p;
    qvTestGeometry(p, 64, 64);
    qvAddLayer(p, QVKIND_TEXT)->SetTextAttribute(c.attribute);
    EXPECT_EQ(p.GetHaveTitleText(), c.title) << c.attribute;
    EXPECT_EQ(p.GetHaveNombreText(), c.nombre) << c.attribute;
    EXPECT_EQ(p.GetHavePageNumberText(), c.number) << c.attribute;
  }
}

// A text layer whose file keeps its story attribute, as the text model's will.
class StoredText : public QVTextLayer {
 public:
  // Has to mirror WriteSelf: one section holding one 32-bit attribute. A change to either must be
  // made in both.
  void ReadSelf(UCArchive &ar) override {
    uint32_t a = 0;
    ar.BeginSection();
    ar >> a;
    ar.EndSection();
    SetTextAttribute(a);
  }
  void WriteSelf(UCArchive &ar) override {
    ar.BeginSection();
    ar << GetTextAttribute();
    ar.EndSection();
  }
};

// Puts StoredText in place of the registered text layer class for as long as it lives. It must
// exist before a text layer is made or read, and its destructor puts the earlier maker back so
// that other tests don't get this class.
class StoredTextKind {
 public:
  StoredTextKind() : m_saved(qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<StoredText>)) {}
  ~StoredTextKind() { qvRegisterLayerClass(QVKIND_TEXT, m_saved); }

 private:
  QVLayerMaker m_saved;
};

// Saves a page of a sketch layer, a main layer and story texts into the folder.
void SaveSmallPage(const UCTestFolder &folder, const std::string &name) {
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  qvAddLayer(page, QVKIND_RASTER_V3, 1, "sketch");
  qvAddLayer(page, QVKIND_RASTER_V3, 8, "main");
  // The page ends with six layers: sketch at 0, main at 1 and the texts at 2 to 5. The text with
  // attribute 0 comes last and is the only one not put in the template category.
  for (uint32_t a : {1u, 2u, 3u, 0u}) {
    QVLayer *text = qvAddLayer(page, QVKIND_TEXT, 8, "text");
    text->SetTextAttribute(a);
    if (a) text->SetLayerCategory(QVCATEGORY_TEMPLATE);
  }
  UCFilePath path = folder.PathOf(name);
  // ASSERT_TRUE can only stand in a function that returns void, so this helper can't return the
  // page or a result.
  ASSERT_TRUE(page.OnSaveDocument(&path));
}

TEST(QVPageDocument, PageFromATemplateLosesItsStoryTexts) {
  QVTestMain main;
  StoredTextKind texts;
  UCTestFolder folder;
  SaveSmallPage(folder, "template.qpg");
  NEWPAGEINFO record;
  record.templatePath = folder.PathOf("template.qpg");
  QVPageDocument page;
  ASSERT_EQ(page.OnNewDocument(&record), 1);
  EXPECT_EQ(page.IsNewDocument(), 1);
  // Of the four texts only the one with attribute 0 is left, and it moves down from index 5 to 2.
  EXPECT_EQ(qvKinds(page), (std::vector<uint32_t>{QVKIND_RASTER_V3, QVKIND_RASTER_V3, QVKIND_TEXT}));
  EXPECT_EQ(page.GetLayer(2)->GetTextAttribute(), 0u);
  UCString name;
  EXPECT_TRUE(page.GetNewDocumentName(name));
  EXPECT_STREQ(name.GetStr(), "Untitled page");

  // A spread takes the template as both its halves.
  record.structure = 0;
  // The record still holds the template path, and takes the geometry of the page just made.
  record.pageInfo = *page.GetPageInfo();
  QVPageDocument spread;
  ASSERT_EQ(spread.OnNewDocument(&record), 1);
  EXPECT_EQ(spread.IsNewDocument(), 1);
  EXPECT_EQ(spread.GetPageInfo()->GetStructure(), 0);
  int textLayers = 0;
  for (int i = 0; i < spread.GetLayerCount(); ++i) {
    EXPECT_EQ(spread.GetLayer(i)->GetTextAttribute(), 0u) << i;
    textLayers += spread.GetLayer(i)->GetLayerType() == QVKIND_TEXT;
  }
  // Each half brings its one text with attribute 0, hence two.
  EXPECT_EQ(textLayers, 2);
  // The template's empty raster layers are not carried over.
  EXPECT_EQ(qvKinds(spread), (std::vector<uint32_t>{QVKIND_GRID, QVKIND_TOMBOW, QVKIND_TEXT, QVKIND_TEXT}));
}

TEST(QVPageDocument, SavingInPlaceRemovesTheFilesOfDeletedLayers) {
  QVTestMain main;
  for (int keep : {0, 1}) {
    UCTestFolder folder;
    SaveSmallPage(folder, "page.qpg");
    QVPageDocument page;
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnOpenDocument(path));
    UCFilePath deleted;
    QVLayer *victim = page.GetLayer(1);
    // The path is taken while the layer still exists, since it can't be asked for after
    // DeleteLayer.
    victim->GetDocumentFilePath(deleted);
    ASSERT_TRUE(deleted.IsExistence());
    UCFilePath kept;
    page.GetLayer(0)->GetDocumentFilePath(kept);
    // A file that no page lists. Saving removes only files that the replaced page file listed, so
    // this one must stay in both rounds.
    folder.Touch("layer/.hidden");
    page.DeleteLayer(victim, 1);
    // With 1 the deleted layer's file stays on disk; with 0 the next save removes it.
    page.SetNotDeleteLayer(keep);
    // A null path saves over the file the page was opened from.
    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    EXPECT_EQ(deleted.IsExistence(), keep) << keep;
    EXPECT_TRUE(kept.IsExistence());
    EXPECT_TRUE(UCFilePath(folder.Native("layer/.hidden").c_str()).IsExistence());
  }
}

// Every file under the folder by its path inside it.
std::map<std::string, std::string> SavedPageFiles(const UCTestFolder &folder) {
  // Paths relative to the folder let saves in two different folders be compared, and the map's
  // sorting makes the order of the directory walk irrelevant.
  std::map<std::string, std::string> files;
  const std::filesystem::path root(folder.Native(""));
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[std::filesystem::relative(entry.path(), root).string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return files;
}

TEST(QVPageDocument, SavedFilesAreTheSameWhateverThreadsDeflateTheLayers) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 1300, 1100);
  for (int bits : {8, 32}) {
    QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, bits, "painted");
    UCVOffscreen *image = layer->GetOffscreenImage();
    ASSERT_TRUE(image);
    UCVOffscreenAutoLock lock(image, 1);
    for (int i = 0; i < 400; ++i) {
      // Spreads the rectangles over the page: i = 14 gives x = 1358 % 1290 = 68 and y = 1834 %
      // 1090 = 744. The moduli leave room for the largest size, 11 by 6, so no rectangle leaves
      // the 1300 by 1100 page.
      const int x = (i * 97) % 1290, y = (i * 131) % 1090;
      image->RectFill(UCRect(x, y, x + 3 + i % 9, y + 2 + i % 5), 0, 0xFF000000u | uint32_t(i * 0x010305));
    }
  }
  // A destructor resets the thread setting even when an ASSERT returns early, so later tests don't
  // run with 1 or 4 threads.
  struct ThreadsBack {
    ~ThreadsBack() { ucSetImageStreamThreads(0); }
  } back;
  std::map<std::string, std::string> saved[2];
  for (int k : {0, 1}) {
    ucSetImageStreamThreads(k ? 4 : 1);
    UCTestFolder folder;
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnSaveDocument(&path));
    saved[k] = SavedPageFiles(folder);
  }
  // The page file and two layer files at least. Without this, two empty maps would pass as equal.
  EXPECT_GE(saved[0].size(), 3u);
  EXPECT_TRUE(saved[0] == saved[1]);
}

TEST(QVPageDocument, GrayToneOpensAsARasterLayer) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayer *tone = page.CreateNewLayer(0, 0, 8, 600, "tone", QVKIND_TONE, 1);
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->GetToneType(), 7);  // an 8-bit tone is a gray tone
  UCVOffscreen *image = qvNewTestImage(8, 64, 64, 600);
  UCVOffscreen::DeleteOffscreen(tone->GetOffscreenImage());  // the layer hands its image over, never frees it
  tone->SetOffscreenImage(image);
  // Its layer filter goes along.
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(tone);
  ASSERT_TRUE(bitmap);
  bitmap->SetFilter(QVFilter::CreateFilter(QVFILTER_VANISHING_POINT));
  bitmap->SetFilterOffset(UCPoint(7, 9));
  int converted = 0;
  // The result replaces the tone, as in Read, which assigns it over its own pointer. Only the
  // returned layer is owned here.
  std::unique_ptr<QVLayer> raster(page.LayerOpenAfter(tone, converted));
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(raster->GetLayerType(), QVKIND_RASTER_V3);
  // The same pointer: the image is handed over to the raster layer, not copied.
  EXPECT_EQ(raster->GetOffscreenImage(), image);
  EXPECT_STREQ(raster->GetName().GetStr(), "tone");
  auto *raster3 = dynamic_cast<QVBitmapLayer *>(raster.get());
  ASSERT_TRUE(raster3 && raster3->GetFilter());
  EXPECT_EQ(raster3->GetFilter()->GetType(), QVFILTER_VANISHING_POINT);
  EXPECT_EQ(raster3->GetFilterOffset(), UCPoint(7, 9));

  std::unique_ptr<QVLayer> plain(page.CreateNewLayer(0, 0, 8, 600, "r", QVKIND_RASTER_V3, 1));
  converted = 0;
  // A layer that needs no conversion comes back as itself and leaves the flag at 0, so it must not
  // be given a second owner.
  EXPECT_EQ(page.LayerOpenAfter(plain.get(), converted), plain.get());
  EXPECT_EQ(converted, 0);
}

TEST(QVPageDocument, MovingThePageFileMovesItsLayerFiles) {
  QVTestMain main;
  UCTestFolder folder, other;
  SaveSmallPage(folder, "page.qpg");
  QVPageDocument page;
  UCFilePath path = folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  // Only the paths held by the page and its layers are checked: the layers must now point into
  // "layer" beside the new page file.
  page.ChangePageFilePath(other.PathOf("page.qpg"));
  UCFilePath pagePath, layerPath, expected = other.PathOf("layer");
  page.GetDocumentFilePath(pagePath);
  EXPECT_TRUE(pagePath == other.PathOf("page.qpg"));
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    page.GetLayer(i)->GetDocumentFilePath(layerPath);
    UCFilePath folderOfLayer;
    layerPath.GetFolderPath(folderOfLayer);
    EXPECT_TRUE(folderOfLayer == expected) << i;
  }
}

TEST(QVPageDocument, PrintSettingsOfThePage) {
  QVPageDocument page;
  QVPrintSettings settings, out;
  // A new page has no settings of its own until SetPrintSettings registers them, and says so by
  // returning 0.
  EXPECT_EQ(page.GetPrintSettings(out), 0);
  // Starts the count of changes afresh, so that the counts below come from SetPrintSettings alone.
  page.InitModify();
  page.SetPrintSettings(settings);
  EXPECT_EQ(page.IsRegistPrintSettings(), 1);
  EXPECT_EQ(page.GetModifyCount(), 1);
  page.SetPrintSettings(settings);  // the same again changes nothing
  EXPECT_EQ(page.GetModifyCount(), 1);
  EXPECT_EQ(page.GetPrintSettings(out), 1);
  page.ClearPaperSettings(3, 4, 600.0, "printer");
  EXPECT_EQ(page.GetPagePrintSettings()->m_paperWidth, 3);
  EXPECT_STREQ(page.GetPagePrintSettings()->m_printerName.GetStr(), "printer");
}

}  // namespace
