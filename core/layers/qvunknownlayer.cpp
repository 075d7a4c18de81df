/*
 * Stands in for a layer of an older kind: the class data stays in the kept file and, once loaded,
 * in m_orgLayer, which the placeholder owns. Page and bitmap rendering pass to that loaded layer,
 * with the placeholder's transparency set on it first. Saving copies the kept file, and for groups
 * the member files too. ConvertCurrentlyLayer loads the source if needed and picks the route by
 * m_orgKind, so the kind must match the class of the loaded layer or nothing is added.
 */
#include "core/layers/qvunknownlayer.h"

#include <memory>

#include "core/documents/qvsavejournal.h"
#include "core/layers/qvlayerarray.h"
#include "common/base/ucexception.h"
#include "core/layers/qvgrouplayer.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/frames/qvrulervanishlayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/vector/qvvec4convert.h"

QVUnknownLayer::QVUnknownLayer() {
  SetLayerType(QVKIND_UNKNOWN);
  SetPrintability(3);
  SetDrawable(0);
  // ShowsSource asks for visibility as well as a source, so a fresh placeholder given a source
  // draws nothing through Render until it is made visible.
  SetVisibility(0);
  Colorize(0);
  SetBitCount(0);
  SetModifiable(0);
  m_canLock = 0;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
}

QVUnknownLayer::~QVUnknownLayer() { delete m_orgLayer; }

// Leaves out untouched when the layer has no file path.
void QVUnknownLayer::GetExtension(UCString &out) const {
  UCFilePath path;
  if (!GetDocumentFilePath(path)) return;
  UCString name;
  path.GetNameAndExtension(name, out);
}

// The class section belongs to a kind this version does not take over; the file itself is kept.
void QVUnknownLayer::ReadSelf(UCArchive &) { SetLayerType(QVKIND_UNKNOWN); }

// ReadSelf drops the section, so there is nothing to write back.
void QVUnknownLayer::WriteSelf(UCArchive &) {}

void QVUnknownLayer::GetOrgLayerTypeName(UCString &out) const {
  // The fallback for a kind without a case: 0x81 ends as 1307, while QVKIND_GROUP gives 1304.
  uint32_t id = 1307;
  switch (m_orgKind) {
    case QVKIND_VECTOR: id = 1306; break;
    case QVKIND_GROUP: id = 1304; break;
    case QVKIND_FRAME_GROUP: id = 1305; break;
    case QVKIND_TEXT_GROUP: id = 1303; break;
    case QVKIND_RULER_VANISH_4: id = 1300; break;
    case QVKIND_RULER_VANISH_8: id = 1301; break;
    case QVKIND_RULER_VANISH_10: id = 1302; break;
    default: break;
  }
  qvLoadCoreText(out, id);
}

// These are the kinds ConvertCurrentlyLayer has a case for. A kind added to just one of the two
// switches is either refused by ReadOrgLayer or loads and converts to nothing.
int QVUnknownLayer::IsConvertableKind(uint32_t kind) {
  switch (kind) {
    case 0x201:
    case 0x1001:
    case 0x2001:
    case 0x4001:
    case 0x4000001:
    case 0x8000001:
    case 0x10000001:
      return 1;
    default:
      return 0;
  }
}

int QVUnknownLayer::ReadOrgLayer() {
  if (!IsConvertable()) return 0;
  UCFilePath path;
  if (!GetDocumentFilePath(path)) return 0;
  QVLayer *loaded = QVLayer::CreateLayerAndSerialize(path, GetPageDocument(), 0);
  if (!loaded) return 0;
  // Freed only after the new copy has loaded, so a failed reload keeps the earlier layer. Pointers
  // taken from GetOrgLayer before this are dead afterwards.
  delete m_orgLayer;
  m_orgLayer = loaded;
  return 1;
}

uint32_t QVUnknownLayer::GetLayerCategory() const {
  // A category already set wins over the one derived from the kind. With none set, 0x8000001 gives
  // QVKIND_RULER and 0x201 gives 1.
  if (m_category != 0) return m_category;
  switch (m_orgKind) {
    case 0x4000001:
    case 0x8000001:
    case 0x10000001:
      return QVKIND_RULER;
    default:
      return 1;
  }
}

void QVUnknownLayer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!ShowsSource()) return;
  // The source carries a transparency of its own, so the placeholder's current value is set before
  // the draw; a change made on the placeholder would not show otherwise.
  m_orgLayer->SetTransparency(GetTransparency());
  m_orgLayer->Render(target, view, info);
}

void QVUnknownLayer::RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *target, QVPageView *view,
                                     const _RENDERLAYERINFO &info) {
  if (!m_orgLayer) return;
  m_orgLayer->SetTransparency(GetTransparency());
  m_orgLayer->RenderWithDummy(dummy, target, view, info);
}

void QVUnknownLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) {
  if (!ShowsSource()) return;
  m_orgLayer->SetTransparency(GetTransparency());
  m_orgLayer->BitmapRender(bitmap, view, rect);
}

void QVUnknownLayer::BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect,
                                       const QVBitmap &under) {
  if (!IsVisibility() || GetTransparency() == 0) return;
  // A return of 0 from the blend path hands the layer to the plain draw, which checks for a source
  // itself.
  if (!BitmapBlendRenderImpl(bitmap, view, rect, under)) BitmapRender(&bitmap, view, rect);
}

void QVUnknownLayer::RenderThumbnail(UCVOffscreen *target, int flag) {
  // Visibility and transparency do not count here, so a hidden layer still gets a thumbnail.
  // Without a source the target is left as it is.
  if (m_orgLayer) m_orgLayer->RenderThumbnail(target, flag);
}

int QVUnknownLayer::IsOwnLayerFile(UCFilePath &path) const {
  // The loaded layer answers where there is one, since a group can claim member files that the
  // placeholder does not know.
  return m_orgLayer ? m_orgLayer->IsOwnLayerFile(path) : QVLayer::IsOwnLayerFile(path);
}

namespace {
// Copies a layer's file into the folder under the same file name; a layer without a file is passed
// over.
void CopyInto(const UCFilePath &folder, const QVLayer &layer) {
  UCFilePath file;
  if (!layer.GetDocumentFilePath(file) || file.IsEmpty()) return;
  UCString name;
  file.GetFileName(name);
  UCFilePath target(folder);
  target.CatSubPath(name.GetStr());
  // The file already lies in the folder, and copying would put it onto itself.
  if (target == file) return;
  // Noted before the copy, so the journal has the target even when the copy fails partway.
  QVSaveJournal::NoteCreated(target);
  UCFilePath::CopyFileA(target, file, 0);
}

// A member that stands for an older group takes its own members along.
void CopyMemberFiles(const UCFilePath &folder, QVLayer &group) {
  QVLayerArray *members = group.GetLayerArray();
  if (!members) return;
  for (int i = 0; i < members->GetCount(); ++i) {
    QVLayer *member = members->GetLayer(i);
    // A placeholder member calls back into CopyOrgLayerFile, so nesting is followed down: for an
    // older group inside an older group, the inner group's file is copied and then the inner
    // group's members.
    if (const auto *held = dynamic_cast<const QVUnknownLayer *>(member))
      held->CopyOrgLayerFile(folder);
    else
      CopyInto(folder, *member);
  }
}
}  // namespace

void QVUnknownLayer::CopyOrgLayerFile(const UCFilePath &folder) const {
  // With nothing loaded there is no member list to follow, so just the placeholder's own file is
  // copied.
  if (!m_orgLayer) {
    CopyInto(folder, *this);
    return;
  }
  CopyInto(folder, *m_orgLayer);
  if (m_orgLayer->IsGroupLayer()) CopyMemberFiles(folder, *m_orgLayer);
  // A text group keeps a second group inside its own file, with member files of its own.
  if (const auto *text = dynamic_cast<const QVTextGroupLayer *>(m_orgLayer))
    if (QVTextGroupLayer *kept = text->GetBackupTextFrame()) CopyMemberFiles(folder, *kept);
}

int QVUnknownLayer::OnSaveDocument(UCFilePath *path) {
  UCFilePath own;
  if (!GetDocumentFilePath(own) || own.IsEmpty()) return 0;
  // A null path means saving in place, where the kept file already is, so this reports success
  // without writing.
  if (!path || *path == own) return 1;
  UCFilePath::CopyFileA(*path, own, 0);
  return 1;
}

namespace {
// One ruler layer holding the older ruler layer's one ruler in the current form.
QVLayer *ConvertOlderRuler(const QVRulerVanishLayer &source, uint32_t kind, QVPageDocument *page) {
  // Held by a unique_ptr because the steps below can throw; the release at the end hands the layer
  // to the caller.
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, page, 0));
  auto *ruler = dynamic_cast<QVRulerLayer *>(made.get());
  if (!ruler) ucThrowError(UC_ERR_PARAMETER);
  ruler->SetName(source.GetName().GetStr());
  // A kind other than the first two becomes a parallel ruler, so the caller must pass one of the
  // three ruler kinds.
  const int type = kind == 0x4000001 ? QVRulerVanishV3::kType : kind == 0x8000001 ? QVRulerConcentrateV3::kType
                                                                                   : QVRulerParallelV3::kType;
  std::unique_ptr<QVRulerObject> object(QVRuler::CreateRulerObject(type));
  if (auto *vanish = dynamic_cast<QVRulerVanishV3 *>(object.get())) {
    for (int i = 0; i < 3; ++i) {
      QVRulerVanishLayer::_VANISHPOINTINFO older;
      source.GetVanishPointInfo(older, i);
      QVRulerVanishV3::_POINT current;
      // Read before it is changed, so that fields not copied below, such as lock and the assist
      // values, keep the new ruler's defaults when the point is written back.
      vanish->GetVanishPointInfo(current, i);
      current.position = older.position;
      // Nonzero older types fold into one: 2 would become 1.
      current.vanishType = older.vanishType == 0 ? 0 : 1;
      current.selected = older.selected;
      current.snap = older.snap;
      current.guides.clear();
      for (const auto &t : older.throughPoints) {
        QVRulerVanishV3::_GUIDE guide;
        // A through point is a single position and fills the guide's first end; the second end
        // keeps its initial value.
        guide.points[0] = t.point;
        guide.pointSelected[0] = t.selected;
        current.guides.push_back(guide);
      }
      vanish->SetVanishPointInfo(current, i);
    }
  } else if (auto *concentric = dynamic_cast<QVRulerConcentrateV3 *>(object.get())) {
    QVRulerVanishLayer::_THROUGHPOINTINFO centre;
    source.GetCenterPos(centre);
    concentric->SetPoint(0, centre.point);
  } else if (auto *parallel = dynamic_cast<QVRulerParallelV3 *>(object.get())) {
    parallel->SetAngle(source.GetParallelDegree());
  }
  ruler->AddRulerObject(object.release());
  return made.release();
}
}  // namespace

namespace {
QVLayer *ConvertOlderVector(QVVectorLayer &source, QVPageDocument *page) {
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0xFFFFFFFF, page, 0));
  auto *v4 = dynamic_cast<QVVectorV4Layer *>(made.get());
  if (!v4) ucThrowError(8, static_cast<unsigned>(-1));
  v4->Create(source.GetWidth(), source.GetHeight(), source.GetBitCount(), source.GetResolution(), source.GetName());
  // Needs the layer that Create has just set up, and must come before DrawOffscreen, which paints
  // the converted strokes over the full area.
  QVVec4Convert2to4().Convert(&source, v4);
  v4->DrawOffscreen(UCRect(0, 0, v4->GetWidth(), v4->GetHeight()), nullptr);
  v4->SetPaletteIndent(source.GetPaletteIndent());
  v4->SetVisibility(source.IsVisibility());
  v4->Colorize(source.IsColorize());
  v4->SetMainColor(source.GetMainColor());
  v4->SetSubColor(source.GetSubColor());
  v4->SetPaletteColor(source.GetPaletteColor());
  v4->SetTransparency(source.GetTransparency());
  v4->SetLayerizeRuler(source.GetLayerizeRuler());
  v4->SetInvisibleRuler(source.GetInvisibleRuler());
  return made.release();
}
}  // namespace

void QVUnknownLayer::ConvertCurrentlyLayer(QVLayerPtrArray &out) {
  if (!m_orgLayer) ReadOrgLayer();
  if (!m_orgLayer) return;
  try {
    switch (m_orgKind) {
      case QVKIND_VECTOR:
        if (auto *older = dynamic_cast<QVVectorLayer *>(m_orgLayer)) {
          std::unique_ptr<QVLayer> made(ConvertOlderVector(*older, GetPageDocument()));
          // Released only after Add has returned: if Add throws, made still owns the layer and
          // frees it.
          out.Add(made.get());
          made.release();
        }
        break;
      case QVKIND_GROUP:
      case QVKIND_FRAME_GROUP:
        if (auto *group = dynamic_cast<QVGroupLayer *>(m_orgLayer)) group->ConvertV4(m_orgKind, out);
        break;
      case QVKIND_TEXT_GROUP:
        if (auto *group = dynamic_cast<QVTextGroupLayer *>(m_orgLayer)) {
          std::unique_ptr<QVLayer> made(group->ConvertV4(QVKIND_TEXT_FRAME_V4, 0));
          // A null result adds nothing and is not treated as an error.
          if (made) {
            made->SetPaletteIndent(m_orgLayer->GetPaletteIndent());
            made->SetVisibility(m_orgLayer->IsVisibility());
            out.Add(made.get());
            made.release();
          }
        }
        break;
      case 0x4000001:
      case 0x8000001:
      case 0x10000001:
        if (const auto *older = dynamic_cast<const QVRulerVanishLayer *>(m_orgLayer))
          out.Add(ConvertOlderRuler(*older, m_orgKind, GetPageDocument()));
        break;
      default:
        break;
    }
  } catch (...) {
    // Empties the whole list and deletes its layers, including entries the caller put there before
    // the call. Going from the end keeps the remaining indexes valid after RemoveAt.
    for (int i = out.GetSize() - 1; i >= 0; --i) {
      delete out[i];
      out.RemoveAt(i);
    }
    throw;
  }
}
