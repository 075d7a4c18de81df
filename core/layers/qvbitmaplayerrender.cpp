// The raster layer's block road into display and output images: the choice of source and path, the output
// colour rules, the clipping by clip and frame areas, and the per-zoom loops that hand whole block pieces
// to the display kernels. The pixel-by-pixel paths are in qvbitmaplayerresample.cpp.
//
// Sections: colour words and clipping; Render and LayerRender; the per-zoom loops; the 8-bit callers;
// reduced copies; the frame outline.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrenderblocks.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvrenderoutput.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvclut.h"
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvrenderparam.h"
#include "core/render/qvrenderbatch.h"
#include "platform/ulw/ulmath.h"

// Null when there is no main object or it lacks the settings asked for; Render and LayerRender
// then draw without their output colour rules.
const QVOutputDetails *qvRenderOutputDetails(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

namespace {

constexpr uint32_t kLightBlue = 0xFFFFFFC0u, kWhiteColour = 0xFFFFFFFFu, kBlackColour = 0xFF000000u;

// Rounds towards minus infinity where C++ division rounds towards zero: FloorDiv(-5, 4) is -2, not
// -1. Target positions left of or above the layer are negative, and truncation would map two
// groups of pixels to index 0.
int FloorDiv(int v, int f) { return v >= 0 ? v / f : -((-v + f - 1) / f); }

double BaseResolution(const QVLayer &layer) {
  const QVPageInfo *page = layer.GetPageInfo();
  return page ? page->GetBaseResolution() : layer.GetResolution();
}

const QVOutputDetails *OutputDetails(uint32_t flags) { return qvRenderOutputDetails(flags); }

// Puts the layer's colour-use flags back when the call ends, also by an exception.
class ColourUseGuard {
 public:
  // Main() and Sub() keep giving the values found here, even after the flags on the layer are
  // changed; Render relies on that when it decides about smoothing.
  explicit ColourUseGuard(QVLayer *layer)
      : m_layer(layer), m_main(layer->GetUseMainColor()), m_sub(layer->GetUseSubColor()) {}
  ~ColourUseGuard() {
    m_layer->SetUseMainColor(m_main);
    m_layer->SetUseSubColor(m_sub);
  }
  ColourUseGuard(const ColourUseGuard &) = delete;
  ColourUseGuard &operator=(const ColourUseGuard &) = delete;
  int Main() const { return m_main; }
  int Sub() const { return m_sub; }

 private:
  QVLayer *m_layer;
  int m_main, m_sub;
};

// The kernel calls of a render, per destination block: made at once, or queued in the record's batch to be
// made later on its threads after the calls queued before them for the same block. Blocks are reached
// through pins rather than the images' cursors, so that the calls touch no image state; a kernel holds
// copies of what it reads of the layer, which may change before it is called.
struct KernelCall {
  // At 100 % and in reductions this is the source piece in source pixels; in enlargements it is
  // the piece's destination rectangle, already cut to the target.
  RECT r;
  unsigned char *d;
  const unsigned char *s;
  // The source column the piece starts at. RenderX00 sets it and hands it to the 1- and 2-bit
  // kernels; the other loops leave it 0.
  int sourceLeft;
};

using Kernel = std::function<void(const KernelCall &)>;

class BlockCalls {
 public:
  // The kernel is shared, not owned alone, because calls queued in a batch may run after this
  // object has gone.
  BlockCalls(UCVOffscreen *src, UCVOffscreen *dst, QVRenderBatch *batch, Kernel kernel)
      : m_src(src), m_dst(dst), m_batch(batch), m_kernel(std::make_shared<const Kernel>(std::move(kernel))) {}
  // The source's pieces under the area, each placed by place(piece, callRect, destination, sourceLeft)
  // (false: left out), become the calls of the destination block at target.
  template <class Place>
  void AddBlock(const UCRect &area, const UCRect &target, Place &&place) {
    // No source piece under the area means no lock, pin or call, so an empty part of the layer
    // costs nothing here.
    UCBlockGetter pieces(m_src, area, 1);
    if (!pieces.IsExist()) return;
    UCVOffscreenBlockPins *srcPins, *dstPins;
    if (m_batch) {
      srcPins = &m_batch->Pins(m_src, 0);
      dstPins = &m_batch->Pins(m_dst, 1);
    } else {
      // Without a batch the images are locked at the first block that needs them and stay locked
      // until this object ends; the pins are made once and used again for the later blocks.
      if (!m_srcPins) {
        m_dstLock.Lock(m_dst, 1);
        m_srcLock.Lock(m_src, 0);
        m_srcPins.emplace(m_src);
        m_dstPins.emplace(m_dst);
      }
      srcPins = &*m_srcPins;
      dstPins = &*m_dstPins;
    }
    std::vector<KernelCall> calls;
    UCRect p;
    while (pieces.GetNextBlock(p)) {
      UCRect r = p;
      POINT at{p.left, p.top};
      int sourceLeft = 0;
      if (!place(p, r, at, sourceLeft)) continue;
      const unsigned char *s = srcPins->Address(p.left, p.top);
      // The source is looked up first, so a piece without source data does not ask for a
      // destination address.
      if (!s) continue;
      unsigned char *d = dstPins->Address(at.x, at.y);
      if (!d) continue;
      calls.push_back(KernelCall{RECT{r.left, r.top, r.right, r.bottom}, d, s, sourceLeft});
    }
    if (m_batch) {
      if (!calls.empty())
        m_batch->Add(target.left, target.top, [kernel = m_kernel, calls = std::move(calls)] {
          for (const KernelCall &c : calls) (*kernel)(c);
        });
      // Reached also when this block queued nothing. The calls may therefore run here or later,
      // and the code after AddBlock must not count on either.
      m_batch->RunIfFull();
      return;
    }
    // Each block's blocks are given back at once, so that a large target holds one block's worth.
    for (const KernelCall &c : calls) (*m_kernel)(c);
    m_srcPins->Release();
    m_dstPins->Release();
  }

 private:
  UCVOffscreen *m_src, *m_dst;
  QVRenderBatch *m_batch;
  std::shared_ptr<const Kernel> m_kernel;
  // Declared before the pins: the pins give their blocks back before the images are unlocked.
  UCVOffscreenAutoLock m_dstLock, m_srcLock;
  std::optional<UCVOffscreenBlockPins> m_srcPins, m_dstPins;
};

// The 8-bit kernels as a plain raster layer or a raster layer of a trace type draws them, with the
// layer's settings of the moment (what its 8-bit callers read when called).
struct EightBitKernel {
  // kNone draws nothing: it falls to the default case of the switch in the call operator.
  enum Kind { kNone, kPlain, kDither, kThreshold };
  int kind = kPlain;
  int32_t threshold = 0;
  _QVLRENDERPARAM param{};

  // step: 0 an enlargement by zoom, 1 at 100 %, else the reduction factor.
  void operator()(bool rgb, int step, int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds,
                  int32_t ss, uint32_t c, int32_t zoom, int32_t f) const {
    // The loop turns a factor into a table place: step 8 is halved three times, so i ends at 4 and
    // entry i - 1 = 3 is the 12.5 % kernel. Step 0 skips the loop and selects the enlargement
    // kernel, which has no table.
    int i = 0;  // 0 enlargement, 1 100 %, 2 50 % .. 6 1/32
    if (step >= 1)
      for (i = 1; step > 1; step >>= 1) ++i;
    using Rgb = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                         const _QVLRENDERPARAM *, int32_t);
    using Colour = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                            int32_t);
    using Threshold = void (*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t,
                               uint32_t, int32_t, int32_t);
// The order of the names is the order of the index, from 100 % down to 1/32; a zoom out of place
// would draw at the wrong scale.
#define QV_STEPS(pre, post) pre##100##post, pre##050##post, pre##025##post, pre##012_5##post, pre##006_25##post, pre##003_125##post
    static const Rgb rgbPlain[6] = {QV_STEPS(RenderRGB, _8bit)};
    static const Colour grayPlain[6] = {QV_STEPS(RenderGRAY, _8bit)};
    static const Colour rgbDither[6] = {QV_STEPS(RenderRGB, _8bitDither)};
    static const Colour grayDither[6] = {QV_STEPS(RenderGRAY, _8bitDither)};
    static const Threshold rgbThreshold[6] = {QV_STEPS(RenderRGB, _8bitThreshold)};
    static const Threshold grayThreshold[6] = {QV_STEPS(RenderGRAY, _8bitThreshold)};
#undef QV_STEPS
    switch (kind) {
      case kPlain:
        if (rgb) {
          // The colour goes into a copy, since this object is const and is shared by the calls of
          // a batch, which may run on several threads.
          _QVLRENDERPARAM p = param;
          p.color1 = c;
          i == 0 ? RenderRGBX00_8bit(o, r, d, s, ds, ss, &p, zoom, f) : rgbPlain[i - 1](o, r, d, s, ds, ss, &p, f);
        } else {
          i == 0 ? RenderGRAYX00_8bit(o, r, d, s, ds, ss, c, zoom, f) : grayPlain[i - 1](o, r, d, s, ds, ss, c, f);
        }
        break;
      case kDither:
        if (i == 0)
          (rgb ? RenderRGBX00_8bitDither : RenderGRAYX00_8bitDither)(o, r, d, s, ds, ss, c, zoom, f);
        else
          (rgb ? rgbDither : grayDither)[i - 1](o, r, d, s, ds, ss, c, f);
        break;
      case kThreshold:
        if (i == 0)
          (rgb ? RenderRGBX00_8bitThreshold : RenderGRAYX00_8bitThreshold)(o, r, d, s, ds, ss, c, zoom, threshold, f);
        else
          (rgb ? rgbThreshold : grayThreshold)[i - 1](o, r, d, s, ds, ss, c, threshold, f);
        break;
      default:
        break;
    }
  }
};

// Only a plain or traced raster layer itself is bound: a kind of its own may draw 8 bits its own way
// through its callers, and is never given a batch.
EightBitKernel Bind8Bit(QVBitmapLayer &layer) {
  // The kind stays kPlain unless the layer is exactly a QVRasterV3Layer. There the trace type
  // decides, and a type outside the three known ones draws nothing.
  EightBitKernel k;
  layer.MakeRenderParam(&k.param);
  if (typeid(layer) == typeid(QVRasterV3Layer)) {
    int type = 0, threshold = 0;
    layer.GetMonoTraceType(type, threshold);
    const auto trace = static_cast<uint32_t>(type);
    k.kind = trace == QVTRACE_GRAY        ? EightBitKernel::kPlain
             : trace == QVTRACE_DITHER    ? EightBitKernel::kDither
             : trace == QVTRACE_THRESHOLD ? EightBitKernel::kThreshold
                                          : EightBitKernel::kNone;
    k.threshold = threshold;
  }
  return k;
}

// The sub colour becomes white along with any main colour, so a colourised layer runs from the
// given colour to white.
void SetColours(QVLayer &layer, uint32_t main) {
  layer.SetMainColor(main);
  layer.SetSubColor(kWhiteColour);
}

}  // namespace

// Copies, taken before the blocks, of what a render's block kernels read of the layer: a batch may run
// them after the layer has changed.
struct QVBitmapLayer::KernelInputs {
  KernelInputs(QVBitmapLayer &layer, UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info)
      : ds(dst->GetBlockRowBytes()),
        ss(src->GetBlockRowBytes()),
        opacity(layer.GetTransparency()),
        flag(info.clipping),
        blend(static_cast<int32_t>(layer.GetBlendMode())) {
    layer.PrepareRenderColor(src->GetBitCount(), colours);
    // Bound only for a batch, whose calls may run after the layer has changed. Without one the
    // 8-bit calls go through the layer's caller methods, which read its settings at that moment.
    if (info.batch && src->GetBitCount() == 8) eight = Bind8Bit(layer);
  }
  int ds, ss;
  int opacity, flag;
  int32_t blend;
  // Filled as far as the source depth needs: entry 0 for 1 and 8 bits, entries 0 and 1 for 2 bits,
  // the full ramp for 16. For 24 and 32 bits it stays unset and the kernels are not given it.
  uint32_t colours[256];
  std::optional<EightBitKernel> eight;
};

// ---- colour words and clipping -------------------------------------------------------------------------

void QVBitmapLayer::PrepareRenderColor(int bitCount, uint32_t *out) {
  const int colorize = IsColorize();
  const uint32_t main = GetMainColor() & 0xFFFFFF, sub = GetSubColor() & 0xFFFFFF;
  if (bitCount <= 8) {
    // The top byte tells the kernel whether the colour is in use: 0xFF when the flag is 1,
    // otherwise 0. Without colourising, the main colour is black and the sub colour white.
    out[0] = (colorize ? main : 0u) | (GetUseMainColor() == 1 ? 0xFF000000u : 0u);
    if (bitCount == 2) out[1] = (colorize ? sub : 0xFFFFFFu) | (GetUseSubColor() == 1 ? 0xFF000000u : 0u);
    return;
  }
  if (bitCount < 16 || bitCount > 23) return;
  for (uint32_t i = 0; i < 256; ++i) {
    // A 16-bit source looks its gray up in this ramp. Uncolourised, entry i is the opaque gray i;
    // for instance, entry 0x80 is 0xFF808080.
    if (!colorize) {
      out[i] = 0xFF000000u | i * 0x010101u;
      continue;
    }
    // Each channel goes from the main colour at 0 to the sub colour at 255. With main 0 and sub
    // 200, entry 51 gives 200 * 51 / 255 = 40. The top byte stays 0xFF throughout.
    uint32_t w = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
      w |= ((((main >> s) & 255) * (255 - i) + ((sub >> s) & 255) * i) / 255) << s;
    out[i] = w;
  }
}

void QVBitmapLayer::MakeRenderParam(_QVLRENDERPARAM *param) {
  // Transparency runs up to 256 for opaque, one more than a byte holds, so one is taken off: 256
  // becomes 255 and 129 becomes 128.
  const uint32_t alpha = static_cast<uint32_t>(GetTransparency() - 1) & 255;
  const int colorize = IsColorize();
  param->kind = IsIndexColorLayer() ? 2 : 1;
  param->alpha = static_cast<uint8_t>(alpha);
  param->color1 = (colorize ? GetMainColor() & 0xFFFFFF : 0u) | alpha << 24;
  param->color2 = (colorize ? GetSubColor() & 0xFFFFFF : 0xFFFFFFu) | alpha << 24;
  param->colorLUT = nullptr;
  if (QVColorLUT *lut = GetColorLUT()) {
    // Index 0 is the unpainted entry; written only when it differs, so that repeated renders only read.
    if (lut->GetColorNum() > 0 && lut->GetColor(0) != 0x00FFFFFFu) lut->SetColor(0x00FFFFFFu, 0);
    // A pointer to the layer's own table, not a copy of it; it stays null for a layer without a
    // table.
    param->colorLUT = &lut->GetTable();
  }
}

// The layer's offset from the render origin, scaled from the document's offset resolution to the
// one given and cut towards zero. An offset of 100 with an origin of 40, at 600 stored and 300
// asked for, gives 30.
UCPoint QVBitmapLayer::RenderOffset(double resolution, const _RENDERLAYERINFO &info) const {
  const double f = resolution / GetDocumentOffsetResolution();
  const UCPoint &o = GetOffset();
  return UCPoint(static_cast<int>((o.x - info.origin.x) * f), static_cast<int>((o.y - info.origin.y) * f));
}

int QVBitmapLayer::ClipArea(_RENDERLAYERINFO &info, double dstRes) {
  const UCRect &clip = GetRenderClipArea();
  // With neither a clip area nor a frame area the target stays whole. Otherwise it is narrowed in
  // place, and 0 tells the caller that nothing is left to draw.
  if (clip.IsRectEmpty() && m_frameArea.IsRectEmpty()) return 1;
  const double offRes = GetDocumentOffsetResolution();
  const auto scaled = [dstRes](const UCRect &r, double res, const UCPoint &o) {
    if (dstRes == res) {
      UCRect out = r;
      out.OffsetRect(o.x, o.y);
      return out;
    }
    // Adding 0.9 before the cut pushes left and top inwards, while right and bottom are simply
    // cut. From 600 to 300 with no offset, 5 to 11 becomes 3 to 5, so half-covered edge pixels
    // stay out.
    return UCRect(static_cast<int>(dstRes * r.left / res + o.x + 0.9), static_cast<int>(dstRes * r.top / res + o.y + 0.9),
                  static_cast<int>(o.x + dstRes * r.right / res), static_cast<int>(o.y + dstRes * r.bottom / res));
  };
  UCRect limit;
  bool have = false;
  if (!clip.IsRectEmpty()) {
    // The clip area belongs to the page, so only the render origin moves it. The frame area below
    // belongs to the layer and also moves with the layer's offset.
    const UCPoint o(ulDouble2Int(-info.origin.x * dstRes / offRes), ulDouble2Int(-info.origin.y * dstRes / offRes));
    limit = scaled(clip, BaseResolution(*this), o);
    have = true;
  }
  if (!m_frameArea.IsRectEmpty()) {
    const UCPoint &off = GetOffset();
    const UCPoint p(ulDouble2Int((off.x - info.origin.x) * dstRes / offRes),
                    ulDouble2Int((off.y - info.origin.y) * dstRes / offRes));
    const UCRect b = scaled(m_frameArea, GetResolution(), p);
    if (have)
      limit.IntersectRect(&b);
    else
      limit = b;
  }
  info.targetRect.IntersectRect(&limit);
  return !info.targetRect.IsRectEmpty();
}

// Finds the layer pixels that a render of the target rectangle reads. RenderWithDummy merges the
// stroke only inside this area, so it must not come out smaller than what is drawn.
void QVBitmapLayer::CalcOffsetRenderArea(UCVOffscreen *dst, const _RENDERLAYERINFO &info, UCRect &out) {
  const double layerRes = GetResolution(), dstRes = dst->GetResolution();
  UCPoint p = RenderOffset(layerRes, info);
  const UCRect &t = info.targetRect;
  if (dstRes > layerRes) {
    const int f = static_cast<int>(dstRes / layerRes);
    p.x *= f;
    p.y *= f;
    // Enlarged pixels are rounded outwards: at factor 4 with no offset, target columns 5 to 9 need
    // layer columns 1 to 3, the right edge being (9 + 3) / 4.
    out.SetRect(FloorDiv(t.left - p.x, f), FloorDiv(t.top - p.y, f), FloorDiv(t.right + f - 1 - p.x, f),
                FloorDiv(t.bottom + f - 1 - p.y, f));
  } else if (dstRes < layerRes) {
    const int f = static_cast<int>(layerRes / dstRes);
    // Rounded down just as RenderReduced does with its shift; another rounding here would put the
    // merged area one reduced pixel away from the one drawn.
    p.x = FloorDiv(p.x, f);
    p.y = FloorDiv(p.y, f);
    out.SetRect((t.left - p.x) * f, (t.top - p.y) * f, (t.right - p.x) * f, (t.bottom - p.y) * f);
  } else {
    out = t;
    out.OffsetRect(-p.x, -p.y);
  }
}

void QVBitmapLayer::RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *dst, QVPageView *view,
                                    const _RENDERLAYERINFO &info) {
  // A missing stroke layer, or one whose image has no painted extent, leaves a plain render of
  // this layer.
  QVLayer *line = dummy ? dummy->GetLineLayer(0) : nullptr;
  UCVOffscreen *stroke = line ? line->GetOffscreenImage() : nullptr;
  tagRECT extent{};
  if (!stroke || !stroke->GetExtentBlock(extent)) {
    Render(dst, view, info);
    return;
  }
  UCVOffscreen *own = GetOffscreenImage();
  // A layer without an image has nothing to merge with, so the stroke is drawn by itself.
  if (!own) {
    line->Render(dst, view, info);
    return;
  }
  try {
    UCRect area;
    CalcOffsetRenderArea(dst, info, area);
    dummy->MergeOffscreenAllSymmetry(own, area, -1);
    // The merged image stands in for the layer's own for the length of one Render. The own image
    // must be put back on both ways out, or the layer would go on holding an image that belongs to
    // the dummy manager.
    SetOffscreenImage(dummy->GetMergedOffscreen());
    Render(dst, view, info);
    SetOffscreenImage(own);
  } catch (...) {
    SetOffscreenImage(own);
    // The stroke still shows, drawn over the layer.
    Render(dst, view, info);
    line->Render(dst, view, info);
  }
}

// ---- Render and LayerRender ---------------------------------------------------------------------------

void QVBitmapLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &given) {
  if (!dst || !IsVisibility()) return;
  // The output rules below call setters on the layer itself, so this object is made before the
  // first of them and lives until the call ends.
  QVLockLayerSettings settings(this, 0, 0, 0);
  // A working copy, because ClipArea narrows the target rectangle and the caller's record is
  // const.
  _RENDERLAYERINFO info = given;
  const uint32_t kind = GetLayerType();
  const double dstRes = dst->GetResolution();
  // A text group goes on with the whole target, without its clip or frame area.
  if (kind != QVKIND_TEXT_GROUP && !ClipArea(info, dstRes)) return;
  if (info.renderFlags & QVRENDER_OUTPUT) {
    const QVOutputDetails *details = OutputDetails(info.renderFlags);
    if (details) {
      const uint32_t mode = details->m_colorMode;
      const int tone = IsToneFunction();
      // Modes other than 1 and 2 print opaque, except for a layer with a tone function, whose
      // transparency is kept. Mode 1 passes through these rules with colours and transparency
      // unchanged.
      if (mode != 2 && mode != 1 && !tone) SetTransparency(256);
      const uint32_t printability = GetPrintability();
      // The two printabilities have their own switches in the details: 2 is governed by the draft,
      // template and draft colour settings, 1 by the finish and other colour settings. Another
      // value gets no further rule.
      if (printability == 2) {
        if (kind == QVKIND_RASTER_V3 && details->m_draft == 0) return;
        if (kind == QVKIND_TEMPLATE && details->m_template == 0) return;
        if (kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3) {
          if (mode == 2) {
            if (details->m_draftColor == 1) {
              Colorize(1);
              SetColours(*this, kLightBlue);
              SetTransparency(256);
            } else if (details->m_draftColor == 2) {
              SetColours(*this, kBlackColour);
              SetTransparency(256);
            }
          } else if (mode == 0) {
            Colorize(0);
            SetTransparency(256);
          } else if (mode != 1) {
            Colorize(0);
            if (!tone) SetTransparency(256);
          }
        }
      } else if (printability == 1) {
        if (details->m_finish == 0) return;
        if (mode == 2) {
          if (details->m_otherColor == 1 || details->m_otherColor == 2) {
            Colorize(1);
            SetColours(*this, details->m_otherColor == 1 ? kLightBlue : kBlackColour);
            SetTransparency(256);
          }
        } else if (mode == 0) {
          // Mode 0 drops the layer's colours, but a V4 text frame keeps its colourising.
          if (kind != QVKIND_TEXT_FRAME_V4) Colorize(0);
        } else if (mode != 1) {
          Colorize(0);
          if (!tone) SetTransparency(256);
        }
      }
    }
  }
  // Made after the output rules and before the 2-bit choice below, the one place in this method
  // that changes the colour-use flags.
  ColourUseGuard colourUse(this);
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return;
  UCVOffscreen *src = image;
  // The reduced copy serves only while the full image is not loaded, and only for a page view or a
  // caller that states it has none.
  if (GetLowOffscreen().GetCount() > 0 && !image->IsLoadImage() &&
      (view || (info.renderFlags & QVRENDER_NO_PAGE_VIEW))) {
    UCVOffscreen *low = GetLowOffscreen().GetLowOffscrImage(0);
    // A result above 0 would enlarge the copy and show it coarse, so the full image is used then.
    if (low && GetScaleType(dstRes, low->GetResolution()) <= 0) src = low;
  }
  // A 2-bit layer can be drawn with just one of its two colours. The reduced copy of such a layer
  // is 16-bit gray, where the two can no longer be told apart, so the full image is taken. If both
  // flags are set, only the main colour is left out.
  if (GetBitCount() == 2) {
    if (info.renderFlags & QVRENDER_NO_MAIN_COLOR) {
      SetUseMainColor(0);
      src = image;
    } else if (info.renderFlags & QVRENDER_NO_SUB_COLOR) {
      SetUseSubColor(0);
      src = image;
    }
  }
  // Measured against the image chosen above, which may be the reduced copy with a lower resolution
  // than the layer.
  const double ratio = dstRes / src->GetResolution();
  const int bits = GetBitCount();
  // Smoothing is for output enlarged 2 to 7 times from 1 or 2 bits. A V4 text frame must also have
  // had both colours in use before one was switched off above.
  const int smoothable = ratio >= 2 && ratio <= 7 && (bits == 1 || bits == 2) && (info.renderFlags & QVRENDER_OUTPUT) &&
                         (kind != QVKIND_TEXT_FRAME_V4 || (colourUse.Main() == 1 && colourUse.Sub() == 1));
  RenderRoute(src, dst, info, smoothable);
}

// Smoothing also needs a nearly opaque layer, 255 or 256. The test reads the transparency here,
// after the output rules may have raised it to 256.
void QVBitmapLayer::RenderRoute(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothable) {
  RenderDispatch(src, dst, info, smoothable && GetTransparency() >= 255);
}

void QVBitmapLayer::RenderAnyScale(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothing) {
  // A depth without a case, such as 24 bits, draws nothing on this path. With smoothing, 1 and 2
  // bits share one method.
  switch (src->GetBitCount()) {
    case 1:
      smoothing ? RenderXXXFor2BitSP(src, dst, info) : RenderXXXFor1Bit(src, dst, info);
      break;
    case 2:
      smoothing ? RenderXXXFor2BitSP(src, dst, info) : RenderXXXFor2Bit(src, dst, info);
      break;
    case 8:
      RenderXXXFor8Bit(src, dst, info);
      break;
    case 16:
    case 32:
      RenderXXXFor32Bit(src, dst, info);
      break;
    default:
      break;
  }
}

// Chooses first by the destination's depth, then by the zoom step. 16 and 32 bits have the full
// set of steps, 1 and 2 bits have paths of their own, and 8 bits takes only 100 % and a quarter.
void QVBitmapLayer::RenderDispatch(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int smoothing) {
  const int dstBits = dst->GetBitCount(), srcBits = src->GetBitCount();
  const double ratio = dst->GetResolution() / src->GetResolution();
  // 0 is 100 %, -1 to -5 are reductions to 1/2 down to 1/32, and 1 to 3 are enlargements by 2, 4
  // and 8. Any other value takes the any-scale path for 16- and 32-bit destinations.
  const int step = GetScaleType(dst->GetResolution(), src->GetResolution());
  // Paths without block kernels take a several-block target one block at a time, on this thread.
  const auto alone = [&](auto &&path) {
    if (!info.batch) return path(info);
    // What is queued for these blocks is drawn first.
    info.batch->Run();
    qvForEachDestinationBlock(dst, info, [&](const _RENDERLAYERINFO &part) {
      // The part goes on without its batch, so the path draws at once and queues nothing behind
      // the run just made.
      _RENDERLAYERINFO one = part;
      one.batch = nullptr;
      path(one);
    });
  };
  const auto anyScale = [&] { alone([&](const _RENDERLAYERINFO &i) { RenderAnyScale(src, dst, i, smoothing); }); };
  switch (dstBits) {
    case 1:
      if (step == 0)
        Render100_To1bit(src, dst, info);
      else
        anyScale();
      return;
    case 2:
      if (step == 0) {
        switch (srcBits) {
          case 1:
            Render100For1Bit(src, dst, info);
            break;
          case 2:
            Render100For2Bit(src, dst, info);
            break;
          case 8:
            Render100For8Bit(src, dst, info);
            break;
          case 16:
          case 32:
            RenderXXXFor32Bit(src, dst, info);
            break;
          default:
            break;
        }
      } else if ((srcBits == 1 || srcBits == 2) && !smoothing && ratio > 1) {
        // Whole and odd enlargements alike come here for an unsmoothed 1- or 2-bit source;
        // reductions and other depths take the any-scale path.
        RenderXXXFor2BitTo2Bit(src, dst, info);
      } else {
        anyScale();
      }
      return;
    case 8:
      // Other steps leave an 8-bit destination untouched, and the quarter step draws only from a
      // 1-bit source, as RenderReduced checks.
      if (step == -2)
        Render025(src, dst, info);
      else if (step == 0)
        Render100_To8bit(src, dst, info);
      return;
    case 16:
    case 32:
      break;
    default:
      return;
  }
  switch (step) {
    case 0:
      Render100(src, dst, info);
      return;
    case -1:
    case -2:
    case -3:
    case -4:
    case -5:
      // The negative step becomes the divisor: step -3 gives 1 << 3 = 8, one destination pixel for
      // 8 by 8 source pixels.
      RenderReduced(src, dst, info, 1 << -step);
      return;
    case 1:
    case 2:
    case 3:
      if (smoothing)
        alone([&](const _RENDERLAYERINFO &i) { RenderXXXFor2BitSP(src, dst, i); });
      else
        RenderX00(src, dst, info, 1 << step);
      return;
    default:
      anyScale();
      return;
  }
}

// A plainer road than Render: the layer's full image is the source, never a reduced copy, nothing
// is smoothed, and only 16- and 32-bit destinations are drawn.
void QVBitmapLayer::LayerRender(UCVOffscreen *dst, QVPageView *, const _RENDERLAYERINFO &given) {
  if (!dst || !IsVisibility()) return;
  QVLockLayerSettings settings(this, 0, 0, 0);
  _RENDERLAYERINFO info = given;
  const uint32_t kind = GetLayerType();
  if (!ClipArea(info, dst->GetResolution())) return;
  if (info.renderFlags & QVRENDER_OUTPUT) {
    if (const QVOutputDetails *details = OutputDetails(info.renderFlags)) {
      const bool colour = details->m_colorMode == 2;
      // Codes 1 and 2 colourise in light blue or black; another code leaves the colours as they
      // stand.
      const auto pick = [&](uint32_t code) {
        if (code == 1 || code == 2) {
          Colorize(1);
          SetColours(*this, code == 1 ? kLightBlue : kBlackColour);
        }
      };
      // For output the layer is drawn opaque in every mode, unlike in Render, where mode and tone
      // decide. Outside mode 2 it also starts from black on white.
      SetTransparency(256);
      if (!colour) SetColours(*this, kBlackColour);
      const uint32_t printability = GetPrintability();
      if (printability == 2) {
        if (!details->m_draft) return;
        if (kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3) pick(details->m_draftColor);
        if (kind == QVKIND_TEMPLATE) {
          if (!details->m_template) return;
          pick(details->m_templateColor);
        }
      } else if (printability == 1) {
        if (!details->m_finish) return;
        pick(details->m_otherColor);
        // Sets black again, because pick may just have chosen light blue, which is meant for mode
        // 2 only on this branch.
        if (!colour) SetColours(*this, kBlackColour);
      }
    }
  }
  const int dstBits = dst->GetBitCount();
  UCVOffscreen *src = GetOffscreenImage();
  if (!src || (dstBits != 16 && dstBits != 32)) return;
  const int step = GetScaleType(dst->GetResolution(), GetResolution());
  if (step == 0) {
    Render100(src, dst, info);
  } else if (step >= 1 && step <= 3) {
    RenderX00(src, dst, info, 1 << step);
  } else {
    switch (GetBitCount()) {
      case 1:
        RenderXXXFor1Bit(src, dst, info);
        break;
      case 2:
        RenderXXXFor2Bit(src, dst, info);
        break;
      case 8:
        RenderXXXFor8Bit(src, dst, info);
        break;
      case 16:
      case 32:
        RenderXXXFor32Bit(src, dst, info);
        break;
      default:
        break;
    }
  }
}

// ---- the per-zoom loops --------------------------------------------------------------------------------

void QVBitmapLayer::Render100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const int dstBits = dst->GetBitCount(), srcBits = src->GetBitCount();
  const bool rgb = dstBits == 32;
  // A 32-bit destination takes the RGB kernels and a 16-bit one the gray kernels; there are none
  // here for other depths.
  if (!rgb && dstBits != 16) return;
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  // Taken once for the whole render. The closure below holds a copy, so later changes to the layer
  // do not reach its opacity, clipping flag, blend mode or colours.
  const KernelInputs in(*this, src, dst, info);
  const auto kernel = [=, this](const KernelCall &c) {
    const RECT *r = &c.r;
    unsigned char *d = c.d;
    const unsigned char *s = c.s;
    switch (srcBits) {
      case 1:
        rgb ? RenderRGB100_1bit(in.opacity, r, d, s, in.ds, in.ss, in.colours[0], in.flag)
            : RenderGRAY100_1bit(in.opacity, r, d, s, in.ds, in.ss, in.colours[0], in.flag);
        break;
      case 2:
        rgb ? RenderRGB100_2bit(in.opacity, r, d, s, in.ds, in.ss, in.colours[0], in.colours[1], in.flag)
            : RenderGRAY100_2bit(in.opacity, r, d, s, in.ds, in.ss, in.colours[0], in.colours[1], in.flag);
        break;
      case 8:
        // The bound kernel is present just when a batch is. The layer itself is called only on the
        // other branch, which runs before this method returns.
        if (in.eight)
          (*in.eight)(rgb, 1, in.opacity, r, d, s, in.ds, in.ss, in.colours[0], 0, in.flag);
        else
          Call8BitCaller(rgb, 1, in.opacity, r, d, s, in.ds, in.ss, in.colours[0], in.flag);
        break;
      case 16:
        rgb ? RenderRGB100_16bit(in.opacity, r, d, s, in.ds, in.ss, in.colours, in.flag)
            : RenderGRAY100_16bit(in.opacity, r, d, s, in.ds, in.ss, in.colours, in.flag);
        break;
      case 24:
        rgb ? RenderRGB100_24bit(in.opacity, r, d, s, in.ds, in.ss, in.flag)
            : RenderGRAY100_24bit(in.opacity, r, d, s, in.ds, in.ss, in.flag);
        break;
      case 32:
        rgb ? RenderRGB100_32bit(in.opacity, r, d, s, in.ds, in.ss, nullptr, in.flag, in.blend)
            : RenderGRAY100_32bit(in.opacity, r, d, s, in.ds, in.ss, in.flag);
        break;
      default:
        break;
    }
  };
  BlockCalls calls(src, dst, info.batch, kernel);
  qvForEachDestinationBlock(dst, info, [&](const _RENDERLAYERINFO &part) {
    UCRect area = part.targetRect;
    // Target and source have the same scale, so the offset is all that parts them: with off.x =
    // 10, target column 100 reads source column 90, and the lambda adds the 10 again for the
    // piece's destination.
    area.OffsetRect(-off.x, -off.y);
    calls.AddBlock(
        area, part.targetRect,
        [&](const UCRect &p, UCRect &, POINT &at, int &) {
          at = POINT{p.left + off.x, p.top + off.y};
          return true;
        });
  });
}

void QVBitmapLayer::Render050(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderReduced(src, dst, info, 2);
}
void QVBitmapLayer::Render025(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderReduced(src, dst, info, 4);
}
void QVBitmapLayer::Render012_5(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderReduced(src, dst, info, 8);
}
void QVBitmapLayer::Render006_25(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderReduced(src, dst, info, 16);
}
void QVBitmapLayer::Render003_125(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  RenderReduced(src, dst, info, 32);
}

namespace {

// The reduction kernels of one step, by source kind.
struct ReducedKernels {
  // The half-size kernels give the types for all five steps. A kernel with another signature would
  // not fit its field, so a misplaced depth in the table mostly fails to compile.
  decltype(&RenderRGB050_1bit) rgb1, gray1;
  decltype(&RenderRGB050_2bit) rgb2, gray2;
  decltype(&RenderRGB050_16bit) rgb16;
  decltype(&RenderGRAY050_16bit) gray16;
  decltype(&RenderRGB050_24bit) rgb24, gray24;
  decltype(&RenderRGB050_32bit) rgb32;
  decltype(&RenderGRAY050_32bit) gray32;
};

const ReducedKernels &KernelsFor(int k) {
  static const ReducedKernels table[5] = {
      {RenderRGB050_1bit, RenderGRAY050_1bit, RenderRGB050_2bit, RenderGRAY050_2bit, RenderRGB050_16bit,
       RenderGRAY050_16bit, RenderRGB050_24bit, RenderGRAY050_24bit, RenderRGB050_32bit, RenderGRAY050_32bit},
      {RenderRGB025_1bit, RenderGRAY025_1bit, RenderRGB025_2bit, RenderGRAY025_2bit, RenderRGB025_16bit,
       RenderGRAY025_16bit, RenderRGB025_24bit, RenderGRAY025_24bit, RenderRGB025_32bit, RenderGRAY025_32bit},
      {RenderRGB012_5_1bit, RenderGRAY012_5_1bit, RenderRGB012_5_2bit, RenderGRAY012_5_2bit, RenderRGB012_5_16bit,
       RenderGRAY012_5_16bit, RenderRGB012_5_24bit, RenderGRAY012_5_24bit, RenderRGB012_5_32bit,
       RenderGRAY012_5_32bit},
      {RenderRGB006_25_1bit, RenderGRAY006_25_1bit, RenderRGB006_25_2bit, RenderGRAY006_25_2bit,
       RenderRGB006_25_16bit, RenderGRAY006_25_16bit, RenderRGB006_25_24bit, RenderGRAY006_25_24bit,
       RenderRGB006_25_32bit, RenderGRAY006_25_32bit},
      {RenderRGB003_125_1bit, RenderGRAY003_125_1bit, RenderRGB003_125_2bit, RenderGRAY003_125_2bit,
       RenderRGB003_125_16bit, RenderGRAY003_125_16bit, RenderRGB003_125_24bit, RenderGRAY003_125_24bit,
       RenderRGB003_125_32bit, RenderGRAY003_125_32bit},
  };
  // Finds the row by doubling: k = 2 gives 0, 8 gives 2 and 32 gives 4. k must be a power of two
  // from 2 to 32, since a larger one would run past the table.
  int i = 0;
  while ((2 << i) < k) ++i;
  return table[i];
}

}  // namespace

void QVBitmapLayer::RenderReduced(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int k) {
  const int dstBits = dst->GetBitCount(), srcBits = src->GetBitCount();
  const bool rgb = dstBits == 32, gray = dstBits == 16;
  // The one 8-bit destination handled here is a 1-bit source at a quarter; any other ends at the
  // next line without drawing.
  const bool toByte = dstBits == 8 && k == 4 && srcBits == 1;
  if (!rgb && !gray && !toByte) return;
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  int shift = 0;
  while ((1 << shift) < k) ++shift;
  // The shift rounds a negative offset down, as -3 >> 1 is -2, so the layer keeps its step across
  // zero. Offsets finer than one reduced pixel are dropped.
  const UCPoint dp0(off.x >> shift, off.y >> shift);
  const KernelInputs in(*this, src, dst, info);
  const ReducedKernels &kernels = KernelsFor(k);
  // A main colour without its top byte erases at quarter size (only code sets one).
  const bool erase = k == 4 && srcBits == 1 && (GetMainColor() >> 24) == 0;
  const auto kernel = [=, this](const KernelCall &c) {
    const RECT *r = &c.r;
    unsigned char *dp = c.d;
    const unsigned char *s = c.s;
    if (toByte) {
      erase ? Erase8Bit025_1bit(in.opacity, r, dp, s, in.ds, in.ss)
            : Render8Bit025_1bit(in.opacity, r, dp, s, in.ds, in.ss);
      return;
    }
    switch (srcBits) {
      case 1:
        // Erasing exists for the 32-bit destination and, above, for the 8-bit one; a gray
        // destination draws with its usual kernel.
        if (rgb && erase)
          EraseRGB025_1bit(in.opacity, r, dp, s, in.ds, in.ss);
        else
          (rgb ? kernels.rgb1 : kernels.gray1)(in.opacity, r, dp, s, in.ds, in.ss, in.colours[0], in.flag);
        break;
      case 2:
        (rgb ? kernels.rgb2 : kernels.gray2)(in.opacity, r, dp, s, in.ds, in.ss, in.colours[0], in.colours[1], in.flag);
        break;
      case 8:
        if (in.eight) {
          (*in.eight)(rgb, k, in.opacity, r, dp, s, in.ds, in.ss, in.colours[0], 0, in.flag);
          break;
        }
        Call8BitCaller(rgb, k, in.opacity, r, dp, s, in.ds, in.ss, in.colours[0], in.flag);
        break;
      case 16:
        rgb ? kernels.rgb16(in.opacity, r, dp, s, in.ds, in.ss, in.colours, in.flag)
            : kernels.gray16(in.opacity, r, dp, s, in.ds, in.ss, in.colours, in.flag);
        break;
      case 24:
        (rgb ? kernels.rgb24 : kernels.gray24)(in.opacity, r, dp, s, in.ds, in.ss, in.flag);
        break;
      case 32:
        rgb ? kernels.rgb32(in.opacity, r, dp, s, in.ds, in.ss, in.flag, in.blend)
            : kernels.gray32(in.opacity, r, dp, s, in.ds, in.ss, in.flag);
        break;
      default:
        break;
    }
  };
  BlockCalls calls(src, dst, info.batch, kernel);
  qvForEachDestinationBlock(dst, info, [&](const _RENDERLAYERINFO &part) {
    const UCRect &t = part.targetRect;
    // Works in whole reduced pixels, so the area starts on a multiple of k. With k = 4 and dp0.x =
    // 5, target column 105 gives source column 400, and the lambda leads back by 400 / 4 + 5 =
    // 105.
    const UCRect area((t.left - dp0.x) * k, (t.top - dp0.y) * k, (t.right - dp0.x) * k, (t.bottom - dp0.y) * k);
    calls.AddBlock(
        area, part.targetRect,
        [&](const UCRect &p, UCRect &, POINT &at, int &) {
          at = POINT{p.left / k + dp0.x, p.top / k + dp0.y};
          return true;
        });
  });
}

void QVBitmapLayer::RenderX00(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, int z) {
  const int dstBits = dst->GetBitCount(), srcBits = src->GetBitCount();
  const bool rgb = dstBits == 32;
  if (!rgb && dstBits != 16) return;
  // Still in source pixels; it is multiplied by z wherever it meets destination coordinates.
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const KernelInputs in(*this, src, dst, info);
  const auto kernel = [=, this](const KernelCall &c) {
    const RECT *rr = &c.r;
    unsigned char *d = c.d;
    const unsigned char *s = c.s;
    const int left = c.sourceLeft;
    switch (srcBits) {
      case 1:
        rgb ? RenderRGBX00_1bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], z, left, in.flag)
            : RenderGRAYX00_1bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], z, left, in.flag);
        break;
      case 2:
        rgb ? RenderRGBX00_2bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], in.colours[1], z, left, in.flag)
            : RenderGRAYX00_2bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], in.colours[1], z, left, in.flag);
        break;
      case 8:
        if (in.eight)
          (*in.eight)(rgb, 0, in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], z, in.flag);
        else
          rgb ? RenderRGBX00_8bitCaller(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], z, in.flag)
              : RenderGRAYX00_8bitCaller(in.opacity, rr, d, s, in.ds, in.ss, in.colours[0], z, in.flag);
        break;
      case 16:
        rgb ? RenderRGBX00_16bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours, z, in.flag)
            : RenderGRAYX00_16bit(in.opacity, rr, d, s, in.ds, in.ss, in.colours, z, in.flag);
        break;
      case 24:
        rgb ? RenderRGBX00_24bit(in.opacity, rr, d, s, in.ds, in.ss, z, in.flag)
            : RenderGRAYX00_24bit(in.opacity, rr, d, s, in.ds, in.ss, z, in.flag);
        break;
      case 32:
        rgb ? RenderRGBX00_32bit(in.opacity, rr, d, s, in.ds, in.ss, z, in.flag, in.blend)
            : RenderGRAYX00_32bit(in.opacity, rr, d, s, in.ds, in.ss, z, in.flag);
        break;
      default:
        break;
    }
  };
  BlockCalls calls(src, dst, info.batch, kernel);
  qvForEachDestinationBlock(dst, info, [&](const _RENDERLAYERINFO &part) {
    const UCRect &t = part.targetRect;
    // Rounded outwards, so a source pixel only partly inside the target is read too. With z = 4
    // and no offset, target columns 5 to 9 read source columns 1 to 3.
    const UCRect area(FloorDiv(t.left - z * off.x, z), FloorDiv(t.top - z * off.y, z),
                      FloorDiv(t.right + z - 1 - z * off.x, z), FloorDiv(t.bottom + z - 1 - z * off.y, z));
    calls.AddBlock(
        area, part.targetRect,
        [&](const UCRect &p, UCRect &r, POINT &at, int &sourceLeft) {
          // The enlarged piece may reach past the target, so it is cut: source columns 1 to 3 at z
          // = 4 cover 4 to 12, of which 5 to 9 remain. Without the cut the kernel would write
          // outside its destination block.
          r = UCRect(z * (p.left + off.x), z * (p.top + off.y), z * (p.right + off.x), z * (p.bottom + off.y));
          if (!r.IntersectRect(&t)) return false;
          at = POINT{r.left, r.top};
          // The uncut start of the piece. The destination may now begin inside an enlarged pixel,
          // which its own left edge does not show.
          sourceLeft = p.left;
          return true;
        });
  });
}

// ---- the 8-bit callers ---------------------------------------------------------------------------------

#define QV_RGB_CALLER(zoom)                                                                                    \
  void QVBitmapLayer::RenderRGB##zoom##_8bitCaller(int32_t o, const RECT *r, unsigned char *d,                 \
                                                   const unsigned char *s, int32_t ds, int32_t ss, uint32_t c, \
                                                   int32_t f) {                                               \
    _QVLRENDERPARAM param;                                                                                     \
    MakeRenderParam(&param);                                                                                   \
    param.color1 = c;                                                                                          \
    RenderRGB##zoom##_8bit(o, r, d, s, ds, ss, &param, f);                                                     \
  }                                                                                                            \
  void QVBitmapLayer::RenderGRAY##zoom##_8bitCaller(int32_t o, const RECT *r, unsigned char *d,                \
                                                    const unsigned char *s, int32_t ds, int32_t ss, uint32_t c, \
                                                    int32_t f) {                                              \
    RenderGRAY##zoom##_8bit(o, r, d, s, ds, ss, c, f);                                                         \
  }
// Each use makes an RGB and a gray method for one zoom. The RGB one builds its parameters anew on
// every call, so it follows the layer's present settings, then puts the colour given in place of
// color1; the gray one passes the colour straight on.
QV_RGB_CALLER(100)
QV_RGB_CALLER(050)
QV_RGB_CALLER(025)
QV_RGB_CALLER(012_5)
QV_RGB_CALLER(006_25)
QV_RGB_CALLER(003_125)
#undef QV_RGB_CALLER

void QVBitmapLayer::Call8BitCaller(bool rgb, int k, int32_t o, const RECT *r, unsigned char *d, const unsigned char *s,
                                   int32_t ds, int32_t ss, uint32_t c, int32_t f) {
  using Caller = void (QVBitmapLayer::*)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t,
                                         int32_t, uint32_t, int32_t);
  static constexpr Caller kRgb[6] = {
      &QVBitmapLayer::RenderRGB100_8bitCaller,    &QVBitmapLayer::RenderRGB050_8bitCaller,
      &QVBitmapLayer::RenderRGB025_8bitCaller,    &QVBitmapLayer::RenderRGB012_5_8bitCaller,
      &QVBitmapLayer::RenderRGB006_25_8bitCaller, &QVBitmapLayer::RenderRGB003_125_8bitCaller};
  static constexpr Caller kGray[6] = {
      &QVBitmapLayer::RenderGRAY100_8bitCaller,    &QVBitmapLayer::RenderGRAY050_8bitCaller,
      &QVBitmapLayer::RenderGRAY025_8bitCaller,    &QVBitmapLayer::RenderGRAY012_5_8bitCaller,
      &QVBitmapLayer::RenderGRAY006_25_8bitCaller, &QVBitmapLayer::RenderGRAY003_125_8bitCaller};
  // Must match the order of the two tables above: 1 is the 100 % entry and 16 the fifth. Any
  // factor not named takes the last entry, 1/32.
  const int i = k == 1 ? 0 : k == 2 ? 1 : k == 4 ? 2 : k == 8 ? 3 : k == 16 ? 4 : 5;
  (this->*(rgb ? kRgb : kGray)[i])(o, r, d, s, ds, ss, c, f);
}

void QVBitmapLayer::RenderRGBX00_8bitCaller(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s,
                                            int32_t ds, int32_t ss, uint32_t c, int32_t zoom, int32_t f) {
  _QVLRENDERPARAM param;
  MakeRenderParam(&param);
  // MakeRenderParam has put the transparency into the colour's top byte. The kernel is to see the
  // render's own colour word instead, whose top byte tells whether the main colour is in use.
  param.color1 = c;
  RenderRGBX00_8bit(o, r, d, s, ds, ss, &param, zoom, f);
}

void QVBitmapLayer::RenderGRAYX00_8bitCaller(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s,
                                             int32_t ds, int32_t ss, uint32_t c, int32_t zoom, int32_t f) {
  RenderGRAYX00_8bit(o, r, d, s, ds, ss, c, zoom, f);
}

// ---- reduced copies ------------------------------------------------------------------------------------

// One copy at the page's lowest resolution, drawn through this class's own road: 8 bits for 1- and 8-bit
// layers (the coverage a black render leaves), 16 for 2- and 16-bit layers (gray, so that the layer's
// colours still apply when the copy is shown), else 32. Without a copy the full image is read instead, so
// a failure ends quietly.
void QVBitmapLayer::CreateMipmap() {
  QVLayerOffscreen &levels = GetLowOffscreen();
  // The old copy goes first, so each early return and each failure below leaves the layer without
  // a copy rather than with an outdated one.
  levels.Destroy();
  UCVOffscreen *image = GetOffscreenImage();
  const QVPageInfo *page = GetPageInfo();
  if (!image || !image->IsLoadImage() || !page) return;
  const double s = GetResolution(), low = page->GetLowestResolution();
  // Only layers at one of the page's own three resolutions get a copy, and the next line leaves
  // out one that is already at the lowest.
  if (s != page->GetBaseResolution() && s != page->GetLowResolution() && s != page->GetLowerResolution()) return;
  if (std::fabs(s - low) < 1e-8) return;
  const int bits = GetBitCount();
  const int levelBits = (bits == 1 || bits == 8) ? 8 : (bits == 2 || bits == 16) ? 16 : 32;
  UCVOffscreen *drawn = nullptr, *level = nullptr;
  try {
    // An 8-bit copy is first drawn in 16 bits, because the 8-bit destination lacks most zoom
    // steps; the coverage is picked out of it further down.
    drawn = UCVOffscreen::CreateOffscreen(levelBits == 8 ? 16 : levelBits);
    // Sized by the image it reduces: a damaged header may claim another size.
    drawn->Create(ucGetVirtualMemory(), static_cast<int>(image->GetWidth() * low / s),
                  static_cast<int>(image->GetHeight() * low / s), low);
    {
      // The block around this object ends it as soon as the drawing is done, before the copy is
      // converted and stored.
      QVLockLayerSettings settings(this, 0, 0, 0);
      // The copy must show the image itself, not the layer's state of the moment, so it is drawn
      // opaque, visible, unclipped and with both colours in use.
      SetTransparency(256);
      SetVisibility(1);
      SetBlendMode(0);
      SetUseMainColor(1);
      SetUseSubColor(1);
      ClearRenderClipArea();
      if (levelBits < 32) {
        Colorize(0);
        SetColours(*this, kBlackColour);
      }
      _RENDERLAYERINFO info;
      // An origin equal to the layer's offset makes RenderOffset zero, so the copy begins at the
      // image's top left corner.
      info.origin = GetOffset();
      // Only where the image holds blocks: a damaged header may claim a vast, empty image.
      const int64_t below = static_cast<int64_t>(std::floor(s / low)), above = static_cast<int64_t>(std::ceil(s / low));
      const int64_t side = UCVOffscreen::kBlockSize;
      auto holdsBlocks = [&](const UCRect &b) {
        // The range errs on the wide side: the lower ratio for the near edge, the higher one for
        // the far edge, and a block more on each side. At a ratio of 2.5 these are 2 and 3. The
        // 64-bit products and the limits keep the indexes inside int.
        const int c0 = static_cast<int>(std::max<int64_t>(0, b.left * below / side - 1));
        const int r0 = static_cast<int>(std::max<int64_t>(0, b.top * below / side - 1));
        const int c1 = static_cast<int>(std::min<int64_t>(image->GetWidth() / side + 1, b.right * above / side + 1));
        const int r1 = static_cast<int>(std::min<int64_t>(image->GetHeight() / side + 1, b.bottom * above / side + 1));
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c)
            if (image->IsCreatedBlockByIndex(c, r)) return true;
        return false;
      };
      UCBlockGetter blocks(drawn, drawn->GetRect(), 1);
      UCRect block;
      while (blocks.GetNextBlock(block)) {
        if (!holdsBlocks(block)) continue;
        info.targetRect = block;
        // Named with its class, so a derived layer's own Render is not called. The image is
        // loaded, as tested above, so this render reads it and not a reduced copy.
        QVBitmapLayer::Render(drawn, nullptr, info);
      }
    }
    if (levelBits == 8) {
      level = UCVOffscreen::CreateOffscreen(8);
      level->Create(ucGetVirtualMemory(), drawn->GetWidth(), drawn->GetHeight(), low);
      {
        // The locks end before the drawn copy is freed.
        UCVOffscreenAutoLock dstLock(level, 1), srcLock(drawn, 0);
        UCBlockGetter blocks(drawn, drawn->GetRect(), 1);
        UCRect block;
        while (blocks.GetNextBlock(block)) {
          // A block that was not drawn is passed over, so the 8-bit copy holds no block for it
          // either.
          if (!drawn->GetBlockExist(block.left, block.top)) continue;
          drawn->MoveCursor(block.left, block.top);
          level->MoveCursor(block.left, block.top);
          const unsigned char *from = drawn->GetCurrentAddress();
          unsigned char *to = level->GetCurrentAddress();
          if (!from || !to) continue;
          // Takes the first byte of each 2-byte pixel, the coverage. Each image advances by its
          // own row length, since the blocks of the two depths have rows of different size.
          for (int y = 0; y < block.Height(); ++y, from += drawn->GetBlockRowBytes(), to += level->GetBlockRowBytes())
            for (int x = 0; x < block.Width(); ++x) to[x] = from[2 * x];
        }
      }
      UCVOffscreen::DeleteOffscreen(drawn);
      drawn = nullptr;
    } else {
      level = drawn;
      // Ownership has moved to level; with drawn still set, a failure in the next step would free
      // the same image twice.
      drawn = nullptr;
    }
    levels.SetLowOffscreenImage(level);
  } catch (const UCException &) {
    UCVOffscreen::DeleteOffscreen(drawn);
    UCVOffscreen::DeleteOffscreen(level);
  }
}

// ---- the frame outline on the display bitmap ------------------------------------------------------------

void QVBitmapLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  if (!bitmap || !view || view->GetViewMode() != 0) return;
  // An opaque layer has transparency 256, which shifted by 24 would leave the 32-bit word as 0;
  // the limit of 255 gives it a full top byte.
  const uint32_t a = static_cast<uint32_t>(std::min(GetTransparency(), 255)) << 24;
  const QVMain *main = QVMain::GetMain();
  const uint32_t kind = GetLayerType();
  const int selected = IsSelected();
  uint32_t colour;
  if (kind == QVKIND_FRAME_FOLDER) {
    // A frame folder is outlined only while the view shows frame areas and is not working on this
    // very layer. An ordinary folder also needs bit 0 of its extra data type.
    if (!view->IsShowFrameArea() || view->GetCurrentLayer() == this) return;
    colour = selected ? 0xFFu : (main ? main->m_frameColor & 0xFFFFFF : 0u);
  } else if (kind == QVKIND_FOLDER) {
    if (!view->IsShowLayerFrameArea() || view->GetCurrentLayer() == this || !(GetExtraDataType() & 0x1)) return;
    colour = selected ? 0xFFu : (main ? main->m_3DFrameColor & 0xFFFFFF : 0u);
  } else {
    if (m_frameArea.IsRectEmpty()) return;
    colour = selected ? 0xFFu : 0xFF0000u;
  }
  colour |= a;
  UCRect outline = GetRenderClipArea();
  if (!m_frameArea.IsRectEmpty()) {
    // The frame area is stored in the layer's coordinates and the clip area in the page's, so it
    // is converted before the two are intersected.
    const UCRect frame = LayerToPage(m_frameArea);
    if (outline.IsRectEmpty())
      outline = frame;
    else
      outline.IntersectRect(&frame);
  }
  if (outline.IsRectEmpty()) return;
  if (const QVPageInfo *page = GetPageInfo()) {
    UCRect clamped = outline;
    clamped.IntersectRect(UCRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel()));
    // An outline wholly off the page keeps its unclamped rectangle instead of vanishing.
    if (!clamped.IsRectEmpty()) outline = clamped;
  }
  // The corners are converted one by one and joined by segments, so the outline follows the view
  // even where the page is not upright in the window.
  UCPoint c[4];
  view->PageToWindowPoint(c[0], outline.left, outline.top);
  view->PageToWindowPoint(c[1], outline.right, outline.top);
  view->PageToWindowPoint(c[2], outline.right, outline.bottom);
  view->PageToWindowPoint(c[3], outline.left, outline.bottom);
  const int size = selected ? 2 : 1, shift = selected ? 1 : 0;
  for (UCPoint &p : c) p.Offset(-shift, -shift);
  // The remainder joins the last corner to the first: for i = 3, (3 + 1) % 4 is 0.
  for (int i = 0; i < 4; ++i) bitmap->DrawSegment(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y, size, colour, 1);
}
