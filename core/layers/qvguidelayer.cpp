/*
 * Keeps a page's guides as a list of positions, each with an orientation (1 is vertical) and a
 * selection flag, and lets callers select, move, delete, store and draw them. Positions are
 * lengths, turned into page pixels at the page's base resolution for hit tests and drawing. Moves
 * go into the guides themselves, not into the layer's offset. Create and ReadSelf append to the
 * list, while Destroy empties it.
 */
#include "core/layers/qvguidelayer.h"

#include <algorithm>
#include <cmath>

#include "common/archive/ucarchive.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvtombowlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
// Runs at static initialisation and registers the maker for this kind, so no other code here has
// to name the class.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_GUIDE, qvMakeLayer<QVGuideLayer>);

// Bytes of one stored guide: the length (20), orientation and selection.
constexpr uint32_t kStoredGuide = 28;
// Page pixels by which a drawn guide runs past both ends of the page.
constexpr int kBeyond = 100000;
}  // namespace

QVGuideLayer::QVGuideLayer() {
  SetLayerType(QVKIND_GUIDE);
  SetDrawable(1);
  SetVisibility(1);
  SetModifiable(1);
  m_canLock = 1;
  SetCommonLayer(1);
  m_canColorize = 0;
  m_haveThumbnail = 0;
  SetPrintability(3);
}

// Category 1 and the mask category clear the common-layer flag that the constructor sets; other
// values set it again.
void QVGuideLayer::SetLayerCategory(uint32_t category) {
  m_category = category;
  SetCommonLayer(category == 1 || category == QVCATEGORY_MASK ? 0 : 1);
}

void QVGuideLayer::Lock(int lock) {
  QVLayer::Lock(lock);
  // Selected-only moves and DeleteGuide look at the flags and not at the lock, so locking clears
  // the flags. Unlocking does not bring a selection back.
  if (lock == 1) DeselectAll();
}

void QVGuideLayer::UpperLock(int lock) {
  QVLayer::UpperLock(lock);
  if (lock == 1) DeselectAll();
}

void QVGuideLayer::Destroy() {
  QVLayer::Destroy();
  m_guides.clear();
}

void QVGuideLayer::Create(const _tagGUIDEDATA *guides, int count, UCString name) {
  SetLayerType(QVKIND_GUIDE);
  SetOffsetResolution(qvOverlayPage(*this).GetOffsetResolution());
  SetName(name.GetStr());
  for (int i = 0; guides && i < count; ++i) m_guides.push_back(guides[i]);
  SetOffset(UCPoint(0, 0));
}

QVLayer *QVGuideLayer::CopyLayer(int copyGuides, QVPageDocument *page, uint32_t a, int b) {
  QVLayer *made = QVLayer::CopyLayer(0, page, a, b);
  auto *copy = dynamic_cast<QVGuideLayer *>(made);
  if (!copy) {
    delete made;
    return nullptr;
  }
  // The copy is still a raw pointer here, so a throw while it is being filled must free it before
  // passing on. On success the caller owns it.
  try {
    copy->Create(nullptr, 0, GetName());
    copy->AddCopyFooter(b, this);
    if (copyGuides) copy->m_guides = m_guides;
    const double target = qvOverlayPage(*copy).GetOffsetResolution();
    if (GetOffsetResolution() != target) copy->SetOffsetResolution(target);
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

int QVGuideLayer::PixelOf(const _tagGUIDEDATA &g) const {
  return g.position.GetAsPixel(qvOverlayPage(*this).GetBaseResolution());
}

// Only the axis across the guide is tested, as the line has no ends. Both edges count: a rectangle
// from 100 to 200 takes a vertical guide at 200.
int QVGuideLayer::InRange(const _tagGUIDEDATA &g, const UCRect &rect) const {
  const int p = PixelOf(g);
  return g.orientation == 1 ? (rect.left <= p && p <= rect.right) : (rect.top <= p && p <= rect.bottom);
}

void QVGuideLayer::DeselectAll() {
  for (auto &g : m_guides) g.selected = 0;
}

int QVGuideLayer::SelectRect(const UCRect &rect, int mode) {
  switch (mode) {
    case 0:
      return SelectRectNew(rect);
    case 1:
      return SelectRectAdd(rect);
    case 2:
      return SelectRectDel(rect);
    default:
      return 0;
  }
}

int QVGuideLayer::SelectRectAdd(const UCRect &rect) {
  if (m_guides.empty() || rect.IsRectEmpty()) return 0;
  int changed = 0;
  for (auto &g : m_guides)
    if (!g.selected && InRange(g, rect)) g.selected = changed = 1;
  return changed;
}

int QVGuideLayer::SelectRectNew(const UCRect &rect) {
  if (m_guides.empty()) return 0;
  int changed = GetSelectedGuideCount() > 0;
  DeselectAll();
  // SelectRectAdd must stand left of the ||, or a previous selection would skip it. Selecting the
  // same guides again still returns 1.
  return SelectRectAdd(rect) || changed;
}

int QVGuideLayer::SelectRectDel(const UCRect &rect) {
  int changed = 0;
  for (auto &g : m_guides)
    if (g.selected && InRange(g, rect)) {
      g.selected = 0;
      changed = 1;
    }
  return changed;
}

// Returns 0 when a selected guide is found and 1 when none is; an empty rectangle means anywhere.
int QVGuideLayer::SelectCheck(const UCRect &rect) const {
  if (m_guides.empty()) return 1;
  for (const auto &g : m_guides)
    if (g.selected && (rect.IsRectEmpty() || InRange(g, rect))) return 0;
  return 1;
}

// Returns 0 when a guide crosses the rectangle; unlike in SelectCheck, an empty rectangle finds
// nothing and gives 1.
int QVGuideLayer::ExistenceCheck(const UCRect &rect) const {
  if (rect.IsRectEmpty() || m_guides.empty()) return 1;
  for (const auto &g : m_guides)
    if (InRange(g, rect)) return 0;
  return 1;
}

int QVGuideLayer::GetSelectedGuideCount() const {
  return static_cast<int>(
      std::count_if(m_guides.begin(), m_guides.end(), [](const auto &g) { return g.selected == 1; }));
}

// The delta is in pixels at the offset resolution and becomes millimetres: 120 at 1200 dpi is
// 2.54. The grid applies to the resulting position, not to the delta, so with a grid of 5 a guide
// moved from 10 to 12 returns to 10, and 12.5 goes to 15.
void QVGuideLayer::Move(const UCPoint &delta, int selectedOnly, const UCLength *grid) {
  const double r = qvOverlayPage(*this).GetOffsetResolution();
  const double g = grid ? grid->GetAs(2) : 0;
  for (auto &guide : m_guides) {
    if (selectedOnly && !guide.selected) continue;
    double v = guide.position.GetAs(2) + (guide.orientation == 1 ? delta.x : delta.y) * 25.4 / r;
    // Halves round away from zero.
    if (grid && g > 0 && std::isfinite(g)) v = g * std::round(v / g);
    guide.position = UCLength(v, 2, r);
  }
}

void QVGuideLayer::OffsetOffset(const UCPoint &delta) { Move(delta, 0, nullptr); }

void QVGuideLayer::SnapOffset(const UCPoint &delta, int selectedOnly, int snap, const UCLength *grid, QVPageView *) {
  Move(delta, selectedOnly, snap == 1 ? grid : nullptr);
}

// Affects vertical guides only. Side 8 removes those below the limit and side 4 those at or above
// it, so a guide exactly on the limit goes only with side 4. Returns 1 when no guides are left,
// even if there were none before.
int QVGuideLayer::DeleteFlew(int side, int limit) {
  for (int i = GetGuideCount() - 1; i >= 0; --i) {
    const auto &g = m_guides[size_t(i)];
    if (g.orientation != 1) continue;
    const int p = PixelOf(g);
    if ((side == 8 && p < limit) || (side == 4 && p >= limit)) m_guides.erase(m_guides.begin() + i);
  }
  return m_guides.empty();
}

int QVGuideLayer::GetVertGuideCount() const {
  return static_cast<int>(
      std::count_if(m_guides.begin(), m_guides.end(), [](const auto &g) { return g.orientation == 1; }));
}

int QVGuideLayer::GetHorzGuideCount() const {
  return static_cast<int>(
      std::count_if(m_guides.begin(), m_guides.end(), [](const auto &g) { return g.orientation == 0; }));
}

int QVGuideLayer::AddGuide(const _tagGUIDEDATA &guide) {
  m_guides.push_back(guide);
  return GetGuideCount() - 1;
}

// An index out of range leaves the output untouched, so the caller should fill it beforehand.
void QVGuideLayer::GetGuideData(_tagGUIDEDATA &out, int index) const {
  if (index >= 0 && index < GetGuideCount()) out = m_guides[size_t(index)];
}

void QVGuideLayer::SetGuideData(const _tagGUIDEDATA &guide, int index) {
  if (index >= 0 && index < GetGuideCount()) m_guides[size_t(index)] = guide;
}

void QVGuideLayer::DeleteGuide(int index) {
  if (index >= 0 && index < GetGuideCount()) m_guides.erase(m_guides.begin() + index);
}

void QVGuideLayer::DeleteGuide() {
  // Walks backwards so that an erase shifts only guides already visited.
  for (int i = GetGuideCount() - 1; i >= 0; --i)
    if (m_guides[size_t(i)].selected) m_guides.erase(m_guides.begin() + i);
}

void QVGuideLayer::ReadSelf(UCArchive &ar) {
  qvReadStoredForm([&] {
    ar.BeginSection();
    int32_t count = 0;
    // The check multiplies in 64 bits: in 32 bits a count of 153391690 times 28 would wrap to 24
    // and pass.
    ar >> count;
    // The count must fit the bytes the section holds before anything is made for it.
    if (count < 0 || uint64_t(count) * kStoredGuide > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t i = 0; i < count; ++i) {
      _tagGUIDEDATA g;
      ar >> g.position >> g.orientation >> g.selected;
      m_guides.push_back(g);
    }
    ar.EndSection();
  });
}

void QVGuideLayer::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  ar << int32_t(GetGuideCount());
  // The field order must match ReadSelf, and a change in the stored size must also go into
  // kStoredGuide.
  for (const auto &g : m_guides) ar << g.position << g.orientation << g.selected;
  ar.EndSection();
}

void QVGuideLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  if (!bitmap || !view || view->GetViewMode() != 0 || !IsVisibility()) return;
  DrawGuide(bitmap, view, update);
}

void QVGuideLayer::DrawGuide(QVBitmap *bitmap, QVPageView *view, const UCRect &update) {
  const QVPageInfo &page = qvOverlayPage(*this);
  const double res = page.GetBaseResolution();
  const int W = page.GetWidth().GetAsPixel(res), H = page.GetHeight().GetAsPixel(res);
  // Opacity can be 256, which shifted by 24 would fall out of 32 bits and leave alpha 0; the clamp
  // makes it 255.
  const uint32_t alpha = uint32_t(std::clamp(GetTransparency(), 0, 255)) << 24;
  const uint32_t colour = alpha | (GetMainColor() & 0xFFFFFFu), red = alpha | 0x0000FFu;
  const bool rotated = qvIsTransformedView(view) != 0;
  for (const auto &g : m_guides) {
    const int p = PixelOf(g);
    const bool vertical = g.orientation == 1;
    UCPoint a = vertical ? qvPageToView(view, p, -kBeyond) : qvPageToView(view, -kBeyond, p);
    UCPoint b = vertical ? qvPageToView(view, p, H + kBeyond) : qvPageToView(view, W + kBeyond, p);
    if (rotated) {
      // In a transformed view the line may be slanted, so it is tested as a whole and drawn
      // unclipped.
      if (!qvLineMeetsRect(UCPointD(a.x, a.y), UCPointD(b.x, b.y), update)) continue;
    } else if (vertical) {
      // Half-open, unlike InRange: a guide at update.right belongs to the neighbouring rectangle.
      // The long segment is then cut to the update area.
      if (a.x < update.left || a.x >= update.right) continue;
      a.y = std::max(a.y, update.top);
      b.y = std::min(b.y, update.bottom);
    } else {
      if (a.y < update.top || a.y >= update.bottom) continue;
      a.x = std::max(a.x, update.left);
      b.x = std::min(b.x, update.right);
    }
    bitmap->DrawSegment(a.x, a.y, b.x, b.y, 1, g.selected ? red : colour, 1);
  }
}
