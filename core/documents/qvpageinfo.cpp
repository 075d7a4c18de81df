/*
 * Holds the geometry of a page as lengths that carry their own unit: the page, a finish frame
 * (tombow) with its bleed (ditch), and an inner frame (edge) shifted from the centre by an offset.
 * Presets, margins and alignment rewrite these lengths, and the margins are computed from the
 * frames rather than stored. Editing arithmetic goes through InUnit and FromUnit, so it runs in
 * the page's unit, where 0 means pixels at the base resolution and 2 means mm. Archive and
 * registry values are loaded into a copy, which replaces the object only once IsSound accepts it.
 */
#include "core/documents/qvpageinfo.h"

#include <cmath>
#include <initializer_list>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "platform/ulw/ulmath.h"

namespace {

// The sheet, the finish frame, the inner frame and the bleed of one paper type. SetPaperType finds
// the entry at type - 1, so the position in the table is part of the data.
struct PaperPreset {
  double paperW, paperH, finishW, finishH, innerW, innerH, ditch;
};

// Types 1 to 8, in mm.
const PaperPreset kPresets[8] = {
    {210, 297, 182, 257, 149, 219, 5}, {148, 210, 128, 182, 105, 150, 5}, {105, 148, 91, 128, 80, 105, 5},
    {257, 364, 210, 297, 180, 268, 5}, {182, 257, 148, 210, 125, 180, 5}, {128, 182, 105, 148, 90, 125, 5},
    {100, 148, 100, 148, 100, 148, 0}, {297, 420, 257, 364, 212, 300, 5},
};

// The order in which CalcPaperType tries the paper sizes.
const struct {
  // Type 9 can be recognised here but has no preset. The widths lie at least 5 mm apart and the
  // match allows 1 mm, so no size fits two entries.
  int32_t type;
  int w, h;
} kRecognised[] = {{4, 257, 364}, {5, 182, 257}, {6, 128, 182}, {9, 329, 483}, {8, 297, 420},
                   {1, 210, 297}, {2, 148, 210}, {3, 105, 148}, {7, 100, 148}};

}  // namespace

QVPageInfo::QVPageInfo()
    : m_tombowMergeDitch(0, 2), m_edgeOffsetX(0, 2), m_edgeOffsetY(0, 2), m_unit(QVMain::GetDefaultLengthUnit()) {
  SetBaseResolution(600);
  SetPaperType(QVPAPER_A4, 0);
}

QVPageInfo::~QVPageInfo() = default;

void QVPageInfo::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    Read(ar);
  else
    Write(ar);
}

// --- resolutions -----------------------------------------------------------------------------------

void QVPageInfo::SetBaseResolution(double r) {
  m_baseResolution = r;
  if (r == 600 || r == 1200)
    m_offsetResolution = 1200;
  else if (r == 720 || r == 1440)
    m_offsetResolution = 1440;
  else
    m_offsetResolution = r;
  // Past the integers (a damaged store) there is no integer part to divide.
  const int64_t n = std::fabs(r) < 9e18 ? static_cast<int64_t>(r) : 0;
  // Above 720 the three reduced resolutions aim at 1/2, 1/4 and 1/8 of the base, otherwise at 1,
  // 1/2 and 1/4. Thus 1200 gives 600, 300 and 150, and 600 gives 600, 300 and 150 as well.
  const bool high = r > 720;
  // The largest of the divisors up to max that divides n, as a resolution; r when none does.
  auto divided = [&](int64_t max) -> double {
    // Halves the divisor until it divides evenly: 750 with max 8 fails for 8 and 4 and gives 375
    // for 2. An odd n falls through to r.
    for (int64_t d = max; d >= 2; d /= 2)
      if (n % d == 0) return static_cast<double>(n / d);
    return r;
  };
  m_lowResolution = (high && n % 2 == 0) ? static_cast<double>(n / 2) : r;
  // A reduced resolution must stay above 72, or the next higher one takes its place: 200 gives 200
  // and 100, and the 50 is replaced by 100. For a huge r, n is 0, so the quotient 0 ends here and
  // all three become r.
  if (m_lowResolution <= 72) {
    m_lowResolution = m_lowerResolution = m_lowestResolution = r;
    return;
  }
  m_lowerResolution = divided(high ? 4 : 2);
  if (m_lowerResolution <= 72) {
    m_lowerResolution = m_lowestResolution = m_lowResolution;
    return;
  }
  m_lowestResolution = divided(high ? 8 : 4);
  if (m_lowestResolution <= 72) m_lowestResolution = m_lowerResolution;
}

// --- sizes and presets -----------------------------------------------------------------------------

double QVPageInfo::InUnit(const UCLength &length) const {
  // In pixels this yields whole pixels, so a length stored in mm loses its fraction on the way
  // through.
  if (m_unit != 0) return length.GetAs(m_unit);
  return length.GetAsPixel(m_baseResolution);
}

UCLength QVPageInfo::FromUnit(double value) const {
  if (m_unit != 0) return UCLength(value, m_unit, m_baseResolution);
  // Pixel lengths are kept whole by cutting the fraction towards zero: 10.7 becomes 10 and -10.7
  // becomes -10.
  return UCLength(std::trunc(value), 0, m_baseResolution);
}

// Structure 1 is a single page and 0 a spread whose m_width covers two papers. With adjust set,
// the width is halved or doubled to keep the paper size; without it, m_width stays and is merely
// read differently.
void QVPageInfo::SetStructure(int32_t structure, int adjust) {
  // Without this return a repeated call with adjust would halve or double the width again.
  if (structure == m_structure) return;
  m_structure = structure;
  if (!adjust) return;
  if (m_unit == 0) {
    const int px = GetWidthAsPixel();
    // Integer division drops an odd pixel: 1001 becomes 500, and going back to a spread gives
    // 1000.
    if (structure == 1) m_width = UCLength(px / 2, 0, m_baseResolution);
    // The factor is a double so that a large pixel count cannot overflow int.
    if (structure == 0) m_width = UCLength(px * 2.0, 0, m_baseResolution);
    return;
  }
  if (structure == 1) m_width = FromUnit(InUnit(m_width) / 2);
  if (structure == 0) m_width = FromUnit(InUnit(m_width) * 2);
}

int QVPageInfo::GetTombowMerge(double &mm) const {
  // While merging is off the caller gets 0 mm, but the stored ditch is kept for when it is turned
  // on again.
  if (!m_tombowMerge) {
    mm = 0;
    return 0;
  }
  mm = m_tombowMergeDitch.GetAs(2);
  return 1;
}

void QVPageInfo::SetTombowMerge(int32_t merge, const UCLength &ditch) {
  m_tombowMerge = merge;
  m_tombowMergeDitch = ditch;
}

// Width of one paper, which for a spread is half of m_width. Code that compares with paper sizes
// must use this and not m_width.
UCLength QVPageInfo::GetPaperWidth() const { return m_structure == 1 ? m_width : m_width / 2; }

void QVPageInfo::SetPageSize(const UCLength &width, const UCLength &height) {
  m_width = width;
  m_height = height;
  m_paperType = QVPAPER_CUSTOM;
  // Both sides are compared in mm because they may carry different units. A square page counts as
  // orientation 0. The finish and inner frames are left as they were.
  m_orientation = height.GetAs(2) >= width.GetAs(2) ? 0 : 1;
}

void QVPageInfo::SetPaperType(int32_t type, int32_t orientation) {
  m_paperType = type;
  m_orientation = orientation;
  // A type without a preset, such as custom or 9, records only the type and orientation and keeps
  // every length.
  if (type < 1 || type > 8) return;
  const PaperPreset &p = kPresets[type - 1];
  m_width = Millimetres(orientation == 1 ? p.paperH : p.paperW);
  m_height = Millimetres(orientation == 1 ? p.paperW : p.paperH);
  m_tombowWidth = Millimetres(p.finishW);
  m_tombowHeight = Millimetres(p.finishH);
  m_edgeWidth = Millimetres(p.innerW);
  m_edgeHeight = Millimetres(p.innerH);
  m_tombowDitch = Millimetres(p.ditch);
  // The preset's inner frame is centred, so offsets left from earlier margin changes have to go.
  m_edgeOffsetX = Millimetres(0);
  m_edgeOffsetY = Millimetres(0);
}

int32_t QVPageInfo::CalcPaperType() const {
  // Uses the single paper, so a spread 420 mm wide is recognised by its 210 mm half. The entries
  // are upright sizes: 210 x 297 gives type 1, while 297 x 210 matches none and gives custom.
  const int w = ulDouble2Int(GetPaperWidth().GetAs(2));
  const int h = ulDouble2Int(m_height.GetAs(2));
  for (const auto &r : kRecognised)
    if (std::abs(w - r.w) <= 1 && std::abs(h - r.h) <= 1) return r.type;
  return QVPAPER_CUSTOM;
}

// With dimensions disabled, this and the following getters answer with the bare paper and no
// bleed. The stored frame lengths are not touched and apply again once the flag is set.
UCLength QVPageInfo::GetTombowWidth() const { return m_enableDimension ? m_tombowWidth : GetPaperWidth(); }
UCLength QVPageInfo::GetTombowHeight() const { return m_enableDimension ? m_tombowHeight : m_height; }
UCLength QVPageInfo::GetTombowDitch() const { return m_enableDimension ? m_tombowDitch : Millimetres(0); }
UCLength QVPageInfo::GetEdgeWidth() const { return m_enableDimension ? m_edgeWidth : GetPaperWidth(); }
UCLength QVPageInfo::GetEdgeHeight() const { return m_enableDimension ? m_edgeHeight : m_height; }

namespace {

// A frame side plus the bleed on both sides, in mm or, for a pixel frame, in its pixels.
UCLength WithBleed(const UCLength &side, const UCLength &ditch) {
  // A 182 mm frame with a 5 mm bleed becomes 192 mm. A frame in any other physical unit also comes
  // back in mm.
  if (side.GetUnit() != 0) return UCLength(side.GetAs(2) + 2 * ditch.GetAs(2), 2, side.GetResolution());
  const double r = side.GetResolution();
  // Uses the frame's own resolution and keeps fractions: 4300 px at 600 with a 5 mm bleed, about
  // 118.11 px a side, gives about 4536.2 px.
  return UCLength(side.GetData() + 2 * ditch.GetAsPixelD(r), 0, r);
}

}  // namespace

UCLength QVPageInfo::GetOutTombowWidth() const {
  return m_enableDimension ? WithBleed(m_tombowWidth, m_tombowDitch) : GetTombowWidth();
}

UCLength QVPageInfo::GetOutTombowHeight() const {
  return m_enableDimension ? WithBleed(m_tombowHeight, m_tombowDitch) : GetTombowHeight();
}

// Derives both frames from the present paper size and leaves the edge offsets alone. With
// dimensions disabled the frames coincide with the paper and the bleed is zero.
void QVPageInfo::SetAlignPageSize() {
  if (!m_enableDimension) {
    m_tombowWidth = m_edgeWidth = m_structure == 1 ? m_width : Millimetres(GetPaperWidth().GetAs(2));
    m_tombowHeight = m_edgeHeight = m_height;
    m_tombowDitch = Millimetres(0);
    return;
  }
  const double w = GetPaperWidth().GetAs(2);
  const double h = m_height.GetAs(2);
  // The finish frame is inset by this much on each side and the inner frame by one and a half
  // times as much. For a width of 210 mm dw is 15.5, giving frames of 179 and 163.5 mm.
  const double dw = 5 + 0.05 * w;
  const double dh = 5 + 0.05 * h;
  m_tombowDitch = Millimetres(5);
  m_tombowWidth = Millimetres(w - 2 * dw);
  m_tombowHeight = Millimetres(h - 2 * dh);
  m_edgeWidth = Millimetres(w - 3 * dw);
  m_edgeHeight = Millimetres(h - 3 * dh);
}

namespace {

template <size_t N>
void Snap(UCLength &length, const double (&sizes)[N]) {
  const double mm = length.GetAs(2);
  for (double s : sizes) {
    // Takes the nominal size when a length is less than 0.3 mm off: 4960 px at 600 is about 209.97
    // mm and becomes exactly 210 mm. The result is in mm even if the length was in pixels; a
    // length near no entry keeps its unit and value.
    if (std::fabs(mm - s) < 0.3) {
      length = UCLength(s, 2, length.GetResolution());
      return;
    }
  }
}

}  // namespace

// Turns lengths that miss a standard size by rounding into the exact size. Each length is matched
// on its own, so a page may have its width corrected and its height left.
void QVPageInfo::ConvertLength() {
  static const double kSingleWidths[] = {257, 182, 128, 329, 297, 210, 148, 105, 100};
  static const double kSpreadWidths[] = {514, 364, 256, 658, 594, 420, 296, 210, 200};
  static const double kHeights[] = {364, 257, 182, 483, 420, 297, 210, 148};
  static const double kTombowWidths[] = {182, 128, 91, 210, 148, 105, 257, 100};
  static const double kTombowHeights[] = {257, 182, 128, 297, 210, 148, 364};
  static const double kEdgeWidths[] = {149, 105, 80, 180, 125, 90, 212, 100};
  static const double kEdgeHeights[] = {219, 150, 105, 268, 180, 125, 300, 148};
  // A spread stores the width of two papers, so its table holds each single width doubled. 420 mm
  // is then taken as two sheets of 210.
  if (m_structure == 0)
    Snap(m_width, kSpreadWidths);
  else
    Snap(m_width, kSingleWidths);
  Snap(m_height, kHeights);
  Snap(m_tombowWidth, kTombowWidths);
  Snap(m_tombowHeight, kTombowHeights);
  Snap(m_edgeWidth, kEdgeWidths);
  Snap(m_edgeHeight, kEdgeHeights);
}

// --- margins ---------------------------------------------------------------------------------------

UCLength QVPageInfo::GetHeadMargin() const {
  // Half the slack between the frames plus the offset, since a positive offset moves the inner
  // frame away from the head. With heights of 257 and 219 mm the margin is 19, and an offset of 3
  // makes it 22.
  return FromUnit(InUnit(m_edgeOffsetY) + (InUnit(m_tombowHeight) - InUnit(m_edgeHeight)) / 2);
}

UCLength QVPageInfo::GetTailMargin() const {
  const double h = InUnit(m_height), th = InUnit(m_tombowHeight), eh = InUnit(m_edgeHeight);
  // The page height cancels out, leaving half the slack minus the offset: for 257, 219 and an
  // offset of 3 that is 16 mm. Head and tail margins together make up the difference of the two
  // frames.
  return FromUnit((h + th) / 2 - (eh + InUnit(m_edgeOffsetY) + (h - eh) / 2));
}

UCLength QVPageInfo::GetOuterMargin() const {
  return FromUnit(InUnit(m_edgeOffsetX) + (InUnit(m_tombowWidth) - InUnit(m_edgeWidth)) / 2);
}

UCLength QVPageInfo::GetInnerMargin() const {
  const double w = InUnit(m_width), tw = InUnit(m_tombowWidth), ew = InUnit(m_edgeWidth);
  // The page width cancels out as the height does in the tail margin, so using the full m_width of
  // a spread does not change the result.
  return FromUnit((w + tw) / 2 - (ew + InUnit(m_edgeOffsetX) + (w - ew) / 2));
}

namespace {

struct AxisMargin {
  double edge, offset;
};

// One axis of the inner frame with margin m on one side and the opposite margin kept; nearSide is the
// side the offset points to (head, outer).
AxisMargin KeepOpposite(double m, double opposite, double page, double frame, bool nearSide) {
  // Head 25 with tail 19 in a 257 mm frame on a 297 mm page leaves an edge of 213 and an offset of
  // 20 + 25 - 42 = 3. Setting the tail to 25 instead gives the same edge and an offset of -3. The
  // two margins must add up to less than the frame for the edge to stay positive.
  const double edge = frame - opposite - m;
  return {edge, nearSide ? (page - frame) / 2 + m - (page - edge) / 2 : opposite - (frame - edge) / 2};
}

}  // namespace

void QVPageInfo::SetHeadMargin(const UCLength &margin) {
  // The tail margin depends on both members assigned below, so it has to be read before either
  // changes. The other three setters follow the same order.
  const AxisMargin a = KeepOpposite(InUnit(margin), InUnit(GetTailMargin()), InUnit(m_height),
                                    InUnit(m_tombowHeight), true);
  m_edgeHeight = FromUnit(a.edge);
  m_edgeOffsetY = FromUnit(a.offset);
}

void QVPageInfo::SetTailMargin(const UCLength &margin) {
  const AxisMargin a = KeepOpposite(InUnit(margin), InUnit(GetHeadMargin()), InUnit(m_height),
                                    InUnit(m_tombowHeight), false);
  m_edgeHeight = FromUnit(a.edge);
  m_edgeOffsetY = FromUnit(a.offset);
}

void QVPageInfo::SetOuterMargin(const UCLength &margin) {
  const AxisMargin a = KeepOpposite(InUnit(margin), InUnit(GetInnerMargin()), InUnit(m_width),
                                    InUnit(m_tombowWidth), true);
  m_edgeWidth = FromUnit(a.edge);
  m_edgeOffsetX = FromUnit(a.offset);
}

void QVPageInfo::SetInnerMargin(const UCLength &margin) {
  const AxisMargin a = KeepOpposite(InUnit(margin), InUnit(GetOuterMargin()), InUnit(m_width),
                                    InUnit(m_tombowWidth), false);
  m_edgeWidth = FromUnit(a.edge);
  m_edgeOffsetX = FromUnit(a.offset);
}

// --- stored forms ----------------------------------------------------------------------------------

void QVPageInfo::Read(UCArchive &ar) {
  // Reading into a copy leaves this object whole if the read throws or the result is rejected. It
  // also means that optional fields absent from the section keep the values held here, apart from
  // the merge ditch.
  QVPageInfo read(*this);
  qvReadStoredForm([&] {
    double mergeMM = 0;
    ar.BeginSection();
    ar >> read.m_baseResolution >> read.m_structure >> read.m_width >> read.m_height >> read.m_paperType >>
        read.m_orientation >> read.m_tombowWidth >> read.m_tombowHeight >> read.m_tombowDitch >> read.m_edgeWidth >>
        read.m_edgeHeight >> read.m_name >> read.m_memo;
    // From here on a section may end before any group. The groups must be tested in the order in
    // which Write puts them out, as nothing in the data names a field.
    if (ar.GetRemainingSectionSize() > 0) ar >> read.m_tombowMerge >> mergeMM;
    if (ar.GetRemainingSectionSize() > 0) ar >> read.m_edgeOffsetX;
    if (ar.GetRemainingSectionSize() > 0) ar >> read.m_enableDimension;
    if (ar.GetRemainingSectionSize() > 0) ar >> read.m_unit;
    // The full length wins over the plain mm value read earlier. A section that ends before it
    // uses mergeMM, which is 0 if that was absent too.
    if (ar.GetRemainingSectionSize() > 0)
      ar >> read.m_tombowMergeDitch;
    else
      read.m_tombowMergeDitch = read.Millimetres(mergeMM);
    if (ar.GetRemainingSectionSize() > 0) ar >> read.m_edgeOffsetY >> read.m_pageMode;
    ar.EndSection();
  });
  // A geometry that gives no page is damage, told as such rather than drawn as an empty or endless page.
  if (!read.IsSound()) ucThrowError(UC_ERR_FILE_FORMAT);
  // A page mode without a bit depth falls back to 2 bits, so later code finds a depth set.
  if (!(read.m_pageMode & QVPAGEMODE_BITS_MASK)) read.m_pageMode |= QVPAGEMODE_BITS_2;
  // The reduced and offset resolutions are not stored and must be derived again from the base just
  // read.
  read.SetBaseResolution(read.m_baseResolution);
  *this = read;
}

bool QVPageInfo::IsSound() const {
  const double base = m_baseResolution;
  // Written as a negated range so that NaN, for which both comparisons are false, is rejected too.
  if (!(base >= kLeastResolution && base <= kMostResolution)) return false;
  if ((m_structure != 0 && m_structure != 1) || m_unit < 0 || m_unit > 9) return false;
  // Pixels checked as doubles: the whole-pixel sizes are clamped to int and would hide a page past them.
  auto inside = [base](const UCLength &l) {
    const double px = l.GetAsPixelD(base);
    return std::isfinite(l.GetData()) && std::isfinite(l.GetResolution()) && std::isfinite(l.GetAs(2)) &&
           std::fabs(px) <= kMostPixels;
  };
  // Only the page itself must cover a whole pixel. Frames, ditches and offsets may be zero or
  // negative as long as they are finite and within kMostPixels in size.
  bool sound = m_width.GetAsPixel(base) >= 1 && m_height.GetAsPixel(base) >= 1;
  for (const UCLength *l : {&m_width, &m_height, &m_tombowWidth, &m_tombowHeight, &m_tombowDitch, &m_edgeWidth,
                            &m_edgeHeight, &m_tombowMergeDitch, &m_edgeOffsetX, &m_edgeOffsetY})
    sound = sound && inside(*l);
  return sound;
}

// The order is the stored format and has to match Read. A new field belongs at the end, with its
// own check of the remaining section size there.
void QVPageInfo::Write(UCArchive &ar) const {
  ar.BeginSection();
  ar << m_baseResolution << m_structure << m_width << m_height << m_paperType << m_orientation << m_tombowWidth
     << m_tombowHeight << m_tombowDitch << m_edgeWidth << m_edgeHeight << m_name << m_memo;
  // The merge ditch goes out twice, here as plain mm and below as a full length, because Read
  // falls back to this one when the section ends early.
  ar << m_tombowMerge << m_tombowMergeDitch.GetAs(2);
  ar << m_edgeOffsetX << m_enableDimension << m_unit << m_tombowMergeDitch << m_edgeOffsetY << m_pageMode;
  ar.EndSection();
}

// The name and memo are not among the registry values, so they stay as they were even when the
// geometry is replaced.
void QVPageInfo::RegQueryValueA(UCRegKey &key) {
  // A stored geometry that gives no page keeps the one held before, as a damaged file does.
  QVPageInfo read(*this);
  read.QueryValues(key);
  if (read.IsSound()) *this = read;
}

void QVPageInfo::QueryValues(UCRegKey &key) {
  // Runs before IsSound has seen the value, so SetBaseResolution has to cope with any number the
  // registry holds.
  if (key.GetValue(m_baseResolution, "PageBaseResolution")) SetBaseResolution(m_baseResolution);
  key.GetValue(m_structure, "PageStructure");
  key.GetValue(m_width, "PageWidth");
  key.GetValue(m_height, "PageHeight");
  key.GetValue(m_tombowWidth, "PageTombowWidth");
  key.GetValue(m_tombowHeight, "PageTombowHeight");
  key.GetValue(m_tombowDitch, "PageTombowDitch");
  key.GetValue(m_edgeWidth, "PageEdgeWidth");
  key.GetValue(m_edgeHeight, "PageEdgeHeight");
  key.GetValue(m_paperType, "PagePaperType");
  key.GetValue(m_orientation, "PagePaperOrientation");
  key.GetValue(m_tombowMerge, "PageTombowMerge");
  key.GetValue(m_tombowMergeDitch, "PageTombowMergeDitch");
  key.GetValue(m_edgeOffsetX, "PageEdgeOffsetX");
  key.GetValue(m_edgeOffsetY, "PageEdgeOffsetY");
  key.GetValue(m_enableDimension, "PageEnableDimension");
  key.GetValue(m_unit, "PageUnit");
  if (key.GetValue(m_pageMode, "PageMode") && !(m_pageMode & QVPAGEMODE_BITS_MASK)) m_pageMode |= QVPAGEMODE_BITS_2;
}

// The value names must stay the same as those in QueryValues. Derived resolutions are left out,
// since loading the base computes them.
void QVPageInfo::RegSetValueA(UCRegKey &key) const {
  key.SetValue(m_baseResolution, "PageBaseResolution");
  key.SetValue(m_structure, "PageStructure");
  key.SetValue(m_width, "PageWidth");
  key.SetValue(m_height, "PageHeight");
  key.SetValue(m_tombowWidth, "PageTombowWidth");
  key.SetValue(m_tombowHeight, "PageTombowHeight");
  key.SetValue(m_tombowDitch, "PageTombowDitch");
  key.SetValue(m_edgeWidth, "PageEdgeWidth");
  key.SetValue(m_edgeHeight, "PageEdgeHeight");
  key.SetValue(m_paperType, "PagePaperType");
  key.SetValue(m_orientation, "PagePaperOrientation");
  key.SetValue(m_tombowMerge, "PageTombowMerge");
  key.SetValue(m_tombowMergeDitch, "PageTombowMergeDitch");
  key.SetValue(m_edgeOffsetX, "PageEdgeOffsetX");
  key.SetValue(m_edgeOffsetY, "PageEdgeOffsetY");
  key.SetValue(m_enableDimension, "PageEnableDimension");
  key.SetValue(m_unit, "PageUnit");
  key.SetValue(m_pageMode, "PageMode");
}

// --- texts and files -------------------------------------------------------------------------------

void QVPageInfo::FormatString(UCString &out, int kind) const {
  UCLength a, b;
  bool two = true;
  switch (kind) {
    case 0:
      a = m_width;
      b = m_height;
      break;
    case 1:
      a = GetTombowWidth();
      b = GetTombowHeight();
      break;
    case 2:
      a = GetEdgeWidth();
      b = GetEdgeHeight();
      break;
    default:
      a = GetTombowDitch();
      two = false;
      break;
  }
  UCString name;
  UCLength::GetUnitStr(name, m_unit, 0);
  // Points into name, which therefore has to live until the last Format call.
  const char *unit = name.GetStr();
  if (m_unit == 0) {
    const int x = a.GetAsPixel(m_baseResolution), y = b.GetAsPixel(m_baseResolution);
    if (two)
      out.Format("%d %s x %d %s", x, unit, y, unit);
    else
      out.Format("%d %s", x, unit);
    return;
  }
  const double x = a.GetAs(m_unit), y = b.GetAs(m_unit);
  // Millimetres get one decimal and the other physical units two, so an A4 width reads 210.0 in
  // mm.
  if (m_unit == 2) {
    if (two)
      out.Format("%.1f %s x %.1f %s", x, unit, y, unit);
    else
      out.Format("%.1f %s", x, unit);
  } else if (two) {
    out.Format("%.2f %s x %.2f %s", x, unit, y, unit);
  } else {
    out.Format("%.2f %s", x, unit);
  }
}

int QVPageInfo::IsEqualSize(const QVPageInfo &other) const {
  QVPageInfo a(*this), b(other);
  // Both copies are brought to a single page first, so a spread of 420 x 297 mm equals a single
  // page of 210 x 297. Each side may differ by less than 1 mm.
  a.SetStructure(1, 1);
  b.SetStructure(1, 1);
  return std::fabs(a.m_width.GetAs(2) - b.m_width.GetAs(2)) < 1 &&
         std::fabs(a.m_height.GetAs(2) - b.m_height.GetAs(2)) < 1;
}

int QVPageInfo::IsEqualLength(const UCLength &a, const UCLength &b, double resolution, double toleranceMM) {
  // Gives both lengths the same resolution, so that equal pixel counts compare equal whatever
  // resolution they were stored with. The comparison is strict, so a tolerance of 0 matches
  // nothing.
  const UCLength x(a.GetData(), a.GetUnit(), resolution), y(b.GetData(), b.GetUnit(), resolution);
  return std::fabs(x.GetAs(2) - y.GetAs(2)) < toleranceMM;
}

// Takes the first fitting file in the order the search returns them, which is not sorted here.
// Returns 0 and leaves out untouched when there is none.
int QVPageInfo::GetPageFileFromFolder(UCFilePath &out, const UCFilePath &folder) {
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsFolder() || find.IsHidden() || find.IsParentFolder()) continue;
    UCString name;
    find.GetName(name);
    // Names starting with a dot are skipped even if the file system does not flag them as hidden.
    if (name.GetLength() > 0 && name.GetStr()[0] == '.') continue;
    UCFilePath path(find.GetFilePath());
    if (!path.IsExtensionFile("qpg")) continue;
    out = path;
    return 1;
  }
  return 0;
}
