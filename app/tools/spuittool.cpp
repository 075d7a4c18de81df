/*
 * Reads the colour or tone under a page point and puts it in the application's colour slots. The
 * mouse handlers call PickColor, which chooses a source (the target's reference layer, the
 * rendered page, the layer stack or the current layer) and has SampleImage average a square of its
 * pixels. The result is reduced to what the layer's bit depth can hold, then goes either to
 * m_target or to a slot chosen by the current layer's kind. With no target the pick follows press
 * and drag; with one it waits for release. m_pickedTone carries a tone hit from PickColor to
 * Announce, which runs on release after the last pick.
 */
#include "app/tools/spuittool.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/tools/selectcolor.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvlengthrange.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvrender.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"

namespace {

enum { kBlack = 0, kWhite = 1, kClear = 2 };
enum { kDrawSlot = 0, kSubSlot = 1, kClearSlot = 2, kToneSlot = 3 };

// Built on the first call and shared, so the default, the correction and the preference reading
// all use the same limits.
const QVLengthRange &roundRange() {
  static const QVLengthRange range(600, 2, 1.0, 0.0, 0.2);
  return range;
}

// Gives null when the view, its handler or the page is absent, so callers need just one test.
QVPageDocument *pageOf(CPageView *view) {
  CPageDocHandler *h = view ? view->GetDocHandler() : nullptr;
  return h ? h->GetPageDocument() : nullptr;
}

CAppColorSet *slots() {
  CBaseApp *app = GetApp();
  return app ? app->GetColorSlots() : nullptr;
}

// The kinds the pick reads from the current layer.
bool pickable(uint32_t k) {
  switch (k) {
    case 1: case 5: case 0x101: case 0x8001: case 0x100001: case 0x200001: case 0x1000001: case 0x20000001:
    case 0x201: case 0x80001: return true;
    default: return false;
  }
}

// alpha must lie in 0 to 255, as a larger value would lose its high bits in the shift. The callers
// cap it with std::min first.
uint32_t withAlpha(uint32_t rgb, int alpha) { return (static_cast<uint32_t>(alpha) << 24) | (rgb & 0xFFFFFFu); }

// The class of a 32-bit colour, as a 2-bit pixel would hold it.
int classOf(uint32_t c) {
  const unsigned char b = UCVOffscreen::ULCOLORREFtoBYTE2(c);
  return b == UCVOffscreen::cbBlack2Bit ? kBlack : b == UCVOffscreen::cbWhite2Bit ? kWhite : kClear;
}

}  // namespace

// ---- the parameter block

CSpuitToolParam::CSpuitToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("SPUI"))) {
  roundRange().GetPrefUnitLengthDef(round, 600);
}

void CSpuitToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  PANEVIEWSTATE s;
  s.kind = ToolFourCC("SPIT");
  panes.Add(s);
}

int CSpuitToolParam::GetPaneInfo(PANEINFO &info, int index) {
  // Clearing comes before the index test, so a refused index still leaves info zeroed.
  std::memset(&info, 0, sizeof info);
  if (index != 0) return 0;
  info.kind = ToolFourCC("SPIT");
  info.style = 3;
  return 1;
}

// Brings fields back into range and returns non-zero if one had to change. A referType of 7
// becomes 2 and -1 becomes 0; a flag of 5 becomes 1, so any odd value counts as on.
int CSpuitToolParam::CorrectWrongValue() {
  int n = 0;
  const int32_t type = std::clamp(referType, 0, 2);
  if (type != referType) n = 1;
  referType = type;
  for (int32_t *flag : {&useRound, &getTone, &getColor})
    if (*flag != 0 && *flag != 1) {
      *flag = 1;
      n = 1;
    }
  n |= roundRange().CorrectWrongValue(round, 0);
  return n;
}

void CSpuitToolParam::ReadValues(UCPreferenceFile &file) {
  try {
    // A missing or too large type falls back to 1, whereas the clamp in CorrectWrongValue would
    // turn a large one into 2. A negative value passes here and is clamped to 0 below.
    if (!file.GetPreferenceFile("ColorPickReferType", referType) || referType > 2) referType = 1;
    if (!file.GetPreferenceFile("ColorPickUseRound", useRound)) useRound = 0;
    ReadLengthInRange(file, "ColorPickRound", round, roundRange());
    if (!file.GetPreferenceFile("ColorPickGetTone", getTone)) getTone = 0;
    if (!file.GetPreferenceFile("ColorPickGetColor", getColor)) getColor = 0;
  } catch (...) {
  }
  // Runs after a swallowed exception too, since the fields may then be a mix of values read and
  // values held before.
  CorrectWrongValue();
}

void CSpuitToolParam::WriteValues(UCPreferenceFile &file) {
  try {
    file.SetPreferenceFile("ColorPickReferType", referType);
    file.SetPreferenceFile("ColorPickUseRound", useRound);
    WriteLength(file, "ColorPickRound", UCLength(round.GetAs(2), 2, 600));
    file.SetPreferenceFile("ColorPickGetTone", getTone);
    file.SetPreferenceFile("ColorPickGetColor", getColor);
  } catch (...) {
  }
}

// ---- sampling

SPUITSAMPLE CSpuitTool::SampleImage(UCVOffscreen *image, QVLayer *layer, int x, int y, int r) {
  // x, y and r are in the image's own pixels, and the square read is 2r + 1 on a side. A null
  // layer means full strength and plain black and white; a given layer adds its transparency and,
  // if colourised, its two colours.
  SPUITSAMPLE s;
  s.colour = UCVOffscreen::ccrTransmit32Bit;
  if (!image) return s;
  const bool colourise = layer && layer->IsColorize();
  const uint32_t black = colourise ? layer->GetMainColor() : UCVOffscreen::ccrBlack32Bit;
  const uint32_t white = colourise ? layer->GetSubColor() : UCVOffscreen::ccrWhite32Bit;
  // Strength in 256ths: 256 leaves the opacity as it is and 128 halves it. The results are capped
  // at 255 because a fully covered square can come to 256.
  const int scale = layer ? std::clamp(layer->GetTransparency(0), 0, 256) : 256;
  const int bits = image->GetBitCount(), w = image->GetWidth(), h = image->GetHeight();
  // The cast widens the product before it is multiplied, so a large radius does not overflow int
  // here.
  const int64_t area = static_cast<int64_t>(2 * r + 1) * (2 * r + 1);
  // Held until the function returns, so it covers every cursor read below.
  UCVOffscreenAutoLock lock(image, 0);
  // Each visited pixel, or nothing where no block holds data.
  const auto each = [&](auto &&f) {
    for (int py = y - r; py <= y + r; ++py)
      for (int px = x - r; px <= x + r; ++px) {
        // The bounds test must come before MoveCursor. Pixels off the image or in an empty block
        // are still reported, as not present, so that they can count as transparent.
        bool present = px >= 0 && py >= 0 && px < w && py < h;
        if (present) {
          image->MoveCursor(px, py);
          present = image->GetCurrentAddress() != nullptr;
        }
        f(present);
      }
  };
  if (bits <= 2) {
    int64_t nb = 0, nw = 0, nt = 0;
    each([&](bool present) {
      int k = kClear;
      if (present) {
        if (bits == 1)
          k = image->Get1BitColor() == UCVOffscreen::cbNotTransmit1Bit ? kBlack : kClear;
        else {
          const unsigned char v = image->Get2BitColor();
          k = v == UCVOffscreen::cbBlack2Bit ? kBlack : v == UCVOffscreen::cbWhite2Bit ? kWhite : kClear;
        }
      }
      (k == kBlack ? nb : k == kWhite ? nw : nt) += 1;
    });
    // Clear wins only with more than half the pixels, and black wins a tie with white. For 3
    // black, 2 white and 4 clear at full strength the class is black, the opacity 5 * 256 / 9 =
    // 142, and a channel running from 0 to 255 becomes 2 * 255 / 5 = 102.
    s.klass = nb + nw < nt ? kClear : nb < nw ? kWhite : kBlack;
    s.opacity = static_cast<int>(std::min<int64_t>(255, (nb + nw) * scale / (nb + nw + nt)));
    // An opacity above zero proves that nb + nw is not zero, which the division below needs.
    // Otherwise the colour stays transparent.
    if (s.opacity > 0) {
      uint32_t c = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int64_t v = (nb * (black >> shift & 0xFF) + nw * (white >> shift & 0xFF)) / (nb + nw);
        c |= static_cast<uint32_t>(v) << shift;
      }
      s.colour = withAlpha(c, s.opacity);
    }
    return s;
  }
  if (bits == 8) {
    int64_t sum = 0;
    each([&](bool present) {
      if (present) sum += image->Get8BitColor();
    });
    // Absent pixels add nothing to sum but still count in area, so they thin the result: three
    // pixels of 200 in a 3 by 3 square give 600 * 256 / (9 * 256) = 66.
    s.opacity = static_cast<int>(std::min<int64_t>(255, sum * scale / (area * 256)));
    s.klass = image->IsMonoNotTrans(s.opacity) ? kBlack : kClear;
    s.colour = withAlpha(black, s.opacity);
    return s;
  }
  // Opacity is averaged over the whole square, but the colour channels only over pixels with some
  // alpha. Empty surroundings therefore lower the opacity without darkening the colour.
  int64_t alpha = 0, red = 0, green = 0, blue = 0, inked = 0;
  each([&](bool present) {
    if (!present) return;
    const uint32_t c = bits == 16 ? image->Get16BitColor() : image->Get32BitColor();
    const int a = static_cast<int>(c >> 24);
    alpha += a;
    if (!a) return;
    ++inked;
    red += c >> 16 & 0xFF;
    green += c >> 8 & 0xFF;
    blue += c & 0xFF;
  });
  s.opacity = static_cast<int>(std::min<int64_t>(255, alpha * scale / (area * 256)));
  if (s.opacity <= 0 || !inked) return s;
  uint32_t c = static_cast<uint32_t>(red / inked) << 16 | static_cast<uint32_t>(green / inked) << 8 |
               static_cast<uint32_t>(blue / inked);
  // A 16-bit pixel carries grey, read here from the red channel, which then blends the two layer
  // colours: 0 gives black and 255 gives white. With g = 51, a channel of 200 in black and 100 in
  // white becomes (51 * 100 + 204 * 200) / 255 = 180.
  if (bits == 16) {
    const uint32_t g = static_cast<uint32_t>(red / inked);
    c = 0;
    for (int shift = 0; shift < 24; shift += 8)
      c |= ((g * (white >> shift & 0xFF) + (255 - g) * (black >> shift & 0xFF)) / 255) << shift;
  }
  s.colour = withAlpha(c, s.opacity);
  s.klass = classOf(s.colour);
  return s;
}

// Tests the single pixel under the page point, with no radius. A tone layer answers for itself; a
// group is searched recursively from its last contained layer to its first, and the first hit is
// returned. Other kinds give null.
QVLayer *CSpuitTool::FindToneInk(CPageView *view, QVLayer *layer, int x, int y) {
  if (!view || !layer) return nullptr;
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_TONE) {
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (!image) return nullptr;
    const UCPoint p = layer->PageToLayer(UCPoint(x, y));
    // The point may fall outside the layer's image after conversion, so it is checked before the
    // cursor moves.
    if (p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return nullptr;
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(p.x, p.y);
    if (!image->GetCurrentAddress()) return nullptr;
    const bool ink = image->GetBitCount() == 1 ? image->Get1BitColor() != UCVOffscreen::cbTransmit1Bit
                                               : image->Get8BitColor() != 0;
    return ink ? layer : nullptr;
  }
  if (kind == QVKIND_GROUP || kind == QVKIND_FRAME_GROUP) {
    QVLayerPtrArray inner;
    layer->GetContainLayer(inner);
    for (int i = inner.GetSize() - 1; i >= 0; --i)
      if (QVLayer *found = FindToneInk(view, inner[i], x, y)) return found;
  }
  return nullptr;
}

// Draws just the part of the page around the point into render and returns that area, clipped to
// the page. An empty result means there was no page or the point lies too far outside it, and
// nothing was drawn.
UCRect CSpuitTool::RenderAround(CPageView *view, QVLayerArray *layers, int x, int y, QVRender &render, int useRound,
                                const UCLength &round) {
  QVPageDocument *page = pageOf(view);
  if (!page) return UCRect();
  const double dpi = page->GetBaseResolution();
  const int width = page->GetPageInfo()->GetWidthAsPixel(), height = page->GetPageInfo()->GetHeightAsPixel();
  render.Initialize(0);
  render.Create(width, height, dpi);
  // At least one pixel of margin is drawn even without rounding: a point at (10, 10) gives the
  // area from 9 up to, but not including, 12 on both axes.
  const int h = useRound ? std::max(1, round.GetAsPixel(dpi)) : 1;
  const UCRect area = UCRect(x - h, y - h, x + h + 1, y + h + 1) & UCRect(0, 0, width, height);
  if (area.IsRectEmpty()) return area;
  // The page's drawing layers only (category 1).
  QVLayerArray display(0);  // borrows the page's layers
  // display is declared outside this block because layers may point to it until the rendering loop
  // ends.
  if (!layers) {
    QVLayerArray *all = page->GetLayerArray();
    view->BuildDisplayLayerArray(display, *all, 0);
    // Going backwards keeps the indexes still to be visited valid after a deletion.
    for (int i = display.GetCount() - 1; i >= 0; --i)
      if (display.GetLayer(i)->GetLayerCategory() != 1) display.SimpleDelete(i, 0);
    // The current layer is carried over only if it survived the filter.
    if (QVLayer *current = all->GetCurrentLayer(); current && display.IsContainLayer(current))
      display.SetCurrentLayer(current, 1, 1);
    layers = &display;
  }
  QVRender::RENDER_INFO info;
  info.partial = 1;
  info.viewZoom = view->GetScaleValue();
  info.cacheScale = info.unitScale = 4096;
  render.LockBlockArea(area);
  // The destructor unlocks the area on each way out, including an exception from BlockRender.
  struct Unlock {
    QVRender &r;
    ~Unlock() { r.UnlockArea(); }
  } unlock{render};
  const int size = UCVOffscreen::kBlockSize;
  // Starts on a block boundary at or before the area and cuts each piece to it, so no BlockRender
  // call spans two blocks. If size were 256, a top of 300 would start at 256.
  for (int top = area.top / size * size; top < area.bottom; top += size)
    for (int left = area.left / size * size; left < area.right; left += size) {
      const UCRect piece = UCRect(left, top, left + size, top + size) & area;
      if (!piece.IsRectEmpty()) render.BlockRender(piece, UCPoint(0, 0), layers, info, view, 15);
    }
  return area;
}

// Samples the page as rendered rather than one layer's pixels. With scaled non-zero, x and y are
// first multiplied by the view's scale and truncated; otherwise they are used as page pixels.
SPUITSAMPLE CSpuitTool::PickDisplayColor(CPageView *view, int x, int y, int useRound, const UCLength &round,
                                         int scaled) {
  SPUITSAMPLE s;
  s.colour = UCVOffscreen::ccrTransmit32Bit;
  QVPageDocument *page = pageOf(view);
  if (!page) return s;
  if (scaled) {
    x = static_cast<int>(x * view->GetScale());
    y = static_cast<int>(y * view->GetScale());
  }
  QVRender render;
  if (RenderAround(view, nullptr, x, y, render, useRound, round).IsRectEmpty() || !render.m_pageCache) return s;
  const int r = useRound ? round.GetAsPixel(page->GetBaseResolution()) : 0;
  // The image is sampled before render goes out of scope. No layer is passed, so no further
  // transparency or layer colour is applied to the rendered result.
  return SampleImage(render.m_pageCache->GetThisOffscreen(), nullptr, x, y, r);
}

// ---- the tool

CSpuitTool::CSpuitTool() : CTool(ToolFourCC("SPUI"), 6030) {}

// Null when m_param is null or of another type; callers test for it.
CSpuitToolParam *CSpuitTool::Param() const { return dynamic_cast<CSpuitToolParam *>(m_param); }

// The length is converted at the resolution of the layer being read, so one setting covers the
// same distance on layers of different resolution.
int CSpuitTool::RadiusAt(double resolution) const {
  CSpuitToolParam *p = Param();
  return p && p->useRound ? p->round.GetAsPixel(resolution) : 0;
}

// Needs a current layer in every case. Its visibility and kind matter only when it may itself be
// the source, so an all-layer target, or a referType other than 0 without a target, skips that
// test.
int CSpuitTool::CanStart(CPageView *view) {
  QVPageDocument *page = pageOf(view);
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (!current) return 0;
  if (m_target && m_target->allLayer) return 1;
  CSpuitToolParam *p = Param();
  if (!m_target && p && p->referType != 0) return 1;
  return current->IsEssentialVisibility() && pickable(current->GetLayerType());
}

void CSpuitTool::PickColor(CPageView *view, int x, int y) {
  QVPageDocument *page = pageOf(view);
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (!current) return;
  // Depth starts as the current layer's and changes only for a target's reference layer. A colour
  // picked from the page or another layer is thus reduced to what the current layer holds.
  int depth = current->GetBitCount();
  const uint32_t kind = current->GetLayerType();
  // Cleared on each pick, or a drag that leaves a tone would still be announced as a tone.
  m_pickedTone = nullptr;
  SPUITSAMPLE s;
  s.colour = UCVOffscreen::ccrTransmit32Bit;
  CSpuitToolParam *p = Param();
  const int getTone = p && p->getTone;
  if (m_target) {
    if (QVLayer *ref = m_target->GetReferenceLayer()) {
      const UCPoint at = ref->PageToLayer(UCPoint(x, y));
      // A target reads exactly one pixel; the tool's radius and referType are not used.
      s = SampleImage(ref->GetOffscreenImage(), nullptr, at.x, at.y, 0);
      depth = ref->GetBitCount();
    }
  } else if (p && p->referType == 2) {
    s = PickDisplayColor(view, x, y, p->useRound, p->round, 0);
  } else if (p && p->referType == 1) {
    QVLayerArray *layers = page->GetLayerArray();
    // Walks from the last layer down and stops at the first tone hit or the first sample with some
    // opacity. The tone test comes first, so a tone is picked as a tone and not as a colour.
    for (int i = layers->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = layers->GetLayer(i);
      if (!l->IsVisibility() || !l->GetOffscreenImage()) continue;
      if (l->IsNormalFolderLayer() == 1 && l->IsOpen()) continue;
      if (getTone && FindToneInk(view, l, x, y)) {
        s.klass = kBlack;
        s.opacity = 255;
        s.colour = UCVOffscreen::ccrBlack32Bit;
        m_pickedTone = FindToneInk(view, l, x, y);
        break;
      }
      const UCPoint at = l->PageToLayer(UCPoint(x, y));
      s = SampleImage(l->GetOffscreenImage(), l, at.x, at.y, RadiusAt(l->GetResolution()));
      if (s.opacity > 0) break;
    }
  } else if (getTone && FindToneInk(view, current, x, y)) {
    s.klass = kBlack;
    s.opacity = 255;
    s.colour = UCVOffscreen::ccrBlack32Bit;
    m_pickedTone = current;
  } else {
    QVLayer *source = current;
    // A ruler layer is replaced as the source by the layer above its indent, if there is one.
    if (current->IsRulerInLayer() == 1)
      if (QVLayer *up = page->GetLayerArray()->GetUpperIndentLayer(current)) source = up;
    const UCPoint at = source->PageToLayer(UCPoint(x, y));
    // Passing null for the layer reads its raw pixels, without the transparency and colourising
    // applied in the stack search above.
    s = SampleImage(source->GetOffscreenImage(), nullptr, at.x, at.y, RadiusAt(source->GetResolution()));
  }
  // Turns brightness into density: red 90, green 60 and blue 30 average 60, so an opacity of 255
  // becomes 195. Only the 8-bit case below uses this opacity; s.colour is untouched.
  if (p && p->getColor) {
    const int light = ((s.colour >> 16 & 0xFF) + (s.colour >> 8 & 0xFF) + (s.colour & 0xFF)) / 3;
    s.opacity = s.opacity * (255 - light) / 255;
  }
  uint32_t colour = s.colour;
  // At depth 1 there is no white, so a white sample becomes black; at depth 2 it stays white.
  // Depth 8 keeps the opacity alone, and other depths take the sampled colour unchanged.
  if (depth == 1 || depth == 2)
    colour = s.klass == kClear                 ? UCVOffscreen::ccrTransmit32Bit
             : depth == 2 && s.klass == kWhite ? UCVOffscreen::ccrWhite32Bit
                                               : UCVOffscreen::ccrBlack32Bit;
  else if (depth == 8)
    colour = static_cast<uint32_t>(s.opacity) << 24;
  m_picked = colour;
  // A target receives the colour, transparent or not, and the colour slots are left alone.
  if (m_target) {
    m_target->AddColor(colour);
    return;
  }
  CAppColorSet *set = slots();
  if (!set) return;
  if (m_pickedTone) {
    set->SetCurrentSlot(kToneSlot);
    return;
  }
  const bool ink = (colour >> 24) > 0;
  const int slot = set->GetCurrentSlot();
  const bool keepsSlot = slot == kDrawSlot || slot == kSubSlot;
  // -1 means that the current slot stays.
  int want = -1;
  bool setsColour = ink;
  switch (kind) {
    // A transparent pick selects the clear slot. At 32 bits a draw or sub slot already in use is
    // kept; at lower depths white goes to sub and the rest to draw.
    case QVKIND_RASTER_V3:
      if (!ink)
        want = kClearSlot;
      else if (depth == 32)
        want = keepsSlot ? slot : kDrawSlot;
      else
        want = depth == 2 && s.klass == kWhite ? kSubSlot : kDrawSlot;
      break;
    case QVKIND_TONE: case QVKIND_MASK: case QVKIND_REVERSE: case QVKIND_SELECT_AREA: case QVKIND_ADJUSTMENT:
      want = ink ? kDrawSlot : kClearSlot;
      break;
    // A transparent pick does not lead to the clear slot here; it can change the slot, but no
    // colour is written.
    case QVKIND_VECTOR: case QVKIND_VECTOR_V4:
      if (depth < 32 && s.klass == kWhite)
        want = kSubSlot;
      else
        want = depth == 32 && keepsSlot ? slot : kDrawSlot;
      break;
    default:
      // Other kinds keep their slot.
      break;
  }
  if (want < 0 && !ink) return;
  if (want >= 0 && want != set->GetCurrentSlot()) set->SetCurrentSlot(want);
  if (setsColour) {
    // Reached when a kind from the default case picks ink while the clear slot is current. The
    // colour goes to the draw slot, which then becomes current.
    if (set->GetCurrentSlot() == kClearSlot) {
      set->SetColor(kDrawSlot, colour);
      set->SetCurrentSlot(kDrawSlot);
    } else {
      set->SetCurrentColor(colour);
    }
  }
  set->UpdateForCurrentLayer();
}

// Reports the finished pick: a plain colour is broadcast from the current slot, while a tone is
// recorded and its slot selected. A tone of type 6 does neither.
void CSpuitTool::Announce() {
  CAppColorSet *set = slots();
  if (!m_pickedTone) {
    if (set) ToolBroadcast(17, static_cast<intptr_t>(set->GetCurrentColor()), nullptr);
    return;
  }
  auto *tone = static_cast<QVToneLayer *>(m_pickedTone);
  if (tone->GetToneType() == 6) return;
  // The tone joins the user's tone records; the material library is told of the new item, then shows it.
  try {
    CItemLink records(ITEMLINK_TONE_RECORD, 1);
    if (records.AddTone(tone->GetTone())) {
      records.Save();
      // The new record is taken to be the last one. item comes from records, which is destroyed
      // when the try block ends, so both broadcasts are sent before that.
      CBrowseItem *item = records.GetAt(records.GetCount() - 1);
      ToolBroadcast(18, 0, item);
      ToolBroadcast(16, 0, item);
    }
  } catch (UCException &e) {
    // After the alert the tone slot is still selected, as it is when AddTone declines the tone.
    e.doAlert(ucwGetMainWnd());
  }
  if (set) set->SetCurrentSlot(kToneSlot);
}

void CSpuitTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (e.view) e.view->SetCapture(nullptr);
  // m_pressed is tested before the event goes on to CTool, so a press that arrives while one is
  // already held does not pick again.
  if (!m_pressed && !m_target) PickColor(e.view, e.page.x, e.page.y);
  CTool::OnLButtonDown(e);
}

void CSpuitTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_pressed && !m_target) PickColor(e.view, e.page.x, e.page.y);
  CTool::OnLButtonDrag(e);
}

void CSpuitTool::OnLButtonUp(const TOOL_EVENT &e) {
  ReleaseCapture(e.view);
  // With a target this is where the pick happens, and it must precede Announce.
  if (m_pressed && m_target) PickColor(e.view, e.page.x, e.page.y);
  if (m_pressed) Announce();
  CTool::OnLButtonUp(e);
}

// Picks directly, without Announce, so a double click by itself sends no broadcast.
void CSpuitTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (CanStart(e.view)) PickColor(e.view, e.page.x, e.page.y);
}

void CSpuitTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  CBaseApp *app = GetApp();
  const CAppPreference *p = app ? app->GetPreferences() : nullptr;
  int32_t type = 0, direction = 0;
  if (p) p->GetToolCursor(GetKindId(), type, direction);
  // A cursor type set in the preferences wins. Zero, or no preferences, leads to the tool's own
  // resource cursor, and CTool's cursor is used if that fails to load.
  if (type != 0) {
    cursor.SetStandardCursor(type);
    return;
  }
  cursor.LoadCursorA(qvResGetModuleHandle("qvwRes"), 133);
  if (cursor.IsValid())
    cursor.SetCursor(nullptr);
  else
    CTool::SetCursor(view, x, y, cursor);
}
