/*
 * Exercises the flat export on small pages built in memory and checks the result pixel by pixel.
 * Each picture test draws rectangles into a page, sends it through CalcExportSize,
 * SetupExportRenderInfo and RenderToImage in that order, and compares the output with a picture
 * worked out by hand. Other tests go below that path, to the block and band renders and the bit
 * conversion, and check them against a slower or simpler way to the same result. The pages share
 * one global virtual memory and lend their own write settings to the core while they live, so two
 * pages with different settings must not overlap in time.
 */
#include "app/fileio/fileexportrender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/fileio/exportprogress.h"
#include "app/fileio/fileexportrender_p.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "core/render/qvrenderpool.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// Creates the global virtual memory on the first call and leaves it in place, so later pages share
// it. A test that counts used blocks must therefore compare with a count taken beforehand, not
// with zero.
void EnsureMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
}

// A page at 600 dpi whose layers are inked rectangles of their own depth; the core's write settings are
// the test's while it lives.
struct ExportPage {
  // Declared first, so it is built before the page and destroyed after it.
  QVTestMain main;
  QVPageDocument page;
  QVWriteSettings settings;
  // The core's settings pointer from before this page. The destructor body puts it back before any
  // member goes away, so the core is not left pointing at destroyed settings.
  QVWriteSettings *kept;

  // Structure 1 makes a single page and 0 a spread, whose width then covers both halves.
  ExportPage(int width, int height, int structure = 1) {
    EnsureMemory();
    qvTestGeometry(page, width, height);
    page.GetPageInfo()->SetStructure(structure, 0);
    settings.m_details.m_area = 2;
    kept = main->m_writeSettings;
    main->m_writeSettings = &settings;
  }
  ~ExportPage() { main->m_writeSettings = kept; }

  // Adds a layer that is empty but for one filled rectangle in page pixels, right and bottom edges
  // excluded. The image is as large as the page, since rendering takes the layer at page scale.
  // The colour has red in its low byte.
  QVLayer *Ink(const UCRect &rect, int bits = 1, uint32_t colour = 0xFF000000) {
    const QVPageInfo &info = *page.GetPageInfo();
    QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, bits, "ink");
    UCVOffscreen *image = qvNewTestImage(bits, info.GetWidthAsPixel(), info.GetHeightAsPixel(), 600);
    {
      // The inner scope ends the lock before the image is handed to the layer.
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(rect, 0, colour);
    }
    UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
    layer->SetOffscreenImage(image);
    page.GetLayerArray()->RefreshLowerStatus();
    return layer;
  }

  // Renders at 100 % into a new image of the depth; side by the one-side flag and page number.
  Image Render(int colourMode, int bits, int invert, int oneSide = 1, int pageNumber = 1,
               IConvertProgress *progress = nullptr, int *result = nullptr, CStoryDocHandler *story = nullptr) {
    settings.m_details.m_colorMode = static_cast<uint32_t>(colourMode);
    const QVPageInfo &info = *page.GetPageInfo();
    const int ww = info.GetWidthAsPixel(), wh = info.GetHeightAsPixel();
    int w = 0, h = 0, flag = 0;
    // The one-side argument is only a wish, expressed here as a spread mode. The flag that
    // CalcExportSize answers with is what the request is set up from, so size and side agree.
    CalcExportSize(&page, nullptr, nullptr, settings, oneSide ? 0 : EXPORTSPREAD_BOTH, ww, wh, 100, w, h, flag);
    Image out(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
    out->Create(ucGetVirtualMemory(), w, h, 600);
    // The request stores the address of this local pointer, so the request must not be used after
    // this function returns.
    UCVOffscreen *target = out.get();
    _EXPORT_RENDERINFO request;
    request.outputWidth = w;
    request.outputHeight = h;
    request.workWidth = ww;
    request.workHeight = wh;
    request.memory = ucGetVirtualMemory();
    SetupExportRenderInfo(request, &page, nullptr, nullptr, settings, pageNumber, &target, progress, 100, flag);
    CFileExportRender render;
    render.Init(&page, nullptr, story, 0);
    const int r = render.RenderToImage(request, invert);
    if (result) *result = r;
    return out;
  }
};

// Whether the output pixel shows ink: 1 bit set, gray 0 (255 inverted), colour black.
bool Inked(UCVOffscreen *image, int x, int y, int invert) {
  // A missing span counts as not inked at every depth. In a 1-bit image the span starts at the
  // byte that holds x, with the leftmost pixel in the top bit: x = 10 gives 10 & 7 = 2, so the
  // shift is 5 and the mask is 0x20.
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  switch (image->GetBitCount()) {
    case 1: return p && ((p[0] >> (7 - (x & 7))) & 1);
    case 8: return p && p[0] == (invert ? 255 : 0);
    default: return p && p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
}

// Not the opposite of Inked: a gray of 128 is neither, so a half-toned edge fails both ways. A
// missing block passes as blank at 1 bit, and at 8 bits only when inverted, where blank is 0. In
// colour, blank must be stored white.
bool Blank(UCVOffscreen *image, int x, int y, int invert) {
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  switch (image->GetBitCount()) {
    case 1: return !p || !((p[0] >> (7 - (x & 7))) & 1);
    case 8: return p ? p[0] == (invert ? 0 : 255) : invert;
    default: return p && p[0] == 255 && p[1] == 255 && p[2] == 255;
  }
}

// Every pixel against the ink rectangle; the first miss is named.
void ExpectPicture(UCVOffscreen *image, const UCRect &ink, int invert, const std::string &what) {
  // Stops at the first wrong pixel, so a shifted picture gives one message rather than thousands.
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      const bool inside = ink.PtInRect(UCPoint(x, y));
      if (inside ? !Inked(image, x, y, invert) : !Blank(image, x, y, invert)) {
        ADD_FAILURE() << what << " at " << x << "," << y << (inside ? " not inked" : " not blank");
        return;
      }
    }
}

TEST(ExportRender, PagesAcrossBlockEdgesRenderAtEveryDepth) {
  const struct {
    int mode, bits, invert;
  } depths[] = {{0, 1, 0}, {1, 8, 0}, {1, 8, 1}, {2, 24, 0}, {2, 32, 0}};
  // Blocks are 256 pixels wide: 257 leaves a last column of blocks one pixel wide, 300 ends inside
  // a block, and 512 fills two exactly while its height of 515 runs into a third row.
  for (int size : {257, 300, 512}) {
    ExportPage p(size, size + 3);
    // At size 300 this is columns 130 to 298 and rows 3 to 189, so the ink crosses the block edge
    // at 256 and leaves the last column blank. At 257 it ends at column 255, which leaves the
    // narrow second block without ink.
    const UCRect ink(size / 2 - 20, 3, size - 1, size / 2 + 40);
    p.Ink(ink);
    for (const auto &d : depths) {
      Image out = p.Render(d.mode, d.bits, d.invert);
      ASSERT_EQ(out->GetWidth(), size);
      ASSERT_EQ(out->GetHeight(), size + 3);
      ExpectPicture(out.get(), ink, d.invert,
                    std::to_string(size) + " px, " + std::to_string(d.bits) + " bits, invert " +
                        std::to_string(d.invert));
    }
  }
}

TEST(ExportRender, ColourLayersKeepTheirChannelsAndGrayFollowsTheWeights) {
  ExportPage p(300, 300);
  p.Ink(UCRect(10, 10, 280, 20), 32, 0xFF2080C0);  // red 0xC0, green 0x80, blue 0x20
  Image colour = p.Render(2, 24, 0);
  Image gray = p.Render(2, 8, 0);
  UCVOffscreenAutoLock a(colour.get(), 0), b(gray.get(), 0);
  int n = 0;
  // Column 270 lies in the second block, so the channels are read from a block other than the
  // first. The bytes are stored blue, green, red.
  const unsigned char *c = colour->GetSpan(270, 15, n);
  ASSERT_TRUE(c);
  EXPECT_EQ(c[0], 0x20);
  EXPECT_EQ(c[1], 0x80);
  EXPECT_EQ(c[2], 0xC0);
  const unsigned char *g = gray->GetSpan(270, 15, n);
  ASSERT_TRUE(g);
  // The weights are red 1, green 4, blue 2: (192 + 512 + 64) / 7 = 768 / 7, cut down to 109.
  EXPECT_EQ(g[0], (0xC0 + 4 * 0x80 + 2 * 0x20) / 7);
}

TEST(ExportRender, OneSideOfASpreadIsItsHalfAndBothFillTheImage) {
  // Structure 0 at 600 pixels wide gives two halves of 300, the right one starting at column 300.
  ExportPage p(600, 300, 0);
  p.Ink(UCRect(20, 20, 60, 60));     // left page
  p.Ink(UCRect(320, 100, 380, 140));  // right page
  Image both = p.Render(0, 1, 0, 0);
  ASSERT_EQ(both->GetWidth(), 600);
  EXPECT_TRUE(Inked(both.get(), 30, 30, 0));
  EXPECT_TRUE(Inked(both.get(), 330, 110, 0));
  // Page number 1 takes the right half and page number 2 the left, as in a book read from right to
  // left.
  Image right = p.Render(0, 1, 0, 1, 1);
  ASSERT_EQ(right->GetWidth(), 300);
  // The right half is moved to the image's origin: columns 320 to 380 become 20 to 80, while the
  // rows stay. The check covers the whole image, so ink from the left page would fail it.
  ExpectPicture(right.get(), UCRect(20, 100, 80, 140), 0, "right page");
  Image left = p.Render(0, 1, 0, 1, 2);
  ExpectPicture(left.get(), UCRect(20, 20, 60, 60), 0, "left page");
}

TEST(ExportRender, ASelectionAreaWithoutAHandlerIsTheWholePageAndIsStoredSo) {
  ExportPage p(300, 300);
  p.Ink(UCRect(0, 0, 300, 10));
  // CalcExportSize runs while the area is still 3 and cannot change its const settings, so it has
  // to give the whole page for a selection by itself. The stored 2 comes from
  // SetupExportRenderInfo afterwards.
  p.settings.m_details.m_area = 3;
  Image out = p.Render(0, 1, 0);
  EXPECT_EQ(p.settings.m_details.m_area, 2u);
  EXPECT_EQ(out->GetWidth(), 300);
  ExpectPicture(out.get(), UCRect(0, 0, 300, 10), 0, "whole page");
}

TEST(ExportRender, NothingInTheOutputAreaLeavesTheImageUntouched) {
  ExportPage p(300, 300);
  p.Ink(UCRect(0, 0, 300, 300));
  Image out(UCVOffscreen::CreateOffscreen(8), UCVOffscreen::DeleteOffscreen);
  out->Create(ucGetVirtualMemory(), 300, 300, 600);
  UCVOffscreen *target = out.get();
  _EXPORT_RENDERINFO request;
  request.outputWidth = request.outputHeight = request.workWidth = request.workHeight = 300;
  request.memory = ucGetVirtualMemory();
  SetupExportRenderInfo(request, &p.page, nullptr, nullptr, p.settings, 1, &target, nullptr, 100, 1);
  // Cleared after the setup, which fills this field in. The page is still fully inked, so only the
  // missing output part can keep the render from drawing.
  request.leftValid = 0;
  CFileExportRender render;
  render.Init(&p.page, nullptr, nullptr, 0);
  EXPECT_EQ(render.RenderToImage(request, 0), 0);
  // No block was even created, so the render returned before filling the image with a background.
  // A white image would fail here.
  EXPECT_EQ(out->GetBlockExist(0, 0), 0);
}

// Stops the job at a chosen step, as a cancelled pause does.
class CancelAt : public CFileExportProgress {
 public:
  // Steps are counted in StepDone and the exception comes from CheckPause, so the throw happens at
  // the first check after the chosen step.
  explicit CancelAt(int step) : CFileExportProgress(0, nullptr, nullptr, nullptr), m_step(step) {}
  int StepDone() override { return ++m_steps, 1; }
  void CheckPause() override {
    // At or past the step, not exactly on it, so a check that follows several steps at once still
    // stops the job.
    if (m_steps >= m_step) ucThrowError(QVEXPORT_CANCELLED);
  }

 private:
  int m_step, m_steps = 0;
};

TEST(ExportRender, ACancelMidwayFreesTheWorkImages) {
  // 600 by 600 pixels is three blocks by three, which gives the render enough work to reach the
  // fifth step. Finishing without an exception is reported as a failure.
  ExportPage p(600, 600);
  p.Ink(UCRect(0, 0, 600, 600), 8, 0xFF000000);
  for (int mode : {0, 1, 2}) {
    p.settings.m_details.m_colorMode = static_cast<uint32_t>(mode);
    Image out(UCVOffscreen::CreateOffscreen(8), UCVOffscreen::DeleteOffscreen);
    out->Create(ucGetVirtualMemory(), 600, 600, 600);
    // Taken after the page's own ink exists, so those blocks are in both counts. The output image
    // that Render creates is freed while the exception unwinds, so any difference left over is a
    // work image.
    const uint32_t before = ucGetVirtualMemory()->GetUsedBlockCount();
    CancelAt progress(5);
    try {
      p.Render(mode, 8, 0, 1, 1, &progress);
      ADD_FAILURE() << "not cancelled";
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), QVEXPORT_CANCELLED);
    }
    EXPECT_EQ(ucGetVirtualMemory()->GetUsedBlockCount(), before) << mode;
  }
}

TEST(ExportRender, ColourNeedFollowsTheLayersAndTheZoom) {
  // Opacity 256 is fully opaque. Only an opaque 1-bit layer at 100 % stays monochrome: scaling it,
  // or blending it at 128, makes in-between values and so needs gray.
  const struct {
    int bits;
    int opacity;
    double zoom;
    int need;
  } cases[] = {{1, 256, 100, 0}, {1, 256, 50, 1}, {1, 128, 100, 1}, {8, 256, 100, 1}, {32, 256, 100, 2}};
  for (const auto &c : cases) {
    ExportPage p(300, 300);
    p.Ink(UCRect(0, 0, 10, 10), c.bits)->SetTransparency(c.opacity);
    EXPECT_EQ(GetOutputColorNeed(&p.page, c.zoom, p.settings.m_details), c.need) << c.bits << " " << c.opacity;
  }
  // Without a page the zoom alone decides, and even 99 % is enough to ask for gray.
  EXPECT_EQ(GetOutputColorNeed(nullptr, 100, QVOutputDetails()), 0);
  EXPECT_EQ(GetOutputColorNeed(nullptr, 99, QVOutputDetails()), 1);
  EXPECT_EQ(ColorNeedToBitCount(0), 1);
  EXPECT_EQ(ColorNeedToBitCount(1), 8);
  EXPECT_EQ(ColorNeedToBitCount(2), 24);
}

TEST(ExportRender, ACropMarkLayerInColourNeedsColourOnlyWhenShown) {
  ExportPage p(300, 300);
  // The layer is 8 bits deep, yet the first check expects colour: for crop marks the colour code
  // counts, not the depth of the image.
  qvAddLayer(p.page, QVKIND_TOMBOW, 8, "marks")->SetTransparency(256);
  QVOutputDetails &d = p.settings.m_details;
  d.m_tombowColor = 0;
  d.m_tombow = d.m_paper = 1;
  EXPECT_EQ(GetOutputColorNeed(&p.page, 100, d), 2);
  // Crop marks are shown only with both switches on. With the paper off the layer adds nothing,
  // although its own switch is still set.
  d.m_paper = 0;
  EXPECT_EQ(GetOutputColorNeed(&p.page, 100, d), 0);
  d.m_paper = 1;
  d.m_tombowColor = 2;
  EXPECT_EQ(GetOutputColorNeed(&p.page, 100, d), 0);
  // With colour code 2 the opaque marks need no more than monochrome, but at half opacity they
  // blend and need gray.
  p.page.GetLayerArray()->GetTypeLayer(QVKIND_TOMBOW, 0)->SetTransparency(128);
  EXPECT_EQ(GetOutputColorNeed(&p.page, 100, d), 1);
}

// The non-white pixels of a 24-bit image: how many, and how many of them are not gray.
std::pair<int, int> Marks(UCVOffscreen *image) {
  // A missing span is taken as white here, unlike in Blank, since only drawn pixels are of
  // interest.
  int drawn = 0, coloured = 0;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      int n = 0;
      const unsigned char *p = image->GetSpan(x, y, n);
      if (!p || (p[0] == 255 && p[1] == 255 && p[2] == 255)) continue;
      ++drawn;
      coloured += p[0] != p[1] || p[1] != p[2];
    }
  return {drawn, coloured};
}

TEST(ExportRender, CropMarksKeepTheirColourOnlyForTheColourCodesThatAskForIt) {
  ExportPage p(300, 300);
  QVPageInfo *info = p.page.GetPageInfo();
  info->SetBaseResolution(100);
  info->SetPaperType(1, 0);
  QVLayer *marks = qvAddLayer(p.page, QVKIND_TOMBOW, 8, "marks");
  // A strong colour is needed: black or gray marks would look the same under every colour code.
  marks->SetMainColor(0xFFFF0000);  // blue
  p.page.GetLayerArray()->RefreshLowerStatus();
  QVOutputDetails &d = p.settings.m_details;
  d.m_paper = d.m_tombow = 1;
  const struct {
    uint32_t colourCode;
    bool coloured;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const auto &c : cases) {
    d.m_tombowColor = c.colourCode;
    Image out = p.Render(2, 24, 0);
    const auto [drawn, coloured] = Marks(out.get());
    // Code 2 must still draw the marks, only without colour. Without this check, marks that
    // vanished would pass as colourless.
    EXPECT_GT(drawn, 0) << c.colourCode;
    EXPECT_EQ(coloured > 0, c.coloured) << c.colourCode;
  }
  d.m_paper = 0;
  EXPECT_EQ(Marks(p.Render(2, 24, 0).get()).first, 0) << "crop marks without paper";
}

TEST(ExportRender, ASpreadKeepsItsDocumentForItsSecondPageOnly) {
  // Page 1 of a spread shares its file with page 2, so the document is kept. Page 2 ends the pair,
  // page 3 lies past the last page, and a single page shares with nothing.
  const struct {
    int structure, page, last, same;
  } cases[] = {{0, 1, 2, 1}, {0, 2, 2, 0}, {0, 3, 2, 0}, {1, 1, 2, 0}};
  for (const auto &c : cases) {
    ExportPage p(600, 300, c.structure);
    EXPECT_EQ(IsSameSpreadFile(&p.page, c.page, c.last, nullptr), c.same) << c.structure << " " << c.page;
  }
  EXPECT_EQ(IsSameSpreadFile(nullptr, 1, 2, nullptr), 0);
}

// A page of tones with output revisions between inks of both depths, rendered for output block by block
// on one thread and a row of blocks at a time on several: every byte the same.
std::vector<unsigned char> ExportWorkBytes(UCVOffscreen *image) {
  std::vector<unsigned char> out;
  UCVOffscreenAutoLock lock(image, 0);
  const int bits = image->GetBitCount(), s = UCVOffscreen::kBlockSize;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); x += s) {
      // A span reaches only to the end of its block, so each row is gathered block by block.
      int n = 0;
      const unsigned char *p = image->GetSpan(x, y, n);
      // Partial bytes are rounded up. For 700 pixels at 2 bits the third block holds 188 pixels,
      // 376 bits, so 47 bytes.
      const size_t bytes = size_t((std::min(s, image->GetWidth() - x) * bits + 7) / 8);
      if (p)
        out.insert(out.end(), p, p + bytes);
      else
        out.insert(out.end(), bytes, 0xA5);
    }
  return out;
}

TEST(ExportRender, RowsOfBlocksOnSeveralThreadsGiveTheBlockByBlockRender) {
  // Three blocks by three, the last column 188 pixels wide and the last row 18 high, so partial
  // blocks are compared too.
  const int w = 700, h = 530;
  ExportPage p(w, h);
  p.settings.m_details.m_tone = 1;
  p.settings.m_details.m_revisionBlack = 1;
  p.settings.m_details.m_revisionBlackValue = 7;
  p.Ink(UCRect(20, 30, 400, 90));
  // Tones and inks alternate in the layer order, and each tone differs in line count and density.
  // The second has another screening type, the third is a gradation and the fourth is partly
  // transparent, so the threaded path meets several kinds of screen in one band.
  for (int i = 0; i < 4; ++i) {
    QVTone tone;
    tone.SetLine(40 + 15 * i);
    tone.SetDensity(25 + 10 * i);
    if (i == 1) tone.SetScreeningType(2);
    if (i == 2) tone.SetToneType(QVTone::TONE_GRADATION);
    auto *layer = static_cast<QVToneLayer *>(QVLayer::CreateLayer(QVKIND_TONE, 1, &p.page, 0));
    layer->SetPageDocument(&p.page);
    layer->Create(w, h, 1, 600, "Tone");
    // The masks shrink and move as they go, ending at columns 220 to 610 and rows 170 to 400 for
    // the last tone, so they overlap and cross block edges.
    const UCRect mask(40 + 60 * i, 20 + 50 * i, w - 30 * i, h - 10 - 40 * i);
    layer->SetToneAndMask(tone, 1, &mask);
    if (i == 3) layer->SetTransparency(160);
    p.page.GetLayerArray()->SimpleInsert(layer, -1);
    p.Ink(UCRect(100 * i, 250 - 30 * i, 100 * i + 230, 300 + 40 * i), i % 2 ? 8 : 1, i % 2 ? 0xFF404040u : 0xFF000000u);
  }
  p.Ink(UCRect(300, 60, 650, 480), 32, 0xC02080C0u);
  QVLayerArray array(0);
  p.page.CreateRenderArray(array, *p.page.GetLayerArray(), nullptr, 0, 1, 1, 1, 1, 0);
  QVPageDocument::CreateOutputArray(array);
  const uint32_t flags = QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW;
  // The output may trace the gray layers its own way, for the render only.
  const struct {
    int mode, bits, trace;
  } depths[] = {{0, 2, -1}, {0, 2, int(QVTRACE_DITHER)}, {1, 8, -1}, {1, 16, -1}, {2, 32, -1}};
  QVRenderPool pool(4);
  for (const auto &d : depths) {
    // The block and band calls take no settings, so the mode and trace type go into the settings
    // the core points at while the page lives.
    p.settings.m_details.m_colorMode = static_cast<uint32_t>(d.mode);
    p.settings.m_details.m_monoTraceType = d.trace;
    Image image[2] = {Image(UCVOffscreen::CreateOffscreen(d.bits), UCVOffscreen::DeleteOffscreen),
                      Image(UCVOffscreen::CreateOffscreen(d.bits), UCVOffscreen::DeleteOffscreen)};
    for (Image &i : image) {
      i->SetClearColor(UCVOffscreen::ccrWhite32Bit);
      i->Create(ucGetVirtualMemory(), w, h, 600);
    }
    const int s = UCVOffscreen::kBlockSize;
    for (int y = 0; y < h; y += s) {
      const UCRect band(0, y, w, std::min(h, y + s));
      UCVOffscreenAutoLock serialLock(image[0].get(), 1), bandLock(image[1].get(), 1);
      for (int x = 0; x < w; x += s) {
        const UCRect block(x, y, std::min(w, x + s), band.bottom);
        // Both renders expect their blocks to hold the clear colour already. The serial image is
        // filled and rendered block by block, while the whole row of the other must be filled
        // before its single band call.
        image[0]->RectFill(block, 1, UCVOffscreen::ccrWhite32Bit);
        qvExportRenderBlock(image[0].get(), array, block, flags);
        image[1]->RectFill(block, 1, UCVOffscreen::ccrWhite32Bit);
      }
      qvExportRenderBand(image[1].get(), array, band, flags, &pool);
    }
    const std::vector<unsigned char> serial = ExportWorkBytes(image[0].get()), rows = ExportWorkBytes(image[1].get());
    // Guards the comparison below: two images that both stayed one flat value would be equal and
    // prove nothing.
    EXPECT_NE(serial, std::vector<unsigned char>(serial.size(), serial[0])) << d.bits << " bits drew nothing";
    EXPECT_TRUE(serial == rows) << d.bits << " bits, trace " << d.trace;
  }
}

// The byte-wise conversion of a work row's codes to output bits against the bit-by-bit rule, from every
// start inside a work byte to every start inside an output byte, up to the ends of both blocks; the bits
// already set stay.
TEST(ExportRender, TwoBitCodesBecomeTheOutputBitsFromAnyStart) {
  const int s = UCVOffscreen::kBlockSize;
  std::mt19937 rng(23);
  std::vector<unsigned char> work(size_t(s / 4)), out(size_t(s / 8)), want;
  // The fixed seed gives the same codes on each run, so a failure can be repeated.
  for (unsigned char &b : work) b = static_cast<unsigned char>(rng());
  const int starts[] = {0, 1, 2, 3, 5, 6, 7, 8, 130, 201, 247, 250, 253, 255};
  // The starts cover each position inside a 4-pixel work byte and an 8-pixel output byte, as well
  // as the last few pixels of a block.
  for (int sx : starts)
    for (int ox : starts) {
      const int most = std::min(s - sx, s - ox);
      // The lengths lie around one output byte, where whole-byte steps begin and end, and at the
      // longest run that stays inside both blocks.
      for (int count : {most, most - 1, 9, 8, 7, 1}) {
        if (count <= 0 || count > most) continue;
        // Combining two random values leaves about a quarter of the bits set, so there are both
        // set bits that must survive and clear ones that must change.
        for (unsigned char &b : out) b = static_cast<unsigned char>(rng() & rng());
        want = out;
        // The rule spelled out pixel by pixel. Source pixel 5 is in byte 1 with a shift of 6 - 2 =
        // 4, the low bit of its pair; output pixel 5 is the bit 0x80 >> 5 = 0x04 of byte 0.
        for (int i = 0; i < count; ++i)
          if ((work[size_t(sx + i) / 4] >> (6 - 2 * ((sx + i) & 3))) & 1)
            want[size_t(ox + i) / 8] |= static_cast<unsigned char>(0x80 >> ((ox + i) & 7));
        // A work block further along the page: only the place inside the block counts.
        qvExportTwoBitsToOne(work.data() + sx / 4, sx + 3 * s, out.data() + ox / 8, ox + s, count);
        // Compares the whole output row, so a bit written before or after the run fails as well.
        ASSERT_EQ(out, want) << "from " << sx << " to " << ox << ", " << count << " pixels";
      }
    }
}

// A band drawn into a 2-bit image shows the clear colour where nothing is drawn: opaque white is the
// white code, clear is no code, in every block the band touches.
TEST(ExportRender, TheClearColourFillsABandWhereNothingDraws) {
  const int w = 600, h = 300;
  ExportPage p(w, h);
  // Left empty, so whatever the band shows comes from the clear colour alone.
  QVLayerArray array(0);
  for (const auto &[clear, code] : {std::pair<uint32_t, unsigned>{0xFFFFFFFFu, 2}, {0u, 0}}) {
    Image image(UCVOffscreen::CreateOffscreen(2), UCVOffscreen::DeleteOffscreen);
    image->SetClearColor(UCVOffscreen::ccrWhite32Bit);
    image->Create(ucGetVirtualMemory(), w, h, 600);
    UCVOffscreenAutoLock lock(image.get(), 1);
    // Black is code 3, which neither clear colour produces. Rows above the band must keep it,
    // which shows that the render stays inside its rectangle.
    image->RectFill(UCRect(0, 0, w, h), 0, 0xFF000000u);
    // Starts on a block edge, as the band render requires, and covers three blocks, the last one
    // partial.
    const UCRect band(0, 256, w, h);
    // The band is filled white even for the clear case, so code 0 there can only come from the
    // render replacing the fill.
    image->RectFill(band, 1, UCVOffscreen::ccrWhite32Bit);
    QVRenderPool pool(2);
    qvExportRenderBand(image.get(), array, band, QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW, &pool, clear);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        image->MoveCursor(x, y);
        ASSERT_EQ(unsigned(image->Get2BitColor()), band.PtInRect(UCPoint(x, y)) ? code : 3u)
            << std::hex << clear << std::dec << " at " << x << "," << y;
      }
  }
}

TEST(ExportRender, AStoryPageThatHoldsNoMarksIsExportedWithTheStorysFolio) {
  // A page as a page window holds it: its file has no marks, so its folio comes from the story.
  ExportPage p(1200, 1600);
  // The geometry is changed in a copy that goes to both the page and the story, so marks made for
  // the story's page fall in the right place on this one.
  QVPageInfo info = *p.page.GetPageInfo();
  info.SetTombowWidth(UCLength(800, 0, 600));
  info.SetTombowHeight(UCLength(1100, 0, 600));
  info.SetTombowDitch(UCLength(24, 0, 600));
  info.SetEdgeWidth(UCLength(640, 0, 600));
  info.SetEdgeHeight(UCLength(920, 0, 600));
  info.EnableDimension(1);
  *p.page.GetPageInfo() = info;
  QvTestStory made({}, 0);
  made.doc->SetPageInfo(info);
  made.doc->SetViewNombre(1);
  made.Page(made.Add(1, 0));
  // Reference counted: it is let go with Release at the end of the test rather than deleted.
  auto *handler = new CStoryDocHandler;
  handler->SetDocument(made.Release());
  UCFilePath file;
  handler->GetStoryDocument()->GetLayer(0)->GetPageFilePath(file);
  // The page takes the path of the story's first page. The marks are made for a page of the same
  // file, and that is how the page gets its own number in the story.
  p.page.SetDocumentFilePath(file);
  p.settings.m_details.m_paper = p.settings.m_details.m_nombre = 1;
  const auto ink = [](UCVOffscreen *image) {
    long n = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) n += Inked(image, x, y, 0);
    return n;
  };
  // The control: with the same switches but no story the image must be empty, so ink in the second
  // render can come only from the story's marks.
  const Image alone = p.Render(0, 1, 0);
  EXPECT_EQ(ink(alone.get()), 0) << "without its story the page has nothing to show";
  const Image marked = p.Render(0, 1, 0, 1, 1, nullptr, nullptr, handler);
  EXPECT_GT(ink(marked.get()), 0) << "the folio is not in the image";
  int marks = 0;
  // The marks may join only the render's own array. A layer with a text attribute in the page
  // itself would mean that exporting had altered the document.
  for (int i = 0; i < p.page.GetLayerArray()->GetCount(); ++i) marks += p.page.GetLayerArray()->GetLayer(i)->GetTextAttribute() != 0;
  EXPECT_EQ(marks, 0) << "the exported page was changed";
  handler->Release();
}

}  // namespace

