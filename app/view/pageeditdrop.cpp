/*
 * Handles what is dropped on the page view. Files from the shell arrive in OnDropFiles and are
 * either imported into the page at the cursor or opened as documents. Items dragged inside the
 * program pass through DragOver and then Drop; both resolve them with DraggedItem and find the
 * frame under the pointer with PickFrameAt. Such an item becomes a tone layer, a pasted material
 * or an imported image. Tones and materials used from the material list, and tones from the
 * favourite strip, also go into a history list and are announced by an application event.
 */
#include <new>

#include "app/assistant/easyfavoritetoneview.h"
#include "app/commands/layerfunctions.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "core/layers/qvlayer.h"
#include "core/tones/qvtone.h"
#include "platform/win/winshell.h"

namespace {

// Longest path the program keeps, in bytes, without its end mark.
constexpr UINT kMaxPathBytes = 259;
constexpr int kErrorFilenameTooLong = 206;
constexpr uint32_t kToneLayerKind = 0x101;
constexpr int kEventMaterialUsed = 18;

// A used tone or material goes into its history list.
void AppendRecent(int category, CBrowseItem *item) {
  try {
    CItemLink(category, 1).Append(item, 0);
  } catch (UCException &) {
    // The history is a convenience: a list that cannot be written never stops the drop.
  }
}

// The cast only fits FireEvent's parameter. Without an application the event is dropped.
void Broadcast(int type, const void *item) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, const_cast<void *>(item), nullptr);
}

}  // namespace

namespace {

// The item's tone, remembering the material file it came from.
QVTone ToneOf(CBrowseItem &item) {
  // Works on a copy, so the path is set for the caller and the item's own tone stays as it is.
  QVTone tone = *item.GetTone();
  tone.SetDocumentFilePath(item.GetPath());
  return tone;
}

}  // namespace

// The checks must come before ToneOf, which dereferences the item's tone. 0 means that nothing was
// swapped.
int SwapToneOfCurrentLayer(CPageView *view, CBrowseItem *item) {
  if (!item || !item->IsTone() || !item->GetTone()) return 0;
  return SwapToneOfCurrentLayer(view, ToneOf(*item), 1);
}

// Guarded like the swap above; a null answer means that the item had no tone to use or that no
// layer came back.
QVLayer *AddToneLayerFromMaterial(CPageView *view, QVLayer *target, CBrowseItem *item) {
  if (!item || !item->IsTone() || !item->GetTone()) return nullptr;
  return AddToneLayerFromMaterial(view, ToneOf(*item), target, 1, 1);
}

int CPageEditView::IsInModalMode() {
  CBaseApp *app = GetApp();
  return app && app->GetModalDepth() > 0;
}

int CPageEditView::OpenDroppedDocument(const UCFilePath &path) {
  CBaseApp *app = GetApp();
  return app ? app->OpenDocument(path) : 0;
}

// Needs docHandler to be set; OnDropFiles and Drop test it before they get here.
int CPageEditView::ImportImage(QVLayer *layer, const UCFilePath &path, int notShifted, const UCPoint &point) {
  return docHandler->ImportImageAtPoint(this, layer, path, notShifted, point);
}

// The first file decides for the whole drop: if it is a plug-in image, it alone is imported and
// the others are ignored; otherwise each path is opened in order. An exception ends the loop, so
// documents opened before it stay open and later paths are not tried. The early return and the
// normal end both call DragFinish, which frees the drop's memory.
void CPageEditView::OnDropFiles(HDROP drop) {
  HWND owner = GetMenuOwner();
  try {
    if (IsInModalMode() || !docHandler || docHandler->GetEditMode() != 0) {
      DragFinish(drop);
      return;
    }
    // With this index DragQueryFile returns the number of files instead of a path.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    if (count > 0) {
      char first[MAX_PATH + 1] = {};
      // A path the program could not keep whole is refused rather than cut.
      if (DragQueryFileA(drop, 0, nullptr, 0) > kMaxPathBytes) ucThrowError(kErrorFilenameTooLong);
      DragQueryFileA(drop, 0, first, sizeof first);
      const UCFilePath firstPath(first);
      // Falls back to 2 when the system holds no error, so the code thrown is not 0, which the
      // handler below would pass over without an alert.
      if (firstPath.IsExistence() != 1) ucThrowError(static_cast<int>(GetLastError() ? GetLastError() : 2));
      if (CBrowseItem(firstPath).IsPlugInImage()) {
        if (HWND parent = m_hWnd ? GetParent(m_hWnd) : nullptr) SetActiveWindow(parent);
        UCPoint cursor;
        GetCursorClient(cursor);
        UCPoint page;
        WindowToPagePoint(page, cursor.x, cursor.y);
        ImportImage(GetTargetLayer(), firstPath, 1, page);
      } else {
        for (UINT i = 0; i < count; ++i) {
          if (DragQueryFileA(drop, i, nullptr, 0) > kMaxPathBytes) ucThrowError(kErrorFilenameTooLong);
          char path[MAX_PATH + 1] = {};
          DragQueryFileA(drop, i, path, sizeof path);
          OpenDroppedDocument(UCFilePath(path));
        }
      }
    }
  } catch (UCException &e) {
    // An exception with code 0 ends the drop without a message.
    if (e.GetErrorCode() != 0) e.doAlert(owner);
  } catch (std::bad_alloc &) {
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, ERROR_NOT_ENOUGH_MEMORY);
    a.doAlert(owner);
  } catch (...) {
    // For an unknown exception the system's last error is all there is to show; if that is 0 too,
    // no alert appears.
    if (const DWORD code = GetLastError()) {
      UCAlert a;
      a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(code));
      a.doAlert(owner);
    }
  }
  DragFinish(drop);
}

CBrowseItem *CPageEditView::DraggedItem(int kind, void *data, void *source) {
  // The material list hands the item it drags as the data (itself as the source); the favourite tone
  // strip is asked for the tone pressed in it; the colour set's tone item hands the item itself.
  if (kind == DRAGSOURCE_MATERIAL_LIST && data) return static_cast<CBrowseItem *>(data);
  if (kind == EASYFAVORITE_DRAG_KIND)
    return source ? static_cast<CEasyFavoriteToneView *>(source)->GetDraggedTone() : nullptr;
  // The material list gets here only when it sent no data; its source is then taken as the item
  // itself.
  if (kind == DRAGSOURCE_MATERIAL_LIST || kind == DRAGSOURCE_COLOR_SET) return static_cast<CBrowseItem *>(source);
  return nullptr;
}

// Decides the cursor and the frame picking in DragOver only. Drop does not ask it but sorts the
// item by its own tests, so a kind added here needs its handling there as well.
int CPageEditView::AcceptsItem(int kind, CBrowseItem *item) {
  if (!item) return 0;
  if (kind != DRAGSOURCE_MATERIAL_LIST) return item->IsTone();
  if (item->IsTone() || item->IsPlugInImage()) return 1;
  const MATERIALFOLDERINFO *info = item->GetMaterialInfo();
  if (!info) return 0;
  switch (info->materialKind) {
    case MATERIAL_KIND_LAYER:
    case MATERIAL_KIND_IMAGE:
    case MATERIAL_KIND_TONE:
    case MATERIAL_KIND_LAYER_SET: return 1;
    // A page material is taken only while IsTargetLayer answers 0.
    case MATERIAL_KIND_PAGE: return !IsTargetLayer();
    default: return 0;
  }
}

// Answers 1 for any item it could resolve, even a refused one; the refusal shows in the cursor and
// in the frame picking being left out.
int CPageEditView::DragOver(int kind, int phase, UCPoint point, void *data, void *source) {
  if (!docHandler || docHandler->GetEditMode() == 1) return 0;
  CBrowseItem *item = DraggedItem(kind, data, source);
  if (!item) {
    SetCursor(LoadCursorA(nullptr, IDC_NO));
    return 0;
  }
  const int accepted = AcceptsItem(kind, item);
  if (phase == kEnter || phase == kOver) SetCursor(LoadCursorA(nullptr, accepted ? IDC_ARROW : IDC_NO));
  else if (phase == kLeave) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (accepted) {
    // The point comes in screen coordinates and must be made relative to the window before it is
    // mapped to the page.
    POINT client{point.x, point.y};
    if (m_hWnd) ::ScreenToClient(m_hWnd, &client);
    UCPoint page;
    WindowToPagePoint(page, client.x, client.y);
    // The last argument is 1 when the hovering is over, here by leaving and in Drop by dropping.
    PickFrameAt(page, item, phase == kLeave);
  }
  return 1;
}

// The point passed in is not used; the cursor is read again instead. Answers 1 when the item was
// handled, which does not promise that it changed the page.
int CPageEditView::Drop(int kind, UCPoint, void *data, void *source) {
  if (!docHandler || docHandler->GetEditMode() == 1) return 0;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  CBrowseItem *item = DraggedItem(kind, data, source);
  if (!item) return 0;
  UCPoint cursor;
  GetCursorClient(cursor);
  UCPoint page;
  WindowToPagePoint(page, cursor.x, cursor.y);
  QVLayer *target = PickFrameAt(page, item, 1);
  const int shift = IsKeyDown(VK_SHIFT);
  if (kind == DRAGSOURCE_MATERIAL_LIST) {
    if (item->IsTone()) {
      QVLayer *current = GetCurrentLayer();
      // With Shift over a tone layer the tone is exchanged in place; without either condition a
      // new layer is added. The history and the event follow in both cases.
      if (current && current->GetLayerType() == kToneLayerKind && shift) SwapTone(item);
      else AddToneLayer(target, item);
      AppendRecent(ITEMLINK_TONE_RECORD, item);
      Broadcast(kEventMaterialUsed, item);
      return 1;
    }
    if (const MATERIALFOLDERINFO *info = item->GetMaterialInfo()) {
      // A paste that answers 0 leaves no history entry and fires no event, but the drop still
      // counts as handled.
      if (info->PasteToPage(this, target, !shift, page)) {
        AppendRecent(ITEMLINK_MATERIAL_RECORD, item);
        Broadcast(kEventMaterialUsed, item);
      }
      return 1;
    }
    // Reached only by items that are not tones and carry no material info.
    if (item->IsPlugInImage()) {
      ImportImage(target, item->GetPath(), !shift, page);
      return 1;
    }
    return 0;
  }
  if (!item->IsTone()) return 0;
  AddToneLayer(target, item);
  // A tone from the colour set is added as a layer too, but without a history entry or an event.
  if (kind == EASYFAVORITE_DRAG_KIND) {
    AppendRecent(ITEMLINK_TONE_RECORD, item);
    Broadcast(kEventMaterialUsed, item);
  }
  return 1;
}
