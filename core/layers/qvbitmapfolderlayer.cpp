/*
 * Implements a folder that has an image of its own: creation and the first part of storage come
 * from the raster layer, the folder's section and copying from QVFolderLayer. Two flags, for
 * layerized and for invisible rulers, govern how its rulers are offered, and the ruler lookups
 * walk the members through a layer array. The flags go along with copies and archives. Reading and
 * writing apply the same version test, which must stay identical or the sections no longer line
 * up.
 */
#include "core/layers/qvbitmapfolderlayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"

QVBitmapFolderLayer::QVBitmapFolderLayer() {
  SetLayerType(QVKIND_BITMAP_FOLDER_BASE);
  SetDrawable(1);
  SetVisibility(1);
  SetPrintability(0);
  SetBitCount(0);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 1;
  m_haveSetting = 0;
  SetCommonLayer(0);
  m_open = 1;
}

QVBitmapFolderLayer::~QVBitmapFolderLayer() { QVFolderLayer::Destroy(); }

// OpenClose is called only when the open state disagrees with v. A new folder starts open with the
// flag at 0, so passing 0 to it already triggers the call, while passing 1 leaves it open.
void QVBitmapFolderLayer::SetLayerizeRuler(int v) {
  m_layerizeRuler = v;
  if ((v == 0 && m_open) || (v != 0 && !m_open)) OpenClose(0);
}

// Layerized rulers win over the invisible flag, so the answer is 0 whenever they are on.
int QVBitmapFolderLayer::IsInvisibleRuler() const {
  if (GetLayerizeRuler()) return 0;
  return GetInvisibleRuler() == 1;
}

// Members are taken in the array's walk order, the cursor carrying the position from one call to
// the next. Invisible rulers give null even with frameToo, so frame lines are not found then
// either.
QVLayer *QVBitmapFolderLayer::GetRulerLayer(QVLayerArray *array, int frameToo) {
  if (IsInvisibleRuler() == 1 || !array) return nullptr;
  int cursor = 0;
  for (QVLayer *l = array->GetFirstLowerIndentLayer(this, cursor); l; l = array->GetNextLowerIndentLayer(this, cursor)) {
    if (l->IsVisibility() != 1) continue;
    const uint32_t k = l->GetLayerType();
    if (k == QVKIND_RULER || (frameToo == 1 && k == QVKIND_FRAME_LINE)) return l;
  }
  return nullptr;
}

// Does not ask IsInvisibleRuler, so a visible frame line is found here even when GetRulerLayer
// answers null.
QVLayer *QVBitmapFolderLayer::GetFrameLineLayer(QVLayerArray *array) {
  if (!array) return nullptr;
  int cursor = 0;
  for (QVLayer *l = array->GetFirstLowerIndentLayer(this, cursor); l; l = array->GetNextLowerIndentLayer(this, cursor))
    if (l->IsVisibility() == 1 && l->GetLayerType() == QVKIND_FRAME_LINE) return l;
  return nullptr;
}

// Searches in up to three passes over the same candidates, so a marked point in a later ruler
// layer beats an unmarked perspective ruler in an earlier one. Both outputs are null whenever the
// answer is 0.
int QVBitmapFolderLayer::GetHaveVanishRuler(int fallback, QVRulerVanishV3 **vanish, QVRulerLayer **rulerLayer) {
  *vanish = nullptr;
  *rulerLayer = nullptr;
  QVPageDocument *page = GetPageDocument();
  if (!page) return 0;
  QVLayerPtrArray list;
  page->GetLayerArray()->GetLowerIndentLayerForBitmapFolder(this, 0, list);
  std::vector<QVRulerLayer *> candidates;
  for (int i = 0; i < list.GetSize(); ++i) {
    QVLayer *l = list[i];
    // Only direct members count: for a folder at indent 1, a ruler at indent 2 qualifies and one
    // at indent 3 does not.
    if (l->GetPaletteIndent() != GetPaletteIndent() + 1 || l->GetLayerType() != QVKIND_RULER) continue;
    if (l->IsVisibility() != 1 || l->IsEssentialLocked()) continue;
    if (auto *r = dynamic_cast<QVRulerLayer *>(l)) candidates.push_back(r);
  }
  auto perspectives = [](QVRulerLayer *r) {
    UCTArray<QVRulerObject *> objects;
    r->GetTypeRuler(objects, QVRulerVanishV3::kType);
    std::vector<QVRulerVanishV3 *> out;
    for (int i = 0; i < objects.GetSize(); ++i)
      if (auto *v = dynamic_cast<QVRulerVanishV3 *>(objects[i])) out.push_back(v);
    return out;
  };
  for (QVRulerLayer *r : candidates)
    for (QVRulerVanishV3 *v : perspectives(r))
      for (int k = 0; k < v->GetVanishCount(); ++k)
        if (v->GetVanishPointInfoDirect(k)->assistVisible == 1) {
          *vanish = v;
          *rulerLayer = r;
          return 1;
        }
  if (!fallback) return 0;
  for (QVRulerLayer *r : candidates) {
    const auto found = perspectives(r);
    if (!found.empty()) {
      *vanish = found.front();
      *rulerLayer = r;
      return 1;
    }
  }
  // The answer is 1 here with *vanish still null, so callers must test the pointer as well as the
  // result.
  if (candidates.empty()) return 0;
  *rulerLayer = candidates.front();
  return 1;
}

void QVBitmapFolderLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  QVBitmapLayer::Create(width, height, bitCount, resolution, name);
}

QVLayer *QVBitmapFolderLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVFolderLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  if (auto *copy = dynamic_cast<QVBitmapFolderLayer *>(made.get())) {
    // The flags are set directly, without SetLayerizeRuler, so copying does not call OpenClose.
    copy->m_layerizeRuler = m_layerizeRuler;
    copy->m_invisibleRuler = m_invisibleRuler;
  }
  return made.release();
}

int QVBitmapFolderLayer::IsRasterOnlyVersion() const {
  const uint16_t v = GetSerializeVersion();
  // The upper bound is exclusive: 0x3FF stores the raster section alone, 0x400 stores all the
  // sections.
  return v >= 0x200 && v < 0x400;
}

void QVBitmapFolderLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  if (IsRasterOnlyVersion()) return;
  ReadFolderSection(ar);
  // Read into locals so that an error leaving the section does not change the flags halfway.
  int32_t layerize = 0, invisible = 0;
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> layerize >> invisible;
    ar.EndSection();
  });
  m_layerizeRuler = layerize;
  m_invisibleRuler = invisible;
}

void QVBitmapFolderLayer::WriteSelf(UCArchive &ar) {
  QVBitmapLayer::WriteSelf(ar);
  if (IsRasterOnlyVersion()) return;
  WriteFolderSection(ar);
  ar.BeginSection();
  ar << m_layerizeRuler << m_invisibleRuler;
  ar.EndSection();
}
