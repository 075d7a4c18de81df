/*
 * Turns a text block into two 1-bit bitmaps, one of the glyphs and one of the edge around them,
 * and keeps the layer's size and place in step with the drawn box. RefreshTextBitmap is the
 * centre: it measures the text, resizes the bitmap, draws the glyphs and then derives the edge
 * from them. While editing is on, a changed box also moves the layer relative to the place SetEdit
 * remembered. Resizing, copying and converting change the text first and redraw from it last.
 */
#include "core/text/qvtextlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "common/length/uclength.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvstoredsection.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/wingdi.h"

namespace {

const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<QVTextLayer>);

constexpr uint32_t kInvert = 0x400, kInvertSwap = 0x800;

double baseResolution(const QVLayer &layer) {
  const QVPageInfo *page = layer.GetPageInfo();
  return page ? page->GetBaseResolution() : layer.GetResolution();
}

// The highest bit of a byte is the leftmost pixel: x = 10 reads byte 1 shifted right by 5. There
// is no bounds check, so callers keep x inside the row.
int inkAt(const BYTE *row, int x) { return !((row[x >> 3] >> (7 - (x & 7))) & 1); }
void setInk(BYTE *row, int x) { row[x >> 3] = static_cast<BYTE>(row[x >> 3] & ~(0x80 >> (x & 7))); }

}  // namespace

QVTextLayer::QVTextLayer() {
  SetLayerType(QVKIND_TEXT);
  SetDrawable(0);
  const uint32_t printability = GetPrintability();
  SetSpecialAttribute(printability == 2 || printability == 3 ? 0 : 0x71);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 0;
  m_haveSetting = 1;
  SetModifiable(1);
  SetNewLayer(0);
}

QVTextLayer::~QVTextLayer() = default;

void QVTextLayer::SetLayerCategory(uint32_t category) {
  m_category = category;
  SetCommonLayer(category == 1 || category == 0x100001 ? 0 : 1);
}

// Both values have to change together: the glyphs come from m_text, while the edge and offset
// arithmetic here uses the layer's resolution.
void QVTextLayer::SetLayerResolution(double r) {
  SetResolution(r);
  m_text.SetResolution(r);
}

void QVTextLayer::Create(double resolution, const UCPoint *position) {
  SetLayerResolution(resolution);
  if (position) SetOffset(*position);
}

// ---- the text ------------------------------------------------------------------------------------

void QVTextLayer::SetText(const QVText &text, int refresh) {
  // The old text goes before the new one is assigned, so the argument must not be this layer's own
  // text. With refresh other than 1 the bitmaps stay as they were until the caller refreshes.
  m_text.Destroy();
  m_text = text;
  if (refresh == 1) RefreshTextBitmap();
}

// The result is that of the text's own SetString; whether the refresh drew anything is not
// reported.
#define QV_TEXT_SET_STRING(params, args)   \
  int QVTextLayer::SetString params {      \
    const int done = m_text.SetString args; \
    RefreshTextBitmap();                   \
    return done;                           \
  }
QV_TEXT_SET_STRING((const char *t), (t))
QV_TEXT_SET_STRING((const char16_t *t), (t))
QV_TEXT_SET_STRING((const char *t, uint32_t s), (t, s))
QV_TEXT_SET_STRING((const char16_t *t, uint32_t s), (t, s))
QV_TEXT_SET_STRING((const char *t, const char *f, double z), (t, f, z))
QV_TEXT_SET_STRING((const char16_t *t, const char *f, double z), (t, f, z))
QV_TEXT_SET_STRING((const char *t, const char *f, double z, uint32_t s), (t, f, z, s))
QV_TEXT_SET_STRING((const char16_t *t, const char *f, double z, uint32_t s), (t, f, z, s))
#undef QV_TEXT_SET_STRING

int QVTextLayer::GetCharacterPath(UCString &out) const {
  if (m_text.GetCharacterPath().IsEmpty()) return 0;
  out = m_text.GetCharacterPath();
  return 1;
}

// ---- the bitmaps ---------------------------------------------------------------------------------

int QVTextLayer::GetEdgePixels() const {
  return UCLength(m_text.GetEdgeWidth(), 2, GetResolution()).GetAsPixel(GetResolution());
}

// Measuring needs a device context, so a 32 by 32 bitmap is made when there is none to take it
// from; this is why the method is not const. The rectangle carries no edge margin.
int QVTextLayer::GetDrawRect(UCRect &out) {
  if (!m_bitmap.IsValid()) m_bitmap.Create(nullptr, 32, 32, 1, 1);
  UCGdi *gdi = m_bitmap.GetGDI(nullptr);
  if (!gdi) return 0;
  const int done = m_text.GetDrawRect(gdi, out);
  m_bitmap.ReleaseGDI(gdi);
  return done;
}

int QVTextLayer::RefreshTextBitmap() {
  if (!m_bitmap.IsValid()) {
    m_bitmap.Create(nullptr, 32, 32, 1, 1);
    SetWidth(32);
    SetHeight(32);
  }
  UCRect r;
  // Nothing to draw: the bitmaps keep their old contents. The empty m_textRect makes the next
  // successful refresh build a new bitmap even when the size is the same.
  if (!GetDrawRect(r) || r.IsRectEmpty()) {
    m_textRect.SetRectEmpty();
    EditCentering(UCRect());
    return 0;
  }
  // The margin depends on the style bit alone, not on whether the edge is shown below, so
  // switching the preview during editing does not change the box. An edge of 2 pixels adds 4 to
  // width and height.
  const int e = (m_text.GetStyle() & QVTEXT_EDGE) ? GetEdgePixels() : 0;
  r.right += 2 * e;
  r.bottom += 2 * e;
  // m_textRect still describes the previous refresh here, which is why it is replaced only at the
  // end.
  if (m_bitmap.GetWidth() != r.Width() || m_bitmap.GetHeight() != r.Height() || m_textRect.IsRectEmpty()) {
    m_bitmap.Destroy();
    m_bitmap.Create(nullptr, r.Width(), r.Height(), 1, 1);
    SetWidth(r.Width());
    SetHeight(r.Height());
    EditCentering(r);
  }
  if (UCGdi *gdi = m_bitmap.GetGDI(nullptr)) {
    // White sets the bits to 1, which is background; without it a reused bitmap would keep the
    // previous glyphs.
    PatBlt(*gdi, 0, 0, r.Width(), r.Height(), WHITENESS);
    SetBkMode(*gdi, TRANSPARENT);
    ::SetTextColor(*gdi, RGB(0, 0, 0));
    // Starting e pixels in from both sides leaves the edge room to grow to the left and upwards.
    m_text.DrawGDI(gdi, e, e);
    m_bitmap.ReleaseGDI(gdi);
  }
  const uint32_t style = m_text.GetStyle();
  const bool edge = !m_edgeDisabled && (!m_editing || m_text.IsEdgePreview() == 1) && (style & QVTEXT_EDGE) &&
                    !(style & (kInvert | kInvertSwap));
  if (edge) {
    try {
      BuildEdgeBitmap();
    } catch (const UCException &) {
      // An edge that cannot be built is dropped, and the text is shown without it.
      m_edgeBitmap.Destroy();
    }
  } else {
    m_edgeBitmap.Destroy();
  }
  m_textRect = r;
  return 1;
}

// Ink grows outward from every ink pixel whose neighbour is background; the text's own ink stays out.
void QVTextLayer::BuildEdgeBitmap() {
  // Needs the glyphs already drawn into m_bitmap. Both bitmaps have the same size and depth, so
  // one stride serves both.
  const int w = m_bitmap.GetWidth(), h = m_bitmap.GetHeight(), pen = GetEdgePixels();
  m_edgeBitmap.Destroy();
  m_edgeBitmap.Create(nullptr, w, h, 1, 1);
  m_bitmap.Lock();
  m_edgeBitmap.Lock();
  const int stride = m_bitmap.GetRowBytes();
  const BYTE *src = m_bitmap.GetBaseAddress();
  BYTE *dst = m_edgeBitmap.GetBaseAddress();
  std::memset(dst, 0xFF, static_cast<size_t>(stride) * h);
  const auto ink = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h || inkAt(src + static_cast<size_t>(y) * stride, x);
  };
  // Bounds are inclusive and cut to the bitmap. With a pen of 0 the ranges below run from x to x -
  // 1, so nothing is set.
  const auto fill = [&](int x0, int x1, int y0, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) setInk(dst + static_cast<size_t>(y) * stride, x);
  };
  for (int y = 0; y < h; ++y) {
    const BYTE *row = src + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      if (!inkAt(row, x)) continue;
      // The open sides of the pixel: left, right, previous and next stored row. With a pen of 2,
      // an open left side at x = 10 inks 8 and 9; where two adjoining sides are open, the corner
      // between them gets a 2 by 2 square.
      const bool l = !ink(x - 1, y), r = !ink(x + 1, y), p = !ink(x, y - 1), n = !ink(x, y + 1);
      if (l) fill(x - pen, x - 1, y, y);
      if (r) fill(x + 1, x + pen, y, y);
      if (p) fill(x, x, y - pen, y - 1);
      if (n) fill(x, x, y + 1, y + pen);
      if (l && p) fill(x - pen, x - 1, y - pen, y - 1);
      if (p && r) fill(x + 1, x + pen, y - pen, y - 1);
      if (l && n) fill(x - pen, x - 1, y + 1, y + pen);
      if (r && n) fill(x + 1, x + pen, y + 1, y + pen);
    }
  }
  m_edgeBitmap.Unlock();
  m_bitmap.Unlock();
}

int QVTextLayer::RefreshTextBitmap(const QVTextLayer &other) {
  // Takes the finished pixels instead of drawing; text and resolution are not taken over. The
  // other layer must not be this one, whose bitmaps are destroyed before the copy.
  m_bitmap.Destroy();
  m_edgeBitmap.Destroy();
  const auto copy = [](const UCBitmap &from, UCBitmap &to) {
    to.Create(nullptr, from.GetWidth(), from.GetHeight(), 1, 1);
    auto &src = const_cast<UCBitmap &>(from);
    src.Lock();
    to.Lock();
    std::memcpy(to.GetBaseAddress(), src.GetBaseAddress(), static_cast<size_t>(src.GetRowBytes()) * src.GetHeight());
    to.Unlock();
    src.Unlock();
  };
  if (other.m_bitmap.IsValid()) copy(other.m_bitmap, m_bitmap);
  if (other.m_edgeBitmap.IsValid()) copy(other.m_edgeBitmap, m_edgeBitmap);
  SetWidth(other.GetWidth());
  SetHeight(other.GetHeight());
  m_textRect = other.m_textRect;
  SetOffset(other.GetOffset());
  return 1;
}

POINT QVTextLayer::GetTopLeftMergin() const {
  // The edge reaches farther out than the glyphs, so it decides when present. The lowest x and y
  // are found separately and may come from different pixels; y counts rows as stored.
  const UCBitmap &b = m_edgeBitmap.IsValid() ? m_edgeBitmap : m_bitmap;
  if (!b.IsValid() || b.GetBitCount() != 1) return POINT{0, 0};
  POINT out{INT_MAX, INT_MAX};
  auto &bits = const_cast<UCBitmap &>(b);
  bits.Lock();
  const BYTE *base = bits.GetBaseAddress();
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (inkAt(base + static_cast<size_t>(y) * b.GetRowBytes(), x)) {
        out.x = std::min<LONG>(out.x, x);
        out.y = std::min<LONG>(out.y, y);
      }
  bits.Unlock();
  return out;
}

// ---- places --------------------------------------------------------------------------------------

UCRect QVTextLayer::GetTextArea() const {
  const double r = GetResolution(), p = GetOffsetResolution();
  const int left = static_cast<int>(GetOffset().x * r / p), top = static_cast<int>(GetOffset().y * r / p);
  return UCRect(left, top, left + GetWidth(), top + GetHeight());
}

UCRect QVTextLayer::GetTextAreaForPage(int withShown) const {
  const double b = baseResolution(*this), q = GetOffsetResolution();
  // A layer not yet given its resolution measures at the page's.
  const double r = GetResolution() > 0 ? GetResolution() : b;
  // Offset and size are kept in different units, hence q for the one and r for the other: a width
  // of 300 at 600 becomes 150 on a page of 300. The caret box must already be in base pixels for
  // the union to fit.
  const int left = static_cast<int>(GetOffset().x * b / q), top = static_cast<int>(GetOffset().y * b / q);
  UCRect out(left, top, static_cast<int>(b * GetWidth() / r) + left, static_cast<int>(b * GetHeight() / r) + top);
  if (withShown == 1 && !m_caretBox.IsRectEmpty()) out.UnionRect(&out, &m_caretBox);
  return out;
}

void QVTextLayer::SetName(const char *name) {
  // String numbers indexed by attribute, 0 meaning no suffix. On a single page 5 to 8 repeat the
  // entries of 1 to 4: attribute 7 gives 1101 there and 1109 on a spread.
  static constexpr int kSingle[9] = {0, 1100, 1102, 1101, 1103, 1100, 1102, 1101, 1103};
  static constexpr int kSpread[9] = {0, 1104, 1106, 1105, 1107, 1108, 1110, 1109, 1111};
  // The suffix is added at every call, so the name passed in must come without one.
  UCString full = name ? name : "";
  const QVPageInfo *page = GetPageInfo();
  const bool single = !page || page->GetStructure() == 1;
  const int id = m_attribute <= 8 ? (single ? kSingle : kSpread)[m_attribute] : 0;
  QVMain *main = QVMain::GetMain();
  if (id && main && main->GetStringResource()) {
    UCString suffix;
    main->GetStringResource()->LoadStringA(suffix, id);
    full += suffix;
  }
  QVLayer::SetName(full);
}

// ---- editing -------------------------------------------------------------------------------------

void QVTextLayer::SetEdit(int on, int restore) {
  if (on) {
    m_editing = 1;
    m_editAnchor = GetOffset();
    m_editStartRect = m_textRect;
    m_editStartVertical = m_text.IsVertical();
    return;
  }
  if (restore) SetOffset(m_editAnchor);
  // Editing goes off before the refresh, so EditCentering leaves the offset alone and the edge no
  // longer depends on the preview.
  m_editing = 0;
  RefreshTextBitmap();
  m_editAnchor = UCPoint(0, 0);
  m_editStartRect.SetRectEmpty();
}

// Keeps the text where editing began while its box grows or turns.
void QVTextLayer::EditCentering(const UCRect &n) {
  // Positions are worked out from the anchor and the starting box rather than from the box of the
  // last refresh, so repeated refreshes do not add up rounding. Offset units become layer pixels
  // by r / p and go back by p / r.
  if (!m_editing) return;
  const double r = GetResolution(), p = GetOffsetResolution();
  const UCPoint &a = m_editAnchor;
  const UCRect &o = m_editStartRect;
  UCPoint off = GetOffset();
  const bool vertical = m_text.IsVertical();
  const auto centredX = [&] {
    // Half the growth goes to each side: a width of 100 at x = 500 growing to 140 puts the left
    // side at 480.
    const int x = static_cast<int>(a.x * r / p) - (n.Width() - o.Width()) / 2;
    return static_cast<int>(x * p / r);
  };
  if (m_editStartVertical && vertical) {
    // Uncentred vertical text keeps its right side: a width of 100 at x = 500 growing to 140
    // starts at 460, and both end at 600.
    const int x = static_cast<int>(a.x * r / p);
    const int left = m_centering ? x - (n.Width() - o.Width()) / 2 : x - n.Width() + o.Width();
    off.x = static_cast<int>(left * p / r);
  } else if (m_editStartVertical) {
    off.x = m_centering ? centredX() : a.x + static_cast<int>(o.Width() * p / r);
  } else if (vertical) {
    off.x = m_centering ? centredX() : a.x - static_cast<int>(n.Width() * p / r);
  } else {
    off.x = m_centering ? centredX() : a.x;
    if (!m_centering) off.y = a.y;
  }
  if (m_centering) {
    const int y = static_cast<int>(a.y * r / p) - (n.Height() - o.Height()) / 2;
    off.y = static_cast<int>(y * p / r);
  }
  SetOffset(off);
}

void QVTextLayer::SetInput(int on) {
  if (m_inputting && !on) {
    m_text.SetCaretIndex(0);
    m_text.ClearEditSelection();
  }
  m_inputting = on;
}

void QVTextLayer::SetCaretSize(const UCLength &width, const UCLength &height) {
  // Cached in pixels, so the caret size has to be set again after the layer's resolution changes.
  m_caretWidth = width.GetAsPixelD(GetResolution());
  m_caretHeight = height.GetAsPixelD(GetResolution());
}

int QVTextLayer::SetCaretIndex(const UCPoint &point, int extend, int nearest, int testOnly) {
  const int n = m_text.GetWordCount();
  const UCPoint shift = GetRealOffset();
  const bool vertical = m_text.IsVertical();
  int index = -1;
  for (int i = 0; i < n && index < 0; ++i) {
    const QVTextWord *w = m_text.GetWord(i);
    UCRect d = w->GetDrawRect();
    if (d.IsRectEmpty()) continue;
    d.OffsetRect(shift.x, shift.y);
    if (!d.PtInRect(point)) continue;
    // Words of vertical text are halved along y, but line breaks and special words are halved
    // along x as in horizontal text.
    const bool alongY = vertical && !w->IsReturnCode() && !w->IsSpecialWord();
    const int toStart = alongY ? point.y - d.top : point.x - d.left;
    const int toEnd = alongY ? d.bottom - point.y : d.right - point.x;
    // The exact middle counts as the second half: in a word from 10 to 20, point 15 gives the
    // position after it.
    index = i + (toStart >= toEnd ? 1 : 0);
  }
  if (index < 0) {
    if (!extend && !nearest) return 0;
    if (n == 0) return 0;
    // The point is moved into text coordinates, so the word rectangles are used unshifted. The
    // nearest centre puts the caret before its word; the end of the last word competes as well, so
    // that position n can be reached.
    const double px = point.x - shift.x, py = point.y - shift.y;
    double best = -1;
    for (int i = 0; i < n; ++i) {
      const UCRect &d = m_text.GetWord(i)->GetDrawRect();
      if (d.IsRectEmpty()) continue;
      const double dist = std::hypot((d.left + d.right) / 2.0 - px, (d.top + d.bottom) / 2.0 - py);
      if (best < 0 || dist < best) best = dist, index = i;
    }
    const UCRect &last = m_text.GetWord(n - 1)->GetDrawRect();
    const double ex = vertical ? (last.left + last.right) / 2.0 : last.right;
    const double ey = vertical ? last.bottom : (last.top + last.bottom) / 2.0;
    if (index < 0 || std::hypot(ex - px, ey - py) < best) index = n;
  }
  if (testOnly == 1) return 1;
  const int caret = m_text.GetCaretIndex();
  if (extend && caret != index) {
    // The selection includes both ends: caret 0 and index 2 select words 0 to 1.
    m_text.SetEditSelection(std::min(caret, index), std::max(caret, index) - 1);
  } else {
    m_text.SetCaretIndex(index);
  }
  return 1;
}

int QVTextLayer::ResizeText(double factor, int centering) {
  const int n = m_text.GetWordCount();
  // One size outside 1 to 300 refuses the whole change before anything is touched; size 0 is
  // passed over throughout.
  for (int i = 0; i < n; ++i) {
    const double s = m_text.GetWord(i)->GetFontSize();
    if (s != 0 && (s < 1 || s > 300)) return 0;
  }
  for (int i = 0; i < n; ++i) {
    const double s = m_text.GetWord(i)->GetFontSize();
    if (s == 0) continue;
    // One factor serves all words to keep their proportions: sizes 200 and 100 with factor 2 get
    // 1.5 and end at 300 and 150.
    if (factor * s < 1) factor = 1 / s;
    if (factor * s > 300) factor = 300 / s;
  }
  if (factor == 1.0) return 0;
  const int wasEditing = m_editing, wasCentering = m_centering;
  m_editAnchor = GetOffset();
  m_editStartRect = m_textRect;
  m_editStartVertical = m_text.IsVertical();
  m_editing = 1;
  m_centering = centering;
  const auto restore = [&] {
    // With editing already on, the refresh comes first so that EditCentering measures from the
    // anchor set above; SetEdit then takes the new place as the starting point.
    if (wasEditing == 1) RefreshTextBitmap();
    SetEdit(wasEditing, 0);
    m_centering = wasCentering;
  };
  try {
    // The clamp catches rounding past a limit, and also ruby sizes, which had no part in limiting
    // the factor.
    const auto scaled = [factor](double s) { return s == 0 ? s : std::clamp(factor * s, 1.0, 300.0); };
    for (int i = 0; i < n; ++i) {
      QVTextWord *w = m_text.GetWord(i);
      w->SetFontSize(scaled(w->GetFontSize()));
      if (w->GetWordGap() > 0) w->SetWordGap(w->GetWordGap() * factor);
    }
    for (int i = 0; i < m_text.GetRubiCount(); ++i) {
      QVTextRubi *rubi = m_text.GetRubi(i);
      rubi->SetFontSize(scaled(rubi->GetFontSize()));
    }
    const int lines = std::min(m_text.GetLineCount(), QVTEXT_MAX_LINES);
    for (int l = 0; l < lines; ++l)
      if (m_text.GetLineGap(l) > 0) m_text.SetLineGap(l, m_text.GetLineGap(l) * factor);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return 1;
}

// ---- copies and the file -------------------------------------------------------------------------

QVLayer *QVTextLayer::CopyLayer(int, QVPageDocument *page, uint32_t, int) {
  QVLayer *made = QVLayer::CopyLayer(1, page, 0, 0);
  auto *copy = dynamic_cast<QVTextLayer *>(made);
  if (!copy) return made;
  try {
    copy->SetLayerResolution(GetResolution());
    copy->m_attribute = m_attribute == 9 ? 0 : m_attribute;
    copy->m_text = m_text;
    copy->m_text.SetResolution(GetResolution());
    copy->m_textRect = m_textRect;
    const double base = baseResolution(*copy);
    const double mine = GetOffsetResolution(), theirs = copy->GetOffsetResolution();
    // For a page with other units the copy is brought to that page's base resolution and its
    // offset is rescaled: 120 at 1200 becomes 60 at 600.
    if (mine != theirs || GetResolution() != base) {
      copy->SetLayerResolution(base);
      const double doc = copy->GetDocumentOffsetResolution();
      const UCPoint &o = GetOffset();
      copy->SetOffset(UCPoint(static_cast<int>(o.x * doc / mine), static_cast<int>(o.y * doc / mine)));
      copy->SetOffsetResolution(copy->GetOffsetResolution());
    }
    copy->RefreshTextBitmap();
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

void QVTextLayer::WriteSelf(UCArchive &ar) {
  // ReadSelf has to open and close the same sections in the same order. Versions below 0x400 carry
  // no attribute.
  ar.BeginSection();
  m_text.Write(ar);
  if (GetSerializeVersion() >= 0x400) {
    ar.BeginSection();
    ar << m_attribute;
    ar.EndSection();
  }
  ar.EndSection();
}

void QVTextLayer::ReadSelf(UCArchive &ar) {
  // Everything is read into locals first, so an exception from damaged data leaves the layer's
  // text and attribute as they were.
  QVText text;
  uint32_t attribute = 0;
  qvReadStoredForm([&] {
    ar.BeginSection();
    text.Read(ar);
    if (GetSerializeVersion() >= 0x400) {
      ar.BeginSection();
      ar >> attribute;
      ar.EndSection();
    }
    ar.EndSection();
  });
  m_text = text;
  m_attribute = attribute <= 9 ? attribute : 0;
  if (GetSerializeVersion() == 0x200) m_text.AdjustWordSize();
  if (GetNoReadImage()) return;
  const double base = baseResolution(*this);
  // A layer finer than its page comes down to the page's resolution, 1200 on a 600 page to 600; a
  // coarser one stays.
  if (base < GetResolution()) SetLayerResolution(base);
  m_text.SetResolution(GetResolution());
  RefreshTextBitmap();
}

void QVTextLayer::Convert(UCFilePath &file, int kind, UCLength *, UCLength *, UCLength *, UCLength *) {
  if (!file.IsExistence()) return;
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, 512000);
  ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  QVText text;
  qvReadStoredForm([&] {
    int32_t unused = 0;
    // Four integers are passed over for every kind, and kind 4 has two more before its text block.
    // Other kinds leave the layer unchanged.
    for (int i = 0; i < 4; ++i) ar >> unused;
    if (kind != 4) return;
    ar >> unused >> unused;
    text.Convert(ar);
  });
  ar.FileClose();
  if (kind != 4) return;
  m_text = text;
  m_text.SetResolution(GetResolution());
  RefreshTextBitmap();
}
