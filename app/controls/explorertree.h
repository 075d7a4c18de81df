// The system tree view, and a tree of file-system folders on it: roots added by the owner, children read
// from the disk when an item first opens, the shell's folder images, and a refresh against the disk.
#pragma once

#include "app/controls/ucwcontrol.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"

class UCWTreeViewCtrl : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "SysTreeView32"; }

  HTREEITEM GetNextItem(HTREEITEM item, UINT how) const;
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  BOOL GetItem(TVITEMA &item) const;
  BOOL SetItem(const TVITEMA &item);
  BOOL Expand(HTREEITEM item, UINT how);
  BOOL DeleteItem(HTREEITEM item);
  BOOL SelectItem(HTREEITEM item);
  // Drop-highlights the item (none: no highlight).
  BOOL SelectDropTarget(HTREEITEM item);
  LPARAM GetItemParam(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const char *text);
  void SetChildCount(HTREEITEM item, int count);
  int GetChildCount(HTREEITEM item) const;

 protected:
  // The look of the program's folder trees: a white ground and the shell's small images.
  void UseShellLook();
};

class UCWExplorerTreeView : public UCWTreeViewCtrl {
 public:
  UCWExplorerTreeView() = default;
  ~UCWExplorerTreeView() override;

  void OnAttach() override { UseShellLook(); }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // 0 when the folder does not exist or the item cannot be made. text null: the folder's name.
  int AddRoot(const UCFilePath &folder, const char *text);
  UCFilePath *GetItemData(HTREEITEM item) const;
  UCFilePath *GetSelectedPathData() const;
  int GetSelectedPath(UCFilePath &path) const;
  // start TVI_ROOT: the first top-level item. With recursive, an item's children come before its next
  // sibling. 0 when not found.
  HTREEITEM FindItem(const UCFilePath &path, HTREEITEM start, int recursive) const;
  // 1 when the path's item was found and opened.
  int ExpandPath(const UCFilePath &path);
  void Refresh(HTREEITEM start);
  static int ComparePaths(LPARAM a, LPARAM b, LPARAM);

 protected:
  HTREEITEM InsertFolder(const UCFilePath &path, HTREEITEM parent, HTREEITEM after, const char *text);
  // Adds the visible subfolders not in the tree yet; markFirst gives an item without a button one first.
  void FillChildren(HTREEITEM item, int markFirst);
  void SortChildren(HTREEITEM item);

 private:
  UCTArray<UCFilePath *> m_roots;
};
