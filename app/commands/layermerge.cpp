/*
 * Flattens, traces and converts page layers into a target layer. MergeLayersToBitmap is the base:
 * two variants wrap it with forced render settings, the vectorizer uses it to flatten sources it
 * cannot trace directly, and ConvertLayerToKind picks the bitmap merge, the SHD filter, the
 * vectorizer or the ruler collector by the wanted kind. Sources are altered while they are drawn
 * (render flag, anti-aliasing, spot colour), and guard objects put those back when their scope
 * ends. Errors leave as exceptions, while a cancelled or refused trace is answered with 0, or null
 * from the conversion.
 */
#include "app/commands/layermerge.h"

#include <memory>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/commands/layernewdata.h"
#include "app/filters/filterdlgdata.h"
#include "app/filters/filtershd.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/ucabort.h"
#include "common/thread/ucprogressbar.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qveffectlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4convert.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvectorizev4.h"

namespace {

// The UCException code that VectorizeLayersInto turns into a plain 0; other codes are thrown on.
constexpr int kCancelled = 0x20010004;
// A tone's spot colour is compared with this value. Its top byte is 0, so a white with FF in that
// byte would not match.
constexpr uint32_t kWhite = 0x00FFFFFF;
// The stroke's 2-bit colour codes.
constexpr int k2BitWhite = 2;
constexpr int k2BitBlack = 3;

// Vector layers lose their anti-aliasing below 8 bits while they are merged, and get it back on
// every path.
class AntiAliasOff {
 public:
  // Nothing is noted when the depth is 8 or more or when anti-aliasing is off in general, and the
  // destructor then has nothing to switch on again. The noted layers have to outlive this object.
  AntiAliasOff(const QVLayerPtrArray &layers, int depth) {
    if (depth >= 8 || !qvVectorAntiAlias()) return;
    for (int i = 0; i < layers.GetSize(); ++i)
      if (auto *v = dynamic_cast<QVVectorV4Layer *>(layers[i]); v && layers[i]->GetLayerType() == QVKIND_VECTOR_V4) {
        v->ChangeAntiAlias(0);
        m_layers.push_back(v);
      }
  }
  ~AntiAliasOff() {
    for (QVVectorV4Layer *v : m_layers) v->ChangeAntiAlias(1);
  }
  AntiAliasOff(const AntiAliasOff &) = delete;
  AntiAliasOff &operator=(const AntiAliasOff &) = delete;

 private:
  std::vector<QVVectorV4Layer *> m_layers;
};

// The forced render overrides of the two variants, reset also when the merge throws.
class ForcedRender {
 public:
  // The list is kept by reference, so it must outlive this object and stay unchanged: the
  // destructor walks it again to clear the render flag. Colorizing is forced to 0 and the last
  // setting to 256, while the layer's render colours are kept. With ownPixels, mask layers are
  // also drawn as images, and those are noted apart so that just they are reset.
  ForcedRender(const QVLayerPtrArray &layers, int ownPixels) : m_layers(layers) {
    for (int i = 0; i < m_layers.GetSize(); ++i) {
      QVLayer *l = m_layers[i];
      l->SetInRender(1);
      l->SetRenderSettings(0, l->GetRenderMainColor(), l->GetRenderSubColor(), 256);
      if (ownPixels && l->GetLayerType() == QVKIND_MASK)
        if (auto *mask = dynamic_cast<QVEffectLayer *>(l)) {
          mask->SetRenderAsImage(1);
          m_masks.push_back(mask);
        }
    }
  }
  ~ForcedRender() {
    for (int i = 0; i < m_layers.GetSize(); ++i) m_layers[i]->SetInRender(0);
    for (QVEffectLayer *m : m_masks) m->SetRenderAsImage(0);
  }
  ForcedRender(const ForcedRender &) = delete;
  ForcedRender &operator=(const ForcedRender &) = delete;

 private:
  const QVLayerPtrArray &m_layers;
  std::vector<QVEffectLayer *> m_masks;
};

// Offscreens are released through their own function, not with delete. unique_ptr does not call
// this for a null image.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

// A temporary layer deleted on every path.
struct LayerDeleter {
  void operator()(QVLayer *l) const { delete l; }
};
using LayerPtr = std::unique_ptr<QVLayer, LayerDeleter>;

// Throws instead of returning null, so callers can use the result without a check. The caller owns
// the layer.
QVLayer *createLayer(uint32_t kind, uint32_t printability, QVPageDocument *page) {
  QVLayer *l = QVLayer::CreateLayer(kind, printability, page, 0);
  if (!l) ucThrowError(8, static_cast<unsigned>(-1));
  return l;
}

// A layer without a page falls back on its own resolution.
double baseResolutionOf(const QVLayer *layer) {
  const QVPageDocument *page = layer->GetPageDocument();
  return page ? page->GetBaseResolution() : layer->GetResolution();
}

// The ruler-display pair of a bitmap folder, put back on a new layer.
struct RulerDisplay {
  int noted = 0;
  int layerize = 0;
  int invisible = 0;
  // For a source that is no bitmap folder, noted stays 0 and Restore leaves the new layer's own
  // ruler settings alone.
  void Note(QVLayer *l) {
    if (!l->IsBitmapFolderLayer()) return;
    noted = 1;
    layerize = l->GetLayerizeRuler();
    invisible = l->GetInvisibleRuler();
  }
  void Restore(QVLayer *l) const {
    if (!noted) return;
    l->SetLayerizeRuler(layerize);
    l->SetInvisibleRuler(invisible);
  }
};

// Adapts a copied stroke when source and target store colours differently. Going from 2 bits to
// 32, flag 0x200 chooses white or black, and it is read before the 0x300 flags are cleared. Going
// from 32 bits to a lower depth, exact white becomes code 2 and anything else code 3, so a light
// grey turns black. Other combinations leave the stroke as it is.
void recolourStroke(QVVStroke *s, int depth, int sourceBits, uint32_t black, uint32_t white) {
  if (depth == 32 && sourceBits == 2) {
    s->Set32BitColor(s->GetTypeFlag(0x200) ? white : black);
    s->SetTypeFlag(0x300, 0);
  } else if (depth != 32 && sourceBits == 32) {
    s->Set2BitColor(s->Get32BitColor() == UCVOffscreen::ccrWhite32Bit ? k2BitWhite : k2BitBlack);
  }
}

void copyStrokes(QVVectorV4Layer *target, QVVectorV4Layer *source, int depth) {
  uint32_t black = UCVOffscreen::ccrBlack32Bit, white = UCVOffscreen::ccrWhite32Bit;
  // A colorized source shows its main and sub colours in place of black and white, so its strokes
  // take those. The top byte is set to FF: 0x00112233 becomes 0xFF112233.
  if (source->IsColorize()) {
    black = source->GetMainColor() | 0xFF000000;
    white = source->GetSubColor() | 0xFF000000;
  }
  UCPoint offset = source->GetRealOffset();
  const int move = offset.x != 0 || offset.y != 0;
  // Stroke coordinates are 16 times finer than the layer offset: an offset of (3, -2) moves the
  // strokes by (48, -32).
  offset = UCPoint(offset.x * 16, offset.y * 16);
  QVVec4DataBase *from = source->GetDataBase();
  QVVec4DataBase *to = target->GetDataBase();
  if (!from || !to) return;
  for (QVVStroke *s = from->GetStroke().GetHead(); s; s = s->next) {
    QVVStroke *copy = to->AddStroke(nullptr);
    copy->Copy(s, nullptr, 1);
    recolourStroke(copy, depth, source->GetBitCount(), black, white);
    if (move) copy->Offset(offset, 1);
    // The stroke is entered in the search data last, after it was recoloured and moved, so the
    // search gets its final position.
    target->GetSearch()->AddStrokeDirect(copy);
  }
}

}  // namespace

// Draws the layers block by block into the target, which is created anew with the size of their
// common extent. The target's offset is set at the end so that the pixels stay where they were on
// the page. If a step after the creation throws, the target loses its image and the exception goes
// on to the caller.
void MergeLayersToBitmap(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                         const UCString &name, int noColorRevision, int reduceMode, int showProgress) {
  AntiAliasOff antiAlias(layers, depth);
  QVPageDocument *page = target->GetPageDocument();
  QVLayerPtrArray list(layers);
  const UCRect extent = QVBitmapLayer::LayerMergeExtent(page, list, resolution, 0);
  target->Create(extent.Width(), extent.Height(), depth, resolution, name);
  try {
    UCVOffscreen *image = target->GetOffscreenImage();
    if (!image) ucThrowError(8, static_cast<unsigned>(-1));
    QVLayerArray local(0);
    int index = -1;
    // The list is inserted from its last entry to its first, each new position being one past the
    // index just returned. This turns the list order round for the local array that the merge core
    // reads.
    for (int i = layers.GetSize() - 1; i >= 0; --i) index = local.SimpleInsert(layers[i], index) + 1;
    UCTArray<tagRECT> blocks;
    image->GetBlockArea(UCRect(0, 0, target->GetWidth(), target->GetHeight()), blocks, 0);
    // With no block to draw, the target stays as created: no progress bar is opened and its offset
    // is not set.
    if (blocks.GetSize() == 0) return;
    const double offsetResolution = page ? page->GetOffsetResolution() : resolution;
    // The extent is in pixels of the merge resolution, the offset in those of the page's offset
    // resolution. With 600 for the offset and 1200 for the merge, a left edge of 25 gives 12.5,
    // which the cast cuts to 12; negative values are cut towards zero too.
    const UCPoint origin(static_cast<int>(offsetResolution * extent.left / resolution),
                         static_cast<int>(offsetResolution * extent.top / resolution));
    {
      std::unique_ptr<UCWaitCursor> wait;
      std::unique_ptr<UCProgressBar> bar;
      if (showProgress == 1) {
        wait = std::make_unique<UCWaitCursor>(1);
        UCString caption;
        caption.LoadStringA(QVTEXT_MERGE_PROGRESS);
        bar = std::make_unique<UCProgressBar>(blocks.GetSize(), caption);
      }
      // One work image serves all blocks. LayerMergeWorkDone gets the block just finished and
      // returns a value that is handed back to it after the next block, starting from -1. The
      // enclosing braces release the work image, the bar and the wait cursor before the image is
      // optimized.
      std::unique_ptr<UCVOffscreen, ImageDeleter> work(QVBitmapLayer::NewLayerMergeWork(image));
      int previous = -1;
      for (int b = 0; b < blocks.GetSize(); ++b) {
        const tagRECT &r = blocks[b];
        QVBitmapLayer::LayerMergeCore(target, &local, origin, UCRect(r.left, r.top, r.right, r.bottom),
                                      noColorRevision, reduceMode, work.get());
        previous = QVBitmapLayer::LayerMergeWorkDone(work.get(), previous, r);
        if (bar) bar->Step();
      }
    }
    image->Optimize();
    // A group layer moves through its preview, and just when the offset differs. For other targets
    // the qualified call runs the QVBitmapLayer version even if the target's class overrides it.
    if (target->IsGroupLayer()) {
      if (target->GetOffset() != origin) static_cast<QVGroupLayer *>(target)->OffsetPreview(origin, 1);
    } else {
      target->QVBitmapLayer::OffsetOffset(origin);
    }
  } catch (...) {
    if (UCVOffscreen *image = target->GetOffscreenImage()) {
      // The image is detached before it is deleted, so the target never points to a deleted image
      // while the exception travels on.
      target->SetOffscreenImage(nullptr);
      UCVOffscreen::DeleteOffscreen(image);
    }
    throw;
  }
}

void MergeLayersFullOpacity(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                            const UCString &name, int noColorRevision, int showProgress) {
  // The guard lives until the merge has returned or thrown, so the layers are drawn with the
  // forced settings throughout.
  ForcedRender forced(layers, 0);
  MergeLayersToBitmap(target, layers, depth, resolution, name, noColorRevision, 0, showProgress);
}

void MergeLayersWithMaskPixels(QVBitmapLayer *target, const QVLayerPtrArray &layers, int depth, double resolution,
                               const UCString &name, int noColorRevision, int showProgress) {
  // As in the full opacity variant, but mask layers among the sources contribute their own pixels
  // as an image.
  ForcedRender forced(layers, 1);
  MergeLayersToBitmap(target, layers, depth, resolution, name, noColorRevision, 0, showProgress);
}

namespace {

// One source traced into the target: the passes by depth, the abort check after each.
int traceRaster(QVVectorV4Layer *target, QVLayer *source, int depth, const VectorizeSettings &settings,
                int lineWidth, int showProgress) {
  UCVOffscreen *image = source->GetOffscreenImage();
  if (!image) return 1;
  QVVectorizeV4::VECTORIZE_INFO info{};
  // A source without an image, or one whose bounds cannot be set up, is skipped with 1, so the
  // remaining layers are still traced. The answer 0 is kept for a refusal that stops the whole
  // run.
  if (!QVVectorizeV4::SetupBoundAndOffset(info, source, target, nullptr)) return 1;
  info.lineWidth = lineWidth;
  info.tolerance = settings.samplingLevel;
  info.detectCorners = settings.checkLineEdge;
  // The work layer and both descriptions are declared before the vectorizer that gets pointers to
  // them, so they are destroyed after it.
  QVVectorV4Layer work;
  work.Create(1, 1, depth, target->GetResolution(), "");
  QVVectorizeLayer workLayer = QVVectorizeLayer::Of(&work, target->GetResolution(), depth);
  QVVectorizeLayer destination = QVVectorizeLayer::Of(target, target->GetResolution(), depth);
  QVVectorizeV4 vectorizer;
  vectorizer.SetWorkLayer(&workLayer);
  UCAbort abort(1, 0);
  std::unique_ptr<UCProgressBar> bar;
  UCString caption;
  caption.LoadStringA(QVTEXT_VECTORIZE_PROGRESS);
  auto open = [&](int steps) {
    if (showProgress) bar = std::make_unique<UCProgressBar>(steps, caption);
  };
  // One trace over the whole image: pixels matching the traced colour, or with inverse those not
  // matching it, become strokes of the given colour. The bar is read at call time, so open has to
  // run before the first pass; without progress a null bar is passed.
  auto pass = [&](uint32_t traced, uint32_t stroke, int inverse) {
    info.targetColor = traced;
    info.strokeColor = stroke;
    info.invertMatch = inverse;
    UCRect changed;
    vectorizer.Vectorize(image, &destination, info, changed, bar.get());
    abort.CheckAbort();
  };
  const int sourceBits = source->GetBitCount();
  const uint32_t black = UCVOffscreen::ccrBlack32Bit, white = UCVOffscreen::ccrWhite32Bit;
  const int colorized = source->IsColorize();
  const uint32_t main = colorized ? source->GetMainColor() | 0xFF000000 : black;
  const uint32_t sub = colorized ? source->GetSubColor() | 0xFF000000 : white;
  if (depth == 32 && sourceBits == 32) {
    UCTArray<uint32_t, 0> colours;
    // Each colour costs a full pass, so the colours are collected with a limit of 16. When that
    // fails the user gets an alert naming the limit, and the 0 ends the whole vectorizing.
    if (!QVVectorizeV4::CollectUsedColor(image, colours, 16)) {
      UCAlert a;
      UCString count;
      count.Format("%d", 16);
      a.SetAlertID(QVALERT_VECTORIZE_COLORS, 0, count);
      a.doAlert(nullptr);
      return 0;
    }
    // The bar counts five steps for a pass, so three colours give 15. A white that is left out
    // still steps five times, so the bar reaches its end.
    open(5 * colours.GetSize());
    for (int i = 0; i < colours.GetSize(); ++i) {
      const uint32_t c = colours[i] | 0xFF000000;
      if (c == white && settings.vectorizeWhite != 1) {
        if (bar)
          for (int k = 0; k < 5; ++k) bar->Step();
        continue;
      }
      pass(c, c, 0);
    }
    return 1;
  }
  // White gets its own pass when the settings ask for it, except for a target of 32 bits whose
  // source has neither 2 nor 16. An 8-bit source going to 32 bits is thus traced for black alone,
  // with 5 steps instead of 10.
  const int whitePass =
      settings.vectorizeWhite == 1 && (depth != 32 || sourceBits == 2 || sourceBits == 16);
  open(whitePass ? 10 : 5);
  if (whitePass) pass(white, depth == 32 ? sub : white, 0);
  // A 32-bit source going to a lower depth is traced as everything that is not white, drawn black.
  // This matches recolourStroke, where colours other than white become black too.
  if (depth != 32 && sourceBits == 32)
    pass(white, black, 1);
  else
    pass(black, depth == 32 ? main : black, 0);
  return 1;
}

}  // namespace

// Fills the target with strokes from all traceable layers: strokes of V4 vector layers are copied,
// old vector layers converted, and the rest traced as pixels. Null settings mean the defaults.
// After a 0 the target may already hold strokes of earlier layers and has not been redrawn, so the
// caller should not use it.
int VectorizeLayersInto(QVVectorV4Layer *target, const QVLayerPtrArray &layers, int depth, const UCString &name,
                        const VectorizeSettings *settings, int showProgress) {
  QVPageDocument *page = target->GetPageDocument();
  const double resolution = page ? page->GetBaseResolution() : target->GetResolution();
  const VectorizeSettings s = settings ? *settings : VectorizeSettings();
  const int lineWidth = s.maxLineWidth.GetAsPixel(resolution);
  QVLayerPtrArray sources;
  UCRect extent;
  CollectTraceLayers(layers, sources, extent, 0);
  // The size is worked out before Create, because without a page it comes from the target itself.
  // With a page the target covers the full page and not just the extent of the sources.
  const int width = page ? page->GetPageInfo()->GetWidth().GetAsPixel(resolution) : target->GetWidth();
  const int height = page ? page->GetPageInfo()->GetHeight().GetAsPixel(resolution) : target->GetHeight();
  target->Create(width, height, depth, resolution, name);
  UCWaitCursor wait(1);
  // Declared outside the try block and emptied after each trace, so at most one flattened copy
  // exists at a time and it is also deleted on a cancel or an error.
  LayerPtr temporary;
  try {
    for (int i = 0; i < sources.GetSize(); ++i) {
      QVLayer *source = sources[i];
      const uint32_t kind = source->GetLayerType();
      if (kind == QVKIND_VECTOR_V4) {
        copyStrokes(target, static_cast<QVVectorV4Layer *>(source), depth);
        continue;
      }
      if (kind == QVKIND_VECTOR) {
        QVVec4Convert2to4 convert;
        convert.Convert(static_cast<QVVectorLayer *>(source), target);
        continue;
      }
      QVLayer *traced = source;
      // Bitmaps, V3 rasters and masks are traced from their own pixels. Other kinds are first
      // merged alone into a temporary bitmap of the target's depth and resolution, which then is
      // the source of the trace.
      if (kind != QVKIND_BITMAP && kind != QVKIND_RASTER_V3 && kind != QVKIND_MASK) {
        temporary.reset(createLayer(QVKIND_BITMAP, static_cast<uint32_t>(-1), page));
        QVLayerPtrArray one;
        one.Add(source);
        MergeLayersToBitmap(static_cast<QVBitmapLayer *>(temporary.get()), one, depth, resolution, "TempBitmap", 0, 0,
                            showProgress);
        traced = temporary.get();
      }
      if (!traceRaster(target, traced, depth, s, lineWidth, showProgress)) return 0;
      temporary.reset();
    }
    // The strokes are drawn once at the end, over the whole layer, and not after each source.
    target->DrawOffscreen(UCRect(0, 0, target->GetWidth(), target->GetHeight()), nullptr);
    return 1;
  } catch (const UCException &e) {
    // A cancel arrives as an exception from deep inside the trace. It is answered with 0, like a
    // source with too many colours, so callers handle both in one way.
    if (e.GetErrorCode() == kCancelled) return 0;
    throw;
  }
}

void MergeLayersToVector(QVVectorV4Layer *target, const QVLayerPtrArray &layers, int depth, const UCString &name) {
  // Only strokes are copied: there is nothing to trace, so nothing to cancel.
  VectorizeLayersInto(target, layers, depth, name, nullptr, 0);
}

// The layers must all be guide layers, since the cast is not checked. Guides are added in list
// order, without a test here for equal ones.
void MergeGuidesInto(QVGuideLayer *target, const QVLayerPtrArray &layers, const UCString &name) {
  target->Create(nullptr, 0, name);
  for (int i = 0; i < layers.GetSize(); ++i) {
    auto *guides = static_cast<QVGuideLayer *>(layers[i]);
    for (int g = 0; g < guides->GetGuideCount(); ++g) {
      QVGuideLayer::_tagGUIDEDATA data;
      guides->GetGuideData(data, g);
      target->AddGuide(data);
    }
  }
}

namespace {

// Puts clones of the layers' rulers into the target. closedOnly drops open rulers; vectorsToo
// turns V4 vector layers into rulers as well. The target takes over the category when all layers
// that count share one: two layers of the same category pass it on, two different ones do not.
void collectRulers(QVRulerLayer *target, const QVLayerPtrArray &layers, int closedOnly, int vectorsToo) {
  uint32_t category = 0;
  int first = 1;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (vectorsToo && l->GetLayerType() == QVKIND_VECTOR_V4) {
      target->VectorToRuler(l);
      // A vector layer leaves no common category. With first cleared, later layers are compared
      // with 0 and cannot bring one back.
      category = 0;
      first = 0;
      continue;
    }
    // Without vectorsToo, layers that have neither a ruler function nor rulers are passed over
    // before the category test, so they do not spoil a common category.
    if (!vectorsToo && !l->IsRulerFunction() && l->GetRulerCount() == 0) continue;
    for (int r = 0; r < l->GetRulerCount(); ++r) {
      QVRulerObject *object = l->GetRulerObject(r);
      if (!object || (closedOnly && object->IsClosed() != 1)) continue;
      // The target gets a clone, so the source layer keeps its own ruler object.
      target->AddRulerObject(object->Clone());
    }
    if (first) {
      category = l->GetLayerCategory();
      first = 0;
    } else if (l->GetLayerCategory() != category) {
      category = 0;
    }
  }
  // Category 0 stands for none in common, and the target then keeps the one it has from Create.
  // The ruler image is rebuilt once, after all rulers are in.
  if (category) target->SetLayerCategory(category);
  target->RefreshRulerImage();
}

}  // namespace

// The target's real class decides: a frame line layer is created with its own Create and takes
// closed rulers alone, while a plain ruler layer takes open ones too. Vector layers are turned
// into rulers in both cases.
void MergeRulersInto(QVRulerLayer *target, const QVLayerPtrArray &layers, const UCString &name) {
  const int frameLines = dynamic_cast<QVFrameLineLayer *>(target) != nullptr;
  if (frameLines)
    static_cast<QVFrameLineLayer *>(target)->Create(name, 0, 1);
  else
    target->Create(name);
  collectRulers(target, layers, frameLines, 1);
}

// Unlike MergeRulersInto, this does not turn vector layers into rulers; just the closed rulers the
// layers already hold are cloned.
void MergeFrameLinesInto(QVFrameLineLayer *target, const QVLayerPtrArray &layers, const UCString &name) {
  target->Create(name, 0, 1);
  collectRulers(target, layers, 1, 0);
}

namespace {

// A copy of the source's settings, taken before the conversion changes any of them, so that the
// new layer can be given the original values later.
struct NotedSettings {
  uint32_t main, sub, mask, palette;
  int colorize, opacity, group, maskLayer;
  RulerDisplay rulers;
  explicit NotedSettings(QVLayer *s)
      : main(s->GetMainColor()),
        sub(s->GetSubColor()),
        mask(s->GetMaskColor()),
        palette(s->GetPaletteColor()),
        colorize(s->IsColorize()),
        opacity(s->GetTransparency()),
        group(s->IsGroupLayer()),
        maskLayer(s->GetLayerType() == QVKIND_MASK) {
    rulers.Note(s);
  }
};

// The spot colour of a white tone is cleared for the conversion and put back on every path: callers
// that keep their source must find it as it was.
class SpotColourGuard {
 public:
  // A null tone makes the guard do nothing, so the conversion can create it for sources of any
  // kind.
  explicit SpotColourGuard(QVToneLayer *tone) : m_tone(tone), m_colour(tone ? tone->GetSpotColor() : 0) {}
  ~SpotColourGuard() {
    if (m_tone) m_tone->SetSpotColor(m_colour);
  }
  SpotColourGuard(const SpotColourGuard &) = delete;
  SpotColourGuard &operator=(const SpotColourGuard &) = delete;

 private:
  QVToneLayer *m_tone;
  uint32_t m_colour;
};

// renderEnabled back to 0 however the conversion ends.
struct RenderEnabled {
  // Set up before the flag is switched on, so there is no moment at which an exception could leave
  // it on.
  QVLayer *layer;
  ~RenderEnabled() { layer->SetInRender(0); }
};

}  // namespace

// Makes a new layer of the wanted kind from one source and hands it to the caller, who owns it and
// has to insert it. The source stays in its place. Null means a kind not handled here, or a
// vectorizing that was cancelled or refused; the half-made layer is then deleted. Settings such as
// colours carry over if both layers have the same category.
QVLayer *ConvertLayerToKind(QVLayer *source, uint32_t kind, int toneType, int depth, double resolution, int draft,
                            const UCString &name, const VectorizeSettings *vectorize, const CFilterSHDDlgData *shd) {
  const NotedSettings noted(source);
  QVLockLayerSettings lock(source, 0, 0, 0);
  auto *tone = source->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(source) : nullptr;
  SpotColourGuard spot(tone);
  RenderEnabled enabled{source};
  source->SetInRender(1);
  // The source is drawn with its own colorizing and colours but with 256 as the last setting. Its
  // noted opacity is put on the new layer afterwards in most branches.
  source->SetRenderSettings(source->GetRenderColorize(), source->GetRenderMainColor(), source->GetRenderSubColor(), 256);
  QVPageDocument *page = source->GetPageDocument();
  const double base = baseResolutionOf(source);

  int whiteTone = 0;
  // A white tone gets its spot colour cleared before it is drawn for these targets. A raster of
  // depth 8 or 1 qualifies, one of depth 2 does not, and a bitmap does just as a draft. whiteTone
  // remembers this for the colour step after the merge.
  if (tone && tone->GetSpotColor() == kWhite &&
      (kind == QVKIND_MASK || kind == QVKIND_SELECT_AREA || kind == QVKIND_REVERSE ||
       (kind == QVKIND_RASTER_V3 && depth != 2) || (kind == QVKIND_BITMAP && draft == 1))) {
    tone->SetSpotColor(0);
    whiteTone = 1;
  }
  if (source->GetLayerType() == QVKIND_RASTER_V3 && source->GetBitCount() == 8 && depth < 8)
    if (auto *raster = dynamic_cast<QVRasterV3Layer *>(source); raster && raster->GetMonoTraceType() == 0)
      raster->SetMonoTraceType(2, 127);

  QVLayerPtrArray one;
  one.Add(source);
  const uint32_t sourceKind = source->GetLayerType();
  LayerPtr made;
  // Reads made by reference, so it also holds after the filter branch has replaced the created
  // layer with its own.
  auto sameCategory = [&] { return made->GetLayerCategory() == source->GetLayerCategory(); };
  switch (kind) {
    case QVKIND_BITMAP:
    case QVKIND_RASTER_V3:
    case QVKIND_SELECT_AREA:
    case QVKIND_MASK:
    case QVKIND_REVERSE: {
      // Bitmaps and rasters get 2 as drafts and 1 otherwise; the other kinds pass -1.
      const uint32_t printability =
          kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3 ? (draft == 1 ? 2u : 1u) : static_cast<uint32_t>(-1);
      made.reset(createLayer(kind, printability, page));
      auto *target = static_cast<QVBitmapLayer *>(made.get());
      // Masks and reverse layers are made with depth 1 at the base resolution, whatever depth and
      // resolution were asked for. Selection areas use the base resolution too, but keep the asked
      // depth and are merged with the forced render settings.
      if (kind == QVKIND_MASK || kind == QVKIND_REVERSE) {
        MergeLayersToBitmap(target, one, 1, base, name, 1, 0, 1);
      } else if (kind == QVKIND_SELECT_AREA) {
        MergeLayersFullOpacity(target, one, depth, base, name, 1, 1);
      } else if (noted.group) {
        MergeLayersToBitmap(target, one, depth, resolution, name, 1, 0, 1);
      } else if (shd && depth <= 2) {
        // Kinds that draw more than their stored pixels (tones, vectors, text) are drawn flat first.
        LayerPtr flat;
        QVLayer *from = source;
        const UCVOffscreen *own = source->GetOffscreenImage();
        // The filter reads stored pixels, so it gets the source itself just when that is a bitmap
        // or raster with an image of 1, 2, 8 or 32 bits. Otherwise a 32-bit copy is made at the
        // source's own resolution, and the filter does the change to the wanted resolution and
        // depth.
        if (!own || (sourceKind != QVKIND_BITMAP && sourceKind != QVKIND_RASTER_V3) ||
            (own->GetBitCount() != 1 && own->GetBitCount() != 2 && own->GetBitCount() != 8 &&
             own->GetBitCount() != 32)) {
          flat.reset(createLayer(QVKIND_RASTER_V3, static_cast<uint32_t>(-1), page));
          const double at = source->GetResolution() > 0 ? source->GetResolution() : base;
          MergeLayersToBitmap(static_cast<QVBitmapLayer *>(flat.get()), one, 32, at, "", 0, 0, 0);
          from = flat.get();
        }
        CFilterSHD filter;
        filter.BeginProgress(10);
        QVLayer *converted = filter.Execute(from, resolution, depth, shd->thresholdMode, shd->thresholdSize);
        filter.EndProgress();
        // The filter knows nothing of the draft flag that the created layer carries.
        converted->SetPrintability(made->GetPrintability());
        // This deletes the layer created above, so its printability has to be copied before. The
        // name is set again because the filter's layer was not given it.
        made.reset(converted);
        made->SetName(name);
      } else {
        MergeLayersToBitmap(target, one, depth, resolution, name, 0, 1, 1);
      }
      // With a different category nothing is carried over. The chain also leaves out plain bitmap
      // targets and rasters made from a group, which keep the settings they were created with.
      if (!sameCategory()) {
      } else if (kind == QVKIND_RASTER_V3 && !noted.group) {
        // Masks, ruler layers and templates do not pass their colours to a raster. A mask or
        // template still passes on its opacity and palette colour, a ruler layer its palette
        // colour alone.
        if (!noted.maskLayer && !source->IsRulerFunction() && sourceKind != QVKIND_TEMPLATE) {
          made->SetMainColor(noted.main);
          made->SetSubColor(noted.sub);
          made->SetMaskColor(noted.mask);
          made->Colorize(noted.colorize);
          noted.rulers.Restore(made.get());
        }
        if (!source->IsRulerFunction()) made->SetTransparency(noted.opacity);
        made->SetPaletteColor(noted.palette);
      } else if (kind == QVKIND_SELECT_AREA || kind == QVKIND_MASK) {
        if (sourceKind != QVKIND_TEXT_FRAME_V4) made->SetMainColor(noted.main);
        made->SetPaletteColor(noted.palette);
        made->SetTransparency(noted.opacity);
        noted.rulers.Restore(made.get());
      } else if (kind == QVKIND_REVERSE) {
        made->SetPaletteColor(noted.palette);
        noted.rulers.Restore(made.get());
      }
      // After the colours carried over: a white tone stays white.
      if (whiteTone && ((kind == QVKIND_BITMAP && draft == 1) || (kind == QVKIND_RASTER_V3 && depth != 2))) {
        made->SetMainColor(kWhite);
        made->Colorize(1);
      }
      break;
    }
    case QVKIND_TONE: {
      // A gray tone keeps 8-bit values at the asked resolution; the other types are stored with 1
      // bit at the base resolution. The depth argument plays no part here.
      const int gray = toneType == QVTONE_TYPE_GRAY;
      made.reset(createLayer(QVKIND_TONE, static_cast<uint32_t>(-1), page));
      MergeLayersToBitmap(static_cast<QVBitmapLayer *>(made.get()), one, gray ? 8 : 1, gray ? resolution : base, name,
                          1, 0, 1);
      if (sameCategory()) {
        made->SetMainColor(noted.main);
        made->SetSubColor(noted.sub);
        made->SetMaskColor(noted.mask);
        made->Colorize(noted.colorize);
        made->SetTransparency(noted.opacity);
        made->SetPaletteColor(noted.palette);
        noted.rulers.Restore(made.get());
      }
      break;
    }
    case QVKIND_VECTOR_V4: {
      made.reset(createLayer(QVKIND_VECTOR_V4, static_cast<uint32_t>(-1), page));
      // On a 0 the early return deletes the unfinished layer through its pointer, and the guards
      // restore the source.
      if (!VectorizeLayersInto(static_cast<QVVectorV4Layer *>(made.get()), one, depth, name, vectorize, 1))
        return nullptr;
      if (sameCategory()) {
        // Sources of the text frame kind do not pass on their colours, but palette colour, opacity
        // and ruler display still carry over.
        if (sourceKind != QVKIND_TEXT_FRAME_V4) {
          made->SetMainColor(noted.main);
          made->SetSubColor(noted.sub);
          made->Colorize(noted.colorize);
        }
        made->SetPaletteColor(noted.palette);
        made->SetTransparency(noted.opacity);
        noted.rulers.Restore(made.get());
      }
      break;
    }
    case QVKIND_RULER: {
      made.reset(createLayer(QVKIND_RULER, static_cast<uint32_t>(-1), page));
      MergeRulersInto(static_cast<QVRulerLayer *>(made.get()), one, name);
      // The colorize setting is not carried over to a ruler layer, unlike for tones and vectors.
      if (sameCategory()) {
        made->SetMainColor(noted.main);
        made->SetSubColor(noted.sub);
        made->SetPaletteColor(noted.palette);
        made->SetTransparency(noted.opacity);
      }
      break;
    }
    default:
      return nullptr;
  }
  // The smart pointer gives up the layer before the guards run, so the caller receives it while
  // the source gets its settings back.
  return made.release();
}
