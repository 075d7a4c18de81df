/*
 * Checks three ways of bringing material into a page through its handler: pasting frame folders,
 * inserting ready-made layers, and placing an image by an interactive transform. The first two
 * tests build a bare page by hand and compare its layer names in index order, lowest layer first.
 * The image tests store the import settings before ImportImage, change the pending placement
 * through its transform and filter slots, and then finish it with EndTransform, where 1 applies
 * and 0 cancels. Layers, pixels, kept corners and history are read back afterwards, and undo must
 * return the page to its earlier state.
 */
#include "app/windows/pagedochandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/testsupport/storycommandtest.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/fileio/readimagepos.h"
#include "app/fileio/testsupport/readimagepage.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "app/history/domanager.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/render/testsupport/rendertestimage.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/dialog/windialog.h"

namespace {

using pagedialogtest::runIn;

QVPageInfo smallPage() {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(400, 0, 600), UCLength(300, 0, 600));
  info.SetAlignPageSize();
  return info;
}

// A frame folder at the top of the page with one raster inside; ink in the raster when drawn.
QVLayer *addFrame(QVPageDocument &page, const char *name, int drawn) {
  // The raster goes in before its folder because a folder stands above its contents in the list.
  // Indent 1 against the folder's 0 is what puts the raster inside it.
  QVLayer *inside = page.CreateNewLayer(0, 0, 8, 600, "inside", QVKIND_RASTER_V3, 1);
  page.InsertLayer(inside, -1, 1);
  inside->SetPaletteIndent(1);
  if (drawn) {
    // One pixel of full ink is enough for the frame to count as drawn. The extent blocks are
    // refreshed after the raw write so that they take the new ink into account.
    rendertest::SetRaw(inside->GetOffscreenImage(), 10, 10, 0xFF);
    inside->RefreshExtentBlock();
  }
  QVLayer *folder = page.CreateNewLayer(0, 0, 8, 600, name, QVKIND_FRAME_FOLDER, 1);
  page.InsertLayer(folder, -1, 1);
  folder->SetPaletteIndent(0);
  // The indents were set by hand after insertion, so the nesting state is worked out again once
  // both layers are in place.
  page.GetLayerArray()->RefreshLowerStatus();
  return folder;
}

// Index order runs from the bottom of the page to the top, so a frame reads as its child first and
// the folder second, as in {"inside", "old"}.
std::vector<std::string> names(QVPageDocument &page) {
  std::vector<std::string> out;
  QVLayerArray *a = page.GetLayerArray();
  for (int i = 0; i < a->GetCount(); ++i) out.push_back(a->GetLayer(i)->GetName().GetStr());
  return out;
}

// The layers an image placement makes: the layer, and below a raster layer the empty ruler it keeps.
int Made(uint32_t kind) { return kind == QVKIND_RASTER_V3 ? 2 : 1; }

TEST(PageFramesPaste, OldFramesGiveWayInOneUndoStepAndDrawnOnesAreAskedAbout) {
  runIn([](HostApp &) {
    rendertest::EnsureMemory();
    // Replacing drops the old folder together with its child and leaves two names. Keeping leaves
    // the old pair at the bottom with the new pair above it, four names. Abandoning returns 0 and
    // leaves the page as it stood.
    struct Case {
      const char *what;
      int drawn;
      int answer;  // of the frame change question; -1 when none may come
      int result;
      std::vector<std::string> after;
    } cases[] = {
        {"empty old frames go unasked", 0, -1, 1, {"inside", "new"}},
        {"drawn frames, replace", 1, 0, 1, {"inside", "new"}},
        {"drawn frames, keep", 1, 1, 1, {"inside", "old", "inside", "new"}},
        {"drawn frames, paste abandoned", 1, 2, 0, {"inside", "old"}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      CPageDocHandler handler;
      auto *page = new QVPageDocument;
      handler.SetDocument(page);
      // The page is emptied right after creation so that the name lists compared below hold just
      // the layers this test adds.
      page->CreateNewPage(smallPage(), 0);
      while (page->GetLayerCount()) page->DeleteLayer(page->GetLayerArray()->GetLayer(0), 1);
      addFrame(*page, "old", c.drawn);
      QVPageDocument material;
      material.CreateNewPage(smallPage(), 0);
      while (material.GetLayerCount()) material.DeleteLayer(material.GetLayerArray()->GetLayer(0), 1);
      addFrame(material, "new", 0);
      const std::vector<std::string> before = names(*page);
      int asked = 0;
      // The script answers the frame change question when it opens and counts how often that
      // happens, so a question that should not come shows up as a count of 1 instead of 0.
      winDriverOnDialog("#1173", [&](HWND d) {
        ++asked;
        const int button = c.answer == 0 ? 2321 : c.answer == 1 ? 3 : 2570;
        // Posted rather than sent, so the click waits in the queue and is handled by the dialog's
        // own message loop after this callback has returned.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      EXPECT_EQ(handler.InsertPageFrames(nullptr, &material, 0), c.result);
      // The script refers to locals of this round and, in the unasked case, has never been used.
      // Clearing it here keeps it from answering a dialog of the next round.
      winDriverClearDialogScripts();
      EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
      EXPECT_EQ(names(*page), c.after);
      // An abandoned paste has changed nothing, so the undo and redo round trip is tried only
      // after a paste that went through.
      if (c.result) {
        handler.GetDoManager()->Undo(nullptr, 0);
        EXPECT_EQ(names(*page), before) << "one undo brings the old frames back";
        handler.GetDoManager()->Redo(nullptr, 0);
        EXPECT_EQ(names(*page), c.after);
      }
    }
  });
}

// Inserts two layers above the bottom one of a two-layer page. Their order must be kept, a
// clashing name must be changed, and a single undo must take both out again.
TEST(LayersAtPoint, GoInAboveTheTargetInOrderWithNamesOfTheirOwnAsOneUndoStep) {
  runIn([](HostApp &) {
    rendertest::EnsureMemory();
    CPageDocHandler handler;
    auto *page = new QVPageDocument;
    handler.SetDocument(page);
    page->CreateNewPage(smallPage(), 0);
    while (page->GetLayerCount()) page->DeleteLayer(page->GetLayerArray()->GetLayer(0), 1);
    for (const char *name : {"low", "top"})
      page->InsertLayer(page->CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1), -1, 1);
    // The page creates these layers but does not list them yet. The second one is named "top" on
    // purpose, to clash with a layer already on the page.
    QVLayerPtrArray handed;
    for (const char *name : {"a", "top"}) handed.Add(page->CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1));
    const std::vector<std::string> before = names(*page);
    EXPECT_EQ(handler.InsertLayersAtPoint(nullptr, handed, page->GetLayerArray()->GetLayer(0), 1, UCPoint()), 1);
    // The array comes back empty: after a successful insert the caller holds no layers that it
    // could insert or free a second time.
    EXPECT_EQ(handed.GetSize(), 0);
    // Expected from the bottom: "low" as the target, then "a", then the renamed layer, and the
    // page's own "top", which keeps its name and stays uppermost.
    const std::vector<std::string> after = names(*page);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], "low");
    EXPECT_EQ(after[1], "a");
    EXPECT_NE(after[2], "top") << "a name the page holds is made its own";
    EXPECT_EQ(after[3], "top");
    handler.GetDoManager()->Undo(nullptr, 0);
    EXPECT_EQ(names(*page), before);
  });
}

}  // namespace

// ---- an image placed into a page window

namespace {

// A 60 x 40 image dropped at (290, -10) starts at 290 - 30 = 260 and -10 - 20 = -30, with no
// clamping. Without a drop point the start is held within the page: a centre of (10, 390) gives
// (-20, 370), which becomes (0, 360), since 400 - 40 = 360 is the lowest start that fits. An image
// larger than the page starts at 0.
TEST(ReadImageStart, ADropPointCentresAnywhereAndTheViewsCentreStaysWithinThePage) {
  const UCSize page(300, 400);
  const UCPoint drop(290, -10), middle(150, 200), corner(10, 390);
  struct Case {
    const char *what;
    int w, h;
    // Null means that no drop point was given, and the start is then worked out from the view's
    // centre instead.
    const UCPoint *drop;
    UCPoint centre, expected;
  } cases[] = {
      {"dropped beyond the page's edges", 60, 40, &drop, middle, {260, -30}},
      {"centred on the view", 60, 40, nullptr, middle, {120, 180}},
      {"the view's centre near a corner: kept inside", 60, 40, nullptr, corner, {0, 360}},
      {"wider and higher than the page: at its top-left", 400, 500, nullptr, middle, {0, 0}},
  };
  for (const Case &c : cases) {
    const UCPoint at = ReadImageStartPoint(c.w, c.h, page, c.drop, c.centre);
    EXPECT_EQ(at.x, c.expected.x) << c.what;
    EXPECT_EQ(at.y, c.expected.y) << c.what;
  }
}

// Fixture for placing an image in an opened page window. It supplies the page, a small test image
// and a way to read back single pixels.
class ReadImageWindow : public StoryCommandTest {
 protected:
  CPageWindowObject *OpenPage(const std::string &folder) { return QvOpenReadImagePage(folder); }
  // 60 x 40 opaque grey pixels at 600 per inch.
  static UCVOffscreen *Grey() {
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
    image->Create(ucGetVirtualMemory(), 60, 40, 600);
    // The grey is 0x80, or 128, in each colour channel, so its darkness as ink is 255 - 128 = 127.
    // The tests below look for that value.
    image->RectFill(UCRect(0, 0, 60, 40), 0, 0xFF808080);
    return image;
  }
  // Gives the first byte at the position, which in an 8-bit image is the tone itself. The lock
  // must last until the byte has been read. Where there is no address the answer is 0, the same as
  // for a blank pixel.
  static uint32_t Pixel(UCVOffscreen *image, int x, int y) {
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    const unsigned char *p = image->GetCurrentAddress();
    return p ? *p : 0;
  }
};

// Follows one raster placement from the drop to the stored result: preview, corners, finished
// pixels, tone settings, history name and the corner positions kept for later.
TEST_F(ReadImageWindow, ADroppedImageCentresOnItsPointAndItsAppliedCornersAreKeptInMillimetres) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    IMPORTIMAGE_SETTINGS settings;
    settings.bitCount = 8;
    settings.monoTraceType = 3;
    settings.threshold = 90;
    // The settings reach the import through the store and not as arguments, so they have to be
    // saved before ImportImage is called.
    SaveImportImageSettings(settings);
    // Half of 60 x 40 taken off (280, 30) puts the image at left 250 and top 10, and so at right
    // 310 and bottom 50.
    const UCPoint drop(280, 30);
    ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Grey(), "grey", nullptr, &drop), 1);
    ASSERT_TRUE(handler->GetTransform());
    // The preview shows the grey as the ink of the 8-bit tone to come: black of its darkness.
    UCVOffscreen *preview = handler->GetTransform()->GetSourceCopies()[0]->GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(preview, 0);
      preview->MoveCursor(10, 10);
      EXPECT_EQ(preview->Get32BitColor(), 0x7F000000u);
    }
    // Corners run from top-left to bottom-left, bottom-right and top-right, so index 2 holds the
    // right and bottom edges.
    const UCPointD *c = handler->GetTransform()->GetCorners();
    EXPECT_EQ(c[0].x, 250);
    EXPECT_EQ(c[0].y, 10);
    EXPECT_EQ(c[2].x, 310) << "the image reaches beyond the page";
    handler->EndTransform(1, 0);
    ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
    UCVOffscreen *made = page->GetLayer(start + 1)->GetOffscreenImage();
    // (260, 30) lies inside the span from 250 to 310 and carries the grey's ink of 127. (240, 30)
    // lies left of it and must stay blank.
    EXPECT_EQ(Pixel(made, 260, 30), 127u);
    EXPECT_EQ(Pixel(made, 240, 30), 0u);
    int trace = 0, threshold = 0;
    page->GetLayer(start + 1)->GetMonoTraceType(trace, threshold);
    EXPECT_EQ(trace, 3) << "the 8-bit layer shows its tones as chosen";
    EXPECT_EQ(threshold, 90);
    CDoManager *history = handler->GetDoManager();
    EXPECT_STREQ(history->GetItem(history->GetCount() - 1)->GetName().GetStr(), "Import Image");
    // Pixels become millimetres by 25.4 / 600: the left edge at 250 is kept as about 10.58, the
    // bottom at 50 as about 2.12 and the right at 310 as about 13.12.
    UCPointD kept[4];
    LoadReadImageImagePos(kept);
    EXPECT_DOUBLE_EQ(kept[0].x, 250 * 25.4 / 600);
    EXPECT_DOUBLE_EQ(kept[1].y, 50 * 25.4 / 600);
    EXPECT_DOUBLE_EQ(kept[2].x, 310 * 25.4 / 600);
    UCPointD layout[4];
    // Raster and template placements are kept in separate stores, and applying a raster must leave
    // the template's alone.
    LoadReadImageTemplatePos(layout);
    EXPECT_EQ(layout[0].x, 0) << "no template placement was kept";
  });
}

// The filters must work on the image as it was handed in, not on the last derived result, or
// deriving twice would apply them twice.
TEST_F(ReadImageWindow, TheFilterSlotsReachTheLayerOnceHoweverOftenTheImageIsDerivedAgain) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    IMPORTIMAGE_SETTINGS settings;
    settings.bitCount = 8;
    SaveImportImageSettings(settings);
    // The inversion comes from the kind 3 passed along with the data. The data of "inverted" and
    // "noLevels" stays as constructed, and only "none" is altered.
    QVLayerFilterData none, noLevels, inverted;
    none.posterize = 0;
    struct Slot {
      int index;
      int32_t kind;
      const QVLayerFilterData *data;
    };
    // Ink of 127 inverted gives 255 - 127 = 128. In the case of two rounds, a second inversion on
    // top of the first would bring 127 back, so 128 shows that the inversion counted once.
    struct Case {
      const char *what;
      std::vector<std::vector<Slot>> rounds;  // each round sets its slots, then derives the image
      uint32_t ink;                           // of the grey's 127 at the page's middle
    } cases[] = {
        {"no slot", {}, 127},
        {"inverted", {{{0, 3, &inverted}}}, 128},
        {"posterize of no levels and levels of no values add nothing", {{{0, 4, &none}, {1, 6, &noLevels}}}, 127},
        {"derived again after another slot changed: inverted once", {{{0, 3, &inverted}}, {{1, 4, &none}}}, 128},
        {"set but never derived: the apply takes it", {}, 128},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Grey(), "grey", nullptr), 1);
      CReadImageInfo *info = handler->GetReadImageInfo();
      ASSERT_TRUE(info);
      for (const auto &round : c.rounds) {
        for (const Slot &slot : round) info->SetFilterData(slot.index, slot.kind, *slot.data);
        info->UpdateImage(1);
      }
      // Only the last case has no rounds and still expects 128. Its slot is set without
      // UpdateImage, which leaves it to EndTransform to take the filter in.
      if (c.rounds.empty() && c.ink == 128) info->SetFilterData(2, 3, inverted);
      handler->EndTransform(1, 0);
      ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      // With no drop point the image is centred on the view, so (150, 200) falls in the middle of
      // the grey.
      EXPECT_EQ(Pixel(page->GetLayer(start + 1)->GetOffscreenImage(), 150, 200), c.ink);
      // One undo has to remove both the layer and its ruler, which also gives the next case the
      // same starting count.
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
      ASSERT_EQ(page->GetLayerCount(), start);
    }
  });
}

// Places the image as a template at several sizes, with and without enough memory, and checks
// which layer kind and resolution come out and what the template remembers.
TEST_F(ReadImageWindow, ATemplateKeepsItsSourceCornersAndSlotsAtTheCoarsestResolutionItsPlacementAllows) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    const std::vector<UCPointD> upright{{120, 180}, {120, 220}, {180, 220}, {180, 180}};
    const std::vector<UCPointD> doubled{{90, 160}, {90, 240}, {210, 240}, {210, 160}};
    const std::vector<UCPointD> fourfold{{30, 120}, {30, 280}, {270, 280}, {270, 120}};
    // A quadrilateral of no right angle, each side at least the image's at 600 per inch.
    const std::vector<UCPointD> skewed{{100, 170}, {110, 230}, {190, 235}, {175, 165}};
    // Corners 120 x 80 apart are twice the 60 x 40 image, so 600 / 2 = 300 suffices; 240 x 160 is
    // four times, giving 150. The skewed shape's top side is about 75 long against 60, only 1.25
    // times, so it stays at 600. When memory is short the upright case falls from 600 to 150,
    // while the fourfold case is at 150 already and can only become a raster layer.
    struct Case {
      const char *what;
      const std::vector<UCPointD> &corners;
      int memoryShort;
      uint32_t kind;
      double resolution;
      int told;
    } cases[] = {
        {"as large as the image", upright, 0, QVKIND_TEMPLATE, 600, 0},
        {"twice as large: half the resolution", doubled, 0, QVKIND_TEMPLATE, 300, 0},
        {"a quadrilateral", skewed, 0, QVKIND_TEMPLATE, 600, 0},
        {"memory short: the coarsest resolution", upright, 1, QVKIND_TEMPLATE, 150, 1},
        {"memory short at the coarsest already: a raster layer", fourfold, 1, QVKIND_RASTER_V3, 150, 1},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      IMPORTIMAGE_SETTINGS settings;
      settings.layerKind = 1283;
      settings.bitCount = 32;
      SaveImportImageSettings(settings);
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Grey(), "grey", nullptr), 1);
      CReadImageInfo *info = handler->GetReadImageInfo();
      ASSERT_TRUE(info);
      QVLayerFilterData inverted;
      // An unusual brightness marks the data, so the check at the end proves that the slot's
      // contents arrived and not merely its kind.
      inverted.brightness = 7;
      info->SetFilterData(4, 3, inverted);
      handler->GetTransform()->SetCorners(c.corners.data());
      // Allocation failure is armed just around EndTransform: the setup before it needs memory,
      // and so do the checks after it. The count of message boxes is taken first, so that the
      // difference shows whether the user was told.
      const int boxes = Boxes();
      if (c.memoryShort) ulSetAllocFailureCountdownForTest(0);
      handler->EndTransform(1, 0);
      ulSetAllocFailureCountdownForTest(-1);
      EXPECT_EQ(Boxes(), boxes + c.told);
      ASSERT_EQ(page->GetLayerCount(), start + Made(c.kind));
      // The new layer is the topmost of those made. For a raster that is start + 1, above its
      // ruler; for a template it is start itself.
      QVLayer *layer = page->GetLayer(start + Made(c.kind) - 1);
      EXPECT_EQ(layer->GetLayerType(), c.kind);
      EXPECT_EQ(layer->GetResolution(), c.resolution);
      UCPointD kept[4];
      LoadReadImageTemplatePos(kept);
      // The cast fails for the raster fallback, which has no source image, corners or slots to
      // look at, so these checks are passed over there.
      if (auto *layout = dynamic_cast<QVTemplateLayer *>(layer)) {
        EXPECT_EQ(layer->GetBitCount(), 32);
        ASSERT_TRUE(layout->GetOrgImage());
        // The source keeps its own 60 pixels of width whatever resolution the layer was given.
        EXPECT_EQ(layout->GetOrgImage()->GetWidth(), 60);
        UCPointD points[4];
        // The layer and the store both keep the corners in millimetres. For the doubled case the
        // first x of 90 pixels is 90 * 25.4 / 600 = 3.81.
        layout->GetTransformPoint(points);
        for (int i = 0; i < 4; ++i) {
          EXPECT_NEAR(points[i].x, c.corners[i].x * 25.4 / 600, 1e-9) << i;
          EXPECT_NEAR(kept[i].y, c.corners[i].y * 25.4 / 600, 1e-9) << i;
        }
        int enabled = 0;
        QVLayerFilterData slot;
        layout->GetFilterData(4, enabled, slot);
        EXPECT_EQ(enabled, 3);
        EXPECT_EQ(slot.brightness, 7);
      }
      IMPORTIMAGE_SETTINGS stored;
      LoadImportImageSettings(stored);
      EXPECT_EQ(stored.layerKind, 1283) << "the settings chosen are kept, not the fallback";
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
      ASSERT_EQ(page->GetLayerCount(), start);
    }
  });
}

// The layer as its page file holds it.
std::vector<uint8_t> ReadImageLayerBytes(QVLayer *layer) {
  UCArchiveMem archive(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  layer->Serialize(archive);
  // The bytes are copied out because the archive is a local and ends with this function.
  return std::vector<uint8_t>(archive.GetData(), archive.GetData() + archive.GetDataSize());
}

// Opens an existing template for placing again, first cancelling and then applying. The snapshot
// taken beforehand is the measure for both the cancel and the undo.
TEST_F(ReadImageWindow, ATemplatePlacedAgainTakesItsPlaceAndOneUndoPutsItBackByteForByte) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPage(home.Tmp() + "/page");
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    IMPORTIMAGE_SETTINGS settings;
    settings.layerKind = 1283;
    settings.bitCount = 32;
    SaveImportImageSettings(settings);
    const UCPointD skewed[4] = {{100, 170}, {110, 230}, {190, 235}, {175, 165}};
    const UCPointD moved[4] = {{20, 40}, {20, 120}, {140, 120}, {140, 40}};
    ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Grey(), "grey", nullptr), 1);
    QVLayerFilterData inverted;
    handler->GetReadImageInfo()->SetFilterData(0, 3, inverted);
    handler->GetTransform()->SetCorners(skewed);
    handler->EndTransform(1, 0);
    ASSERT_EQ(page->GetLayerCount(), start + 1);
    QVLayer *layout = page->GetLayer(start);
    ASSERT_EQ(layout->GetLayerType(), uint32_t(QVKIND_TEMPLATE));
    // Colour and transparency get recognisable values before the snapshot, so that it can be seen
    // whether the replacement template takes them over.
    layout->SetPaletteColor(0x123456);
    layout->SetTransparency(128);
    const std::vector<uint8_t> before = ReadImageLayerBytes(layout);
    const int historyBefore = handler->GetDoManager()->GetCount();

    // Cancel comes first because it must leave the very same layer on the page, and the applying
    // round then starts from that layer.
    for (int apply : {0, 1}) {
      SCOPED_TRACE(apply);
      ASSERT_EQ(handler->EditTemplateLayer(w->GetPageView(), layout), 1);
      EXPECT_EQ(layout->IsVisibility(), 0) << "the template hides behind its placement";
      const UCPointD *c = handler->GetTransform()->GetCorners();
      for (int i = 0; i < 4; ++i) {
        // The template holds its corners in millimetres, so the pixel positions they come back as
        // are compared to within 1.
        EXPECT_NEAR(c[i].x, skewed[i].x, 1) << i;
        EXPECT_NEAR(c[i].y, skewed[i].y, 1) << i;
      }
      int32_t kind = 0;
      QVLayerFilterData slot;
      handler->GetReadImageInfo()->GetFilterData(0, kind, slot);
      EXPECT_EQ(kind, 3) << "the template's filters come with it";
      handler->GetTransform()->SetCorners(moved);
      handler->EndTransform(apply, 0);
      EXPECT_EQ(page->GetLayerCount(), start + 1);
      if (!apply) {
        EXPECT_EQ(page->GetLayer(start), layout);
        EXPECT_EQ(ReadImageLayerBytes(layout), before) << "a cancelled placement leaves the template as it was";
        EXPECT_EQ(handler->GetDoManager()->GetCount(), historyBefore);
        continue;
      }
      QVLayer *made = page->GetLayer(start);
      ASSERT_NE(made, layout);
      // The old template is off the page but still alive: the undo below puts this same object
      // back, not a copy of it.
      EXPECT_EQ(page->GetLayerArray()->GetIndex(layout), -1) << "the old template left the page";
      EXPECT_EQ(made->GetLayerType(), uint32_t(QVKIND_TEMPLATE));
      EXPECT_STREQ(made->GetName().GetStr(), "grey");
      EXPECT_EQ(made->GetPaletteColor(), 0x123456u);
      EXPECT_EQ(made->GetTransparency(), 128);
      UCPointD points[4];
      dynamic_cast<QVTemplateLayer *>(made)->GetTransformPoint(points);
      EXPECT_NEAR(points[2].x, 140 * 25.4 / 600, 1e-9);
      EXPECT_EQ(handler->GetDoManager()->GetCount(), historyBefore + 1) << "one undo step";
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
      ASSERT_EQ(page->GetLayerCount(), start + 1);
      EXPECT_EQ(page->GetLayer(start), layout);
      // The placement hid the template before replacing it, so undo has to bring it back visible
      // and not in that hidden state.
      EXPECT_EQ(layout->IsVisibility(), 1);
      EXPECT_EQ(ReadImageLayerBytes(layout), before) << "undo restores the template byte for byte";
    }
  });
}

}  // namespace
