/*
 * Builds small pages layer by layer and checks what QVPageDocument makes of them: which layers a
 * render array holds and in what order, their opacities, the rearrangements for output and print,
 * the bytes of the text export, and where a moved layer is drawn. Each added layer lies above the
 * earlier ones, so a folder is added after its members, which are given indent 1. Layers lists an
 * array from the bottom up for comparison with the expected pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/file/ucfile.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/text/qvtextlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

std::vector<QVLayer *> Layers(const QVLayerArray &array) {
  std::vector<QVLayer *> out;
  for (int i = 0; i < array.GetCount(); ++i) out.push_back(array.GetLayer(i));
  return out;
}

TEST(QVPageRender, FolderOpacityReachesItsMembers) {
  QVTestMain main;
  const struct {
    int folder, layer;
    bool drawn;
    // Member opacity is folder times layer, shifted right by 8. 128 and 128 give 64; 3 and 3 give
    // 9 >> 8 = 0, so the member drops out although neither value is zero. A folder at 256 leaves
    // 200 unchanged, and a folder at 0 hides even an opaque member.
    int opacity;
  } cases[] = {{128, 128, true, 64}, {3, 3, false, 0}, {256, 200, true, 200}, {0, 256, false, 0}};
  for (const auto &c : cases) {
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    QVLayer *member = qvAddLayer(page, QVKIND_RASTER_V3, 8, "member", 1);
    QVLayer *folder = qvAddLayer(page, QVKIND_FOLDER, 8, "folder");
    member->SetTransparency(c.layer);
    folder->SetTransparency(c.folder);
    page.GetLayerArray()->RefreshLowerStatus();
    QVLayerArray out(0);
    page.CreateRenderArray(out, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
    EXPECT_EQ(out.IsContainLayer(member), c.drawn) << c.folder << " " << c.layer;
    // A member that is not drawn is left before its render settings are written, so there is
    // nothing to compare.
    if (c.drawn) {
      EXPECT_EQ(member->GetRenderTransparency(), c.opacity);
      EXPECT_EQ(member->IsInRender(), 1);
    }
  }
}

TEST(QVPageRender, EditLayerKeepsItsParentsItsMembersAndCommonLayers) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayer *below = qvAddLayer(page, QVKIND_RASTER_V3, 8, "below");
  QVLayer *sibling = qvAddLayer(page, QVKIND_RASTER_V3, 8, "sibling", 1);
  QVLayer *edit = qvAddLayer(page, QVKIND_RASTER_V3, 8, "edit", 1);
  QVLayer *folder = qvAddLayer(page, QVKIND_FOLDER, 8, "folder");
  QVLayer *common = qvAddLayer(page, QVKIND_RASTER_V3, 8, "common");
  common->SetCommonLayer(1);
  folder->SetTransparency(128);
  page.GetLayerArray()->RefreshLowerStatus();
  QVLayerArray out(0);
  page.CreateRenderArray(out, *page.GetLayerArray(), edit, 0, 1, 1, 1, 1, 0);
  // The folder stays as the edit layer's parent and common by its flag. The layers below and
  // sibling are neither above nor inside the edit layer, so they drop out, although sibling shares
  // its folder.
  EXPECT_EQ(Layers(out), (std::vector<QVLayer *>{edit, folder, common}));
  (void)below;
  (void)sibling;

  // A panel edited in its own window: its ink and tone come with it, the other panel's ink does not.
  QVPageDocument panels;
  qvTestGeometry(panels, 64, 64);
  QVLayer *otherInk = qvAddLayer(panels, QVKIND_RASTER_V3, 8, "other ink", 1);
  qvAddLayer(panels, QVKIND_FRAME_FOLDER, 8, "other panel");
  QVLayer *ink = qvAddLayer(panels, QVKIND_RASTER_V3, 8, "ink", 1);
  QVLayer *tone = qvAddLayer(panels, QVKIND_TONE, 1, "tone", 1);
  QVLayer *panel = qvAddLayer(panels, QVKIND_FRAME_FOLDER, 8, "panel");
  panels.GetLayerArray()->RefreshLowerStatus();
  QVLayerArray printed(0);
  // The edit layer is now the folder itself, so its members are kept by the opposite ancestry test
  // from the one that kept the parent above.
  panels.CreateRenderArray(printed, *panels.GetLayerArray(), panel, 0, 1, 1, 1, 1, 0);
  EXPECT_EQ(Layers(printed), (std::vector<QVLayer *>{ink, tone, panel}));
  (void)otherInk;
}

TEST(QVPageRender, InvisibleFolderIsSkippedWholeUnlessCurrent) {
  QVTestMain main;
  for (int current : {0, 1}) {
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    std::vector<QVLayer *> members;
    for (int i = 0; i < 3; ++i) members.push_back(qvAddLayer(page, QVKIND_RASTER_V3, 8, "m", 1));
    QVLayer *folder = qvAddLayer(page, QVKIND_FOLDER, 8, "folder");
    QVLayer *top = qvAddLayer(page, QVKIND_RASTER_V3, 8, "top");
    folder->SetVisibility(0);
    page.GetLayerArray()->RefreshLowerStatus();
    // The members take indices 0 to 2, so 3 is the hidden folder and 4 the layer on top.
    page.GetLayerArray()->SetCurrentIndex(current ? 3 : 4, 0, 1);
    QVLayerArray out(0);
    page.CreateRenderArray(out, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
    EXPECT_EQ(Layers(out), (std::vector<QVLayer *>{top}));
    // Only as the current layer does the folder reach the render settings; shown it is not.
    EXPECT_EQ(folder->IsInRender(), current);
    // If the folder is not current, the walk jumps from index 3 past all its members. If it is,
    // the walk goes on into them, and they get settings because they are visible themselves.
    for (QVLayer *m : members) EXPECT_EQ(m->IsInRender(), current);
    // The current folder got settings but was not inserted, hence -1; otherwise the top layer is
    // the only entry, at 0.
    EXPECT_EQ(out.GetCurrentIndex(), current ? -1 : 0);

    QVLayerArray all(0);
    // takeAll lifts both the skip and the visibility test, so three members, the folder and the
    // top layer all come in. It also puts the render flag on each of them, so this call has to
    // come after the checks of that flag.
    page.CreateRenderArray(all, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(all.GetCount(), 5);
  }
}

TEST(QVPageRender, StoryTextsGoOnTopWhenShown) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayer *title = qvAddLayer(page, QVKIND_TEXT, 8, "title");
  title->SetTextAttribute(1);
  title->SetLayerCategory(QVCATEGORY_TEMPLATE);
  QVLayer *number = qvAddLayer(page, QVKIND_TEXT, 8, "number");
  // Attribute 7 answers to showNumber, as 3 does; attribute 1 above answers to showTitle.
  number->SetTextAttribute(7);
  number->SetLayerCategory(QVCATEGORY_TEMPLATE);
  QVLayer *raster = qvAddLayer(page, QVKIND_RASTER_V3, 8, "raster");
  QVLayerArray shown(0), hidden(0);
  page.CreateRenderArray(shown, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
  // The number lies above the title in the page but below it here: the walk meets the number first
  // and appends each text in turn on top.
  EXPECT_EQ(Layers(shown), (std::vector<QVLayer *>{raster, number, title}));
  // Only showNumber is 0, so the title stays.
  page.CreateRenderArray(hidden, *page.GetLayerArray(), nullptr, 0, 1, 1, 0, 1, 0);
  EXPECT_EQ(Layers(hidden), (std::vector<QVLayer *>{raster, title}));
}

// The crop marks print just below the story's texts; a pasted text, whose attribute word is 9, is no story
// text and stays above them.
TEST(QVPageRender, PrintArrayPutsTheCropMarksBelowTheStoryTexts) {
  QVTestMain main;
  QVPageDocument page;
  QVPageInfo info = qvStoryGeometry();
  // Without this CreateRenderArray would leave the crop marks out and the assertion on them would
  // fail.
  info.EnableDimension(1);
  page.CreateNewPage(info, 0);
  QVLayer *pasted = qvAddLayer(page, QVKIND_TEXT, 8, "pasted");
  pasted->SetTextAttribute(9);
  QVLayer *raster = qvAddLayer(page, QVKIND_RASTER_V3, 8, "raster");
  QVLayer *folio = qvAddLayer(page, QVKIND_TEXT, 8, "folio");
  // Attribute 2 lies in the range 1 to 8 that CreatePrintArray searches for, and with the template
  // category it also puts the folio above the raster and the pasted text.
  folio->SetTextAttribute(2);
  folio->SetLayerCategory(QVCATEGORY_TEMPLATE);
  QVLayerArray array(0);
  page.CreateRenderArray(array, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
  QVLayer *tombow = array.GetTypeLayer(QVKIND_TOMBOW, 0);
  ASSERT_TRUE(tombow) << "the page's crop marks";
  page.CreatePrintArray(array);
  const std::vector<QVLayer *> order = Layers(array);
  const auto at = [&](QVLayer *l) { return std::find(order.begin(), order.end(), l) - order.begin(); };
  EXPECT_EQ(at(tombow), at(folio) - 1);
  EXPECT_LT(at(pasted), at(tombow));
  EXPECT_LT(at(raster), at(tombow));
  // A crop mark layer inserted without being deleted first would make the array one longer than
  // the page.
  EXPECT_EQ(array.GetCount(), page.GetLayerCount()) << "moved, not repeated";
}

TEST(QVPageRender, OutputArrayRepeatsATextFolderBelowItsTexts) {
  QVTestMain main;
  QVTestKinds kinds({QVKIND_TEXT_FOLDER});
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  QVLayer *a = qvAddLayer(page, QVKIND_TEXT, 8, "a", 1);
  QVLayer *b = qvAddLayer(page, QVKIND_TEXT, 8, "b", 1);
  QVLayer *folder = qvAddLayer(page, QVKIND_TEXT_FOLDER, 8, "folder");
  QVLayerArray out(0);
  page.CreateRenderArray(out, *page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
  QVPageDocument::CreateOutputArray(out);
  // The folder was at index 2 with two members, so its copy goes to 2 - 2 = 0 and the rest move up
  // by one.
  ASSERT_EQ(Layers(out), (std::vector<QVLayer *>{folder, a, b, folder}));
  EXPECT_EQ(out.GetTextFrame(0), 1);
  // The marks were put on indices 0 and 1 before the copy went in; they have moved up with their
  // layers.
  EXPECT_EQ(out.GetTextFrameInclude(1), 1);
  EXPECT_EQ(out.GetTextFrameInclude(2), 1);
  EXPECT_EQ(out.GetTextFrame(3), 0);
}

// The default box of one pixel at the page's corner serves tests in which the position plays no
// part.
QVTextLayer *AddText(QVPageDocument &page, const char16_t *string, RECT extent = {0, 0, 1, 1}) {
  auto *text = static_cast<QVTextLayer *>(qvAddLayer(page, QVKIND_TEXT, 8, "t"));
  QVText words;
  words.SetString(string);
  text->SetText(words);
  // Placed by its box in base pixels: the offset in offset units, the size at the layer's resolution.
  const double base = page.GetBaseResolution(), offset = text->GetOffsetResolution(), res = text->GetResolution();
  text->SetOffset(UCPoint(static_cast<int>(extent.left * offset / base), static_cast<int>(extent.top * offset / base)));
  text->SetWidth(static_cast<int>((extent.right - extent.left) * res / base));
  text->SetHeight(static_cast<int>((extent.bottom - extent.top) * res / base));
  return text;
}

// Passes no array, so the export builds its own from the page. The file is closed before it is
// read, and the bytes are read while the folder object still exists.
std::vector<unsigned char> Export(QVPageDocument &page, int side) {
  UCTestFolder folder;
  const std::string path = folder.Native("out.txt");
  {
    UCFile file;
    file.Create(UCFilePath(path.c_str()), 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
    page.ExportTextFile(nullptr, file, side);
    file.Close();
  }
  return UCTestFolder::ReadBytes(path);
}

TEST(QVPageRender, TextExportIsCP932WithCRLF) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  AddText(page, u"end");
  // The export must leave this out: it is a story text, and the array the export builds hides
  // titles.
  QVLayer *story = AddText(page, u"title");
  story->SetTextAttribute(1);
  story->SetLayerCategory(QVCATEGORY_TEMPLATE);
  // In CP932 the second byte of ソ is 0x5C, the same as a backslash, and it must reach the file
  // unchanged.
  AddText(page, u"第一\r\nソース");
  AddText(page, u"hidden")->SetVisibility(0);
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  const auto golden = UCTestFolder::ReadBytes(std::string(dir ? dir : ".") + "/qvpagetext_export.txt");
  // Stops the test if the expected file gave no bytes, since an empty export would otherwise
  // compare equal.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Export(page, 2), golden);
}

TEST(QVPageRender, TextExportOfASpreadTakesOneSide) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 1000, 500);
  page.GetPageInfo()->SetStructure(0, 0);
  page.GetPageInfo()->EnableDimension(0);
  // The middle of the page is at 500, so R lies wholly in the right half and L wholly in the left.
  // R is added first and therefore lies lower, which is why L is written first.
  AddText(page, u"R", RECT{700, 100, 800, 200});
  AddText(page, u"L", RECT{100, 100, 200, 200});
  const struct {
    int side;
    std::string text;
  } cases[] = {{0, "L\r\n\r\n"}, {1, "R\r\n"}, {2, "L\r\n\r\nR\r\n"}};
  for (const auto &c : cases) {
    const auto bytes = Export(page, c.side);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text) << c.side;
  }
}

// A page of two 8-bit layers of thin bars of ink, the upper one moved as the layer move tool moves it
// (a drag, then nudges of a pixel), drawn at a table of resolutions: every bar shows where the move put it.
// The bars lie at all phases of the drawn rows, as a stroke may.
TEST(QVPageRender, AMovedLayerIsDrawnWhereItWasMovedToAtEveryScale) {
  QVTestMain main;
  rendertest::EnsureMemory();
  // The dark pixels of the image in the bar's place at the scale, a pixel of slack round it, and the
  // bar's length there.
  const auto inkAt = [](UCVOffscreen *image, const UCRect &r, double scale) {
    // The ends are trimmed by a pixel while the rows are widened. At scale 0.1 the bar from (400,
    // 200) to (1400, 213) gives columns 41 to 138 and rows 19 to 22, with a length of 98.
    const int l = static_cast<int>(r.left * scale) + 1, rt = static_cast<int>(r.right * scale) - 1;
    const int t = static_cast<int>(r.top * scale) - 1, b = static_cast<int>(r.bottom * scale) + 2;
    int dark = 0;
    for (int y = std::max(0, t); y < std::min(b, image->GetHeight()); ++y)
      for (int x = std::max(0, l); x < std::min(rt, image->GetWidth()); ++x)
        dark += (rendertest::Raw(image, x, y) & 0xFF) < 110;
    // The length is not clipped to the image, so a bar drawn partly outside cannot pass with fewer
    // dark pixels.
    return std::pair{dark, rt - l};
  };
  // Bars of a pen stroke's height, each 3 pixels further off the 150 pixel spacing than the one before.
  const auto bars = [](int top) {
    std::vector<UCRect> out;
    // At scale 0.1 the tops from 200 fall at 20.0, 35.3 and 50.6, so each bar meets the drawn rows
    // at a different fraction.
    for (int k = 0; k < 6; ++k) out.emplace_back(400, top + 153 * k, 1400, top + 153 * k + 13);
    return out;
  };
  // Page pixels; a move may put whole blocks of it into the image and keep the rest as the offset.
  for (const UCPoint shift : {UCPoint(413, -977), UCPoint(938, -696), UCPoint(-311, 650), UCPoint(10, 7)}) {
    QVPageDocument page;
    qvTestGeometry(page, 2400, 3400);
    QVLayer *still = qvAddLayer(page, QVKIND_RASTER_V3, 8, "still");
    QVLayer *moved = qvAddLayer(page, QVKIND_RASTER_V3, 8, "moved");
    // The bars are written straight into the layers' images, so both must exist first.
    ASSERT_TRUE(still && moved && still->GetOffscreenImage() && moved->GetOffscreenImage());
    const std::vector<UCRect> stillBars = bars(200);
    std::vector<UCRect> movedBars = bars(1500);
    for (const UCRect &r : stillBars) rendertest::FillRaw(still->GetOffscreenImage(), r, 0xFF);
    for (const UCRect &r : movedBars) rendertest::FillRaw(moved->GetOffscreenImage(), r, 0xFF);
    // Page pixels per offset unit. At an offset resolution of 6000, for example, it would be 0.1,
    // and one page pixel would be 10 units.
    const double toPage = 600 / moved->GetDocumentOffsetResolution();
    const UCPoint units(static_cast<int>(std::lround(shift.x / toPage)), static_cast<int>(std::lround(shift.y / toPage)));
    const int pixel = static_cast<int>(std::lround(1 / toPage));
    // The drag stops ten pixels short in x; the ten nudges after it make up the rest.
    const UCPoint dragged(units.x - 10 * pixel, units.y);
    // Each step is the difference of two running totals, so the steps add up to the whole drag
    // despite the integer division. For 403 units they are mostly 20 with a few of 21, where 20
    // steps of 403 / 20 would give only 400.
    for (int k = 1; k <= 20; ++k)
      moved->OffsetOffset(UCPoint(dragged.x * k / 20 - dragged.x * (k - 1) / 20, dragged.y * k / 20 - dragged.y * (k - 1) / 20));
    for (int k = 0; k < 10; ++k) moved->OffsetOffset(UCPoint(pixel, 0));
    // The expected place uses the shift in page pixels, not the rounded units, so a loss in the
    // conversion counts against the result.
    for (UCRect &r : movedBars) r.OffsetRect(shift.x, shift.y);
    for (double scale : {0.08, 0.084, 0.085, 0.086, 0.087, 0.088, 0.09, 0.1, 0.125, 0.2, 0.3, 0.5, 1.0}) {
      rendertest::Image image(page.RenderPreview(600 * scale, nullptr, nullptr, 0));
      ASSERT_TRUE(image) << scale;
      for (size_t k = 0; k < movedBars.size(); ++k) {
        const auto [stillInk, stillLength] = inkAt(image.get(), stillBars[k], scale);
        const auto [movedInk, movedLength] = inkAt(image.get(), movedBars[k], scale);
        // The unmoved bar is the control: it goes through the same drawing without an offset, so
        // if only the moved bar fails, the move is the cause. Both need at least as many dark
        // pixels as one full row of the bar; at scale 0.08 its 13 pixels of height shrink to about
        // one row.
        EXPECT_GE(stillInk, stillLength) << "unmoved bar " << k << " at " << scale;
        EXPECT_GE(movedInk, movedLength) << "bar " << k << " moved by " << shift.x << ", " << shift.y << " at " << scale;
      }
    }
  }
}

}  // namespace
