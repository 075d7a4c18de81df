#include "app/controls/explorertree.h"

#include <cstring>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"

namespace {

// The folder's subfolders that a user sees: no hidden ones, neither the folder itself nor its parent.
// first stops at the first one.
std::vector<UCFilePath> visibleSubfolders(const UCFilePath &folder, bool first) {
  std::vector<UCFilePath> found;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (!find.IsFolder() || find.IsHidden() || find.IsParentFolder()) continue;
    found.push_back(find.GetFilePath());
    if (first) break;
  }
  find.Close();
  return found;
}

}  // namespace

HTREEITEM UCWTreeViewCtrl::GetNextItem(HTREEITEM item, UINT how) const {
  return reinterpret_cast<HTREEITEM>(SendMessageA(m_hWnd, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

BOOL UCWTreeViewCtrl::GetItem(TVITEMA &item) const {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL UCWTreeViewCtrl::SetItem(const TVITEMA &item) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL UCWTreeViewCtrl::Expand(HTREEITEM item, UINT how) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item)));
}

BOOL UCWTreeViewCtrl::DeleteItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL UCWTreeViewCtrl::SelectItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

BOOL UCWTreeViewCtrl::SelectDropTarget(HTREEITEM item) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item)));
}

LPARAM UCWTreeViewCtrl::GetItemParam(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return GetItem(it) ? it.lParam : 0;
}

BOOL UCWTreeViewCtrl::SetItemText(HTREEITEM item, const char *text) {
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = const_cast<char *>(text ? text : "");
  return SetItem(it);
}

void UCWTreeViewCtrl::SetChildCount(HTREEITEM item, int count) {
  TVITEMA it{};
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  it.cChildren = count;
  SetItem(it);
}

int UCWTreeViewCtrl::GetChildCount(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  return GetItem(it) ? it.cChildren : 0;
}

void UCWTreeViewCtrl::UseShellLook() {
  SendMessageA(m_hWnd, TVM_SETBKCOLOR, 0, 0x00FFFFFF);
  SHFILEINFOA info{};
  // The file system's root stands for the system drive's.
  const DWORD_PTR list = SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  SendMessageA(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(list));
}

UCWExplorerTreeView::~UCWExplorerTreeView() {
  for (int i = 0; i < m_roots.GetSize(); ++i) delete m_roots[i];
  m_roots.SetSize(0);
}

BOOL UCWExplorerTreeView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD mapId) {
  if (mapId != 0) return FALSE;
  if (msg == WM_NOTIFY + UCW_REFLECT_BASE) {
    const auto *nm = reinterpret_cast<const NMTREEVIEWA *>(lParam);
    if (nm->hdr.code == TVN_ITEMEXPANDINGA) {
      if (!(nm->itemNew.state & TVIS_EXPANDEDONCE)) FillChildren(nm->itemNew.hItem, 0);
      result = 0;
      return TRUE;
    }
    if (nm->hdr.code == TVN_DELETEITEMA) {
      delete reinterpret_cast<UCFilePath *>(nm->itemOld.lParam);
      result = 0;
      return TRUE;
    }
  }
  return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
}

int UCWExplorerTreeView::AddRoot(const UCFilePath &folder, const char *text) {
  if (!folder.IsFolder()) return 0;
  if (!InsertFolder(folder, TVI_ROOT, TVI_LAST, text)) return 0;
  m_roots.Add(new UCFilePath(folder));
  return 1;
}

HTREEITEM UCWExplorerTreeView::InsertFolder(const UCFilePath &path, HTREEITEM parent, HTREEITEM after,
                                            const char *text) {
  UCString name;
  if (!text) {
    path.GetFileName(name);
    text = name;
  }
  SHFILEINFOA closed{}, open{};
  SHGetFileInfoA(path, 0, &closed, sizeof closed, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  SHGetFileInfoA(path, 0, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
  TVINSERTSTRUCTA in{parent, after ? after : TVI_LAST, {}};
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  in.item.pszText = const_cast<char *>(text);
  in.item.iImage = closed.iIcon;
  in.item.iSelectedImage = open.iIcon;
  if (!visibleSubfolders(path, true).empty()) {
    in.item.mask |= TVIF_CHILDREN;
    in.item.cChildren = 1;
  }
  auto *data = new UCFilePath(path);
  in.item.lParam = reinterpret_cast<LPARAM>(data);
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(m_hWnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  if (!item) delete data;
  return item;
}

UCFilePath *UCWExplorerTreeView::GetItemData(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return item && GetItem(it) ? reinterpret_cast<UCFilePath *>(it.lParam) : nullptr;
}

UCFilePath *UCWExplorerTreeView::GetSelectedPathData() const {
  HTREEITEM item = GetSelectedItem();
  return item ? GetItemData(item) : nullptr;
}

int UCWExplorerTreeView::GetSelectedPath(UCFilePath &path) const {
  UCFilePath *data = GetSelectedPathData();
  if (!data) return 0;
  path = *data;
  return 1;
}

HTREEITEM UCWExplorerTreeView::FindItem(const UCFilePath &path, HTREEITEM start, int recursive) const {
  HTREEITEM item = start == TVI_ROOT ? GetNextItem(nullptr, TVGN_ROOT) : start;
  for (; item; item = GetNextSiblingItem(item)) {
    // Byte for byte: folders here may differ in case alone.
    const UCFilePath *data = GetItemData(item);
    if (data && ComparePaths(reinterpret_cast<LPARAM>(data), reinterpret_cast<LPARAM>(&path), 0) == 0) return item;
    if (recursive)
      if (HTREEITEM child = GetChildItem(item))
        if (HTREEITEM found = FindItem(path, child, 1)) return found;
  }
  return nullptr;
}

int UCWExplorerTreeView::ComparePaths(LPARAM a, LPARAM b, LPARAM) {
  // Unsigned bytes order double-byte characters by their lead byte first, as a multibyte compare does.
  return std::strcmp(*reinterpret_cast<const UCFilePath *>(a), *reinterpret_cast<const UCFilePath *>(b));
}

void UCWExplorerTreeView::SortChildren(HTREEITEM item) {
  TVSORTCB sort{item, ComparePaths, 0};
  SendMessageA(m_hWnd, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

void UCWExplorerTreeView::FillChildren(HTREEITEM item, int markFirst) {
  const UCFilePath *data = GetItemData(item);
  if (!data) return;
  const UCFilePath folder(*data);
  if (markFirst && GetChildCount(item) == 0) SetChildCount(item, 1);
  const std::vector<UCFilePath> subfolders = visibleSubfolders(folder, false);
  HTREEITEM previous = nullptr;
  for (const UCFilePath &sub : subfolders) {
    if (FindItem(sub, item, 1)) continue;
    if (HTREEITEM added = InsertFolder(sub, item, previous, nullptr)) previous = added;
  }
  if (subfolders.empty()) SetChildCount(item, 0);
  SortChildren(item);
}

int UCWExplorerTreeView::ExpandPath(const UCFilePath &path) {
  HTREEITEM item = FindItem(path, TVI_ROOT, 1);
  if (!item) return 0;
  try {
    Expand(item, TVE_EXPAND);
    FillChildren(item, 1);
    Expand(item, TVE_EXPAND);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  } catch (const UCException &) {
    return 0;
  }
  return 1;
}

void UCWExplorerTreeView::Refresh(HTREEITEM start) {
  HTREEITEM item = start == TVI_ROOT ? GetNextItem(nullptr, TVGN_ROOT) : start;
  while (item) {
    HTREEITEM next = GetNextSiblingItem(item);
    const UCFilePath *data = GetItemData(item);
    if (data && data->IsFolder()) {
      FillChildren(item, 1);
      if (HTREEITEM child = GetChildItem(item)) Refresh(child);
      SortChildren(item);
    } else {
      DeleteItem(item);
    }
    item = next;
  }
}
