// Flattening layers into one image: folder previews, the merge command, resolution conversion of a
// layer and the reference image of the wand selection.
#include <cmath>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvrender.h"

namespace {

// Images come from CreateOffscreen and have to go back through DeleteOffscreen, so a plain delete
// must not be used. With this deleter an image is also released when a later step throws.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const {
    if (image) UCVOffscreen::DeleteOffscreen(image);
  }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// Converts a length between resolutions, cutting toward zero: 100 from 600 to 350 is 58.3 and
// gives 58, and -100 gives -58. A source resolution of 0 returns the value unscaled instead of
// dividing by it.
int Scale(int v, double to, double from) { return from == 0 ? v : static_cast<int>(v * to / from); }

// Edges are scaled one by one, not as position and size, so two rectangles that share an edge
// still share it afterwards.
UCRect ScaleRect(const UCRect &r, double to, double from) {
  return UCRect(Scale(r.left, to, from), Scale(r.top, to, from), Scale(r.right, to, from), Scale(r.bottom, to, from));
}

// A depth for which no image can be made raises a parameter error, so callers need not test for
// null.
ImagePtr NewImage(int bits, int width, int height, double resolution) {
  ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
  if (!image) ucThrowError(UC_ERR_PARAMETER);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// The layer's extent in page pixels: its own answer, else its image's drawn area placed on the page.
UCRect PageExtent(QVLayer *layer) {
  RECT r{0, 0, 0, 0};
  layer->GetExtentRect(r);
  UCRect out(r.left, r.top, r.right, r.bottom);
  // A layer that answers for itself is taken to do so in page pixels already; only the image's
  // area below goes through LayerToPage.
  if (!out.IsRectEmpty()) return out;
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image) return out;
  tagRECT e{0, 0, 0, 0};
  if (!image->GetExtentRect(e, nullptr)) return UCRect();
  return layer->LayerToPage(UCRect(e.left, e.top, e.right, e.bottom));
}

// Without a document the rectangle is empty, so a union started from it covers just the sources.
UCRect PageRect(QVPageDocument *doc, double resolution) {
  if (!doc) return UCRect();
  QVPageInfo *info = doc->GetPageInfo();
  return UCRect(0, 0, info->GetWidth().GetAsPixel(resolution), info->GetHeight().GetAsPixel(resolution));
}

// A source's area at the resolution, its offset taken from offsetResolution.
UCRect SourceRect(QVLayer *src, double resolution, double offsetResolution) {
  // The offset and the pixels are kept at different resolutions, so each is brought to the target
  // from its own: the offset from offsetResolution, the image area from the layer's resolution.
  const UCPoint o(Scale(src->GetOffset().x, resolution, offsetResolution),
                  Scale(src->GetOffset().y, resolution, offsetResolution));
  UCRect r;
  if (UCVOffscreen *image = src->GetOffscreenImage()) {
    tagRECT b{0, 0, 0, 0};
    if (image->GetExtentBlock(b)) r = ScaleRect(UCRect(b.left, b.top, b.right, b.bottom), resolution, src->GetResolution());
  }
  if (r.IsRectEmpty()) return r;
  r.OffsetRect(o.x, o.y);
  return r;
}

// A layer without a positive offset resolution of its own uses the document's.
double OffsetResolutionOf(const QVLayer *layer) {
  const double r = layer->GetOffsetResolution();
  return r > 0 ? r : layer->GetDocumentOffsetResolution();
}

}  // namespace

void QVBitmapLayer::LayerMergeMain(UCVOffscreen *dst, QVLayer *layer, RECT *rect, int originX, int originY,
                                   int forOutput, int outputKind, int forceVisible) {
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(rect->left, rect->top, rect->right, rect->bottom);
  info.origin = UCPoint(originX, originY);
  // Made before any setting is touched; the changes below are meant for this one drawing and stay
  // within the lock's lifetime.
  QVLockLayerSettings lock(layer, 0, 0, 0);
  if (forceVisible == 1) {
    layer->SetVisibility(1);
    layer->SetUpperVisibility(1);
  }
  if (dst->GetBitCount() != 32) layer->Colorize(0);
  // Only output kinds 1 and 2 change how a layer draws, and then only tone and vector layers.
  if (forOutput == 1 && (outputKind == 1 || outputKind == 2)) {
    if (layer->GetLayerType() == QVKIND_TONE) layer->SetPrintRender(1);
    if (layer->GetLayerType() == QVKIND_VECTOR) layer->SetSimpleRender(0);
  }
  layer->Render(dst, nullptr, info);
}

// Makes a scratch image of the same size as dst, so block positions and indexes fit both. Depths
// 16 and 32 are kept along with dst's clear colour; 1, 2 and 8 bits are drawn at 16 and other
// depths at 32, on white. The caller owns the result.
UCVOffscreen *QVBitmapLayer::NewLayerMergeWork(const UCVOffscreen *dst) {
  const int bits = dst->GetBitCount();
  const bool same = bits == 16 || bits == 32;
  ImagePtr work = NewImage(same ? bits : bits == 1 || bits == 2 || bits == 8 ? 16 : 32, dst->GetWidth(),
                           dst->GetHeight(), dst->GetResolution());
  uint32_t clear = 0xFFFFFF;
  if (same) dst->GetClearColor(&clear);
  work->SetClearColor(clear);
  return work.release();
}

// Given back only once the next block holds memory, so that the pool chunk they share stays rather than
// being unmapped and mapped again for every block.
int QVBitmapLayer::LayerMergeWorkDone(UCVOffscreen *work, int previous, const tagRECT &block) {
  // The first call passes -1, as there is no earlier block. Each result has to be passed to the
  // next call; that way at most two scratch blocks hold memory at a time.
  if (previous >= 0) work->DestroyBlock(previous);
  return work->GetBlockIndex(block.left, block.top);
}

// Merges one block: render the layers, drop the block if it came out clear, correct its colours,
// then reduce it to dst's depth. Images of 16 or 32 bits are drawn in place and need no reduction.
// For other depths work must match dst in size; without one a scratch image is made for this call
// alone, so callers with many blocks should pass their own.
void QVBitmapLayer::LayerMergeCore(UCVOffscreen *dst, QVLayerArray *layers, UCPoint origin, UCRect block,
                                   uint32_t flags, int noRevision, int dither, UCVOffscreen *work) {
  const int bits = dst->GetBitCount();
  const bool same = bits == 16 || bits == 32;
  // Has to be asked before rendering, because drawing in place can create the block.
  const bool fresh = !dst->GetBlockExist(block.left, block.top);
  ImagePtr owned;
  if (same) {
    // Drawn in place: a scratch block copied over would be cleared and written twice.
    work = dst;
  } else if (!work) {
    owned.reset(NewLayerMergeWork(dst));
    work = owned.get();
  }
  _RENDERLAYERINFO info;
  info.targetRect = block;
  info.origin = origin;
  info.renderFlags = flags;
  {
    // The inner scope ends the lock before the block is examined and perhaps destroyed.
    UCVOffscreenAutoLock lock(work, 1);
    QVRender::BlockRender(work, layers, info, nullptr);
  }
  // Where nothing was drawn the result is clear: a block without storage reads the same, and is what
  // optimising the image would leave. One that existed before is kept.
  if (fresh) {
    const int index = work->GetBlockIndex(block.left, block.top);
    if (work->CheckClearBlock(index)) {
      // With a separate scratch image dst has not been touched yet, so returning is enough to
      // leave its block without storage.
      if (work == dst && work->GetBlockExist(block.left, block.top)) dst->DestroyBlock(index);
      return;
    }
  }
  // Correction comes first, while the pixels still have the 16 or 32 bits they were drawn with;
  // the reduction then works from corrected colours.
  if (!noRevision) BlockRevisionImageColor(work, info.targetRect);
  if (!same) BlockReduceImageColor(dst, work, info.targetRect, dither);
}

// Derives the render flags from the target layer and passes the rest on. An 8-bit QVKIND_RASTER_V3
// layer gets 0x10 and 0x80, together 0x90; any other 8-bit layer gets 0x80, a 1-bit layer 0x20 and
// a 32-bit layer none of these.
void QVBitmapLayer::LayerMergeCore(QVBitmapLayer *dst, QVLayerArray *layers, UCPoint origin, UCRect block,
                                   int noRevision, int dither, UCVOffscreen *work) {
  const int bits = dst->GetBitCount();
  uint32_t flags = 0;
  if (dst->GetLayerType() == QVKIND_RASTER_V3 && bits == 8) flags |= 0x10;
  if (bits < 8) flags |= 0x20;
  if (bits >= 8 && bits < 32) flags |= 0x80;
  // A mask merged alone gets its own flag; together with other layers it does not.
  if (layers->GetCount() == 1 && layers->GetLayer(0)->GetLayerType() == QVKIND_MASK) flags |= QVRENDER_MASK_AS_IMAGE;
  LayerMergeCore(dst->GetOffscreenImage(), layers, origin, block, flags, noRevision, dither, work);
}

// Gives the area to merge in pixels at resolution. With clip 1 it is the union of the layers'
// extents, widened for blocks; otherwise it starts as the page and grows where layers reach beyond
// it.
UCRect QVBitmapLayer::LayerMergeExtent(QVPageDocument *doc, QVLayerPtrArray &layers, double resolution, int clip) {
  UCRect result = clip == 1 ? UCRect() : PageRect(doc, resolution);
  // Layer extents are in page pixels, so they are scaled from the document's base resolution, not
  // from the layer's.
  const double base = doc ? doc->GetBaseResolution() : resolution;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (!layer || layer->IsAliasLayer() || !layer->IsEssentialVisibility()) continue;
    // An older balloon kept by a layer of a kind the page no longer makes draws what it keeps: it is
    // measured through it.
    if (const auto *held = dynamic_cast<const QVUnknownLayer *>(layer))
      if (held->GetOrgLayerType() == QVKIND_TEXT_GROUP && held->GetOrgLayer()) layer = held->GetOrgLayer();
    const uint32_t kind = layer->GetLayerType();
    // A mask adds no area of its own.
    if (kind == QVKIND_MASK) continue;
    // Text kinds can have an extent without holding an image; other layers without an image are
    // left out.
    if (!layer->GetOffscreenImage() && kind != QVKIND_TEXT && kind != QVKIND_TEXT_FRAME_V4) continue;
    result |= ScaleRect(PageExtent(layer), resolution, base);
  }
  if (clip == 1 && !result.IsRectEmpty()) {
    // The C remainder keeps the sign: negative edges move toward zero.
    result.left -= result.left % 32;
    result.top -= result.top % 32;
    result.right -= result.right % 32;
    result.bottom -= result.bottom % 32;
    // Rounding down and adding 32 moves a right edge of 100 to 96 and then 128. An edge already on
    // a multiple gains a full step: 128 becomes 160.
    result.right += 32;
    result.bottom += 32;
  }
  return result;
}

// Flattens the layers into a new image that the caller owns. The extent is settled first, then
// each block is merged through one shared scratch image, and last the image gets its offset.
UCVOffscreen *QVBitmapLayer::LayerMerge(QVPageDocument *doc, QVLayerPtrArray &layers, int bitCount, double resolution,
                                        int clip, int noRevision, int dither) {
  const UCRect extent = LayerMergeExtent(doc, layers, resolution, clip);
  ImagePtr image = NewImage(bitCount, std::max(0, extent.Width()), std::max(0, extent.Height()), resolution);
  // With clipping and nothing to draw, the result is an image of size 0 by 0, not null.
  if (clip == 1 && extent.IsRectEmpty()) return image.release();
  QVLayerArray array(0, layers);
  const double offsetRes = doc ? doc->GetOffsetResolution() : resolution;
  // Rendering takes its origin in offset resolution while the extent is in result pixels: left 64
  // at 600 becomes 128 when offsets are kept at 1200.
  const UCPoint origin(Scale(extent.left, offsetRes, resolution), Scale(extent.top, offsetRes, resolution));
  UCTArray<tagRECT> blocks;
  image->GetBlockArea(image->GetRect(), blocks, 0);
  ImagePtr work(NewLayerMergeWork(image.get()));
  int previous = -1;
  for (int i = 0; i < blocks.GetSize(); ++i) {
    const tagRECT &b = blocks[i];
    // No depth flags are passed here, unlike the overload that takes a target layer.
    LayerMergeCore(image.get(), &array, origin, UCRect(b.left, b.top, b.right, b.bottom), 0, noRevision, dither,
                   work.get());
    previous = LayerMergeWorkDone(work.get(), previous, b);
  }
  image->Optimize();
  image->SetOffset(UCPoint(extent.left, extent.top));
  return image.release();
}

// Replaces this layer's image with the given layers at a new depth and resolution. A single source
// of the same depth is resampled directly; anything else is rendered block by block and, for
// depths other than 16 and 32, reduced afterwards. Either way the image covers at least the page.
void QVBitmapLayer::LayerResolutionConvert(QVLayer **layers, int count, int bitCount, double resolution, UCString name,
                                           int forceVisible) {
  QVPageDocument *doc = GetPageDocument();
  const UCRect page = PageRect(doc, resolution);
  const double ownOffsetRes = OffsetResolutionOf(this);
  // Takes the area at the new resolution and stores its corner in this layer's own offset
  // resolution. A group moves its preview instead, and only if the offset really changes.
  auto setOffset = [&](const UCRect &u) {
    const UCPoint at(Scale(u.left, ownOffsetRes, resolution), Scale(u.top, ownOffsetRes, resolution));
    if (auto *group = dynamic_cast<QVGroupLayer *>(this)) {
      if (at != GetOffset()) group->OffsetPreview(at, 1);
    } else {
      QVBitmapLayer::OffsetOffset(at);
    }
  };
  try {
    // In this branch pixels are resampled without rendering, so the source's visibility and
    // transparency play no part and forceVisible is not used.
    if (count == 1 && layers[0] && layers[0]->GetBitCount() == bitCount && layers[0]->GetOffscreenImage()) {
      QVLayer *src = layers[0];
      UCVOffscreen *srcImage = src->GetOffscreenImage();
      tagRECT e{0, 0, 0, 0};
      srcImage->GetExtentRect(e, nullptr);
      const UCPoint r = src->GetRealOffset();
      const double s = resolution / src->GetResolution();
      // Offset and extent are cut to whole pixels separately: with s = 0.5, an offset of 5 and a
      // left edge of 5 give 2 + 2 = 4, not 5. Using the same cut offset for both edges keeps it
      // from changing the width. A source with nothing drawn gives an empty rectangle, and the
      // copy is skipped.
      const UCRect placed(static_cast<int>(r.x * s) + static_cast<int>(e.left * s),
                          static_cast<int>(r.y * s) + static_cast<int>(e.top * s),
                          static_cast<int>(r.x * s) + static_cast<int>(e.right * s),
                          static_cast<int>(r.y * s) + static_cast<int>(e.bottom * s));
      UCRect u = page;
      u |= placed;
      if (GetOffscreenImage()) QVLayer::Destroy();
      Create(u.Width(), u.Height(), bitCount, resolution, name);
      // The image begins at the corner of u, so the destination is given relative to it.
      if (!placed.IsRectEmpty())
        GetOffscreenImage()->ChangeResolution2(placed.left - u.left, placed.top - u.top, placed.Width(), placed.Height(),
                                               srcImage, e.left, e.top, e.right - e.left, e.bottom - e.top,
                                               UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
      setOffset(u);
      return;
    }
    UCRect u = page;
    // Each source's offset is read at that source's own offset resolution.
    for (int i = 0; i < count; ++i)
      if (layers[i]) u |= SourceRect(layers[i], resolution, OffsetResolutionOf(layers[i]));
    if (GetOffscreenImage()) QVLayer::Destroy();
    Create(u.Width(), u.Height(), bitCount, resolution, name);
    UCVOffscreen *image = GetOffscreenImage();
    if (bitCount == 16 || bitCount == 32) image->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
    UCTArray<tagRECT> blocks;
    image->GetBlockArea(image->GetRect(), blocks, 0);
    if (blocks.GetSize() == 0) return;
    const UCPoint origin(Scale(u.left, ownOffsetRes, resolution), Scale(u.top, ownOffsetRes, resolution));
    const bool direct = bitCount == 16 || bitCount == 32;
    ImagePtr work;
    if (!direct) {
      // Low depths are first composed in a full-size image of 16 or 32 bits, since layers are
      // blended before the depth is reduced.
      work = NewImage(bitCount <= 8 ? 16 : 32, image->GetWidth(), image->GetHeight(), resolution);
      work->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
    }
    UCVOffscreen *target = direct ? image : work.get();
    {
      UCVOffscreenAutoLock lock(target, 1);
      for (int b = 0; b < blocks.GetSize(); ++b) {
        _RENDERLAYERINFO info;
        info.targetRect = UCRect(blocks[b].left, blocks[b].top, blocks[b].right, blocks[b].bottom);
        info.origin = origin;
        // Runs from the last layer to the first, so layers[0] is drawn last and ends up on top.
        for (int i = count - 1; i >= 0; --i) {
          QVLayer *src = layers[i];
          if (!src) continue;
          // Taken anew for each layer in each block, so the forced settings have to be applied
          // again each time.
          QVLockLayerSettings settings(src, 0, 0, 0);
          if (forceVisible == 1) src->SetVisibility(1);
          if (target->GetBitCount() != 32) src->Colorize(0);
          if (direct || src->IsGroupLayer()) {
            src->Render(target, nullptr, info);
          } else if (auto *raster = dynamic_cast<QVBitmapLayer *>(src)) {
            // Drawn at full opacity: the reduction to the result's depth carries the strength.
            raster->SetTransparency(256);
            // The qualified call draws with the bitmap layer's own Render, passing over any
            // override in the layer's actual class.
            raster->QVBitmapLayer::Render(target, nullptr, info);
          }
        }
      }
    }
    if (work) {
      work->Optimize();
      for (int b = 0; b < blocks.GetSize(); ++b) {
        const tagRECT &r = blocks[b];
        // One- and two-bit results go through the monochrome conversion, the other reduced depths
        // through the gray one.
        if (bitCount == 1 || bitCount == 2)
          image->Monochromic(r.left, r.top, r.right - r.left, r.bottom - r.top, work.get(), r.left, r.top, 0, 1);
        else
          image->Grayish(r.left, r.top, r.right - r.left, r.bottom - r.top, work.get(), r.left, r.top, 0);
      }
    }
    setOffset(u);
  } catch (...) {
    // A failure leaves no half-drawn image behind; the error still reaches the caller.
    QVLayer::Destroy();
    throw;
  }
}

// Draws the layers into this layer's image as the reference for the wand selection. Returns 1 when
// drawn and 0 when the image has no blocks; errors destroy the image and are passed on. Layers are
// drawn straight into the result at full strength, whatever its depth.
int QVBitmapLayer::CreateWandMap(QVLayer **layers, int count, int bitCount, double resolution, UCString name,
                                 int forceVisible) {
  QVPageDocument *doc = GetPageDocument();
  // The page's offset resolution serves for all sources here, whereas LayerResolutionConvert asks
  // each layer.
  const double pageOffsetRes = doc ? doc->GetOffsetResolution() : OffsetResolutionOf(this);
  UCRect u = PageRect(doc, resolution);
  for (int i = 0; i < count; ++i)
    if (layers[i]) u |= SourceRect(layers[i], resolution, pageOffsetRes);
  try {
    if (GetOffscreenImage()) QVLayer::Destroy();
    Create(u.Width(), u.Height(), bitCount, resolution, name);
    UCVOffscreen *image = GetOffscreenImage();
    if (bitCount == 16 || bitCount == 32) image->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
    // Held for the rest of the try block. If something throws, unwinding ends the lock before the
    // handler destroys the image.
    UCVOffscreenAutoLock lock(image, 1);
    UCTArray<tagRECT> blocks;
    image->GetBlockArea(image->GetRect(), blocks, 0);
    if (blocks.GetSize() == 0) return 0;
    const UCPoint origin(Scale(u.left, pageOffsetRes, resolution), Scale(u.top, pageOffsetRes, resolution));
    // For a bitmap layer this calls the base Render directly, so a subclass's own drawing, such as
    // a tone's screen, is not used.
    auto rasterRender = [&](QVLayer *layer, const _RENDERLAYERINFO &info) {
      if (auto *raster = dynamic_cast<QVBitmapLayer *>(layer))
        raster->QVBitmapLayer::Render(image, nullptr, info);
      else
        layer->Render(image, nullptr, info);
    };
    for (int b = 0; b < blocks.GetSize(); ++b) {
      _RENDERLAYERINFO info;
      info.targetRect = UCRect(blocks[b].left, blocks[b].top, blocks[b].right, blocks[b].bottom);
      info.origin = origin;
      for (int i = count - 1; i >= 0; --i) {
        QVLayer *src = layers[i];
        if (!src) continue;
        QVLockLayerSettings settings(src, 0, 0, 0);
        if (forceVisible == 1) src->SetVisibility(1);
        src->Colorize(0);
        src->SetTransparency(256);
        if (src->IsGroupLayer()) {
          // The group's members are drawn one by one below and its own Render is not called, so
          // its visibility has to be tested here.
          if (!src->IsVisibility()) continue;
          QVLayerPtrArray contained;
          src->GetContainLayer(contained);
          // Back to front again, so that the first member ends up on top.
          for (int k = contained.GetSize() - 1; k >= 0; --k) {
            if (contained[k]->GetLayerType() == QVKIND_TONE)
              rasterRender(contained[k], info);
            else
              contained[k]->Render(image, nullptr, info);
          }
        } else if (src->GetLayerType() == QVKIND_TONE) {
          // The reference shows the tone's own pixels, not its screen.
          rasterRender(src, info);
        } else {
          src->Render(image, nullptr, info);
        }
      }
    }
    // Drawing used the page's offset resolution for its origin; the stored offset has to be in
    // this layer's own.
    QVLayer::SetOffset(UCPoint(Scale(u.left, OffsetResolutionOf(this), resolution),
                               Scale(u.top, OffsetResolutionOf(this), resolution)));
    return 1;
  } catch (...) {
    QVLayer::Destroy();
    throw;
  }
}

// Wraps the pointer version for an array object. A UCException becomes 0, the same answer as for
// an image without blocks, and by then the image has been destroyed; other exceptions pass
// through.
int QVBitmapLayer::CreateWandMap(QVLayerPtrArray layers, int bitCount, double resolution, UCString name,
                                 int forceVisible) {
  std::vector<QVLayer *> plain(layers.GetData(), layers.GetData() + layers.GetSize());
  try {
    return CreateWandMap(plain.data(), static_cast<int>(plain.size()), bitCount, resolution, name, forceVisible);
  } catch (const UCException &) {
    return 0;
  }
}
