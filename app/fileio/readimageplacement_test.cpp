/*
 * Places images through the page handler and checks what the page holds afterwards. ImportImage
 * begins a transform, a test moves its corners, and EndTransform applies the placement with 1 or
 * cancels it with 0. The settings are stored before an import begins, because the call itself
 * takes none. Results are read back as layer counts, single pixels, history positions or whole
 * serialised layers. Most looping tests undo each applied case, so that the next one starts from
 * the same page.
 */
#include "app/fileio/readimageplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/testsupport/storycommandtest.h"
#include "app/fileio/testsupport/readimagepage.h"
#include "app/history/domanager.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/archive/ucarchivemem.h"
#include "common/geometry/ucpoint.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace readimageplacement_test {

// The limit is the page at its coarsest resolution, and the tighter side decides the scale. 76 x
// 100 shrinks by 75/76, so the height 98.7 becomes 99; 75 x 101 shrinks by 100/101, so the width
// 74.3 becomes 74.
TEST(ReadImagePreviewSize, AnImageAsLargeAsThePageAtItsCoarsestIsKeptOnePixelMoreIsReduced) {
  const UCSize limit(75, 100);
  struct Case {
    const char *what;
    int w, h;
    UCSize shown;
  } cases[] = {
      {"smaller", 60, 40, {60, 40}},
      {"exactly the page", 75, 100, {75, 100}},
      {"one column more", 76, 100, {75, 99}},
      {"one row more", 75, 101, {74, 100}},
      {"far wider: the width fits, the height follows", 750, 10, {75, 1}},
  };
  for (const Case &c : cases) {
    const UCSize s = ReadImagePreviewSize(c.w, c.h, limit);
    EXPECT_EQ(s.cx, c.shown.cx) << c.what;
    EXPECT_EQ(s.cy, c.shown.cy) << c.what;
  }
}

// Shared ground for the placement tests: a page to import into, an image whose columns can be told
// apart, and readers for one pixel or the whole page. The tests hand each image they make to
// ImportImage and do not free it themselves.
class ReadImagePlacement : public StoryCommandTest {
 protected:
  CPageWindowObject *OpenPlacementPage() { return QvOpenReadImagePage(home.Tmp() + "/placement"); }
  // Columns alternately black and white at 600 per inch, the top-left pixel clear: detail that a
  // preview at a quarter of the resolution cannot hold.
  static UCVOffscreen *Stripes(int w, int h) {
    UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
    image->Create(ucGetVirtualMemory(), w, h, 600);
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        image->MoveCursor(x, y);
        // Even columns are opaque black and odd ones opaque white, so a pixel's colour tells
        // whether it came from the right column. Pixel (0, 0) alone has zero alpha, to show
        // whether transparency survives.
        image->Set32BitColor(x == 0 && y == 0 ? 0x00000000u : x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
      }
    return image;
  }
  // Gives 0 where the image has no pixel at that position, which is also what a clear pixel gives;
  // a check for clear therefore holds outside the image too.
  static uint32_t Colour(UCVOffscreen *image, int x, int y) {
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    return image->GetCurrentAddress() ? image->Get32BitColor() : 0;
  }
  // One byte string for each layer, in layer order, so comparing two results catches a changed
  // count, order or content.
  static std::vector<std::vector<uint8_t>> PageBytes(QVPageDocument *page) {
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < page->GetLayerCount(); ++i) {
      UCArchiveMem archive(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
      page->GetLayer(i)->Serialize(archive);
      // Copied out, because the archive and its buffer end with this turn of the loop.
      out.emplace_back(archive.GetData(), archive.GetData() + archive.GetDataSize());
    }
    return out;
  }
};

// The preview and the final layer are checked apart: the first may lose detail, the second must be
// drawn from the full image. At 150 per inch one preview pixel covers four page pixels, so the 75
// x 99 preview of the 76 x 100 image begins as a box of 300 x 396.
TEST_F(ReadImagePlacement, ThePreviewIsReducedAtTheCoarsestResolutionAndTheLayerIsMadeFromTheImage) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    struct Case {
      const char *what;
      int w, h;
      UCRect begin;  // the frame's start: the preview's box in page pixels
    } cases[] = {
        {"as large as the page at 150: pixel for pixel", 75, 100, {0, 0, 300, 400}},
        {"one column more: reduced", 76, 100, {0, 0, 300, 396}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      IMPORTIMAGE_SETTINGS settings;
      settings.bitCount = 32;
      SaveImportImageSettings(settings);
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Stripes(c.w, c.h), "stripes", nullptr), 1);
      CTransform *t = handler->GetTransform();
      ASSERT_TRUE(t);
      QVLayer *preview = t->GetSourceCopies()[0];
      EXPECT_EQ(preview->GetResolution(), 150);
      EXPECT_EQ(t->GetBeginRect(), c.begin);
      // Only the image that fits is compared pixel by pixel, since reducing blends neighbouring
      // stripes. Column 2 is even and so black, column 3 odd and so white; the clear pixel (0, 0)
      // shows as white.
      if (c.w == 75) {
        EXPECT_EQ(Colour(preview->GetOffscreenImage(), 2, 5), 0xFF000000u) << "copied, not resampled";
        EXPECT_EQ(Colour(preview->GetOffscreenImage(), 3, 5), 0xFFFFFFFFu);
        EXPECT_EQ(Colour(preview->GetOffscreenImage(), 0, 0), 0xFFFFFFFFu) << "the preview is opaque";
      }
      // The frame keeps the image's size on the page whatever the preview's.
      const UCPointD *corners = t->GetCorners();
      // Corners 0 and 2 lie opposite each other, so their difference is the frame's width and
      // height. At 600 per inch one image pixel is one page pixel, hence exactly the image's own
      // size.
      EXPECT_EQ(corners[2].x - corners[0].x, c.w);
      EXPECT_EQ(corners[2].y - corners[0].y, c.h);
      // Held by value, so the later comparison does not depend on what the corners pointer shows
      // after the move.
      const UCPointD placed = corners[0];
      t->MoveBy(7, 5);
      // The move is recorded before the reset, so Reset must go back to the first placement and
      // not just to the last recorded step.
      t->RecordHistory(1, 0);
      t->Reset();
      EXPECT_EQ(t->GetCorners()[0].x, placed.x) << "reset puts the image back where it was put";
      EXPECT_EQ(t->GetCorners()[2].x - t->GetCorners()[0].x, c.w);
      // The order is top-left, bottom-left, bottom-right, top-right. Whole-pixel corners at the
      // image's own size let every image column land on one page column, so the exact colours can
      // be checked below.
      const UCPointD upright[4] = {{10, 20}, {10, 20.0 + c.h}, {10.0 + c.w, 20.0 + c.h}, {10.0 + c.w, 20}};
      t->SetCorners(upright);
      handler->EndTransform(1, 0);
      ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      UCVOffscreen *made = page->GetLayer(start + 1)->GetOffscreenImage();
      EXPECT_EQ(page->GetLayer(start + 1)->GetResolution(), 600);
      // Page column x holds image column x - 10: 11 is column 1, white, and 12 is column 2, black.
      // The last entry is the image's final column, 74 and black in the first case, 75 and white
      // in the second.
      for (int x : {11, 12, 40, 41, 10 + c.w - 1})
        EXPECT_EQ(Colour(made, x, 50), (x - 10) % 2 ? 0xFFFFFFFFu : 0xFF000000u) << "column " << x;
      EXPECT_EQ(Colour(made, 10, 20) >> 24, 0u) << "the image's clear pixel stays clear";
      EXPECT_EQ(Colour(made, 9, 50) >> 24, 0u);
      // Takes the layer and its ruler out together, so that the next case finds the page at its
      // starting count.
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
      ASSERT_EQ(page->GetLayerCount(), start);
    }
  });
}

// Runs the import through several depths, two layer kinds and turned frames, since each makes its
// layer differently. The history must grow by exactly one step, and undoing that step must give
// back the same serialised bytes.
TEST_F(ReadImagePlacement, EachApplyIsOneUndoStepThatRestoresThePageByteForByte) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    struct Case {
      const char *what;
      int layerKind, bits;
      uint32_t monoTrace;
      double turn;
    } cases[] = {
        {"8-bit raster, turned", 269, 8, 3, 30},
        {"2-bit threshold", 269, 2, 100, 0},
        {"1-bit dither, turned", 269, 1, 101, 45},
        {"32-bit template, turned", 1283, 32, 0, 20},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      IMPORTIMAGE_SETTINGS settings;
      settings.layerKind = c.layerKind;
      settings.bitCount = c.bits;
      settings.monoTraceType = c.monoTrace;
      SaveImportImageSettings(settings);
      const std::vector<std::vector<uint8_t>> before = PageBytes(page);
      CDoManager *history = handler->GetDoManager();
      const int steps = history->GetPosition();
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Stripes(120, 90), "stripes", nullptr), 1);
      CTransform *t = handler->GetTransform();
      if (c.turn) t->RotateBy(c.turn);
      // Gathers the frame's left and top edges and its centre, the mean of the four corners, which
      // a turn does not move. It is done before the apply, while the transform is still there to
      // ask.
      double left = 1e9, top = 1e9, cx = 0, cy = 0;
      for (int i = 0; i < 4; ++i) {
        const UCPointD p = t->GetCorners()[i];
        left = std::min(left, p.x), top = std::min(top, p.y), cx += p.x / 4, cy += p.y / 4;
      }
      handler->EndTransform(1, 0);
      EXPECT_EQ(history->GetPosition(), steps + 1);
      // A raster layer comes with its empty ruler below it.
      const int layersMade = c.layerKind == 1283 ? 1 : 2;
      // The layer made is the topmost of the new ones: with n layers before, a template sits at
      // index n, and a raster layer at n + 1, above its ruler.
      ASSERT_EQ(page->GetLayerCount(), int(before.size()) + layersMade);
      QVLayer *made = page->GetLayer(int(before.size()) + layersMade - 1);
      // Turns page pixels at 600 per inch into the layer's own; a layer at 150, for example, gives
      // 0.25, so page column 200 is read at 50.
      const double f = made->GetResolution() / 600;
      // Every other column is black: one of three neighbours holds ink at any depth.
      uint32_t ink = 0;
      for (int dx = -1; dx <= 1; ++dx) ink |= Colour(made->GetOffscreenImage(), int(cx * f) + dx, int(cy * f)) >> 24;
      EXPECT_NE(ink, 0u) << "inside";
      if (c.turn) {
        // A turn leaves empty triangles in the corners of the frame's bounding box. Even at 20
        // degrees the shorter leg is about 90 x sin 20, or 31 pixels, so a point 3 pixels in from
        // both edges is still outside the image.
        EXPECT_EQ(Colour(made->GetOffscreenImage(), int((left + 3) * f), int((top + 3) * f)) >> 24, 0u)
            << "the turned image's corners beside it are clear";
      }
      history->Undo(w->GetPageView(), 0);
      EXPECT_EQ(PageBytes(page), before);
    }
  });
}

// Mid grey brought to one bit: cut at the threshold it is one colour, the smart threshold keeps its tone
// as about half the pixels inked.
TEST_F(ReadImagePlacement, TheSmartThresholdKeepsAGreysToneWhereTheThresholdCutsIt) {
  // The grey 0x9A is 154, lighter than the cut, so the plain threshold must ink nothing. The
  // square has 1600 pixels, and the bounds 600 and 1000 accept between 37.5 and 62.5 percent of
  // them for the smart one.
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    struct Case {
      uint32_t monoTrace;
      int lowest, highest;  // inked pixels of the 40 x 40 square
    } cases[] = {{100, 0, 0}, {102, 600, 1000}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.monoTrace);
      IMPORTIMAGE_SETTINGS settings;
      settings.layerKind = 269;
      settings.bitCount = 1;
      settings.monoTraceType = c.monoTrace;
      settings.threshold = 127;
      SaveImportImageSettings(settings);
      UCVOffscreen *grey = UCVOffscreen::CreateOffscreen(32);
      grey->Create(ucGetVirtualMemory(), 40, 40, 600);
      grey->RectFill(grey->GetRect(), 0, 0xFF9A9A9Au);
      const int start = page->GetLayerCount();
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, grey, "grey", nullptr), 1);
      const UCPointD upright[4] = {{10, 20}, {10, 60}, {50, 60}, {50, 20}};
      handler->GetTransform()->SetCorners(upright);
      handler->EndTransform(1, 0);
      ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      QVLayer *made = page->GetLayer(start + 1);
      // At 600 per inch layer pixels and page pixels coincide, which lets the count below use the
      // placed corners, 10 to 50 across and 20 to 60 down, without scaling.
      ASSERT_EQ(made->GetResolution(), 600);
      int inked = 0;
      for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 50; ++x) inked += (Colour(made->GetOffscreenImage(), x, y) >> 24) != 0;
      EXPECT_GE(inked, c.lowest);
      EXPECT_LE(inked, c.highest);
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
    }
  });
}

// Greys either side of the threshold and on it: the preview shows each as the layer made holds it.
TEST_F(ReadImagePlacement, ThePreviewCutsEachGreyAsTheLayerMadeCutsIt) {
  // Compares the two at the edge of the cut, where a difference of one grey would show. Both
  // depths run, because each brings the image down to its own number of bits.
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    for (int bits : {1, 2}) {
      SCOPED_TRACE(bits);
      IMPORTIMAGE_SETTINGS settings;
      settings.layerKind = 269;
      settings.bitCount = bits;
      settings.monoTraceType = 100;
      settings.threshold = 127;
      SaveImportImageSettings(settings);
      // Columns of 20 pixels: 127, 128 (255 - the threshold) and 129.
      UCVOffscreen *greys = UCVOffscreen::CreateOffscreen(32);
      greys->Create(ucGetVirtualMemory(), 60, 20, 600);
      // Multiplying by 0x10101 repeats the grey in all three colour bytes: 128 becomes 0x808080.
      for (int i = 0; i < 3; ++i) greys->RectFill(UCRect(i * 20, 0, i * 20 + 20, 20), 0, 0xFF000000u | (127u + i) * 0x10101u);
      const int start = page->GetLayerCount();
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, greys, "greys", nullptr), 1);
      CTransform *t = handler->GetTransform();
      UCVOffscreen *preview = t->GetSourceCopies()[0]->GetOffscreenImage();
      // The preview may have fewer pixels than the 60-wide image, so each column's centre, at 10,
      // 30 and 50, is scaled before it is read. The ink is noted before EndTransform, while the
      // transform still has its preview.
      const double shown = preview->GetWidth() / 60.0;
      bool previewInk[3];
      for (int i = 0; i < 3; ++i) previewInk[i] = Colour(preview, int((i * 20 + 10) * shown), int(10 * shown)) == 0xFF000000u;
      const UCPointD upright[4] = {{100, 100}, {100, 120}, {160, 120}, {160, 100}};
      t->SetCorners(upright);
      handler->EndTransform(1, 0);
      ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
      UCVOffscreen *made = page->GetLayer(start + 1)->GetOffscreenImage();
      for (int i = 0; i < 3; ++i) {
        const uint32_t layer = Colour(made, 100 + i * 20 + 10, 110);
        // Alpha alone would also accept an opaque white pixel, so the colour must be black as
        // well.
        const bool layerInk = (layer >> 24) != 0 && (layer & 0xFFFFFFu) == 0;
        EXPECT_EQ(previewInk[i], layerInk) << "grey " << 127 + i;
        // Only 127 is inked: the grey equal to 255 - 127 = 128 already counts as white.
        EXPECT_EQ(layerInk, i == 0) << "grey " << 127 + i;
      }
      handler->GetDoManager()->Undo(w->GetPageView(), 0);
    }
  });
}

// A selection must not crop the image being placed, so it is put away for the length of the
// placement and returns with the same state and bounds, whichever way that ends.
TEST_F(ReadImagePlacement, ThePagesSelectionWaitsAsideAndTheLayerChoiceComesBackOnCancel) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    QVLayerArray *layers = page->GetLayerArray();
    CSelectArea *selection = handler->GetSelectArea();
    ASSERT_TRUE(selection);
    if (!selection->GetOffscreen(0)) {
      ASSERT_TRUE(selection->CreateMaskLayers(1));
    }
    selection->SelectRect(w->GetPageView(), UCRect(10, 10, 50, 60), SELECT_NEW, 0, 0);
    const uint32_t state = selection->GetState();
    // Without a real selection here, the later check that it is put away would hold for no reason.
    ASSERT_NE(state, uint32_t(SELECTAREA_NONE));
    UCRect bounds;
    selection->GetRect(bounds, 0);
    // Each layer's selected flag in order, then the index of the current layer, so one comparison
    // covers both.
    auto chosen = [&] {
      std::vector<int> out;
      for (int i = 0; i < layers->GetCount(); ++i) out.push_back(layers->GetLayer(i)->IsSelected());
      out.push_back(layers->GetIndex(layers->GetCurrentLayer()));
      return out;
    };
    const std::vector<int> before = chosen();
    // The cancel goes first because it is compared with the flags taken before; the apply adds
    // layers and would change that list's length.
    for (int apply : {0, 1}) {
      SCOPED_TRACE(apply);
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Stripes(40, 30), "stripes", nullptr), 1);
      EXPECT_EQ(selection->GetState(), uint32_t(SELECTAREA_NONE)) << "the whole image is placed";
      handler->EndTransform(apply, 0);
      EXPECT_EQ(selection->GetState(), state);
      UCRect now;
      selection->GetRect(now, 0);
      EXPECT_EQ(now, bounds);
      if (!apply) {
        EXPECT_EQ(chosen(), before) << "a cancelled placement leaves the layers as they were chosen";
      }
    }
  });
}

TEST_F(ReadImagePlacement, AnImageDroppedOverThePagesCornerIsClippedAtItsEdges) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    IMPORTIMAGE_SETTINGS settings;
    settings.bitCount = 32;
    SaveImportImageSettings(settings);
    // Centred on (5, 5): the image's top-left 15 x 10 pixels lie beyond the page.
    const UCPoint drop(5, 5);
    ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Stripes(40, 30), "stripes", nullptr, &drop), 1);
    // The drop point is the image's centre: 5 - 40 / 2 = -15. The corner may lie off the page; the
    // clipping comes with the apply.
    EXPECT_EQ(handler->GetTransform()->GetCorners()[0].x, -15);
    handler->EndTransform(1, 0);
    ASSERT_EQ(page->GetLayerCount(), start + 2);  // the layer and its empty ruler below it
    UCVOffscreen *made = page->GetLayer(start + 1)->GetOffscreenImage();
    // Page pixel (x, y) shows image pixel (x + 15, y + 10), so (24, 19) is (39, 29), the image's
    // last one.
    EXPECT_EQ(Colour(made, 0, 0), 0xFFFFFFFFu) << "the image's column 15";
    EXPECT_EQ(Colour(made, 1, 0), 0xFF000000u);
    EXPECT_EQ(Colour(made, 24, 19), 0xFFFFFFFFu) << "its last column, 39";
    EXPECT_EQ(Colour(made, 25, 19) >> 24, 0u) << "beyond it";
  });
}

}  // namespace readimageplacement_test

namespace readimageplacement_test {

// A page can go while its placement is still open, through the close box or by deleting its
// window. Either way the program's placing mark must drop back to 0, and the file must hold only
// the layers it had before.
TEST_F(ReadImagePlacement, ClosingThePageWhileAnImageIsPlacedEndsThePlacement) {
  Run([&](HostApp &) {
    for (const bool closeBox : {true, false}) {
      SCOPED_TRACE(closeBox ? "the close box, saving" : "the window deleted");
      CPageWindow *w = OpenPlacementPage();
      CPageDocHandler *handler = w->GetPageDocHandler();
      UCFilePath path;
      // The path and layer count are taken now, since the handler cannot be asked once its window
      // has gone.
      ASSERT_TRUE(handler->GetPageDocument()->GetDocumentFilePath(path));
      const int layers = handler->GetPageDocument()->GetLayerCount();
      IMPORTIMAGE_SETTINGS settings;
      settings.bitCount = 32;
      SaveImportImageSettings(settings);
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, Stripes(20, 20), "stripes", nullptr), 1);
      ASSERT_EQ(GetApp()->placingImage, 1);
      if (closeBox) {
        w->PresetCloseAnswer(1);
        SendMessageA(*w, WM_CLOSE, 0, 0);
      } else {
        w->PresetCloseAnswer(0);
        w->DeleteWindow();
      }
      EXPECT_EQ(GetApp()->placingImage, 0) << "an import command would wait for ever";
      // Opened afresh from disk, so the count is that of the file and not of a document still in
      // memory.
      QVPageDocument saved;
      saved.ShowProgress(0);
      ASSERT_TRUE(saved.OnOpenDocument(path));
      EXPECT_EQ(saved.GetLayerCount(), layers) << "the placement's work layer was saved";
    }
  });
}

// A photo at 600 per inch: white to black from left to right over the left half, a light grey square
// with sharp edges on white over the right.
UCVOffscreen *LayoutPhoto() {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  image->Create(ucGetVirtualMemory(), 192, 128, 600);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 192; ++x) {
      // The ramp runs from 255 at column 0 through 127 at column 48 to 0 at column 95. The grey
      // square covers columns 128 to 159 and rows 48 to 79; the rest is white.
      const uint32_t g = x < 96 ? 255 - x * 255 / 95 : x >= 128 && x < 160 && y >= 48 && y < 80 ? 0xC0 : 0xFF;
      image->MoveCursor(x, y);
      image->Set32BitColor(0xFF000000u | g << 16 | g << 8 | g);
    }
  return image;
}

// Reads ink rather than colour: 255 is solid black and 0 is no ink, the reverse of a grey value. A
// position without a pixel also reads 0.
uint32_t Density(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get8BitImage() : 0;
}

// The read-layer page's choice turns the placement into a 2D layout: the preview shows the conversion
// and the apply makes a layout folder holding a tone layer beneath a line layer, one undo step; a
// cancel leaves the page as it was. The page's image import itself takes no layout kind.
TEST_F(ReadImagePlacement, AnImageTurnedIntoALayoutBecomesAFolderOfToneAndLineLayers) {
  Run([&](HostApp &) {
    CPageWindow *w = OpenPlacementPage();
    CPageDocHandler *handler = w->GetPageDocHandler();
    QVPageDocument *page = handler->GetPageDocument();
    const int start = page->GetLayerCount();
    // The layout kinds are refused as an import's starting kind with 0, so no transform begins;
    // the layout is reached below by switching a placement already under way.
    for (int kind : {CReadImageInfo::KIND_LAYOUT, CReadImageInfo::KIND_LAYOUT2})
      EXPECT_EQ(handler->ImportImage(w->GetPageView(), kind, LayoutPhoto(), "photo", nullptr), 0);
    for (int apply : {0, 1}) {
      SCOPED_TRACE(apply ? "applied" : "cancelled");
      CDoManager *history = handler->GetDoManager();
      const int steps = history->GetPosition();
      ASSERT_EQ(handler->ImportImage(w->GetPageView(), 0, LayoutPhoto(), "photo", nullptr), 1);
      CReadImageInfo *info = handler->GetReadImageInfo();
      ASSERT_TRUE(info);
      CTransform *t = handler->GetTransform();
      UCVOffscreen *preview = t->GetSourceCopies()[0]->GetOffscreenImage();
      // A point within the grey ramp, where turning the photo into tones has something to change.
      // It is read before and after through the same image pointer, so UpdateImage has to draw
      // into that preview.
      const uint32_t mid = Density(preview, 12, 4);
      info->SetLayoutKind(1);
      EXPECT_EQ(info->kind, CReadImageInfo::KIND_LAYOUT);
      EXPECT_EQ(info->conversionMode, CReadImageInfo::CONVERT_NONE);
      info->UpdateImage(1);
      EXPECT_NE(Density(preview, 12, 4), mid) << "the preview shows the conversion";
      const UCPointD upright[4] = {{100, 200}, {100, 328}, {292, 328}, {292, 200}};
      t->SetCorners(upright);
      handler->EndTransform(apply, 0);
      EXPECT_FALSE(handler->GetReadImageInfo());
      if (!apply) {
        EXPECT_EQ(page->GetLayerCount(), start);
        EXPECT_EQ(history->GetPosition(), steps);
        continue;
      }
      // Three layers, from the bottom: the tones at start, the lines at start + 1 and the folder
      // at start + 2.
      ASSERT_EQ(page->GetLayerCount(), start + 3);
      EXPECT_EQ(history->GetPosition(), steps + 1);
      // Named as the import of an image that it was, not of a Photoshop file.
      ASSERT_TRUE(history->GetItem(steps));
      // The position moved from steps to steps + 1, so the new step is the item at index steps.
      EXPECT_STREQ(history->GetItem(steps)->GetName().GetStr(), "Import Image");
      // The folder above its members, the lines above the tones.
      auto *folder = dynamic_cast<QVFolderLayer *>(page->GetLayer(start + 2));
      ASSERT_TRUE(folder);
      EXPECT_EQ(folder->GetExtraDataType(), uint32_t(QVFolderLayer::EXTRA_2DLT));
      const _IMPORT2DLTINFO &kept = folder->Get2DLTLayerInfo().Info();
      ASSERT_TRUE(kept.sourceImage) << "the folder keeps the densities its layers were drawn from";
      // The folder keeps the placement in millimetres: 100 pixels at 600 per inch are about 4.23
      // mm, and the width of 192 is about 8.13 mm.
      EXPECT_NEAR(kept.ImageLeft, 100 * 25.4 / 600, 1e-9);
      EXPECT_NEAR(kept.ImageWidth, 192 * 25.4 / 600, 1e-9);
      QVLayer *tones = page->GetLayer(start), *lines = page->GetLayer(start + 1);
      QVLayerPtrArray members;
      page->GetLayerArray()->GetLowerIndentLayer(folder, 0, members);
      EXPECT_EQ(members.GetSize(), 2) << "the folder holds both layers";
      for (QVLayer *l : {tones, lines}) {
        EXPECT_EQ(l->GetPaletteIndent(), folder->GetPaletteIndent() + 1);
        EXPECT_EQ(l->GetBitCount(), 8);
      }
      EXPECT_EQ(std::string(folder->GetName().GetStr()), "photo");
      const double f = tones->GetResolution() / 600;
      // Takes a position in the photo, adds the placed corner (100, 200) and scales to the layer's
      // resolution.
      auto at = [&](QVLayer *l, int x, int y) { return Density(l->GetOffscreenImage(), int((100 + x) * f), int((200 + y) * f)); };
      std::set<uint32_t> levels;
      // Samples 48 columns along one row of the ramp. A smooth copy would give far more than six
      // values, a plain cut no more than two.
      for (int x = 0; x < 96; x += 2) levels.insert(at(tones, x, 20));
      EXPECT_GE(levels.size(), 3u) << "the gradient becomes tone levels";
      EXPECT_LE(levels.size(), 6u);
      EXPECT_EQ(at(tones, 94, 20), 255u) << "the darkest is solid black";
      int inked = 0;
      // The samples lie around the square's sides at columns 128 and 160, and the rows reach 8
      // pixels past it above and below, so the lines may fall slightly to either side of the edge.
      for (int y = 40; y < 88; y += 2)
        for (int x : {124, 126, 128, 130, 158, 160, 162, 164}) inked += at(lines, x, y) == 255;
      EXPECT_GT(inked, 6) << "the square's sides are lines";
      EXPECT_EQ(at(lines, 180, 10), 0u) << "no line on white";
      history->Undo(w->GetPageView(), 0);
      EXPECT_EQ(page->GetLayerCount(), start);
    }
  });
}

}  // namespace readimageplacement_test
