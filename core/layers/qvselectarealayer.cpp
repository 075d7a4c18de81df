/*
 * Keeps the seed list of a selection layer in step with its image: moving, copying, destroying and
 * storing the layer carry the seeds along. Rectangle selection changes the selected flag of the
 * seeds, and SelectOffset and the DeleteSeedInfo without an index then act on that flag. Seed
 * positions are at the page's base resolution, so movements given in offset pixels pass through
 * ToBase first. Storage has two layouts, chosen by the serialize version, and both end with the
 * same seed data from WriteSeeds.
 */
#include "core/layers/qvselectarealayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_SELECT_AREA, qvMakeLayer<QVSelectAreaLayer>);

// The left and top edges belong to the rectangle, the right and bottom edges do not: a seed at x =
// 10 is outside a rectangle whose right is 10.
bool Inside(const UCRect &r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

QVSelectAreaLayer::QVSelectAreaLayer() {
  SetLayerType(QVKIND_SELECT_AREA);
  SetDrawable(1);
  SetVisibility(1);
  Colorize(1);
  SetModifiable(1);
  m_canLock = 1;
  m_haveThumbnail = 1;
  SetCommonLayer(1);
  SetPrintability(3);
  SetTransparency(128);
  SetBitCount(0);
  m_canColorize = 0;
  m_haveSetting = 0;
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetLumoraAttribute(QVLAYER_LUMORA_NOT_SET);
  m_seeds.reserve(256);
}

QVSelectAreaLayer::~QVSelectAreaLayer() { m_seeds.clear(); }

void QVSelectAreaLayer::AddSeedInfo(const _SEEDPOSINFO &seed) {
  // Room grows by a fixed 256 entries when the list is full. Growing moves the entries, so
  // pointers or references to seeds must not be held across this call.
  if (m_seeds.size() == m_seeds.capacity()) m_seeds.reserve(m_seeds.size() + 256);
  m_seeds.push_back(seed);
}

int QVSelectAreaLayer::GetSelectedSeedInfoCount() const {
  int n = 0;
  for (const _SEEDPOSINFO &s : m_seeds) n += s.selected != 0;
  return n;
}

void QVSelectAreaLayer::DeleteSeedInfo(int index) {
  // An index out of range is ignored here, whereas GetSeedInfo, SetSeedInfo and SelectSeedInfo
  // throw through at().
  if (index >= 0 && index < GetSeedInfoCount()) m_seeds.erase(m_seeds.begin() + index);
}

void QVSelectAreaLayer::DeleteSeedInfo() {
  std::erase_if(m_seeds, [](const _SEEDPOSINFO &s) { return s.selected != 0; });
}

int QVSelectAreaLayer::SelectRect(const UCRect &rect, int mode) {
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

// Returns 1 only if a flag really changed; seeds in the rectangle that were already selected do
// not count.
int QVSelectAreaLayer::SelectRectAdd(const UCRect &rect) {
  int changed = 0;
  for (_SEEDPOSINFO &s : m_seeds)
    if (!s.selected && Inside(rect, s.x, s.y)) s.selected = 1, changed = 1;
  return changed;
}

int QVSelectAreaLayer::SelectRectDel(const UCRect &rect) {
  int changed = 0;
  for (_SEEDPOSINFO &s : m_seeds)
    if (s.selected && Inside(rect, s.x, s.y)) s.selected = 0, changed = 1;
  return changed;
}

int QVSelectAreaLayer::SelectRectNew(const UCRect &rect) {
  if (m_seeds.empty()) return 0;
  int changed = 0;
  for (_SEEDPOSINFO &s : m_seeds)
    if (s.selected) s.selected = 0, changed = 1;
  // SelectRectAdd must stay on the left of the ||, or it would be skipped whenever clearing had
  // already changed something. Selecting the same seed again also gives 1, because its flag was
  // cleared first.
  return SelectRectAdd(rect) || changed;
}

// Returns 1 when no selected seed is hit, which includes an empty list.
int QVSelectAreaLayer::SelectCheck(const UCRect &rect) const {
  if (m_seeds.empty()) return 1;
  const bool anywhere = rect.IsRectEmpty();
  for (const _SEEDPOSINFO &s : m_seeds)
    if (s.selected && (anywhere || Inside(rect, s.x, s.y))) return 0;
  return 1;
}

// Scales by base over offset resolution: with 600 and 150, a delta of 3 becomes 12. Fractions are
// cut towards zero. Without a page, or with an offset resolution of 0, the delta is returned
// unscaled.
UCPoint QVSelectAreaLayer::ToBase(const UCPoint &delta) const {
  const QVPageDocument *page = GetPageDocument();
  if (!page || page->GetOffsetResolution() == 0) return delta;
  const double scale = page->GetBaseResolution() / page->GetOffsetResolution();
  return UCPoint(static_cast<int>(delta.x * scale), static_cast<int>(delta.y * scale));
}

void QVSelectAreaLayer::SelectOffset(const UCPoint &delta) {
  const UCPoint d = ToBase(delta);
  for (_SEEDPOSINFO &s : m_seeds)
    if (s.selected) s.x += d.x, s.y += d.y;
}

void QVSelectAreaLayer::OffsetOffset(const UCPoint &delta) {
  QVBitmapFolderLayer::OffsetOffset(delta);
  // The base class has moved the image by the unscaled delta; the seeds need the scaled one, and
  // all of them move, selected or not.
  const UCPoint d = ToBase(delta);
  for (_SEEDPOSINFO &s : m_seeds) s.x += d.x, s.y += d.y;
}

void QVSelectAreaLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  ReplaceImage(width, height, bitCount, resolution, name, UCPoint(0, 0));
}

void QVSelectAreaLayer::Destroy() {
  QVFolderLayer::Destroy();
  m_seeds.clear();
}

QVLayer *QVSelectAreaLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // The unique_ptr frees the new layer if adding a seed throws. A null result from the base class
  // fails the cast below and is returned as null.
  std::unique_ptr<QVLayer> copy(QVBitmapFolderLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  if (auto *area = dynamic_cast<QVSelectAreaLayer *>(copy.get())) {
    // Cleared first so that the copy ends up with exactly this layer's seeds, in the same order.
    area->ClearSeedInfo();
    for (const _SEEDPOSINFO &s : m_seeds) area->AddSeedInfo(s);
    area->m_selectMode = m_selectMode;
  }
  return copy.release();
}

void QVSelectAreaLayer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  // Exclusion mode hides the layer only when there is a view; without one, the test below ignores
  // the mode.
  const bool display = view && info.renderFlags == 0 && m_selectMode != kExclusion;
  const bool plain = !view && !(info.renderFlags & QVRENDER_OUTPUT);
  if (display || plain) QVBitmapLayer::Render(target, view, info);
}

void QVSelectAreaLayer::ReadSeeds(UCArchive &ar) {
  m_seeds.clear();
  // An empty section means no seeds, and the selection mode stays as it was.
  if (ar.GetRemainingSectionSize() == 0) return;
  int32_t count = 0;
  ar >> count;
  // Each seed takes 16 bytes; a count beyond what is left is a damaged file.
  if (count < 0 || static_cast<uint64_t>(count) * 16 > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  m_seeds.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    _SEEDPOSINFO s;
    ar >> s.x >> s.y >> s.selected >> s.value;
    m_seeds.push_back(s);
  }
  // The mode is optional at the end of the section; without it the current mode is kept.
  if (ar.GetRemainingSectionSize() >= 4) ar >> m_selectMode;
}

void QVSelectAreaLayer::WriteSeeds(UCArchive &ar) const {
  ar << static_cast<int32_t>(m_seeds.size());
  for (const _SEEDPOSINFO &s : m_seeds) ar << s.x << s.y << s.selected << s.value;
  ar << (m_selectMode == kQuickMask ? kNormal : m_selectMode);
}

void QVSelectAreaLayer::ReadSelf(UCArchive &ar) {
  // These versions hold the layer's main data and the seeds in one section. The others let the
  // base class read its own data first and put the seeds in a section of their own. WriteSelf has
  // to branch in the same way, or the sections no longer line up.
  if (IsRasterOnlyVersion()) {
    qvReadStoredForm([&] {
      ar.BeginSection();
      ReadSelfMain(ar);
      ReadSeeds(ar);
      ar.EndSection();
    });
    return;
  }
  QVBitmapFolderLayer::ReadSelf(ar);
  qvReadStoredForm([&] {
    ar.BeginSection();
    ReadSeeds(ar);
    ar.EndSection();
  });
}

void QVSelectAreaLayer::WriteSelf(UCArchive &ar) {
  if (IsRasterOnlyVersion()) {
    ar.BeginSection();
    WriteSelfMain(ar);
    WriteSeeds(ar);
    ar.EndSection();
    return;
  }
  QVBitmapFolderLayer::WriteSelf(ar);
  ar.BeginSection();
  WriteSeeds(ar);
  ar.EndSection();
}
