/*
 * Drives two views of the property palette. The tone view takes a snapshot of the current tone
 * layer in Update and opens an undo item when ShowAt starts the edit; End then either records that
 * item or writes the snapshot back. The material view holds a chosen item and a working tone,
 * which SetPreview turns into a layer on the page, PasteTone turns into a recorded layer and
 * SaveTone writes to a file. Layers are reached through a kept target that yields null once the
 * layer is gone, so methods fetch the layer again and test it before use.
 */
#include "app/palettes/propertytoneviews.h"

#include <cstdio>

#include "app/dialogs/propertytonedlg.h"
#include "app/dialogs/propertymaterialdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemtone.h"
#include "app/history/domanager.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr int kLocked = 7554;
constexpr int kNoMaterial = 7552;
constexpr int kPasteUndo = 5251;
constexpr int kToneRecordEvent = 18;
constexpr unsigned kAlertNoFolderInfo = 0x808001D7u;
constexpr unsigned kAlertNoPreview = 0x808001D8u;
constexpr unsigned kAlertNoPaste = 0x808001D9u;
constexpr unsigned kAlertNoSave = 0x8080017Eu;
constexpr unsigned kAlertSaveNew = 0xD0800034u;

// Tone types whose name is reset to the default when an edit is applied or a tone is saved.
// PasteTone tests the same three values inline, so a change to this set has to be made there as
// well.
int renamesOnApply(int type) { return type == 1 || type == 2 || type == 7; }

int alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(ucwGetMainWnd(), ucGetStringResource());
}

// The pointer may refer to a local of the caller, as in SaveTone, so it is good only for the
// duration of the call.
void fire(int type, void *pointer) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, pointer, nullptr);
}

void updatePalette(uint32_t kind) {
  if (CBaseApp *app = GetApp())
    if (CPaletteWindow *p = app->FindPalette(kind)) p->Update(0, nullptr);
}

// OnSaveDocument takes a pointer to a modifiable path, so it gets a copy and the caller's path
// stays as it was.
int toneFileSave(QVTone &tone, const UCFilePath &path) {
  UCFilePath target = path;
  return tone.OnSaveDocument(&target);
}

}  // namespace

// Counts up from 0 and takes the first name not on disk: with tzw0000.tne and tzw0001.tne present
// the result is tzw0002.tne, and a gap left by a deleted file is filled again. Nothing is created
// here, so the name is not reserved until the caller saves to it.
UCFilePath MakeSequentialPath(const UCFilePath &folder, const char *prefix, const char *extension) {
  for (int n = 0; n < 10000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.%s", prefix, n, extension);
    UCFilePath path = folder;
    path += name;
    if (!path.IsExistence()) return path;
  }
  // All 10000 numbers are taken. The empty path is the failure signal, and callers test for it
  // before saving.
  return UCFilePath();
}

// ---- the tone view

CPropertyToneView::CPropertyToneView(CPropertyPalette *palette) : CPropertyView(palette) {}

// Defined here because the header only forward-declares the classes held by unique_ptr, and their
// deletion needs the full types.
CPropertyToneView::~CPropertyToneView() = default;

CWPropertyDlg *CPropertyToneView::GetDialog() const { return m_dialog.get(); }

// The static cast holds because Update keeps a layer in the target only after a dynamic_cast to
// QVToneLayer succeeded.
QVToneLayer *CPropertyToneView::GetLayer() const { return static_cast<QVToneLayer *>(m_target.GetLayer()); }

// No layer counts as unlocked, so ShowAt then takes the dialog path and StartEdit returns without
// opening an edit.
int CPropertyToneView::IsLocked() const {
  QVToneLayer *layer = GetLayer();
  return layer && layer->IsEssentialLocked();
}

RECT CPropertyToneView::GetViewRect() { return IsLocked() ? GetNoticeRect() : DialogRect(m_dialog.get()); }

int CPropertyToneView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  request.useTool = 1;
  request.tool = TOOL_REQUEST_HAND;
  return 1;
}

// Makes only the dialog object; its window is created later, by the first Update that finds a
// palette window.
void CPropertyToneView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyToneDlg>(this);
}

void CPropertyToneView::DestroyDialogs() { m_dialog.reset(); }

int CPropertyToneView::CanLeave() { return m_dialog ? m_dialog->CanLeave() : 1; }

void CPropertyToneView::Update() {
  const PROPERTYTARGET t = GetPropertyTarget();
  auto *tone = t.layer && t.layer->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(t.layer) : nullptr;
  if (!tone) {
    m_target.Clear();
    m_saved.reset();
    m_distortion = m_distortSpot = m_movedAnglePoint = 0;
    m_offset = m_anglePoint = UCPointD();
    return;
  }
  // Everything from here to the moved angle point is the baseline that HasChanges compares with
  // and Cancel returns to. Each Update takes it anew, so an Update in the middle of an edit makes
  // the state of that moment the new baseline.
  m_target.Keep(t.window, t.handler, tone);
  m_forced = 0;
  m_saved = std::make_unique<QVTone>(tone->GetTone());
  m_distortion = tone->IsDistortion();
  m_distortSpot = tone->IsDistortSpot();
  m_offset = tone->GetToneOffset();
  m_anglePoint = tone->GetToneAnglePoint();
  m_movedAnglePoint = tone->IsMovedAnglePoint();
  if (m_dialog) {
    if (!m_dialog->IsValid() && PaletteWindow()) m_dialog->CreateInPalette(PaletteWindow());
    m_dialog->Refresh();
  }
}

void CPropertyToneView::ShowAt(const RECT &rect) {
  if (IsLocked()) {
    ShowNotice(kLocked, rect);
    return;
  }
  ShowDialog(m_dialog.get(), rect);
  StartEdit();
}

void CPropertyToneView::Hide() {
  if (IsLocked())
    HideNotice();
  else
    HideDialog(m_dialog.get(), 1);
}

void CPropertyToneView::StartEdit() {
  QVToneLayer *layer = GetLayer();
  if (!layer) return;
  CPageWindow *window = m_target.GetWindow();
  if (m_palette) {
    // The visible layers are collected while the others still show; hiding first would leave them
    // out of the collection.
    m_palette->GetImage().CollectVisibleLayers(window);
    if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(window, layer, 0, 1);
  }
  // The undo item is made at the start of the edit, not at Apply. It stays owned by the view until
  // End hands it over or drops it.
  m_pending = std::make_unique<CDoItemToneLayer>(m_target.GetHandler(), layer);
}

// Of the tone itself only the default view angle is compared; other edits to it count only once
// SetForcedChanges has been called. Cancel depends on this answer, since End restores nothing when
// it is 0.
int CPropertyToneView::HasChanges() {
  if (m_forced) return 1;
  QVToneLayer *layer = GetLayer();
  if (!layer || !m_saved) return 0;
  return layer->IsDistortion() != m_distortion || layer->IsDistortSpot() != m_distortSpot ||
         layer->GetToneOffset() != m_offset || layer->GetToneAnglePoint() != m_anglePoint ||
         layer->IsMovedAnglePoint() != m_movedAnglePoint ||
         layer->GetTone().GetDefaultViewAngle() != m_saved->GetDefaultViewAngle();
}

void CPropertyToneView::End(int applying) {
  // A hint of 0 at the end means no view update. Cancelling a changed layer gives 0x20000 if the
  // other layers were left showing, and 0x30000 if they were hidden, as that value already
  // contains the 0x20000 bit.
  int flags = 0x7ffffffe, hint = 0;
  // A layer gone meanwhile keeps nothing of the edit: there is no step to record and nothing to put back,
  // only the other layers hidden for it show again while the page does.
  QVToneLayer *layer = GetLayer();
  CPageDocHandler *handler = m_target.GetHandler();
  if (!layer) {
    if (handler && m_palette && m_palette->GetShowImage() == 0)
      m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), nullptr, 1, 1);
    m_pending.reset();
    m_saved.reset();
  } else {
    if (m_palette && m_palette->GetShowImage() == 0) {
      m_palette->GetImage().SetOthersVisible(m_target.GetWindow(), layer, 1, 0);
      hint = 0x30000;
    }
    if (applying) {
      if (m_rename && renamesOnApply(layer->GetToneType())) {
        // The tone is named first because the layer then takes its name from the tone.
        layer->GetTone().SetDefaultName();
        layer->SetName(layer->GetTone().GetName());
        // Differs from the starting value only in the bit of value 4, which is cleared when the
        // name changed.
        flags = 0x7ffffffa;
      }
      if (m_pending) {
        m_pending->SetRename(m_rename);
        // release() hands the item over and leaves m_pending null, so a second End cannot record
        // the same step twice.
        handler->GetDoManager()->AddItem(m_pending.release());
      }
      layer->PushModify();
      layer->SetEditOffscreen();
    } else {
      // m_saved is tested as well because forced changes make HasChanges return 1 even without a
      // snapshot.
      if (HasChanges() && m_saved) {
        QVTone tone(*m_saved);
        tone.ReadImageInfo(0);
        layer->SetTone(tone);
        layer->SetEnableDistortion(m_distortion, 0);
        layer->SetDistortSpot(m_distortSpot);
        layer->SetToneOffset(m_offset);
        layer->SetToneAnglePoint(m_anglePoint);
        layer->SetMovedAnglePoint(m_movedAnglePoint);
        // Comes after the restore, so that work data made from the edited tone is not kept with
        // the old one.
        layer->DisposeWorkData();
        hint |= 0x20000;
      }
      m_pending.reset();
    }
    m_saved.reset();
    if (hint) handler->UpdateAllViews(flags, hint, nullptr);
  }
  updatePalette(PALETTE_TOOLOPTION);
  if (m_palette) m_palette->SelectViewByKind(PROPERTY_LAYER);
  // Cleared last, because HasChanges above still reads it.
  m_forced = 0;
}

// ---- the material view

CPropertyMaterialView::CPropertyMaterialView(CPropertyPalette *palette, int toneFiles)
    : CPropertyView(palette), m_toneFiles(toneFiles), m_tone(std::make_unique<QVTone>()) {}

// A temporary file left by StartNewTone does not outlive the view.
CPropertyMaterialView::~CPropertyMaterialView() { DeleteTemporary(); }

CWPropertyDlg *CPropertyMaterialView::GetToneFileDialog() const { return m_toneFileDialog.get(); }
CWPropertyDlg *CPropertyMaterialView::GetMaterialDialog() const { return m_materialDialog.get(); }

// The tone file is tested first. With m_toneFiles at 0 a tone item can never give 2, and it ends
// at the notice unless it also counts as a material.
int CPropertyMaterialView::ShownDialogKind() {
  if (m_toneFiles && m_item.Exists() && m_item.IsTone()) return 2;
  if (m_item.Exists() && m_item.IsMaterial()) return 1;
  return 0;
}

RECT CPropertyMaterialView::GetViewRect() {
  switch (ShownDialogKind()) {
    case 2:
      return DialogRect(m_toneFileDialog.get());
    case 1:
      return DialogRect(m_materialDialog.get());
    default:
      return GetNoticeRect();
  }
}

void CPropertyMaterialView::CreateDialogs() {
  if (!m_materialDialog) m_materialDialog = std::make_unique<CWPropertyMaterialDlg>(this);
  if (m_toneFiles && !m_toneFileDialog) m_toneFileDialog = std::make_unique<CWPropertyToneFileDlg>(this);
  if (HWND palette = PaletteWindow()) {
    m_materialDialog->CreateInPalette(palette);
    if (m_toneFileDialog) m_toneFileDialog->CreateInPalette(palette);
  }
}

void CPropertyMaterialView::DestroyDialogs() {
  m_materialDialog.reset();
  m_toneFileDialog.reset();
}

void CPropertyMaterialView::ShowAt(const RECT &rect) {
  switch (ShownDialogKind()) {
    case 2:
      HideNotice();
      HideDialog(m_materialDialog.get(), 0);
      ShowDialog(m_toneFileDialog.get(), rect);
      break;
    case 1:
      HideNotice();
      HideDialog(m_toneFileDialog.get(), 0);
      ShowDialog(m_materialDialog.get(), rect);
      break;
    default:
      ShowNotice(kNoMaterial, rect);
      break;
  }
}

// Goes by what is on screen rather than by ShownDialogKind, because the item may have changed
// since the dialog was shown.
void CPropertyMaterialView::Hide() {
  if (m_toneFileDialog && m_toneFileDialog->IsShown())
    HideDialog(m_toneFileDialog.get(), 0);
  else if (m_materialDialog && m_materialDialog->IsShown())
    HideDialog(m_materialDialog.get(), 0);
  else
    HideNotice();
}

// If the right dialog is already up, it is refreshed and the method returns. Otherwise the old
// display is taken down and ShowView at the end brings up the new one: choosing a tone while the
// material dialog shows gives kind 2, hides that dialog, and ShowAt then puts up the tone file
// dialog.
void CPropertyMaterialView::Update() {
  const int kind = ShownDialogKind();
  const int materialShown = m_materialDialog && m_materialDialog->IsShown();
  const int toneShown = m_toneFileDialog && m_toneFileDialog->IsShown();
  if (kind == 2) {
    if (m_notice) {
      HideNotice();
    } else if (!materialShown) {
      // A running preview follows the selection: the new item's tone replaces the one in the
      // previewed layer, with no layer inserted or removed.
      if (auto *tone = dynamic_cast<QVToneLayer *>(PreviewLayer()); tone && m_item.GetTone()) {
        tone->SetTone(*m_item.GetTone());
        tone->DisposeWorkData();
        m_previewTarget.GetHandler()->UpdateAllViews(8, 0x30000, nullptr);
      }
      if (m_toneFileDialog) m_toneFileDialog->Refresh();
      return;
    } else {
      HideDialog(m_materialDialog.get(), 0);
    }
  } else if (kind == 1) {
    if (m_notice) {
      HideNotice();
    } else if (!toneShown) {
      if (m_materialDialog) m_materialDialog->Refresh();
      return;
    } else {
      // Leaving the tone dialog also ends the preview, which takes its layer off the page.
      SetPreview(0);
      HideDialog(m_toneFileDialog.get(), 0);
    }
  } else {
    if (m_notice) return;
    SetPreview(0);
    HideDialog(m_toneFileDialog.get(), 0);
    HideDialog(m_materialDialog.get(), 0);
    // Set even when this view is not the current one, so a further Update without a usable item
    // returns early.
    m_notice = 1;
  }
  if (m_palette && m_palette->GetCurrentView() == this) m_palette->ShowView(this, -1, 1);
}

// Reports whether the file was on disk. The path is forgotten either way, so a second call returns
// 0.
int CPropertyMaterialView::DeleteTemporary() {
  if (m_temporary.IsEmpty()) return 0;
  const int existed = m_temporary.IsExistence();
  if (existed) ulRemoveFile(m_temporary);
  m_temporary.Empty();
  return existed;
}

int CPropertyMaterialView::SetItem(CBrowseItem &item, int flag) {
  m_item = item;
  // A protected item forces the flag to 1, whatever the caller passed.
  m_itemFlag = m_item.IsProtected() ? 1 : flag;
  m_newTone = 0;
  m_toneFolder.Empty();
  if (m_item.IsTone())
    if (QVTone *tone = m_item.GetTone()) {
      *m_tone = *tone;
      // SaveTone later looks for a new file name in this folder. For an item that is not a tone
      // the folder stays empty and m_tone keeps its former content.
      m_item.GetPath().GetFolderPath(m_toneFolder);
    }
  return DeleteTemporary();
}

int CPropertyMaterialView::SetItemFromTextLayer(QVLayer *layer, int flag) {
  if (!layer) return 0;
  const uint32_t kind = layer->GetLayerType();
  if (kind != QVKIND_TEXT && kind != QVKIND_TEXT_FRAME_V4) return 0;
  UCString characterPath;
  auto *text = dynamic_cast<QVTextLayer *>(layer);
  if (!text || !text->GetCharacterPath(characterPath) || characterPath.IsEmpty()) return 0;
  const UCFilePath file(characterPath);
  if (!file.IsExistence()) return 0;
  UCFilePath folder;
  file.GetFolderPath(folder);
  // Only a material folder of the library is taken: the path comes from a document.
  CBrowseItem candidate(folder);
  // The folder already chosen is refused too, so selecting the same text layer again does not
  // reset the item.
  if (!candidate.IsMaterial() || folder == m_item.GetPath()) return 0;
  return SetItem(candidate, flag);
}

int CPropertyMaterialView::StartNewTone(const UCFilePath &folder) {
  m_toneFolder = folder;
  m_newTone = 1;
  m_itemFlag = 0;
  // Must precede the new path: m_temporary holds one file, and overwriting it first would leave
  // the earlier file on disk with nothing to delete it.
  DeleteTemporary();
  *m_tone = QVTone();
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (!env) return 0;
  UCFilePath work = env->GetTempFolder();
  if (work.IsEmpty()) return 0;
  const UCFilePath path = MakeSequentialPath(work, "tzw", "tne");
  if (path.IsEmpty()) return 0;
  try {
    if (!toneFileSave(*m_tone, path)) return 0;
  } catch (const UCException &) {
    return 0;
  }
  // Noted only after the save succeeded, so DeleteTemporary never aims at a path this view did not
  // write.
  m_temporary = path;
  m_item.SetPath(path);
  return 1;
}

void CPropertyMaterialView::ClearItem() {
  m_item = CBrowseItem();
  m_itemFlag = 0;
  m_newTone = 0;
  m_toneFolder.Empty();
  DeleteTemporary();
}

// An existing item without folder info still fires the event and returns 1. If the item is gone,
// the palette is updated after the alert so that it stops showing it.
int CPropertyMaterialView::SaveMaterialInfo() {
  if (m_item.Exists()) {
    if (MATERIALFOLDERINFO *info = m_item.GetMaterialInfo()) {
      try {
        info->Write();
      } catch (UCException &e) {
        e.doAlert(ucwGetMainWnd());
        return 0;
      }
    }
    fire(kToneRecordEvent, &m_item);
    return 1;
  }
  alert(kAlertNoFolderInfo);
  if (m_palette) m_palette->Update(0, nullptr);
  return 0;
}

// Forgets the preview but leaves its layer on the page, which is how PasteTone keeps the previewed
// layer.
void CPropertyMaterialView::EndPreviewState() {
  m_preview = 0;
  m_previewTarget.Clear();
}

int CPropertyMaterialView::SetPreview(int on) {
  // Both sides are reduced to yes or no, so any nonzero value for on matches a running preview and
  // nothing is inserted twice.
  if ((m_preview != 0) == (on != 0)) return 0;
  CBaseApp *app = GetApp();
  if (on) {
    const PROPERTYTARGET t = GetPropertyTarget();
    if (!t.window) return 0;
    // Read before a layer is made, so a failure leaves the page untouched.
    if (!m_tone->ReadImageInfo(0)) {
      alert(kAlertNoPreview);
      return 0;
    }
    CPageEditView *view = t.window->GetPageView();
    QVPageDocument *page = t.handler->GetPageDocument();
    QVLayer *layer = t.handler->CreateToneLayer(view, *m_tone, t.layer, nullptr, 1, 1, 1);
    if (!layer) return 0;
    page->InsertLayer(layer, nullptr, t.layer);
    page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    if (app) {
      MODALREQUEST modal;
      modal.flags = 7;
      modal.keepDocument = t.window;
      modal.keepPalette1 = m_palette;
      modal.keepPalette2 = app->FindPalette(PALETTE_MATERIAL);
      // Balanced by SetModalMode(0) when the preview is switched off or pasted.
      app->SetModalMode(1, &modal);
    }
    t.handler->UpdateAllViews(8, 0x30000, nullptr);
    m_previewTarget.Keep(t.window, t.handler, layer);
    m_preview = 1;
  } else {
    CPageDocHandler *handler = m_previewTarget.GetHandler();
    QVLayer *previewed = PreviewLayer();
    // Edits made during the preview live in the layer's tone; they are copied back before the
    // layer is deleted, or they would be lost.
    if (auto *tone = dynamic_cast<QVToneLayer *>(previewed)) *m_tone = tone->GetTone();
    if (previewed) {
      QVPageDocument *page = handler->GetPageDocument();
      QVLayerPtrArray doomed;
      page->GetLayerArray()->GetLowerIndentLayer(previewed, 1, doomed);
      // The layers are gathered first and deleted from last to first: with three entries the order
      // is 2, 1, 0.
      for (int i = doomed.GetSize() - 1; i >= 0; --i) page->DeleteLayer(doomed[i], 1);
    }
    if (handler) handler->UpdateAllViews(8, 0x30000, nullptr);
    if (app && app->GetModalDepth() > 0) app->SetModalMode(0, nullptr);
    updatePalette(PALETTE_TOOLOPTION);
    EndPreviewState();
  }
  updatePalette(PALETTE_MATERIAL);
  return 1;
}

int CPropertyMaterialView::PasteTone(int flags) {
  const PROPERTYTARGET t = GetPropertyTarget();
  // Nothing is pasted while the handler is in an edit mode.
  if (!t.window || t.handler->GetEditMode()) return 0;
  UCWaitCursor wait;
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  const int makeCurrent = prefs ? prefs->m_layerPaletteToneTextCurrent == 1 : 1;
  QVPageDocument *page = t.handler->GetPageDocument();
  QVLayer *layer = nullptr;
  try {
    if (m_preview && !PreviewLayer()) {
      // The previewed layer left its page: the preview is over, and the tone is pasted anew.
      if (app && app->GetModalDepth() > 0) app->SetModalMode(0, nullptr);
      EndPreviewState();
    }
    if (QVLayer *previewed = PreviewLayer()) {
      // The previewed layer becomes the pasted one and is not inserted again. SetPreview(0) cannot
      // be used to finish here, as it would delete this layer.
      layer = previewed;
      if (makeCurrent)
        page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
      else
        page->GetLayerArray()->SetCurrentLayer(t.layer == layer ? layer : t.layer, 0, 1);
      t.handler->BackupLayer(page->GetCurrentLayer(), 0);
      if (app && app->GetModalDepth() > 0) app->SetModalMode(0, nullptr);
      updatePalette(PALETTE_TOOLOPTION);
      EndPreviewState();
    } else {
      if (!m_tone->ReadImageInfo(0)) {
        alert(kAlertNoPaste);
        return 0;
      }
      layer = t.handler->CreateToneLayer(t.window->GetPageView(), *m_tone, t.layer, nullptr, 1, 1, 1);
      if (!layer) return 0;
      page->InsertLayer(layer, nullptr, t.layer);
      if (makeCurrent) page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
      t.handler->UpdateAllViews(8, 0x30000, nullptr);
    }
    auto *tone = dynamic_cast<QVToneLayer *>(layer);
    // A new tone gets the default name whatever its type; an existing one needs flags and type 1,
    // 2 or 7. With flags at 1, type 3 is renamed only if the tone is new.
    if (tone && (m_newTone || (flags && (tone->GetToneType() == 1 || tone->GetToneType() == 2 || tone->GetToneType() == 7)))) {
      tone->GetTone().SetDefaultName();
      tone->SetName(tone->GetTone().GetName());
      updatePalette(PALETTE_LAYER);
    }
    // The unique_ptr frees the group if recording throws; after AddItem it no longer owns it.
    auto group = std::make_unique<CDoItemMulti>(t.handler);
    group->SetNameById(kPasteUndo);
    QVLayerPtrArray added;
    page->GetLayerArray()->GetLowerIndentLayer(layer, 1, added);
    CDoItemRestoreLayer::RecordAddedLayers(t.handler, added, group.get(), 0);
    t.handler->GetDoManager()->AddItem(group.release());
  } catch (UCException &e) {
    e.doAlert(ucwGetMainWnd());
  } catch (const std::bad_alloc &) {
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    e.doAlert(ucwGetMainWnd());
  }
  // Also reached after a caught exception, but not after the early returns above, so a tone whose
  // image cannot be read keeps its temporary file.
  DeleteTemporary();
  if (m_palette) m_palette->Update(0, nullptr);
  // A new tone is not recorded, because its item refers to the temporary file just deleted.
  if (!m_newTone) {
    CItemLink records(2, 1);
    if (records.Append(&m_item, 0)) records.Save();
    fire(kToneRecordEvent, &m_item);
  }
  m_newTone = 0;
  return 1;
}

int CPropertyMaterialView::SaveTone(int flags) {
  QVTone *tone = m_tone.get();
  // During a preview the layer's tone holds the latest edits, so that one is saved instead of
  // m_tone.
  if (auto *layer = dynamic_cast<QVToneLayer *>(PreviewLayer())) tone = &layer->GetTone();
  if (m_newTone || (flags && renamesOnApply(tone->GetToneType()))) tone->SetDefaultName();
  UCFilePath saved;
  try {
    UCFilePath own;
    if (!m_newTone) {
      // A tone whose own file still exists is written back to it without a question. Only when
      // that file is missing is the user asked about a new one in the tone's folder.
      if (tone->GetDocumentFilePath(own) && own.IsExistence()) {
        if (toneFileSave(*tone, own)) saved = own;
      } else if (!m_toneFolder.IsEmpty() && m_toneFolder.IsExistence() && alert(kAlertSaveNew) == IDYES) {
        if (!tone->ReadImageInfo(0)) {
          alert(kAlertNoSave);
        } else {
          const UCFilePath path = MakeSequentialPath(m_toneFolder, "tzw", "tne");
          if (!path.IsEmpty() && toneFileSave(*tone, path)) saved = path;
        }
      }
    } else if (!m_toneFolder.IsEmpty() && m_toneFolder.IsExistence()) {
      // A new tone goes straight to the next free name, with no question asked. If its folder is
      // missing, saved stays empty and no event is fired.
      const UCFilePath path = MakeSequentialPath(m_toneFolder, "tzw", "tne");
      if (!path.IsEmpty() && toneFileSave(*tone, path)) saved = path;
    }
  } catch (UCException &e) {
    e.doAlert(ucwGetMainWnd());
  } catch (const std::bad_alloc &) {
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    e.doAlert(ucwGetMainWnd());
  }
  DeleteTemporary();
  if (!saved.IsEmpty() && saved.IsExistence()) {
    CBrowseItem item(saved);
    fire(kToneRecordEvent, &item);
  }
  if (m_newTone) {
    // Has to follow the save, because tone may point into the previewed layer, which this call
    // deletes.
    SetPreview(0);
    m_newTone = 0;
    if (m_palette) m_palette->Update(0, nullptr);
  }
  return 0;
}
