/*
 * Implements a layer that groups the layers nested under it and can show one merged preview
 * picture in their place. Opening or editing a folder records a snapshot of its members, and
 * RefreshPreview later compares against it and merges again only when something changed. Rendering
 * uses the picture while the folder is closed and not being edited. Layout data refers to member
 * layers by their created identities, so copying has to link them anew. Stored data is the bitmap
 * layer's part followed by the folder section, whose reader and writer must keep the same field
 * order.
 */
#include "core/layers/qvfolderlayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {
// Runs while statics are initialised, so that layers of this kind can be made from the kind number
// alone.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_FOLDER, qvMakeLayer<QVFolderLayer>);

// Clearing the caller's pointer lets Destroy and the destructor both run on one folder without
// deleting an image twice.
void DeleteImage(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}
}  // namespace

// The bit count of 0 matters: Create finds no image for that depth, so a folder has none until a
// preview is made.
QVFolderLayer::QVFolderLayer() {
  SetLayerType(QVKIND_FOLDER);
  SetDrawable(0);
  SetVisibility(1);
  SetPrintability(0);
  SetBitCount(0);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  m_kindState = 1;
}

QVFolderLayer::~QVFolderLayer() {
  DeleteImage(m_renderCache);
  DeleteImage(m_layerInfo2DLT.Info().sourceImage);
  DeleteImage(m_layerInfo2DLT.Info().textureImage);
}

// ---- state ---------------------------------------------------------------------------------------------

void QVFolderLayer::GetLowerLayers(QVLayerPtrArray &out) const {
  if (QVPageDocument *page = GetPageDocument())
    page->GetLayerArray()->GetLowerIndentLayer(const_cast<QVFolderLayer *>(this), 0, out);
}

// Records identity, visibility and modify count in list order. The comparison in RefreshPreview
// goes by position, so reordering members counts as a change too.
void QVFolderLayer::TakeSnapshot(const QVLayerPtrArray &list) {
  m_lowerSettings.SetSize(0);
  for (int i = 0; i < list.GetSize(); ++i)
    m_lowerSettings.Add({list[i]->GetLayerID(), list[i]->IsVisibility(), list[i]->GetModifyCount()});
}

// Opening takes the snapshot before the members can be changed, so that closing merges again only
// if something differs. While an edit is running its own snapshot is left in place.
void QVFolderLayer::OpenClose(int refresh) {
  m_open = !m_open;
  if (IsNormalFolderLayer() && m_usePreview == 1 && m_open && m_editCount <= 0) {
    QVLayerPtrArray list;
    GetLowerLayers(list);
    TakeSnapshot(list);
  }
  RefreshPreview(refresh);
  if (QVPageDocument *page = GetPageDocument()) {
    QVLayerArray *array = page->GetLayerArray();
    // Only a folder that is already in the page's list reports the change to it.
    if (array->GetIndex(this) != -1) array->ChangeLayerArray();
  }
}

// Edits nest: 1 begins one and other values end one. Two begins and two ends take the count
// through 1, 2, 1, 0; the snapshot belongs to the first begin and the preview is brought up to
// date at the last end. An end without a begin is ignored.
void QVFolderLayer::SetEdit(int on) {
  if (on == 1) {
    if (m_editCount > 0) {
      ++m_editCount;
      return;
    }
    m_editCount = 1;
    if (IsNormalFolderLayer() && m_usePreview == 1 && !m_open) {
      QVLayerPtrArray list;
      GetLowerLayers(list);
      TakeSnapshot(list);
    }
    RefreshPreview(0);
    return;
  }
  if (m_editCount < 1) return;
  if (--m_editCount == 0) RefreshPreview(0);
}

// The flags must permit previews and the folder must be closed, not in edit and set to use one.
// Output rendering by itself permits a preview only for text folders.
int QVFolderLayer::CanUsePreview(uint32_t flags) const {
  const bool text = GetLayerType() == QVKIND_TEXT_FOLDER;
  const bool byFlags = flags == 0 || (flags & (QVRENDER_NO_PAGE_VIEW | QVRENDER_USE_FOLDER_PREVIEW)) ||
                       ((flags & QVRENDER_OUTPUT) && text);
  return byFlags && IsUsePreview() == 1 && !IsOpen() && !IsEdit();
}

// Adds a condition to the flag test: there must be a view, one of the flags named here, or a text
// folder rendered with no flags at all.
int QVFolderLayer::CanUsePreview(QVPageView *view, uint32_t flags) const {
  const int b = CanUsePreview(flags);
  if (b != 1) return b;
  const bool text = GetLayerType() == QVKIND_TEXT_FOLDER;
  return view || (flags & 0x300000) || (flags & QVRENDER_USE_FOLDER_PREVIEW) || (text && flags == 0);
}

void QVFolderLayer::SetLayerCategory(uint32_t c) {
  m_category = c;
  SetCommonLayer(c == 1 || c == QVCATEGORY_MASK ? 0 : 1);
}

void QVFolderLayer::OffsetOffset(const UCPoint &delta) {
  if (IsNormalFolderLayer()) {
    QVLayer::OffsetOffset(delta);
    // The frame area moves along with the folder, so the state of the layers under it has to be
    // worked out again.
    if (!GetFrameArea().IsRectEmpty())
      if (QVPageDocument *page = GetPageDocument()) page->GetLayerArray()->RefreshLowerStatus(this);
  } else {
    QVBitmapLayer::OffsetOffset(delta);
  }
  if (m_extraDataType & EXTRA_2DLT) m_layerInfo2DLT.OffsetOffset(delta, GetDocumentOffsetResolution());
  if (m_extraDataType & EXTRA_3DLT) m_layerInfo3DLT.OffsetOffset(delta);
}

// ---- preview ---------------------------------------------------------------------------------------------

void QVFolderLayer::RefreshPreview(int force) {
  if (!IsNormalFolderLayer() || m_usePreview != 1) return;
  QVPageDocument *page = GetPageDocument();
  const bool text = GetLayerType() == QVKIND_TEXT_FOLDER;
  QVLayerPtrArray list;
  GetLowerLayers(list);
  if (text)
    for (int i = list.GetSize() - 1; i >= 0; --i)
      if (list[i]->GetLayerType() == QVKIND_TEXT) list.RemoveAt(i);
  if ((m_open || m_editCount != 0) && force != 1) return;
  if (force == 0 && m_lowerSettings.GetSize() == list.GetSize()) {
    if (list.GetSize() == 0) return;
    bool same = true;
    for (int i = 0; i < list.GetSize() && same; ++i) {
      const _LOWERSETTINGS &s = m_lowerSettings[i];
      same = s.layerId == list[i]->GetLayerID() && s.visibility == list[i]->IsVisibility() &&
             s.modifyCount == list[i]->GetModifyCount();
    }
    if (same) return;
  }
  if (list.GetSize() == 0) {
    // With no members the picture is emptied but the image object, its size and its depth stay.
    // The empty snapshot makes the next unforced call return early.
    if (UCVOffscreen *image = GetOffscreenImage()) image->DestroyAllBlock();
    TakeSnapshot(list);
    return;
  }
  const int wasVisible = IsVisibility();
  const int wasOpen = m_open;
  // Both the normal path and the catch block need this, or a failed merge would leave the folder
  // open and visible.
  auto restore = [&] {
    m_open = wasOpen;
    if (!wasVisible) {
      SetVisibility(0);
      if (page) page->GetLayerArray()->RefreshLowerStatus(this);
    }
  };
  // While m_open is 1, CanUsePreview answers 0, so the folder cannot stand in for its members with
  // the old picture during the merge. It is also shown for that time, since a hidden folder hides
  // its members.
  m_open = 1;
  if (!wasVisible) {
    SetVisibility(1);
    if (page) page->GetLayerArray()->RefreshLowerStatus(this);
  }
  try {
    int bits = GetBitCount();
    double resolution = GetResolution();
    if (m_brOptimize == 1 && page) {
      QVPageInfo *info = page->GetPageInfo();
      if (text) {
        bits = 2;
        resolution = info->GetBaseResolution();
      } else {
        // The deepest visible member decides depth and resolution, and more depth means a coarser
        // picture. Members of 1 and 8 bits give 16 bits at the lower resolution; a colorized 1-bit
        // member counts as 24 and gives 32 bits at the lowest. Hidden layers and rulers have no
        // say.
        int m = 0;
        for (int i = 0; i < list.GetSize(); ++i) {
          QVLayer *l = list[i];
          if (!l->IsEssentialVisibility() || l->IsRulerInLayer()) continue;
          m = std::max(m, l->IsColorize() == 1 ? 24 : l->GetBitCount());
        }
        if (m >= 24) {
          bits = 32;
          resolution = info->GetLowestResolution();
        } else if (m >= 8) {
          bits = 16;
          resolution = info->GetLowerResolution();
        } else {
          bits = 2;
          resolution = info->GetLowResolution();
        }
      }
    }
    // The text model's merge is not here yet: a text folder's preview holds nothing of it.
    UCVOffscreen *merged =
        text ? nullptr : QVBitmapLayer::LayerMerge(page, list, bits, resolution, 1, 0, 1);
    // Without a merged picture the old image stays, yet the snapshot below is still taken, so the
    // same members do not cause another attempt.
    if (merged) {
      const UCPoint at = merged->GetOffset();
      merged->SetOffset(UCPoint(0, 0));
      UCRect frame = GetFrameArea();
      const bool hasFrame = !frame.IsRectEmpty();
      // The frame area is held in layer coordinates, which change with the new offset and
      // resolution. It is kept in page coordinates meanwhile and turned back after both are set.
      if (hasFrame) frame = LayerToPage(frame);
      const double r = GetDocumentOffsetResolution();
      const double s = merged->GetResolution();
      // Rescales from preview pixels to offset units: at 600 units and a preview of 150, an x of
      // 100 becomes 400.
      QVLayer::SetOffset(UCPoint(static_cast<int>(at.x * r / s), static_cast<int>(at.y * r / s)));
      // The base version is named on purpose: this class's own Destroy would also delete the
      // render cache and the layout images.
      QVLayer::Destroy();
      SetOffscreenImage(merged);
      SetBitCount(merged->GetBitCount());
      SetResolution(s);
      SetWidth(merged->GetWidth());
      SetHeight(merged->GetHeight());
      if (hasFrame) SetFrameArea(PageToLayer(frame));
    }
  } catch (...) {
    // The snapshot is not renewed on failure, so a later call still sees the change and tries
    // again.
    restore();
    throw;
  }
  restore();
  TakeSnapshot(list);
}

// Reuses the cache when width, height and depth match; the resolution is merely adjusted. The
// folder keeps ownership, the next call with another size deletes the image, and a reused one is
// not cleared here.
UCVOffscreen *QVFolderLayer::GetRenderCache(UCVOffscreen *target) {
  if (m_renderCache && m_renderCache->GetWidth() == target->GetWidth() &&
      m_renderCache->GetHeight() == target->GetHeight() && m_renderCache->GetBitCount() == target->GetBitCount()) {
    m_renderCache->SetResolution(target->GetResolution());
    return m_renderCache;
  }
  DeleteImage(m_renderCache);
  m_renderCache = target->CreateSameSizeOffscr();
  m_renderCache->SetClearColor(static_cast<uint32_t>(0xFFFFFF));
  m_renderCache->SetClearColor(static_cast<unsigned char>(0));
  return m_renderCache;
}

// Draws the preview picture or nothing at all. An open or edited folder ends at the first check.
void QVFolderLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!IsVisibility() || GetTransparency() == 0 || CanUsePreview(info.renderFlags) != 1) return;
  if (!GetOffscreenImage()) return;
  QVBitmapLayer::Render(dst, view, info);
}

namespace {
// The upper normal folders of the layers that pass, each once.
template <class Pass>
void CollectFolders(const QVLayerPtrArray &layers, QVLayerPtrArray &out, Pass pass) {
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    // At indent 0 there is no folder above, so the search is spared.
    if (!layer || layer->GetPaletteIndent() <= 0 || !layer->GetPageDocument()) continue;
    QVLayerPtrArray ups;
    layer->GetPageDocument()->GetLayerArray()->GetUpperIndentLayer(layer, ups);
    for (int k = 0; k < ups.GetSize(); ++k) {
      auto *f = dynamic_cast<QVFolderLayer *>(ups[k]);
      if (!f || !f->IsNormalFolderLayer() || !pass(f)) continue;
      bool seen = false;
      // Layers that share a folder would otherwise have its preview merged once for each of them.
      for (int j = 0; j < out.GetSize() && !seen; ++j) seen = out[j] == f;
      if (!seen) out.Add(f);
    }
  }
}
}  // namespace

// Brings the closed folders above the given layers up to date. The folders are collected before
// any refresh starts, and the forced refresh skips the snapshot test.
void QVFolderLayer::ClearLayerFinish(const QVLayerPtrArray &layers) {
  QVLayerPtrArray folders;
  CollectFolders(layers, folders, [](QVFolderLayer *f) { return f->CanUsePreview(0u) != 0; });
  for (int i = 0; i < folders.GetSize(); ++i) {
    static_cast<QVFolderLayer *>(folders[i])->RefreshPreview(1);
    folders[i]->PushModify();
  }
}

// Unlike ClearLayerFinish this also takes open and edited folders, as long as they use a preview;
// the forced refresh gets past their state.
void QVFolderLayer::UpdatePreviewForSave(const QVLayerPtrArray &layers) {
  QVLayerPtrArray folders;
  CollectFolders(layers, folders, [](QVFolderLayer *f) { return f->IsUsePreview() != 0; });
  for (int i = 0; i < folders.GetSize(); ++i) {
    auto *f = static_cast<QVFolderLayer *>(folders[i]);
    // A folder that is switched off itself needs no help here, because RefreshPreview shows it for
    // the merge. Only hiding from above has to be lifted separately.
    if (f->IsEssentialVisibility() || f->IsVisibility() != 1) {
      f->RefreshPreview(1);
    } else {
      // Visible itself but hidden by a folder above: shown for the length of the preview.
      QVLayerArray *array = f->GetPageDocument()->GetLayerArray();
      QVLayerPtrArray ups;
      array->GetUpperIndentLayer(f, ups);
      {
        // The locks end with this inner block, before the second RefreshLowerStatus, so that the
        // status is worked out from the restored settings.
        std::vector<std::unique_ptr<QVLockLayerSettings>> locks;
        for (int k = 0; k < ups.GetSize() && k < 256; ++k) {
          locks.push_back(std::make_unique<QVLockLayerSettings>(ups[k], 0, 0, 0));
          if (!ups[k]->IsVisibility()) ups[k]->SetVisibility(1);
        }
        array->RefreshLowerStatus();
        f->RefreshPreview(1);
      }
      array->RefreshLowerStatus();
    }
    f->PushModify();
  }
}

// ---- layouts and filters --------------------------------------------------------------------------------

UCVOffscreen *QVFolderLayer::GetTextureImage() const {
  return (m_extraDataType & (EXTRA_3DLT | EXTRA_2DLT)) ? m_layerInfo2DLT.Info().textureImage : nullptr;
}

// Null may be passed in: the cast of a null pointer gives null again, and the callers rely on
// that.
QVFolderLayer *QVFolderLayer::LayerTo3DLTLayer(QVLayer *layer) {
  auto *f = dynamic_cast<QVFolderLayer *>(layer);
  return f && f->IsNormalFolderLayer() && (f->m_extraDataType & EXTRA_3DLT) ? f : nullptr;
}

QVFolderLayer *QVFolderLayer::LayerTo2DLTLayer(QVLayer *layer) {
  auto *f = dynamic_cast<QVFolderLayer *>(layer);
  return f && f->IsNormalFolderLayer() && (f->m_extraDataType & EXTRA_2DLT) ? f : nullptr;
}

void QVFolderLayer::Set2DLTLayerInfo(const _IMPORT2DLTINFO &info) {
  _IMPORT2DLTINFO &own = m_layerInfo2DLT.Info();
  // An image that info hands back is spared, because CopyMembers still has to read it below.
  if (own.sourceImage != info.sourceImage) DeleteImage(own.sourceImage);
  if (own.textureImage != info.textureImage) DeleteImage(own.textureImage);
  own.sourceImage = own.textureImage = nullptr;
  QV2DLTLayerInfo::CopyMembers(own, info, 1);
}

namespace {
// The first member one indent deeper whose created identity is the one stored.
QVLayer *FindMember(const QVFolderLayer &folder, const QVAliasID &id) {
  QVPageDocument *page = folder.GetPageDocument();
  if (!page || !id.IsCreatedID()) return nullptr;
  QVLayerPtrArray list;
  page->GetLayerArray()->GetLowerIndentLayer(const_cast<QVFolderLayer *>(&folder), 0, list);
  for (int i = 0; i < list.GetSize(); ++i) {
    QVLayer *l = list[i];
    if (l->GetPaletteIndent() == folder.GetPaletteIndent() + 1 && l->GetAliasID().IsCreatedID() &&
        l->GetAliasID() == id)
      return l;
  }
  return nullptr;
}

QVFolderLayer *UpperLayoutFolder(QVLayer *layer) {
  QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  return page ? QVFolderLayer::LayerTo3DLTLayer(page->GetLayerArray()->GetUpperIndentLayer(layer)) : nullptr;
}
}  // namespace

// Makes a raster layer one indent below this folder and records its identity, by which
// Find3DPreviewLayer finds it again. The identity must be created before it is stored. With insert
// 1 the layer goes into the page's list; otherwise the caller has to place or delete it. Returns
// null if the folder has no 3D layout.
QVLayer *QVFolderLayer::Create3DPreviewLayer(int insert) {
  QVPageDocument *page = GetPageDocument();
  if (!LayerTo3DLTLayer(this) || !page) return nullptr;
  UCString name;
  qvLoadCoreText(name, 1088);
  page->GetLayerArray()->GetUniqueLayerName(name, this);
  std::unique_ptr<QVLayer> made(
      page->CreateNewLayer(0, 0, 32, page->GetPageInfo()->GetLowestResolution(), name.GetStr(), QVKIND_RASTER_V3, 2));
  if (!made || made->GetLayerType() != QVKIND_RASTER_V3) return nullptr;
  made->CreateAliasID();
  made->SetDrawable(0);
  made->SetPaletteIndent(GetPaletteIndent() + 1);
  QVLayer *layer = made.release();
  if (insert == 1) page->InsertLayer(layer, page->GetLayerArray()->GetIndex(this), 0);
  m_layerInfo3DLT.SetPreviewLayerID(layer->GetAliasID());
  return layer;
}

QVFolderLayer *QVFolderLayer::Create3DLTRenderingLayer(int insert) {
  QVPageDocument *page = GetPageDocument();
  if (!LayerTo3DLTLayer(this) || !page) return nullptr;
  UCString name;
  qvLoadCoreText(name, 1089);
  page->GetLayerArray()->GetUniqueLayerName(name, this);
  _LAYER_PROP preset;
  // Without a main object the layer is made from the values that a fresh preset holds.
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, 267);
  std::unique_ptr<QVLayer> made(page->CreateNewLayer(0, 0, preset.bitCount, preset.resolution, name.GetStr(),
                                                     QVKIND_FOLDER, 0xFFFFFFFFu));
  auto *folder = dynamic_cast<QVFolderLayer *>(made.get());
  if (!folder) return nullptr;
  made.release();
  folder->CreateAliasID();
  // Closed and with a preview in use, the new folder meets the conditions that CanUsePreview sets,
  // so it can be shown as one picture.
  folder->FolderClose(0);
  folder->SetUsePreview(1);
  folder->SetPaletteIndent(GetPaletteIndent() + 1);
  if (insert == 1) page->InsertLayer(folder, page->GetLayerArray()->GetIndex(this), 0);
  m_layerInfo3DLT.SetRenderingLayerID(folder->GetAliasID());
  return folder;
}

QVLayer *QVFolderLayer::Find3DPreviewLayer() const {
  if (!(m_extraDataType & EXTRA_3DLT) || !IsNormalFolderLayer()) return nullptr;
  QVLayer *l = FindMember(*this, m_layerInfo3DLT.GetPreviewLayerID());
  // A layer that carries the right identity but is of another kind counts as not found.
  return l && l->GetLayerType() == QVKIND_RASTER_V3 ? l : nullptr;
}

QVFolderLayer *QVFolderLayer::Find3DLTRenderingLayer() const {
  if (!(m_extraDataType & EXTRA_3DLT) || !IsNormalFolderLayer()) return nullptr;
  return dynamic_cast<QVFolderLayer *>(FindMember(*this, m_layerInfo3DLT.GetRenderingLayerID()));
}

// Answers from the member's side: the layer itself comes back if the layout folder directly above
// names it as its preview. A null layer gives no upper folder, so the first test ends before the
// layer is used.
QVLayer *QVFolderLayer::LayerTo3DPreviewLayer(QVLayer *layer) {
  QVFolderLayer *up = UpperLayoutFolder(layer);
  if (!up || !layer->GetAliasID().IsCreatedID() || !(up->m_layerInfo3DLT.GetPreviewLayerID() == layer->GetAliasID()))
    return nullptr;
  return layer->GetLayerType() == QVKIND_RASTER_V3 ? layer : nullptr;
}

QVFolderLayer *QVFolderLayer::LayerTo3DLTRenderingLayer(QVLayer *layer) {
  QVFolderLayer *up = UpperLayoutFolder(layer);
  if (!up || !layer->GetAliasID().IsCreatedID() ||
      !(up->m_layerInfo3DLT.GetRenderingLayerID() == layer->GetAliasID()))
    return nullptr;
  return dynamic_cast<QVFolderLayer *>(layer);
}

// Gives the way from the offset back to the initial one, converted from offset units to the given
// scale. Initial 600, offset 300, scale 150 and 600 units per inch give 300 * 150 / 600 = 75.
void QVFolderLayer::Get3DLTAdjustOffset(UCPoint &out, const UCPoint &offset, double scale) const {
  const double d = GetOffsetResolution();
  out = UCPoint(static_cast<int>((m_layerInfo3DLT.GetInitOffsetX() - offset.x) * scale / d),
                static_cast<int>((m_layerInfo3DLT.GetInitOffsetY() - offset.y) * scale / d));
}

// The stored frame does not include the layout's current offset, so that is added first. The
// result is in the given layer's coordinates, or in the page's when layer is null.
void QVFolderLayer::Get3DLTFrameRect(UCRect &out, const QVLayer *layer) const {
  UCPoint at;
  Get3DLTOffset(at);
  UCRect r = m_layerInfo3DLT.GetFrame();
  r.OffsetRect(at.x, at.y);
  out = layer ? LayerToLayer(r, *layer) : LayerToPage(r);
}

// The frame is kept twice, in the layout data and as the layer's frame area, and the two must be
// set together.
void QVFolderLayer::Set3DLTFrameRect(const UCRect &rect) {
  m_layerInfo3DLT.SetFrame(rect);
  SetFrameArea(rect);
}

void QVFolderLayer::Get3DLTBaseSize(UCLength &width, UCLength &height) {
  QVPageDocument *page = GetPageDocument();
  // A unit of -1 marks a size never set. It is filled in at the first request and then kept, so a
  // page resized later does not change the layout's base.
  if (m_layerInfo3DLT.GetBaseWidth().GetUnit() == -1)
    m_layerInfo3DLT.SetBaseWidth(page ? page->GetPageInfo()->GetWidth() : UCLength(2, 0, GetResolution()));
  if (m_layerInfo3DLT.GetBaseHeight().GetUnit() == -1 && page)
    m_layerInfo3DLT.SetBaseHeight(page->GetPageInfo()->GetHeight());
  width = m_layerInfo3DLT.GetBaseWidth();
  height = m_layerInfo3DLT.GetBaseHeight();
}

void QVFolderLayer::Set3DLTBaseSize(const UCLength &width, const UCLength &height) {
  m_layerInfo3DLT.SetBaseWidth(width);
  m_layerInfo3DLT.SetBaseHeight(height);
}

// Adds to whatever out already holds, with the vanishing ruler first if there is one. The pointers
// come straight from the layout data and are not copies made for the caller.
void QVFolderLayer::GetRulerObjectArray(UCTArray<QVRulerObject *> &out) {
  QV3DLTRulerInfo &rulers = m_layerInfo3DLT.GetRulerInfo();
  if (QVRulerObject *v = rulers.GetVanisihRulerDirect()) out.Add(v);
  for (int i = 0; i < rulers.GetLineRulerCount(); ++i) out.Add(rulers.GetLineRuler(i));
}

// Links copied folders to their copied members. Both lists must run in parallel, copies[i] being
// made from sources[i], and members must follow their folder, since the search starts at i + 1.
// Each linked copy gets a new identity, so that the copied folder does not point at the source's
// member.
void QVFolderLayer::CopyLayerFinish(const QVLayerPtrArray &copies, const QVLayerPtrArray &sources) {
  if (copies.GetSize() != sources.GetSize()) return;
  for (int i = 0; i < copies.GetSize(); ++i) {
    auto *copyFrame = dynamic_cast<QVFrameFolderLayer *>(copies[i]);
    auto *sourceFrame = dynamic_cast<QVFrameFolderLayer *>(sources[i]);
    if (copyFrame && sourceFrame) {
      const QVAliasID linked = sourceFrame->GetFrameLayerID();
      for (int j = i + 1; j < copies.GetSize(); ++j) {
        QVLayer *s = sources[j], *c = copies[j];
        if (!s || !c || !s->GetAliasID().IsCreatedID() || !(s->GetAliasID() == linked)) continue;
        c->GetAliasID().ClearID();
        c->CreateAliasID();
        copyFrame->GetFrameLayerID() = c->GetAliasID();
      }
      continue;
    }
    QVFolderLayer *copy = LayerTo3DLTLayer(copies[i]);
    QVFolderLayer *source = LayerTo3DLTLayer(sources[i]);
    if (!copy || !source) continue;
    const QVAliasID preview = source->m_layerInfo3DLT.GetPreviewLayerID();
    const QVAliasID rendering = source->m_layerInfo3DLT.GetRenderingLayerID();
    for (int j = i + 1; j < copies.GetSize(); ++j) {
      QVLayer *s = sources[j], *c = copies[j];
      if (!s || !c || !s->GetAliasID().IsCreatedID()) continue;
      if (s->GetAliasID() == preview) {
        c->GetAliasID().ClearID();
        c->CreateAliasID();
        copy->m_layerInfo3DLT.SetPreviewLayerID(c->GetAliasID());
      } else if (s->GetAliasID() == rendering) {
        c->GetAliasID().ClearID();
        c->CreateAliasID();
        copy->m_layerInfo3DLT.SetRenderingLayerID(c->GetAliasID());
        // A visible rendering folder gets its picture at once, now that the link leads to the
        // copy.
        if (c->IsEssentialVisibility())
          if (QVFolderLayer *found = copy->Find3DLTRenderingLayer()) found->RefreshPreview(1);
      }
    }
  }
}

// An index outside 0 to 7 leaves both outputs untouched, so callers should set them beforehand.
void QVFolderLayer::GetFilterData(int i, int &enabled, QVLayerFilterData &data) const {
  if (i < 0 || i >= 8) return;
  enabled = m_filterEnabled[i];
  data = m_filterData[i];
}

void QVFolderLayer::SetFilterData(int i, int enabled, const QVLayerFilterData &data) {
  if (i < 0 || i >= 8) return;
  m_filterEnabled[i] = enabled;
  m_filterData[i] = data;
}

// Walks outwards from the nearest folder. The first one with a preview or matching extra data
// decides: 1, or 0 if it is a text folder. A parent that is not a folder ends the walk with 0.
int QVFolderLayer::IsExistConvertToGroupInRoot(const QVLayer *layer) {
  QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  if (!page) return 0;
  QVLayerArray *list = page->GetLayerArray();
  int index = 0;
  for (QVLayer *up = list->GetFirstUpperIndentLayer(const_cast<QVLayer *>(layer), index); up;
       up = list->GetNextUpperIndentLayer(up, index)) {
    if (!up->IsFolderLayer()) return 0;
    if (up->IsUsePreview() == 1 || (up->GetExtraDataType() & 0x11)) return up->GetLayerType() != QVKIND_TEXT_FOLDER;
  }
  return 0;
}

// ---- life -----------------------------------------------------------------------------------------------

void QVFolderLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  SetResolution(resolution);
  SetName(name);
  QVLayer::Destroy();
  // Held by a guard until the folder takes it, so that a failure while the memory is set up does
  // not lose the image.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bitCount),
                                                                UCVOffscreen::DeleteOffscreen);
  // A folder that never made a preview has no depth: it stays without an image.
  if (!image) return;
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  SetOffscreenImage(image.release());
}

void QVFolderLayer::Destroy() {
  QVBitmapLayer::Destroy();
  DeleteImage(m_renderCache);
  DeleteImage(m_layerInfo2DLT.Info().sourceImage);
  DeleteImage(m_layerInfo2DLT.Info().textureImage);
}

// Takes over the folder state and, according to the extra data type, the layout data. Links to
// preview and rendering layers are not set here: CopyLayerFinish does that once all the copies
// exist.
QVLayer *QVFolderLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  std::unique_ptr<QVLayer> made(QVBitmapLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVFolderLayer *>(made.get());
  if (!copy) return made.release();
  copy->m_open = m_open;
  copy->m_kindState = m_kindState;
  copy->m_usePreview = m_usePreview;
  copy->m_brOptimize = m_brOptimize;
  copy->m_extraDataType = m_extraDataType;
  copy->m_clippingMask = m_clippingMask;
  if (m_extraDataType & EXTRA_3DLT) copy->m_layerInfo3DLT.CopyMembers(m_layerInfo3DLT);
  if (m_extraDataType & EXTRA_2DLT) {
    QV2DLTLayerInfo::CopyMembers(copy->m_layerInfo2DLT.Info(), m_layerInfo2DLT.Info(), 1);
    for (int i = 0; i < 8; ++i) {
      copy->m_filterEnabled[i] = m_filterEnabled[i];
      copy->m_filterData[i] = m_filterData[i];
    }
  }
  return made.release();
}

// ---- the class section ----------------------------------------------------------------------------------

void QVFolderLayer::WriteFolderSection(UCArchive &ar) {
  ar.BeginSection();
  ar << m_open << m_canInOut;
  ar.BeginSection();
  if (m_folderBlock.IsValid() && m_folderBlock.GetMemSize() > 0)
    ar.Write(m_folderBlock.GetHandle(), m_folderBlock.GetMemSize());
  else
    ar << static_cast<int32_t>(0);
  ar.EndSection();
  ar << m_usePreview;
  ar.BeginSection();
  // The type goes first because the reader learns from it which of the two layouts follow; if both
  // are there, the 2D one comes first.
  ar << m_extraDataType;
  if (m_extraDataType & EXTRA_2DLT) m_layerInfo2DLT.WriteSelf(ar);
  if (m_extraDataType & EXTRA_3DLT) m_layerInfo3DLT.WriteSelf(ar);
  ar.EndSection();
  ar.BeginSection();
  ar << static_cast<int32_t>(8);
  for (int i = 0; i < 8; ++i) m_filterData[i].Write(ar, m_filterEnabled[i]);
  ar.EndSection();
  ar << m_brOptimize << m_clippingMask;
  ar.EndSection();
}

// Reads into locals and assigns only after the whole section was read, so an exception leaves the
// folder's fields unchanged. Everything after the open state may be absent: a section that ends
// there gives a text folder usePreview 1 and other folders 0.
void QVFolderLayer::ReadFolderSection(UCArchive &ar) {
  int32_t open = 1, canInOut = 1, usePreview = GetLayerType() == QVKIND_TEXT_FOLDER ? 1 : 0, brOptimize = 1,
          clippingMask = 0;
  uint32_t extra = 0;
  UCHandle block;
  QV2DLTLayerInfo info2;
  QV3DLTLayerInfo info3;
  int32_t enabled[8];
  QVLayerFilterData filters[8];
  // Starts from the present filters, so that a section without any keeps them.
  for (int i = 0; i < 8; ++i) {
    enabled[i] = m_filterEnabled[i];
    filters[i] = m_filterData[i];
  }
  bool extraRead = false;
  // Frees the images read into info2 if reading breaks off. After a successful read their pointers
  // are cleared below, and this finds nothing to free.
  struct Images {
    QV2DLTLayerInfo &info;
    ~Images() { info.Empty(); }
  } guard{info2};
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> open;
    if (ar.GetRemainingSectionSize() > 0) ar >> canInOut;
    if (ar.GetRemainingSectionSize() > 0) {
      ar.BeginSection();
      const uint32_t n = ar.GetRemainingSectionSize();
      // The size comes from the data, so it is checked against the bytes really left before that
      // much memory is requested.
      if (n > qvSectionBytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
      if (n) {
        block.Alloc(n);
        if (ar.Read(block.GetHandle(), n) != n) ucThrowError(UC_ERR_FILE_FORMAT);
      }
      ar.EndSection();
    }
    if (ar.GetRemainingSectionSize() > 0) ar >> usePreview;
    if (ar.GetRemainingSectionSize() > 0) {
      ar.BeginSection();
      ar >> extra;
      if (extra & EXTRA_2DLT) info2.ReadSelf(ar);
      if (extra & EXTRA_3DLT) info3.ReadSelf(ar);
      ar.EndSection();
      extraRead = true;
    }
    if (ar.GetRemainingSectionSize() > 0) {
      ar.BeginSection();
      int32_t count = 0;
      ar >> count;
      for (int i = 0; i < 8; ++i) {
        int e = 0;
        filters[i].Read(ar, e);
        enabled[i] = e;
      }
      ar.EndSection();
    }
    if (ar.GetRemainingSectionSize() > 0) ar >> brOptimize;
    if (ar.GetRemainingSectionSize() > 0) ar >> clippingMask;
    ar.EndSection();
  });
  m_open = open;
  m_canInOut = canInOut;
  m_folderBlock.Free();
  if (block.IsValid()) m_folderBlock = block;
  m_usePreview = usePreview;
  m_extraDataType = extraRead ? extra : 0;
  m_layerInfo2DLT.Empty();
  m_layerInfo3DLT.Empty();
  if (m_extraDataType & EXTRA_2DLT) {
    QV2DLTLayerInfo::CopyMembers(m_layerInfo2DLT.Info(), info2.Info(), 0);
    // The folder now owns both images; clearing them here keeps the guard from deleting them.
    info2.Info().sourceImage = info2.Info().textureImage = nullptr;
  }
  if (m_extraDataType & EXTRA_3DLT) {
    m_layerInfo3DLT.CopyMembers(info3);
    // The links are restored explicitly, since the members come from the same stored page and keep
    // their identities. A copied folder gets new ones instead.
    m_layerInfo3DLT.SetPreviewLayerID(info3.GetPreviewLayerID());
    m_layerInfo3DLT.SetRenderingLayerID(info3.GetRenderingLayerID());
  }
  for (int i = 0; i < 8; ++i) {
    m_filterEnabled[i] = enabled[i];
    m_filterData[i] = filters[i];
  }
  m_brOptimize = brOptimize;
  m_clippingMask = clippingMask;
}

// Must mirror WriteSelf: the folder section starts where the bitmap layer's part ends.
void QVFolderLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  ReadFolderSection(ar);
}

void QVFolderLayer::WriteSelf(UCArchive &ar) {
  QVBitmapLayer::WriteSelf(ar);
  WriteFolderSection(ar);
}
