/*
 * Mixes colours into a destination image one pixel at a time. SetDstOffscreen picks three routines
 * by depth, and each Do call goes through one of them: it takes a starting value, runs it through
 * the chain at m_pHead and writes the result back. The span methods clip to the image, place the
 * destination, clone and mask cursors, then fold mask and weight into the alpha of each Do.
 * Without a destination, a known depth or a chain, nothing is written.
 */
#include "common/mixer/ucvoffpixelmixer.h"

#include <algorithm>
#include <typeinfo>

#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmask.h"

// The per-depth routines. Each works on the pixel under the destination's cursor, and writes nothing
// where the cursor has no pixel (outside the image) or no chain is set.
struct UCVOffPixelMixerKernels {
  static bool Ready(const UCVOffPixelMixer &m) { return m.m_pHead && m.m_pDst && m.m_pDst->GetCurrentAddress(); }
  static unsigned char Value8(const UCVOffPixelMixer &m, const UCComplexColor &c) {
    // Black has an inverted brightness of 256, which would wrap to 0 in a byte, so it is capped at
    // 255.
    if (m.m_bUse8BitBrightness) return static_cast<unsigned char>(std::min(c.GetInvertBrightness(), 255));
    return static_cast<unsigned char>(c.GetA());
  }

  static void Mix8(UCVOffPixelMixer &m, const UCComplexColor &c, int alpha) {
    if (!Ready(m)) return;
    unsigned char v = m.m_pDst->Get8BitColor();
    m.m_pHead->Do8Bit(&v, Value8(m, c), static_cast<unsigned char>(alpha));
    m.m_pDst->Set8BitColor(v);
  }
  static void Mix24(UCVOffPixelMixer &m, const UCComplexColor &c, int alpha) {
    if (!Ready(m)) return;
    uint32_t v = m.m_pDst->Get24BitColor();
    m.m_pHead->Do24Bit(&v, c.GetColor(), static_cast<unsigned char>(alpha));
    m.m_pDst->Set24BitColor(v);
  }
  static void Mix32(UCVOffPixelMixer &m, const UCComplexColor &c, int alpha) {
    if (!Ready(m)) return;
    uint32_t v = m.m_pDst->Get32BitColor();
    m.m_pHead->Do32Bit(&v, c.GetColor(), static_cast<unsigned char>(alpha));
    m.m_pDst->Set32BitColor(v);
  }
  // The plain colour step passes the mixer's own alpha, while the alpha inside c travels
  // separately as part of the colour.
  static void Color8(UCVOffPixelMixer &m, const UCComplexColor &c) { Mix8(m, c, m.m_nAlpha); }
  static void Color24(UCVOffPixelMixer &m, const UCComplexColor &c) { Mix24(m, c, m.m_nAlpha); }
  static void Color32(UCVOffPixelMixer &m, const UCComplexColor &c) { Mix32(m, c, m.m_nAlpha); }

  // The two-colour routines start from c instead of the stored pixel, so the destination is
  // overwritten without being read. Only s follows the brightness setting; c gives its alpha
  // directly.
  static void Two8(UCVOffPixelMixer &m, const UCComplexColor &c, const UCComplexColor &s, int alpha) {
    if (!Ready(m)) return;
    unsigned char v = static_cast<unsigned char>(c.GetA());
    m.m_pHead->Do8Bit(&v, Value8(m, s), static_cast<unsigned char>(alpha));
    m.m_pDst->Set8BitColor(v);
  }
  static void Two24(UCVOffPixelMixer &m, const UCComplexColor &c, const UCComplexColor &s, int alpha) {
    if (!Ready(m)) return;
    uint32_t v = c.GetColor();
    m.m_pHead->Do24Bit(&v, s.GetColor(), static_cast<unsigned char>(alpha));
    m.m_pDst->Set24BitColor(v);
  }
  static void Two32(UCVOffPixelMixer &m, const UCComplexColor &c, const UCComplexColor &s, int alpha) {
    if (!Ready(m)) return;
    uint32_t v = c.GetColor();
    m.m_pHead->Do32Bit(&v, s.GetColor(), static_cast<unsigned char>(alpha));
    m.m_pDst->Set32BitColor(v);
  }
};

using K = UCVOffPixelMixerKernels;

UCVOffPixelMixer::UCVOffPixelMixer() {
  m_color.SetColor(255, 0, 0, 0);
  m_subColor.SetColor(255, 255, 255, 255);
}

// A null image passes depth 0, which clears the routines and turns every Do into a no-op.
void UCVOffPixelMixer::SetDstOffscreen(UCVOffscreen *image) { SetDstOffscreen(image ? image->GetBitCount() : 0, image); }

// The routines follow bitCount, not the image's own depth, whereas GetMixerBitCount reports the
// image's.
void UCVOffPixelMixer::SetDstOffscreen(int bitCount, UCVOffscreen *image) {
  m_pDst = image;
  switch (bitCount) {
    case 1:
    case 8:
      m_pfnColor = K::Color8;
      m_pfnColorAlpha = K::Mix8;
      m_pfnTwoColor = K::Two8;
      break;
    case 16:
    case 24:
      m_pfnColor = K::Color24;
      m_pfnColorAlpha = K::Mix24;
      m_pfnTwoColor = K::Two24;
      break;
    case 2:  // the 2-bit image converts on get and set
    case 32:
      m_pfnColor = K::Color32;
      m_pfnColorAlpha = K::Mix32;
      m_pfnTwoColor = K::Two32;
      break;
    default:
      m_pfnColor = nullptr;
      m_pfnColorAlpha = nullptr;
      m_pfnTwoColor = nullptr;
      break;
  }
}

int UCVOffPixelMixer::GetMixerBitCount() const { return m_pDst ? m_pDst->GetBitCount() : 0; }

// Replaces the whole chain. The links of the old head are left alone, so the returned pointer
// still leads to its followers.
UCPixelMixer *UCVOffPixelMixer::SetNode(UCPixelMixer *mixer) {
  UCPixelMixer *old = m_pHead;
  m_pHead = mixer;
  return old;
}

// Appends at the tail and returns the node it was linked behind, or null when the mixer became the
// head. The mixer must not already be in the chain, or the links would form a ring and the walk
// would not end.
UCPixelMixer *UCVOffPixelMixer::PushNode(UCPixelMixer *mixer) {
  if (!m_pHead) {
    m_pHead = mixer;
    return nullptr;
  }
  UCPixelMixer *last = m_pHead;
  while (last->GetNext()) last = last->GetNext();
  last->SetNext(mixer);
  return last;
}

// Puts the mixer, with whatever is linked behind it, before the present chain. A null mixer
// empties the chain.
void UCVOffPixelMixer::FrontNode(UCPixelMixer *mixer) {
  if (m_pHead && mixer) {
    UCPixelMixer *last = mixer;
    while (last->GetNext()) last = last->GetNext();
    last->SetNext(m_pHead);
  }
  m_pHead = mixer;
}

const UCPixelMixer *UCVOffPixelMixer::GetBlend32Head() const {
  // Two32 also serves 2-bit images, so the depth is tested separately. The typeid comparison
  // accepts the exact blend class and rejects classes derived from it, which may mix differently.
  if (m_pfnTwoColor != K::Two32 || !m_pDst || m_pDst->GetBitCount() != 32 || !m_pHead ||
      typeid(*m_pHead) != typeid(UCPixelMixerBlend))
    return nullptr;
  return m_pHead;
}

// Maps a destination point to the source as origin + point - left-top: with origin (10, 1) and
// left-top (0, 0), destination (0, 0) reads source (10, 1).
void UCVOffPixelMixer::RelativeCloneCursor(int x, int y) {
  if (m_pClone)
    m_pClone->MoveCursor(m_ptCloneOrigin.x + x - m_ptCloneLeftTop.x, m_ptCloneOrigin.y + y - m_ptCloneLeftTop.y);
}
void UCVOffPixelMixer::RelativeCloneCursorX(int x) {
  if (m_pClone) m_pClone->MoveCursorX(m_ptCloneOrigin.x + x - m_ptCloneLeftTop.x);
}
void UCVOffPixelMixer::RelativeCloneCursorY(int y) {
  if (m_pClone) m_pClone->MoveCursorY(m_ptCloneOrigin.y + y - m_ptCloneLeftTop.y);
}
void UCVOffPixelMixer::NextCloneCursorX() {
  if (m_pClone) m_pClone->NextCursorX();
}
void UCVOffPixelMixer::NextCloneCursorY() {
  if (m_pClone) m_pClone->NextCursorY();
}

// An unallocated source block reads as transparent white.
UCComplexColor UCVOffPixelMixer::CloneColor() const {
  const uint32_t c = m_pClone->GetCurrentAddress() ? m_pClone->Get32BitColor() : 0x00FFFFFFu;
  return UCComplexColor(c);
}

void UCVOffPixelMixer::DoClone() {
  // CloneColor dereferences the source, so it must be checked first.
  if (m_pClone) Do(CloneColor());
}
void UCVOffPixelMixer::DoClone(int alpha) {
  if (m_pClone) Do(CloneColor(), alpha);
}

void UCVOffPixelMixer::DoLineRow(int start, int end, int y, const UCVOffPixelMask *mask, const UCComplexColor *colour,
                                 const UCPoint &offset) {
  // The row is tested before any cursor moves, so a row outside the image leaves all cursors where
  // they were.
  if (!m_pDst || y < 0 || y >= m_pDst->GetHeight()) return;
  // Cut to the image: the cursor would step on into a block's memory beyond the right edge.
  start = std::max(start, 0);
  end = std::min(end, m_pDst->GetWidth() - 1);
  if (end < start) return;
  m_pDst->MoveCursor(start, y);
  // The loop moves the mask by column only, so its row has to be set here.
  if (mask) mask->MoveCursorY(m_pDst, y);
  const UCComplexColor c = colour ? *colour : m_color;
  const int a = m_nAlpha;
  const bool normal = mask && mask->IsNormalMask();
  const bool extension = mask && mask->IsExtensionMask();
  // The clone cursor is placed from the clipped start, which keeps source and destination aligned
  // when columns are cut off at the left.
  if (m_pClone)
    m_pClone->MoveCursor(m_ptCloneOrigin.x + start - m_ptCloneLeftTop.x - offset.x,
                         m_ptCloneOrigin.y + y - m_ptCloneLeftTop.y - offset.y);
  for (int x = start; x <= end; ++x) {
    const int cx = m_pDst->GetCursorPosX();
    if (m_pClone) {
      if (normal) {
        const int k = mask->GetMaskFreeValueX(m_pDst, cx);
        // Adding 1 to the alpha lets full alpha pass the mask value unchanged: k 200 with a 255
        // gives 200 * 256 >> 8 = 200, and k 128 with a 127 gives 64.
        if (k) DoClone((k * (a + 1)) >> 8);
      } else if (extension) {
        // A 1-bit mask only allows or blocks, so the alpha is used unscaled.
        if (mask->IsMaskFreeXEx(m_pDst, cx)) DoClone(a);
      } else {
        DoClone(a);
      }
      m_pClone->NextCursorX();
    } else {
      if (normal) {
        const int k = mask->GetMaskFreeValueX(m_pDst, cx);
        if (k) Do(c, ((a + 1) * k) >> 8);
      } else if (extension) {
        if (mask->IsMaskFreeXEx(m_pDst, cx)) Do(c);
      } else {
        Do(c);
      }
    }
    m_pDst->NextCursorX();
  }
}

void UCVOffPixelMixer::DoLineRowBuffer(const unsigned char *weights, int start, int end, int y,
                                       const UCVOffPixelMask *mask, const UCComplexColor *colour,
                                       const UCPoint &offset) {
  if (!m_pDst || !weights || y < 0 || y >= m_pDst->GetHeight()) return;
  if (start < 0) {
    // weights[0] belongs to the unclipped start. With start -3 the pointer moves on by 3, so
    // column 0 uses the fourth weight.
    weights -= start;
    start = 0;
  }
  end = std::min(end, m_pDst->GetWidth() - 1);
  if (end < start) return;
  m_pDst->MoveCursor(start, y);
  if (mask) mask->MoveCursorY(m_pDst, y);
  const UCComplexColor c = colour ? *colour : m_color;
  const int b = m_nAlpha + 1;
  const bool normal = mask && mask->IsNormalMask();
  const bool extension = mask && mask->IsExtensionMask();
  if (m_pClone)
    m_pClone->MoveCursor(m_ptCloneOrigin.x + start - m_ptCloneLeftTop.x - offset.x,
                         m_ptCloneOrigin.y + y - m_ptCloneLeftTop.y - offset.y);
  for (int x = start; x <= end; ++x) {
    const int k = weights[x - start];
    if (k) {
      const int cx = m_pDst->GetCursorPosX();
      // -1 marks a pixel the mask blocks. A weight that rounds down to 0 is still passed to the
      // chain.
      int w = -1;
      if (normal) {
        const int mv = mask->GetMaskFreeValueX(m_pDst, cx);
        // Weight and alpha are combined first, then scaled by the mask: k 128 with alpha 255 gives
        // 128, and mask value 200 makes it 200 * 129 >> 8 = 100.
        if (mv) w = (mv * (((k * b) >> 8) + 1)) >> 8;
      } else if (!extension || mask->IsMaskFreeXEx(m_pDst, cx)) {
        w = (b * k) >> 8;
      }
      if (w >= 0) {
        if (m_pClone)
          DoClone(w);
        else
          Do(c, w);
      }
    }
    // Both cursors step even for skipped pixels; otherwise the clone source would lag behind the
    // destination.
    if (m_pClone) m_pClone->NextCursorX();
    m_pDst->NextCursorX();
  }
}

void UCVOffPixelMixer::DoLineRowCopy(int start, int end, UCVOffscreen *source, double sx, double sy, double dx,
                                     double dy, const UCVOffPixelMask *mask) {
  if (!m_pDst || !source) return;
  // The row comes from the destination cursor, so the caller must have placed it, along with the
  // mask's row, before the call.
  const int row = m_pDst->GetCursorPosY();
  if (row < 0 || row >= m_pDst->GetHeight()) return;
  UCComplexColor c = m_color;
  const int g = c.GetA(), w = g + 1;
  // Source positions are 16.16 fixed point: 2.5 becomes 163840, and shifting right by 16 gives
  // column 2. Coordinates must stay below 32768 in magnitude to fit an int.
  int X = int(sx * 65536), Y = int(sy * 65536);
  const int DX = int(dx * 65536), DY = int(dy * 65536);
  if (start < 0) {
    // Advances the source past the columns cut off at the left: start -3 with a step of 0.5 moves
    // it 1.5 columns.
    X += DX * -start;
    Y += DY * -start;
    start = 0;
  }
  end = std::min(end, m_pDst->GetWidth());
  if (end <= start) return;
  m_pDst->MoveCursor(start, row);
  const bool normal = mask && mask->IsNormalMask();
  const bool extension = mask && mask->IsExtensionMask();
  const int sbits = source->GetBitCount(), dbits = m_pDst->GetBitCount();
  // The source step and cursor step sit in the loop header so that each continue below still
  // advances them.
  for (int x = start; x < end; ++x, X += DX, Y += DY, m_pDst->NextCursorX()) {
    int m = 255;
    const int cx = m_pDst->GetCursorPosX();
    if (normal) {
      m = mask->GetMaskFreeValueX(m_pDst, cx);
      if (m == 0) continue;
    } else if (extension && !mask->IsMaskFreeXEx(m_pDst, cx)) {
      continue;
    }
    source->MoveCursor(X >> 16, Y >> 16);
    if (sbits == 2) {
      const uint32_t s = source->Get32BitColor();
      if (dbits == 1 || dbits == 8) {
        // An 8-bit or 1-bit destination takes only the opaque black pixels of a 2-bit source; the
        // sub colour plays no part.
        if (s != 0xFF000000u) continue;
        UCComplexColor o = c;
        if (normal) o.SetA((m * w) >> 8);
        Do(o);
      } else {
        if (s == 0) continue;
        // Black pixels take the main colour and other non-zero ones the sub colour, each scaled by
        // its own alpha.
        UCComplexColor o = s == 0xFF000000u ? c : m_subColor;
        if (normal) o.SetA((m * (o.GetA() + 1)) >> 8);
        Do(o);
      }
    } else if (sbits <= 8 || dbits == 2) {
      // Here the source is coverage for the main colour, not a colour itself. With alpha 255, k
      // 128 gives 128, and a mask value of 200 lowers it to 100.
      const int k = source->Get8BitColor();
      if (k == 0) continue;
      UCComplexColor o = c;
      const int wk = (w * k) >> 8;
      o.SetA(normal ? (m * (wk + 1)) >> 8 : wk);
      Do(o);
    } else {
      const uint32_t s = source->Get32BitColor();
      const int sa = int(s >> 24);
      if (sa == 0) continue;
      UCComplexColor o(s);
      // A colour source keeps its own colour and takes only the alpha from m_color: sa 128 with g
      // 255 stays 128. Do then passes m_nAlpha to the chain as well.
      const int ga = (g * (sa + 1)) >> 8;
      o.SetA(normal ? (m * (ga + 1)) >> 8 : ga);
      Do(o);
    }
  }
}
