// Menus of the program as trees of items (commands, submenus, separators) that build the real menus and
// serve as the dictionary of commands: id to persistent name and back, the path of a command through the
// menu texts, and its tip and explanation texts. Maps are built whole by their constructors and never
// change after; a caller builds one on the stack, asks it and drops it.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CMenuItem {
 public:
  // Tested as bits: a command, a node whose children are searched, either one a node with a menu text.
  enum Kind : int32_t { ROOT = 0, COMMAND = 1, SUBMENU = 2, SEPARATOR = 4 };

  CMenuItem() = default;
  CMenuItem(int32_t kind, CMenuItem *parent, int32_t commandId, int32_t textId, int32_t tipId, int32_t reasonId,
            const char *name);
  CMenuItem(const CMenuItem &) = delete;
  CMenuItem &operator=(const CMenuItem &) = delete;
  ~CMenuItem();

  // Appends a new child and answers it. The parent stored is the one given: a top-level submenu of a
  // menu bar, or an item placed on a popup map's root, keeps none.
  CMenuItem *AddItem(int32_t kind, CMenuItem *parent, int32_t commandId, int32_t textId, int32_t tipId = 0,
                     int32_t reasonId = 0, const char *name = nullptr);
  void DeleteChildren();

  int32_t GetKind() const { return m_kind; }
  int32_t GetCommandId() const { return m_commandId; }
  int32_t GetTextId() const { return m_textId; }
  int32_t GetTipId() const { return m_tipId; }
  int32_t GetReasonId() const { return m_reasonId; }
  const UCString &GetName() const { return m_name; }
  CMenuItem *GetParent() const { return m_parent; }
  int GetChildCount() const { return m_children.GetSize(); }
  CMenuItem *GetChild(int i) const { return m_children.GetAt(i); }
  // The menu text of a command or submenu, empty for any other node.
  void GetMenuText(UCString &text) const;

 private:
  int32_t m_kind = ROOT;
  int32_t m_commandId = 0;
  int32_t m_textId = 0;
  int32_t m_tipId = 0;
  int32_t m_reasonId = 0;
  UCString m_name;
  UCTArray<CMenuItem *, 0> m_children;
  CMenuItem *m_parent = nullptr;
};

class CMenuMap {
 public:
  CMenuMap() = default;
  CMenuMap(const CMenuMap &) = delete;
  CMenuMap &operator=(const CMenuMap &) = delete;
  // Each map deletes its own root.
  virtual ~CMenuMap() = default;

  CMenuItem *GetRoot() const { return m_root; }

  // Every node takes part, so id 0 finds the start node and an empty name.
  bool GetCommandName(UCString &name, int32_t commandId, const CMenuItem *start = nullptr) const;
  // 0 when no node has the name.
  int32_t FindCommandId(const char *name, const CMenuItem *start = nullptr) const;
  // Only command items below the start node match.
  CMenuItem *FindItem(const CMenuItem *start, int32_t commandId) const;
  CMenuItem *FindCommand(int32_t commandId) const { return FindItem(m_root, commandId); }

  void FillMenu(const CMenuItem *node, HMENU menu) const;
  // New menus filled from the root; the caller owns them.
  HMENU CreateMenuBar() const;
  HMENU CreatePopupMenu() const;

  // The menu texts from the top down joined by "/"; true when not empty.
  bool GetCommandPath(UCString &path, int32_t commandId, bool skipTopLevel, bool dropEllipsis) const;
  // The tip (the command id's own text when the tip id is 0) and the explanation of unavailability; a
  // text not asked for may be null. True when an asked-for text is not empty.
  bool GetCommandTexts(UCString *tip, UCString *reason, int32_t commandId) const;

 protected:
  CMenuItem *m_root = nullptr;
};

// Drops mnemonic marks, parenthesised mnemonics, the shortcut column after a tab and, when asked, "...".
// True when the text changed.
bool StripMenuText(UCString &text, bool dropEllipsis);

// The pattern list settings' set menu: new, rename and delete a set. Each command carries a code of four
// characters, the first in the high byte.
class CListSetMenuMap : public CMenuMap {
 public:
  enum : int32_t { LIST_SET_NEW = 45200, LIST_SET_RENAME = 45201, LIST_SET_DELETE = 45202 };
  CListSetMenuMap();
  ~CListSetMenuMap() override;
  // 0 for a command not on the menu.
  static uint32_t GetCommandCode(int32_t commandId);
};
