// Compositing a text layer's 1-bit text and edge bitmaps into tiled images and thumbnails.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulmath.h"

namespace {

// Paints a text layer's ink and outline, held as two 1-bit bitmaps, into images of several depths,
// small previews and 2-bit masks for hit tests. Render settles colours and opacity for one call
// and hands them to RenderWith, which maps each target pixel back to a box of bitmap pixels,
// counts the ink in it and passes the share as coverage to SetImagePixel. The searches enter at
// RenderWith, so Render's visibility test and output settings do not reach them. RenderThumbnail
// has a scaling loop of its own. Both loops hold the bitmaps locked through BitmapLock while they
// read.
constexpr uint32_t kSwap = 0x200, kInvert = 0x400, kInvertSwap = 0x800;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kLightBlue = 0xFFFFFFC0u;

// The weights 1, 4 and 2 add up to 7, so white stays 255 and black 0. The top byte of the colour
// plays no part.
int grayOf(uint32_t c) { return static_cast<int>(((c & 0xFF) + 4 * ((c >> 8) & 0xFF) + 2 * ((c >> 16) & 0xFF)) / 7); }

// Byte 0 is bits 16 to 23 and byte 2 the lowest eight, the order in which SetImagePixel stores
// them in 24- and 32-bit pixels.
int channel(uint32_t c, int byte) { return static_cast<int>((c >> (16 - 8 * byte)) & 0xFF); }

// Null means that no settings exist; Render then draws with the layer's own colours and opacity.
const QVOutputDetails *outputDetails(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

// Without a population count instruction in the target, a table beats the library's call.
constexpr auto kBitsSet = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(std::popcount(i));
  return t;
}();

// One row of a locked 1-bit bitmap, 0 bits ink; ink pixels counted over [x0, x1), a byte at a time.
int inkCount(const BYTE *row, int x0, int x1) {
  if (x0 >= x1) return 0;
  // With x0 = 3 and x1 = 13 the bytes are 0 and 1, head is 0x1F and tail 0xF8, so up to five
  // pixels count in each. x1 is exclusive, hence the last pixel at x1 - 1.
  const int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  // A byte's first pixel is its high bit.
  const unsigned head = 0xFFu >> (x0 & 7), tail = (0xFFu << (7 - ((x1 - 1) & 7))) & 0xFFu;
  // Inverting turns ink into set bits. The mask also cuts the inverted value to 0..255, without
  // which it would index far outside the table.
  const auto ink = [&](int b, unsigned mask) { return kBitsSet[~static_cast<unsigned>(row[b]) & mask]; };
  if (b0 == b1) return ink(b0, head & tail);
  int n = ink(b0, head) + ink(b1, tail);
  for (int b = b0 + 1; b < b1; ++b) n += 8 - kBitsSet[row[b]];
  return n;
}

// Blends a byte toward its target under the white-premultiplied form kept with an alpha.
int keptAlphaBlend(int stored, int alpha, int target, int t, bool full) {
  int g = stored;
  // Recovers the plain value before blending. Rounding, or a stored value darker than its alpha
  // allows, could push it below 0, hence the clamp. Alpha 0 stays out of the division, and 255
  // needs no conversion.
  if (alpha > 0 && alpha < 255) g = std::max(0, 255 - (255 - g) * 255 / alpha);
  g = full ? target : (target * t + g * (255 - t)) / 255;
  // Goes back to the stored form. Stored 155 with alpha 100 unpacks to 0, blends toward 255 at t =
  // 128 to 128, and is stored as 255 - 127 * 100 / 255 = 206.
  if (alpha >= 1 && alpha <= 254) g = 255 - (255 - g) * alpha / 255;
  return g;
}

// Keeps a bitmap locked for the object's lifetime. An invalid bitmap is accepted, as a layer may
// have no edge bitmap, but m_base is then null and Row must not be called. The bitmap has to stay
// valid until destruction, since the destructor tests it again before unlocking.
class BitmapLock {
 public:
  // The base and row length are taken once: each query asks the window system for the bitmap.
  explicit BitmapLock(const UCBitmap &b) : m_b(const_cast<UCBitmap &>(b)) {
    if (!m_b.IsValid()) return;
    m_b.Lock();
    m_base = m_b.GetBaseAddress();
    m_rowBytes = static_cast<size_t>(m_b.GetRowBytes());
  }
  ~BitmapLock() {
    if (m_b.IsValid()) m_b.Unlock();
  }
  BitmapLock(const BitmapLock &) = delete;
  BitmapLock &operator=(const BitmapLock &) = delete;
  const BYTE *Row(int y) const { return m_base + static_cast<size_t>(y) * m_rowBytes; }

 private:
  UCBitmap &m_b;
  const BYTE *m_base = nullptr;
  size_t m_rowBytes = 0;
};

// Needs at least one point. Right and bottom are exclusive, so the single point (5, 5) gives (5,
// 5, 6, 6) rather than an empty box, which SearchColorSub would reject.
UCRect polygonBox(const UCPoint *polygon, int count) {
  UCRect box(polygon[0].x, polygon[0].y, polygon[0].x + 1, polygon[0].y + 1);
  for (int i = 1; i < count; ++i) {
    box.left = std::min<LONG>(box.left, polygon[i].x), box.top = std::min<LONG>(box.top, polygon[i].y);
    box.right = std::max<LONG>(box.right, polygon[i].x + 1), box.bottom = std::max<LONG>(box.bottom, polygon[i].y + 1);
  }
  return box;
}

}  // namespace

// The part that a style leaves out gets 0, which differs from kBlack in the top byte. The bits are
// tested in order, so kSwap wins over the invert styles if several are set.
void QVTextLayer::GetRenderColor(uint32_t &fill, uint32_t &edge) const {
  const uint32_t m = IsColorize() ? GetMainColor() : kBlack, s = IsColorize() ? GetSubColor() : kWhite;
  const uint32_t style = m_text.GetStyle();
  if (style & kSwap) {
    fill = s;
    edge = 0;
  } else if (style & kInvert) {
    fill = 0;
    edge = m;
  } else if (style & kInvertSwap) {
    fill = 0;
    edge = s;
  } else {
    fill = m;
    edge = 0;
  }
}

// Blends one pixel in place. c is coverage from 0 to 255 and t opacity from 0 to 256; their
// product decides how far the pixel moves toward the colour. With keepAlpha the stored alpha is
// left as it is; 24-bit pixels have none and ignore the flag.
void QVTextLayer::SetImagePixel(unsigned char *p, int bitCount, int c, int t, uint32_t colour, int keepAlpha) {
  if (bitCount == 16) {
    // Adding 1 to c lets full coverage at full opacity reach exactly 256: c = 255 and t = 256
    // count as full, while c = 127 gives u = 128 and a weight of 127.
    const int u = ulMulDiv(c + 1, t, 256);
    if (u <= 1) return;
    const bool full = u >= 256;
    // In a 16-bit pixel p[0] is the alpha and p[1] the gray value.
    const int a = u - 1, gray = grayOf(colour);
    if (keepAlpha) {
      p[1] = static_cast<unsigned char>(keptAlphaBlend(p[1], p[0], gray, a, full));
    } else if (full) {
      p[1] = static_cast<unsigned char>(gray);
      p[0] = 255;
    } else {
      p[1] = static_cast<unsigned char>((gray * a + p[1] * (255 - a)) / 255);
      p[0] = static_cast<unsigned char>((255 * a + p[0] * (255 - a)) / 255);
    }
  } else if (bitCount == 24) {
    const int u = ulMulDiv(c + 1, t, 256);
    if (u <= 1) return;
    // 256 rather than 255 stands for full weight, because the shift by 8 then lands exactly on the
    // colour. At a = 127 a byte goes from 255 toward 0 as far as 128.
    const int a = u >= 256 ? 256 : u - 1;
    for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(p[i] + ((a * (channel(colour, i) - p[i])) >> 8));
  } else if (bitCount == 32) {
    // 65280 is 255 * 256, reached at full coverage and opacity. A product below 256 would give
    // weight 0, so the pixel is left alone.
    const int k = c * t;
    if (k < 256) return;
    const bool full = k >= 65280;
    const int a = (k / 256) & 0xFF;
    if (keepAlpha) {
      for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(keptAlphaBlend(p[i], p[3], channel(colour, i), a, full));
    } else if (full) {
      for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(channel(colour, i));
      p[3] = 255;
    } else {
      // The stored bytes are already mixed with white by their alpha, so a plain blend of colour
      // and alpha together composites correctly without unpacking them first.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((channel(colour, i) * a + p[i] * (255 - a)) / 255);
      p[3] = static_cast<unsigned char>((255 * a + p[3] * (255 - a)) / 255);
    }
  }
}

// Works on the pixel under the image's cursor, so MoveCursor must come first. Depths with a direct
// byte layout go to the overload above.
void QVTextLayer::SetImagePixel(UCVOffscreen *image, int c, int t, uint32_t colour, int keepAlpha) {
  const int bits = image->GetBitCount();
  if (bits == 16 || bits == 24 || bits == 32) {
    SetImagePixel(image->GetCurrentAddress(), bits, c, t, colour, keepAlpha);
    return;
  }
  // Two-bit images know no partial coverage: anything above 0 sets the pixel outright, whatever
  // the opacity.
  if (bits == 2) {
    // 2 is white, 3 black.
    if (c > 0) image->Set2BitColor((colour & 0xFFFFFF) == 0xFFFFFF ? 2 : 3);
    return;
  }
  // Other depths blend as 24-bit colour and let the image store it at its depth.
  const int u = ulMulDiv(c + 1, t, 256);
  if (u <= 1) return;
  const int a = u >= 256 ? 256 : u - 1;
  const uint32_t now = image->Get24BitColor();
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i, b = static_cast<int>((now >> shift) & 0xFF);
    out |= static_cast<uint32_t>((b + ((a * (channel(colour, i) - b)) >> 8)) & 0xFF) << shift;
  }
  image->Set24BitColor(out);
}

void QVTextLayer::Render(UCVOffscreen *image, QVPageView *, const _RENDERLAYERINFO &info) {
  // Despite its name the transparency value counts upward to opaque: 0 draws nothing and 256 is
  // full strength.
  if (!image || GetTransparency() == 0 || !IsVisibility()) return;
  // Output settings change what is drawn for this call only; the layer keeps its own colours.
  int colorize = IsColorize(), t = GetTransparency();
  uint32_t main = GetMainColor(), sub = GetSubColor();
  if (info.renderFlags & QVRENDER_OUTPUT) {
    if (const QVOutputDetails *d = outputDetails(info.renderFlags)) {
      const uint32_t a = m_attribute;
      // Attribute 0 answers to the text switch alone. Any other value must pass the paper switch
      // and then that of its group; 9 belongs to no group, so paper alone decides.
      const bool story = a == 1 || a == 4 || a == 5 || a == 8, nombre = a == 2 || a == 6, number = a == 3 || a == 7;
      if (a == 0 && d->m_text == 0) return;
      if (a != 0) {
        if (d->m_paper == 0) return;
        if ((story && d->m_storyName == 0) || (nombre && d->m_nombre == 0) || (number && d->m_pageNumber == 0)) return;
      }
      // Mode 2 recolours by the group's setting: 1 gives light blue, 2 black, and other values
      // keep the layer's look. Mode 1 changes nothing, and every other mode forces opaque black
      // and white.
      if (d->m_colorMode == 2) {
        const uint32_t sw = a == 0 ? d->m_textColor : story ? d->m_storyNameColor : nombre ? d->m_nombreColor
                            : number ? d->m_pageNumberColor : 0;
        if (a != 9 && (sw == 1 || sw == 2)) {
          colorize = 1;
          main = sw == 1 ? kLightBlue : kBlack;
          sub = kWhite;
          t = 256;
        }
      } else if (d->m_colorMode != 1) {
        colorize = 0;
        t = 256;
      }
    }
  }
  RenderWith(image, info, colorize, main, sub, t);
}

// Draws the part of the layer that falls inside the record's target rectangle and the image, with
// colours and opacity given by the caller. The record is copied because ClipArea is handed a
// changeable one.
void QVTextLayer::RenderWith(UCVOffscreen *image, const _RENDERLAYERINFO &record, int colorize, uint32_t main,
                             uint32_t sub, int t) {
  _RENDERLAYERINFO info = record;
  const double dst = image->GetResolution(), r = GetResolution();
  if (!ClipArea(info, dst)) return;
  if (m_editing && m_refreshPending) {
    // Cleared before the refresh, so a failed refresh is not repeated at the next draw unless the
    // flag is set again. The validity tests follow, since they must see the refreshed bitmap.
    m_refreshPending = 0;
    if (!RefreshTextBitmap()) return;
  }
  if (m_textRect.IsRectEmpty() || !m_bitmap.IsValid()) return;
  // A 600 dpi layer in a 150 dpi image gives s = 4, so one target pixel stands for a 4 by 4 box.
  // Below 1 the layer is enlarged and box is held at 1.
  const double s = r / dst;  // source pixels per target pixel
  const int scaleType = GetScaleType(dst, r);
  const double offRes = GetDocumentOffsetResolution();
  // The layer's place relative to the record, in layer pixels.
  const int lx = static_cast<int>((GetOffset().x - info.origin.x) * r / offRes);
  const int ly = static_cast<int>((GetOffset().y - info.origin.y) * r / offRes);
  const UCRect &tr = m_textRect;
  // Rounded outward so that partly covered border pixels are kept: layer pixels 10 to 21 at s = 4
  // become target pixels 2 to 6. The loops drop those whose box misses the bitmap.
  UCRect target(static_cast<int>(std::floor((lx + tr.left) / s)), static_cast<int>(std::floor((ly + tr.top) / s)),
                static_cast<int>(std::ceil((lx + tr.right) / s)), static_cast<int>(std::ceil((ly + tr.bottom) / s)));
  target.IntersectRect(&info.targetRect);
  const UCRect bounds = image->GetRect();
  target.IntersectRect(&bounds);
  if (target.IsRectEmpty()) return;

  if (!colorize) main = kBlack, sub = kWhite;
  const uint32_t style = m_text.GetStyle();
  const bool invert = (style & (kInvert | kInvertSwap)) != 0;
  uint32_t textColour = main, edgeColour = sub;
  if (style & (kSwap | kInvertSwap)) std::swap(textColour, edgeColour);
  // Where tones can be shown, text and edge within one box are mixed. Otherwise any text coverage
  // wins over the edge.
  const bool mixed = image->GetBitCount() >= 16 || scaleType == -99;
  const int box = std::max(1, static_cast<int>(s));
  const int w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight();
  // The edge bitmap is read with the text bitmap's width, height and offsets, so the two must have
  // the same size.
  const bool edge = m_edgeBitmap.IsValid();

  const int bits = image->GetBitCount();
  // A text clipped to the layers below paints only over what they cover.
  const int keepAlpha = info.clipping != 0 ? 1 : 0;
  const int pixelBytes = bits == 16 || bits == 24 || bits == 32 ? bits / 8 : 0;

  BitmapLock text(m_bitmap), outline(m_edgeBitmap);
  UCVOffscreenAutoLock lock(image, target.left, target.top, 1);
  for (int y = target.top; y < target.bottom; ++y) {
    // The target's pixels of the current block row: [spanX, spanEnd) from span.
    unsigned char *span = nullptr;
    int spanX = 0, spanEnd = 0;
    const int sy0 = std::max(0, static_cast<int>(s * y) - ly - tr.top), sy1 = std::min(h, static_cast<int>(s * y) - ly - tr.top + box);
    // Skipping empty ranges here and for sx0 also keeps sampled above 0 in the divisions below.
    if (sy0 >= sy1) continue;
    const BYTE *textRow = nullptr, *edgeRow = nullptr;
    const int rowAt = static_cast<int>(s * y) - ly - tr.top;
    // An inverted style paints where there is no ink, so blank bytes cannot be skipped for it.
    if (scaleType == 0 && !invert && rowAt >= 0 && rowAt < h) {
      textRow = text.Row(h - 1 - rowAt);
      edgeRow = edge ? outline.Row(h - 1 - rowAt) : nullptr;
    }
    for (int x = target.left; x < target.right; ++x) {
      // At one to one, whole bytes without ink in either bitmap draw nothing.
      if (textRow) {
        const int sx = x - lx - tr.left;
        // The position must sit on a byte boundary, and all eight pixels must lie inside both
        // bitmap and target; otherwise padding bits or pixels past the edge would be judged too.
        // The loop's own step adds the eighth pixel.
        if (sx >= 0 && (sx & 7) == 0 && sx + 8 <= w && x + 8 <= target.right && textRow[sx >> 3] == 0xFF &&
            (!edgeRow || edgeRow[sx >> 3] == 0xFF)) {
          x += 7;
          continue;
        }
      }
      const int sx0 = std::max(0, static_cast<int>(s * x) - lx - tr.left);
      const int sx1 = std::min(w, static_cast<int>(s * x) - lx - tr.left + box);
      if (sx0 >= sx1) continue;
      int inkText = 0, inkEdge = 0;
      // The bitmaps store rows bottom-up.
      for (int sy = sy0; sy < sy1; ++sy) {
        inkText += inkCount(text.Row(h - 1 - sy), sx0, sx1);
        if (edge) inkEdge += inkCount(outline.Row(h - 1 - sy), sx0, sx1);
      }
      const int sampled = (sx1 - sx0) * (sy1 - sy0);
      // Four ink pixels in a 4 by 4 box give 255 * 4 / 16 = 63, or 192 once inverted.
      int c = 255 * inkText / sampled;
      const int e = 255 * inkEdge / sampled;
      if (invert) c = 255 - c;
      if (c <= 0 && e <= 0) continue;
      int coverage = c;
      uint32_t colour = textColour;
      if (mixed && c > 0 && e > 0) {
        // Text and edge together are taken to fill the pixel, so their colours are mixed and
        // coverage becomes 255. Black text at c = 63 over a white edge gives 192 in each channel.
        colour = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
          const int shift = 16 - 8 * i, tc = channel(textColour, i), ec = channel(edgeColour, i);
          colour |= static_cast<uint32_t>((ec + c * (tc - ec) / 255) & 0xFF) << shift;
        }
        coverage = 255;
      } else if (c <= 0) {
        coverage = e;
        colour = edgeColour;
      }
      // A span is asked for again once x leaves it, also after a jump over blank bytes. Without
      // one spanEnd equals x, so this pixel goes through the cursor and the next asks anew.
      if (pixelBytes && (x < spanX || x >= spanEnd)) {
        int count = 0;
        span = image->GetSpan(x, y, count);
        spanX = x;
        spanEnd = span ? x + count : x;
      }
      if (pixelBytes && span) {
        SetImagePixel(span + static_cast<size_t>(x - spanX) * pixelBytes, bits, coverage, t, colour, keepAlpha);
      } else {
        image->MoveCursor(x, y);
        SetImagePixel(image, coverage, t, colour, keepAlpha);
      }
    }
  }
}

// Draws the text bitmap alone, without its edge, centred on a plain background. Invert and swap
// styles choose the colour as in RenderWith.
void QVTextLayer::RenderThumbnail(UCVOffscreen *thumb, int mode) {
  if (!thumb || !m_bitmap.IsValid()) return;
  const int tw = thumb->GetWidth(), th = thumb->GetHeight(), bw = m_bitmap.GetWidth(), bh = m_bitmap.GetHeight();
  int fw = 0, fh = 0;
  ulCalcThumbSize(bw, bh, tw, th, &fw, &fh);
  if (fw <= 0 || fh <= 0) return;
  // A small result is doubled if it fits: 40 by 30 in a 100 by 100 thumbnail gives zoom 2 and
  // columns 10 to 90.
  int zoom = std::min(tw / fw, th / fh);
  zoom = std::clamp(zoom, 1, 2);
  const int left = std::max(0, tw / 2 - fw * zoom / 2), top = std::max(0, th / 2 - fh * zoom / 2);
  const int right = std::min(tw, left + fw * zoom), bottom = std::min(th, top + fh * zoom);
  const uint32_t background = mode == 2 ? 0xFFCCCCCCu : kWhite;
  const uint32_t style = m_text.GetStyle();
  const bool invert = (style & (kInvert | kInvertSwap)) != 0;
  const uint32_t m = IsColorize() ? GetMainColor() : kBlack, s = IsColorize() ? GetSubColor() : kWhite;
  const uint32_t colour = style & (kSwap | kInvertSwap) ? s : m;
  const double fx = static_cast<double>(bw) / fw, fy = static_cast<double>(bh) / fh;
  BitmapLock text(m_bitmap);
  UCVOffscreenAutoLock lock(thumb, 0, 0, 1);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      thumb->MoveCursor(x, y);
      // The background goes down at full strength on every pixel, margins included, before the
      // text is blended over it.
      SetImagePixel(thumb, 255, 256, background, 0);
      if (x < left || x >= right || y < top || y >= bottom) continue;
      const int px = (x - left) / zoom, py = (y - top) / zoom;
      // Taking at least one source pixel keeps the box from being empty when the bitmap is smaller
      // than the fitted size. With fx = 10, px = 3 reads columns 30 to 39.
      const int sx0 = static_cast<int>(px * fx), sx1 = std::min(bw, std::max(sx0 + 1, static_cast<int>((px + 1) * fx)));
      const int sy0 = static_cast<int>(py * fy), sy1 = std::min(bh, std::max(sy0 + 1, static_cast<int>((py + 1) * fy)));
      int ink = 0;
      for (int sy = sy0; sy < sy1; ++sy) ink += inkCount(text.Row(bh - 1 - sy), sx0, sx1);
      int c = 255 * ink / std::max(1, (sx1 - sx0) * (sy1 - sy0));
      if (invert) c = 255 - c;
      if (c > 0) SetImagePixel(thumb, c, GetTransparency(), colour, 0);
    }
}

// Renders the layer into a 2-bit image in page coordinates, so that polygon points index it
// directly. The caller owns the result; null means that the text and the rectangle do not meet.
UCVOffscreen *QVTextLayer::SearchColorSub(const UCRect *rect) {
  const QVPageInfo *page = GetPageInfo();
  const double base = page ? page->GetBaseResolution() : GetResolution();
  UCRect area = GetTextAreaForPage(0);
  if (rect) area.IntersectRect(rect);
  if (area.IsRectEmpty()) return nullptr;
  const int w = page ? page->GetBaseSize().cx : area.right, h = page ? page->GetBaseSize().cy : area.bottom;
  // Held by a smart pointer until the end, so an exception while creating or drawing does not leak
  // the image.
  auto image = std::make_unique<UCVOffscreen2Bit>();
  image->Create(ucGetVirtualMemory(), std::max(w, area.right), std::max(h, area.bottom), base);
  _RENDERLAYERINFO info;
  info.targetRect = area;
  RenderWith(image.get(), info, IsColorize(), GetMainColor(), GetSubColor(), GetTransparency());
  return image.release();
}

// Drawing is confined to the polygon's box to save work. Bad arguments, no overlap and any
// exception all come back as 0, the same as no hit.
int QVTextLayer::SearchAlpha(UCPoint *polygon, int count) {
  try {
    if (!polygon || count <= 0) return 0;
    const UCRect box = polygonBox(polygon, count);
    std::unique_ptr<UCVOffscreen> image(SearchColorSub(&box));
    return image ? image->SearchPolygon(polygon, count) : 0;
  } catch (...) {
    return 0;
  }
}

// Differs from SearchAlpha in the extra argument to SearchPolygon; the mask is built the same way.
int QVTextLayer::SearchPixel(UCPoint *polygon, int count) {
  try {
    if (!polygon || count <= 0) return 0;
    const UCRect box = polygonBox(polygon, count);
    std::unique_ptr<UCVOffscreen> image(SearchColorSub(&box));
    return image ? image->SearchPolygon(polygon, count, 1) : 0;
  } catch (...) {
    return 0;
  }
}
