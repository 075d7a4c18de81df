#include "core/layers/qvtombowlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/length/uclength.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TOMBOW, qvMakeLayer<QVTombowLayer>);

constexpr uint32_t kLightBlue = 0xFFFFFFC0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHighlightRed = 0xFF0000FFu;

double Mm(const UCLength &l) { return l.GetAs(2); }
int MmToPixel(double mm, double resolution) { return UCLength(mm, 2).GetAsPixel(resolution); }

// Page-local geometry of one page in millimetres.
struct Geometry {
  double W, H, TW, TH, D, G, L, R, T, B, C, V, S;
  double EW, EH, OX, OY;
  bool spread, gap, rightPage;

  explicit Geometry(const QVPageInfo &page) {
    spread = page.GetStructure() != 1;
    merge = page.IsTombowMerge() != 0;
    gap = spread && merge;
    W = Mm(page.GetWidth()) / (spread ? 2 : 1);
    H = Mm(page.GetHeight());
    TW = Mm(page.GetTombowWidth());
    TH = Mm(page.GetTombowHeight());
    D = Mm(page.GetTombowDitch());
    G = page.IsTombowMerge() ? Mm(page.GetTombowMerge()) : 0;
    L = page.IsTombowMerge() ? W - TW - G : (W - TW) / 2;
    R = L + TW;
    T = (H - TH) / 2;
    B = H - T;
    C = L + TW / 2;
    V = H / 2;
    S = page.IsTombowMerge() ? TW + 2 * G : W;
    EW = Mm(page.GetEdgeWidth());
    EH = Mm(page.GetEdgeHeight());
    OX = Mm(page.GetEdgeOffsetX());
    OY = Mm(page.GetEdgeOffsetY());
    rightPage = page.IsRightPage() != 0;
  }
  // Centre of the finished box of the first page; the second page's lies S further right.
  double FrameCentre() const { return merge ? W - G - TW / 2 : W / 2; }
  bool merge;
};

struct Segment {
  double x1, y1, x2, y2;
};

enum MarkKind { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCentreTop, kCentreBottom, kCentreLeft, kCentreRight };

// One mark: its segments; for corner marks the first segment is the arm on the finished edge.
struct Mark {
  MarkKind kind;
  Segment seg[4];
  int count;
};

Mark MakeMark(const Geometry &g, MarkKind kind) {
  const double L = g.L, R = g.R, T = g.T, B = g.B, D = g.D, C = g.C, V = g.V;
  switch (kind) {
    case kTopLeft:
      return {kind,
              {{L - D, T, L - D - 5, T},
               {L - D, T - D, L - D - 5, T - D},
               {L, T - D, L, T - D - 10},
               {L - D, T - D, L - D, T - D - 10}},
              4};
    case kTopRight:
      return {kind,
              {{R + D, T, R + D + 5, T},
               {R + D, T - D, R + D + 5, T - D},
               {R, T - D, R, T - D - 10},
               {R + D, T - D, R + D, T - D - 10}},
              4};
    case kBottomLeft:
      return {kind,
              {{L - D, B, L - D - 5, B},
               {L - D, B + D, L - D - 5, B + D},
               {L, B + D, L, B + D + 10},
               {L - D, B + D, L - D, B + D + 10}},
              4};
    case kBottomRight:
      return {kind,
              {{R + D, B, R + D + 5, B},
               {R + D, B + D, R + D + 5, B + D},
               {R, B + D, R, B + D + 10},
               {R + D, B + D, R + D, B + D + 10}},
              4};
    case kCentreTop:
      return {kind, {{C, T - D - 10, C, T - D}, {C - 10, T - D - 5, C + 10, T - D - 5}}, 2};
    case kCentreBottom:
      return {kind, {{C, B + D, C, B + D + 10}, {C - 10, B + D + 5, C + 10, B + D + 5}}, 2};
    case kCentreLeft:
      return {kind, {{L - D - 10, V, L - D, V}, {L - D - 5, V - 10, L - D - 5, V + 10}}, 2};
    case kCentreRight:
    default:
      return {kind, {{R + D, V, R + D + 10, V}, {R + D + 5, V - 10, R + D + 5, V + 10}}, 2};
  }
}

// The corner marks of a spread with the spine gap that face the other page.
bool FacesOtherPage(const Geometry &g, int page, MarkKind kind) {
  if (!g.gap) return false;
  return page == 0 ? (kind == kTopRight || kind == kBottomRight) : (kind == kTopLeft || kind == kBottomLeft);
}

// The pages the pages argument selects: [first, end).
void PageRange(const Geometry &g, int pages, int &first, int &end) {
  first = pages == QVTOMBOW_SECOND_PAGE ? 1 : 0;
  end = (g.spread && pages != QVTOMBOW_FIRST_PAGE) ? 2 : 1;
}

// Writes one code into a rectangle of an 8-bit code image.
void FillCode(UCVOffscreen *code, UCRect rect, unsigned char value) {
  rect &= code->GetRect();
  if (rect.IsRectEmpty()) return;
  UCVOffscreenAutoLock lock(code, 1);
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right;) {
      int count = 0;
      unsigned char *p = code->GetSpan(x, y, count);
      count = std::min(count, int(rect.right) - x);
      if (count <= 0) break;
      if (p) std::fill(p, p + count, value);
      x += count;
    }
}

uint32_t Gray(uint32_t c) {
  const uint32_t g = ((c & 0xFF) + 4 * ((c >> 8) & 0xFF) + 2 * ((c >> 16) & 0xFF)) / 7;
  return 0xFF000000u + g * 0x010101u;
}

// The drawing-mode blend of a colour over a 32-bit pixel (bytes blue, green, red, alpha).
void BlendOver(unsigned char *p, uint32_t colour) {
  const int ac = int(colour >> 24);
  const int a = p[3];
  const int xc[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
  if (a == 0) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(ac == 255 ? xc[i] : 255 - (255 - xc[i]) * ac / 255);
    p[3] = static_cast<unsigned char>(ac);
    return;
  }
  const int k = ac == 255 ? 255 - a : (255 - a) * ac / 255;
  for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(std::max(0, p[i] - (255 - xc[i]) * k / 255));
  p[3] = static_cast<unsigned char>(ac == 255 ? 255 : 255 - (255 - ac) * (255 - a) / 255);
}

// The codes of one row of a code image from left to right into row; false when all are 0.
template <int Bits>
bool DecodeCodes(UCVOffscreen *code, int left, int right, int y, unsigned char *row) {
  bool any = false;
  for (int x = left; x < right;) {
    int count = 0;
    const unsigned char *p = code->GetSpan(x, y, count);
    count = std::min(count, right - x);
    if (count <= 0) break;
    unsigned char *out = row + (x - left);
    if (!p) {
      std::memset(out, 0, size_t(count));
    } else if constexpr (Bits == 8) {
      std::memcpy(out, p, size_t(count));
      any = any || std::find_if(out, out + count, [](unsigned char v) { return v != 0; }) != out + count;
    } else {
      // Four pixels a byte, the first in the top bits; empty bytes are the common case.
      for (int i = 0; i < count;) {
        const int at = x + i;
        const unsigned char b = p[at / 4 - x / 4];
        const int n = std::min(4 - (at & 3), count - i);
        if (!b) {
          std::memset(out + i, 0, size_t(n));
        } else {
          for (int k = 0; k < n; ++k) out[i + k] = static_cast<unsigned char>((b >> (6 - 2 * ((at & 3) + k))) & 3);
          any = true;
        }
        i += n;
      }
    }
    x += count;
  }
  return any;
}

}  // namespace

// ---- shared by the page overlays --------------------------------------------------------------------

const QVPageInfo &qvOverlayPage(const QVLayer &layer) {
  static const QVPageInfo fallback;
  const QVPageInfo *page = layer.GetPageInfo();
  return page ? *page : fallback;
}

const QVOutputDetails *qvOverlayDetails(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & 1) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

void qvOverlayOutputColours(QVLayer &layer, const QVOutputDetails &details, uint32_t colourCode, int gray1) {
  if (details.m_colorMode == 2) {
    if (colourCode != 1 && colourCode != 2) return;
    const uint32_t c = colourCode == 1 ? kLightBlue : kBlack;
    layer.SetMainColor(c);
    layer.SetSubColor(c);
    layer.SetTransparency(256);
  } else if (details.m_colorMode == 1 && gray1) {
    layer.SetMainColor(Gray(layer.GetMainColor()));
    layer.SetSubColor(Gray(layer.GetSubColor()));
  } else {
    layer.SetMainColor(kBlack);
    layer.SetSubColor(kBlack);
    layer.SetTransparency(256);
  }
}

uint32_t qvOverlayColour(const QVLayer &layer, int sub) {
  const uint32_t alpha = uint32_t(std::clamp(layer.GetTransparency(), 0, 255));
  return (alpha << 24) | ((sub ? layer.GetSubColor() : layer.GetMainColor()) & 0xFFFFFFu);
}

UCPoint qvPageToView(QVPageView *view, int x, int y) {
  UCPoint out;
  view->PageToWindowPoint(out, x, y);
  return out;
}

UCPointD qvPageToViewD(QVPageView *view, double x, double y) {
  UCPointD out;
  view->PageToWindowPointD(out, x, y);
  return out;
}

int qvIsTransformedView(QVPageView *view) { return view->IsRotate() || view->GetReverseH() || view->GetReverseV(); }

int qvLineMeetsRect(const UCPointD &a, const UCPointD &b, const UCRect &rect) {
  if (a.x == b.x) return rect.left <= a.x && a.x <= rect.right;
  const double s = (b.y - a.y) / (b.x - a.x);
  const double c = a.y - s * a.x;
  auto inY = [&](double y) {
    const int v = ulDouble2Int(y);
    return rect.top <= v && v <= rect.bottom;
  };
  auto inX = [&](double x) {
    const int v = ulDouble2Int(x);
    return rect.left <= v && v <= rect.right;
  };
  if (inY(c + s * rect.left)) return 1;
  if (s != 0 && inX((rect.top - c) / s)) return 1;
  if (inY(c + s * rect.right)) return 1;
  return s != 0 && inX((rect.bottom - c) / s);
}

void qvPaintCodes(UCVOffscreen *destination, UCVOffscreen *code, const UCRect &area, const QVOverlayPaint &paint) {
  const UCRect rect = area & code->GetRect() & destination->GetRect();
  if (rect.IsRectEmpty()) return;
  const int bits = code->GetBitCount();
  if (bits != 2 && bits != 8) return;
  const bool raw32 = destination->GetBitCount() == 32;
  // Codes above 3 (a foreign image) paint nothing.
  const uint32_t colours[4] = {0, paint.colour1, paint.colour2, paint.colour3};
  const bool uses[4] = {false, paint.use1 != 0, paint.use2 != 0, paint.use3 != 0};
  auto colourOf = [&](int v, uint32_t &c) {
    if (v > 3 || !uses[v]) return false;
    c = colours[v];
    return true;
  };
  auto blend = [&](unsigned char *p, uint32_t l) {
    const int o = std::min(255, int(l >> 24) * paint.opacity / 256);
    const int ch[3] = {int((l >> 16) & 0xFF), int((l >> 8) & 0xFF), int(l & 0xFF)};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((ch[i] * o + p[i] * (255 - o)) / 255);
    p[3] = static_cast<unsigned char>((o * 255 + p[3] * (255 - o)) / 255);
  };
  UCVOffscreenAutoLock readLock(code, 0);
  UCVOffscreenAutoLock writeLock(destination, 1);
  constexpr int kBlock = UCVOffscreen::kBlockSize;
  unsigned char row[kBlock];
  // Tile by tile, so that each image's cursor stays in one block for the tile's rows.
  for (int ty = rect.top; ty < rect.bottom; ty = (ty | (kBlock - 1)) + 1) {
    const int bottom = std::min(int(rect.bottom), (ty | (kBlock - 1)) + 1);
    for (int tx = rect.left; tx < rect.right; tx = (tx | (kBlock - 1)) + 1) {
      const int right = std::min(int(rect.right), (tx | (kBlock - 1)) + 1);
      for (int y = ty; y < bottom; ++y) {
        const bool any = bits == 8 ? DecodeCodes<8>(code, tx, right, y, row) : DecodeCodes<2>(code, tx, right, y, row);
        if (!any) continue;
        if (raw32) {
          int count = 0;
          unsigned char *d = destination->GetSpan(tx, y, count);
          if (!d) continue;
          count = std::min(count, right - tx);
          for (int i = 0; i < count; ++i) {
            uint32_t c = 0;
            if (!row[i] || !colourOf(row[i], c)) continue;
            unsigned char *p = d + 4 * i;
            if (paint.segmentBlend) {
              BlendOver(p, c);
            } else if (paint.blend) {
              blend(p, c);
            } else {
              p[0] = static_cast<unsigned char>(c >> 16);
              p[1] = static_cast<unsigned char>(c >> 8);
              p[2] = static_cast<unsigned char>(c);
              p[3] = static_cast<unsigned char>(c >> 24);
            }
          }
          continue;
        }
        for (int x = tx; x < right; ++x) {
          uint32_t c = 0;
          if (!row[x - tx] || !colourOf(row[x - tx], c)) continue;
          destination->MoveCursor(x, y);
          if (!destination->GetCurrentAddress()) continue;
          if (paint.segmentBlend && destination->GetBitCount() == 2) {
            if (destination->Get8BitMask() != 0) continue;
          } else if (paint.blend || paint.segmentBlend) {
            const uint32_t d = destination->Get32BitColor();
            unsigned char px[4] = {static_cast<unsigned char>(d >> 16), static_cast<unsigned char>(d >> 8),
                                   static_cast<unsigned char>(d), static_cast<unsigned char>(d >> 24)};
            if (paint.segmentBlend)
              BlendOver(px, c);
            else
              blend(px, c);
            c = uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16 | uint32_t(px[3]) << 24;
          }
          destination->Set32BitColor(c);
        }
      }
    }
  }
}

UCVOffscreen *qvAttachCodeImage(QVLayer &layer, UCVOffscreen *destination, int bitCount) {
  layer.QVLayer::Destroy();
  UCVOffscreen *code = UCVOffscreen::CreateOffscreen(bitCount);
  try {
    code->Create(ucGetVirtualMemory(), destination->GetWidth(), destination->GetHeight(), destination->GetResolution());
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(code);
    throw;
  }
  layer.SetOffscreenImage(code);
  return code;
}

// ---- the layer ------------------------------------------------------------------------------------

QVTombowLayer::QVTombowLayer() {
  SetLayerType(QVKIND_TOMBOW);
  m_category = QVCATEGORY_TEMPLATE;
  SetDrawable(0);
  SetVisibility(1);
  SetPrintability(0);
  Colorize(1);
  SetModifiable(0);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 1;
  SetCommonLayer(1);
}

void QVTombowLayer::Create(UCString name) {
  SetLayerType(QVKIND_TOMBOW);
  const double resolution = qvOverlayPage(*this).GetBaseResolution();
  SetResolution(resolution);
  SetName(name.GetStr());
  SetOffset(UCLength(0, 2, resolution), UCLength(0, 2, resolution));
}

void QVTombowLayer::InternalRender(UCVOffscreen *destination, int tombow, int edge, int fill, int finishOnly,
                                   int pages) {
  UCVOffscreen *code = qvAttachCodeImage(*this, destination, 8);
  QVLockLayerSettings lock(this, 0, 0, 0);
  if (fill == 1) FillOutside(code, finishOnly);
  if (tombow == 1) DrawTombow(code, pages);
  if (edge == 1) DrawEdge(code, pages);
}

void QVTombowLayer::FillOutside(UCVOffscreen *code, int finishOnly) {
  const QVPageInfo &page = qvOverlayPage(*this);
  const double res = code->GetResolution();
  const int TWp = page.GetTombowWidth().GetAsPixel(res);
  const int THp = page.GetTombowHeight().GetAsPixel(res);
  const int Dp = finishOnly == 1 ? 0 : page.GetTombowDitch().GetAsPixel(res);
  const int Wi = code->GetWidth(), Hi = code->GetHeight();
  const int h = THp + 2 * Dp;
  const int top = (Hi - h) / 2;
  UCRect first, second;
  if (page.GetStructure() == 1) {
    const int w = TWp + 2 * Dp;
    first = UCRect((Wi - w) / 2, top, (Wi - w) / 2 + w, top + h);
  } else {
    const int half = Wi / 2;
    int l1, l2;
    if (page.IsTombowMerge()) {
      const int Gp = page.GetTombowMerge().GetAsPixel(res);
      l1 = half - Gp - TWp;
      l2 = half + Gp;
    } else {
      const int o = (half - TWp) / 2;
      l1 = o;
      l2 = half + o;
    }
    first = UCRect(l1 - Dp, top, l1 + TWp + Dp, top + h);
    second = UCRect(l2 - Dp, top, l2 + TWp + Dp, top + h);
  }
  UCRect kept = first;
  if (!second.IsRectEmpty()) kept.UnionRect(&first, &second);
  FillCode(code, UCRect(0, 0, kept.left, Hi), QVTOMBOW_CODE_OUTSIDE);
  FillCode(code, UCRect(kept.right, 0, Wi, Hi), QVTOMBOW_CODE_OUTSIDE);
  FillCode(code, UCRect(kept.left, 0, kept.right, kept.top), QVTOMBOW_CODE_OUTSIDE);
  FillCode(code, UCRect(kept.left, kept.bottom, kept.right, Hi), QVTOMBOW_CODE_OUTSIDE);
  if (!second.IsRectEmpty() && first.right < second.left)
    FillCode(code, UCRect(first.right, kept.top, second.left, kept.bottom), QVTOMBOW_CODE_OUTSIDE);
}

void QVTombowLayer::DrawTombow(UCVOffscreen *code, int pages) {
  const Geometry g(qvOverlayPage(*this));
  const double layerRes = GetResolution();
  if (layerRes <= 0) return;
  const double f = code->GetResolution() / layerRes;
  const int shift = MmToPixel(g.S, layerRes);
  int first, end;
  PageRange(g, pages, first, end);
  for (int page = first; page < end; ++page) {
    const int dx = page == 1 ? shift : 0;
    auto px = [&](double mm, int add) { return static_cast<int>(f * (MmToPixel(mm, layerRes) + add)); };
    auto draw = [&](const Segment &s) {
      code->DrawSegment(px(s.x1, dx), px(s.y1, 0), px(s.x2, dx), px(s.y2, 0), 1, 0x2000000u, 0, 0);
    };
    for (MarkKind k : {kTopLeft, kTopRight, kBottomLeft, kBottomRight}) {
      const Mark m = MakeMark(g, k);
      for (int i = FacesOtherPage(g, page, k) ? 1 : 0; i < m.count; ++i) draw(m.seg[i]);
    }
    std::vector<MarkKind> centres = {kCentreTop, kCentreBottom};
    if (page == 0 || pages != QVTOMBOW_BOTH_PAGES) centres.push_back(kCentreLeft);
    if (page == 1 || !(pages == QVTOMBOW_BOTH_PAGES && g.spread)) centres.push_back(kCentreRight);
    for (MarkKind k : centres) {
      const Mark m = MakeMark(g, k);
      for (int i = 0; i < m.count; ++i) draw(m.seg[i]);
    }
  }
}

void QVTombowLayer::DrawEdge(UCVOffscreen *code, int pages) {
  const Geometry g(qvOverlayPage(*this));
  const double res = code->GetResolution();
  const double top = (g.H - g.EH) / 2 + g.OY, bottom = (g.H + g.EH) / 2 + g.OY;
  int first, end;
  PageRange(g, pages, first, end);
  for (int page = first; page < end; ++page) {
    double left, right;
    if (page == 0) {
      const double x = g.rightPage ? -g.OX : g.OX;
      left = g.FrameCentre() - g.EW / 2 + x;
      right = g.FrameCentre() + g.EW / 2 + x;
    } else {
      const double cs = g.merge ? g.G + g.TW / 2 : g.W / 2;
      left = g.W + cs - g.EW / 2 - g.OX;
      right = g.W + cs + g.EW / 2 - g.OX;
    }
    const int l = MmToPixel(left, res), r = MmToPixel(right, res), t = MmToPixel(top, res), b = MmToPixel(bottom, res);
    code->DrawSegment(l, t, r, t, 1, 0x3000000u, 0, 0);
    code->DrawSegment(r, t, r, b, 1, 0x3000000u, 0, 0);
    code->DrawSegment(r, b, l, b, 1, 0x3000000u, 0, 0);
    code->DrawSegment(l, b, l, t, 1, 0x3000000u, 0, 0);
  }
}

int QVTombowLayer::CanRender(UCVOffscreen *destination, const _RENDERLAYERINFO &info, int screenOnly) {
  if (!destination) return 0;
  const QVOutputDetails *details = nullptr;
  if (info.renderFlags == 0 || screenOnly) {
    if (!GetTransparency() || !IsVisibility()) return 0;
  } else {
    details = qvOverlayDetails(info.renderFlags);
    if (!(info.renderFlags & (QVRENDER_PRINT | QVRENDER_OUTPUT)) &&
        !(details && details->m_paper == 1 && (details->m_tombow == 1 || details->m_edge == 1)))
      return 0;
  }
  UCVOffscreen *code = GetOffscreenImage();
  if (!code || code->GetBitCount() != 8 || code->GetResolution() != destination->GetResolution()) return 0;
  if (details) qvOverlayOutputColours(*this, *details, details->m_tombowColor, 1);
  return 1;
}

void QVTombowLayer::Render(UCVOffscreen *destination, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!CanRender(destination, info, 0)) return;
  QVOverlayPaint paint;
  paint.colour2 = paint.colour3 = GetMainColor();
  paint.use2 = paint.use3 = 1;
  paint.colour1 = 0xFFFFFFFFu;
  paint.use1 = info.suppressOutside != 1;
  qvPaintCodes(destination, GetOffscreenImage(), info.targetRect, paint);
}

void QVTombowLayer::RenderEdge(UCVOffscreen *destination, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!CanRender(destination, info, 1)) return;
  QVOverlayPaint paint;
  paint.colour3 = GetMainColor();
  paint.use3 = 1;
  paint.segmentBlend = 1;
  qvPaintCodes(destination, GetOffscreenImage(), info.targetRect, paint);
}

// ---- on the screen --------------------------------------------------------------------------------

void QVTombowLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  if (!bitmap || !view) return;
  QVLockLayerSettings lock(this, 0, 0, 0);
  if (const int mode = view->GetViewMode()) {
    const QVOutputDetails *details = qvOverlayDetails(uint32_t(mode));
    if (!details || details->m_paper != 1 || (details->m_tombow != 1 && details->m_edge != 1)) return;
    qvOverlayOutputColours(*this, *details, details->m_tombowColor, 0);
    if (details->m_tombow == 1) DrawTombow(bitmap, view, update);
    if (details->m_edge == 1) DrawEdge(bitmap, view, update);
    return;
  }
  DrawPageEdge(bitmap, view, update);
  if (!IsVisibility()) return;
  DrawTombow(bitmap, view, update);
  DrawEdge(bitmap, view, update);
}

void QVTombowLayer::DrawTombowLine(QVBitmap *bitmap, QVPageView *view, uint32_t colour, double x1, double y1, double x2,
                                   double y2, int shift) {
  const double res = GetResolution();
  const UCPoint a = qvPageToView(view, MmToPixel(x1, res) + shift, MmToPixel(y1, res));
  const UCPoint b = qvPageToView(view, MmToPixel(x2, res) + shift, MmToPixel(y2, res));
  bitmap->DrawSegment(a.x, a.y, b.x, b.y, 1, colour, 1);
}

void QVTombowLayer::DrawTombow(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  const Geometry g(qvOverlayPage(*this));
  const double res = GetResolution();
  const uint32_t colour = qvOverlayColour(*this, 0);
  const uint32_t half = (((colour >> 24) / 2) << 24) | (colour & 0xFFFFFFu);
  const int shift = MmToPixel(g.S, res);
  const bool transformed = qvIsTransformedView(view) != 0;
  for (int page = 0; page < (g.spread ? 2 : 1); ++page) {
    const int dx = page == 1 ? shift : 0;
    std::vector<MarkKind> kinds = {kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCentreTop, kCentreBottom};
    if (!g.spread || page == 0) kinds.push_back(kCentreLeft);
    if (!g.spread || page == 1) kinds.push_back(kCentreRight);
    for (MarkKind k : kinds) {
      const Mark m = MakeMark(g, k);
      if (transformed) {
        for (int i = 0; i < m.count; ++i)
          DrawTombowLine(bitmap, view, colour, m.seg[i].x1, m.seg[i].y1, m.seg[i].x2, m.seg[i].y2, dx);
        continue;
      }
      UCPoint p[8];
      UCRect bounds(MmToPixel(m.seg[0].x1, res) + dx, MmToPixel(m.seg[0].y1, res), 0, 0);
      bounds.right = bounds.left;
      bounds.bottom = bounds.top;
      for (int i = 0; i < m.count; ++i) {
        p[2 * i] = UCPoint(MmToPixel(m.seg[i].x1, res) + dx, MmToPixel(m.seg[i].y1, res));
        p[2 * i + 1] = UCPoint(MmToPixel(m.seg[i].x2, res) + dx, MmToPixel(m.seg[i].y2, res));
        for (int j = 0; j < 2; ++j) {
          bounds.left = std::min(bounds.left, p[2 * i + j].x);
          bounds.top = std::min(bounds.top, p[2 * i + j].y);
          bounds.right = std::max(bounds.right, p[2 * i + j].x);
          bounds.bottom = std::max(bounds.bottom, p[2 * i + j].y);
        }
      }
      // The bounds hold their far sides: a one-pixel mark still meets the update.
      ++bounds.right;
      ++bounds.bottom;
      UCRect inView;
      view->PageToWindowBounds(inView, bounds);
      if (!inView.IsIntersectRect(&update)) continue;
      const uint32_t c = g.gap && FacesOtherPage(g, page, k) ? half : colour;
      for (int i = 0; i < m.count; ++i) {
        const UCPoint a = qvPageToView(view, p[2 * i].x, p[2 * i].y);
        const UCPoint b = qvPageToView(view, p[2 * i + 1].x, p[2 * i + 1].y);
        bitmap->DrawSegment(a.x, a.y, b.x, b.y, 1, c, 1);
      }
    }
  }
}

void QVTombowLayer::DrawEdge(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  const Geometry g(qvOverlayPage(*this));
  const double res = GetResolution();
  const uint32_t colour = qvOverlayColour(*this, 0);
  const int shift = MmToPixel(g.S, res);
  const int ox = MmToPixel(g.OX, res), oy = MmToPixel(g.OY, res);
  const int top = MmToPixel((g.H - g.EH) / 2, res) + oy, bottom = MmToPixel((g.H + g.EH) / 2, res) + oy;
  for (int page = 0; page < (g.spread ? 2 : 1); ++page) {
    int left = MmToPixel(g.FrameCentre() - g.EW / 2, res), right = MmToPixel(g.FrameCentre() + g.EW / 2, res);
    const int move = page == 1 ? shift - ox : (g.rightPage ? -ox : ox);
    left += move;
    right += move;
    const UCPoint c[4] = {qvPageToView(view, left, top), qvPageToView(view, right, top),
                          qvPageToView(view, right, bottom), qvPageToView(view, left, bottom)};
    for (int i = 0; i < 4; ++i) bitmap->DrawSegment(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y, 1, colour, 1);
  }
}

void QVTombowLayer::DrawPageEdge(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  const QVPageInfo &page = qvOverlayPage(*this);
  const double res = GetResolution();
  const double scale = view->GetScale();
  const double d = scale > 0 ? 1 / scale : 1;
  const double Wp = page.GetWidth().GetAsPixel(res), Hp = page.GetHeight().GetAsPixel(res);
  const uint32_t flags = GetHighlightFlags();
  const bool target = view->GetTargetLayer() != nullptr;
  const uint32_t colour = qvOverlayColour(*this, 0);
  struct Style {
    int size, shift;
    uint32_t colour;
  };
  const Style normal{1, 0, colour}, highlight{5, -3, kHighlightRed};
  auto toView = [&](double x, double y) {
    const UCPointD v = qvPageToViewD(view, x, y);
    return UCPoint(static_cast<int>(v.x), static_cast<int>(v.y));
  };
  auto outline = [&](const UCPoint *pts, int count, const Style &s) {
    for (int i = 0; i < count; ++i) {
      const UCPoint &a = pts[i], &b = pts[(i + 1) % count];
      bitmap->DrawSegment(a.x + s.shift, a.y + s.shift, b.x + s.shift, b.y + s.shift, s.size, s.colour, 1);
    }
  };
  const UCPoint tl = toView(0 - d, 0 - d), tr = toView(Wp, 0 - d), br = toView(Wp, Hp), bl = toView(0 - d, Hp);
  const Style &targetStyle = (flags & 0x10) ? highlight : normal;
  if (page.GetStructure() == 1) {
    const UCPoint all[4] = {tl, tr, br, bl};
    outline(all, 4, target ? targetStyle : (flags & 0x10) ? highlight : normal);
  } else {
    const double spine = UCLength(page.GetWidth().GetAs(2) / 2, 2).GetAsPixelD(res);
    const UCPoint st = toView(spine, 0 - d), sb = toView(spine, Hp);
    const UCPoint left[4] = {tl, st, sb, bl};
    const UCPoint right[4] = {st, tr, br, sb};
    outline(left, 4, target ? targetStyle : flags == 0x11 ? highlight : normal);
    outline(right, 4, target ? targetStyle : flags == 0x12 ? highlight : normal);
  }
  if (target && (view->IsShowLayerFrameArea() == 1 || (flags & 0x10))) {
    QVLayer *layer = view->GetTargetLayer();
    const UCRect area = layer->LayerToPage(layer->GetFrameArea());
    const UCPoint f[4] = {qvPageToView(view, area.left, area.top), qvPageToView(view, area.right, area.top),
                          qvPageToView(view, area.right, area.bottom), qvPageToView(view, area.left, area.bottom)};
    outline(f, 4, targetStyle);
  }
}
