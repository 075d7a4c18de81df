/*
 * Wraps the image list, list view and extended combo box of the Windows common controls.
 * UCWImageList owns its handle, while the two control classes turn each call into a window message
 * or style change for m_hWnd and hand back the control's answer. They keep no copy of the items,
 * so indexes and results are the control's own.
 */
#include "app/controls/listviewctrl.h"

int UCWImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // The old list goes first, so after a failed creation the object is empty instead of holding the
  // former list.
  Destroy();
  m_list = ImageList_Create(cx, cy, flags, initial, grow);
  return m_list != nullptr;
}

void UCWImageList::Destroy() {
  if (m_list) ImageList_Destroy(m_list);
  m_list = nullptr;
}

// Takes over ownership. The list held so far is destroyed before the new one is stored, so the two
// must be different handles.
void UCWImageList::Attach(HIMAGELIST list) {
  Destroy();
  m_list = list;
}

// Gives up ownership without destroying; the caller has to destroy the list from here on.
HIMAGELIST UCWImageList::Detach() {
  HIMAGELIST list = m_list;
  m_list = nullptr;
  return list;
}

int UCWListViewCtrl::InsertColumn(int index, const char *text, int width, int format) {
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  c.fmt = format;
  c.cx = width;
  c.pszText = const_cast<char *>(text ? text : "");
  // A negative index becomes 0x7FFF, beyond any real column, and the control then appends the
  // column on the right.
  const WPARAM at = index < 0 ? 0x7FFF : static_cast<WPARAM>(index);
  return static_cast<int>(SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, at, reinterpret_cast<LPARAM>(&c)));
}

int UCWListViewCtrl::InsertItem(int index, const char *text, int image, LPARAM param) {
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  it.iItem = index < 0 ? GetItemCount() : index;
  // LPSTR_TEXTCALLBACKA is a marker and not a readable string. It is passed on unchanged, and the
  // control then asks its parent for the text when it needs it.
  it.pszText = text == LPSTR_TEXTCALLBACKA ? LPSTR_TEXTCALLBACKA : const_cast<char *>(text ? text : "");
  it.iImage = image;
  it.lParam = param;
  return InsertItem(it);
}

int UCWListViewCtrl::InsertItem(const LVITEMA &item) {
  return static_cast<int>(SendMessageA(m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

// Items after the deleted one move down by one, so a loop deleting several should run from the
// highest index.
BOOL UCWListViewCtrl::DeleteItem(int index) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(index), 0));
}

BOOL UCWListViewCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_DELETEALLITEMS, 0, 0)); }

int UCWListViewCtrl::GetItemCount() const { return static_cast<int>(SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

LPARAM UCWListViewCtrl::GetItemParam(int index) const {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = index;
  // A failed read gives 0, which looks the same as an item whose stored value is 0.
  return SendMessageA(m_hWnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}

BOOL UCWListViewCtrl::SetItemParam(int index, LPARAM param) {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = index;
  it.lParam = param;
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

// The search begins after start, so -1 includes the first item; -1 comes back when nothing
// matches. Passing each result in again walks through, for example, all selected items.
int UCWListViewCtrl::GetNextItem(int start, UINT flags) const {
  return static_cast<int>(SendMessageA(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}

int UCWListViewCtrl::GetSelectedCount() const {
  return static_cast<int>(SendMessageA(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

UINT UCWListViewCtrl::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(SendMessageA(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}

// Only the bits in mask change. An index of -1 applies the change to all items.
BOOL UCWListViewCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

int UCWListViewCtrl::GetCheckState(int index) const {
  // The state image number sits in bits 12 to 15, with 1 for unchecked and 2 for checked. 0x2000
  // gives 2 - 1 = 1, 0x1000 gives 0, and an item without a state image gives -1.
  return static_cast<int>((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) & 0xF) - 1;
}

BOOL UCWListViewCtrl::SetCheckState(int index, int checked) {
  LVITEMA it{};
  it.mask = LVIF_STATE;
  it.iItem = index;
  it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  it.stateMask = LVIS_STATEIMAGEMASK;
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

BOOL UCWListViewCtrl::GetItemRect(int index, RECT &rect, int part) const {
  // The message reads the wanted part from the left field before it overwrites the rectangle, so
  // part has to be stored there first. After a failure the rectangle holds no usable bounds.
  rect = RECT{part, 0, 0, 0};
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}

// The point is in client coordinates, so a screen position must be converted first. The result is
// -1 when no item is hit, and flags may be null if the caller does not need the details.
int UCWListViewCtrl::HitTest(POINT client, UINT *flags) const {
  LVHITTESTINFO info{};
  info.pt = client;
  const int item = static_cast<int>(SendMessageA(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return item;
}

BOOL UCWListViewCtrl::EnsureVisible(int index) {
  // The last argument, 0, asks for the whole item to be visible, so a partly shown one is scrolled
  // as well.
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), 0));
}

BOOL UCWListViewCtrl::RedrawItems() { return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_REDRAWITEMS, 0, 0)); }

HWND UCWListViewCtrl::EditLabel(int index) {
  return reinterpret_cast<HWND>(SendMessageA(m_hWnd, LVM_EDITLABELA, static_cast<WPARAM>(index), 0));
}

// The control calls compare with the stored params of two items and then key, not with indexes, so
// each item needs a param that identifies its row. Indexes held from before the sort no longer
// fit.
BOOL UCWListViewCtrl::SortItems(PFNLVCOMPARE compare, LPARAM key) {
  return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_SORTITEMS, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(compare)));
}

// The caller owns the returned image list and must destroy it. corner receives the upper left
// corner of the image in view coordinates.
HIMAGELIST UCWListViewCtrl::CreateDragImage(int index, POINT &corner) const {
  return reinterpret_cast<HIMAGELIST>(
      SendMessageA(m_hWnd, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&corner)));
}

// Returns the list set before, or null. Unless the control has the LVS_SHAREIMAGELISTS style, it
// destroys its current lists along with itself, so another owner must not destroy them too.
HIMAGELIST UCWListViewCtrl::SetImageList(HIMAGELIST list, int which) {
  return reinterpret_cast<HIMAGELIST>(
      SendMessageA(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}

// Only the styles in mask change, except that a mask of 0 lets all the bits in style take effect.
// The previous styles are returned.
DWORD UCWListViewCtrl::SetExtendedStyle(DWORD mask, DWORD style) {
  return static_cast<DWORD>(SendMessageA(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, static_cast<LPARAM>(style)));
}

DWORD UCWListViewCtrl::GetExtendedStyle() const {
  return static_cast<DWORD>(SendMessageA(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

void UCWListViewCtrl::SetIconSpacing(int cx, int cy) {
  // Both distances are cut to 16 bits and packed into one value; -1 for both restores the default
  // spacing.
  SendMessageA(m_hWnd, LVM_SETICONSPACING, 0, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
}

void UCWListViewCtrl::SetView(DWORD view) {
  const auto style = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  // Only the view type bits are replaced, so all the other window styles survive the switch.
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~DWORD{LVS_TYPEMASK}) | (view & LVS_TYPEMASK)));
  SendMessageA(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
}

DWORD UCWListViewCtrl::GetView() const {
  return static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)) & LVS_TYPEMASK;
}

// An index of -1 appends the item. The same image serves for the normal and the selected state,
// and param can be read back with GetItemData.
int UCWComboBoxEx::InsertItem(int index, const char *text, int image, int indent, LPARAM param) {
  COMBOBOXEXITEMA it{};
  it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
  it.iItem = index;
  it.pszText = const_cast<char *>(text ? text : "");
  it.iImage = it.iSelectedImage = image;
  it.iIndent = indent;
  it.lParam = param;
  return static_cast<int>(SendMessageA(m_hWnd, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

int UCWComboBoxEx::GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
int UCWComboBoxEx::GetCurSel() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
// -1 clears the selection. The control sends no selection change notice for this message, so the
// caller has to update whatever depends on it.
int UCWComboBoxEx::SetCurSel(int index) {
  return static_cast<int>(SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}
LPARAM UCWComboBoxEx::GetItemData(int index) const {
  return SendMessageA(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}
HIMAGELIST UCWComboBoxEx::SetImageList(HIMAGELIST list) {
  return reinterpret_cast<HIMAGELIST>(SendMessageA(m_hWnd, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}
// Null when the combo box has no edit field, as with a plain drop-down list.
HWND UCWComboBoxEx::GetEditCtrl() const {
  return reinterpret_cast<HWND>(SendMessageA(m_hWnd, CBEM_GETEDITCONTROL, 0, 0));
}
HWND UCWComboBoxEx::GetComboCtrl() const {
  return reinterpret_cast<HWND>(SendMessageA(m_hWnd, CBEM_GETCOMBOCONTROL, 0, 0));
}
