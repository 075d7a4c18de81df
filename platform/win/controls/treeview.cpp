// The tree view: items in a hierarchy with text, images, state and a data word; buttons expand and
// collapse, a click selects, and the parent hears of expanding, selection and deletion. Rows that do
// not fit scroll by bar, wheel and keys, and the keys and type-ahead move the selection.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

// Pixels by which a level is indented, and also the width of the cell in which a button reacts to
// clicks.
constexpr int kIndent = 19;
// The id of an invisible node that holds the top-level items. In selected and dropTarget the same
// value means none.
constexpr uintptr_t kRootId = 0;

// One item. Parent and children are ids and not pointers, so a link is looked up in Tree::nodes
// whenever it is followed.
struct Node {
  uintptr_t parent = kRootId;
  std::vector<uintptr_t> children;
  std::string text;
  int image = 0;
  int selectedImage = 0;
  // What the program says about children. A positive value gives the item a button before any
  // child exists, so that a parent can fill the branch when it is opened.
  int cChildren = 0;
  UINT state = 0;
  LPARAM param = 0;
  // Set back to -1 when the text or the font changes; fitScrollBars measures it again when the
  // item has a row.
  int width = -1;  // of the text in the tree's font, once measured
};

struct Tree {
  // The root node is there from the start and erase() leaves it in place, so code may look it up
  // without a check, and the item count is the size less one.
  std::unordered_map<uintptr_t, Node> nodes{{kRootId, Node{}}};
  uintptr_t next = 1;  // handles are never reused
  uintptr_t selected = 0;
  uintptr_t dropTarget = 0;
  HIMAGELIST images = nullptr;
  COLORREF background = static_cast<COLORREF>(-1);
  HFONT font = nullptr;
  // Counts rows as visibleRows lists them, not items, so opening or closing a branch above changes
  // what it points at.
  int top = 0;      // the first row shown
  int scrollX = 0;  // pixels scrolled out to the left
  // True while fitScrollBars runs, to stop it from entering itself.
  bool fitting = false;
  std::string typed;  // type-ahead: the letters typed in quick succession
  DWORD typedAt = 0;
};

// Handles are ids in disguise and must not be dereferenced. A null handle also becomes the root
// id, so callers for whom null means something else test it first.
uintptr_t idOf(HTREEITEM item) { return item == TVI_ROOT ? kRootId : reinterpret_cast<uintptr_t>(item); }
HTREEITEM handleOf(uintptr_t id) { return id == kRootId ? nullptr : reinterpret_cast<HTREEITEM>(id); }

// Null for no item, for the root and for a handle whose item has been deleted, which makes it the
// check for handles from outside.
Node *nodeOf(Tree &t, HTREEITEM item) {
  if (!item || item == TVI_ROOT) return nullptr;
  auto it = t.nodes.find(idOf(item));
  return it == t.nodes.end() ? nullptr : &it->second;
}

bool hasButton(const Node &n) { return n.cChildren > 0 || !n.children.empty(); }

// A snapshot for notifications, taken by value so it stays valid when the parent alters the tree.
// It carries no text, and its mask says so.
TVITEMA itemOf(uintptr_t id, const Node &n) {
  TVITEMA item{};
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  item.hItem = handleOf(id);
  item.state = n.state;
  item.stateMask = 0xFFFF;
  item.iImage = n.image;
  item.iSelectedImage = n.selectedImage;
  item.cChildren = n.cChildren;
  item.lParam = n.param;
  return item;
}

// Runs the parent's handler before it returns, and that handler may insert or delete items. Nodes
// used afterwards have to be looked up again. Without a parent the answer is 0, which callers read
// as consent.
LRESULT notify(HWND h, UINT code, UINT action, const TVITEMA *oldItem, const TVITEMA *newItem) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMTREEVIEWA nm{};
  nm.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), code};
  nm.action = action;
  if (oldItem) nm.itemOld = *oldItem;
  if (newItem) nm.itemNew = *newItem;
  return SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Takes over the fields named in the mask and leaves the rest alone; used for new items and for
// changes.
void setFields(Node &n, const TVITEMA &in) {
  if (in.mask & TVIF_TEXT) {
    n.text = in.pszText ? in.pszText : "";
    n.width = -1;
  }
  if (in.mask & TVIF_IMAGE) n.image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) n.selectedImage = in.iSelectedImage;
  if (in.mask & TVIF_CHILDREN) n.cChildren = in.cChildren;
  if (in.mask & TVIF_PARAM) n.param = in.lParam;
  // Bits outside stateMask keep their value: state 0x20 with mask 0x10 and new bits 0x10 becomes
  // 0x30. The selected and drop-target bits are left out because select() and setDropTarget() keep
  // them in step with the tree's own fields.
  if (in.mask & TVIF_STATE)
    n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask & ~UINT{TVIS_SELECTED | TVIS_DROPHILITED});
}

HTREEITEM insert(HWND h, Tree &t, const TVINSERTSTRUCTA &in) {
  const uintptr_t parentId = (!in.hParent || in.hParent == TVI_ROOT) ? kRootId : idOf(in.hParent);
  auto pit = t.nodes.find(parentId);
  // A parent that no longer exists makes the insertion fail instead of landing at the top level.
  if (pit == t.nodes.end()) return nullptr;
  std::vector<uintptr_t> &siblings = pit->second.children;
  size_t at = siblings.size();
  if (in.hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in.hInsertAfter == TVI_SORT) {
    // Goes behind the last of the leading siblings whose text is not greater, so equal texts keep
    // their order of arrival. This relies on siblings already sorted, and it does regard case:
    // between "a" and "c", "b" gets position 1.
    const std::string text = (in.item.mask & TVIF_TEXT) && in.item.pszText ? in.item.pszText : "";
    at = 0;
    while (at < siblings.size() && t.nodes[siblings[at]].text <= text) ++at;
  } else if (in.hInsertAfter && in.hInsertAfter != TVI_LAST) {
    auto it = std::find(siblings.begin(), siblings.end(), idOf(in.hInsertAfter));
    // If the item to insert after is not among the siblings, the position stays at the end.
    if (it != siblings.end()) at = static_cast<size_t>(it - siblings.begin()) + 1;
  }
  const uintptr_t id = t.next++;
  Node n;
  n.parent = parentId;
  setFields(n, in.item);
  t.nodes.emplace(id, std::move(n));
  t.nodes[parentId].children.insert(t.nodes[parentId].children.begin() + static_cast<long>(at), id);
  InvalidateRect(h, nullptr, TRUE);
  return handleOf(id);
}

// Removes a branch from the leaves up, so the parent hears of the children before their parent.
// Neither scroll bars nor painting are seen to here; the message handlers call fitScrollBars
// afterwards.
void erase(HWND h, Tree &t, uintptr_t id) {
  auto it = t.nodes.find(id);
  if (it == t.nodes.end()) return;
  // A copy, because each recursive call takes its id out of the very list being walked.
  const std::vector<uintptr_t> kids = it->second.children;
  for (uintptr_t k : kids) erase(h, t, k);
  // For the root the children are gone but the node stays, which is how the tree is emptied.
  if (id == kRootId) return;
  const Node &n = t.nodes[id];
  const TVITEMA item = itemOf(id, n);
  // Sent while the item is still in the tree, with its data word, so the parent can release what
  // belongs to it.
  notify(h, TVN_DELETEITEMA, 0, &item, nullptr);
  std::vector<uintptr_t> &siblings = t.nodes[n.parent].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  // The selection is dropped without TVN_SELCHANGED; the parent learns of it from the deletion
  // alone.
  if (t.selected == id) t.selected = 0;
  if (t.dropTarget == id) t.dropTarget = 0;
  t.nodes.erase(id);
}

BOOL expand(HWND h, Tree &t, UINT how, HTREEITEM item, bool byUser) {
  Node *n = nodeOf(t, item);
  if (!n) return FALSE;
  // TVE_TOGGLE is the collapse and expand bits together, so as a mask it strips any further flags.
  how &= TVE_TOGGLE;
  if (how == TVE_TOGGLE) how = (n->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  // Already in the wanted state: success, and the parent is not told.
  if (how == TVE_EXPAND && (n->state & TVIS_EXPANDED)) return TRUE;
  if (how == TVE_COLLAPSE && !(n->state & TVIS_EXPANDED)) return TRUE;
  // An item expanded once before is not announced again when a program expands it.
  if (byUser || how != TVE_EXPAND || !(n->state & TVIS_EXPANDEDONCE)) {
    const TVITEMA before = itemOf(idOf(item), *n);
    // A non-zero answer forbids the change, and the state has not been touched yet.
    if (notify(h, TVN_ITEMEXPANDINGA, how, nullptr, &before)) return FALSE;
    n = nodeOf(t, item);  // the parent may have changed the tree
    if (!n) return FALSE;
  }
  if (how == TVE_EXPAND) {
    // Tested after the announcement, so children that the parent inserts while handling it count.
    // An item with neither children nor a claim to any stays closed.
    if (n->children.empty() && n->cChildren <= 0) return FALSE;
    // TVIS_EXPANDEDONCE survives collapsing; it is what silences later expansions made by program.
    n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    n->state &= ~UINT{TVIS_EXPANDED};
  }
  const TVITEMA after = itemOf(idOf(item), *n);
  notify(h, TVN_ITEMEXPANDEDA, how, nullptr, &after);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// Moves the selection after asking the parent; a null item clears it. Choosing the selected item
// again succeeds without any notification. The action tells the parent whether mouse, keyboard or
// program caused the change.
BOOL select(HWND h, Tree &t, HTREEITEM item, UINT action) {
  const uintptr_t id = item ? idOf(item) : 0;
  if (id && !nodeOf(t, item)) return FALSE;
  if (id == t.selected) return TRUE;
  TVITEMA oldItem{}, newItem{};
  // Both snapshots are taken before the parent is asked, so they describe the items even if one is
  // deleted meanwhile.
  if (t.selected) oldItem = itemOf(t.selected, t.nodes[t.selected]);
  if (id) newItem = itemOf(id, t.nodes[id]);
  if (notify(h, TVN_SELCHANGINGA, action, &oldItem, &newItem)) return FALSE;
  // The handler of TVN_SELCHANGING may have deleted either item, so both are checked again. If the
  // new one is gone, nothing is selected.
  if (t.selected && t.nodes.count(t.selected)) t.nodes[t.selected].state &= ~UINT{TVIS_SELECTED};
  t.selected = t.nodes.count(id) ? id : 0;
  if (t.selected) {
    t.nodes[t.selected].state |= TVIS_SELECTED;
    newItem.state |= TVIS_SELECTED;
  }
  notify(h, TVN_SELCHANGEDA, action, &oldItem, &newItem);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// The drop target is drawn as the selection is; the selection loses its colour meanwhile.
BOOL setDropTarget(HWND h, Tree &t, HTREEITEM item) {
  // Null takes the mark away. The parent is not notified, unlike with a change of selection.
  const uintptr_t id = item ? idOf(item) : 0;
  if (id && !nodeOf(t, item)) return FALSE;
  if (t.dropTarget && t.nodes.count(t.dropTarget)) t.nodes[t.dropTarget].state &= ~UINT{TVIS_DROPHILITED};
  t.dropTarget = id;
  if (id) t.nodes[id].state |= TVIS_DROPHILITED;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

struct Row {
  uintptr_t id;
  int level;
};

// Appends the shown rows in reading order, each item followed by its children when it is open. An
// open A with child B, then C, gives (A,0), (B,1), (C,0). Painting, hit testing, scrolling and the
// keys all number rows by this list, so they agree on what row 3 is.
void visibleRows(const Tree &t, uintptr_t parent, int level, std::vector<Row> &rows) {
  for (uintptr_t id : t.nodes.at(parent).children) {
    rows.push_back(Row{id, level});
    if (t.nodes.at(id).state & TVIS_EXPANDED) visibleRows(t, id, level + 1, rows);
  }
}

// The same for every row: the taller of text plus 2 and image plus 1. A font 13 high with images
// of 16 gives 17.
int rowHeight(HWND h, const Tree &t) {
  HDC dc = GetDC(h);
  HGDIOBJ old = t.font ? SelectObject(dc, t.font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(t.images, &cx, &cy);
  return std::max<int>(tm.tmHeight + 2, cy + 1);
}

// Where the row's parts start: the button, the image and the text.
struct Layout {
  // Offsets from the left edge of the content, before sideways scrolling is taken off.
  int button, image, text;
};
// Level 1 without TVS_LINESATROOT has depth 1: button at 0, image at 21, and text at 40 when
// images are 16 wide. Level 0 then has depth 0 and its button at -19; callers take a negative
// offset as no button.
Layout layoutOf(HWND h, const Tree &t, int level) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  const int depth = level + ((style & TVS_LINESATROOT) ? 1 : 0);
  int cx = 0, cy = 0;
  const bool images = ImageList_GetIconSize(t.images, &cx, &cy);
  const int image = depth * kIndent + 2;
  return Layout{(depth - 1) * kIndent, image, image + (images ? cx + 3 : 0)};
}

TVHITTESTINFO hitTest(HWND h, const Tree &t, POINT pt) {
  TVHITTESTINFO info{pt, TVHT_NOWHERE, nullptr};
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  const int height = rowHeight(h, t);
  // Tested before the division, which rounds toward zero and would put a point just above the tree
  // on the first row.
  if (pt.y < 0 || pt.x < 0) return info;
  // With rows 18 high and top at 3, y = 40 is two rows down and so row 5.
  const size_t row = static_cast<size_t>(pt.y / height + t.top);
  // From here on the point counts from the left edge of the content, as the layout does. The
  // answer keeps the point it was given.
  pt.x += t.scrollX;
  if (row >= rows.size()) return info;
  const Node &n = t.nodes.at(rows[row].id);
  const Layout l = layoutOf(h, t, rows[row].level);
  info.hItem = handleOf(rows[row].id);
  HDC dc = GetDC(h);
  HGDIOBJ old = t.font ? SelectObject(dc, t.font) : nullptr;
  SIZE s{};
  GetTextExtentPoint32A(dc, n.text.c_str(), static_cast<int>(n.text.size()), &s);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Tested from left to right, first match wins. The button comes before the indent because its
  // cell lies within it; an item without a button counts there as indent.
  if (pt.x >= l.button && pt.x < l.button + kIndent && l.button >= 0 && hasButton(n)) info.flags = TVHT_ONITEMBUTTON;
  else if (pt.x < l.image) info.flags = TVHT_ONITEMINDENT;
  else if (pt.x < l.text) info.flags = TVHT_ONITEMICON;
  else if (pt.x < l.text + s.cx + 4) info.flags = TVHT_ONITEMLABEL;
  else info.flags = TVHT_ONITEMRIGHT;
  return info;
}

// Asks the parent at a custom-draw stage; an item's stage carries its handle, rectangle and data.
LRESULT customDraw(HWND h, HDC dc, DWORD stage, const RECT &rc, uintptr_t id, const Node *n, int level, COLORREF bg) {
  HWND parent = GetParent(h);
  if (!parent) return CDRF_DODEFAULT;
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), NM_CUSTOMDRAW};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = id;
  if (n) {
    // Selection and focus are reported from the tree's state, as the parent cannot tell from the
    // rectangle alone.
    cd.nmcd.uItemState = (n->state & TVIS_SELECTED) ? UINT{CDIS_SELECTED} : 0u;
    if ((n->state & TVIS_SELECTED) && GetFocus() == h) cd.nmcd.uItemState |= CDIS_FOCUS;
    cd.nmcd.lItemlParam = n->param;
  }
  cd.clrText = GetSysColor(COLOR_WINDOWTEXT);
  cd.clrTextBk = bg;
  cd.iLevel = level;
  // The parent draws on this same device context, so text it draws with an opaque background
  // blends into the tree.
  SetBkColor(dc, bg);
  return SendMessageA(parent, WM_NOTIFY, cd.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd));
}

// Fills the background, lets the parent have its say, draws the rows from t.top down, and adds the
// focus frame last so that no row covers it.
void paint(HWND h, Tree &t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const COLORREF bg = t.background == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_WINDOW) : t.background;
  HBRUSH bgBrush = CreateSolidBrush(bg);
  FillRect(dc, &c, bgBrush);
  DeleteObject(bgBrush);
  HGDIOBJ oldFont = t.font ? SelectObject(dc, t.font) : nullptr;
  // Asked once for the whole control. Unless the answer includes CDRF_NOTIFYITEMDRAW, the parent
  // is not asked again for single rows.
  const bool perItem = customDraw(h, dc, CDDS_PREPAINT, c, 0, nullptr, 0, bg) & CDRF_NOTIFYITEMDRAW;
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  const int height = rowHeight(h, t);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Shifts the origin by the sideways scroll, so everything below can draw at layout offsets.
  SetViewportOrgEx(dc, -t.scrollX, 0, nullptr);
  // With the focus, the item the keys act on shows a dotted frame: the selected one, else the first shown;
  // an empty tree frames itself. A selection lit without the focus (TVS_SHOWSELALWAYS) tells nothing.
  const bool hasFocus = GetFocus() == h;
  uintptr_t focusId = 0;
  for (const Row &r : rows)
    if (r.id == t.selected) focusId = r.id;
  // Also applies when the selected item lies in a closed branch and therefore has no row.
  if (!focusId && static_cast<size_t>(t.top) < rows.size()) focusId = rows[static_cast<size_t>(t.top)].id;
  RECT focusBox{};
  bool focusShown = false;
  // Stops at the first row that starts below the client area, so one cut off at the bottom is
  // still drawn.
  for (size_t i = static_cast<size_t>(t.top); i < rows.size() && (static_cast<int>(i) - t.top) * height < c.bottom;
       ++i) {
    const Node &n = t.nodes[rows[i].id];
    const int top = (static_cast<int>(i) - t.top) * height;
    const Layout l = layoutOf(h, t, rows[i].level);
    LRESULT asked = CDRF_DODEFAULT;
    if (perItem) {
      // The parent draws in client coordinates, as the item rectangles it asks for are.
      SetViewportOrgEx(dc, 0, 0, nullptr);
      asked = customDraw(h, dc, CDDS_ITEMPREPAINT, RECT{0, top, c.right, top + height}, rows[i].id, &n, rows[i].level, bg);
      SetViewportOrgEx(dc, -t.scrollX, 0, nullptr);
      // Set again because the parent may have changed it while drawing.
      SetBkMode(dc, TRANSPARENT);
      if (asked & CDRF_SKIPDEFAULT) {
        if (rows[i].id == focusId) {
          // The tree does not know how wide the parent drew, so the frame runs to the right edge.
          // Adding scrollX cancels the shifted origin.
          focusBox = RECT{l.text, top, c.right + t.scrollX, top + height};
          focusShown = true;
        }
        continue;
      }
    }
    if ((style & TVS_HASBUTTONS) && hasButton(n) && l.button >= 0) {
      const int cx = l.button + kIndent / 2, cy = top + height / 2;
      // Nine pixels square around the centre: a button at 0 has cx = 9 and a box from 5 up to 14,
      // exclusive.
      RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
      FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
      MoveToEx(dc, cx - 2, cy, nullptr);
      LineTo(dc, cx + 3, cy);
      // The upright stroke turns the minus of an open item into the plus of a closed one.
      if (!(n.state & TVIS_EXPANDED)) {
        MoveToEx(dc, cx, cy - 2, nullptr);
        LineTo(dc, cx, cy + 3);
      }
    }
    int cx = 0, cy = 0;
    if (!(asked & TVCDRF_NOIMAGES) && ImageList_GetIconSize(t.images, &cx, &cy))
      ImageList_Draw(t.images, (n.state & TVIS_SELECTED) ? n.selectedImage : n.image, dc, l.image,
                     top + (height - cy) / 2, ILD_TRANSPARENT);
    SIZE s{};
    GetTextExtentPoint32A(dc, n.text.c_str(), static_cast<int>(n.text.size()), &s);
    // Four pixels wider than the text, which DT_CENTER shares between both sides; hitTest uses the
    // same width.
    RECT label{l.text, top, l.text + s.cx + 4, top + height};
    const bool focused = GetFocus() == h || (style & TVS_SHOWSELALWAYS);
    // While there is a drop target it alone is lit. Otherwise the selection is, given the focus or
    // TVS_SHOWSELALWAYS.
    const bool lit = t.dropTarget ? (n.state & TVIS_DROPHILITED) != 0 : (n.state & TVIS_SELECTED) && focused;
    if (lit) {
      FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    DrawTextA(dc, n.text.c_str(), static_cast<int>(n.text.size()), &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (rows[i].id == focusId) {
      focusBox = label;
      focusShown = true;
    }
  }
  if (hasFocus && focusShown) paintFocusFrame(dc, focusBox);
  // Back to client coordinates before the empty tree is framed, since c is the client rectangle.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  if (hasFocus && rows.empty()) paintFocusFrame(dc, c);
  // The pen has to leave the device context before it can be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// Answers TVM_GETNEXTITEM. The questions that need no starting item come first; the others look
// the item up and give null when it is unknown.
HTREEITEM nextItem(const Tree &t, UINT how, HTREEITEM item) {
  auto first = [&](uintptr_t parent) {
    const Node &n = t.nodes.at(parent);
    return n.children.empty() ? nullptr : handleOf(n.children.front());
  };
  if (how == TVGN_ROOT) return first(kRootId);
  if (how == TVGN_FIRSTVISIBLE) {
    std::vector<Row> rows;
    visibleRows(t, kRootId, 0, rows);
    return static_cast<size_t>(t.top) < rows.size() ? handleOf(rows[static_cast<size_t>(t.top)].id) : nullptr;
  }
  if (how == TVGN_CARET) return handleOf(t.selected);
  if (how == TVGN_DROPHILITE) return handleOf(t.dropTarget);
  if (how == TVGN_CHILD && (!item || item == TVI_ROOT)) return first(kRootId);
  // A missing item is looked up under an id that no item has, because idOf(null) would find the
  // root.
  auto it = t.nodes.find(item ? idOf(item) : ~uintptr_t{0});
  if (it == t.nodes.end() || it->first == kRootId) return nullptr;
  const Node &n = it->second;
  const std::vector<uintptr_t> &siblings = t.nodes.at(n.parent).children;
  const auto pos = std::find(siblings.begin(), siblings.end(), it->first) - siblings.begin();
  switch (how) {
    case TVGN_NEXT: return pos + 1 < static_cast<long>(siblings.size()) ? handleOf(siblings[pos + 1]) : nullptr;
    case TVGN_PREVIOUS: return pos > 0 ? handleOf(siblings[pos - 1]) : nullptr;
    // The parent of a top-level item is the root, which handleOf turns into null.
    case TVGN_PARENT: return handleOf(n.parent);
    case TVGN_CHILD: return first(it->first);
    case TVGN_NEXTVISIBLE: {
      std::vector<Row> rows;
      visibleRows(t, kRootId, 0, rows);
      // Null for the last row, and also for an item that has no row because a branch above it is
      // closed.
      for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].id == it->first) return handleOf(rows[i + 1].id);
      return nullptr;
    }
  }
  return nullptr;
}

int textWidth(HWND h, const Tree &t, const std::string &text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = t.font ? SelectObject(dc, t.font) : nullptr;
  SIZE s{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return s.cx;
}

int shownRows(HWND h, const Tree &t) {
  RECT c;
  GetClientRect(h, &c);
  // Counts whole rows: 100 pixels at 18 each make 5. At least 1, so that paging moves even in a
  // very low window.
  return std::max(1, static_cast<int>(c.bottom - c.top) / rowHeight(h, t));
}

// The scroll bars as the rows and their widths ask; the first row and sideways offset stay within them.
void fitScrollBars(HWND h, Tree &t) {
  // Call this after anything that changes rows, widths, font, images or client size; it also asks
  // for a repaint.
  if (t.fitting) return;  // a bar that comes or goes resizes the client, which fits again
  t.fitting = true;
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  int wide = 0;
  for (const Row &r : rows) {
    Node &n = t.nodes[r.id];
    // Texts are measured once and remembered, so scrolling a long tree does not measure every row
    // again.
    if (n.width < 0) n.width = textWidth(h, t, n.text);
    wide = std::max(wide, layoutOf(h, t, r.level).text + n.width + 4);
  }
  for (int pass = 0; pass < 2; ++pass) {  // one bar may make room for the other
    RECT c;
    GetClientRect(h, &c);
    const int page = shownRows(h, t), count = static_cast<int>(rows.size());
    // The last page stays full: 20 rows with a page of 6 allow a top of at most 14.
    t.top = std::clamp(t.top, 0, std::max(0, count - page));
    t.scrollX = std::clamp(t.scrollX, 0, std::max(0, wide - static_cast<int>(c.right)));
    const UINT parts = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range ends at the last row, and with the page size set Windows stops the thumb at 19 - 6
    // + 1 = 14, the same limit as the clamp above.
    SCROLLINFO v{sizeof v, parts, 0, std::max(0, count - 1), static_cast<UINT>(page), t.top, 0};
    SetScrollInfo(h, SB_VERT, &v, TRUE);
    SCROLLINFO x{sizeof x, parts, 0, std::max(0, wide - 1), static_cast<UINT>(c.right), t.scrollX, 0};
    SetScrollInfo(h, SB_HORZ, &x, TRUE);
  }
  t.fitting = false;
  InvalidateRect(h, nullptr, TRUE);
}

// Takes any position, even one out of range, since fitScrollBars clamps it.
void scrollTo(HWND h, Tree &t, int top, int x) {
  if (top == t.top && x == t.scrollX) return;
  t.top = top;
  t.scrollX = x;
  fitScrollBars(h, t);
}

int rowIndex(const std::vector<Row> &rows, uintptr_t id) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

// Opens the item's ancestors and scrolls its row into view.
BOOL ensureVisible(HWND h, Tree &t, HTREEITEM item) {
  Node *n = nodeOf(t, item);
  if (!n) return FALSE;
  std::vector<uintptr_t> up;
  // Collected from the nearest ancestor outward and then opened in reverse, so the outermost
  // branch opens first.
  for (uintptr_t p = n->parent; p != kRootId; p = t.nodes[p].parent) up.push_back(p);
  for (auto p = up.rbegin(); p != up.rend(); ++p) expand(h, t, TVE_EXPAND, handleOf(*p), false);
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  const int i = rowIndex(rows, idOf(item));
  // The item still has no row if the parent forbade opening one of its ancestors.
  if (i < 0) return FALSE;
  const int page = shownRows(h, t);
  if (i < t.top) t.top = i;
  // Scrolls no further than needed: with a page of 5 and top at 0, row 7 makes top 3, so it
  // becomes the last full row.
  if (i >= t.top + page) t.top = i - page + 1;
  fitScrollBars(h, t);
  return TRUE;
}

void selectByKeyboard(HWND h, Tree &t, uintptr_t id) {
  // Id 0 is the root, which arrives here when Left is pressed on a top-level item; the key then
  // does nothing.
  if (!id) return;
  select(h, t, handleOf(id), TVC_BYKEYBOARD);
  ensureVisible(h, t, handleOf(id));
}

LRESULT keyDown(HWND h, Tree &t, WPARAM key) {
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  if (rows.empty()) return 0;
  const int count = static_cast<int>(rows.size());
  // -1 when nothing is selected or the selected item sits in a closed branch. The keys below take
  // that into account.
  const int at = rowIndex(rows, t.selected);
  const int page = shownRows(h, t);
  // Keeps targets inside the list, so moving past either end lands on the first or last row.
  auto row = [&](int i) { return rows[static_cast<size_t>(std::clamp(i, 0, count - 1))].id; };
  switch (key) {
    case VK_UP: selectByKeyboard(h, t, row(at < 0 ? 0 : at - 1)); break;
    case VK_DOWN: selectByKeyboard(h, t, row(at + 1)); break;
    case VK_HOME: selectByKeyboard(h, t, row(0)); break;
    case VK_END: selectByKeyboard(h, t, row(count - 1)); break;
    case VK_PRIOR: selectByKeyboard(h, t, row(at - (page - 1))); break;
    // Moves one row less than a page, so a row of the old view remains: from row 2 with a page of
    // 5 to row 6.
    case VK_NEXT: selectByKeyboard(h, t, row(at < 0 ? page - 1 : at + page - 1)); break;
    case VK_LEFT: {
      if (at < 0) break;
      Node &n = t.nodes[t.selected];
      // An open item closes; a closed one hands the selection to its parent.
      if (n.state & TVIS_EXPANDED) expand(h, t, TVE_COLLAPSE, handleOf(t.selected), true);
      else selectByKeyboard(h, t, n.parent);
      fitScrollBars(h, t);
      break;
    }
    case VK_RIGHT: {
      if (at < 0) break;
      Node &n = t.nodes[t.selected];
      // The first press opens a closed item, and a second goes to its first child. An item without
      // children or a button stays as it is.
      if (!(n.state & TVIS_EXPANDED)) {
        if (hasButton(n)) expand(h, t, TVE_EXPAND, handleOf(t.selected), true);
        fitScrollBars(h, t);
      } else if (!n.children.empty()) {
        selectByKeyboard(h, t, n.children.front());
      }
      break;
    }
    case VK_ADD: expand(h, t, TVE_EXPAND, handleOf(t.selected), true); fitScrollBars(h, t); break;
    case VK_SUBTRACT: expand(h, t, TVE_COLLAPSE, handleOf(t.selected), true); fitScrollBars(h, t); break;
    default: return 0;
  }
  return 0;
}

// Letters typed within a second of each other find the next row whose text starts with them; one
// letter typed again steps through the rows that start with it.
void typeAhead(HWND h, Tree &t, char c) {
  const DWORD now = static_cast<DWORD>(GetMessageTime());
  // Unsigned subtraction gives the right distance even when the tick count wraps round between two
  // letters.
  if (now - t.typedAt > 1000) t.typed.clear();
  t.typedAt = now;
  t.typed += c;
  std::vector<Row> rows;
  visibleRows(t, kRootId, 0, rows);
  if (rows.empty()) return;
  const int count = static_cast<int>(rows.size());
  // "aa" counts as the letter a pressed twice and is searched for as "a", starting behind the
  // current row.
  const bool repeated = t.typed.size() > 1 && t.typed.find_first_not_of(t.typed[0]) == std::string::npos;
  const std::string wanted = repeated ? t.typed.substr(0, 1) : t.typed;
  const int at = rowIndex(rows, t.selected);
  // A longer beginning starts at the current row, so going from "p" to "pe" stays on "Pen" if that
  // is selected. A single letter starts one further on.
  const int from = at < 0 ? 0 : (wanted.size() > 1 ? at : at + 1);
  for (int k = 0; k < count; ++k) {
    // Wraps round to the top: with 4 rows and the last selected, from is 4 and the first row tried
    // is 0.
    const uintptr_t id = rows[static_cast<size_t>((from + k) % count)].id;
    if (strncasecmp(t.nodes[id].text.c_str(), wanted.c_str(), wanted.size()) == 0) {
      selectByKeyboard(h, t, id);
      return;
    }
  }
}

void scrollMessage(HWND h, Tree &t, int bar, WPARAM wParam) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(h, bar, &si);
  // The vertical bar counts in rows and the horizontal one in pixels, so a line is 1 row or 16
  // pixels.
  const int line = bar == SB_VERT ? 1 : 16, page = bar == SB_VERT ? shownRows(h, t) : static_cast<int>(si.nPage);
  int pos = bar == SB_VERT ? t.top : t.scrollX;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // Taken from the scroll info because the message itself carries the position in 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // Beyond the last possible top row, and brought back by the clamp in fitScrollBars.
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  if (bar == SB_VERT) scrollTo(h, t, pos, t.scrollX);
  else scrollTo(h, t, t.top, pos);
}

LRESULT treeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tree *t = controlState<Tree>(h, msg);
  if (!t) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    // Announces the deletion of each item while the tree's state still exists, so the parent can
    // free its data.
    case WM_DESTROY: erase(h, *t, kRootId); break;
    case WM_PAINT: paint(h, *t); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return 0x0001 | 0x0080;  // arrows and characters
    case WM_SIZE: fitScrollBars(h, *t); break;
    case WM_KEYDOWN: return keyDown(h, *t, wParam);
    case WM_CHAR:
      // Printable ASCII without the space.
      if (wParam > 0x20 && wParam < 0x7F) typeAhead(h, *t, static_cast<char>(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Whole notches count; a delta below 120 gives 0 and scrolls nothing. Turning away from the
      // user is positive and goes up: one notch from top 5 leads to 2.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      scrollTo(h, *t, std::max(0, t->top - 3 * notches), t->scrollX);
      return 0;
    }
    case WM_VSCROLL: scrollMessage(h, *t, SB_VERT, wParam); return 0;
    case WM_HSCROLL: scrollMessage(h, *t, SB_HORZ, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(h);
      const TVHITTESTINFO hit = hitTest(h, *t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!hit.hItem) return 0;
      // The button reacts to a single click, and to the second press of a double-click as well, so
      // fast clicking toggles each time. Elsewhere on the item it takes a double-click.
      if (hit.flags == TVHT_ONITEMBUTTON || (msg == WM_LBUTTONDBLCLK && (hit.flags & TVHT_ONITEM))) {
        expand(h, *t, TVE_TOGGLE, hit.hItem, true);
        fitScrollBars(h, *t);
      } else if (hit.flags & TVHT_ONITEM) {
        select(h, *t, hit.hItem, TVC_BYMOUSE);
        ensureVisible(h, *t, hit.hItem);
      }
      return 0;
    }
    case TVM_INSERTITEMA: {
      const auto *in = reinterpret_cast<const TVINSERTSTRUCTA *>(lParam);
      if (!in) return 0;
      HTREEITEM made = insert(h, *t, *in);
      if (made) fitScrollBars(h, *t);
      return reinterpret_cast<LRESULT>(made);
    }
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      // No item, or TVI_ROOT, means the whole tree.
      if (!item || item == TVI_ROOT) {
        erase(h, *t, kRootId);
      } else {
        if (!nodeOf(*t, item)) return FALSE;
        erase(h, *t, idOf(item));
      }
      fitScrollBars(h, *t);
      return TRUE;
    }
    case TVM_EXPAND: {
      const BOOL done = expand(h, *t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam), false);
      // Done even when the expansion failed, because the parent may have changed the tree while it
      // was asked.
      fitScrollBars(h, *t);
      return done;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->nodes.size() - 1);
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(nextItem(*t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM:
      if (wParam == TVGN_DROPHILITE) return setDropTarget(h, *t, reinterpret_cast<HTREEITEM>(lParam));
      if (wParam == TVGN_FIRSTVISIBLE) {
        std::vector<Row> rows;
        visibleRows(*t, kRootId, 0, rows);
        const int i = rowIndex(rows, idOf(reinterpret_cast<HTREEITEM>(lParam)));
        // An item within a closed branch has no row and cannot be made the first; its ancestors
        // are not opened for it.
        if (i < 0) return FALSE;
        scrollTo(h, *t, i, t->scrollX);
        return TRUE;
      }
      if (wParam != TVGN_CARET) return FALSE;
      if (!select(h, *t, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN)) return FALSE;
      // Selecting by program also opens closed ancestors, which can send expansion notices to the
      // parent.
      if (lParam) ensureVisible(h, *t, reinterpret_cast<HTREEITEM>(lParam));
      return TRUE;
    case TVM_GETITEMA: {
      auto *io = reinterpret_cast<TVITEMA *>(lParam);
      Node *n = io ? nodeOf(*t, io->hItem) : nullptr;
      if (!n) return FALSE;
      if ((io->mask & TVIF_TEXT) && io->pszText && io->cchTextMax > 0) {
        // One place is kept for the terminator: a buffer of 4 receives "Pen" from "Pencil".
        const size_t len = std::min(n->text.size(), static_cast<size_t>(io->cchTextMax - 1));
        n->text.copy(io->pszText, len);
        io->pszText[len] = '\0';
      }
      if (io->mask & TVIF_IMAGE) io->iImage = n->image;
      if (io->mask & TVIF_SELECTEDIMAGE) io->iSelectedImage = n->selectedImage;
      if (io->mask & TVIF_CHILDREN) io->cChildren = n->cChildren;
      if (io->mask & TVIF_PARAM) io->lParam = n->param;
      if (io->mask & TVIF_STATE) io->state = n->state & io->stateMask;
      return TRUE;
    }
    case TVM_SETITEMA: {
      const auto *in = reinterpret_cast<const TVITEMA *>(lParam);
      Node *n = in ? nodeOf(*t, in->hItem) : nullptr;
      if (!n) return FALSE;
      setFields(*n, *in);
      fitScrollBars(h, *t);
      return TRUE;
    }
    case TVM_GETITEMRECT: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      if (!r) return FALSE;
      HTREEITEM item = nullptr;
      // The caller passes the handle in the first bytes of the rectangle that will receive the
      // answer, so it must be read before the rectangle is written.
      std::memcpy(&item, r, sizeof item);
      std::vector<Row> rows;
      visibleRows(*t, kRootId, 0, rows);
      const int height = rowHeight(h, *t);
      for (size_t i = 0; i < rows.size(); ++i) {
        if (handleOf(rows[i].id) != item) continue;
        RECT c;
        GetClientRect(h, &c);
        const Layout l = layoutOf(h, *t, rows[i].level);
        // Relative to the first shown row, so an item scrolled out above gets a negative y. Items
        // in closed branches have no row and give FALSE.
        const LONG y = (static_cast<LONG>(i) - t->top) * height;
        *r = RECT{wParam ? l.text - t->scrollX : 0, y, c.right, y + height};
        return TRUE;
      }
      return FALSE;
    }
    case TVM_HITTEST: {
      auto *info = reinterpret_cast<TVHITTESTINFO *>(lParam);
      if (!info) return 0;
      *info = hitTest(h, *t, info->pt);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      // By text, without regard to case; lParam is the parent.
      const auto parentItem = reinterpret_cast<HTREEITEM>(lParam);
      const uintptr_t parent = (!parentItem || parentItem == TVI_ROOT) ? kRootId : idOf(parentItem);
      auto it = t->nodes.find(parent);
      if (it == t->nodes.end()) return FALSE;
      std::vector<uintptr_t> kids = it->second.children;
      // Stable, so texts that differ in case alone keep their present order. Just the direct
      // children are sorted, not the levels below.
      std::stable_sort(kids.begin(), kids.end(), [&](uintptr_t a, uintptr_t b) {
        return strcasecmp(t->nodes[a].text.c_str(), t->nodes[b].text.c_str()) < 0;
      });
      t->nodes[parent].children = kids;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: return ensureVisible(h, *t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SORTCHILDRENCB: {
      const auto *sort = reinterpret_cast<const TVSORTCB *>(lParam);
      if (!sort || !sort->lpfnCompare) return FALSE;
      const uintptr_t parent = (!sort->hParent || sort->hParent == TVI_ROOT) ? kRootId : idOf(sort->hParent);
      auto it = t->nodes.find(parent);
      if (it == t->nodes.end()) return FALSE;
      std::vector<uintptr_t> kids = it->second.children;
      std::stable_sort(kids.begin(), kids.end(), [&](uintptr_t a, uintptr_t b) {
        // The caller's function sees the items' data words, not handles, together with the value
        // it passed in the record.
        return sort->lpfnCompare(t->nodes[a].param, t->nodes[b].param, sort->lParam) < 0;
      });
      t->nodes[parent].children = kids;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TVM_SETBKCOLOR: {
      const COLORREF old = t->background;
      t->background = static_cast<COLORREF>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(static_cast<int32_t>(old));  // -1: the system colour
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<int32_t>(t->background));
    case TVM_SETIMAGELIST: {
      if (wParam != TVSIL_NORMAL) return 0;
      HIMAGELIST old = t->images;
      // The old list is handed back and not destroyed. The image size enters into row height and
      // text offset, hence the new fit.
      t->images = reinterpret_cast<HIMAGELIST>(lParam);
      fitScrollBars(h, *t);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(t->images) : 0;
    case WM_SETFONT: {
      const LRESULT r = fontMessage(h, t->font, msg, wParam, lParam);
      // The remembered widths belong to the old font and must go before the bars are fitted, or
      // the horizontal range would be wrong.
      for (auto &entry : t->nodes) entry.second.width = -1;
      fitScrollBars(h, *t);
      return r;
    }
    case WM_GETFONT: return fontMessage(h, t->font, msg, wParam, lParam);
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; without it, double-clicking an item
// would not expand it.
void registerTreeView() { registerControlClass(WC_TREEVIEWA, treeProc, CS_DBLCLKS, 1, IDC_ARROW); }

}  // namespace qvw
