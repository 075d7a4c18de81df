// The material view's renaming in place, and its cut, copy, paste, delete and move.
#include "app/materials/materialview.h"

#include <algorithm>

#include "app/materials/itemlink.h"
#include "app/materials/materialview_p.h"
#include "app/shell/baseapp.h"

using namespace materialview;

// ---------------------------------------------------------------- renaming

int CMaterialView::BeginRename(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  // A nonzero result tells the caller why the rename is refused: the protection value here, or the
  // shown folder's virtual kind (14 to 18) below. Zero comes back both when editing has begun and
  // when there was nothing to edit.
  if (const int refused = item.IsProtected()) return refused;
  if (m_shown && m_shown->GetVirtualKind() >= 14 && m_shown->GetVirtualKind() <= 18) return m_shown->GetVirtualKind();
  if (!m_hWnd || !m_edit.IsValid()) return 0;
  const ItemRects r = GetItemRects(index);
  RECT name = r.name;
  if (m_mode == 3) InflateRect(&name, -6, -4);
  const UCString text = item.GetDisplayName();
  SIZE size{};
  HDC dc = ::GetDC(m_hWnd);
  // The extent is measured in whatever font the DC holds, so the interface font is selected first.
  // The old one goes back before the DC is released.
  HGDIOBJ old = SelectObject(dc, InterfaceFont());
  GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // Text under 30 pixels gets a 30-pixel box, and longer text gets 10 pixels of room: 20 gives 30,
  // 80 gives 90. The inflate further down adds 2 on each side, so 90 ends as 94.
  const int width = size.cx < 30 ? 30 : size.cx + 10;
  RECT edit{};
  if (m_mode == 3 || m_mode == 1) {
    edit = RECT{name.left + (m_mode == 1 ? 2 : 0), name.top + (m_mode == 1 ? 2 : 0), 0, 0};
  } else {
    // Modes other than 1 and 3 centre the box under the item. A text wider than the name area
    // makes the offset negative, so the box grows evenly to both sides.
    edit.left = name.left + (name.right - name.left - width) / 2;
    edit.top = name.top;
    if (m_mode == 2) {
      edit.left = std::max<LONG>(edit.left, 0);
      edit.top = std::max<LONG>(edit.top, 0);
    }
  }
  edit.right = edit.left + width;
  edit.bottom = edit.top + size.cy;
  InflateRect(&edit, 2, 2);
  // The index and the flag are set before the edit is shown and focused, because EndRename does
  // nothing while m_editing is zero and takes the item from m_renameIndex.
  m_renameIndex = index;
  m_editing = 1;
  ::MoveWindow(HWND(m_edit), edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top, TRUE);
  ::SetWindowTextA(HWND(m_edit), text);
  ::ShowWindow(HWND(m_edit), SW_SHOW);
  ::SetFocus(HWND(m_edit));
  ::SendMessageA(HWND(m_edit), EM_SETSEL, 0, -1);
  return 0;
}

void CMaterialView::EndRename(int accept) {
  // Enter and Escape hide the edit before its focus goes, so a hidden edit may still end a rename.
  if (!m_edit.IsValid() || !m_editing) return;
  // Cleared before the edit is hidden: hiding a focused window can move the focus, and a nested
  // call then stops at the guard above instead of renaming twice.
  m_editing = 0;
  if (::IsWindowVisible(HWND(m_edit))) ::ShowWindow(HWND(m_edit), SW_HIDE);
  // The index is taken out and reset before the accept test, so a cancelled rename leaves no stale
  // index either. It is checked again because the list may have shrunk since BeginRename.
  const int index = m_renameIndex;
  m_renameIndex = -1;
  if (!accept || index < 0 || index >= GetItemCount()) return;
  char text[260] = {};
  ::GetWindowTextA(HWND(m_edit), text, sizeof text);
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  const bool folder = item.IsFolder() && !item.IsMaterial();
  // A copy of the old path, since the item reports its new one after Rename and RenameFolder needs
  // both.
  const UCFilePath before = item.GetPath();
  // Read before the rename: loading drops entries whose files are gone, as they would be after it.
  std::unique_ptr<CSharedItemLink> user;
  if (folder) user = std::make_unique<CSharedItemLink>();
  if (!item.Rename(text)) return;
  StopThumbnails();
  if (user) (*user)->RenameFolder(before, item.GetPath());
  RedrawItem(index);
  StartThumbnails();
  ContentChanged();
  if (folder) Fire(kEventFolders, nullptr);
  else Fire(kEventChanged, &item);
}

// ---------------------------------------------------------------- editing

void CMaterialView::CutOrCopy(int cut) {
  if (!m_shown || !m_shown->IsFolder() || CountSelected() == 0) return;
  const int store = m_shown->GetStoreKind();
  if (store == STOREKIND_NONE) return;
  if (cut && store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  // The old clipboard goes only after the checks above, so a refused call keeps it. A selection
  // holding neither tones nor materials passes them and leaves the clipboard empty.
  for (CBrowseItem *item : m_clipboard) delete item;
  m_clipboard.clear();
  m_clipboardCut = 0;
  m_clipboardKind = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    // The clipboard owns copies, not the list's pointers, so it stays valid when the view deletes
    // or replaces its items.
    if (m_selected[static_cast<size_t>(i)] && (item.IsTone() || item.IsMaterial()))
      m_clipboard.push_back(new CBrowseItem(item));
  }
  if (!m_clipboard.empty()) {
    m_clipboardCut = cut ? 1 : 0;
    // This relies on the order of the store constants: values up to STOREKIND_USER_TONE count as
    // tones (1), higher ones as materials (2). Paste matches the kind against the target store.
    m_clipboardKind = store <= STOREKIND_USER_TONE ? 1 : 2;
  }
  Render();
  Present(nullptr);
}

void CMaterialView::Paste() {
  if (!m_shown || m_clipboard.empty()) return;
  const int store = m_shown->GetStoreKind();
  if (store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  if (m_clipboardKind == 1 && !(store == STOREKIND_USER_TONE && m_shown->IsToneFolder())) return;
  if (m_clipboardKind == 2 && store != STOREKIND_USER_MATERIAL) return;
  const UCFilePath target = m_shown->GetPath();
  if (target.IsEmpty()) return;
  auto emptyClipboard = [&] {
    for (CBrowseItem *item : m_clipboard) delete item;
    m_clipboard.clear();
    m_clipboardCut = 0;
    m_clipboardKind = 0;
  };
  if (m_clipboardCut) {
    // CutOrCopy fills the clipboard from one shown folder, so the first item's folder stands for
    // all. Only a cut is refused here; a copy may be pasted into its own folder.
    UCFilePath from;
    m_clipboard.front()->GetPath().GetFolderPath(from);
    if (from == target) {
      ShowAlert(MATERIALVIEW_ALERT_SAME_FOLDER, nullptr);
      emptyClipboard();
      Render();
      Present(nullptr);
      return;
    }
  }
  UCString full;
  target.GetFullPath(full);
  // Unlike the same-folder case, this refusal keeps the clipboard, so the items can still be
  // pasted into a folder with a shorter path.
  if (full.GetLength() > kMaxTargetPath) {
    ShowAlert(MATERIALVIEW_ALERT_PATH_TOO_LONG, nullptr);
    return;
  }
  StopThumbnails();
  // The index advances only past items that stay. Erasing a vanished source moves the next one
  // into slot i, which is then looked at in the same place.
  for (size_t i = 0; i < m_clipboard.size();) {
    CBrowseItem &source = *m_clipboard[i];
    if (!source.Exists()) {
      delete m_clipboard[i];
      m_clipboard.erase(m_clipboard.begin() + static_cast<long>(i));
      continue;
    }
    UCFilePath copied;
    if (source.CopyInto(target, nullptr, &copied)) {
      auto *item = new CBrowseItem(copied);
      // The list owns the new item from here on, and RemoveItemAt deletes it later.
      AppendItem(item, 0);
      if (item->IsMaterial() && store == STOREKIND_USER_MATERIAL) CSharedItemLink()->Append(item, 1);
      Fire(kEventChanged, item);
      // The order of the tests matters: a cut source is deleted only after its copy succeeded and
      // only if no window has it open, and the removal is announced only when the delete worked.
      if (m_clipboardCut && !source.IsOpenInWindow() && source.Delete(0)) Fire(kEventRemoved, &source);
    }
    ++i;
  }
  // A cut can be pasted once; a plain copy stays for further pastes.
  if (m_clipboardCut) emptyClipboard();
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
}

void CMaterialView::DeleteSelected() {
  if (!m_shown) return;
  StopThumbnails();
  // In a virtual folder the items are links, so only entries of the link list are removed and the
  // files stay. A real folder has category 0 and deletes the files themselves.
  const int category = m_shown->IsVirtual() ? ShownLinkCategory() : 0;
  std::unique_ptr<CSharedItemLink> list;
  if (category) list = std::make_unique<CSharedItemLink>(category);
  const bool real = !m_shown->IsVirtual();
  for (int i = 0; i < GetItemCount();) {
    if (!m_selected[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    if (real) {
      if (item.IsProtected()) {
        ++i;
        continue;
      }
      MATERIALFOLDERINFO *info = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
      // The material's own story or page file is what a document window shows.
      CBaseApp *app = GetApp();
      if (info && (info->materialKind == 1 || info->materialKind == 2) && app &&
          app->FindDocWindowByPath(info->mainFilePath, 0)) {
        ShowAlert(MATERIALVIEW_ALERT_OPEN_MATERIAL, item.GetDisplayName().GetStr());
        ++i;
        continue;
      }
      // Read before Delete, so the choice of event doesn't depend on the item's state once its
      // files are gone.
      const bool material = item.IsMaterial();
      if (item.Delete(item.GetStoreKind() == 5)) Fire(material ? kEventRemoved : kEventDeleted, &item);
    } else if (list) {
      (*list)->Remove(item);
      Fire(kEventRemoved, &item);
    }
    // The next item slides into index i, so the loop doesn't advance here.
    RemoveItemAt(i);
  }
  CSharedItemLink()->RemoveMissing();
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
}

void CMaterialView::MoveSelectedTo(const UCFilePath &folder, int keepSources) {
  if (!m_shown || !m_shown->IsFolder()) return;
  const int store = GetStoreKindOfPath(folder);
  if (store != STOREKIND_USER_TONE && store != STOREKIND_USER_MATERIAL) return;
  CBrowseItem target(folder);
  const bool toneFolder = target.IsToneFolder();
  StopThumbnails();
  bool first = true;
  for (int i = 0; i < GetItemCount();) {
    CBrowseItem &item = *m_items[static_cast<size_t>(i)];
    // Tones go only into tone folders and materials only into other folders; protected items and
    // plain folders are passed over.
    if (!m_selected[static_cast<size_t>(i)] || item.IsProtected() || (item.IsTone() && !toneFolder) ||
        (item.IsMaterial() && toneFolder) || (!item.IsTone() && !item.IsMaterial())) {
      ++i;
      continue;
    }
    // The sources share the shown folder, so comparing the first eligible one is enough. The break
    // still reaches the repaint and restarts the thumbnails.
    if (first) {
      first = false;
      UCFilePath from;
      item.GetPath().GetFolderPath(from);
      if (from == folder) {
        ShowAlert(MATERIALVIEW_ALERT_SAME_FOLDER, nullptr);
        break;
      }
    }
    // After a move the item leaves the list and i already names its successor; after a copy or a
    // failure i has to advance.
    if (CopyAndMaybeDelete(item, folder, !keepSources) && !keepSources) RemoveItemAt(i);
    else ++i;
  }
  UpdateScrollBars();
  Render();
  Present(nullptr);
  StartThumbnails();
  ContentChanged();
}
