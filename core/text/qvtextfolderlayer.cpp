/*
 * Draws a folder of pictures and text in two stages, with the text over the pictures.
 * InternalRender has LayerMerge flatten the members other than text layers, fits the result to a
 * target's size and keeps it in m_output. Render shows that image when no page view is given;
 * otherwise it draws the members themselves and then calls LowerTextRender for their text.
 * m_output is a snapshot owned by the folder, and InternalRender has to run again before it shows
 * a changed member.
 */
#include "core/text/qvtextfolderlayer.h"

#include <algorithm>
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvrender.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"

namespace {

// The constant exists for its initializer, which registers the maker of this class under the
// folder's kind.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT_FOLDER, qvMakeLayer<QVTextFolderLayer>);

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// Sizes below 1 are raised to 1, so an empty extent still yields an image. The smart pointer owns
// the object before Create runs and frees it if Create throws.
ImagePtr NewImage(int bits, int width, int height, double resolution) {
  ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
  if (!image) ucThrowError(8, 0);
  image->Create(ucGetVirtualMemory(), std::max(width, 1), std::max(height, 1), resolution);
  return image;
}

// Scales one opacity by another, with 256 leaving the other unchanged: 256 and 128 give 128. The
// shift rounds down, so 255 and 255 give 254.
int Combined(int a, int b) { return (a * b) >> 8; }

// The text group a placeholder stands for, when it stands for one.
QVTextGroupLayer *GroupOf(QVLayer *layer) {
  if (layer->GetLayerType() != QVKIND_UNKNOWN) return nullptr;
  auto *unknown = dynamic_cast<QVUnknownLayer *>(layer);
  QVLayer *org = unknown ? unknown->GetOrgLayer() : nullptr;
  // The kind and the cast must both agree; a placeholder with no original layer, or one of another
  // kind, gives null.
  return org && org->GetLayerType() == QVKIND_TEXT_GROUP ? dynamic_cast<QVTextGroupLayer *>(org) : nullptr;
}

}  // namespace

QVTextFolderLayer::QVTextFolderLayer() {
  SetLayerType(QVKIND_TEXT_FOLDER);
  SetDrawable(0);
  SetPrintability(0);
  SetBitCount(0);
  Colorize(0);
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetVisibility(1);
  SetModifiable(1);
  m_canLock = 1;
  SetLumoraAttribute(0xFFFFFFFFu);
  m_open = 1;
  m_usePreview = 1;
  QVFolderLayer::SetLayerCategory(QVCATEGORY_ORDINARY);
}

// Called from a destructor, the virtual DeleteOutputImage runs this class's version, not a derived
// override.
QVTextFolderLayer::~QVTextFolderLayer() { DeleteOutputImage(); }

void QVTextFolderLayer::SetLayerCategory(uint32_t) { QVFolderLayer::SetLayerCategory(QVCATEGORY_ORDINARY); }

void QVTextFolderLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  SetResolution(resolution);
  SetName(name.GetStr());
  // The new image is made before Destroy runs, so a failed allocation throws while the old image
  // is still in place. release() then hands ownership to the layer.
  ImagePtr image = NewImage(bitCount, width, height, resolution);
  QVLayer::Destroy();
  SetOffscreenImage(image.release());
}

void QVTextFolderLayer::DeleteOutputImage() {
  UCVOffscreen::DeleteOffscreen(m_output);
  // The reset matters twice: Render chooses its path by this pointer, and the destructor would
  // otherwise free the same image again.
  m_output = nullptr;
}

void QVTextFolderLayer::Render(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!IsVisibility() || GetTransparency() == 0) return;
  if (!view && m_output) {
    // The output image is lent to the layer while the base class renders, so the layer's own image
    // and measures are saved first. Without the restore the layer would go on pointing at
    // m_output, which DeleteOutputImage frees.
    const int bits = GetBitCount(), width = GetWidth(), height = GetHeight();
    const double resolution = GetResolution();
    UCVOffscreen *own = GetOffscreenImage();
    const UCPoint offset = GetOffset();
    auto restore = [&] {
      SetBitCount(bits);
      SetResolution(resolution);
      SetWidth(width);
      SetHeight(height);
      SetOffscreenImage(own);
      SetOffset(offset);
    };
    SetBitCount(m_output->GetBitCount());
    SetResolution(m_output->GetResolution());
    SetWidth(m_output->GetWidth());
    SetHeight(m_output->GetHeight());
    SetOffscreenImage(m_output);
    // InternalRender has already placed the members inside the output, so the folder's own offset
    // must not shift them again.
    SetOffset(UCPoint(0, 0));
    try {
      QVBitmapLayer::Render(image, nullptr, info);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    return;
  }
  if (CanUsePreview(view, info.renderFlags) == 1) {
    // The members go first so that the text lands on top of them.
    QVFolderLayer::Render(image, view, info);
    LowerTextRender(image, view, info);
  }
}

void QVTextFolderLayer::LowerTextRender(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) {
  QVLayerPtrArray lower;
  GetLowerLayers(lower);
  const int opacity = GetTransparency();
  // The lock is taken before the clip area and opacity are changed and lasts until the text is
  // drawn. A text at 128 in a folder at 128 is drawn at 64.
  auto renderText = [&](QVLayer *text, bool clip) {
    QVLockLayerSettings lock(text, 0, 0, 0);
    if (clip) text->SetRenderClipArea(GetRenderClipArea());
    text->SetTransparency(Combined(text->GetTransparency(), opacity));
    text->Render(image, view, info);
  };
  // Runs from the last member to the first, so the text of index 0 is drawn last, over the others.
  for (int i = lower.GetSize() - 1; i >= 0; --i) {
    QVLayer *layer = lower[i];
    const uint32_t kind = layer->GetLayerType();
    if (kind == QVKIND_TEXT_FRAME_V4) {
      // The text inside a balloon is skipped along with a hidden balloon.
      if (layer->IsEssentialVisibility() != 1) continue;
      if (QVLayer *text = layer->GetTextLayer()) renderText(text, true);
    } else if (kind == QVKIND_TEXT) {
      renderText(layer, false);
    } else if (QVTextGroupLayer *group = GroupOf(layer)) {
      if (layer->IsEssentialVisibility() != 1) continue;
      if (QVTextLayer *text = group->GetHaveTextLayer()) renderText(text, false);
    }
  }
}

void QVTextFolderLayer::BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) {
  if (!IsVisibility() || GetTransparency() == 0 || CanUsePreview(nullptr, 0) != 1) return;
  QVLayerPtrArray lower;
  GetLowerLayers(lower);
  // A member that returns 0 from the blend call is drawn by plain BitmapRender instead.
  for (int i = 0; i < lower.GetSize(); ++i)
    if (!lower[i]->BitmapBlendRenderImpl(bitmap, view, rect, under)) lower[i]->BitmapRender(&bitmap, view, rect);
}

UCVOffscreen *QVTextFolderLayer::LayerMerge(QVPageDocument *page, QVLayerPtrArray &layers, int bitCount,
                                            double resolution, int flag) {
  const UCRect extent = QVBitmapLayer::LayerMergeExtent(page, layers, resolution, flag);
  ImagePtr result = NewImage(bitCount, std::max(0, extent.Width()), std::max(0, extent.Height()), resolution);
  QVLayerPtrArray lists[3];
  // Two-bit layers go into two lists because they are rendered twice, with different flags. Other
  // layers go into the first list, for a single pass.
  auto overAll = [&](QVLayer *layer, bool twoBit) {
    if (twoBit) {
      lists[1].Add(layer);
      lists[2].Add(layer);
    } else {
      lists[0].Add(layer);
    }
  };
  for (int i = layers.GetSize() - 1; i >= 0; --i) {
    QVLayer *layer = layers[i];
    if (!layer || layer->IsEssentialVisibility() != 1) continue;
    const uint32_t kind = layer->GetLayerType();
    if (kind == QVKIND_TEXT) continue;
    if (kind == QVKIND_TEXT_FRAME_V4) {
      overAll(layer, true);
    } else if (QVTextGroupLayer *group = GroupOf(layer)) {
      // A group is replaced by its materials, each sorted by its own image. A material without an
      // image joins the first list, whereas an ordinary layer without one is dropped below.
      for (int m = group->GetMaterialLayerCount() - 1; m >= 0; --m)
        if (QVLayer *material = group->GetMaterialLayer(m))
          overAll(material, material->GetOffscreenImage() && material->GetOffscreenImage()->GetBitCount() == 2);
    } else if (UCVOffscreen *image = layer->GetOffscreenImage()) {
      overAll(layer, image->GetBitCount() == 2);
    }
  }
  UCTArray<tagRECT> blocks;
  result->GetBlockArea(UCRect(0, 0, result->GetWidth(), result->GetHeight()), blocks, 0);
  // With nothing to draw, the image is returned unrendered and without an offset being set, yet
  // never null.
  if (blocks.GetSize() == 0 || extent.IsRectEmpty()) return result.release();
  const double offsetRes = page && page->GetOffsetResolution() > 0 ? page->GetOffsetResolution() : resolution;
  // Converts the extent's corner from merge pixels to the page's offset resolution: a left of 300
  // at 600 becomes 600 at 1200. Without a usable page value the factor is 1.
  const UCPoint origin(static_cast<int32_t>(extent.left * offsetRes / resolution),
                       static_cast<int32_t>(extent.top * offsetRes / resolution));
  ImagePtr own;
  UCVOffscreen *work = result.get();
  if (bitCount != 16 && bitCount != 32) {
    // Rendering is done in 16 or 32 bits. For other depths a separate work image is used, so a
    // 2-bit result is rendered in 16 bits and reduced block by block.
    own = NewImage(bitCount == 1 || bitCount == 2 || bitCount == 8 ? 16 : 32, result->GetWidth(), result->GetHeight(),
                   resolution);
    work = own.get();
  }
  work->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
  QVLayerArray arrays[3] = {QVLayerArray(0, lists[0]), QVLayerArray(0, lists[1]), QVLayerArray(0, lists[2])};
  const uint32_t flags[3] = {0x20, 0x6020, 0x5020};
  for (int b = 0; b < blocks.GetSize(); ++b) {
    const UCRect block(blocks[b].left, blocks[b].top, blocks[b].right, blocks[b].bottom);
    // List order decides stacking within a block: balloons and 2-bit pictures cover the rest
    // whatever their order in the folder.
    for (int k = 0; k < 3; ++k) {
      _RENDERLAYERINFO info;
      info.targetRect = block;
      info.origin = origin;
      info.renderFlags = flags[k];
      QVRender::BlockRender(work, &arrays[k], info, nullptr);
    }
    QVBitmapLayer::BlockRevisionImageColor(work, block);
    // Reduction comes after all three passes and the color revision, since it copies the finished
    // block into the result.
    if (work != result.get()) QVBitmapLayer::BlockReduceImageColor(result.get(), work, block, 0);
  }
  result->Optimize();
  result->SetOffset(UCPoint(extent.left, extent.top));
  return result.release();
}

void QVTextFolderLayer::InternalRender(UCVOffscreen *target) {
  // Dropping the old image first means that an early return or an exception leaves m_output null,
  // and Render then draws the members directly.
  DeleteOutputImage();
  if (!target) return;
  QVLayerPtrArray list;
  GetLowerLayers(list);
  // LayerMerge skips text layers too, but removing them here also keeps them out of the list whose
  // extent it measures. Going backwards keeps the remaining indices valid.
  for (int i = list.GetSize() - 1; i >= 0; --i)
    if (list[i]->GetLayerType() == QVKIND_TEXT) list.RemoveAt(i);
  QVPageDocument *page = GetPageDocument();
  const double base = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : target->GetResolution();
  // Merging is never done below the target's resolution. A target of 300 with a base of 600 merges
  // at 600 and is halved below; a target of 1200 merges at 1200 and is copied.
  const double resolution = std::max(target->GetResolution(), base);
  ImagePtr merged(LayerMerge(page, list, 2, resolution, 1));
  if (!merged) return;
  const UCPoint at = merged->GetOffset();
  merged->SetOffset(UCPoint(0, 0));
  ImagePtr output(target->CreateSameSizeOffscr());
  if (!output) return;
  unsigned char clear8 = 0;
  uint32_t clear32 = 0;
  merged->GetClearColor(&clear8);
  merged->GetClearColor(&clear32);
  output->SetClearColor(clear8);
  output->SetClearColor(clear32);
  {
    // The inner scope ends both locks before the output is stored and the merged image is freed.
    UCVOffscreenAutoLock src(merged.get(), 0), dst(output.get(), 1);
    const double tr = target->GetResolution(), mr = merged->GetResolution();
    if (tr == mr) {
      output->Copy(at.x, at.y, merged->GetWidth(), merged->GetHeight(), merged.get(), 0, 0, 0);
    } else {
      const double k = tr / mr;
      int dx = static_cast<int>(at.x * k), dy = static_cast<int>(at.y * k);
      int dw = static_cast<int>(merged->GetWidth() * k), dh = static_cast<int>(merged->GetHeight() * k);
      int sx = 0, sy = 0, sw = merged->GetWidth(), sh = merged->GetHeight();
      // The parts beyond the target are cut from both rectangles.
      if (dx < 0) {
        // With k 0.5, at.x -100 and a merged width of 1000, dx is -50 and dw 500; this makes sx
        // 100, sw 900 and dw 450. dx is cleared last because the earlier steps read it.
        sx = static_cast<int>(-dx / k), sw -= sx, dw += dx, dx = 0;
      }
      if (dy < 0) {
        sy = static_cast<int>(-dy / k), sh -= sy, dh += dy, dy = 0;
      }
      if (dx + dw > output->GetWidth()) {
        // Continuing that example, an output 400 wide leaves 50 over, so dw becomes 400 and sw
        // 800, and the scale stays the same.
        const int over = dx + dw - output->GetWidth();
        dw -= over, sw -= static_cast<int>(over / k);
      }
      if (dy + dh > output->GetHeight()) {
        const int over = dy + dh - output->GetHeight();
        dh -= over, sh -= static_cast<int>(over / k);
      }
      // When the members lie wholly outside the target nothing is copied, but the output is still
      // kept.
      if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
        output->ChangeResolution2(dx, dy, dw, dh, merged.get(), sx, sy, sw, sh, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    }
  }
  m_output = output.release();
}
