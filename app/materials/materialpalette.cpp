/*
 * Runs the material palette: a folder tree, a path box, a view of the chosen folder and a preview,
 * with buttons that dispatch application commands. The tree's selection leads: while it changes,
 * the view is asked to show the folder and can refuse; once it has changed, the node's children
 * and the path box are brought up to date. The path box and folders opened in the view act by
 * selecting a tree node. Tree and path box own the items whose raw pointers their native controls
 * carry, and free them when the controls report a deletion.
 */
#include "app/materials/materialpalette.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "app/controls/dropdownbox.h"
#include "app/controls/menu.h"
#include "app/controls/resourceid.h"
#include "app/controls/shareduiresources.h"
#include "app/controls/staticctrl.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialinstaller.h"
#include "app/materials/materialsearch.h"
#include "app/shell/appmenumap.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucmbstring.h"
#include "common/string/ucstring.h"
#include "platform/win/winshell.h"

namespace {

constexpr int kEventChanged = 18, kEventFolders = 21;
// The place over the fifth store keeps its children in the order they come.
constexpr int kFifthStorePlace = 9;
constexpr int kDeleteImage = 2, kMenuImage = 6;

// The buttons that stand for material commands.
struct ButtonCommand {
  int control, command;
};
constexpr ButtonCommand kButtonCommands[] = {
    {CMaterialPalette::kPasteButton, 41000}, {CMaterialPalette::kNewTone, 41013}, {CMaterialPalette::kNewFolder, 41014},
    {CMaterialPalette::kImport, 41016},      {CMaterialPalette::kDelete, 41008},  {CMaterialPalette::kSettings, 41006},
    {CMaterialPalette::kFavorite, 41005},    {CMaterialPalette::kOpen, 41011}};

// Read once, at the first call of metrics(), so the layout and the hit tests work with the same
// bar sizes for the life of the process.
struct Metrics {
  int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  int barHeight = GetSystemMetrics(SM_CYHSCROLL);
};
const Metrics &metrics() {
  static const Metrics m;
  return m;
}

// The product is formed in 64 bits so that it cannot overflow, and half the divisor is added to
// round: 333 * 50 / 100 is 166.5 and gives 167. A divisor of 0 gives 0.
int MulDivRound(int a, int b, int c) { return c ? static_cast<int>((static_cast<int64_t>(a) * b + c / 2) / c) : 0; }

BUTTONRESINFO SharedImage(int index) {
  BUTTONRESINFO d;
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  d.flags = BBR_SHARED;
  d.shared = shared ? shared->GetButtonImage(index) : nullptr;
  return d;
}

BUTTONRESINFO OwnImage(int id) {
  BUTTONRESINFO d;
  d.flags = BBR_NORMAL | BBR_ICON;
  d.normal = CResourceID(id, 1);
  return d;
}

}  // namespace

// ---------------------------------------------------------------- tree

CWMaterialTreeView::~CWMaterialTreeView() { ReleaseItems(); }

// Null for a null node and also for a node whose parameter ClearParams has emptied, so callers
// test the result even when they hold a valid node.
CBrowseItem *CWMaterialTreeView::GetItemOf(HTREEITEM node) const {
  return node ? reinterpret_cast<CBrowseItem *>(GetItemParam(node)) : nullptr;
}

// Starts over: deleting TVI_ROOT makes the control report its nodes one by one, and the palette
// passes each report to OnDeleteNode, which frees the item. Selecting the first node at the end
// sends the selection notifications, so the view and the path box are filled from here too.
void CWMaterialTreeView::Fill() {
  if (!m_hWnd) return;
  ::SendMessageA(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  HTREEITEM last = TVI_LAST;
  for (int kind : {VIRTUAL_TONE_ROOT, VIRTUAL_MATERIAL_ROOT}) {
    auto *root = new CBrowseItem;
    root->SetVirtual(kind);
    last = InsertItem(root, TVI_ROOT, TVI_LAST);
  }
  // The user's own materials (page backups, dropped layers) are a store of their own, made when
  // missing as the tone root makes the user's tone folder, so that layers have a place to go.
  const MaterialFolders f = GetMaterialFolders();
  if (!f.userMaterial.IsEmpty()) EnsureMaterialFolder(f.userMaterial);
  if (!f.userMaterial.IsEmpty() && f.userMaterial.IsFolder()) InsertItem(new CBrowseItem(f.userMaterial), TVI_ROOT, TVI_LAST);
  (void)last;
  if (HTREEITEM first = GetChildItem(nullptr)) {
    Expand(first, TVE_EXPAND);
    SelectNode(first);
  }
}

// Takes over item whatever happens: it is deleted when it is not to be shown or when the control
// refuses the node, and otherwise lives in m_items as long as its node. The answer is the new
// node, or after unchanged when nothing was added, and AddChildren relies on that to tell the two
// apart.
HTREEITEM CWMaterialTreeView::InsertItem(CBrowseItem *item, HTREEITEM parent, HTREEITEM after) {
  CBrowseItem *parentItem = parent && parent != TVI_ROOT ? GetItemOf(parent) : nullptr;
  bool shown = item->IsVirtual() || (item->IsFolder() && !item->IsMaterial());
  if (shown && !item->IsVirtual()) {
    const MaterialFolders f = GetMaterialFolders();
    // These two folders are held back wherever they turn up, and below virtual kinds 3 and 4 no
    // real folder gets a node; such folders are reached through the view.
    if (item->GetPath() == f.systemData || item->GetPath() == f.userDataRoot) shown = false;
    if (parentItem && (parentItem->GetVirtualKind() == 3 || parentItem->GetVirtualKind() == 4)) shown = false;
  }
  if (!shown) {
    delete item;
    return after;
  }
  const UCString name = item->GetDisplayName();
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char *>(name.GetStr());
  insert.item.lParam = reinterpret_cast<LPARAM>(item);
  insert.item.iImage = item->IsVirtual() ? 0 : item->GetSystemIconIndex(BROWSEITEM_DRAW_ICON);
  insert.item.iSelectedImage =
      item->IsVirtual() ? 0 : item->GetSystemIconIndex(BROWSEITEM_DRAW_ICON | BROWSEITEM_DRAW_OPEN_ICON);
  // The expand button has to appear before the children exist, as they are only read when the node
  // is opened. Kinds 1 and 2 always get it; the other places start without one, and AddChildren
  // sets it when it has added something.
  insert.item.cChildren = item->IsVirtual() ? (item->GetVirtualKind() <= 2 ? 1 : 0) : (item->HasSubFolders() ? 1 : 0);
  m_items.insert(item);
  auto *node = reinterpret_cast<HTREEITEM>(::SendMessageA(m_hWnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  if (!node) {
    m_items.erase(item);
    delete item;
  }
  return node ? node : after;
}

// Paths decide when both sides have one. Otherwise only two places of the same kind match, so a
// folder never equals a place that has no path.
bool CWMaterialTreeView::SameNode(CBrowseItem &a, CBrowseItem &b) {
  if (!a.GetPath().IsEmpty() && !b.GetPath().IsEmpty()) return a.GetPath() == b.GetPath();
  return a.IsVirtual() && b.IsVirtual() && a.GetVirtualKind() == b.GetVirtualKind();
}

// Looks at start, the siblings after it and their children, and with recursive at everything below
// those. It sees only nodes already in the tree and expands nothing, so a caller must fill the
// branch first.
HTREEITEM CWMaterialTreeView::FindChildItem(const CBrowseItem &wanted, HTREEITEM start, int recursive) const {
  CBrowseItem item(wanted);
  for (HTREEITEM node = start; node; node = GetNextSiblingItem(node)) {
    if (CBrowseItem *n = GetItemOf(node); n && SameNode(*n, item)) return node;
    for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child)) {
      if (CBrowseItem *c = GetItemOf(child); c && SameNode(*c, item)) return child;
      if (recursive)
        if (HTREEITEM found = FindChildItem(wanted, GetChildItem(child), 1)) return found;
    }
  }
  return nullptr;
}

namespace {

// A node without an item sorts after those that have one, and two such nodes count as equal.
int CompareNodes(LPARAM a, LPARAM b, LPARAM) {
  auto *left = reinterpret_cast<CBrowseItem *>(a);
  auto *right = reinterpret_cast<CBrowseItem *>(b);
  if (!left || !right) return left ? -1 : right ? 1 : 0;
  return left->Compare(*right);
}

}  // namespace

// Merges the folder's present content into the node: a child that already has a node is dropped,
// so existing nodes keep their selection and expansion. Answers 1 only when something was added.
// Children that have vanished are not looked for here; RefreshChildren removes them.
int CWMaterialTreeView::AddChildren(HTREEITEM node) {
  CBrowseItem *item = GetItemOf(node);
  if (!item) return 0;
  int added = 0;
  HTREEITEM after = TVI_FIRST;
  for (CBrowseItem *child = item->FindFirstChild(); child; child = item->FindNextChild()) {
    bool known = false;
    for (HTREEITEM c = GetChildItem(node); c && !known; c = GetNextSiblingItem(c))
      if (CBrowseItem *ci = GetItemOf(c)) known = SameNode(*ci, *child);
    if (known) {
      delete child;
      continue;
    }
    // While after is still TVI_FIRST nothing has been inserted, and the first new child goes
    // behind the existing ones through TVI_LAST. If InsertItem refuses the child it hands back the
    // position it was given, which is after or TVI_LAST, and the test below then leaves the count
    // alone.
    HTREEITEM made = InsertItem(child, node, after == TVI_FIRST ? TVI_LAST : after);
    if (made != after && made != TVI_LAST) {
      after = made;
      ++added;
    }
  }
  if (!added) return 0;
  SetChildCount(node, GetChildItem(node) ? 1 : 0);
  if (item->GetVirtualKind() != kFifthStorePlace) {
    TVSORTCB sort{node, CompareNodes, 0};
    ::SendMessageA(m_hWnd, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  }
  return 1;
}

// Adds before it removes, so the old tone folder that AddChildren may just have inserted is taken
// out again in the same call unless showOldFolder is set. Only direct children are handled; deeper
// levels keep what they have.
void CWMaterialTreeView::RefreshChildren(HTREEITEM node, int showOldFolder) {
  if (!node) return;
  AddChildren(node);
  const MaterialFolders f = GetMaterialFolders();
  for (HTREEITEM child = GetChildItem(node); child;) {
    // Fetched before the deletion, because a deleted node can no longer be asked for its sibling.
    HTREEITEM next = GetNextSiblingItem(child);
    CBrowseItem *item = GetItemOf(child);
    const bool gone = item && !item->IsVirtual() && !item->Exists();
    const bool oldFolder = item && !showOldFolder && !f.oldTone.IsEmpty() && item->GetPath() == f.oldTone;
    if (gone || oldFolder) DeleteItem(child);
    child = next;
  }
}

// Walks from start down to the wanted item, opening and refreshing only branches that may hold it,
// since deeper nodes do not exist until their parent is filled. A null start means the roots.
// Answers 1 once a node was selected; 0 can still leave branches expanded.
int CWMaterialTreeView::SelectItem(const CBrowseItem &wanted, HTREEITEM start) {
  CBrowseItem item(wanted);
  if (!start) start = GetChildItem(nullptr);
  for (HTREEITEM node = start; node; node = GetNextSiblingItem(node)) {
    CBrowseItem *n = GetItemOf(node);
    if (!n) continue;
    bool descend = false;
    if (!n->IsVirtual() && !item.IsVirtual() && n->IsFolder() && item.IsFolder()) {
      if (n->GetPath() == item.GetPath()) return SelectNode(node) ? 1 : 0;
      UCString full, mine;
      item.GetPath().GetFullPath(full);
      n->GetPath().GetFullPath(mine);
      // Only a hint for descending: with "/a/bc" wanted, the node "/a/b" qualifies too. The search
      // below it then finds nothing and the loop goes on to the next sibling.
      descend = strstr(full.GetStr(), mine.GetStr()) != nullptr;
    } else if (n->IsVirtual() && item.IsVirtual() && n->GetVirtualKind() == item.GetVirtualKind()) {
      return SelectNode(node) ? 1 : 0;
    } else {
      // Sends the search to the right root. Places 3, 5 and 7 and stores 1 and 2 lie below kind 1;
      // places 4, 6 and 8 and store 3 lie below kind 2. For place 6, the root of kind 1 is passed
      // over and the one of kind 2 is opened.
      const int nk = n->GetVirtualKind(), ik = item.GetVirtualKind();
      const int store = item.IsVirtual() ? 0 : item.GetStoreKind();
      descend = (nk == 1 && (ik == 3 || ik == 5 || ik == 7 || store == 1 || store == 2)) ||
                (nk == 2 && (ik == 4 || ik == 6 || ik == 8 || store == 3));
    }
    if (!descend) continue;
    Expand(node, TVE_EXPAND);
    RefreshChildren(node, 0);
    if (HTREEITEM child = GetChildItem(node); child && SelectItem(wanted, child)) return 1;
  }
  return 0;
}

void CWMaterialTreeView::OnDeleteNode(HTREEITEM, LPARAM data) {
  auto *item = reinterpret_cast<CBrowseItem *>(data);
  // The pointer is freed only while m_items still lists it, so a report that arrives after
  // ReleaseItems frees nothing a second time.
  if (m_items.erase(item)) delete item;
}

// Children are read at the first expansion only; the control remembers that in TVIS_EXPANDEDONCE.
// Later changes come in through RefreshChildren.
void CWMaterialTreeView::OnExpanding(HTREEITEM node) {
  TVITEMA tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = node;
  tv.stateMask = TVIS_EXPANDEDONCE;
  if (GetItem(tv) && (tv.state & TVIS_EXPANDEDONCE)) return;
  AddChildren(node);
}

RECT CWMaterialTreeView::GetPlaceIconRect(HTREEITEM node) const {
  RECT text{};
  CBrowseItem *item = GetItemOf(node);
  if (!item || !item->IsVirtual() || !m_hWnd) return text;
  // TVM_GETITEMRECT expects the node's handle in the first bytes of the rectangle it fills, and
  // the 1 asks for the label alone. With the label at 100 and an icon 16 wide, the picture takes
  // 81 to 97.
  std::memcpy(&text, &node, sizeof node);
  if (!::SendMessageA(m_hWnd, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&text))) return RECT{};
  const int width = GetSystemMetrics(SM_CXSMICON);
  return RECT{text.left - 3 - width, text.top, text.left - 3, text.bottom};
}

// Gives the right edge of the widest label in the first levels, counted from the tree's unscrolled
// left edge, so that the split can be fitted to it. With levels 2 it measures the roots and the
// children of expanded roots; collapsed branches do not count.
int CWMaterialTreeView::LabelsRight(int levels) const {
  if (!m_hWnd) return 0;
  SCROLLINFO scrolled{sizeof scrolled, SIF_POS, 0, 0, 0, 0, 0};
  if (!::GetScrollInfo(m_hWnd, SB_HORZ, &scrolled)) scrolled.nPos = 0;
  HDC dc = ::GetDC(m_hWnd);
  // The text must be measured in the tree's own font; a fresh DC would measure in its default one.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  int right = 0;
  std::vector<std::pair<HTREEITEM, int>> nodes;
  for (HTREEITEM n = GetChildItem(nullptr); n; n = GetNextSiblingItem(n)) nodes.emplace_back(n, 0);
  while (!nodes.empty()) {
    const auto [node, level] = nodes.back();
    nodes.pop_back();
    char text[MAX_PATH] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_STATE;
    tv.hItem = node;
    tv.stateMask = TVIS_EXPANDED;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    RECT label{};
    std::memcpy(&label, &node, sizeof node);
    SIZE extent{};
    // The control reports label positions as scrolled, so the scroll position is added back: a
    // label at 20, scrolled by 30, with text 90 wide ends at 20 + 30 + 90 + 4 = 144.
    if (GetItem(tv) && ::SendMessageA(m_hWnd, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)) &&
        ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent))
      right = std::max(right, static_cast<int>(label.left + scrolled.nPos + extent.cx + 4));
    if ((tv.state & TVIS_EXPANDED) && level + 1 < levels)
      for (HTREEITEM c = GetChildItem(node); c; c = GetNextSiblingItem(c)) nodes.emplace_back(c, level + 1);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return right;
}

// Asks for the per-item stage first, as the control does not send it otherwise. Places have no
// picture in the system image list and were inserted with index 0, so their own picture is painted
// here and TVCDRF_NOIMAGES keeps the control from drawing the one at that index.
LRESULT CWMaterialTreeView::OnCustomDraw(NMTVCUSTOMDRAW &draw) {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  auto *node = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
  CBrowseItem *item = GetItemOf(node);
  if (!item || !item->IsVirtual()) return CDRF_DODEFAULT;
  const RECT icon = GetPlaceIconRect(node);
  if (!IsRectEmpty(&icon)) {
    HBRUSH back = CreateSolidBrush(GetBkColor(draw.nmcd.hdc));
    FillRect(draw.nmcd.hdc, &icon, back);
    DeleteObject(back);
    item->Draw(draw.nmcd.hdc, icon, BROWSEITEM_DRAW_ICON);
  }
  return TVCDRF_NOIMAGES;
}

BOOL CWMaterialTreeView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD mapId) {
  // Done while the window still exists, before the base class sees the message, because
  // ClearParams has to send messages to the nodes.
  if (mapId == 0 && msg == WM_DESTROY) ReleaseItems();
  return UCWTreeViewCtrl::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void CWMaterialTreeView::ReleaseItems() {
  // Nodes that outlive this keep no item to be reached through.
  if (m_hWnd && ::IsWindow(m_hWnd)) ClearParams(GetChildItem(nullptr));
  for (CBrowseItem *item : m_items) delete item;
  // The destructor comes here again after WM_DESTROY; the empty set leaves it nothing to free.
  m_items.clear();
}

void CWMaterialTreeView::ClearParams(HTREEITEM first) {
  for (HTREEITEM node = first; node; node = GetNextSiblingItem(node)) {
    ClearParams(GetChildItem(node));
    TVITEMA cleared{};
    cleared.mask = TVIF_PARAM;
    cleared.hItem = node;
    SetItem(cleared);
  }
}

// Decides what may be dropped where. Favourites take an item of their own sort from any store. A
// move needs both ends in the same user store, a tone folder as the target of a tone, and a target
// path of at most kMaxTargetPath. Null means that the drop is refused.
HTREEITEM CWMaterialTreeView::DropTargetAt(UCPoint screen, CBrowseItem *dragged) {
  if (!dragged || !m_hWnd) return nullptr;
  POINT client{screen.x, screen.y};
  ::ScreenToClient(m_hWnd, &client);
  TVHITTESTINFO hit{client, 0, nullptr};
  ::SendMessageA(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  CBrowseItem *node = GetItemOf(hit.hItem);
  if (!node) return nullptr;
  const int place = node->GetVirtualKind();
  const int store = node->IsVirtual() ? 0 : node->GetStoreKind();
  const int draggedStore = dragged->GetStoreKind();
  UCString full;
  node->GetPath().GetFullPath(full);
  const bool shortPath = !node->GetPath().IsEmpty() && full.GetLength() <= CMaterialView::kMaxTargetPath;
  if (dragged->IsTone()) {
    if (place == VIRTUAL_TONE_FAVORITES) return hit.hItem;
    if (node->IsToneFolder() && store == STOREKIND_USER_TONE && draggedStore == STOREKIND_USER_TONE && shortPath)
      return hit.hItem;
  } else if (dragged->IsMaterial()) {
    if (place == VIRTUAL_MATERIAL_FAVORITES) return hit.hItem;
    if (store == STOREKIND_USER_MATERIAL && draggedStore == STOREKIND_USER_MATERIAL && shortPath) return hit.hItem;
  }
  return nullptr;
}

// The marked node is also the target that Drop uses, so the mark and the target cannot differ. An
// unchanged node returns early and spares the control a message for each mouse move.
void CWMaterialTreeView::SetDropHighlight(HTREEITEM node) {
  if (node == m_dropHighlight) return;
  m_dropHighlight = node;
  ::SendMessageA(m_hWnd, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node));
}

int CWMaterialTreeView::DragOver(int kind, int phase, UCPoint point, void *, void *source) {
  if (kind != 1) return 0;
  // The cast holds only for drags of kind 1, so other kinds must have been turned away before it.
  auto *view = static_cast<CMaterialView *>(source);
  if (phase == kLeave) {
    SetDropHighlight(nullptr);
    return 1;
  }
  HTREEITEM target = view ? DropTargetAt(point, view->GetDraggedItem()) : nullptr;
  SetDropHighlight(target);
  static HCURSOR dropCursor = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  SetCursor(target ? (dropCursor ? dropCursor : LoadCursorA(nullptr, IDC_ARROW)) : LoadCursorA(nullptr, IDC_NO));
  return 1;
}

int CWMaterialTreeView::Drop(int kind, UCPoint, void *, void *source) {
  if (kind != 1) return 0;
  auto *view = static_cast<CMaterialView *>(source);
  // Uses the node that the last DragOver marked and not the point given, so the rules of
  // DropTargetAt have already been applied. With no node marked, nothing is added or moved.
  CBrowseItem *node = GetItemOf(m_dropHighlight);
  if (view && node) {
    const int place = node->GetVirtualKind();
    const int store = node->IsVirtual() ? 0 : node->GetStoreKind();
    if (place == VIRTUAL_TONE_FAVORITES || place == VIRTUAL_MATERIAL_FAVORITES)
      view->AddSelectedToFavourites(place == VIRTUAL_TONE_FAVORITES ? ITEMLINK_TONE_FAVORITE : ITEMLINK_MATERIAL_FAVORITE, 0);
    else if (node->IsFolder() && (store == STOREKIND_USER_TONE || store == STOREKIND_USER_MATERIAL))
      view->MoveSelectedTo(node->GetPath(), 0);
  }
  SetDropHighlight(nullptr);
  return 1;
}

// ---------------------------------------------------------------- path box

CWPathComboBox::~CWPathComboBox() {
  if (m_ownsImages && m_images) ImageList_Destroy(m_images);
}

void CWPathComboBox::OnAttach() {
  BuildImageList();
  SetImageList(m_images);
}

void CWPathComboBox::BuildImageList() {
  if (m_images) return;
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  m_images = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, 11, 1);
  if (!m_images) return;
  m_ownsImages = 1;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const RECT cell{0, 0, cx, cy};
  // Each picture on white, white standing for the clear parts.
  auto add = [&](const std::function<void()> &draw) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw();
    // The bitmap has to leave the DC before the image list can read it. The list makes its own
    // copy, so the bitmap can be deleted afterwards.
    SelectObject(dc, old);
    ImageList_AddMasked(m_images, bitmap, RGB(255, 255, 255));
    DeleteObject(bitmap);
  };
  // The order fixes the indices that GetIconIndex hands out: place 3 is drawn second and gets 1,
  // place 2 is drawn fifth and gets 4. A change here needs the same change in that table.
  for (int place : {1, 3, 5, 7, 2, 4, 6, 8, 9}) {
    add([&] {
      CBrowseItem item;
      item.SetVirtual(place);
      item.Draw(dc, cell, BROWSEITEM_DRAW_CENTRE | BROWSEITEM_DRAW_ICON);
    });
  }
  // The home folder stands for the system's folder and "/" for the drive root.
  UCFilePath home;
  home.SetDefaultPath();
  UCString homeText;
  home.GetFullPath(homeText);
  for (const char *path : {static_cast<const char *>(homeText.GetStr()), "/"}) {
    if (!PathFileExistsA(path)) continue;
    add([&] {
      SHFILEINFOA info{};
      const auto list = reinterpret_cast<HIMAGELIST>(
          SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
      if (list) ImageList_Draw(list, info.iIcon, dc, 0, 0, ILD_TRANSPARENT);
    });
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

int CWPathComboBox::GetIconIndex(CBrowseItem &item) const {
  // Indexed by place; the -1 fills the unused slot 0. Real folders follow the nine places, with 9
  // for an ordinary folder and 10 for the root.
  static constexpr int kPlaceIcons[] = {-1, 0, 4, 1, 5, 2, 6, 3, 7, 8};
  const int place = item.GetVirtualKind();
  if (place >= 1 && place <= 9) return kPlaceIcons[place];
  return item.GetPath().IsRoot() ? 10 : 9;
}

// As soon as one side is a place the kinds alone decide. A real folder has kind 0, so it never
// matches a place, even one with the same path.
bool CWPathComboBox::IsSameItem(CBrowseItem &a, CBrowseItem &b) {
  if (a.GetVirtualKind() != 0 || b.GetVirtualKind() != 0) return a.GetVirtualKind() == b.GetVirtualKind();
  return a.IsFolder() && b.IsFolder() && a.GetPath() == b.GetPath();
}

// Keeps a copy as a pattern for a top-level entry. It shows up only at the next SetPath, which
// builds the list from these patterns.
int CWPathComboBox::AddItem(const CBrowseItem &item) {
  m_roots.push_back(std::make_unique<CBrowseItem>(item));
  return static_cast<int>(m_roots.size());
}

// The control carries raw pointers and m_entries owns them, so erasing the entry frees the item. A
// pointer that is not found is left alone.
void CWPathComboBox::OnDeleteItem(LPARAM data) {
  auto *item = reinterpret_cast<CBrowseItem *>(data);
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.get() == item; });
  if (it != m_entries.end()) m_entries.erase(it);
}

void CWPathComboBox::ResetEntries() {
  if (m_hWnd) ::SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0);
  // Entries whose deletion went unheard go here.
  m_entries.clear();
}

// Owns item from the first line on. If the control refuses the entry the item is freed at once, so
// after a negative answer the caller must not touch the pointer again.
int CWPathComboBox::AddEntry(CBrowseItem *item, int indent) {
  m_entries.emplace_back(item);
  if (!m_hWnd) return static_cast<int>(m_entries.size()) - 1;
  char text[256] = {};
  ucMbsNbCpy(text, item->GetDisplayName().GetStr(), sizeof text - 1);
  const int at = InsertItem(-1, text, GetIconIndex(*item), indent, reinterpret_cast<LPARAM>(item));
  if (at < 0) m_entries.pop_back();
  return at;
}

// Rebuilds the whole list: each root, its children one step in, and below the child that contains
// current the chain of folders leading to it. The old entries are freed first, so current must not
// be one of them; the palette passes an item owned by the tree. If nothing matches, no entry is
// selected.
void CWPathComboBox::SetPath(CBrowseItem *current) {
  ResetEntries();
  int select = -1;
  auto same = [&](CBrowseItem &a) { return current && IsSameItem(a, *current); };
  auto within = [&](CBrowseItem &folder) {
    return folder.IsFolder() && folder.GetPath().IsChildFolder(current->GetPath());
  };
  for (auto &root : m_roots) {
    auto *copy = new CBrowseItem(*root);
    if (int at = AddEntry(copy, 0); at >= 0 && same(*copy)) select = at;
    CBrowseItem walker(*root);
    for (CBrowseItem *child = walker.FindFirstChild(); child; child = walker.FindNextChild()) {
      const int at = AddEntry(child, 1);
      if (at < 0) continue;
      if (same(*child)) select = at;
      // The test for null has to come first, as within() reads current. Places have no chain
      // either: they can only match a root or a child directly.
      if (!current || current->IsVirtual() || !current->IsFolder() || child->IsVirtual() || !within(*child)) continue;
      // The chain of folders below the child down to the shown one.
      CBrowseItem below(*child);
      // With the child "/m" and "/m/a/b" shown, the first round adds "/m/a" at indent 2 and the
      // second "/m/a/b" at indent 3, where the loop ends.
      int indent = 2, found = -1;
      while (!(below.GetPath() == current->GetPath())) {
        CBrowseItem *next = nullptr;
        // Each item the walk hands out belongs to this loop: the first that contains the shown
        // folder is kept and the others are deleted.
        for (CBrowseItem *c = below.FindFirstChild(); c; c = below.FindNextChild()) {
          if (!next && within(*c))
            next = c;
          else
            delete c;
        }
        // The folder may have vanished from disk in the meantime; without this the loop would
        // never reach it and never end.
        if (!next) break;
        // Copied before AddEntry, which takes next over and frees it when the entry cannot be
        // made.
        const CBrowseItem step(*next);
        const int made = AddEntry(next, indent++);
        if (made < 0) break;
        if (step.GetPath() == current->GetPath()) found = made;
        below = step;
      }
      if (select < 0) select = found;
    }
  }
  if (select >= 0 && m_hWnd) SetCurSel(select);
}

CBrowseItem *CWPathComboBox::GetSelectedItem() const {
  if (!m_hWnd) return nullptr;
  const int at = GetCurSel();
  return at >= 0 ? reinterpret_cast<CBrowseItem *>(GetItemData(at)) : nullptr;
}

// The parent is the nearest earlier entry with a smaller indent. With indents 0, 1, 2, 1 and the
// last one selected, the search passes the 2 and the 1 and answers the first entry. The first
// entry, or no selection, gives null.
CBrowseItem *CWPathComboBox::GetParentItem() const {
  if (!m_hWnd) return nullptr;
  auto indentOf = [&](int index) {
    COMBOBOXEXITEMA entry{};
    entry.mask = CBEIF_INDENT;
    entry.iItem = index;
    return ::SendMessageA(m_hWnd, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) ? entry.iIndent : -1;
  };
  const int at = GetCurSel();
  if (at <= 0) return nullptr;
  const int indent = indentOf(at);
  for (int i = at - 1; i >= 0; --i)
    if (indentOf(i) < indent) return reinterpret_cast<CBrowseItem *>(GetItemData(i));
  return nullptr;
}

// ---------------------------------------------------------------- palette

CMaterialPalette::CMaterialPalette()
    : CPaletteWindow(PALETTE_MATERIAL, "MaterialPalette"), m_search(std::make_unique<CSearchMaterialThread>()) {
  LoadMaterialSettings();
  if (CBaseApp *app = GetApp()) {
    app->AddCommandHandler(this);
    app->AddIdleHandler(this);
  }
}

CMaterialPalette::~CMaterialPalette() {
  // The handlers are withdrawn before the view and the preview go, so no idle or command call can
  // reach a palette that is half taken apart.
  if (CBaseApp *app = GetApp()) {
    app->RemoveCommandHandler(this);
    app->RemoveIdleHandler(this);
  }
  m_view.reset();
  m_preview.reset();
}

void CMaterialPalette::LoadMaterialSettings() {
  UCRegKey key;
  m_linkPaths.clear();
  if (OpenSettingsKey(key, UCRegKey::kRead)) {
    int32_t count = 0;
    key.GetValue(count, "LinkPathCount");
    for (int i = 1; i <= count; ++i) {
      UCString label;
      label.Format("LinkPath%d", i);
      UCFilePath path;
      // A folder that no longer exists is left out of the list, and the next save writes the
      // shortened list with new numbers.
      if (key.GetValue(path, label.GetStr()) && !path.IsEmpty() && path.IsExistence()) m_linkPaths.push_back(path);
    }
    key.GetValue(m_previewScale, "PreviewScale");
    key.GetValue(m_viewMode, "ViewMode");
    key.GetValue(m_showTree, "ShowTreeView");
    key.GetValue(m_showPreview, "ShowPreview");
    key.GetValue(m_separateHorz, "SeparateHorz");
    // A split the person never set is fitted to the tree's labels at the first layout.
    m_fitTree = key.GetValue(m_separateVert, "SeparateVert") ? 0 : 1;
    key.GetValue(m_showV3Folder, "ShowV3Folder");
    // A value outside 20 to 80 falls back to the middle: 90 becomes 50 and not 80. Dragging the
    // bar clamps to the nearer end instead.
    if (m_separateHorz > 80 || m_separateHorz < 20) m_separateHorz = 50;
  }
  // When no stored folder is left, the user's pictures folder takes their place, provided the
  // system names one.
  if (m_linkPaths.empty()) {
    char pictures[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, 0, pictures) == 0 && pictures[0])
      m_linkPaths.emplace_back(pictures);
  }
}

void CMaterialPalette::SaveMaterialSettings() {
  UCRegKey key;
  if (!OpenSettingsKey(key, UCRegKey::kWrite)) return;
  key.SetValue(static_cast<int32_t>(m_linkPaths.size()), "LinkPathCount");
  for (size_t i = 0; i < m_linkPaths.size(); ++i) {
    UCString label;
    label.Format("LinkPath%d", static_cast<int>(i + 1));
    key.SetValue(m_linkPaths[i], label.GetStr());
  }
  // The live windows know the current scale and mode, so they are read back before anything is
  // written. This needs both objects to exist still, which is why OnDestroy saves first.
  if (m_preview) m_previewScale = m_preview->GetScale();
  if (m_view) m_viewMode = m_view->GetViewMode();
  key.SetValue(m_previewScale, "PreviewScale");
  key.SetValue(m_viewMode, "ViewMode");
  key.SetValue(m_showTree, "ShowTreeView");
  key.SetValue(m_showPreview, "ShowPreview");
  key.SetValue(m_separateHorz, "SeparateHorz");
  key.SetValue(m_separateVert, "SeparateVert");
  key.SetValue(m_showV3Folder, "ShowV3Folder");
}

// The box lists the modes in the order 2, 0, 1, 3, and BoxIndexOfMode searches the same table for
// the way back: mode 0 is at index 1. An unknown index gives mode 2 and an unknown mode gives
// index 0, which is again mode 2.
int CMaterialPalette::ModeOfBoxIndex(int index) {
  static const int modes[4] = {2, 0, 1, 3};
  return index >= 0 && index < 4 ? modes[index] : 2;
}

int CMaterialPalette::BoxIndexOfMode(int mode) {
  for (int i = 0; i < 4; ++i)
    if (ModeOfBoxIndex(i) == mode) return i;
  return 0;
}

// Works from the client size, the two splits and the show flags without touching a window, so
// placing the parts and hit testing the bars share one set of rectangles. With neither tree nor
// preview shown, both bars stay empty and can never be hit, and the view starts at 2.
CMaterialPalette::Layout CMaterialPalette::ComputeLayout(int R, int B) const {
  Layout l{};
  const int W = metrics().barWidth;
  const bool left = m_showTree || m_showPreview;
  if (left) l.vertBar = RECT{m_separateVert - 2, 22, m_separateVert + 2, B - W};
  if (m_showPreview) {
    // The split is a percentage of the height below the button row: with B 422 and a split of 50,
    // t is 200 and the bar lies from 220 to 224.
    const int t = MulDivRound(B - 22, m_separateHorz, 100);
    l.horzBar = RECT{0, 20 + t, l.vertBar.left, 24 + t};
  }
  if (m_showTree) l.tree = RECT{0, 22, l.vertBar.left, m_showPreview ? l.horzBar.top : B};
  if (m_showPreview) l.preview = RECT{0, m_showTree ? l.horzBar.bottom : 22, l.vertBar.left, B};
  l.x0 = left ? l.vertBar.right : 2;
  // The 44 leaves room for the two buttons that ApplyLayout puts at 2 and 24 past the box; each is
  // 20 wide, so the second ends at R - W.
  l.path = RECT{l.x0, 26, R - W - 44, 44};
  l.view = RECT{l.x0, 50, R, B - W};
  l.info = RECT{l.x0, l.view.bottom + 2, l.view.right, B};
  return l;
}

void CMaterialPalette::ApplyLayout() {
  if (!m_hWnd) return;
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  // Comes before ComputeLayout, which reads the split. Once the person has dragged the bar,
  // m_fitTree is 0 and the split stays as it was set.
  if (m_fitTree && m_showTree && m_treeWindow) m_separateVert = FittedSplit(c.right);
  const Layout l = ComputeLayout(c.right, c.bottom);
  auto place = [](HWND w, const RECT &r, int shown) {
    if (!w) return;
    // In a very small window a rectangle can come out inverted, so its width and height are kept
    // from going below 0.
    if (shown) ::MoveWindow(w, r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top), TRUE);
    ::ShowWindow(w, shown ? SW_SHOWNA : SW_HIDE);
  };
  place(m_treeWindow, l.tree, m_showTree);
  if (m_preview && m_preview->IsValid()) place(*m_preview, l.preview, m_showPreview);
  // The window system's combo box sizes its open list itself: the window keeps the closed height.
  if (m_pathWindow) {
    RECT closed{};
    ::GetWindowRect(m_pathWindow, &closed);
    ::MoveWindow(m_pathWindow, l.path.left, l.path.top, std::max<LONG>(0, l.path.right - l.path.left),
                 closed.bottom - closed.top, TRUE);
  }
  if (m_view && m_view->IsValid()) place(*m_view, l.view, 1);
  SetControlRect(kInfo, l.info, 0);
  SetControlRect(kLine, RECT{l.x0, 22, c.right, 24}, 0);
  MoveControl(kUp, l.path.right + 2, 28, 0);
  MoveControl(kOpen, l.path.right + 24, 28, 0);
  if (m_grip)
    ::MoveWindow(m_grip, c.right - metrics().barHeight, c.bottom - metrics().barHeight, metrics().barWidth,
                 metrics().barHeight, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  // The tree's upright bar comes and goes with its new height: the split is fitted again, once.
  if (m_fitTree && m_showTree && m_treeWindow && !m_refitting && FittedSplit(c.right) != m_separateVert) {
    // Bars the nested call from fitting again, so two widths that keep switching the tree's
    // upright bar on and off cannot recurse without end.
    m_refitting = 1;
    ApplyLayout();
    m_refitting = 0;
  }
}

int CMaterialPalette::FittedSplit(int right) const {
  RECT window{}, client{};
  if (!::GetWindowRect(m_treeWindow, &window) || !::GetClientRect(m_treeWindow, &client)) return m_separateVert;
  // The tree's frame: its border and, when shown, its upright bar.
  const int frame = (window.right - window.left) - client.right;
  const int view = 2 * CMaterialView::MetricsOf(2).cellWidth + metrics().barWidth;
  const int wanted = m_tree.LabelsRight(2) + frame + 2;
  // The labels' width is cut so that the view keeps two cells and a bar, and at least 40. With
  // right 400 and view 200 the caps are 198 and 360, so 230 becomes 198. The outer max comes last:
  // in a narrow window kDefaultSplit wins over both caps.
  return std::max(kDefaultSplit, std::min(wanted, std::min(right - view - 2, right - 40)));
}

// Can run more than once: the palette's own controls are deleted and made anew, while the child
// windows are made only when missing and so keep their content and selection.
void CMaterialPalette::ResetControls() {
  DeleteAllControls();
  if (!m_grip) m_grip = CreateScrollBar(RECT{0, 0, metrics().barWidth, metrics().barHeight}, kGrip, 2);
  if (!m_view) {
    m_view = std::make_unique<CMaterialView>();
    m_view->SetWindowID(kView);
    RECT r{0, 0, 200, 200};
    m_view->Create(m_hWnd, &r);
    m_view->SetViewMode(m_viewMode);
    m_view->EnableContextMenu(1);
    ::ShowWindow(*m_view, SW_SHOWNA);
  }
  if (!m_preview) {
    m_preview = std::make_unique<CMaterialImageView>();
    m_preview->SetWindowID(kPreview);
    RECT r{0, 0, 120, 120};
    m_preview->Create(m_hWnd, &r);
    m_preview->SetScale(m_previewScale);
  }
  AddBitmapButton(kPasteButton, 2, 2, 20, 20, 4752, OwnImage(20211), 0);
  AddSeparator(1007, 24, 2, 2, 18, 1);
  AddBitmapButton(kNewTone, 28, 2, 20, 20, 4754, OwnImage(20212), 0);
  AddBitmapButton(kNewFolder, 50, 2, 20, 20, 4755, OwnImage(20213), 0);
  AddBitmapButton(kImport, 72, 2, 20, 20, 4756, OwnImage(20214), 0);
  AddBitmapButton(kDelete, 94, 2, 20, 20, 4757, SharedImage(kDeleteImage), 0);
  AddSeparator(1012, 116, 2, 2, 18, 1);
  AddBitmapButton(kSettings, 120, 2, 20, 20, 4758, OwnImage(20215), 0);
  AddBitmapButton(kFavorite, 142, 2, 20, 20, 4759, OwnImage(20216), 0);
  AddSeparator(1015, 164, 2, 2, 18, 1);
  auto *box = new CDropDownBox(0);
  box->Create(this, kModeBox, RECT{168, 2, 228, 22});
  box->SetBoxStyle(DROPDOWN_NO_ARROWS, 0);
  // These texts must stand in the order of the table in ModeOfBoxIndex, since the box reports only
  // an index.
  for (UINT id : {4720u, 4721u, 4722u, 4723u}) {
    UCString text;
    text.LoadStringA(id);
    box->AddString(text.GetStr());
  }
  box->SetCurSel(BoxIndexOfMode(m_viewMode), 0);
  AddControl(box);
  AddBitmapButton(kTreeToggle, 230, 2, 20, 20, 4760, OwnImage(20217), 1);
  AddBitmapButton(kPreviewToggle, 252, 2, 20, 20, 4761, OwnImage(20218), 1);
  SetControlCheck(kTreeToggle, m_showTree, 0);
  SetControlCheck(kPreviewToggle, m_showPreview, 0);
  AddSeparator(1019, 274, 2, 2, 18, 1);
  AddBitmapButton(kMenuButton, 278, 2, 20, 20, 4100, SharedImage(kMenuImage), 0);
  // The line, the two buttons after it and the info text get stand-by positions; ApplyLayout below
  // moves them to their real ones.
  AddSeparator(kLine, 0, 22, 10, 2, 0);
  AddBitmapButton(kUp, 0, 28, 20, 20, 4750, OwnImage(20219), 0);
  AddBitmapButton(kOpen, 0, 28, 20, 20, 4751, OwnImage(20220), 0);
  AddStatic(kInfo, 0, 0, 10, 10, "");
  if (!m_pathWindow) {
    m_pathWindow = CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0,
                                   100, 200, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kPath)), nullptr,
                                   nullptr);
    m_path.Attach(m_pathWindow);
    CBrowseItem root;
    root.SetVirtual(VIRTUAL_TONE_ROOT);
    m_path.AddItem(root);
    root.SetVirtual(VIRTUAL_MATERIAL_ROOT);
    m_path.AddItem(root);
  }
  // The tree comes last on purpose. Fill selects a node, and the notifications it sets off need
  // m_treeWindow for DefProc to recognise the sender, the view to show the folder and the path box
  // with its roots to show the path.
  if (!m_treeWindow) {
    m_treeWindow = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                   WS_CHILD | static_cast<DWORD>(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS), 0,
                                   22, 100, 100, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kTree)), nullptr,
                                   nullptr);
    m_tree.Attach(m_treeWindow);
    // In the items' own face, as the material view draws them: the screen's bold system face is wider.
    ::SendMessageA(m_treeWindow, WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedUIFont(0)), 0);
    m_tree.Fill();
  }
  UCString title;
  title.LoadStringA(4700);
  ::SetWindowTextA(m_hWnd, title);
  CPaletteWindow::ResetControls();
  ApplyLayout();
  UpdateInfoLine();
}

void CMaterialPalette::Update(int hint, void *param) {
  CPaletteWindow::Update(hint, param);
  if (!m_hWnd) return;
  ApplyLayout();
  UpdateButtons();
  UpdateInfoLine();
}

void CMaterialPalette::UpdateButtons() {
  CBaseApp *app = GetApp();
  // The paste button's state is the page in front's: that is the page a press on it pastes onto.
  NoteShownPage(GetActivePageWindow());
  // Bit 0 of the command's state decides whether its button can be pressed. Without an application
  // all of them are disabled.
  for (const auto &m : kButtonCommands) EnableControl(m.control, app && (app->QueryCommandState(m.command) & 1), 1);
  // Going up is no application command; it depends only on whether the selected node has a parent.
  HTREEITEM selected = m_treeWindow ? m_tree.UCWTreeViewCtrl::GetSelectedItem() : nullptr;
  EnableControl(kUp, selected && m_tree.GetNextItem(selected, TVGN_PARENT), 1);
}

void CMaterialPalette::UpdateInfoLine() {
  if (!m_view) return;
  UCString format, text;
  const int selected = m_view->CountSelected();
  // The selection takes precedence: the first text reports how many items are selected, and the
  // second, used when none is, the number in the folder.
  format.LoadStringA(selected ? 4732 : 4733);
  text.Format(format.GetStr(), selected ? selected : m_view->GetItemCount());
  if (CBaseControl *info = FindControl(kInfo)) {
    if (auto *label = dynamic_cast<CStatic *>(info)) label->SetText(text.GetStr(), 1);
  }
}

BOOL CMaterialPalette::OnIdle() {
  // The button states depend on the page in front and on the selection, so they are asked for
  // again at idle time. A hidden palette skips the work.
  if (m_hWnd && ::IsWindowVisible(m_hWnd)) UpdateButtons();
  return FALSE;
}

void CMaterialPalette::OnEvent(int type, intptr_t, void *pointer) {
  // The pointer is read as an item for this one type only; for other events it may be something
  // else, and just the buttons are updated.
  if (type == kEventChanged && pointer && m_preview) {
    // The preview shows a copy: a changed item is previewed again when it is the one shown.
    auto *item = static_cast<CBrowseItem *>(pointer);
    if (m_view)
      if (CBrowseItem *shown = m_view->GetFirstSelected(); shown && shown->IsSame(*item)) m_preview->SetItem(shown);
  }
  if (m_hWnd) UpdateButtons();
}

void CMaterialPalette::SetShowTree(int on) {
  m_showTree = on ? 1 : 0;
  SetControlCheck(kTreeToggle, m_showTree, 1);
  ApplyLayout();
}

void CMaterialPalette::SetShowPreview(int on) {
  m_showPreview = on ? 1 : 0;
  SetControlCheck(kPreviewToggle, m_showPreview, 1);
  if (m_preview) {
    // A hidden preview is not fed by clicks in the view, so when it is shown again it has to catch
    // up with the selection, provided that is a single item.
    if (!m_showPreview) m_preview->StopPreview();
    else if (m_view && m_view->CountSelected() == 1) m_preview->SetItem(m_view->GetFirstSelected());
  }
  ApplyLayout();
}

void CMaterialPalette::DragHorzSplitter(int y, int clientHeight) {
  // The inverse of the calculation in ComputeLayout: y 222 in a height of 422 gives 100 * 200 /
  // 400 = 50, and the bar drawn from 220 to 224 has its middle there. If the height is exactly 22
  // the division answers 0 and the clamp makes it 20.
  m_separateHorz = std::clamp(MulDivRound(100, y - 22, clientHeight - 22), 20, 80);
  ApplyLayout();
}

void CMaterialPalette::DragVertSplitter(int x) {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  // Keeps 40 free on both sides; in a window narrower than 80 the left limit wins, as it is
  // applied last.
  m_separateVert = std::max(40, std::min(x, static_cast<int>(c.right) - 40));
  // Has to be cleared before ApplyLayout, which would otherwise replace the dragged position with
  // the fitted one.
  m_fitTree = 0;
  ApplyLayout();
}

void CMaterialPalette::OnSizing(SIZE &client, int edge) {
  client.cx = std::max<LONG>(client.cx, kMinWidth);
  client.cy = std::max<LONG>(client.cy, kMinHeight);
  CPaletteWindow::OnSizing(client, edge);
}

void CMaterialPalette::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  ApplyLayout();
}

int CMaterialPalette::OnLButtonDown(POINT pt, int doubleClick) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const Layout l = ComputeLayout(c.right, c.bottom);
  // 1 stands for the bar between tree and preview, 2 for the upright one. They do not overlap, as
  // the first ends where the second begins. The capture set below keeps the moves coming when the
  // mouse leaves the window.
  if (PtInRect(&l.horzBar, pt)) m_dragging = 1;
  else if (PtInRect(&l.vertBar, pt)) m_dragging = 2;
  if (!m_dragging) return CPaletteWindow::OnLButtonDown(pt, doubleClick);
  m_dragClientHeight = c.bottom;
  ::SetCapture(m_hWnd);
  return 1;
}

void CMaterialPalette::OnMouseMove(POINT pt) {
  if (m_dragging == 1) {
    DragHorzSplitter(pt.y, m_dragClientHeight);
    return;
  }
  if (m_dragging == 2) {
    DragVertSplitter(pt.x);
    return;
  }
  if (::GetCapture() != m_hWnd) {
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    const Layout l = ComputeLayout(c.right, c.bottom);
    SetCursor(LoadCursorA(nullptr, PtInRect(&l.horzBar, pt)   ? IDC_SIZENS
                                   : PtInRect(&l.vertBar, pt) ? IDC_SIZEWE
                                                              : IDC_ARROW));
  }
  CPaletteWindow::OnMouseMove(pt);
}

int CMaterialPalette::OnLButtonUp(POINT pt) {
  if (m_dragging) {
    m_dragging = 0;
    ::ReleaseCapture();
    return 1;
  }
  return CPaletteWindow::OnLButtonUp(pt);
}

void CMaterialPalette::OnDestroy() {
  // Saved first, while the view and the preview can still tell their mode and scale; their
  // background work is stopped before the base class goes on with the destruction.
  SaveMaterialSettings();
  if (m_view) m_view->StopThumbnails();
  if (m_preview) m_preview->StopPreview();
  CPaletteWindow::OnDestroy();
}

int CMaterialPalette::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  const int id = control ? control->GetID() : 0;
  CBaseApp *app = GetApp();
  if (!sent && code == 0) {
    for (const auto &b : kButtonCommands)
      if (b.control == id) {
        // The paste button's state was taken for the page noted in UpdateButtons. If
        // ShowsFrontPage() denies, the press is swallowed, so that it does not act on another
        // page.
        if (id == kPasteButton && !ShowsFrontPage()) return 1;
        if (app) app->DispatchCommand(b.command);
        return 1;
      }
    if (id == kMenuButton) {
      CMaterialMenuMap map;
      CMenu menu;
      if (!menu.CreateFromMenuMap(map)) return 1;
      const UCRect &r = control->GetRect();
      // The menu opens at the button's lower left corner; the control's rectangle is in client
      // coordinates and the menu wants screen ones.
      POINT at{r.left, r.bottom};
      ::ClientToScreen(m_hWnd, &at);
      menu.TrackPopupMenu(at, app ? app->GetMainWindow() : nullptr, 2, 0, 0);
      return 1;
    }
  }
  switch (id) {
    case kModeBox:
      if (code == 1 && m_view) {
        m_viewMode = ModeOfBoxIndex(static_cast<CDropDownBox *>(control)->GetCurSel());
        m_view->SetViewMode(m_viewMode);
      }
      return 1;
    case kTreeToggle: SetShowTree(!m_showTree); return 1;
    case kPreviewToggle: SetShowPreview(!m_showPreview); return 1;
    case kUp:
      // Only the tree's selection is moved; the view and the path box follow through its
      // notifications.
      if (HTREEITEM selected = m_tree.UCWTreeViewCtrl::GetSelectedItem())
        if (HTREEITEM parent = m_tree.GetNextItem(selected, TVGN_PARENT)) m_tree.SelectNode(parent);
      return 1;
    default: break;
  }
  return CPaletteWindow::OnControlNotify(control, sent, code, record);
}

// A single click previews and shows properties, but only while exactly one item is selected. A
// double click enters a folder or place by selecting its tree node, and opens anything else.
void CMaterialPalette::OnViewClick(CBrowseItem *item, int doubleClick) {
  if (!item) return;
  if (!doubleClick) {
    if (!m_view || m_view->CountSelected() != 1) return;
    if (item->IsTone() || item->IsMaterial()) item->ShowInProperty(1);
    else ClearPropertyMaterial();
    if (m_preview && m_showPreview) m_preview->SetItem(item);
    return;
  }
  if (item->IsVirtual() || (item->IsFolder() && !item->IsMaterial())) {
    // A folder kept among the favourites lies elsewhere in the tree: it is found from the root.
    const CBrowseItem *shown = m_view ? m_view->GetShownFolder() : nullptr;
    const int shownKind = shown ? shown->GetVirtualKind() : VIRTUAL_NONE;
    if (!item->IsVirtual() && (shownKind == VIRTUAL_TONE_FAVORITES || shownKind == VIRTUAL_MATERIAL_FAVORITES)) {
      m_tree.SelectItem(*item);
      return;
    }
    HTREEITEM selected = m_tree.UCWTreeViewCtrl::GetSelectedItem();
    if (selected) {
      // FindChildItem sees only existing nodes, so the branch is opened and refreshed first; a
      // folder just created on disk is found this way too.
      m_tree.Expand(selected, TVE_EXPAND);
      m_tree.RefreshChildren(selected, m_showV3Folder);
      if (HTREEITEM node = m_tree.FindChildItem(*item, m_tree.GetChildItem(selected), 1)) {
        ::SendMessageA(m_treeWindow, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node));
        m_tree.SelectNode(node);
      }
    }
    return;
  }
  // Tones go straight to the properties and Open is never called for them. A material goes there
  // only when Open answers 0; other items are just opened.
  if (item->IsTone() || (!item->Open() && item->IsMaterial())) item->ShowInProperty(0);
}

void CMaterialPalette::TreeSelectionChanged() {
  HTREEITEM node = m_tree.UCWTreeViewCtrl::GetSelectedItem();
  if (!node) return;
  m_tree.RefreshChildren(node, m_showV3Folder);
  m_path.SetPath(m_tree.GetItemOf(node));
  // The refreshed children can change the widest label, so a fitted split is worked out again.
  ApplyLayout();
}

int CMaterialPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_NOTIFY) {
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kView) && m_view && header->hwndFrom == *m_view) {
      OnViewClick(reinterpret_cast<MATERIALVIEWNOTIFY *>(lParam)->item, header->code == 2);
      UpdateInfoLine();
      result = 0;
      return 1;
    }
    if (header && header->hwndFrom == m_pathWindow && header->code == CBEN_DELETEITEM) {
      // The combo box gives up an entry; without this the item would stay in m_entries until the
      // next reset.
      m_path.OnDeleteItem(reinterpret_cast<NMCOMBOBOXEXA *>(lParam)->ceItem.lParam);
      result = 0;
      return 1;
    }
    if (header && header->hwndFrom == m_treeWindow) {
      auto *tv = reinterpret_cast<NMTREEVIEWA *>(lParam);
      switch (header->code) {
        case NM_CUSTOMDRAW:
          result = m_tree.OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW *>(lParam));
          return 1;
        case TVN_SELCHANGINGA: {
          CBrowseItem *item = m_tree.GetItemOf(tv->itemNew.hItem);
          // The view is asked before the selection moves. If it cannot show the folder, the result
          // 1 makes the tree keep its old selection, and a node whose folder has gone from disk is
          // removed on the way.
          if (item && m_view && !m_view->ShowFolder(item)) {
            if (!item->IsVirtual() && !item->Exists()) m_tree.DeleteItem(tv->itemNew.hItem);
            result = 1;
            return 1;
          }
          result = 0;
          return 1;
        }
        case TVN_SELCHANGEDA:
          TreeSelectionChanged();
          result = 0;
          return 1;
        case TVN_ITEMEXPANDINGA:
          m_tree.OnExpanding(tv->itemNew.hItem);
          result = 0;
          return 1;
        case TVN_DELETEITEMA:
          // This is where a node's item is freed, whether the node went through DeleteItem, with
          // its parent or in Fill.
          m_tree.OnDeleteNode(tv->itemOld.hItem, tv->itemOld.lParam);
          result = 0;
          return 1;
        default: break;
      }
    }
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kPath && code == CBN_SELCHANGE) {
      // The item belongs to the path box, and selecting the node rebuilds that box through
      // TreeSelectionChanged, which frees it. It must not be used after this call.
      if (CBrowseItem *item = m_path.GetSelectedItem()) m_tree.SelectItem(*item);
      result = 0;
      return 1;
    }
    if (id == kView) {
      if (code == 8) m_tree.RefreshChildren(m_tree.UCWTreeViewCtrl::GetSelectedItem(), m_showV3Folder);
      // After code 8, or code 4 with a selection of none or several, no single item is left to
      // describe, so the preview and the properties are emptied.
      if (code == 8 || (code == 4 && m_view && m_view->CountSelected() != 1)) {
        if (m_preview) m_preview->SetItem(nullptr);
        ClearPropertyMaterial();
      }
      UpdateButtons();
      UpdateInfoLine();
      result = 0;
      return 1;
    }
  }
  return CPaletteWindow::DefProc(msg, wParam, lParam, result);
}

void CMaterialPalette::ShowFolder(const UCFilePath &path) {
  // Selecting the same folder again is avoided, so a repeated call leaves the tree as it is.
  if (CBrowseItem *selected = m_tree.GetSelectedItem(); selected && selected->IsFolder() && selected->GetPath() == path)
    return;
  m_tree.SelectItem(CBrowseItem(path));
}

// If the view finds no match, the preview keeps what it shows and the answer is 0.
int CMaterialPalette::ShowItem(CBrowseItem *item) {
  CBrowseItem *found = m_view ? m_view->SelectMatching(item) : nullptr;
  if (found && m_preview) m_preview->SetItem(found);
  return found != nullptr;
}

void CMaterialPalette::RefreshTree(int fromRoot) {
  ++m_treeRefreshes;
  if (m_view) m_view->Refresh();
  if (!m_treeWindow) return;
  // From the root, the direct children of each top-level node are compared with the disk; deeper
  // branches wait until they are opened or selected. Otherwise only the selected node is
  // refreshed.
  if (fromRoot) {
    for (HTREEITEM root = m_tree.GetChildItem(nullptr); root; root = m_tree.GetNextSiblingItem(root))
      m_tree.RefreshChildren(root, m_showV3Folder);
  } else {
    m_tree.RefreshChildren(m_tree.UCWTreeViewCtrl::GetSelectedItem(), m_showV3Folder);
  }
}

int CMaterialPalette::AddPageBackup(const UCFilePath &path, const char *name) { return AddPageBackupTo(this, path, name); }

// Works without a palette too: a null one only skips the refresh of its windows. The answer 0
// means that the file at path does not exist; 1 does not promise that the registration succeeded.
int CMaterialPalette::AddPageBackupTo(CMaterialPalette *palette, const UCFilePath &path, const char *name) {
  if (!path.IsExistence()) return 0;
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment) return 1;
  UCFilePath folder;
  environment->GetUserDataPath(folder, UE_MATERIAL, 1);
  UCString sub;
  sub.LoadStringA(4725);
  folder.CatSubPath(sub.GetStr());
  // The folder is made at the first backup. Other listeners learn of it through the event, while
  // this palette's view and selected branch are refreshed directly.
  if (!folder.IsFolder()) {
    folder.CreateFolder2();
    app->FireEvent(kEventFolders, 0, nullptr, palette);
    if (palette && palette->m_view) palette->m_view->Refresh();
    if (palette && palette->m_treeWindow)
      palette->m_tree.RefreshChildren(palette->m_tree.UCWTreeViewCtrl::GetSelectedItem(), palette->m_showV3Folder);
  }
  MATERIALFOLDERINFO info;
  // Only a successful registration is added to the shared links and announced. The item lives on
  // this stack frame, so a receiver of the event has to copy what it wants to keep.
  if (info.Register(folder, path, name) == MATERIAL_REGISTERED) {
    UCFilePath made;
    info.descriptorPath.GetFolderPath(made);
    CBrowseItem item(made);
    CSharedItemLink()->Append(&item, 1);
    app->FireEvent(kEventChanged, 0, &item, palette);
  }
  return 1;
}
