// Sections: setup; the smudge accumulator; span entry and block splitting; mask and Gaussian helpers;
// the composition rules; colour spans; clone spans.
#include "common/mixer/ucfastpixelmixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucmixertables.h"
#include "common/mixer/ucpixelmixer.h"

namespace {

inline unsigned Div(unsigned x) { return ucDiv255(x); }

// Sums the pixels a smudge passes over until ConvertSmudgeColor turns them into an average.
// Transparent 32-bit pixels are counted in empty instead of samples, calls counts both kinds, and
// last is the colour the previous conversion gave.
struct SmudgeAccumulator {
  uint32_t a = 0, r = 0, g = 0, b = 0, samples = 0, calls = 0, empty = 0;
  uint32_t last = 0x00FFFFFF;
  void Add(uint32_t pa, uint32_t pr, uint32_t pg, uint32_t pb) {
    a += pa;
    r += pr;
    g += pg;
    b += pb;
    // 0x1010101 times 255 is exactly 0xFFFFFFFF, so the 32-bit sums cannot overflow before this
    // count. At the limit they collapse to their averages, which then stand as a single sample.
    if (++samples == 0x1010101u) {
      a /= 0x1010101u;
      r /= 0x1010101u;
      g /= 0x1010101u;
      b /= 0x1010101u;
      samples = 1;
    }
  }
};

// One accumulator serves the whole process and has no lock, so all mixers that smudge add to and
// clear the same sums.
SmudgeAccumulator &Smudge() {
  static SmudgeAccumulator acc;
  return acc;
}

// One mixer of each kind, chosen by composition number the way the drawing methods choose them.
struct PixelMixerSet {
  UCPixelMixer plain;
  UCPixelMixerBlend blend;
  UCPixelMixerWeightCopy weightCopy;
  UCPixelMixerDarkenAndLighten darken, lighten;
  UCPixelMixerAddAndSubtract add, subtract;
  UCPixelMixerAlphaEdit alphaAdd, alphaSubtract;
  UCPixelMixerCorrect erase, darker, lighter;
  UCPixelMixerSmudge smudge;

  PixelMixerSet() {
    lighten.SetMode(1);
    subtract.SetMode(1);
    alphaAdd.SetMode(0);
    alphaSubtract.SetMode(1);
    darker.SetMode(1);
    lighter.SetMode(2);
  }
  // The position in the table is the composition number, so the order of the entries must not
  // change. Numbers outside 0-12 get the plain mixer. The returned pointer refers to a member of
  // this set and is valid only while the set lives.
  UCPixelMixer *Pick(int composition, int notChangeAlpha) {
    UCPixelMixer *const table[] = {&plain,    &blend, &weightCopy, &darken,        &lighten, &add,    &subtract,
                                   &alphaAdd, &alphaSubtract, &erase, &darker, &lighter, &smudge};
    UCPixelMixer *m = composition >= 0 && composition <= 12 ? table[composition] : &plain;
    m->SetNotChangeAlpha(notChangeAlpha);
    return m;
  }
};

}  // namespace

// ---- setup

void UCFastPixelMixer::SetMask(UCVOffscreen *mask, const UCPoint &offset) {
  m_pMask = mask;
  m_nMaskOffsetX = offset.x;
  m_nMaskOffsetY = offset.y;
  // The scale is the whole-number ratio of mask to destination resolution, for example 2 for a
  // 1200 mask over a 600 image. It is worked out from the destination held at this moment, so the
  // destination must be set before the mask; without one the scale stays 0.
  m_nMaskScale = 0;
  if (mask && m_pDst && m_pDst->GetResolution() != 0)
    m_nMaskScale = int(mask->GetResolution() / m_pDst->GetResolution());
}

void UCFastPixelMixer::SetGaussInfo(unsigned char baseup, const UCPointD &centre, double width, double height) {
  m_nGaussX = int(centre.x);
  m_nGaussY = int(centre.y);
  // Turns a distance in pixels into an index of the Gaussian table. For a width of 100 the scale
  // is 7.68, so a distance of 49 gives index 376. Width and height must be above zero.
  m_dGaussScaleX = 768.0 / width;
  m_dGaussScaleY = 768.0 / height;
  // A base-up of 0 would divide by zero; it is taken as the smallest base-up, the widest opaque core.
  const int b = baseup ? baseup : 1;
  // Brushes under 16 pixels get a proportionally weaker factor: 8 by 8 with a base-up of 1 gives
  // 0.25 instead of 0.5. Weigh multiplies by 255 and caps the result, so a base-up near 128 passes
  // the profile almost unchanged, while a small one saturates a wide core.
  m_dGaussFactor = std::min(std::max(width, height) / 16.0, 1.0) * 0.5 / b;
}

// ---- the smudge accumulator

void UCFastPixelMixer::ClearAverageColor() {
  SmudgeAccumulator &s = Smudge();
  s = SmudgeAccumulator();
}

// Replaces the colour with a near-even mix of the previous smudge colour and the average gathered
// since, and returns 1. If nothing has been gathered, it only remembers the colour, leaves it
// unchanged and returns 0.
int UCFastPixelMixer::ConvertSmudgeColor(uint32_t &colour) {
  SmudgeAccumulator &s = Smudge();
  if (s.calls == 0) {
    s.last = colour;
    return 0;
  }
  const uint32_t n = s.samples, z = s.empty;
  uint32_t ar, ag, ab, aa;
  // Colours are averaged over the visible samples alone, but alpha over the empty pixels too.
  // Three opaque pixels and one empty one give an alpha of 765 / 4 = 191 without tinting the
  // colour. With no visible samples the sums are all zero.
  if (n > 0 && n < 0x1010101u) {
    ar = s.r / n;
    ag = s.g / n;
    ab = s.b / n;
    aa = s.a / (n + z);
  } else {
    ar = s.r;
    ag = s.g;
    ab = s.b;
    aa = 0;
  }
  // The previous colour must be read before ClearAverageColor, which resets last along with the
  // sums; the new result is stored in last afterwards.
  const uint32_t f = s.last;
  ClearAverageColor();
  const unsigned fr = f & 0xFF, fg = (f >> 8) & 0xFF, fb = (f >> 16) & 0xFF, fa = f >> 24;
  uint32_t out;
  if (fa != 0) {
    if (aa != 0) {
      out = Div(fr * 127 + (ar & 0xFF) * 128) | Div(fg * 127 + (ag & 0xFF) * 128) << 8 |
            Div(fb * 127 + (ab & 0xFF) * 128) << 16 | Div(fa * 127 + (aa & 0xFF) * 128) << 24;
    } else {
      // A transparent average has no usable colour, so the old colour stays and only its alpha
      // drops, from 255 to 127 for instance. The branch below is the mirror case, taking the
      // colour from the average when the old one was transparent.
      out = (f & 0x00FFFFFF) | Div(fa * 127) << 24;
    }
  } else {
    out = (ar & 0xFF) | (ag & 0xFF) << 8 | (ab & 0xFF) << 16 | Div((aa & 0xFF) * 127) << 24;
  }
  Smudge().last = out;
  colour = out;
  return 1;
}

// ---- span entry

void UCFastPixelMixer::DoLineRow(int start, int end, int y, const unsigned char *coverage) {
  // A clone source takes precedence over the ink colour and the composition, which the clone path
  // does not use.
  if (m_pClone) {
    DoLineRowClone(start, end, y, coverage);
    return;
  }
  if (m_bCacheAlpha == 0) return;
  // Composition 12 goes on at zero weight because it still has to gather the pixels it passes over
  // for the smudge average.
  if ((m_bMixAlpha == 0 || m_bA == 0) && m_nComposition != 12) return;
  const int D = m_pDst ? m_pDst->GetBitCount() : 0, comp = m_nComposition;
  // A condition may be added here only if DoCommonPiece handles it, since that function ignores
  // cache, mask, coverage and Gaussian profile and must give the same pixels as DoPiece.
  if (!m_pCache && !m_pMask && !coverage && !GetStyleFlag(STYLE_GAUSS) &&
      ((D == 8 && (comp == 0 || comp == 1)) || (D == 32 && comp == 1))) {
    // The common dab and fill spans skip the general path's set-up.
    ForEachPiece(start, end, y, nullptr, &UCFastPixelMixer::DoCommonPiece);
    return;
  }
  ForEachPiece(start, end, y, coverage, &UCFastPixelMixer::DoPiece);
}

// Spans are cut to the image and at block edges, so nothing is written outside the image.
void UCFastPixelMixer::DoLineRowAlphas(int start, int end, int y, const unsigned char *alphas) {
  // The alphas stand in for the cache alpha when there is a cache and for the mix alpha otherwise.
  // The early exit further down therefore tests only the alpha that is not being replaced.
  const bool cache = m_pCache != nullptr;
  if (m_pClone) {
    // The clone path weighs by the set alphas: pixel by pixel.
    const unsigned char mix = m_bMixAlpha, cacheAlpha = m_bCacheAlpha;
    // DoLineRow reads its weight from the members, so each alpha is put there for a span of one
    // pixel, and both members are restored after the loop.
    for (int x = start; x <= end; ++x) {
      (cache ? m_bCacheAlpha : m_bMixAlpha) = alphas[x - start];
      DoLineRow(x, x, y, nullptr);
    }
    m_bMixAlpha = mix;
    m_bCacheAlpha = cacheAlpha;
    return;
  }
  if (cache ? (m_bMixAlpha == 0 || m_bA == 0) && m_nComposition != 12 : m_bCacheAlpha == 0) return;
  // DoPiece picks the alphas up from these members. They must be cleared on every way out,
  // exceptions included, or a later DoLineRow would weigh its span by a stale pointer.
  m_pAlphaRow = alphas;
  m_nAlphaRowStart = start;
  try {
    ForEachPiece(start, end, y, nullptr, &UCFastPixelMixer::DoPiece);
  } catch (...) {
    m_pAlphaRow = nullptr;
    throw;
  }
  m_pAlphaRow = nullptr;
}

// Both ends of the span are inclusive. Coverage stays indexed from the unclipped start: for a span
// from -3, the first piece begins at column 0 and receives coverage + 3.
void UCFastPixelMixer::ForEachPiece(int start, int end, int y, const unsigned char *coverage, PieceFunc piece) {
  if (!m_pDst || end < start || y < 0 || y >= m_pDst->GetHeight()) return;
  const int first = std::max(start, 0), last = std::min(end, m_pDst->GetWidth() - 1);
  for (int s = first; s <= last;) {
    // Setting the low bits of s gives the last column of its block, which relies on the block size
    // being a power of two. With blocks of 64, s = 70 would give 127. Staying inside one block
    // lets a piece address its pixels from a single row pointer.
    const int e = std::min(last, s | (UCVOffscreen::kBlockSize - 1));
    (this->*piece)(s, e, y, coverage ? coverage + (s - start) : nullptr);
    s = e + 1;
  }
}

void UCFastPixelMixer::DoLineRowClone(int start, int end, int y, const unsigned char *coverage) {
  if (m_bCacheAlpha == 0 || m_bMixAlpha == 0) return;
  ForEachPiece(start, end, y, coverage, &UCFastPixelMixer::DoPieceClone);
}

// ---- mask and Gaussian helpers

// False when the mask blocks the pixel; m is the mask's weight (255 for a 1-bit mask).
bool UCFastPixelMixer::MaskValue(int x, int my, int &m) const {
  // The offset is counted in mask pixels, after scaling: with scale 2 and offset 10, column 20
  // reads mask column 30. The caller works out the row my in the same way, once for each piece.
  m_pMask->MoveCursor(x * m_nMaskScale - m_nMaskOffsetX, my);
  if (m_pMask->GetBitCount() == 1) {
    m = 255;
    return m_pMask->Get1BitColor() != 0;
  }
  m = m_pMask->Get8BitColor();
  return m != 0;
}

// Finds the table index for the row's distance from the centre, and returns false beyond the
// table, so the whole piece is skipped. One pixel is taken off the distance, so with a centre at
// 100 the rows 99, 100 and 101 all use index 0. GaussColumn does the same for columns.
bool UCFastPixelMixer::GaussRow(int y, int &iy) const {
  int ady = std::abs(y - m_nGaussY);
  if (ady > 0) --ady;
  iy = int(ady * m_dGaussScaleY);
  return iy <= kMixerGaussLast;
}

bool UCFastPixelMixer::GaussColumn(int x, int &ix) const {
  int adx = std::abs(x - m_nGaussX);
  if (adx > 0) --adx;
  ix = int(adx * m_dGaussScaleX);
  return ix <= kMixerGaussLast;
}

// The weight of one pixel from the span's weight w: coverage, then the mask, then the Gaussian profile;
// false when the pixel is skipped. Without scaling (low depths) only the mask's blocking applies.
bool UCFastPixelMixer::Weigh(int x, const unsigned char *coverage, int my, bool gauss, int iy, bool scale,
                             unsigned &w) const {
  const unsigned full = w;
  // ch is the ceiling for the Gaussian result. It is lowered by the mask but not by coverage, so a
  // half-covered pixel can still reach full weight in the core: with factor 0.5, profile 0.5 and w
  // = 128, J is 8160 and the result is capped at 255.
  unsigned ch = full;
  int m = 255;
  if (m_pMask && !MaskValue(x, my, m)) return false;
  if (scale) {
    if (coverage) {
      const unsigned k = *coverage;
      if (k == 0) return false;
      if (k != 255) w = Div(k * full);
    }
    if (m_pMask && m != 255) {
      w = Div(w * unsigned(m));
      ch = Div(full * unsigned(m));
    }
  }
  if (gauss) {
    int ix = 0;
    if (!GaussColumn(x, ix)) return false;
    const double J = m_dGaussFactor * GaussProfile(ix, iy) * w * 255.0;
    w = ch <= J ? ch : unsigned(J);
  }
  return true;
}

// The product of two one-dimensional entries gives the two-dimensional bell. Subtracting the last
// entry brings the profile to zero where that product has fallen to the table's end value.
double UCFastPixelMixer::GaussProfile(int ix, int iy) const {
  const float *F = ucMixerGaussFloatTable();
  return double(F[ix] * F[iy] - F[kMixerGaussLast]);
}

// ---- the composition rules

void UCFastPixelMixer::MixThroughPixelMixer(UCPixelMixer *mixer, int x, int y, int t, const unsigned char *base,
                                            bool cacheMode) {
  const unsigned char w = static_cast<unsigned char>(t);
  const uint32_t colour = uint32_t(m_bR) | uint32_t(m_bG) << 8 | uint32_t(m_bB) << 16;
  // The plain store takes the weight as the value; the other kinds take full ink under the weight.
  const uint32_t c32 = colour | uint32_t(m_nComposition == 0 ? w : 255) << 24;
  // In cache mode the mix starts from the composite image, not from what earlier dabs left in the
  // destination. A null base then reads as 0 in 8 bits, white in 24 bits and transparent in 32
  // bits. Without a composite image, the destination pixel itself is the start.
  const bool fromBase = cacheMode && m_pComposite;
  m_pDst->MoveCursor(x, y);
  unsigned char *p = m_pDst->GetCurrentAddress();
  if (!p) return;
  switch (m_pDst->GetBitCount()) {
    case 8: {
      unsigned char v = fromBase ? (base ? *base : 0) : *p;
      mixer->Do8Bit(&v, m_nComposition == 0 ? w : 255, w);
      *p = v;
      break;
    }
    case 24: {
      const unsigned char *q = fromBase ? base : p;
      // Memory holds blue, green, red, while the mixers take red in the low byte, so the bytes are
      // swapped on the way in and back again on the way out.
      uint32_t v = q ? (uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16) : 0x00FFFFFFu;
      mixer->Do24Bit(&v, c32, w);
      p[0] = static_cast<unsigned char>(v >> 16);
      p[1] = static_cast<unsigned char>(v >> 8);
      p[2] = static_cast<unsigned char>(v);
      break;
    }
    case 32: {
      const unsigned char *q = fromBase ? base : p;
      uint32_t v = q ? (uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24) : 0u;
      mixer->Do32Bit(&v, c32, w);
      p[0] = static_cast<unsigned char>(v >> 16);
      p[1] = static_cast<unsigned char>(v >> 8);
      p[2] = static_cast<unsigned char>(v);
      p[3] = static_cast<unsigned char>(v >> 24);
      break;
    }
    default: {  // 16-bit: alpha and grey through the image's colour values
      uint32_t v;
      if (fromBase) {
        m_pComposite->MoveCursor(x, y);
        v = m_pComposite->Get32BitColor();
      } else {
        v = m_pDst->Get32BitColor();
      }
      mixer->Do32Bit(&v, c32, w);
      m_pDst->Set32BitColor(v);
      break;
    }
  }
}

namespace {

// The over operator on a pixel of alpha below 255, in real numbers.
inline void BlendReal(unsigned char *P, const unsigned char *B, unsigned t, const unsigned char col[3], int keepAlpha) {
  // L is the share of the base still showing under weight t. For t = 128 over a base alpha of 128,
  // L is 63.75 and the new alpha 192. White ink over black then gives 255 - 85 = 170, as the
  // channels are mixed in inverted form and divided by L + t.
  const double L = (255.0 - t) * B[3] / 255.0;
  const int n = std::min(int(L + t + 0.5), 255);
  // A result alpha that rounds to zero leaves the pixel untouched, which also keeps the division
  // below away from zero.
  if (n < 1) return;
  const double r = 1.0 / (L + t);
  for (int i = 0; i < 3; ++i)
    P[i] = static_cast<unsigned char>(
        std::max(0, 255 - int(((255.0 - col[i]) * t + L * (255.0 - B[i])) * r + 0.5)));
  if (!keepAlpha) P[3] = static_cast<unsigned char>(n);
}

}  // namespace

// ---- colour spans

void UCFastPixelMixer::DoPiece(int start, int end, int y, const unsigned char *coverage) {
  // The piece takes one of four loops: through the cache, by a row of alphas, at one constant
  // weight, or with mask, coverage and Gaussian weights worked out for each pixel. Depths below 8
  // end in setPen, the others in apply.
  UCVOffscreen *dst = m_pDst;
  const int D = dst->GetBitCount();
  const int comp = m_nComposition;
  const bool gauss = GetStyleFlag(STYLE_GAUSS);
  const bool dither = GetStyleFlag(STYLE_DITHER);
  const unsigned char col[3] = {m_bB, m_bG, m_bR};  // memory order
  const unsigned cA = m_bA, mixA = m_bMixAlpha;
  // Depths below 8 cannot hold partial ink, so they start from full weight. Otherwise the weight
  // is ink alpha times mix alpha, except for composition 12, where the ink alpha is the value
  // being mixed in and must not also scale the weight.
  const unsigned t0 = D < 8 ? 255u : ((cA == 255 || comp == 12) ? mixA : (mixA == 255 ? cA : Div(cA * mixA)));
  int iy = 0;
  if (gauss && !GaussRow(y, iy)) return;
  const int my = m_pMask ? y * m_nMaskScale - m_nMaskOffsetY : 0;
  if (m_pMask) m_pMask->MoveCursor(-m_nMaskOffsetX, my);

  unsigned char pen = 1;
  if (comp == 9)
    pen = 0;
  else if (D == 2)
    pen = m_bR > 127 ? UCVOffscreen::cbWhite2Bit : UCVOffscreen::cbBlack2Bit;
  auto setPen = [&](int x) {
    dst->MoveCursor(x, y);
    if (!dst->GetCurrentAddress()) return;
    if (D == 1)
      dst->Set1BitColor(pen);
    else
      dst->Set2BitColor(pen);
  };

  dst->MoveCursor(start, y);
  unsigned char *const row = dst->GetCurrentAddress();
  if (D >= 8 && !row) return;  // not locked for writing
  const int p = D >= 8 ? D / 8 : 0;

  // Built only when a pixel needs a composition without a rule here: the common spans never do, and
  // kept off the stack, which every span would otherwise clear.
  std::unique_ptr<PixelMixerSet> set;
  UCPixelMixer *fallback = nullptr;
  auto pickFallback = [&]() {
    if (!fallback) {
      set = std::make_unique<PixelMixerSet>();
      fallback = set->Pick(comp, m_bNotChangeAlpha);
    }
    return fallback;
  };
  // Applies the rule of the composition with weight t to pixel P over base B (null: absent).
  auto apply = [&](int x, unsigned char *P, const unsigned char *B, unsigned t, bool cacheMode) {
    if (D == 16) {
      MixThroughPixelMixer(pickFallback(), x, y, int(t), B, cacheMode);
      return;
    }
    // Outside cache mode the pixel is its own base, so B is null only in cache mode.
    if (!cacheMode) B = P;
    switch (comp) {
      case 0:
        if (D == 8) {
          *P = static_cast<unsigned char>(t);
        } else {
          P[0] = col[0], P[1] = col[1], P[2] = col[2];
          if (D == 32 && !m_bNotChangeAlpha) P[3] = static_cast<unsigned char>(t);
        }
        return;
      // In 8 bits the weight fills part of the room left above the base: base 100 at weight 51
      // gains 155 * 51 / 255 = 31 and becomes 131.
      case 1:
        if (D == 8) {
          if (!B) {
            *P = static_cast<unsigned char>(t);
          } else if (*B == 255) {
            return;  // a full base leaves the pixel
          } else if (*B == 0) {
            *P = static_cast<unsigned char>(t);
          } else if (t == 255) {
            *P = 255;
          } else {
            *P = static_cast<unsigned char>(std::min(*B + Div((255u - *B) * t), 255u));
          }
        } else if (D == 24) {
          if (t == 255) {
            P[0] = col[0], P[1] = col[1], P[2] = col[2];
          } else if (B) {
            for (int i = 0; i < 3; ++i) P[i] = static_cast<unsigned char>(Div(col[i] * t + B[i] * (255u - t)));
          } else {
            // An absent 24-bit base counts as white, which adds 255 - t to each channel.
            for (int i = 0; i < 3; ++i) P[i] = static_cast<unsigned char>(Div(col[i] * t) + 255u - t);
          }
        } else {
          // A transparent base has no colour worth mixing, so the ink is stored at full strength
          // and the weight becomes the alpha.
          if (!B || t == 255 || B[3] == 0) {
            P[0] = col[0], P[1] = col[1], P[2] = col[2];
            if (!m_bNotChangeAlpha) P[3] = static_cast<unsigned char>(t);
          } else if (B[3] == 255) {
            // Over an opaque base the colours mix linearly, and the alpha byte is not written.
            for (int i = 0; i < 3; ++i)
              P[i] = static_cast<unsigned char>(255u - Div((255u - col[i]) * t + (255u - B[i]) * (255u - t)));
          } else {
            unsigned char b[4] = {B[0], B[1], B[2], B[3]};
            BlendReal(P, b, t, col, m_bNotChangeAlpha);
          }
        }
        return;
      case 9:
      case 10:
      case 11:
        if (D == 24) break;
        if (!B) return;
        if (comp == 9) {
          if (D == 8)
            *P = static_cast<unsigned char>(std::max(int(*B) - int(t), 0));
          else
            P[3] = static_cast<unsigned char>(std::max(int(B[3]) - int(t), 0));
        } else {
          // The step is a fifth of the weight but at least 1: 255 gives 51, and 3 gives 1.
          // Composition 10 raises 8-bit values but lowers 32-bit colour channels, hence the
          // opposite signs below. Zero and fully transparent bases are left alone.
          const int k = std::max(int(t) / 5, 1);
          const int sign = comp == 10 ? 1 : -1;
          if (D == 8) {
            if (*B) *P = static_cast<unsigned char>(std::clamp(int(*B) + sign * k, 0, 255));
          } else if (B[3]) {
            for (int i = 0; i < 3; ++i) P[i] = static_cast<unsigned char>(std::clamp(int(B[i]) - sign * k, 0, 255));
          }
        }
        return;
      case 12:
        if (cacheMode || D == 24) break;
        if (D == 8) {
          // The pixel must be added to the smudge sums before it is overwritten, or the average
          // would contain the ink just laid down.
          SmudgeAccumulator &s = Smudge();
          s.Add(*P, 0, 0, 0);
          ++s.calls;
          *P = static_cast<unsigned char>(t == 255 ? cA : Div(cA * t + (255u - t) * *P));
        } else {
          SmudgeAccumulator &s = Smudge();
          if (P[3] == 0)
            ++s.empty;
          else
            s.Add(P[3], P[2], P[1], P[0]);
          ++s.calls;
          if (t == 255) {
            P[3] = static_cast<unsigned char>(cA);
            if (cA) P[0] = col[0], P[1] = col[1], P[2] = col[2];
          } else if (cA == 0) {
            // Transparent ink only fades the pixel and leaves its colour. In the opposite case, a
            // transparent pixel takes the ink's colour whole, so that its meaningless old colour
            // does not bleed in.
            P[3] = static_cast<unsigned char>(Div((255u - t) * P[3]));
          } else if (P[3] == 0) {
            P[3] = static_cast<unsigned char>(Div(cA * t));
            P[0] = col[0], P[1] = col[1], P[2] = col[2];
          } else {
            P[3] = static_cast<unsigned char>(Div(cA * t + P[3] * (255u - t)));
            for (int i = 0; i < 3; ++i) P[i] = static_cast<unsigned char>(Div(col[i] * t + P[i] * (255u - t)));
          }
        }
        return;
      default:
        break;
    }
    MixThroughPixelMixer(pickFallback(), x, y, int(t), cacheMode ? B : nullptr, cacheMode);
  };

  const unsigned char *const alphas = m_pAlphaRow ? m_pAlphaRow + (start - m_nAlphaRowStart) : nullptr;
  // Each cache byte holds the weight its pixel has reached so far. The pixel is then redone from
  // the composite base at that total weight, so overlapping dabs do not pile ink on top of earlier
  // results.
  if (m_pCache) {
    const unsigned cacheA = m_bCacheAlpha;
    const unsigned w0 = cA == 255 ? cacheA : (cacheA == 255 ? cA : Div(cA * cacheA));
    m_pCache->MoveCursor(start, y);
    unsigned char *const cache = m_pCache->GetCurrentAddress();
    if (!cache) return;
    const unsigned char *base = nullptr;
    // Composition 0 overwrites the pixel and needs no base. The base is stepped by the
    // destination's pixel size, so the composite image must have the same depth.
    if (D >= 8 && comp != 0 && m_pComposite) {
      m_pComposite->MoveCursor(start, y);
      base = m_pComposite->GetCurrentAddress();
    }
    for (int x = start; x <= end; ++x) {
      const int i = x - start;
      const unsigned c = cache[i];
      // A pixel already at full weight is finished, whatever the style.
      if (c == 255) continue;
      unsigned w = w0;
      if (alphas) {
        const unsigned a = alphas[i];
        if (a == 0) continue;
        w = cA == 255 ? a : (a == 255 ? cA : Div(cA * a));
      }
      // u, the ink alpha lowered by the mask alone, is the ceiling for the Gaussian result, while
      // e is the dab's own weight including coverage.
      unsigned u = cA, e = w;
      int m = 255;
      if (m_pMask && !MaskValue(x, my, m)) continue;
      if (D >= 8) {
        if (coverage) {
          const unsigned k = coverage[i];
          if (k == 0) continue;
          if (k != 255) e = Div(k * w);
        }
        if (m_pMask && m != 255) {
          e = Div(e * unsigned(m));
          u = Div(u * unsigned(m));
        }
      }
      int ix = 0;
      if (gauss && !GaussColumn(x, ix)) continue;
      unsigned n;
      if (gauss) {
        const float g = float(e) * (1.0f / 255.0f);
        const double K = GaussProfile(ix, iy) * m_dGaussFactor * e;
        // The dab fills a fraction of the room left in the cache, limited by both its plain weight
        // and the profile. With c = 100 and a fraction of 0.2, the result is about 131.
        const double r = (255.0 - c) * std::min(double(g), K) + c;
        n = u > r ? unsigned(r) : u;
      } else if (m_nStyle & STYLE_CACHE_MAX) {
        // With this style the heaviest dab wins, so a lighter or equal one leaves both cache and
        // pixel as they are.
        if (c >= e) continue;
        n = e;
      } else if (m_nStyle & STYLE_CACHE_UNION) {
        if (c == 0) {
          n = e;
        } else if (e == 255) {
          n = 255;
        } else {
          const unsigned v = c + Div((255u - c) * e);
          n = v < e ? v : e;
        }
      } else if (m_nStyle & STYLE_CACHE_ADD) {
        n = std::min(c + e, 255u);
      } else {
        n = e;
      }
      cache[i] = static_cast<unsigned char>(n);
      // The mix alpha is applied after the cache has been written, so the cache builds up
      // independently of it.
      const unsigned t = mixA == 255 ? n : (n == 255 ? mixA : Div(mixA * n));
      if (D < 8) {
        // A pixel is set when its weight reaches the pattern's threshold at this position: against
        // 100, a weight of 100 sets it and 99 does not. Zero never sets it and 255 always does.
        if (dither && t < 255 && (t == 0 || t < ucMixerBayer(x, y))) continue;
        setPen(x);
      } else {
        apply(x, row + i * p, base ? base + i * p : nullptr, t, true);
      }
    }
    return;
  }

  if (alphas) {
    for (int x = start; x <= end; ++x) {
      const int i = x - start;
      const unsigned a = alphas[i];
      // Zero weight is skipped except for composition 12, which still has to sample the pixel.
      if ((a == 0 || cA == 0) && comp != 12) continue;
      if (D < 8) {
        int m = 255;
        if (!m_pMask || MaskValue(x, my, m)) setPen(x);
        continue;
      }
      unsigned b = (cA == 255 || comp == 12) ? a : (a == 255 ? cA : Div(cA * a));
      if (Weigh(x, nullptr, my, gauss, iy, true, b)) apply(x, row + i * p, nullptr, b, false);
    }
    return;
  }
  if (!m_pMask && !coverage && !gauss) {
    for (int x = start; x <= end; ++x) {
      if (D < 8)
        setPen(x);
      else
        apply(x, row + (x - start) * p, nullptr, t0, false);
    }
    return;
  }
  for (int x = start; x <= end; ++x) {
    const int i = x - start;
    if (D < 8) {
      int m = 255;
      if (!m_pMask || MaskValue(x, my, m)) setPen(x);
      continue;
    }
    unsigned b = t0;
    if (Weigh(x, coverage ? coverage + i : nullptr, my, gauss, iy, true, b)) apply(x, row + i * p, nullptr, b, false);
  }
}

void UCFastPixelMixer::DoCommonPiece(int start, int end, int y, const unsigned char *) {
  m_pDst->MoveCursor(start, y);
  unsigned char *const row = m_pDst->GetCurrentAddress();
  if (!row) return;  // not locked for writing
  const int D = m_pDst->GetBitCount(), n = end - start + 1;
  const unsigned char col[3] = {m_bB, m_bG, m_bR};  // memory order
  const unsigned cA = m_bA, mixA = m_bMixAlpha;
  const unsigned t0 = cA == 255 ? mixA : (mixA == 255 ? cA : Div(cA * mixA));
  if (m_nComposition == 0) {
    // DoLineRow sends composition 0 here only for 8-bit images, so n pixels are n bytes.
    std::memset(row, int(t0), size_t(n));
    return;
  }
  if (D == 8) {
    for (unsigned char *P = row; P < row + n; ++P) {
      const unsigned d = *P;
      if (d == 255) continue;
      *P = static_cast<unsigned char>(d == 0 ? t0 : (t0 == 255 ? 255u : std::min(d + Div((255u - d) * t0), 255u)));
    }
    return;
  }
  // DoLineRow has already turned away zero alphas, so this happens when a small product vanishes,
  // such as 10 * 10 / 255. The colour is still stored in transparent pixels to agree with DoPiece.
  if (t0 == 0) {
    // Only transparent pixels take the colour, still transparent.
    for (unsigned char *P = row; P < row + 4 * n; P += 4)
      if (P[3] == 0) P[0] = col[0], P[1] = col[1], P[2] = col[2];
    return;
  }
  // The blend's row rule at weight t0 gives every pixel's result bit for bit.
  UCBlend32 blend(0xFF000000u | uint32_t(col[0]) << 16 | uint32_t(col[1]) << 8 | col[2], m_bNotChangeAlpha);
  // ForEachPiece cuts pieces at block edges, so n never exceeds this array.
  unsigned char weights[UCVOffscreen::kBlockSize];
  std::memset(weights, int(t0), size_t(n));
  blend.DoRow(row, row, weights, 255, n);
}

// ---- clone spans

void UCFastPixelMixer::DoPieceClone(int start, int end, int y, const unsigned char *coverage) {
  UCVOffscreen *dst = m_pDst;
  const int D = dst->GetBitCount();
  const bool gauss = GetStyleFlag(STYLE_GAUSS);
  int iy = 0;
  if (gauss && !GaussRow(y, iy)) return;
  const int my = m_pMask ? y * m_nMaskScale - m_nMaskOffsetY : 0;
  // The clone's weight comes from the mix alpha alone; the cache alpha only switches the span off
  // in DoLineRowClone when it is zero.
  const unsigned a = m_bMixAlpha;
  for (int x = start; x <= end; ++x) {
    const int i = x - start;
    unsigned e = a;
    if (!Weigh(x, coverage ? coverage + i : nullptr, my, gauss, iy, D >= 8, e)) continue;
    // The offset leads from destination to source: with -40, destination column 100 copies source
    // column 60.
    m_pClone->MoveCursor(x + m_nCloneOffsetX, y + m_nCloneOffsetY);
    const uint32_t s = m_pClone->Get32BitColor();  // an unallocated block reads as transparent black
    dst->MoveCursor(x, y);
    unsigned char *P = dst->GetCurrentAddress();
    if (!P) continue;
    const unsigned sA = s >> 24;
    if (D < 8) {
      if (GetStyleFlag(STYLE_DITHER) && e < 255 && (e == 0 || e < ucMixerBayer(x, y))) continue;
      dst->Set32BitColor(s);
    } else if (D == 8) {
      *P = static_cast<unsigned char>(e == 255 ? sA : int(*P) + int(e) * (int(sA) - int(*P)) / 255);
    } else {
      // 16- and 24-bit destinations take the 32-bit rule through their colour values (24-bit as opaque).
      uint32_t d = D == 32 ? (uint32_t(P[2]) | uint32_t(P[1]) << 8 | uint32_t(P[0]) << 16 | uint32_t(P[3]) << 24)
                           : dst->Get32BitColor();
      if (e == 255) {
        d = s;
      } else {
        const unsigned dA = d >> 24;
        // q is the resulting alpha times 255, and l is the source's share of it, so colours count
        // by their visibility. At e = 128, an opaque source over a transparent pixel gives l = 1,
        // the pure source colour, with alpha 128.
        const unsigned q = (255u - e) * dA + e * sA;
        uint32_t out = d & 0x00FFFFFF;
        // A transparent source keeps the destination colour and only lowers its alpha. The test of
        // q avoids dividing by zero when nothing visible remains.
        if (sA != 0 && q != 0) {
          const double l = double(e) * sA / q;
          out = 0;
          for (int k = 0; k < 3; ++k) {
            const int sc = int((s >> (8 * k)) & 0xFF), dc = int((d >> (8 * k)) & 0xFF);
            out |= uint32_t(int(l * sc + (1 - l) * dc) & 0xFF) << (8 * k);
          }
        }
        d = out | Div(q) << 24;
      }
      if (D == 32) {
        P[0] = static_cast<unsigned char>(d >> 16);
        P[1] = static_cast<unsigned char>(d >> 8);
        P[2] = static_cast<unsigned char>(d);
        P[3] = static_cast<unsigned char>(d >> 24);
      } else {
        dst->Set32BitColor(D == 24 ? d | 0xFF000000u : d);
      }
    }
  }
}
