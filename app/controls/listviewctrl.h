// The system list view and the extended combo box as control wrappers, and an owned image list.
#pragma once

#include <cstdint>

#include "app/controls/ucwcontrol.h"

// An image list the wrapper owns unless detached; the drag calls act on the one drag image of the process.
class UCWImageList {
 public:
  UCWImageList() = default;
  UCWImageList(const UCWImageList &) = delete;
  UCWImageList &operator=(const UCWImageList &) = delete;
  ~UCWImageList() { Destroy(); }

  int Create(int cx, int cy, UINT flags, int initial, int grow);
  void Destroy();
  void Attach(HIMAGELIST list);
  HIMAGELIST Detach();
  HIMAGELIST GetHandle() const { return m_list; }
  // The index of the first image added, or -1.
  int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_list, image, mask); }
  int AddMasked(HBITMAP image, COLORREF key) { return ImageList_AddMasked(m_list, image, key); }
  int AddIcon(HICON icon) { return ImageList_ReplaceIcon(m_list, -1, icon); }
  int GetImageCount() const { return ImageList_GetImageCount(m_list); }

  static BOOL BeginDrag(HIMAGELIST list, int index, POINT hotspot) {
    return ImageList_BeginDrag(list, index, hotspot.x, hotspot.y);
  }
  static BOOL DragEnter(HWND lock, POINT at) { return ImageList_DragEnter(lock, at.x, at.y); }
  static BOOL DragMove(POINT at) { return ImageList_DragMove(at.x, at.y); }
  static BOOL DragLeave(HWND lock) { return ImageList_DragLeave(lock); }
  static void EndDrag() { ImageList_EndDrag(); }

 private:
  HIMAGELIST m_list = nullptr;
};

class UCWListViewCtrl : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "SysListView32"; }

  // Index -1 for a column or an item appends.
  int InsertColumn(int index, const char *text, int width, int format = LVCFMT_LEFT);
  int InsertItem(int index, const char *text, int image, LPARAM param);
  int InsertItem(const LVITEMA &item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  // The data word an item carries (the record of the owner), 0 for no such item.
  LPARAM GetItemParam(int index) const;
  BOOL SetItemParam(int index, LPARAM param);
  int GetNextItem(int start, UINT flags) const;
  int GetSelectedCount() const;
  UINT GetItemState(int index, UINT mask) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  // Of an item with a check box: 0 clear, 1 ticked; -1 when it has none.
  int GetCheckState(int index) const;
  BOOL SetCheckState(int index, int checked);
  BOOL GetItemRect(int index, RECT &rect, int part) const;
  int HitTest(POINT client, UINT *flags = nullptr) const;
  BOOL EnsureVisible(int index);
  BOOL RedrawItems();
  HWND EditLabel(int index);
  BOOL SortItems(PFNLVCOMPARE compare, LPARAM key);
  // The item's icon and label as a drag image the caller destroys; corner in client coordinates.
  HIMAGELIST CreateDragImage(int index, POINT &corner) const;
  HIMAGELIST SetImageList(HIMAGELIST list, int which);
  DWORD SetExtendedStyle(DWORD mask, DWORD style);
  DWORD GetExtendedStyle() const;
  void SetIconSpacing(int cx, int cy);
  // One of LVS_ICON, LVS_SMALLICON, LVS_LIST and LVS_REPORT.
  void SetView(DWORD view);
  DWORD GetView() const;
};

class UCWComboBoxEx : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "ComboBoxEx32"; }

  // index -1 appends; the new index or -1.
  int InsertItem(int index, const char *text, int image, int indent, LPARAM param);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  LPARAM GetItemData(int index) const;
  HIMAGELIST SetImageList(HIMAGELIST list);
  // The edit of a drop-down box (none for a drop-down list).
  HWND GetEditCtrl() const;
  HWND GetComboCtrl() const;
};
