/*
 * Runs a browser for page templates: a folder tree, a list of the selected folder's entries, and a
 * tool bar and context menu acting on them. Clicks and control notifications reach
 * CWPageTemplateCtrl::ProcessWindowMessage, and commands go on to DoCommand, which asks
 * GetCommandState first. Tree nodes and list rows carry raw pointers to records owned by m_folders
 * and m_items, so a record must outlive its row. Selecting a node refills the list, reloads the
 * thumbnail and tells the parent. CPageTemplateStore does file work such as creating, pasting and
 * moving, after which rows and nodes are changed to match.
 */
#include "app/dialogs/pagetemplatectrl.h"

#include <algorithm>
#include <cstdio>

#include "app/dialogs/pagetemplatedlg.h"
#include "app/dialogs/pagetemplatelist.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/base/ucalert.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/qvimageconvert.h"
#include "app/dialogs/controlresize.h"
#include "platform/res/qvres.h"
#include "platform/win/winshell.h"

namespace {

constexpr DWORD kNoScroll = 0x2000;
constexpr int kBottomGap = 4;
constexpr UINT kTemplateKind = 8;

struct ToolButton {
  int id, icon, tip;
};
// Each row gives a button's control id, icon and tool tip string. AttachControls and
// RefreshToolBar both walk this table, so a new button needs a row here as well as a case in
// GetCommandState, whose default disables it.
constexpr ToolButton kToolButtons[CWTemplateToolBarDlg::COUNT] = {
    {1517, 20320, 10060}, {1518, 20304, 10061}, {1519, 20321, 10062}, {1520, 20318, 10063}, {1521, 20317, 10064},
    {1522, 20012, 10065}, {1523, 20329, 10057}, {1524, 20330, 10058}, {1525, 20328, 10059}, {1526, 20060, 10066}};

UCString text(UINT id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// One image of the shell's own list (its folder pictures) copied into a list of the program.
void addShellImage(UCWImageList &list, UINT flags, int size) {
  SHFILEINFOA info{};
  auto shell = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | flags));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH key = CreateSolidBrush(0x00FF00FF);
  RECT all{0, 0, size, size};
  FillRect(dc, &all, key);
  DeleteObject(key);
  if (shell) ImageList_Draw(shell, info.iIcon, dc, 0, 0, ILD_TRANSPARENT);
  // The bitmap has to leave the device context before it goes to the image list, as a bitmap
  // selected into one cannot be used there.
  SelectObject(dc, old);
  list.AddMasked(bitmap, 0x00FF00FF);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

void addResourceBitmap(UCWImageList &list, int id) {
  if (HBITMAP b = LoadBitmapA(qvResGetModule(), MAKEINTRESOURCEA(id))) {
    list.AddMasked(b, 0x00FF00FF);
    DeleteObject(b);
  }
}

// The list control passes the two rows' item parameters, which are the PAGETEMPLATEITEM pointers
// set by AppendItem, and the sort key as the third value.
int compareEntries(LPARAM a, LPARAM b, LPARAM key) {
  return PageTemplateCompare(*reinterpret_cast<const PAGETEMPLATEITEM *>(a),
                             *reinterpret_cast<const PAGETEMPLATEITEM *>(b), static_cast<uint32_t>(key));
}

// Compares the names as the tree shows them: the display name if there is one, otherwise the last
// part of the path, the same choice that AddNode makes.
int compareNodes(LPARAM a, LPARAM b, LPARAM) {
  const auto *x = reinterpret_cast<const PAGETEMPLATEFOLDER *>(a), *y = reinterpret_cast<const PAGETEMPLATEFOLDER *>(b);
  UCString nx = x->displayName, ny = y->displayName;
  if (nx.IsEmpty()) x->folderPath.GetFileName(nx);
  if (ny.IsEmpty()) y->folderPath.GetFileName(ny);
  return nx.Compare(ny);
}

}  // namespace

// ---- menu

CPageTemplateMenuMap::CPageTemplateMenuMap() {
  m_root = new CMenuItem;
  // Entries directly under the root are added with a null parent, while entries of the submenu
  // pass the submenu itself. Command ids run from 45000 to 45008 without a gap, which suits the
  // way ShowMenu enables them by range.
  auto command = [this](CMenuItem *parent, int id, int textId, const char *name) {
    parent->AddItem(CMenuItem::COMMAND, parent == m_root ? nullptr : parent, id, textId, 0, 0, name);
  };
  command(m_root, 45000, 31000, "PAGETEMPLATE_SETTING");
  command(m_root, 45001, 31001, "PAGETEMPLATE_RENAME");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  command(m_root, 45002, 31002, "PAGETEMPLATE_CUT");
  command(m_root, 45003, 31003, "PAGETEMPLATE_COPY");
  command(m_root, 45004, 31004, "PAGETEMPLATE_PASTE");
  CMenuItem *created = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 31006);
  command(created, 45005, 31007, "PAGETEMPLATE_NEWPAGE");
  command(created, 45006, 31008, "PAGETEMPLATE_NEWFOLDER");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  command(m_root, 45007, 31009, "PAGETEMPLATE_DELETE");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  command(m_root, 45008, 31010, "PAGETEMPLATE_V3FOLDER");
}

CPageTemplateMenuMap::~CPageTemplateMenuMap() { delete m_root; }

// ---- tool bar

CWTemplateToolBarDlg::CWTemplateToolBarDlg() {
  SetModule(qvResGetModule());
  m_closeOnOkCancel = 0;
  for (UCWFlatButton &b : m_buttons) b.SetStyle(0x10000000, 0);
}

// Expects each id in the table to have a button behind Button(). The icon and the tip need the
// attached window, so attaching comes first.
void CWTemplateToolBarDlg::AttachControls() {
  for (const ToolButton &t : kToolButtons) {
    UCWFlatButton &b = Button(t.id);
    AttachControl(t.id, b);
    b.LoadIcon(t.icon, 0, qvResGetModule());
    b.SetToolTip(text(static_cast<UINT>(t.tip)), 0, m_hWnd);
  }
}

BOOL CWTemplateToolBarDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD mapId) {
  // The flat buttons draw from the reflected message.
  if (hwnd == m_hWnd && msg == WM_DRAWITEM) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND && mapId == 0) {
    const int id = LOWORD(wParam);
    // Only a real click is forwarded, and only when a target has been set.
    if (id >= FIRST && id < FIRST + COUNT && HIWORD(wParam) == BN_CLICKED && m_target) {
      ::SetFocus(m_target);
      // The message is rebuilt with a zero notification code and no control handle, so the browser
      // sees it as it would a menu command. The focus moves to the browser first, which keeps it
      // from staying on the button.
      SendMessageA(m_target, WM_COMMAND, static_cast<WPARAM>(id), 0);
      result = 0;
      return TRUE;
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

// ---- browser

CWPageTemplateCtrl::CWPageTemplateCtrl() {
  SetModule(qvResGetModule());
  m_closeOnOkCancel = 0;
}

CWPageTemplateCtrl::~CWPageTemplateCtrl() = default;

void CWPageTemplateCtrl::AttachControls() {
  AttachControl(ID_TREE, m_tree);
  AttachControl(ID_LIST, m_list);
}

// Prepares the controls in a fixed order: the old version path first, because InsertRoots may show
// it, then the image lists, whose indexes the rows and nodes use, then the roots, and last the
// stored selection, which needs the finished tree.
int CWPageTemplateCtrl::DataToControls() {
  if (CBaseApp *app = GetApp())
    if (CUserEnvironment *env = app->GetUserEnvironment())
      if (!env->GetOldVersionDataPath(m_v3Path, kTemplateKind)) m_v3Path.Empty();

  m_toolBar.SetTarget(m_hWnd);
  if (AddBar(&m_bar, &m_toolBar, m_loop, m_hWnd, ID_BAR, 0, UCWDialogBar::STYLE_DOCKED_ONLY, "")) {
    UCWDialogBarPlacement placement{{0, 0, 0, 0}, 1, 1, 0};
    m_bar.SetPlacement(placement);
  }

  // The list.
  SetWindowLongA(m_list, GWL_STYLE,
                 (GetWindowLongA(m_list, GWL_STYLE) & ~static_cast<LONG>(LVS_SINGLESEL)) | LVS_SHAREIMAGELISTS);
  static constexpr int kHeaders[6] = {10051, 10052, 10053, 10054, 10055, 10056};
  static constexpr int kWidths[6] = {150, 120, 80, 120, 120, 120};
  // The column index is what later comes back as iSubItem, both for the cell text and for sorting,
  // so the order of these headers has to agree with those two uses.
  for (int i = 0; i < 6; ++i) m_list.InsertColumn(i, text(static_cast<UINT>(kHeaders[i])), kWidths[i]);
  RECT tree = ucwChildRect(m_hWnd, m_tree), list = ucwChildRect(m_hWnd, m_list);
  if (m_view.Separator != -1) {
    // A stored separator of 200 puts the list's left edge at 202 and the tree's right edge at 198.
    // GetViewInfo adds 2 to the tree's edge and so returns 200 again.
    list.left = m_view.Separator + 2;
    tree.right = m_view.Separator - 2;
    if (list.right - list.left < kMinSide) list.left = list.right - kMinSide;
    if (tree.right - tree.left < kMinSide) tree.right = tree.left + kMinSide;
    ucwMoveChild(m_list, list);
    ucwMoveChild(m_tree, tree);
  }
  m_largeImages.Create(32, 32, ILC_COLOR24 | ILC_MASK, 3, 1);
  // The order sets the indexes OnDispInfo uses: 785 becomes 0, 786 becomes 1 and the shell folder
  // becomes 2. The small list below has to follow the same order.
  addResourceBitmap(m_largeImages, 785);
  addResourceBitmap(m_largeImages, 786);
  addShellImage(m_largeImages, SHGFI_LARGEICON, 32);
  m_smallImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  addResourceBitmap(m_smallImages, 787);
  addResourceBitmap(m_smallImages, 788);
  addShellImage(m_smallImages, SHGFI_SMALLICON, 16);
  m_list.SetImageList(m_largeImages.GetHandle(), LVSIL_NORMAL);
  m_list.SetImageList(m_smallImages.GetHandle(), LVSIL_SMALL);

  // The tree.
  SetWindowLongA(m_tree, GWL_STYLE,
                 (GetWindowLongA(m_tree, GWL_STYLE) & ~static_cast<LONG>(kNoScroll)) | TVS_HASBUTTONS | TVS_HASLINES |
                     TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  m_treeImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
  // Index 0 is the closed folder and index 1 the open one, matching the image and selected image
  // that AddNode sets.
  addShellImage(m_treeImages, SHGFI_SMALLICON, 16);
  addShellImage(m_treeImages, SHGFI_SMALLICON | SHGFI_OPENICON, 16);
  SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_treeImages.GetHandle()));
  InsertRoots();

  HTREEITEM start = nullptr;
  if (!m_view.CurrentFolderPath.IsEmpty() && m_view.CurrentFolderPath.IsExistence())
    start = FindNode(m_view.CurrentFolderPath, TVI_ROOT);
  if (start) {
    // Selecting the node raises TVN_SELCHANGED, whose handler fills the list, so the loop below
    // already finds the rows of this folder.
    m_tree.SelectItem(start);
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
      auto *item = reinterpret_cast<PAGETEMPLATEITEM *>(m_list.GetItemParam(i));
      if (item && !m_view.SelectedFolderPath.IsEmpty() && item->folderPath == m_view.SelectedFolderPath) {
        m_list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(i);
        break;
      }
    }
  } else if (HTREEITEM first = m_tree.GetNextItem(nullptr, TVGN_ROOT)) {
    m_tree.SelectItem(first);
  }
  RefreshToolBar();
  Notify();
  return 1;
}

// With no folder selected, out keeps the folder path it came with, whereas the entry path is
// emptied when no row has the focus. Without a window the separator is left as it was too.
void CWPageTemplateCtrl::GetViewInfo(CPageDlgViewInfo &out) const {
  if (const PAGETEMPLATEFOLDER *f = GetCurrentFolder()) out.CurrentFolderPath = f->folderPath;
  const PAGETEMPLATEITEM *focused = GetFocusedItem();
  out.SelectedFolderPath = focused ? focused->folderPath : UCFilePath();
  if (IsValid()) out.Separator = ucwChildRect(m_hWnd, m_tree).right + 2;
  out.AddV3Path = V3Root() != nullptr;
}

const PAGETEMPLATEITEM *CWPageTemplateCtrl::GetFocusedItem() const {
  if (!IsValid()) return nullptr;
  const int i = m_list.GetNextItem(-1, LVNI_FOCUSED);
  return i < 0 ? nullptr : reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i));
}

const PAGETEMPLATEFOLDER *CWPageTemplateCtrl::GetCurrentFolder() const {
  if (!IsValid()) return nullptr;
  HTREEITEM node = m_tree.GetSelectedItem();
  return node ? reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(node)) : nullptr;
}

// With no folder selected the answer is read-only, so the commands that change a folder are judged
// as they would be in a read-only one.
uint16_t CWPageTemplateCtrl::GetCurrentFlags() const {
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  return f ? f->flags : static_cast<uint16_t>(PAGETEMPLATE_READONLY);
}

// ---- tree

HTREEITEM CWPageTemplateCtrl::AddNode(const UCFilePath &path, const char *label, uint16_t flags, HTREEITEM parent,
                                      HTREEITEM after) {
  // The record is made first because the node needs its address. It passes to m_folders only once
  // the insertion has succeeded; on failure the unique_ptr frees it and null is returned.
  auto folder = std::make_unique<PAGETEMPLATEFOLDER>();
  folder->folderPath = path;
  if (label) folder->displayName = label;
  folder->flags = flags;
  UCString shown = folder->displayName;
  if (shown.IsEmpty()) path.GetFileName(shown);
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  in.item.pszText = const_cast<char *>(static_cast<const char *>(shown));
  in.item.iImage = 0;
  in.item.iSelectedImage = 1;
  in.item.lParam = reinterpret_cast<LPARAM>(folder.get());
  auto node = reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  if (!node) return nullptr;
  m_folders.push_back(std::move(folder));
  if (parent && parent != TVI_ROOT) {
    // The children are counted afresh and the number is stored with the parent, so that the count
    // stays right for inserts at any position.
    int count = 0;
    for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c)) ++count;
    m_tree.SetChildCount(parent, count);
  }
  return node;
}

// Walks the folder tree depth first and gives the root's flags to each node below it, so a folder
// inside a read-only root is read-only as well. A node that could not be inserted takes its whole
// branch with it.
void CWPageTemplateCtrl::AddChildren(HTREEITEM node, const std::vector<PageTemplateFolderNode> &children,
                                     uint16_t flags) {
  for (const PageTemplateFolderNode &c : children)
    if (HTREEITEM child = AddNode(c.path, nullptr, flags, node, TVI_LAST)) AddChildren(child, c.children, flags);
}

void CWPageTemplateCtrl::InsertRoots() {
  CUserEnvironment *env = GetApp() ? GetApp()->GetUserEnvironment() : nullptr;
  if (!env) return;
  UCFilePath factory, user;
  env->GetSystemDataPath(factory, kTemplateKind);
  env->GetUserDataPath(user, kTemplateKind, 1);
  const struct {
    UCFilePath *path;
    UINT label;
    uint16_t flags;
  } roots[] = {{&factory, 10048, PAGETEMPLATE_READONLY}, {&user, 10049, 0}};
  for (const auto &r : roots) {
    // A root whose path is empty or does not exist is left out, so the tree can end up with one
    // root or none.
    if (r.path->IsEmpty() || !r.path->IsExistence()) continue;
    HTREEITEM node = AddNode(*r.path, text(r.label), r.flags, TVI_ROOT, TVI_LAST);
    std::vector<PageTemplateFolderNode> tree;
    CPageTemplateStore::ReadFolderTree(*r.path, tree);
    AddChildren(node, tree, r.flags);
  }
  if (m_view.AddV3Path) ShowV3Root(1);
}

// Looks at top-level nodes only and requires both the flag and the path to match, so another root
// that happens to have the same path is not taken for this one.
HTREEITEM CWPageTemplateCtrl::V3Root() const {
  if (!IsValid() || m_v3Path.IsEmpty()) return nullptr;
  for (HTREEITEM n = m_tree.GetNextItem(nullptr, TVGN_ROOT); n; n = m_tree.GetNextSiblingItem(n)) {
    auto *f = reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(n));
    if (f && f->flags == PAGETEMPLATE_OLDVERSION && f->folderPath == m_v3Path) return n;
  }
  return nullptr;
}

void CWPageTemplateCtrl::ShowV3Root(int show) {
  HTREEITEM shown = V3Root();
  if (!show) {
    if (shown) m_tree.DeleteItem(shown);
    return;
  }
  // Showing it twice does nothing, since an existing node ends the call here, as does a path that
  // is empty or no longer exists.
  if (shown || m_v3Path.IsEmpty() || !m_v3Path.IsExistence()) return;
  HTREEITEM node = AddNode(m_v3Path, text(10067), PAGETEMPLATE_OLDVERSION, TVI_ROOT, TVI_LAST);
  std::vector<PageTemplateFolderNode> tree;
  CPageTemplateStore::ReadFolderTree(m_v3Path, tree);
  AddChildren(node, tree, PAGETEMPLATE_OLDVERSION);
}

// Searches depth first and returns the first node with this path, or null. TVI_ROOT is a special
// value and not a real item, so the top level is fetched with TVGN_ROOT.
HTREEITEM CWPageTemplateCtrl::FindNode(const UCFilePath &path, HTREEITEM start) const {
  HTREEITEM n = start == TVI_ROOT ? m_tree.GetNextItem(nullptr, TVGN_ROOT) : m_tree.GetChildItem(start);
  for (; n; n = m_tree.GetNextSiblingItem(n)) {
    auto *f = reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(n));
    if (f && f->folderPath == path) return n;
    if (HTREEITEM below = FindNode(path, n)) return below;
  }
  return nullptr;
}

int CWPageTemplateCtrl::SelectFolder(const UCFilePath &path) {
  HTREEITEM n = FindNode(path, TVI_ROOT);
  return n && m_tree.SelectItem(n);
}

// Puts the node below the selected folder without checking that path lies in it, so callers pass
// only entries they have just added to the folder on show. Subfolders found on disk come along,
// and all of them get flags 0.
void CWPageTemplateCtrl::InsertFolderNode(const UCFilePath &path) {
  HTREEITEM current = m_tree.GetSelectedItem();
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  if (!current || !f) return;
  std::vector<PageTemplateFolderNode> below;
  CPageTemplateStore::ReadFolderTree(path, below);
  if (HTREEITEM node = AddNode(path, nullptr, 0, current, TVI_SORT)) AddChildren(node, below, 0);
}

// With recursive 0 only the direct children of the selected folder are searched; otherwise the
// whole tree is.
void CWPageTemplateCtrl::RemoveFolderNode(const UCFilePath &path, int recursive) {
  HTREEITEM current = m_tree.GetSelectedItem();
  HTREEITEM found = nullptr;
  if (recursive) {
    found = FindNode(path, TVI_ROOT);
  } else if (current) {
    for (HTREEITEM c = m_tree.GetChildItem(current); c && !found; c = m_tree.GetNextSiblingItem(c)) {
      auto *f = reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(c));
      if (f && f->folderPath == path) found = c;
    }
  }
  // The selected node is not removed, because the list is showing its contents.
  if (!found || found == current) return;
  HTREEITEM parent = m_tree.GetNextItem(found, TVGN_PARENT);
  m_tree.DeleteItem(found);
  // The parent is fetched before the deletion, since the node's handle is no longer valid after
  // it. Its stored count then drops by one but not below zero.
  if (parent) m_tree.SetChildCount(parent, std::max(0, m_tree.GetChildCount(parent) - 1));
}

// ---- list

void CWPageTemplateCtrl::FillList() {
  // The rows go before the records, because each row holds a pointer into m_items. Without a
  // selected folder the list stays empty.
  m_list.DeleteAllItems();
  m_items.clear();
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  if (!f) return;
  PageTemplateItems entries;
  CPageTemplateStore::ListFolder(f->folderPath, f->flags, entries);
  for (auto &e : entries) AppendItem(std::move(e));
  Sort();
}

// Takes ownership of item. The record is stored before the row is inserted, so that a callback
// during the insertion finds it alive; if the insertion fails, the record is dropped again and an
// error is thrown. Text and image are asked for through OnDispInfo, so a changed record needs only
// a redraw. The new row is not sorted in.
void CWPageTemplateCtrl::AppendItem(std::unique_ptr<PAGETEMPLATEITEM> item) {
  const LPARAM param = reinterpret_cast<LPARAM>(item.get());
  m_items.push_back(std::move(item));
  if (m_list.InsertItem(-1, LPSTR_TEXTCALLBACKA, I_IMAGECALLBACK, param) < 0) {
    m_items.pop_back();
    ucThrowError(87);
  }
}

void CWPageTemplateCtrl::RemoveListItem(int index) {
  // The pointer is read first, because after DeleteItem the index belongs to the next row. The
  // record is then found by address, as m_items keeps insertion order while the rows may have been
  // sorted.
  auto *item = reinterpret_cast<PAGETEMPLATEITEM *>(m_list.GetItemParam(index));
  m_list.DeleteItem(index);
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; }),
                m_items.end());
}

void CWPageTemplateCtrl::Sort() { m_list.SortItems(compareEntries, static_cast<LPARAM>(m_sortKey)); }

// Returns the selected row numbers in ascending order, a property Delete relies on when it walks
// them backwards.
std::vector<int> CWPageTemplateCtrl::Selection() const {
  std::vector<int> out;
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
    out.push_back(i);
  return out;
}

void CWPageTemplateCtrl::OnDispInfo(NMLVDISPINFOA &info) {
  auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(info.item.lParam);
  // The notification may carry no parameter, in which case the row is asked for it.
  if (!item) item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(info.item.iItem));
  if (!item) return;
  // Templates use image 0 or 1 according to the lowest flag bit, and plain folders use 2; the
  // order in which DataToControls loads the images makes this true.
  if (info.item.mask & LVIF_IMAGE) info.item.iImage = item->isTemplate ? (item->flags & 1) : 2;
  if (info.item.mask & LVIF_TEXT && info.item.pszText && info.item.cchTextMax > 0) {
    UCString s;
    PageTemplateColumnText(*item, info.item.iSubItem, s);
    // The text is cut to the control's buffer with its terminator. Passing it through "%s" keeps a
    // percent sign in a name from being read as a format.
    std::snprintf(info.item.pszText, static_cast<size_t>(info.item.cchTextMax), "%s", static_cast<const char *>(s));
  }
}

void CWPageTemplateCtrl::LoadThumbnail() {
  // The old picture is dropped before any test, so a folder, a template without a picture file or
  // an empty focus leaves none behind.
  m_thumbnail.reset();
  const PAGETEMPLATEITEM *item = GetFocusedItem();
  if (!item || !item->isTemplate || item->thumbnailPath.IsEmpty() || !item->thumbnailPath.IsExistence()) return;
  UCWaitCursor wait;
  try {
    m_thumbnail.reset(qvJPEGToOffscreen(item->thumbnailPath, -1, nullptr));
  } catch (const UCException &) {
    m_thumbnail.reset();  // an undecodable picture shows none
  }
}

void CWPageTemplateCtrl::RefreshToolBar() {
  if (!m_toolBar.IsValid()) return;
  // Buttons follow the same GetCommandState that DoCommand asks, so what looks enabled and what
  // runs agree.
  for (const ToolButton &t : kToolButtons)
    if (HWND b = m_toolBar.FindDlgItem(t.id)) ::EnableWindow(b, GetCommandState(t.id));
  const DWORD view = m_list.GetView();
  m_toolBar.Button(CMD_ICONS).SetCheck(view == LVS_ICON, 1);
  m_toolBar.Button(CMD_LIST).SetCheck(view == LVS_LIST, 1);
  m_toolBar.Button(CMD_DETAILS).SetCheck(view == LVS_REPORT, 1);
}

void CWPageTemplateCtrl::Notify() {
  // SendMessageA waits for the parent's answer, so the pane's own state should be up to date
  // before this is called.
  if (HWND parent = ::GetParent(m_hWnd))
    SendMessageA(parent, QVWM_PANECHANGED, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

// Decides from the current folder's flags, the focused entry and the selection whether a command
// may run. The tool bar, the menu and DoCommand all use it. CMD_DELETE needs a selected row, while
// MENU_DELETE needs a focused one, and an unknown id gives 0.
int CWPageTemplateCtrl::GetCommandState(int id) const {
  const uint16_t flags = GetCurrentFlags();
  const PAGETEMPLATEITEM *focused = GetFocusedItem();
  HTREEITEM current = IsValid() ? m_tree.GetSelectedItem() : nullptr;
  switch (id) {
    // A top-level node has no parent, so going up stops at the roots.
    case CMD_PARENT: return current && m_tree.GetNextItem(current, TVGN_PARENT) != nullptr;
    case CMD_OPEN: return focused && !focused->isTemplate;
    case CMD_SETTINGS:
    case MENU_SETTING: return focused && focused->isTemplate;
    case CMD_NEWTEMPLATE:
    case CMD_NEWFOLDER:
    case MENU_NEWPAGE:
    case MENU_NEWFOLDER: return PageTemplateAllows(flags, PAGETEMPLATE_OP_CREATE);
    case CMD_DELETE: return PageTemplateAllows(flags, PAGETEMPLATE_OP_TAKE) && m_list.GetSelectedCount() > 0;
    case MENU_RENAME: return PageTemplateAllows(flags, PAGETEMPLATE_OP_RENAME) && focused;
    case MENU_CUT:
    case MENU_COPY:
    case MENU_DELETE: return PageTemplateAllows(flags, PAGETEMPLATE_OP_TAKE) && focused;
    case MENU_PASTE: return PageTemplateAllows(flags, PAGETEMPLATE_OP_CREATE) && !m_clipboard.empty();
    case MENU_V3FOLDER: return !m_v3Path.IsEmpty() && m_v3Path.IsExistence();
    case CMD_ICONS:
    case CMD_LIST:
    case CMD_DETAILS:
    case CMD_MENU: return 1;
    default: return 0;
  }
}

void CWPageTemplateCtrl::DoCommand(int id) {
  // The state is asked again because a posted command can arrive after the selection has changed
  // since its button or menu entry was enabled.
  if (!GetCommandState(id)) return;
  try {
    switch (id) {
      case CMD_PARENT: m_tree.SelectItem(m_tree.GetNextItem(m_tree.GetSelectedItem(), TVGN_PARENT)); break;
      case CMD_OPEN: OpenFolderEntry(m_list.GetNextItem(-1, LVNI_FOCUSED)); break;
      case CMD_SETTINGS:
      case MENU_SETTING: Settings(); break;
      case CMD_NEWTEMPLATE:
      case MENU_NEWPAGE: NewTemplate(); break;
      case CMD_NEWFOLDER:
      case MENU_NEWFOLDER: NewFolder(); break;
      case CMD_DELETE:
      case MENU_DELETE: Delete(); break;
      case CMD_ICONS: m_list.SetView(LVS_ICON); break;
      case CMD_LIST: m_list.SetView(LVS_LIST); break;
      case CMD_DETAILS: m_list.SetView(LVS_REPORT); break;
      case CMD_MENU: {
        RECT r{};
        ::GetWindowRect(m_toolBar.FindDlgItem(CMD_MENU), &r);
        ShowMenu(POINT{r.left, r.bottom});
        break;
      }
      case MENU_RENAME: {
        const int i = m_list.GetNextItem(-1, LVNI_FOCUSED);
        if (i >= 0) {
          ::SetFocus(m_list);
          m_list.EditLabel(i);
        }
        break;
      }
      case MENU_CUT: Copy(1); break;
      case MENU_COPY: Copy(0); break;
      case MENU_PASTE: Paste(); break;
      case MENU_V3FOLDER: ShowV3Root(V3Root() == nullptr); break;
      default: break;
    }
  } catch (const UCException &e) {
    Report(e);
  }
  RefreshToolBar();
}

void CWPageTemplateCtrl::Report(const UCException &e) {
  // Works on a copy because the caught exception is const here.
  UCException shown(e);
  shown.doAlert(m_hWnd);
}

void CWPageTemplateCtrl::ShowMenu(POINT screen) {
  CPageTemplateMenuMap map;
  HMENU menu = map.CreatePopupMenu();
  if (!menu) return;
  for (int id = MENU_SETTING; id <= MENU_V3FOLDER; ++id) {
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (GetCommandState(id) ? MF_ENABLED : MF_GRAYED));
  }
  CheckMenuItem(menu, MENU_V3FOLDER, MF_BYCOMMAND | (V3Root() ? MF_CHECKED : MF_UNCHECKED));
  // TPM_RETURNCMD returns the chosen id directly and sends no WM_COMMAND for it; 0 means the menu
  // was closed without a choice.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, m_hWnd,
                                    nullptr);
  DestroyMenu(menu);
  // The tool bar's own commands go as its buttons.
  static constexpr std::pair<int, int> kAsButtons[] = {
      {MENU_SETTING, CMD_SETTINGS}, {MENU_NEWPAGE, CMD_NEWTEMPLATE}, {MENU_NEWFOLDER, CMD_NEWFOLDER},
      {MENU_DELETE, CMD_DELETE}};
  for (const auto &[menuId, button] : kAsButtons)
    if (chosen == menuId) {
      // Posting lets the menu call and the notification behind it return before a dialog opens.
      // The command is then judged under the button's id, so choosing delete needs a selected row
      // by that time.
      PostMessageA(m_hWnd, WM_COMMAND, static_cast<WPARAM>(button), 0);
      return;
    }
  if (chosen) DoCommand(chosen);
}

void CWPageTemplateCtrl::OpenFolderEntry(int index) {
  auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(index));
  HTREEITEM current = m_tree.GetSelectedItem();
  // Templates are not opened here; a double click sends them to Settings instead.
  if (!item || item->isTemplate || !current) return;
  const UCFilePath path = item->folderPath;
  for (HTREEITEM c = m_tree.GetChildItem(current); c; c = m_tree.GetNextSiblingItem(c)) {
    auto *f = reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(c));
    if (f && f->folderPath == path) {
      // This refills the list through TVN_SELCHANGED and frees the record that item points to, so
      // item must not be used afterwards.
      m_tree.SelectItem(c);
      return;
    }
  }
}

void CWPageTemplateCtrl::Settings() {
  const int index = m_list.GetNextItem(-1, LVNI_FOCUSED);
  auto *item = reinterpret_cast<PAGETEMPLATEITEM *>(m_list.GetItemParam(index));
  if (!item || !item->isTemplate || !item->pageInfo) return;
  // Any flag at all makes the dialog read-only, and its result is then not written, even when it
  // is closed with OK.
  const int readOnly = item->flags != 0;
  CWPageTemplateDlg dialog(*item->pageInfo, readOnly, 0);
  // The dialog borrows the picture, which m_thumbnail still owns and keeps while the modal call
  // runs.
  dialog.SetThumbnail(m_thumbnail.get());
  if (dialog.DoModal(::GetParent(m_hWnd)) == IDOK && !readOnly) {
    *item->pageInfo = dialog.GetPageInfo();
    QVPageDocument::WritePageInfo(*item->pageInfo, item->pageFilePath);
  }
  m_list.RedrawItems();
  Notify();
}

void CWPageTemplateCtrl::NewTemplate() {
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  if (!f) return;
  QVPageInfo fresh;
  CWPageTemplateDlg dialog(fresh, 0, 1);
  if (dialog.DoModal(::GetParent(m_hWnd)) != IDOK) return;
  UCWaitCursor wait;
  // The template is created on disk first and its row is then loaded from the new folder, so the
  // list shows what was really stored. An exception here leaves the list as it was.
  const UCFilePath folder = CPageTemplateStore::CreateTemplate(f->folderPath, dialog.GetPageInfo());
  auto item = std::make_unique<PAGETEMPLATEITEM>();
  CPageTemplateStore::LoadItem(*item, folder);
  // Index -1 addresses all rows: the old selection and focus are cleared so that the new entry
  // ends up alone.
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  AppendItem(std::move(item));
  // The new entry is the last row because AppendItem does not sort.
  const int last = m_list.GetItemCount() - 1;
  m_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(last);
  ::SetFocus(m_list);
}

// Creates the folder under a unique default name, shows it in both the list and the tree, and then
// opens its label for editing. The name the user types goes through EndLabelEdit like any other
// rename, so cancelling the edit keeps the default one.
void CWPageTemplateCtrl::NewFolder() {
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  if (!f) return;
  const UCFilePath folder = CPageTemplateStore::MakeUniqueFolder(f->folderPath, text(4006));
  auto item = std::make_unique<PAGETEMPLATEITEM>();
  CPageTemplateStore::LoadItem(*item, folder);
  AppendItem(std::move(item));
  InsertFolderNode(folder);
  const int last = m_list.GetItemCount() - 1;
  ::SetFocus(m_list);
  m_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EditLabel(last);
}

void CWPageTemplateCtrl::Delete() {
  std::vector<int> chosen = Selection();
  std::vector<const PAGETEMPLATEITEM *> items;
  for (int i : chosen) items.push_back(reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i)));
  const uint32_t question = CPageTemplateStore::DeleteQuestion(items);
  // A question id of 0 ends the command with nothing deleted.
  if (!question) return;
  UCAlert ask;
  UCString name;
  // The template's own name goes into the question only when it is the single entry chosen;
  // otherwise the name is empty.
  if (items.size() == 1 && items[0]->isTemplate && items[0]->pageInfo) items[0]->pageInfo->GetName(name);
  ask.SetAlertID(question, 0, name);
  if (ask.doAlert(m_hWnd) != IDYES) return;
  UCWaitCursor wait;
  // Going from the highest row down keeps the remaining indexes valid. With rows 1 and 3 chosen,
  // removing 3 first leaves row 1 in place, whereas removing 1 first would turn row 3 into row 2.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(*it));
    // The path and the kind are copied because RemoveListItem frees the record.
    const UCFilePath folder = item->folderPath;
    const int plain = !item->isTemplate;
    RemoveListItem(*it);
    // Deleting through a second copy leaves folder unchanged for the tree lookup below.
    UCFilePath doomed = folder;
    doomed.Delete(0);
    if (plain) RemoveFolderNode(folder, 0);
  }
  // If the focused row was deleted, the focus goes to the last one, so commands that need a
  // focused entry can still run.
  if (m_list.GetItemCount() > 0 && m_list.GetNextItem(-1, LVNI_FOCUSED) < 0)
    m_list.SetItemState(m_list.GetItemCount() - 1, LVIS_FOCUSED, LVIS_FOCUSED);
  Notify();
}

// Stores paths and not rows, so the clipboard survives a change of folder. Nothing moves on a cut
// until Paste runs; the rows are only marked.
void CWPageTemplateCtrl::Copy(int cut) {
  m_clipboard.clear();
  for (int i : Selection())
    m_clipboard.push_back(reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i))->folderPath);
  m_cut = cut;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i));
    // With cut 0 this is false for each row, so a plain copy also removes the marks of an earlier
    // cut.
    const bool inClip = cut && std::find(m_clipboard.begin(), m_clipboard.end(), item->folderPath) != m_clipboard.end();
    m_list.SetItemState(i, inClip ? UINT{LVIS_CUT} : 0u, LVIS_CUT);
  }
}

void CWPageTemplateCtrl::Transferred(CPageTemplateStore::Transfer &t) {
  // Old nodes go before new ones are added, so that a moved folder is not shown twice. This search
  // covers the whole tree, because a cut entry may come from a folder other than the current one.
  for (const UCFilePath &gone : t.removed) RemoveFolderNode(gone, 1);
  for (auto &added : t.added) {
    // Kind and path are read before the record is moved into AppendItem, after which added is
    // null.
    const int plain = !added->isTemplate;
    const UCFilePath path = added->folderPath;
    AppendItem(std::move(added));
    if (plain) InsertFolderNode(path);
  }
}

void CWPageTemplateCtrl::Paste() {
  const PAGETEMPLATEFOLDER *f = GetCurrentFolder();
  if (!f) return;
  UCWaitCursor wait;
  CPageTemplateStore::Transfer t;
  try {
    CPageTemplateStore::Paste(m_clipboard, m_cut, f->folderPath, t);
  } catch (...) {
    // A paste that fails halfway may already have moved some entries. Those are shown first, and
    // the error then goes on to DoCommand, which reports it.
    Transferred(t);
    throw;
  }
  Transferred(t);
  if (t.clearClipboard) {
    m_clipboard.clear();
    m_cut = 0;
  }
  m_list.RedrawItems();
}

void CWPageTemplateCtrl::EndLabelEdit(const NMLVDISPINFOA &info) {
  auto *item = reinterpret_cast<PAGETEMPLATEITEM *>(m_list.GetItemParam(info.item.iItem));
  // The text is null when the user cancels the edit.
  if (!item || !info.item.pszText) return;
  // The old path is kept because a successful rename changes the item's own, and the tree node can
  // be found only by the old one.
  const UCFilePath before = item->folderPath;
  try {
    const auto r = CPageTemplateStore::Rename(*item, info.item.pszText);
    if (r == CPageTemplateStore::RENAME_EXISTS) {
      UCString wanted(info.item.pszText);
      wanted.ConvertFileName();
      UCAlert taken;
      taken.SetAlertID(QVALERT_TEMPLATE_NAME_EXISTS, 0, wanted);
      taken.doAlert(m_hWnd);
    } else if (r == CPageTemplateStore::RENAME_DONE && !item->isTemplate) {
      HTREEITEM current = m_tree.GetSelectedItem();
      for (HTREEITEM c = m_tree.GetChildItem(current); c; c = m_tree.GetNextSiblingItem(c)) {
        auto *f = reinterpret_cast<PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(c));
        if (f && f->folderPath == before) {
          f->folderPath = item->folderPath;
          UCString name;
          item->folderPath.GetFileName(name);
          m_tree.SetItemText(c, name);
        }
      }
      // Only the children of the selected folder are sorted again, since the renamed folder is one
      // of them.
      TVSORTCB sort{current, compareNodes, 0};
      SendMessageA(m_tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    }
  } catch (const UCException &e) {
    Report(e);
  }
  // The rows take their text from the record, so a redraw shows the new name, or the old one again
  // after a refused rename.
  m_list.RedrawItems();
}

// ---- moving entries

void CWPageTemplateCtrl::DropOn(HTREEITEM node, int listIndex) {
  UCFilePath target;
  if (node) {
    auto *f = reinterpret_cast<const PAGETEMPLATEFOLDER *>(m_tree.GetItemParam(node));
    if (!f || !PageTemplateAllows(f->flags, PAGETEMPLATE_OP_DROP) || node == m_tree.GetSelectedItem()) return;
    target = f->folderPath;
  } else {
    auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(listIndex));
    if (!item || item->isTemplate) return;
    target = item->folderPath;
  }
  const std::vector<int> chosen = Selection();
  std::vector<UCFilePath> sources;
  for (int i : chosen) {
    auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i));
    if (!item->isTemplate && item->folderPath == target) return;  // onto one of the dragged folders
    sources.push_back(item->folderPath);
  }
  if (sources.empty()) return;
  UCWaitCursor wait;
  CPageTemplateStore::Transfer t;
  try {
    CPageTemplateStore::Move(sources, target, t);
  } catch (const UCException &e) {
    Report(e);
  }
  // Walks from the last row up so that removing one does not shift those still to be visited.
  // Entries that were skipped stay in the list but lose their selection.
  for (int i = m_list.GetItemCount() - 1; i >= 0; --i) {
    auto *item = reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i));
    if (std::find(t.removed.begin(), t.removed.end(), item->folderPath) != t.removed.end()) RemoveListItem(i);
    else if (std::find(t.skipped.begin(), t.skipped.end(), item->folderPath) != t.skipped.end())
      m_list.SetItemState(i, 0, LVIS_SELECTED);
  }
  for (const UCFilePath &gone : t.removed) RemoveFolderNode(gone, 1);
  // The entries went to a folder other than the one on show, so only the tree gains nodes and no
  // rows are added. Templates have no node and are passed over.
  if (HTREEITEM targetNode = FindNode(target, TVI_ROOT)) {
    for (const auto &added : t.added) {
      if (added->isTemplate) continue;
      std::vector<PageTemplateFolderNode> below;
      CPageTemplateStore::ReadFolderTree(added->folderPath, below);
      if (HTREEITEM n = AddNode(added->folderPath, nullptr, 0, targetNode, TVI_SORT)) AddChildren(n, below, 0);
    }
  }
  Notify();
}

void CWPageTemplateCtrl::BeginDrag() {
  if (GetCurrentFlags() & PAGETEMPLATE_READONLY) return;
  // A filled m_dragged is also the sign that a drag is running, which the mouse and capture
  // handlers test.
  m_dragged = Selection();
  if (m_dragged.empty()) return;
  POINT first{};
  HIMAGELIST merged = m_list.CreateDragImage(m_dragged[0], first);
  for (size_t k = 1; k < m_dragged.size() && merged; ++k) {
    POINT corner{};
    HIMAGELIST one = m_list.CreateDragImage(m_dragged[k], corner);
    if (!one) continue;
    // Each further picture is placed relative to the first. With the first at (10, 10) and the
    // next at (10, 50), the offset is (0, 40). If a merge fails, the picture so far is kept.
    HIMAGELIST both = ImageList_Merge(merged, 0, one, 0, corner.x - first.x, corner.y - first.y);
    ImageList_Destroy(one);
    if (both) {
      ImageList_Destroy(merged);
      merged = both;
    }
  }
  m_dragImage = merged;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  POINT inList = cursor;
  ::ScreenToClient(m_list, &inList);
  if (m_dragImage) {
    // The hot spot is the cursor's distance from the first picture's corner: a cursor at (50, 40)
    // and a corner at (30, 20) give (20, 20), so the picture does not jump when the drag starts.
    UCWImageList::BeginDrag(m_dragImage, 0, POINT{inList.x - first.x, inList.y - first.y});
    UCWImageList::DragEnter(nullptr, cursor);
  }
  // Windows counts these calls, so EndDrag has to make exactly one matching ShowCursor(TRUE).
  ShowCursor(FALSE);
  SetCapture(m_hWnd);
  m_dropNode = nullptr;
  m_dropIndex = -1;
}

// Finds the tree node or the folder row under the cursor and highlights it. A template row or
// empty space gives no target.
void CWPageTemplateCtrl::DragTo(POINT screen) {
  HTREEITEM node = nullptr;
  int index = -1;
  POINT p = screen;
  ::ScreenToClient(m_tree, &p);
  RECT tr{};
  ::GetClientRect(m_tree, &tr);
  if (PtInRect(&tr, p)) {
    TVHITTESTINFO hit{p, 0, nullptr};
    node = reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  p = screen;
  ::ScreenToClient(m_list, &p);
  RECT lr{};
  ::GetClientRect(m_list, &lr);
  if (PtInRect(&lr, p)) {
    const int i = m_list.HitTest(p);
    auto *item = i >= 0 ? reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i)) : nullptr;
    if (item && !item->isTemplate) index = i;
  }
  if (node == m_dropNode && index == m_dropIndex) {
    if (m_dragImage) UCWImageList::DragMove(screen);
    return;
  }
  // The picture is hidden while the highlights change and both controls repaint at once; otherwise
  // it would spoil the drawing beneath it. DragEnter shows it again at the new place.
  if (m_dragImage) UCWImageList::DragLeave(nullptr);
  m_tree.SelectDropTarget(node);
  if (m_dropIndex >= 0) m_list.SetItemState(m_dropIndex, 0, LVIS_DROPHILITED);
  if (index >= 0) m_list.SetItemState(index, LVIS_DROPHILITED, LVIS_DROPHILITED);
  m_dropNode = node;
  m_dropIndex = index;
  ::UpdateWindow(m_tree);
  ::UpdateWindow(m_list);
  if (m_dragImage) UCWImageList::DragEnter(nullptr, screen);
}

void CWPageTemplateCtrl::EndDrag(int drop) {
  // Taken before the capture goes: losing it ends the drag again, as a cancel.
  const HTREEITEM node = m_dropNode;
  const int index = m_dropIndex;
  // Emptied before ReleaseCapture, because the WM_CAPTURECHANGED that follows would otherwise call
  // EndDrag(0) and undo the picture and the cursor count a second time.
  m_dragged.clear();
  m_dropNode = nullptr;
  m_dropIndex = -1;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (m_dragImage) {
    UCWImageList::DragLeave(nullptr);
    UCWImageList::EndDrag();
    ImageList_Destroy(m_dragImage);
    m_dragImage = nullptr;
  }
  ShowCursor(TRUE);
  m_tree.SelectDropTarget(nullptr);
  if (index >= 0) m_list.SetItemState(index, 0, LVIS_DROPHILITED);
  // Comes last, after picture, cursor and highlights are restored, because DropOn may open a
  // message box. A tree node takes precedence over a row.
  if (drop && (node || index >= 0)) DropOn(node, node ? -1 : index);
}

// ---- splitter and layout

int CWPageTemplateCtrl::OnSplitter(POINT client) const {
  // The splitter has no window of its own: it is the gap between the tree's right edge and the
  // list's left edge, within the tree's height.
  const RECT tree = ucwChildRect(m_hWnd, m_tree), list = ucwChildRect(m_hWnd, m_list);
  return client.x >= tree.right && client.x < list.left && client.y >= tree.top && client.y < tree.bottom;
}

int CWPageTemplateCtrl::MoveSplitter(int dx) {
  RECT tree = ucwChildRect(m_hWnd, m_tree), list = ucwChildRect(m_hWnd, m_list);
  tree.right += dx;
  list.left += dx;
  // Nothing is moved when either side would become narrower than kMinSide, and the 0 tells the
  // caller to keep its reference point.
  if (tree.right - tree.left < kMinSide || list.right - list.left < kMinSide) return 0;
  ucwMoveChild(m_tree, tree);
  ucwMoveChild(m_list, list);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return 1;
}

// The tree keeps its width and the list takes the rest. A client area of 600 by 400 gives a bottom
// edge of 396 and a right edge of 596; the max calls keep a very small window from turning a
// rectangle inside out.
void CWPageTemplateCtrl::LayoutChildren(int width, int height) {
  if (!m_tree.IsValid() || !m_list.IsValid()) return;
  RECT tree = ucwChildRect(m_hWnd, m_tree), list = ucwChildRect(m_hWnd, m_list);
  tree.bottom = std::max(tree.top, static_cast<LONG>(height - kBottomGap));
  list.bottom = tree.bottom;
  list.right = std::max(list.left, static_cast<LONG>(width - kBottomGap));
  ucwMoveChild(m_tree, tree);
  ucwMoveChild(m_list, list);
  if (m_bar.IsValid()) m_bar.RecalcDockPosition();
}

BOOL CWPageTemplateCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD mapId) {
  if (hwnd != m_hWnd || mapId != 0)
    return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if ((id >= CMD_PARENT && id <= CMD_MENU) || (id >= MENU_SETTING && id <= MENU_V3FOLDER)) {
        DoCommand(id);
        result = 0;
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY: {
      auto *hdr = reinterpret_cast<NMHDR *>(lParam);
      if (!hdr) break;
      if (hdr->idFrom == ID_BAR && hdr->code == UCW_DIALOGBAR_DOCKAREA) {
        result = 0;
        return TRUE;
      }
      if (hdr->hwndFrom == m_tree && hdr->code == TVN_SELCHANGEDA) {
        // A folder that cannot be listed is reported here, and the thumbnail, tool bar and parent
        // are still brought up to date.
        try {
          FillList();
        } catch (const UCException &e) {
          Report(e);
        }
        LoadThumbnail();
        RefreshToolBar();
        Notify();
        return TRUE;
      }
      if (hdr->hwndFrom != m_list) break;
      switch (hdr->code) {
        case LVN_GETDISPINFOA: OnDispInfo(*reinterpret_cast<NMLVDISPINFOA *>(lParam)); return TRUE;
        case LVN_ITEMCHANGED: {
          auto *n = reinterpret_cast<NMLISTVIEW *>(lParam);
          // A focus change arrives as one notification for the row losing it and one for the row
          // gaining it; the picture is loaded only for the second.
          if (n->uNewState & LVIS_FOCUSED) LoadThumbnail();
          RefreshToolBar();
          Notify();
          return TRUE;
        }
        case LVN_COLUMNCLICK: {
          // The new key is worked out from the old one and the clicked column, and is kept so that
          // the next folder is sorted the same way.
          m_sortKey = PageTemplateSortKey(m_sortKey, reinterpret_cast<NMLISTVIEW *>(lParam)->iSubItem);
          Sort();
          return TRUE;
        }
        case LVN_BEGINLABELEDITA:
          // A nonzero result refuses the edit, so names can be changed only in folders without
          // flags. A dialog hands its answer back through DWLP_MSGRESULT.
          result = GetCurrentFlags() != 0;
          SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
          return TRUE;
        case LVN_ENDLABELEDITA:
          EndLabelEdit(*reinterpret_cast<NMLVDISPINFOA *>(lParam));
          // Zero keeps the control from storing the typed text itself; the row goes on asking
          // OnDispInfo.
          result = 0;
          return TRUE;
        case LVN_BEGINDRAG: BeginDrag(); return TRUE;
        case NM_DBLCLK: {
          const int i = reinterpret_cast<NMITEMACTIVATE *>(lParam)->iItem;
          auto *item = i >= 0 ? reinterpret_cast<const PAGETEMPLATEITEM *>(m_list.GetItemParam(i)) : nullptr;
          // The settings dialog is posted so that it opens after this notification has returned. A
          // double click on empty space has index -1 and does nothing.
          if (item && item->isTemplate) PostMessageA(m_hWnd, WM_COMMAND, CMD_SETTINGS, 0);
          else if (item) OpenFolderEntry(i);
          return TRUE;
        }
        case NM_RCLICK: {
          POINT p{};
          ::GetCursorPos(&p);
          ShowMenu(p);
          return TRUE;
        }
        default: break;
      }
      break;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == m_hWnd) {
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        SetCursor(LoadCursorA(nullptr, OnSplitter(p) ? IDC_SIZEWE : IDC_ARROW));
        result = TRUE;
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: under capture the cursor can lie left of the window, where 0xFFF6
      // means -10 and not 65526.
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (OnSplitter(p)) {
        m_splitting = 1;
        m_splitX = p.x;
        SetCapture(m_hWnd);
        return TRUE;
      }
      break;
    }
    case WM_MOUSEMOVE: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (m_splitting) {
        // The reference moves only with an accepted step. If 200 is the last good position and 150
        // is refused, a later 190 moves the splitter by -10, so it stays with the cursor.
        if (MoveSplitter(p.x - m_splitX)) m_splitX = p.x;
        return TRUE;
      }
      if (!m_dragged.empty()) {
        POINT s = p;
        ::ClientToScreen(m_hWnd, &s);
        DragTo(s);
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONUP:
      if (m_splitting) {
        m_splitting = 0;
        ReleaseCapture();
        return TRUE;
      }
      if (!m_dragged.empty()) {
        POINT s{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &s);
        // The target is worked out once more at the release point, as EndDrag uses the one stored
        // last.
        DragTo(s);
        EndDrag(1);
        return TRUE;
      }
      break;
    case WM_CAPTURECHANGED:
      m_splitting = 0;
      // Another window taking the capture cancels a running drag without dropping anything.
      if (!m_dragged.empty() && reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag(0);
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) LayoutChildren(LOWORD(lParam), HIWORD(lParam));
      break;
    default: break;
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
