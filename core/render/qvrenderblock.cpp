// The page renderer's block renders: one page-cache block from a view's layer array, and a layer array
// into any offscreen, folders and effects composed through caches.
#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"
#include "core/render/qvrenderbatch.h"
#include "core/render/qvrenderpool.h"
#include "core/tones/qvtonelayer.h"
#include "platform/icc/icccmm.h"

namespace {

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

const QVOutputDetails *ProofDetails(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

}  // namespace

void QVRender::SoftProof(UCVOffscreen *image, const UCRect &rect, uint32_t flags) {
  const QVOutputDetails *details = ProofDetails(flags);
  if (!details || details->m_colorMode != 2 || image->GetBitCount() != 32) return;
  CIccCmm toCmyk(kIccUnknownSpace, kIccUnknownSpace, true), toRgb(kIccUnknownSpace, kIccUnknownSpace, true);
  // Without transforms the block is shown unproofed.
  if (!InitCMM(&toCmyk, &toRgb)) return;
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter pieces(image, rect, 1);
  UCRect p;
  while (pieces.GetNextBlock(p)) {
    image->MoveCursor(p.left, p.top);
    unsigned char *row = image->GetCurrentAddress();
    if (!row) continue;
    for (int y = p.top; y < p.bottom; ++y, row += image->GetBlockRowBytes())
      for (unsigned char *px = row, *end = row + 4 * p.Width(); px < end; px += 4) {
        RGBtoCMYK(&toCmyk, px[3], px[2], px[1], px[0]);
        CMYKtoRGB(&toRgb, px[3], px[2], px[1], px[0]);
      }
  }
}

int QVRender::BlockRender(const UCRect &request, UCPoint origin, QVLayerArray *array, const RENDER_INFO &request2,
                          QVPageView *view, uint32_t options) {
  int done = 0;
  BlocksRender(&request, 1, &done, origin, array, request2, view, options);
  return done;
}

namespace {

using CacheBlock = QVRender::CacheBlock;

constexpr int kMaxGroupBlocks = 64;

// Groups the blocks into rectangles they tile exactly, in the order of the first block of each group;
// each group is rendered in one pass over the layers.
std::vector<std::vector<int>> GroupBlocks(const std::vector<CacheBlock> &blocks, int across) {
  std::vector<std::vector<int>> groups;
  std::vector<int> at;  // block index -> position in blocks, -1 none
  int maxIndex = 0;
  for (const CacheBlock &b : blocks) maxIndex = std::max(maxIndex, b.index);
  at.assign(size_t(maxIndex) + 1, -1);
  for (size_t i = 0; i < blocks.size(); ++i) at[size_t(blocks[i].index)] = static_cast<int>(i);
  std::vector<char> used(blocks.size(), 0);
  const auto free = [&](int index) -> const CacheBlock * {
    if (index < 0 || index > maxIndex || at[size_t(index)] < 0 || used[size_t(at[size_t(index)])]) return nullptr;
    return &blocks[size_t(at[size_t(index)])];
  };
  for (size_t seed = 0; seed < blocks.size(); ++seed) {
    if (used[seed]) continue;
    const CacheBlock &first = blocks[seed];
    const int row0 = first.index / across;
    int c0 = first.index % across, c1 = c0;
    // Widen the first row while the neighbours share its rows and meet edge to edge.
    for (;;) {
      const CacheBlock *l = c0 % across > 0 ? free(row0 * across + c0 - 1) : nullptr;
      if (l && (c1 - c0 + 2) <= kMaxGroupBlocks && l->rect.top == first.rect.top && l->rect.bottom == first.rect.bottom &&
          l->rect.right == blocks[size_t(at[size_t(row0 * across + c0)])].rect.left) {
        --c0;
        continue;
      }
      const CacheBlock *r = c1 + 1 < across ? free(row0 * across + c1 + 1) : nullptr;
      if (r && (c1 - c0 + 2) <= kMaxGroupBlocks && r->rect.top == first.rect.top && r->rect.bottom == first.rect.bottom &&
          r->rect.left == blocks[size_t(at[size_t(row0 * across + c1)])].rect.right) {
        ++c1;
        continue;
      }
      break;
    }
    const int width = c1 - c0 + 1;
    const auto rowFits = [&](int row, int top) {
      int bottom = -1;
      for (int c = c0; c <= c1; ++c) {
        const CacheBlock *b = free(row * across + c);
        const CacheBlock &above = blocks[size_t(at[size_t(row0 * across + c)])];
        if (!b || b->rect.top != top || b->rect.left != above.rect.left || b->rect.right != above.rect.right) return false;
        if (bottom >= 0 && b->rect.bottom != bottom) return false;
        bottom = b->rect.bottom;
      }
      return true;
    };
    int r0 = row0, r1 = row0;
    int top = first.rect.top, bottom = first.rect.bottom;
    while ((r1 - r0 + 2) * width <= kMaxGroupBlocks) {
      if (rowFits(r1 + 1, bottom)) {
        ++r1;
        bottom = blocks[size_t(at[size_t(r1 * across + c0)])].rect.bottom;
      } else if (r0 > 0 && free((r0 - 1) * across + c0) &&
                 rowFits(r0 - 1, blocks[size_t(at[size_t((r0 - 1) * across + c0)])].rect.top) &&
                 blocks[size_t(at[size_t((r0 - 1) * across + c0)])].rect.bottom == top) {
        --r0;
        top = blocks[size_t(at[size_t(r0 * across + c0)])].rect.top;
      } else {
        break;
      }
    }
    std::vector<int> group;
    for (int row = r0; row <= r1; ++row)
      for (int c = c0; c <= c1; ++c) {
        const int i = at[size_t(row * across + c)];
        used[size_t(i)] = 1;
        group.push_back(i);
      }
    groups.push_back(std::move(group));
  }
  return groups;
}

// Each block's first row, filled, copied down the rest of the block as the block's first call. Only
// whole bytes per pixel: the caches are 16 or 32 bits.
void QueueFirstRowCopies(QVRenderBatch &batch, UCVOffscreen *page, const std::vector<UCRect> &rects) {
  const int bits = page->GetBitCount();
  UCVOffscreenBlockPins &pins = batch.Pins(page, 1);
  for (const UCRect &r : rects) {
    if (r.Height() < 2) continue;
    const unsigned char *first = bits >= 8 ? pins.Address(r.left, r.top) : nullptr;
    if (!first) {
      // Not held (no memory for it): filled here, as without threads.
      page->RectFill(UCRect(r.left, r.top + 1, r.right, r.bottom), 0, 0x00FFFFFFu);
      continue;
    }
    const size_t bytes = size_t(r.Width()) * size_t(bits / 8);
    const ptrdiff_t rowBytes = page->GetBlockRowBytes();
    const int rows = r.Height();
    batch.Add(r.left, r.top, [first, bytes, rowBytes, rows] {
      unsigned char *row = const_cast<unsigned char *>(first);
      for (int y = 1; y < rows; ++y) std::memcpy(row + y * rowBytes, first, bytes);
    });
  }
}

// The part of a block that holds pixels: the block clipped to the image.
UCRect WholeBlock(UCVOffscreen *image, int index) {
  int across = 0, down = 0;
  image->GetBlockCount(&across, &down);
  constexpr int s = UCVOffscreen::kBlockSize;
  const int x = index % across * s, y = index / across * s;
  return UCRect(x, y, x + s, y + s) & image->GetRect();
}

// The rectangle (inside one block of both images, which share their size and depth) copied from one to
// the other's held blocks; 0 where either holds no pixels.
int CopyHeld(unsigned char *to, const unsigned char *from, const UCRect &r, int bits, ptrdiff_t rowBytes) {
  if (!to || !from) return 0;
  const size_t bytes = size_t(r.Width()) * size_t(bits / 8);
  for (int y = 0; y < r.Height(); ++y) std::memcpy(to + y * rowBytes, from + y * rowBytes, bytes);
  return 1;
}

// The same on this thread, the images locked here.
int CopyRect(UCVOffscreen *to, UCVOffscreen *from, const UCRect &r) {
  UCVOffscreenAutoLock lockTo(to, 1), lockFrom(from, 0);
  UCVOffscreenBlockPins pinsTo(to), pinsFrom(from);
  return CopyHeld(pinsTo.Address(r.left, r.top), pinsFrom.Address(r.left, r.top), r, to->GetBitCount(),
                  to->GetBlockRowBytes());
}

// Queued copies of the blocks' rectangles from one image to the other, each before the calls queued
// after it for its block.
void QueueCopies(QVRenderBatch &batch, UCVOffscreen *to, UCVOffscreen *from, const std::vector<UCRect> &rects) {
  UCVOffscreenBlockPins &pinsTo = batch.Pins(to, 1);
  UCVOffscreenBlockPins &pinsFrom = batch.Pins(from, 0);
  const int bits = to->GetBitCount();
  const ptrdiff_t rowBytes = to->GetBlockRowBytes();
  for (const UCRect &r : rects) {
    unsigned char *t = pinsTo.Address(r.left, r.top);
    const unsigned char *f = pinsFrom.Address(r.left, r.top);
    if (!t || !f) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    batch.Add(r.left, r.top, [t, f, r, bits, rowBytes] { CopyHeld(t, f, r, bits, rowBytes); });
  }
}

void Mix(std::vector<uint64_t> &key, uint64_t v) { key.push_back(v); }
void Mix(std::vector<uint64_t> &key, const void *p) { key.push_back(reinterpret_cast<uintptr_t>(p)); }
void Mix(std::vector<uint64_t> &key, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  key.push_back(bits);
}

// An image as a key: which one it is and how it is drawn; its pixels' stamp apart.
void MixImage(std::vector<uint64_t> &key, std::vector<uint64_t> &stamps, const UCVOffscreen *image) {
  Mix(key, image);
  Mix(stamps, image ? image->GetWriteStamp() : 0);
  if (!image) return;
  Mix(key, uint64_t(uint32_t(image->GetTransparency())) << 32 | uint32_t(image->GetMonoBWThreshold()));
  Mix(key, uint64_t(uint32_t(image->GetMonoTransThreshold())) << 32 | uint32_t(image->IsLoadImage()));
  uint64_t index = 0;
  for (int i = 0; i < 256; ++i) index = index * 1099511628211ull ^ uint32_t(image->GetIndexColor(i));
  Mix(key, index);
}

// What a layer's drawing depends on, as far as the layer tells it.
void MixLayer(std::vector<uint64_t> &key, std::vector<uint64_t> &stamps, QVLayer *layer) {
  Mix(key, layer);
  Mix(key, uint64_t(layer->GetLayerType()));
  Mix(key, uint64_t(uint32_t(layer->GetModifyCount())));
  // The settings a display list draws the layer with in place of its own.
  Mix(key, uint64_t(uint32_t(layer->IsInRender())) << 32 | uint32_t(layer->GetRenderColorize()));
  Mix(key, uint64_t(layer->GetRenderMainColor()) << 32 | layer->GetRenderSubColor());
  Mix(key, uint64_t(uint32_t(layer->GetRenderTransparency())));
  Mix(key, uint64_t(layer->IsVisibility()) | uint64_t(layer->IsUpperVisibility()) << 8 |
               uint64_t(layer->IsEssentialVisibility()) << 16 | uint64_t(layer->IsColorize()) << 24 |
               uint64_t(layer->GetUseMainColor()) << 32 | uint64_t(layer->GetUseSubColor()) << 40 |
               uint64_t(layer->GetPrintRender()) << 48);
  Mix(key, uint64_t(uint32_t(layer->GetTransparency())) << 32 | uint32_t(layer->GetMaskTransparency()));
  Mix(key, uint64_t(layer->GetMainColor()) << 32 | layer->GetSubColor());
  Mix(key, uint64_t(layer->GetMaskColor()) << 32 | layer->GetBlendMode());
  const UCRect &clip = layer->GetRenderClipArea();
  Mix(key, uint64_t(uint32_t(clip.left)) << 32 | uint32_t(clip.top));
  Mix(key, uint64_t(uint32_t(clip.right)) << 32 | uint32_t(clip.bottom));
  Mix(key, uint64_t(uint32_t(layer->GetOffset().x)) << 32 | uint32_t(layer->GetOffset().y));
  Mix(key, uint64_t(uint32_t(layer->GetWidth())) << 32 | uint32_t(layer->GetHeight()));
  Mix(key, uint64_t(uint32_t(layer->GetBitCount())));
  Mix(key, layer->GetResolution());
  int traceType = 0, threshold = 0;
  layer->GetMonoTraceType(traceType, threshold);
  Mix(key, uint64_t(uint32_t(traceType)) << 32 | uint32_t(threshold));
  Mix(key, uint64_t(uint32_t(layer->GetSimpleRender())));
  QVLayerToneSettings tone;
  if (layer->GetToneSettings(tone)) {
    Mix(key, uint64_t(tone.spotColor) << 32 | uint32_t(tone.viewType));
    Mix(key, uint64_t(uint32_t(tone.density)) << 32 | uint32_t(tone.brightness));
    Mix(key, uint64_t(uint32_t(tone.lineRevision)));
    Mix(key, tone.lineRevisionResolution);
  }
  MixImage(key, stamps, layer->GetOffscreenImage());
  if (QVLayer *mask = layer->GetRenderMask()) {
    Mix(key, mask);
    MixImage(key, stamps, mask->GetOffscreenImage());
  }
  if (const auto *toneLayer = dynamic_cast<const QVToneLayer *>(layer)) {
    const QVTone &t = toneLayer->GetTone();
    Mix(key, uint64_t(uint32_t(t.GetToneType())) << 32 | uint32_t(t.GetViewType()));
    Mix(key, uint64_t(uint32_t(t.GetDensity())) << 32 | uint32_t(t.GetScreeningAngle()));
    Mix(key, uint64_t(uint32_t(t.GetScreeningType())) << 32 | t.GetSpotColor());
    Mix(key, uint64_t(uint32_t(t.GetGradationType())) << 32 | uint32_t(t.GetCtrlPointCount()));
    Mix(key, uint64_t(uint32_t(t.GetNoiseSize())) << 32 | uint32_t(t.GetNoiseDw()));
    Mix(key, uint64_t(uint32_t(t.GetRepeatType())) << 32 | uint32_t(t.GetRepeatLineCount()));
    Mix(key, uint64_t(uint32_t(t.GetImageContrast())) << 32 | uint32_t(t.GetImageBrightness()));
    Mix(key, uint64_t(uint32_t(t.GetDefaultViewAngle())) << 32 | uint32_t(t.GetImageToneOptimize()));
    Mix(key, t.GetLine());
    Mix(key, t.GetRepeatSize());
    Mix(key, t.GetCircleFlatness());
    Mix(key, t.GetImageResolution());
    Mix(key, t.GetLineRevisionDpi());
    Mix(key, uint64_t(uint32_t(t.GetModifyCount())));
    MixImage(key, stamps, t.GetOffImage());
    MixImage(key, stamps, t.GetGrayImage());
    MixImage(key, stamps, t.GetMaskPattern());
  }
}

// The output settings the layers draw by (the kinds shown, colours, tone and mono display).
void MixDetails(std::vector<uint64_t> &key, const QVOutputDetails *d) {
  Mix(key, d);
  if (!d) return;
  const int32_t ints[] = {d->m_draft,          d->m_template,          d->m_finish,          d->m_paper,
                          d->m_tone,           d->m_toneMono,          d->m_text,            d->m_tombow,
                          d->m_edge,           d->m_grid,              d->m_pageNumber,      d->m_storyName,
                          d->m_nombre,         d->m_dimension,         d->m_monoTraceType,   d->m_monoTraceThreshold,
                          d->m_revisionBlack,  d->m_revisionWhite,     d->m_revisionTrans,   d->m_toneViewType,
                          d->m_toneLineType,   d->m_mergeLayer,        d->m_useLayerSet,     d->m_layerClass,
                          d->m_outputTextLayer, d->m_outputHiddenLayer, d->m_useSubset,      d->m_useLumoraAttribute};
  for (int32_t v : ints) Mix(key, uint64_t(uint32_t(v)));
  const uint32_t colours[] = {d->m_draftColor,    d->m_templateColor,   d->m_textColor,    d->m_otherColor,
                              d->m_tombowColor,   d->m_edgeColor,       d->m_gridColor,    d->m_pageNumberColor,
                              d->m_storyNameColor, d->m_nombreColor,    d->m_area,         d->m_colorMode,
                              d->m_autoColorSetting};
  for (uint32_t v : colours) Mix(key, uint64_t(v));
  for (int32_t v : d->m_lumoraAttribute) Mix(key, uint64_t(uint32_t(v)));
  Mix(key, d->m_revisionBlackValue);
  Mix(key, d->m_revisionWhiteValue);
  Mix(key, d->m_outputResolution);
}

}  // namespace

void QVRender::DropBaseCache() {
  for (Kept &k : m_kept) {
    UCVOffscreen::DeleteOffscreen(k.image);
    k = Kept{};
  }
}

void QVRender::NoteStale(const UCRect *cacheRect) {
  constexpr size_t kMostRects = 256;
  if (!cacheRect || m_staleRects.size() >= kMostRects) {
    m_staleAll = 1;
    m_staleRects.clear();
  } else if (!m_staleAll && !cacheRect->IsRectEmpty()) {
    m_staleRects.push_back(*cacheRect);
  }
}

void QVRender::BaseSplit(QVLayerArray *array, QVPageView *view, const _RENDERLAYERINFO &info,
                         const RENDER_INFO &request2, std::vector<uint64_t> &key, std::vector<uint64_t> &stamps,
                         std::vector<Stage> &stages) const {
  key.clear();
  stamps.clear();
  stages.clear();
  if (!m_baseOn || !view || !array || !m_pageCache) return;
  if (info.renderFlags & (QVRENDER_REBUILD_TONES | QVRENDER_OUTPUT | QVRENDER_USE_FOLDER_PREVIEW)) return;
  const int count = array->GetCount();
  if (array->GetHaveEffectLayer(1, 0, count - 1) == 1) return;
  QVPageDocument *document = view->GetPageDocument();
  if (document && document->IsSLToolSelect()) return;
  QVLayer *current = array->GetCurrentLayer();
  int split = count;
  for (int i = 0; i < count; ++i)
    if (current && array->GetLayer(i) == current) {
      split = i;
      break;
    }
  // A layer clipped to those below draws through them: no stage ends under it.
  if (split < count && array->IsClippingMaskRender(split)) return;
  UCVOffscreen *page = m_pageCache->GetThisOffscreen();
  Mix(key, page);
  Mix(key, uint64_t(page->GetBitCount()));
  Mix(key, uint64_t(uint32_t(page->GetWidth())) << 32 | uint32_t(page->GetHeight()));
  Mix(key, page->GetResolution());
  Mix(key, view);
  Mix(key, document);
  Mix(key, array);
  Mix(key, current);
  Mix(key, uint64_t(uint32_t(split)) << 32 | uint32_t(count));
  const QVMain *main = QVMain::GetMain();
  Mix(key, uint64_t(uint32_t(info.origin.x)) << 32 | uint32_t(info.origin.y));
  Mix(key, uint64_t(info.renderFlags));
  Mix(key, uint64_t(request2.backColor1) << 32 | request2.backColor2);
  Mix(key, uint64_t(uint32_t(request2.viewZoom)) << 32 | uint32_t(request2.cacheScale));
  Mix(key, uint64_t(uint32_t(request2.unitScale)));
  // What the layers may ask the view while they draw.
  const int state[] = {view->IsRotate(),          view->GetRotate(),          view->GetReverseH(),
                       view->GetReverseV(),       view->GetViewMode(),        view->IsShowFrameArea(),
                       view->IsShowFrameLine(),   view->IsShowLayerFrameArea(), view->IsShowTextFrame(),
                       view->IsShowRulerFrame(),  view->GetOutputPreviewMode(), view->HasFrameTarget(),
                       view->GetFrameTargetState(), view->GetHostViewState(), view->GetHandlerMode(),
                       view->GetHandlerState(),   view->GetHostFlag0(),       view->GetHostFlag1(),
                       view->GetHostFlag2(),      view->GetHostFlag3()};
  for (int v : state) Mix(key, uint64_t(uint32_t(v)));
  Mix(key, view->GetScale());
  Mix(key, view->GetTargetLayer());
  Mix(key, view->GetPropertyLayer());
  UCPoint pageOrigin;
  view->GetPageOrigin(pageOrigin);
  Mix(key, uint64_t(uint32_t(pageOrigin.x)) << 32 | uint32_t(pageOrigin.y));
  if (main) {
    MixDetails(key, main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr);
    MixDetails(key, main->m_printSettings ? &main->m_printSettings->m_details : nullptr);
    Mix(key, main->m_writeSettings ? main->m_writeSettings->m_zoom : 0.0);
    Mix(key, uint64_t(main->m_frameColor));
  }
  // A stroke drawn with the current layer makes it, and what lies above, change at every event.
  const QVDummyLayerManager *dummy = main && main->m_dummyLayerManager && main->m_dummyLayerManager->HasDummyLayer()
                                         ? main->m_dummyLayerManager
                                         : nullptr;
  const int dummyType = dummy ? dummy->GetRenderType() : 0;
  Mix(key, uint64_t(dummy != nullptr) << 32 | uint32_t(dummyType));
  const int last = dummyType == 2 || dummyType == 3 ? split : count;
  int i = 0;
  for (; i < last; ++i) {
    if (i == split) stages.push_back(Stage{split, key.size(), stamps.size()});
    QVLayer *layer = array->GetLayer(i);
    if (!layer) continue;
    // Only layers whose whole drawing comes from their images and settings, at the top of the tree and
    // drawn straight onto the page: the others draw from data no stamp follows.
    const bool plain = typeid(*layer) == typeid(QVToneLayer) ||
                       (typeid(*layer) == typeid(QVRasterV3Layer) &&
                        !static_cast<QVRasterV3Layer *>(layer)->GetParentFrameLayer());
    if (!plain || array->GetUpperIndentLayer(layer) || array->GetTextFrame(i) || array->GetTextFrameInclude(i)) {
      if (i < split) stages.clear();
      if (i <= split) return;
      break;
    }
    Mix(key, uint64_t(uint32_t(array->IsClippingMaskRender(i))));
    MixLayer(key, stamps, layer);
  }
  if (i == split) {
    stages.push_back(Stage{split, key.size(), stamps.size()});
    return;
  }
  // The upper stage ends under a layer that is not clipped, above the current one.
  while (i > split && i < count && array->IsClippingMaskRender(i)) --i;
  if (i > split) {
    // The key up to layer i: the prefixes of layers above it are dropped.
    size_t keyLength = key.size(), stampLength = stamps.size();
    if (i < last) {
      std::vector<uint64_t> k, st;
      // Mixed again up to i, as the stage's prefix.
      k.assign(key.begin(), key.begin() + static_cast<ptrdiff_t>(stages[0].keyLength));
      st.assign(stamps.begin(), stamps.begin() + static_cast<ptrdiff_t>(stages[0].stampLength));
      for (int j = split; j < i; ++j) {
        Mix(k, uint64_t(uint32_t(array->IsClippingMaskRender(j))));
        MixLayer(k, st, array->GetLayer(j));
      }
      keyLength = k.size();
      stampLength = st.size();
      key = std::move(k);
      stamps = std::move(st);
    }
    stages.push_back(Stage{i, keyLength, stampLength});
  }
}

void QVRender::SetThreadCount(int threads) {
  if (m_pool && (threads <= 0 ? 0 : threads) == m_threads) return;
  m_pool.reset();
  m_threads = threads <= 0 ? 0 : threads;
  m_pool = std::make_unique<QVRenderPool>(m_threads);
}

int QVRender::GetThreadCount() const { return m_pool ? m_pool->GetThreadCount() : 1; }

void QVRender::RunOnThreads(int count, const std::function<void(int)> &fn) {
  if (count <= 0) return;
  if (!m_pool && count > 1) SetThreadCount(m_threads);
  if (m_pool) m_pool->For(count, fn);
  else
    for (int i = 0; i < count; ++i) fn(i);
}

int QVRender::BlocksRender(const UCRect *requests, int count, int *done, UCPoint origin, QVLayerArray *array,
                           const RENDER_INFO &request2, QVPageView *view, uint32_t options,
                           const BlockDone &blockDone) {
  for (int i = 0; i < count; ++i) done[i] = 0;
  if (!array || array->GetCount() == 0 || !m_pageCache || !view) return 0;
  UCVOffscreen *page = m_pageCache->GetThisOffscreen();
  int rendered = 0;
  std::vector<CacheBlock> blocks;
  for (int i = 0; i < count; ++i) {
    const UCRect &request = requests[i];
    const int index = page->GetBlockIndex(request.left, request.top);
    if (index < 0) continue;
    tagRECT piece{};
    if (!page->GetBlockArea(request, index, &piece, request2.partial)) continue;
    UCRect block(piece);
    // A block at the page's right or bottom edge is narrower: only the part inside the page is drawn.
    block.IntersectRect(page->GetRect());
    if (block.IsRectEmpty()) continue;
    const bool full = block.Width() == UCVOffscreen::kBlockSize && block.Height() == UCVOffscreen::kBlockSize;
    const int valid = m_pageCache->IsFlag(index, UCVOffscreenCache::kCached);
    if (!request2.partial && valid && page->CheckAreaType(index) != UCVOffscreen::AREA_EMPTY) continue;
    // Two requests in one block: the blocks so far are rendered before the second.
    bool twice = false;
    for (const CacheBlock &b : blocks) twice = twice || b.index == index;
    if (twice) {
      rendered += RenderCacheBlocks(blocks, done, origin, array, request2, view, options, blockDone);
      blocks.clear();
      --i;
      continue;
    }
    blocks.push_back(CacheBlock{i, index, block, full, valid != 0, UCPoint(request.left, request.top)});
  }
  return rendered + RenderCacheBlocks(blocks, done, origin, array, request2, view, options, blockDone);
}

int QVRender::RenderCacheBlocks(const std::vector<CacheBlock> &blocks, int *done, UCPoint origin, QVLayerArray *array,
                                const RENDER_INFO &request2, QVPageView *view, uint32_t options,
                                const BlockDone &blockDone) {
  if (blocks.empty()) return 0;
  UCVOffscreen *page = m_pageCache->GetThisOffscreen();
  _RENDERLAYERINFO info;
  info.origin = origin;
  info.renderFlags = view->GetRenderFlags();
  const QVMain *main = QVMain::GetMain();
  info.drawSelection = info.renderFlags == 0 && main ? main->m_colorSelectArea : 0;
  const unsigned int clearValid = UCVOffscreenCache::kCached | UCVOffscreenCache::kKeepMemory;
  int across = 0, down = 0;
  page->GetBlockCount(&across, &down);
  if (!m_pool && blocks.size() > 1) SetThreadCount(m_threads);
  // The layers below the current one, and up to the last that may be kept, come from what was kept of
  // them, where it is still theirs.
  std::vector<uint64_t> key, stamps;
  std::vector<Stage> stages;
  BaseSplit(array, view, info, request2, key, stamps, stages);
  const int staged = static_cast<int>(stages.size());
  if (m_baseOn) {
    for (int j = staged; j < kStages; ++j) {
      UCVOffscreen::DeleteOffscreen(m_kept[j].image);
      m_kept[j] = Kept{};
    }
  }
  for (int j = 0; j < staged; ++j) {
    Kept &k = m_kept[j];
    const Stage &st = stages[size_t(j)];
    const std::vector<uint64_t> stageKey(key.begin(), key.begin() + static_cast<ptrdiff_t>(st.keyLength));
    std::vector<uint64_t> stageStamps(stamps.begin(), stamps.begin() + static_cast<ptrdiff_t>(st.stampLength));
    if (k.image && k.at == st.at && stageKey == k.key) {
      if (stageStamps != k.stamps) {
        // Pixels changed below: they changed only where the page went stale or is drawn in part (below),
        // as the page cache relies on that too.
        if (m_staleAll) {
          k.valid.assign(k.valid.size(), 0);
        } else {
          for (const UCRect &r : m_staleRects) {
            int c0, c1, r0, r1;
            if (!k.image->GetBlockAreaIndex(r, c0, c1, r0, r1)) continue;
            for (int row = r0; row <= r1; ++row)
              for (int c = c0; c <= c1; ++c) k.valid[size_t(row) * size_t(across) + size_t(c)] = 0;
          }
        }
        k.stamps = std::move(stageStamps);
      }
    } else {
      if (!k.image || k.image->GetWidth() != page->GetWidth() || k.image->GetHeight() != page->GetHeight() ||
          k.image->GetBitCount() != page->GetBitCount()) {
        UCVOffscreen::DeleteOffscreen(k.image);
        k.image = nullptr;
        k.image = page->CreateSameSizeOffscr();
        // Only the rectangles copied in are ever read.
        k.image->EnableClear(0);
      }
      k.at = st.at;
      k.valid.assign(size_t(across) * size_t(down), 0);
      k.key = stageKey;
      k.stamps = std::move(stageStamps);
    }
    // A block drawn in part is drawn so for a change there, maybe below.
    for (const CacheBlock &b : blocks)
      if (b.rect != WholeBlock(page, b.index)) k.valid[size_t(b.index)] = 0;
    // The stage is kept for what the view shows and a margin, not for the whole page once scrolled over
    // at a large scale: past the bound it starts again.
    constexpr int kMostBlocks = 256;
    int held = 0;
    for (size_t index = 0; index < k.valid.size(); ++index)
      held += k.image->CheckAreaType(static_cast<int>(index)) != UCVOffscreen::AREA_NONE;
    if (held > kMostBlocks) {
      k.image->DestroyAllBlock();
      k.valid.assign(k.valid.size(), 0);
    }
  }
  if (staged > 0) {
    m_staleAll = 0;
    m_staleRects.clear();
  }
  // The highest stage a block may start from (-1: the bottom).
  const auto startStage = [&](const CacheBlock &b) {
    if (b.rect != WholeBlock(page, b.index)) return -1;
    for (int j = staged - 1; j >= 0; --j)
      if (m_kept[j].valid[size_t(b.index)] && m_kept[j].image->CheckAreaType(b.index) == UCVOffscreen::AREA_DATA)
        return j;
    return -1;
  };
  // Blocks are grouped with those starting from the same stage.
  std::vector<std::vector<int>> groups;
  std::vector<int> groupStage;
  {
    std::vector<int> from[kStages + 1];
    for (size_t i = 0; i < blocks.size(); ++i) from[startStage(blocks[i]) + 1].push_back(static_cast<int>(i));
    for (int f = kStages; f >= 0; --f) {
      const std::vector<int> &part = from[f];
      if (part.empty()) continue;
      std::vector<CacheBlock> some;
      for (int i : part) some.push_back(blocks[size_t(i)]);
      for (std::vector<int> &group : GroupBlocks(some, across)) {
        for (int &i : group) i = part[size_t(i)];
        groups.push_back(std::move(group));
        groupStage.push_back(f - 1);
      }
    }
  }
  int rendered = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<int> &group = groups[g];
    std::vector<UCRect> rects;
    UCRect united;
    for (int i : group) {
      rects.push_back(blocks[size_t(i)].rect);
      united |= blocks[size_t(i)].rect;
    }
    std::vector<char> keepValid(group.size(), 0);
    // The group starts from its stage's kept pixels and keeps the stages above it on the way, when its
    // blocks are whole.
    const int start = groupStage[g];
    bool whole = staged > 0;
    for (int i : group) whole = whole && blocks[size_t(i)].rect == WholeBlock(page, blocks[size_t(i)].index);
    const int keepFrom = whole ? start + 1 : staged;
    for (int j = keepFrom; j < staged; ++j)
      for (int i : group) m_kept[j].valid[size_t(blocks[size_t(i)].index)] = 0;
    const bool restore = start >= 0;
    UCVOffscreen *const restoreFrom = restore ? m_kept[start].image : nullptr;
    try {
      QVRenderBatch batch(m_pool.get());
      // One thread takes the same path as several, so that each block's layers are drawn while it is in
      // the processor's cache.
      const bool together = group.size() > 1 && m_pool;
      // Nothing is drawn over a block after its layers: whoever waits for it may take it there and then.
      const bool tell = together && blockDone && !(options & 0x10) && !(info.renderFlags & QVRENDER_SOFT_PROOF);
      for (size_t k = 0; k < group.size(); ++k) {
        const CacheBlock &b = blocks[size_t(group[k])];
        // A valid block redrawn in part stays valid, unless its storage holds no pixels any more; while
        // it is drawn it is not, so that a failed render leaves it invalid.
        keepValid[k] = b.valid && page->CheckAreaType(b.index) != UCVOffscreen::AREA_EMPTY;
        m_pageCache->SetFlag(b.index, clearValid, 0);
        UCVOffscreenAutoLock lock(page, 1);
        // A block with storage is filled where it is rather than freed and mapped anew; a new whole block
        // is not cleared first, as the fill writes every byte of it.
        const int clears = page->IsEnableClear();
        if (b.full || restore) page->EnableClear(0);
        try {
          if (restore) {
            // Together, the threads copy the kept pixels in before the block's layers.
            if (!together && !CopyRect(page, restoreFrom, b.rect)) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
          } else {
            // Together, only the first row here: the threads copy it down each block before its layers.
            page->RectFill(together ? UCRect(b.rect.left, b.rect.top, b.rect.right, b.rect.top + 1) : b.rect, 0,
                           0x00FFFFFFu);
          }
        } catch (...) {
          page->EnableClear(clears);
          throw;
        }
        page->EnableClear(clears);
      }
      if (together) {
        if (restore) QueueCopies(batch, page, restoreFrom, rects);
        else QueueFirstRowCopies(batch, page, rects);
      }
      info.targetRect = united;
      info.batch = together ? &batch : nullptr;
      Split base;
      if (restore) base.from = m_kept[start].at;
      for (int j = keepFrom; j < staged; ++j) {
        UCVOffscreen *const to = m_kept[j].image;
        base.takes.emplace_back(m_kept[j].at, [&, to] {
          if (together) {
            QueueCopies(batch, to, page, rects);
            return;
          }
          for (const UCRect &r : rects)
            if (!CopyRect(to, page, r)) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
        });
      }
      const auto queueDone = [&](QVRenderBatch &last) {
        UCVOffscreenBlockPins &pins = last.Pins(page, 0);
        for (int i : group) {
          const CacheBlock &b = blocks[size_t(i)];
          const unsigned char *pixels = pins.Address(b.corner.x, b.corner.y);
          last.Add(b.rect.left, b.rect.top, [&blockDone, request = b.request, pixels] { blockDone(request, pixels); });
        }
      };
      RenderArray(page, array, info, view, rects, tell ? std::function<void(QVRenderBatch &)>(queueDone) : nullptr,
                  restore || keepFrom < staged ? &base : nullptr);
      for (int j = keepFrom; j < staged; ++j)
        for (int i : group) m_kept[j].valid[size_t(blocks[size_t(i)].index)] = 1;
      if (restore) m_baseUsed += static_cast<int>(group.size());
      for (size_t k = 0; k < group.size(); ++k) {
        const CacheBlock &b = blocks[size_t(group[k])];
        if (options & 0x10) m_pageCache->RenderBackground(b.rect, request2.backColor1, request2.backColor2, 1);
        if (info.renderFlags & QVRENDER_SOFT_PROOF) SoftProof(page, b.rect, info.renderFlags);
        // A block at the page's right or bottom edge is whole when all of it inside the page is drawn:
        // left invalid, every paint would draw it again, and a small view (the navigator) lies in one.
        if (b.rect == WholeBlock(page, b.index) || keepValid[k]) m_pageCache->SetCached(b.index, 1);
        done[b.request] = 1;
        ++rendered;
      }
    } catch (...) {
      for (int i : group) m_pageCache->SetFlag(blocks[size_t(i)].index, clearValid, 0);
      throw;
    }
  }
  return rendered;
}

// ---- the layer-array render -------------------------------------------------------------------------------

void QVRender::BlockRender(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &given, QVPageView *view) {
  _RENDERLAYERINFO info = given;
  info.batch = nullptr;
  RenderArray(target, array, info, view, std::vector<UCRect>{info.targetRect});
}

void QVRender::BandRender(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &given, QVRenderPool *pool) {
  _RENDERLAYERINFO info = given;
  const UCRect t = info.targetRect;
  std::vector<UCRect> blocks;
  constexpr int s = UCVOffscreen::kBlockSize;
  for (int y = t.top - (t.top & (s - 1)); y < t.bottom; y += s)
    for (int x = t.left - (t.left & (s - 1)); x < t.right; x += s)
      blocks.emplace_back(std::max(x, t.left), std::max(y, t.top), std::min(x + s, t.right), std::min(y + s, t.bottom));
  if (!pool || blocks.size() < 2) {
    info.batch = nullptr;
    RenderArray(target, array, info, nullptr, blocks);
    return;
  }
  QVRenderBatch batch(pool);
  info.batch = &batch;
  RenderArray(target, array, info, nullptr, blocks);
}

namespace {

// Raster layers whose whole drawing goes through the block kernels or the tone screens: they take a
// rectangle of several blocks at once and queue the calls per block. Only these classes themselves: a
// kind of its own may draw through its own callers, which read the layer while they run.
bool DrawsBlocksTogether(QVLayer *layer, QVPageView *, uint32_t flags) {
  // For output the tone layer sets its output state once for all the blocks, and a gray raster layer
  // draws what it queued before its output state is put back.
  if (flags & QVRENDER_OUTPUT) {
    if (typeid(*layer) == typeid(QVToneLayer)) return true;
    return typeid(*layer) == typeid(QVRasterV3Layer) && !static_cast<QVRasterV3Layer *>(layer)->GetParentFrameLayer();
  }
  if (typeid(*layer) == typeid(QVBitmapLayer) || typeid(*layer) == typeid(QVToneLayer)) return true;
  if (typeid(*layer) != typeid(QVRasterV3Layer)) return false;
  return !static_cast<QVRasterV3Layer *>(layer)->GetParentFrameLayer();
}

}  // namespace

// The layers are taken one at a time over all blocks; as no block's drawing reads another block, that
// gives what block after block would. With a batch, the raster layers' calls wait in it, so that each
// block's run of such layers is drawn by one thread without a wait between layers; everything else is
// drawn on this thread, after what waits.
void QVRender::RenderArray(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &given, QVPageView *view,
                           const std::vector<UCRect> &blocks, const std::function<void(QVRenderBatch &)> &queueLast,
                           const Split *split) {
  if (!target || !array || array->GetCount() == 0) return;
  _RENDERLAYERINFO info = given;
  QVRenderBatch *const batch = info.batch;
  // Each block alone, as every layer kind takes it.
  const auto each = [&](auto &&draw) {
    if (batch) batch->Run();
    _RENDERLAYERINFO one = info;
    one.batch = nullptr;
    for (const UCRect &b : blocks) {
      one.targetRect = b;
      draw(one);
    }
  };
  const auto resolve = [&](UCVOffscreen *destination, UCVOffscreen *source, int keepCoverage) {
    if (batch) batch->Run();
    for (const UCRect &b : blocks) EffectCacheResolve(destination, source, b, keepCoverage);
  };
  const int count = array->GetCount();
  QVLayer *current = array->GetCurrentLayer();
  // Effects draw onto what lies below them: the layers go into a scratch image laid on at the end.
  std::unique_ptr<UCVOffscreen, ImageDeleter> work;
  if (array->GetHaveEffectLayer(1, 0, count - 1) == 1) work.reset(target->CreateSameSizeOffscr());
  UCVOffscreen *const workTarget = work ? work.get() : target;
  // The batch may hold the scratch image: what waits is dropped before the image goes.
  struct Drop {
    QVRenderBatch *batch;
    ~Drop() {
      if (batch) batch->Release();
    }
  } drop{batch};
  UCVOffscreen *last = workTarget;
  QVPageDocument *document = view ? view->GetPageDocument() : nullptr;
  const uint32_t flags = info.renderFlags;
  // The stroke being drawn: 1 on top of everything, 2 right above the current layer, else merged into it.
  const QVMain *main = QVMain::GetMain();
  QVDummyLayerManager *dummy = main ? main->m_dummyLayerManager : nullptr;
  if (dummy && !dummy->HasDummyLayer()) dummy = nullptr;
  const int dummyType = dummy && !(flags & QVRENDER_USE_FOLDER_PREVIEW) ? dummy->GetRenderType() : 0;
  const auto take = [&](int i) {
    if (split)
      for (const auto &t : split->takes)
        if (t.first == i) t.second();
  };
  for (int i = split ? split->from : 0; i < count; ++i) {
    take(i);
    QVLayer *layer = array->GetLayer(i);
    if (!layer) continue;
    const int textFrame = array->GetTextFrame(i), insideTextFrame = array->GetTextFrameInclude(i);
    QVLockLayerSettings settings;
    const auto lock = [&] {
      if (!settings.GetLayer()) settings.Lock(layer, 0, 0, 0);
    };
    if (layer->IsInRender()) {
      lock();
      layer->Colorize(layer->GetRenderColorize());
      layer->SetMainColor(layer->GetRenderMainColor());
      layer->SetSubColor(layer->GetRenderSubColor());
      layer->SetTransparency(layer->GetRenderTransparency());
    }
    if (document && document->IsSLToolSelect()) {
      lock();
      const int opacity = layer->GetTransparency();
      if (!document->IsSLToolSelectLayer(layer))
        layer->SetTransparency(opacity / 4);
      else if (layer != current)
        layer->SetTransparency(2 * opacity / 3);
    }
    info.clipping = array->IsClippingMaskRender(i);

    UCVOffscreen *dst = workTarget;
    if (QVLayer *folder = array->GetUpperIndentLayer(layer)) {
      if (!folder->IsEssentialVisibility()) continue;
      // A folder of another kind leaves the choice to its own folder, whose visibility is not asked.
      QVLayer *decides = folder->IsNormalFolderLayer() ? folder : array->GetUpperIndentLayer(folder);
      if (decides && decides->IsNormalFolderLayer()) {
        if (decides->CanUsePreview(view, flags) == 1) continue;
        dst = decides->GetRenderCache(workTarget);
      }
    }
    last = dst;
    const auto plain = [&] {
      if (batch && DrawsBlocksTogether(layer, view, flags))
        layer->Render(dst, view, info);
      else
        each([&](const _RENDERLAYERINFO &one) { layer->Render(dst, view, one); });
    };

    if (layer->IsNormalFolderLayer() && textFrame == 0) {
      const int preview = layer->CanUsePreview(view, flags) == 1;
      const bool frameFolder = layer->GetLayerType() == QVKIND_FRAME_FOLDER;
      if (preview && !frameFolder) {
        each([&](const _RENDERLAYERINFO &one) { layer->Render(dst, view, one); });
      } else {
        UCVOffscreen *cache = layer->GetRenderCache(workTarget);
        if (frameFolder)
          each([&](const _RENDERLAYERINFO &one) {
            if (preview) layer->Render(cache, view, one);
            layer->FrameRender(cache, view, one, 1);
          });
        if (cache && cache != workTarget) {
          resolve(dst, cache, info.clipping);
          cache->DestroyAllBlock();
        }
      }
    } else if (view && layer == current) {
      if (dummyType == 0 || dummyType == 1) {
        plain();
      } else if (dummyType == 2) {
        each([&](const _RENDERLAYERINFO &one) {
          layer->Render(dst, view, one);
          dummy->RenderAlone(dst, view, one);
        });
      } else {
        each([&](const _RENDERLAYERINFO &one) { layer->RenderWithDummy(dummy, dst, view, one); });
      }
    } else {
      if (insideTextFrame == 1) continue;
      if (layer->IsToneFunction() && (flags & QVRENDER_REBUILD_TONES)) {
        QVLayerToneSettings tone;
        if (layer->GetToneSettings(tone)) {
          tone.viewType = 2;
          layer->SetToneSettings(tone);
        }
        layer->DisposeWorkData();
      }
      if (flags & QVRENDER_FULL_OPACITY) {
        lock();
        layer->SetTransparency(256);
        layer->Colorize(0);
      } else if (flags & QVRENDER_NO_COLORIZE) {
        lock();
        layer->Colorize(0);
      }
      if (!view && (flags & QVRENDER_OUTPUT) && layer->GetLayerType() == QVKIND_TEXT_FOLDER && textFrame == 1)
        each([&](const _RENDERLAYERINFO &one) {
          layer->Render(dst, view, one);
          layer->LowerTextRender(dst, view, one);
        });
      else
        plain();
    }
  }
  take(count);
  if (info.drawSelection && view) {
    if (QVSelectArea *area = view->GetSelectArea()) {
      const int index = view->GetSelectMaskIndex() ? 1 : 0;
      UCRect r;
      if (area->GetRect(r, index) && !r.IsRectEmpty())
        if (QVLayer *mask = area->GetLayer(index)) each([&](const _RENDERLAYERINFO &one) { mask->Render(last, view, one); });
    }
  }
  if (dummyType == 1) each([&](const _RENDERLAYERINFO &one) { dummy->RenderAlone(last, view, one); });
  if (work) resolve(target, work.get(), 0);
  if (batch && queueLast) queueLast(*batch);
  if (batch) batch->Run();
}
