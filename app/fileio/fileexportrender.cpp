/*
 * Draws a page into a work image and copies the wanted parts of it into the caller's output image.
 * GetOutputColorNeed and CalcExportSize tell beforehand what depth and size the output needs,
 * SetupExportRenderInfo records which work rectangles go to which output rectangles, and
 * RenderToImage does the drawing. It first lets special layers prepare their own images, then
 * renders the work image in bands of blocks, and at last converts it block by block, freeing
 * blocks on the way. The output size must stand in the render info before SetupExportRenderInfo is
 * called, and the output image must exist before RenderToImage.
 */
#include "app/fileio/fileexportrender.h"
#include "app/fileio/fileexportrender_p.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/fileio/exportprogress.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvtombowlayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/render/qvrender.h"
#include "core/render/qvrenderbatch.h"
#include "core/render/qvrenderpool.h"
#include "core/text/qvtextfolderlayer.h"
#include "platform/ulw/ulerror.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;
// Must be a power of two, because kBlock - 1 serves as a mask throughout.
constexpr int kBlock = UCVOffscreen::kBlockSize;
// Layers of categories that the output details switch.
constexpr uint32_t kCategoryFinish = 1, kCategoryDraft = 2;

// The deleter travels with the pointer, so the image goes back through DeleteOffscreen however the
// caller leaves. Failure throws, so callers need no null test.
Image NewImage(int bits) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(8);
  return image;
}

// Counts a step and then gives the user's pause a chance; Check below does the second part alone.
// Both accept a null progress.
void Step(IConvertProgress *progress) {
  if (!progress) return;
  progress->StepDone();
  progress->CheckPause();
}

// Fills rect of the write-locked image with its clear colour. A block not yet made needs no fill: the
// image makes it filled so.
void FillClear(UCVOffscreen *image, const UCRect &rect) {
  const UCRect area = rect & image->GetRect();
  // Rounds down to the start of the block that holds the area's edge. An area starting 6 pixels
  // into a block begins the loop at that block's start, and the intersection below trims the piece
  // to the area again.
  for (int y = area.top & ~(kBlock - 1); y < area.bottom; y += kBlock)
    for (int x = area.left & ~(kBlock - 1); x < area.right; x += kBlock) {
      const UCRect piece = area & UCRect(x, y, x + kBlock, y + kBlock);
      if (image->GetBlockExist(piece.left, piece.top)) {
        image->RectFill(piece, 1, 0);
      } else {
        image->MoveCursor(piece.left, piece.top);
        image->GetBaseAddress();
      }
    }
}

void Check(IConvertProgress *progress) {
  if (progress) progress->CheckPause();
}

int Pixels(const UCLength &length, double resolution) { return length.GetAsPixel(resolution); }

// The page view's target frame at the resolution, or empty without a layer focus.
UCRect FocusRect(CPageView *view, double resolution) {
  UCRect rect;
  if (view && view->HasFrameTarget()) view->GetPageRectAt(rect, resolution, 1);
  return rect;
}

// The selection's bounding rectangle in page pixels, or empty.
UCRect SelectionRect(CPageDocHandler *handler) {
  UCRect rect;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  // Returns a new rectangle rather than rect, which GetRect may have written to before it failed.
  if (!area || !area->GetRect(rect, 0) || rect.IsRectEmpty()) return UCRect();
  // A selection that belongs to a layer is in that layer's coordinates and has to be moved to the
  // page's.
  if (QVLayer *layer = area->GetLayer(0)) rect = layer->LayerToPage(rect);
  return rect;
}

// Scales the edges, not the size, and cuts them towards zero: at 50 percent 11 to 20 becomes 5 to
// 10. CalcExportSize and SetupExportRenderInfo both use it, so the size and the source rectangle
// agree.
UCRect Scaled(const UCRect &r, double zoom) {
  return UCRect(static_cast<int>(r.left * zoom / 100), static_cast<int>(r.top * zoom / 100),
                static_cast<int>(r.right * zoom / 100), static_cast<int>(r.bottom * zoom / 100));
}

// The least colour the output needs: 0 for black and white, 1 for grey, 2 for colour. A 2 returns
// at once because nothing ranks higher; groups are searched by recursion. Layers that the output
// details switch off do not count.
int LayerArrayColorNeed(QVLayerArray &array, const QVOutputDetails &d) {
  int result = 0;
  for (int i = 0; i < array.GetCount(); ++i) {
    QVLayer *layer = array.GetLayer(i);
    const uint32_t kind = layer->GetLayerType(), category = layer->GetLayerCategory();
    // Grid and crop marks skip the visibility test, as the output details alone decide about them
    // further down.
    if (kind != QVKIND_GRID && kind != QVKIND_TOMBOW && !layer->IsEssentialVisibility()) continue;
    if (!d.m_draft && kind == QVKIND_RASTER_V3 && category == kCategoryDraft) continue;
    if (!d.m_template && kind == QVKIND_TEMPLATE) continue;
    if (!d.m_finish && ((kind == QVKIND_RASTER_V3 && category == kCategoryFinish) || kind == QVKIND_VECTOR_V4)) continue;
    if (!d.m_tone && layer->IsToneFunction()) continue;
    if (!d.m_text && layer->IsTextFunction()) continue;
    if (kind == QVKIND_GRID && !(d.m_grid && d.m_paper)) continue;
    if (kind == QVKIND_TOMBOW && !(d.m_tombow && d.m_paper)) continue;
    if (layer->IsGroupLayer() == 1 && layer->GetLayerArray()) {
      const int inner = LayerArrayColorNeed(*layer->GetLayerArray(), d);
      if (inner == 2) return 2;
      if (inner == 1) result = 1;
      continue;
    }
    // Set for layers that are black and white in themselves. Such a layer still needs grey when it
    // is not fully opaque, that is, when its transparency value is below 256.
    bool opacityTest = false;
    switch (kind) {
      case QVKIND_TEMPLATE:
      case QVKIND_RASTER_V3:
      case QVKIND_VECTOR_V4: {
        // A 32-bit or colourized layer settles for colour and an 8-bit image for grey; other
        // depths, or no image, leave it to the opacity.
        const UCVOffscreen *image = layer->GetOffscreenImage();
        if ((image && image->GetBitCount() == 32) || layer->IsColorize()) return 2;
        if (image && image->GetBitCount() == 8)
          result = 1;
        else
          opacityTest = true;
        break;
      }
      case QVKIND_TONE:
      case QVKIND_TEXT:
      case QVKIND_TEXT_FRAME_V4:
        if (layer->IsColorize()) return 2;
        opacityTest = true;
        break;
      case QVKIND_GRID:
        if (d.m_gridColor <= 1) return 2;
        opacityTest = true;
        break;
      case QVKIND_TOMBOW:
        if (d.m_tombowColor <= 1) return 2;
        opacityTest = true;
        break;
      default: break;
    }
    // Can only raise 0 to 1, since a need of 2 has already returned.
    if (opacityTest && layer->GetTransparency() < 256) result = 1;
  }
  return result;
}

}  // namespace

// A 2-bit image draws through a 32-bit image of its size, of which only this block ever gets pixels.
void qvExportRenderBlock(UCVOffscreen *work, QVLayerArray &array, const UCRect &block, uint32_t flags,
                         uint32_t clear) {
  qvExportDrawBlock(work, block, flags, clear, [&array](UCVOffscreen *target, const _RENDERLAYERINFO &info) {
    QVRender::BlockRender(target, &array, info, nullptr);
  });
}

void qvExportRenderBand(UCVOffscreen *work, QVLayerArray &array, const UCRect &band, uint32_t flags,
                        QVRenderPool *pool, uint32_t clear) {
  qvExportDrawBlock(
      work, band, flags, clear,
      [&array, pool](UCVOffscreen *target, const _RENDERLAYERINFO &info) { QVRender::BandRender(target, &array, info, pool); },
      pool);
}

// Draws straight into the work image unless that has 2 bits. Then a 32-bit image stands in for it
// and its pixels are reduced into the work image, on this thread without a pool or as a batch with
// one.
void qvExportDrawBlock(UCVOffscreen *work, const UCRect &block, uint32_t flags, uint32_t clear,
                       const std::function<void(UCVOffscreen *, const _RENDERLAYERINFO &)> &draw, QVRenderPool *pool) {
  _RENDERLAYERINFO info;
  info.targetRect = block;
  info.origin = UCPoint(0, 0);
  info.renderFlags = flags;
  if (work->GetBitCount() != 2) {
    draw(work, info);
    return;
  }
  Image colour = NewImage(32);
  colour->SetClearColor(clear);
  // Same size and resolution as the work image, so one set of block coordinates serves both.
  colour->Create(work->GetVirtualMemory(), work->GetWidth(), work->GetHeight(), work->GetResolution());
  UCVOffscreenAutoLock lock(colour.get(), 1);
  FillClear(colour.get(), block);
  draw(colour.get(), info);
  UCBlockGetter blocks(colour.get(), block, 1);
  UCRect piece;
  if (!pool) {
    while (blocks.GetNextBlock(piece)) QVBitmapLayer::BlockReduceImageColor(work, colour.get(), piece, 0);
    return;
  }
  // Both images' blocks are pinned here, on the calling thread, before the batch runs; the tasks
  // then work on pinned addresses, reading from one image and writing to the other.
  QVRenderBatch batch(pool);
  UCVOffscreenBlockPins &from = batch.Pins(colour.get(), 0), &to = batch.Pins(work, 1);
  while (blocks.GetNextBlock(piece)) {
    if (!colour->GetBlockExist(piece.left, piece.top)) continue;
    if (!from.Address(piece.left, piece.top) || !to.Address(piece.left, piece.top)) continue;
    // The piece is captured by value because the loop overwrites it before Run starts the tasks.
    // The rest is captured by reference or pointer, so the tasks must be done before the batch and
    // the colour image go out of scope.
    batch.Add(piece.left, piece.top, [&from, &to, work, source = colour.get(), piece] {
      QVBitmapLayer::BlockReduceImageColor(to, work, from, source, piece, 0);
    });
  }
  batch.Run();
}

void qvExportStep(IConvertProgress *progress) { Step(progress); }

// Turns 2-bit codes, four to a byte, into single bits, eight to a byte, taking the low bit of each
// code. s and d point at the bytes that hold pixels sx and ox, and the run must stay inside one
// block on both sides. Bits are only set, never cleared, so the output has to start out as zero.
void qvExportTwoBitsToOne(const unsigned char *s, int sx, unsigned char *d, int ox, int count) {
  const auto one = [&](int i) {
    // Byte offsets count from the starting byte. With sx = 6 and i = 3, pixel 9 lies in byte 2 of
    // its block row and the start in byte 1, so sp is 1.
    const int wx = sx + i, x = ox + i;
    const int sp = ((wx & (kBlock - 1)) >> 2) - ((sx & (kBlock - 1)) >> 2);
    const int dp = ((x & (kBlock - 1)) >> 3) - ((ox & (kBlock - 1)) >> 3);
    if ((s[sp] >> UCVOffscreen::cb2BitShift[wx & 3]) & 1) d[dp] |= static_cast<unsigned char>(0x80 >> (x & 7));
  };
  // A work byte's four codes to their low bits, first pixel highest.
  static constexpr std::array<unsigned char, 256> nibbles = [] {
    // For example 0x45 holds the codes 1, 0, 1, 1, whose low bits give 1011, so its entry is 11.
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[size_t(b)] = static_cast<unsigned char>((b >> 3 & 8) | (b >> 2 & 4) | (b >> 1 & 2) | (b & 1));
    return t;
  }();
  int i = 0;
  // Single pixels up to the next whole output byte: with ox = 5 that is three of them.
  for (; i < count && ((ox + i) & 7); ++i) one(i);
  // Whole output bytes: the eight codes from wx lie in two work bytes, or three when wx is inside one.
  for (; i + 8 <= count; i += 8) {
    // The nibbles of three work bytes form a 12-bit window. With shift 0 the right shift by 4
    // keeps the first two nibbles; with shift 1 it is 3, which takes in one code of the third
    // byte, and the cast drops the first code. The third byte is read only when needed, so the
    // last group does not read beyond the row.
    const int wx = sx + i, shift = wx & 3;
    const unsigned char *p = s + ((wx & (kBlock - 1)) >> 2) - ((sx & (kBlock - 1)) >> 2);
    unsigned bits = unsigned(nibbles[p[0]]) << 8 | unsigned(nibbles[p[1]]) << 4;
    if (shift) bits |= nibbles[p[2]];
    d[(((ox + i) & (kBlock - 1)) >> 3) - ((ox & (kBlock - 1)) >> 3)] |= static_cast<unsigned char>(bits >> (4 - shift));
  }
  // What is left is less than a whole output byte.
  for (; i < count; ++i) one(i);
}

namespace {

// One output row piece from the work row at the same place shifted by (dx, dy): count pixels from ox.
void ConvertRow(const unsigned char *s, int sx, int workBits, unsigned char *d, int ox, int outBits, int count,
                int invertGray) {
  // The depths must be a pair that Converts accepts; for another pair nothing is written.
  if (workBits == 2 && outBits == 1) {
    qvExportTwoBitsToOne(s, sx, d, ox, count);
    return;
  }
  const auto gray = [invertGray](int g) { return static_cast<unsigned char>(invertGray ? 255 - g : g); };
  if (workBits == 32) {
    for (int i = 0; i < count; ++i, s += 4) {
      if (outBits == 24) {
        d[3 * i] = s[0];
        d[3 * i + 1] = s[1];
        d[3 * i + 2] = s[2];
      } else if (outBits == 8) {
        // The weights add up to 7, so white stays 255. The middle byte alone at 255 gives 1020 / 7
        // = 145.
        d[i] = gray((s[2] + 4 * s[1] + 2 * s[0]) / 7);
      }
    }
  } else if (workBits == 16) {
    // The second byte of a 16-bit work pixel is its grey value.
    for (int i = 0; i < count; ++i, s += 2) {
      if (outBits == 24)
        d[3 * i] = d[3 * i + 1] = d[3 * i + 2] = s[1];
      else if (outBits == 8)
        d[i] = gray(s[1]);
    }
  }
}

bool Converts(int workBits, int outBits) {
  return (workBits == 2 && outBits == 1) || ((workBits == 32 || workBits == 16) && (outBits == 24 || outBits == 8));
}

// Copies the work pixels of block (work coordinates, inside one work block) to the output at block
// moved by (-dx, -dy).
void CopyBlock(UCVOffscreen *work, UCVOffscreen *out, const UCRect &block, int dx, int dy, int invertGray) {
  const int workBits = work->GetBitCount(), outBits = out->GetBitCount();
  // With equal depths the pixels are copied as they are, and invertGray has no effect.
  if (workBits == outBits) {
    out->Copy(block.left - dx, block.top - dy, block.Width(), block.Height(), work, block.left, block.top, 0);
    return;
  }
  // Clipped to the output, so a block that reaches beyond the wanted rectangle writes nothing
  // outside the image.
  UCRect target(block.left - dx, block.top - dy, block.right - dx, block.bottom - dy);
  target &= out->GetRect();
  if (target.IsRectEmpty()) return;
  if (!work->GetBlockExist(block.left, block.top)) {
    // A block that was not made counts as white. Just the plain 8-bit output gets that white
    // written, as 255; inverted, 1-bit and 24-bit outputs are left as the caller prepared them.
    if (outBits != 8 || invertGray) return;
    for (int y = target.top; y < target.bottom; ++y)
      for (int x = target.left; x < target.right;) {
        int n = 0;
        unsigned char *d = out->GetSpan(x, y, n);
        n = std::min(n, target.right - x);
        if (n <= 0) break;
        if (d) std::fill(d, d + n, static_cast<unsigned char>(255));
        x += n;
      }
    return;
  }
  if (!Converts(workBits, outBits)) return;
  for (int y = target.top; y < target.bottom; ++y)
    for (int x = target.left; x < target.right;) {
      int n = 0, m = 0;
      unsigned char *d = out->GetSpan(x, y, n);
      n = std::min(n, target.right - x);
      if (n <= 0) break;
      // The two images are shifted against each other, so their blocks break at different columns.
      // The source stays inside one work block, so it is the output's run that limits each step.
      const unsigned char *s = work->GetSpan(x + dx, y + dy, m);
      if (d && s) ConvertRow(s, x + dx, workBits, d, x, outBits, std::min(n, m), invertGray);
      x += n;
    }
}

}  // namespace

// Needs 0, 1 and 2 become 1, 8 and 24 bits, and an unknown need falls back to 1.
int ColorNeedToBitCount(int need) { return need == 1 ? 8 : need == 2 ? 24 : 1; }

int GetOutputColorNeed(QVPageDocument *page, double zoom, const QVOutputDetails &details) {
  if (!page) return zoom >= 100 ? 0 : 1;
  int need = LayerArrayColorNeed(*page->GetLayerArray(), details);
  // Shrinking black and white mixes neighbouring pixels, so below 100 percent it needs grey.
  // Without a page the zoom alone decides.
  if (need == 0 && zoom < 100) need = 1;
  return need;
}

// Tells whether this page number and the next are two halves of one spread file. The last page has
// no successor and gives 0; without a story a two-page document is enough.
int IsSameSpreadFile(QVPageDocument *page, int pageNumber, int lastPageNumber, QVStoryDocument *story) {
  if (!page || page->GetPageInfo()->GetPageCount() != 2 || pageNumber >= lastPageNumber) return 0;
  if (!story) return 1;
  // The story counts from 0, so pageNumber - 1 is this page and pageNumber the next one.
  QVStoryLayer *a = story->GetLayerFromPage(pageNumber - 1), *b = story->GetLayerFromPage(pageNumber);
  if (!a || !b) return 0;
  UCFilePath pa, pb;
  a->GetPageFilePath(pa);
  b->GetPageFilePath(pb);
  return pa == pb ? 1 : 0;
}

// The output size in pixels, cut to the work size at the end. A focused layer goes first for area
// 2; areas 0 and 1 come from the crop-mark frame, 3 from the selection, and the rest is the whole
// page or half a spread. oneSide is both stored and returned.
int CalcExportSize(QVPageDocument *page, CPageDocHandler *handler, CPageView *view, const QVWriteSettings &settings,
                   int spreadMode, int workWidth, int workHeight, double zoom, int &width, int &height, int &oneSide) {
  const QVPageInfo &info = *page->GetPageInfo();
  const double base = info.GetBaseResolution();
  const bool spread = info.GetPageCount() == 2, both = spread && spreadMode == EXPORTSPREAD_BOTH;
  const bool dimension = info.IsEnableDimension();
  int w1 = Pixels(info.GetTombowWidth(), base);
  int h1 = dimension ? Pixels(info.GetTombowHeight(), base) : Pixels(info.GetHeight(), base);
  const int d = dimension ? Pixels(info.GetTombowDitch(), base) : 0;
  const int merge = info.IsTombowMerge() ? Pixels(info.GetTombowMerge(), base) : 0;
  uint32_t area = settings.m_details.m_area;
  // Without a handler there is no selection to ask for. SetupExportRenderInfo makes the same
  // change, so size and rectangles stay in step.
  if (area == 3 && !handler) area = 2;
  oneSide = both ? 0 : 1;
  const UCRect focus = area == 2 ? FocusRect(view, base * zoom / 100) : UCRect();
  if (!focus.IsRectEmpty()) {
    width = focus.Width();
    height = focus.Height();
  } else if (area == 0 || area == 1) {
    if (area == 1) {
      // The bleed is added on both sides: a frame of 400 x 560 with a ditch of 12 becomes 424 x
      // 584, and at a zoom of 50 percent 212 x 292.
      w1 += 2 * d;
      h1 += 2 * d;
      // On a merged spread the bleed at the inner edge gives way to the merge width, so each half
      // is frame + d + merge wide.
      if (both && info.IsTombowMerge()) w1 += merge - d;
    } else if (both) {
      w1 += merge;
    }
    width = static_cast<int>(zoom * (both ? 2 * w1 : w1) / 100);
    height = static_cast<int>(zoom * h1 / 100);
  } else if (area == 3) {
    const UCRect selection = Scaled(SelectionRect(handler), zoom);
    width = selection.Width();
    height = selection.Height();
  } else {
    // One side of a spread takes half the work image.
    width = spread && !both ? workWidth / 2 : workWidth;
    height = workHeight;
  }
  width = std::min(workWidth, width);
  height = std::min(workHeight, height);
  return oneSide;
}

// Reads outputWidth and outputHeight from info, so they must be filled in already. It may also
// change the caller's area setting, and info keeps a pointer to those settings.
void SetupExportRenderInfo(_EXPORT_RENDERINFO &info, QVPageDocument *page, CPageDocHandler *handler, CPageView *view,
                           QVWriteSettings &settings, int pageNumber, UCVOffscreen **outputImage,
                           IConvertProgress *progress, double zoom, int oneSide, QVStoryDocument *story) {
  const QVPageInfo &pageInfo = *page->GetPageInfo();
  if (pageInfo.GetPageCount() == 1)
    info.side = EXPORTSIDE_LEFT;
  else if (!oneSide)
    info.side = EXPORTSIDE_BOTH;
  else if (story)
    info.side = story->GetBookLayout(pageNumber, 1);
  else
    info.side = pageNumber == 1 ? EXPORTSIDE_RIGHT : EXPORTSIDE_LEFT;

  if (settings.m_details.m_area == 3 && !handler) settings.m_details.m_area = 2;
  const uint32_t area = settings.m_details.m_area;
  info.leftValid = info.rightValid = 0;
  info.leftFinish = info.rightFinish = info.leftOutput = info.rightOutput = UCRect();
  const UCRect focus = area == 2 ? FocusRect(view, pageInfo.GetBaseResolution() * zoom / 100) : UCRect();
  if (!focus.IsRectEmpty()) {
    info.leftValid = 1;
    // A focus or a selection uses the left rectangle alone, whichever side the page is on.
    info.leftFinish = focus;
  } else if (area == 3) {
    info.leftFinish = Scaled(SelectionRect(handler), zoom);
    info.leftValid = info.leftFinish.IsRectEmpty() ? 0 : 1;
  } else {
    const int tombow = area == 0 || area == 1, bleed = area == 1 || area == 2;
    int l = 0, r = 0;
    pageInfo.GetFinishPos(zoom, info.side, tombow, bleed, l, info.leftFinish, r, info.rightFinish);
    info.leftValid = l;
    info.rightValid = r;
  }
  const int W = info.outputWidth, H = info.outputHeight;
  if (info.leftValid && info.rightValid) {
    // Both pages share the output, split at W / 2; with an odd width such as 601 the right one
    // gets the extra column, 300 and 301.
    info.leftOutput = UCRect(0, 0, W / 2, H);
    info.rightOutput = UCRect(W / 2, 0, W, H);
  } else if (info.leftValid) {
    info.leftOutput = UCRect(0, 0, W, H);
  } else if (info.rightValid) {
    info.rightOutput = UCRect(0, 0, W, H);
  }
  info.layerArray = page->GetLayerArray();
  info.baseLayer = nullptr;
  info.page = page;
  info.progress = progress;
  info.writeSettings = &settings;
  info.outputImage = outputImage;
  info.pageNumber = pageNumber;
  info.layered = 0;
  info.pluginRecord = nullptr;
  info.pluginModule = nullptr;
}

// Defined here, where QVPageDocument is a complete type, as the unique_ptr needs to delete it.
CStoryMarks::CStoryMarks() = default;
CStoryMarks::~CStoryMarks() = default;

// Adds the story's text marks to a render array without touching the page. They are made on a
// temporary page of the same measures, which m_marks owns; the array gets bare pointers, so this
// object must outlive it. Nothing is added without a story, or when the page has no file or is not
// found in the story.
void CStoryMarks::AddTo(QVLayerArray &array, QVPageDocument &page, QVStoryDocument *story) {
  if (!story) return;
  const auto isMark = [](QVLayer *l) {
    return l->GetLayerType() == QVKIND_TEXT && l->GetTextAttribute() >= 1 && l->GetTextAttribute() <= 8;
  };
  QVLayerArray &own = *page.GetLayerArray();
  // A page that holds marks of its own keeps those, since adding the story's would print them
  // twice.
  for (int i = 0; i < own.GetCount(); ++i)
    if (isMark(own.GetLayer(i))) return;
  UCFilePath file;
  page.GetDocumentFilePath(file);
  int number = 0;
  if (file.IsEmpty() || !story->GetPageNumberFromDocument(number, &page, 0)) return;
  m_marks = std::make_unique<QVPageDocument>();
  m_marks->ShowProgress(0);
  m_marks->CreateNewPage(*page.GetPageInfo(), 1);
  m_marks->SetDocumentFilePath(file);
  m_marks->SetStoryInfo(story, 1, 1, 1, 1, 0);
  QVLayerArray &made = *m_marks->GetLayerArray();
  for (int i = made.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = made.GetLayer(i);
    if (!isMark(l) || !l->IsVisibility() || l->GetTransparency() <= 0) continue;
    // These layers join after CreateRenderArray has run, so their render values are set here from
    // their own.
    l->SetInRender(1);
    l->SetRenderSettings(l->IsColorize(), l->GetMainColor(), l->GetSubColor(), l->GetTransparency());
    array.SimpleInsert(l, -1);
  }
}

// Keeps bare pointers and takes no ownership; they have to stay valid as long as this object
// renders.
void CFileExportRender::Init(QVPageDocument *page, CPageView *view, CStoryDocHandler *story, int job) {
  m_page = page;
  m_view = view;
  m_story = story;
  m_job = job;
}

// Lets layers that draw themselves make their output image before rendering starts. The paper
// switch governs crop marks, page edge and grid alike, and vector layers are drawn here just when
// the colour mode is not 0. The kinds handled must match those in ReleaseOutputImages.
void qvPrepareOutputImage(QVLayer *layer, UCVOffscreen *work, const QVOutputDetails &d, int side, int textFolder,
                          int fillOutside, int finishOnly) {
  switch (layer->GetLayerType()) {
    case QVKIND_TOMBOW:
      if (auto *marks = dynamic_cast<QVTombowLayer *>(layer))
        marks->InternalRender(work, d.m_paper && d.m_tombow, d.m_paper && d.m_edge, fillOutside, finishOnly, side);
      break;
    case QVKIND_GRID:
      if (auto *grid = dynamic_cast<QVGridLayer *>(layer); grid && d.m_paper && d.m_grid) grid->InternalRender(work);
      break;
    case QVKIND_TEXT_FOLDER:
      if (auto *folder = dynamic_cast<QVTextFolderLayer *>(layer); folder && textFolder) folder->InternalRender(work);
      break;
    case QVKIND_VECTOR:
      if (auto *vector = dynamic_cast<QVVectorLayer *>(layer); vector && d.m_colorMode != 0)
        vector->InternalRender(work);
      break;
    default: break;
  }
}

void CFileExportRender::ReleaseOutputImages() {
  if (!m_page) return;
  QVLayerArray &layers = *m_page->GetLayerArray();
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *layer = layers.GetLayer(i);
    switch (layer->GetLayerType()) {
      case QVKIND_TOMBOW:
      case QVKIND_VECTOR:
      case QVKIND_GRID:
      case QVKIND_TEXT_FOLDER: layer->DeleteOutputImage(); break;
      default: break;
    }
  }
}

// Returns 1 when stopped through abort and 0 otherwise, also when nothing was wanted; a stopped
// render may leave the output partly written. It throws when the memory or the output image is not
// there.
int CFileExportRender::RenderToImage(_EXPORT_RENDERINFO &info, int invertGray, const volatile int *abort) {
  if (!info.memory || !ucGetVirtualMemory() || !info.outputImage || !*info.outputImage) ucThrowError(ulGetLastError() ? static_cast<int>(ulGetLastError()) : 8);
  if (!m_page) m_page = info.page;
  // The destructor frees the layers' output images on every way out, including an exception thrown
  // by the progress.
  struct Release {
    CFileExportRender *self;
    ~Release() { self->ReleaseOutputImages(); }
  } release{this};
  UCVOffscreen *out = *info.outputImage;
  const QVOutputDetails &d = info.writeSettings->m_details;
  IConvertProgress *progress = info.progress;

  CStoryMarks marks;  // outlives the array that draws its layers
  QVLayerArray array(0);
  info.page->CreateRenderArray(array, *info.layerArray, info.baseLayer, 0, 1, 1, 1, 1, 0);
  if (!info.baseLayer) marks.AddTo(array, *info.page, m_story ? m_story->GetStoryDocument() : nullptr);
  QVPageDocument::CreateOutputArray(array);
  // Crop marks go over everything else.
  if (QVLayer *tombow = array.GetTypeLayer(QVKIND_TOMBOW, 0)) {
    // Taken out and put back at the end of the array, which is drawn on top.
    array.SimpleDelete(tombow, 0);
    array.SimpleInsert(tombow, -1);
  }

  // Mode 2 works in 32 bits, mode 1 in 16 and the rest in 2; the output's depth is the caller's
  // choice, and CopyBlock converts between them.
  const int workBits = d.m_colorMode == 2 ? 32 : d.m_colorMode == 1 ? 16 : 2;
  Image work = NewImage(workBits);
  work->SetClearColor(UCVOffscreen::ccrWhite32Bit);
  work->Create(ucGetVirtualMemory(), info.workWidth, info.workHeight,
               info.page->GetPageInfo()->GetBaseResolution() * info.zoom / 100);
  {
    UCVOffscreenAutoLock workLock(work.get(), 1);
    for (int i = array.GetCount() - 1; i >= 0; --i) {
      if (abort && *abort) return 1;
      Step(progress);
      qvPrepareOutputImage(array.GetLayer(i), work.get(), d, info.side, 1);
    }

    // Just the blocks under the wanted rectangles are rendered; the rest of the work image takes
    // no drawing time.
    UCRect wanted;
    if (info.leftValid) wanted |= info.leftFinish;
    if (info.rightValid) wanted |= info.rightFinish;
    UCTArray<tagRECT> blocks;
    const int count = wanted.IsRectEmpty() ? 0 : work->GetBlockArea(wanted, blocks, 0);
    if (count == 0) return 0;
    if (progress) progress->BeginSteps(count);
    // A row of blocks at a time, its tone screens on every core.
    QVRenderPool pool(0);
    for (int i = 0; i < count;) {
      UCRect band(blocks[i]);
      int end = i;
      // Gathers neighbouring blocks of the same row. The first block is taken by end == i, so a
      // band holds at least one block and the outer loop moves on.
      for (; end < count && blocks[end].top == band.top && blocks[end].bottom == band.bottom &&
             (end == i || blocks[end].left == blocks[end - 1].right);
           ++end) {
        Step(progress);
        const UCRect block(blocks[end]);
        band |= block;
        FillClear(work.get(), block);
      }
      qvExportRenderBand(work.get(), array, band, QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW, &pool);
      i = end;
    }
  }
  work->Optimize();

  // Two passes only when both sides are valid. With one side a single pass takes whichever is
  // valid, which is why left tests leftValid as well.
  const int passes = info.leftValid && info.rightValid ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    Check(progress);
    const bool left = pass == 0 && info.leftValid;
    const UCRect &source = left ? info.leftFinish : info.rightFinish;
    const UCRect &target = left ? info.leftOutput : info.rightOutput;
    // The shift from work to output: a source starting at 312 and a target at 0 give dx = 312, so
    // work pixel 412 lands at 100.
    const int dx = source.left - target.left, dy = source.top - target.top;
    UCTArray<tagRECT> blocks;
    const int count = work->GetBlockArea(source, blocks, 1);
    if (count == 0) return 0;
    if (progress) progress->BeginSteps(count);
    UCVOffscreenAutoLock outLock(out, 1);
    for (int i = 0; i < count; ++i) {
      Step(progress);
      const UCRect block(blocks[i]);
      {
        // Locks this block alone, for reading, and lets go before the block may be destroyed
        // below.
        UCVOffscreenAutoLock blockLock(work.get(), block.left, block.top, 0);
        CopyBlock(work.get(), out, block, dx, dy, invertGray);
      }
      // The middle band may still be needed by the right page's pass.
      const bool keep = passes == 2 && pass == 0 && (block.left | (kBlock - 1)) + 1 >= info.workWidth / 2 - kBlock;
      // Frees work memory as the copy goes on. In the first of two passes a block stays if its
      // right edge comes within one block of the middle or beyond, since the right page may still
      // read it.
      if (!keep) work->DestroyBlock(block.left, block.top);
      Check(progress);
      if (abort && *abort) return 1;
    }
  }
  return 0;
}
