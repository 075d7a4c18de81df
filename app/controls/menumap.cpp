/*
 * Holds a menu as a tree of items, turns it into Windows menus, looks commands up in it and builds
 * plain texts from it. A node owns its children, while the parent link is only a pointer upwards
 * that the caller passes in. FillMenu goes down the children to build a menu, GetCommandPath goes
 * up the parent links to build a path, and both take titles from string resources through
 * GetMenuText. A class derived from CMenuMap supplies the tree in m_root, as CListSetMenuMap does.
 */
#include "app/controls/menumap.h"

#include <string>

CMenuItem::CMenuItem(int32_t kind, CMenuItem *parent, int32_t commandId, int32_t textId, int32_t tipId,
                     int32_t reasonId, const char *name)
    : m_kind(kind),
      m_commandId(commandId),
      m_textId(textId),
      m_tipId(tipId),
      m_reasonId(reasonId),
      m_name(name ? name : ""),
      m_parent(parent) {}

CMenuItem::~CMenuItem() { DeleteChildren(); }

// The item joins this node's children whatever parent is given; parent only sets the upward link.
// Until Add succeeds nothing else owns the item, so a throw deletes it here.
CMenuItem *CMenuItem::AddItem(int32_t kind, CMenuItem *parent, int32_t commandId, int32_t textId, int32_t tipId,
                              int32_t reasonId, const char *name) {
  auto *item = new CMenuItem(kind, parent, commandId, textId, tipId, reasonId, name);
  try {
    m_children.Add(item);
  } catch (...) {
    delete item;
    throw;
  }
  return item;
}

void CMenuItem::DeleteChildren() {
  for (int i = 0; i < m_children.GetSize(); ++i) delete m_children[i];
  m_children.SetSize(0);
}

void CMenuItem::GetMenuText(UCString &text) const {
  text.Empty();
  if (m_kind & (COMMAND | SUBMENU)) text.LoadStringA(static_cast<unsigned>(m_textId));
}

namespace {

// Goes depth first, the node itself before its children, so among duplicates the first in menu
// order wins.
template <class Match>
const CMenuItem *walk(const CMenuItem *node, const Match &match) {
  if (!node) return nullptr;
  if (match(*node)) return node;
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (const CMenuItem *hit = walk(node->GetChild(i), match)) return hit;
  return nullptr;
}

}  // namespace

// The kind of a node is not tested, unlike in FindItem. Without a match name keeps its old value.
bool CMenuMap::GetCommandName(UCString &name, int32_t commandId, const CMenuItem *start) const {
  const CMenuItem *hit =
      walk(start ? start : m_root, [&](const CMenuItem &n) { return n.GetCommandId() == commandId; });
  if (!hit) return false;
  name = hit->GetName();
  return true;
}

int32_t CMenuMap::FindCommandId(const char *name, const CMenuItem *start) const {
  const std::string wanted = name ? name : "";
  const CMenuItem *hit =
      walk(start ? start : m_root, [&](const CMenuItem &n) { return wanted == n.GetName().GetStr(); });
  return hit ? hit->GetCommandId() : 0;
}

// Looks at the children, not at start itself, and goes down only into submenus.
CMenuItem *CMenuMap::FindItem(const CMenuItem *start, int32_t commandId) const {
  if (!start) return nullptr;
  for (int i = 0; i < start->GetChildCount(); ++i) {
    CMenuItem *child = start->GetChild(i);
    if (!child) continue;
    if ((child->GetKind() & CMenuItem::COMMAND) && child->GetCommandId() == commandId) return child;
    if (child->GetKind() & CMenuItem::SUBMENU)
      if (CMenuItem *hit = FindItem(child, commandId)) return hit;
  }
  return nullptr;
}

void CMenuMap::FillMenu(const CMenuItem *node, HMENU menu) const {
  if (!node || !menu) return;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const CMenuItem *child = node->GetChild(i);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // Declared outside the branch because dwTypeData points into it until InsertMenuItemA has
    // copied the text.
    UCString text;
    if (child->GetKind() & (CMenuItem::COMMAND | CMenuItem::SUBMENU)) {
      child->GetMenuText(text);
      info.fMask = MIIM_TYPE;
      info.fType = MFT_STRING;
      info.dwTypeData = text.GetStr();
      if (child->GetKind() & CMenuItem::COMMAND) {
        info.fMask |= MIIM_ID;
        info.wID = static_cast<UINT>(child->GetCommandId());
      }
      if (child->GetKind() & CMenuItem::SUBMENU) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = ::CreatePopupMenu();
        FillMenu(child, info.hSubMenu);
      }
    } else if (child->GetKind() & CMenuItem::SEPARATOR) {
      info.fMask = MIIM_TYPE;
      info.fType = MFT_SEPARATOR;
    }
    InsertMenuItemA(menu, static_cast<UINT>(i), TRUE, &info);
  }
}

HMENU CMenuMap::CreateMenuBar() const {
  HMENU menu = ::CreateMenu();
  FillMenu(m_root, menu);
  return menu;
}

HMENU CMenuMap::CreatePopupMenu() const {
  // The leading :: is needed: without it the name would find this member, which would call itself.
  HMENU menu = ::CreatePopupMenu();
  FillMenu(m_root, menu);
  return menu;
}

bool CMenuMap::GetCommandPath(UCString &path, int32_t commandId, bool skipTopLevel, bool dropEllipsis) const {
  path.Empty();
  // Climbs from the command towards the root and puts each title in front: "&Open..." under
  // "&File" gives "Open" and then "File/Open" when ellipses are dropped. With skipTopLevel the
  // node without a parent ends the climb before its title is used.
  for (const CMenuItem *node = FindCommand(commandId); node; node = node->GetParent()) {
    if (skipTopLevel && !node->GetParent()) break;
    UCString text;
    node->GetMenuText(text);
    if (text.IsEmpty()) continue;
    StripMenuText(text, dropEllipsis);
    if (!path.IsEmpty()) {
      text += '/';
      text += path;
    }
    path = text;
  }
  return !path.IsEmpty();
}

bool CMenuMap::GetCommandTexts(UCString *tip, UCString *reason, int32_t commandId) const {
  if (!tip && !reason) return false;
  const CMenuItem *item = FindCommand(commandId);
  if (!item) return false;
  // Without a tip id the command id itself serves as the string id. A reason has no such fallback
  // and is then left as it was.
  if (tip) tip->LoadStringA(static_cast<unsigned>(item->GetTipId() ? item->GetTipId() : commandId));
  if (reason && item->GetReasonId()) reason->LoadStringA(static_cast<unsigned>(item->GetReasonId()));
  return (tip && !tip->IsEmpty()) || (reason && !reason->IsEmpty());
}

// Cuts the key text from the tab on and removes "(&F)" marks: "Name(&F)...\tCtrl+N" becomes
// "Name...", or "Name" with dropEllipsis. The result is built apart and text is written only at
// the end, because IsDoubleByte is asked about text by the same index that reads the copy. Returns
// false, with text untouched, when nothing changed.
bool StripMenuText(UCString &text, bool dropEllipsis) {
  const std::string in = text.GetStr();
  const int n = static_cast<int>(in.size());
  std::string out;
  for (int i = 0; i < n; ++i) {
    const char c = in[static_cast<size_t>(i)];
    if (text.IsDoubleByte(i)) {
      out += c;
      continue;
    }
    if (c == '\t') break;
    if (c == '(' && i + 3 < n && in[static_cast<size_t>(i) + 1] == '&' && !text.IsDoubleByte(i + 2) &&
        in[static_cast<size_t>(i) + 2] != '&' && in[static_cast<size_t>(i) + 3] == ')') {
      i += 3;
      continue;
    }
    if (c == '&') {
      if (i + 1 < n && !text.IsDoubleByte(i + 1) && in[static_cast<size_t>(i) + 1] == '&') out += '&';
      continue;
    }
    if (dropEllipsis && c == '.' && i + 2 < n && in[static_cast<size_t>(i) + 1] == '.' &&
        in[static_cast<size_t>(i) + 2] == '.') {
      i += 2;
      continue;
    }
    out += c;
  }
  if (out == in) return false;
  text = out.c_str();
  return true;
}

namespace {
// One table feeds both the menu items and GetCommandCode, so a command's id, text, name and code
// stay together in one row.
const struct {
  int32_t id, text;
  const char *name;
  uint32_t code;
} kListSetCommands[] = {{CListSetMenuMap::LIST_SET_NEW, 31200, "LIST_SET_NEW", 0x46303031},
                        {CListSetMenuMap::LIST_SET_RENAME, 31201, "LIST_SET_RENAME", 0x46303032},
                        {CListSetMenuMap::LIST_SET_DELETE, 31202, "LIST_SET_DELETE", 0x46303033}};
}  // namespace

CListSetMenuMap::CListSetMenuMap() {
  m_root = new CMenuItem;
  for (const auto &c : kListSetCommands) m_root->AddItem(CMenuItem::COMMAND, nullptr, c.id, c.text, 0, 0, c.name);
}

CListSetMenuMap::~CListSetMenuMap() {
  delete m_root;
  m_root = nullptr;
}

uint32_t CListSetMenuMap::GetCommandCode(int32_t commandId) {
  for (const auto &c : kListSetCommands)
    if (c.id == commandId) return c.code;
  return 0;
}
