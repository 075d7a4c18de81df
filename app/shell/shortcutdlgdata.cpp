/*
 * Backs the editing of a shortcut set: changes go straight into the edited set, and a copy made at
 * the start allows them to be undone. The three menu maps turn command ids into readable menu
 * paths, and the two FindNext methods step through the users of a key. SetCommandKey() and
 * SetToolKey() both pass through ResolveConflicts(), which asks before it takes a key from its
 * present users, and then add, replace or remove one entry.
 */
#include "app/shell/shortcutdlgdata.h"

#include <vector>

#include "app/controls/menu.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/shell/toolmanager.h"
#include "common/base/ucalert.h"

namespace {
constexpr unsigned kResetQuestion = 0xD0800004u;
constexpr unsigned kConflictQuestion = 0xD4800006u;
}  // namespace

// The edited set is copied at once and then kept by pointer, so it must not be null and must
// outlive this object.
CShortcutDlgData::CShortcutDlgData(CAccelerator *edited)
    : m_edited(edited),
      m_backup(std::make_unique<CAccelerator>(*edited)),
      m_appMap(std::make_unique<CAppMenuMap>()),
      m_shortcutMap(std::make_unique<CShortcutMenuMap>()),
      m_materialMap(std::make_unique<CMaterialMenuMap>()) {
  if (HWND main = shellHooks().GetMainWindow()) m_mainMenu = GetMenu(main);
  m_shortcutMenu = m_shortcutMap->CreateMenuBar();
  m_materialMenu = m_materialMap->CreateMenuBar();
}

// Destroys the two menu bars created in the constructor. The main menu belongs to the main window
// and is just forgotten.
CShortcutDlgData::~CShortcutDlgData() {
  if (m_shortcutMenu) DestroyMenu(m_shortcutMenu);
  if (m_materialMenu) DestroyMenu(m_materialMenu);
  m_shortcutMenu = m_materialMenu = m_mainMenu = nullptr;
}

int CShortcutDlgData::Apply() {
  m_edited->Apply();
  return 1;
}

// The backup dates from construction and Apply() does not renew it, so this goes back to the
// opening state even after an Apply().
int CShortcutDlgData::Restore() {
  m_edited->CopyFrom(*m_backup);
  return 1;
}

int CShortcutDlgData::ResetToDefault() {
  UCAlert question;
  question.SetAlertID(kResetQuestion, 0);
  if (question.doAlert(GetOwnerWindow()) != IDYES) return 0;
  // Happens only after a Yes. If there are no default shortcuts the set stays empty, and the
  // answer is still 1.
  m_edited->Clear();
  if (CAccelerator *defaults = shellHooks().GetDefaultShortcuts()) m_edited->CopyFrom(*defaults);
  return 1;
}

int CShortcutDlgData::RemoveCommandKey(int32_t commandId) {
  const CAccelItem *item = m_edited->FindCommand(commandId);
  if (!item) return 0;
  m_edited->RemoveItem(m_edited->IndexOf(*item));
  return 1;
}

int CShortcutDlgData::RemoveToolKey(uint32_t targetId) {
  const CToolKeyItem *item = m_edited->FindToolKey(targetId);
  if (!item) return 0;
  m_edited->RemoveToolKey(m_edited->IndexOfToolKey(*item));
  return 1;
}

// Steps through the items on one key: null as previous starts at the front, a found item continues
// behind it. With matches at 2 and 5, the first call gives 2, the next scans from 3 and gives 5,
// the third scans from 6 and gives 0. An item no longer in the set ends the walk, so callers
// collect first and remove afterwards.
int CShortcutDlgData::FindNextKeyUser(CAccelItem *out, const CAccelItem *previous, uint16_t keyCode,
                                      uint16_t modifiers) const {
  int start = 0;
  if (previous) {
    int at = m_edited->IndexOf(*previous);
    if (at < 0) return 0;
    start = at + 1;
  }
  for (int i = start; i < m_edited->GetItemCount(); ++i) {
    CAccelItem item;
    m_edited->GetItem(item, i);
    if (IsSameKey(item.keyCode, keyCode) && item.modifiers == modifiers) {
      if (out) *out = item;
      return 1;
    }
  }
  return 0;
}

// The same walk over the tool keys, which carry no modifiers, so the key code alone decides.
int CShortcutDlgData::FindNextToolKeyUser(CToolKeyItem *out, const CToolKeyItem *previous, uint16_t keyCode) const {
  int start = 0;
  if (previous) {
    int at = m_edited->IndexOfToolKey(*previous);
    if (at < 0) return 0;
    start = at + 1;
  }
  for (int i = start; i < m_edited->GetToolKeyCount(); ++i) {
    CToolKeyItem item;
    m_edited->GetToolKey(item, i);
    if (IsSameKey(item.keyCode, keyCode)) {
      if (out) *out = item;
      return 1;
    }
  }
  return 0;
}

// Searches depth first, and the first match in menu order wins. The prefix grows by one level per
// call: a child "Open" under "File" is compared with full as "File/Open". The path is written on a
// match and otherwise left alone.
bool CShortcutDlgData::FindCommandPath(const CMenuItem *node, int32_t commandId, UCString &path, const char *prefix) {
  if (!node) return false;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const CMenuItem *child = node->GetChild(i);
    if (child->GetKind() & CMenuItem::SEPARATOR) continue;
    UCString text;
    child->GetMenuText(text);
    // An item without text is passed over together with everything below it.
    if (text.IsEmpty()) continue;
    StripMenuText(text, false);
    UCString full(prefix ? prefix : "");
    full += text;
    if ((child->GetKind() & CMenuItem::COMMAND) && child->GetCommandId() == commandId) {
      path = full;
      return true;
    }
    if (child->GetKind() & CMenuItem::SUBMENU) {
      full += "/";
      if (FindCommandPath(child, commandId, path, full)) return true;
    }
  }
  return false;
}

// The maps are tried in this order, so a command found in several shows its path in the
// application menu.
bool CShortcutDlgData::PathOf(UCString &path, int32_t commandId) const {
  return FindCommandPath(m_appMap->GetRoot(), commandId, path, "") ||
         FindCommandPath(m_shortcutMap->GetRoot(), commandId, path, "") ||
         FindCommandPath(m_materialMap->GetRoot(), commandId, path, "");
}

// A target is tried as a colour slot first and then as a tool. False means that it has no text to
// show, and callers leave such a user out.
bool CShortcutDlgData::ToolKeyLine(UCString &line, uint32_t targetId) const {
  if (ColorSlotKindLabel(line, targetId)) return true;
  CToolManager *tools = shellHooks().GetToolManager();
  CTool *tool = tools ? tools->FindTool(targetId) : nullptr;
  if (!tool) return false;
  UCString name;
  name.LoadStringA(static_cast<unsigned>(tool->GetNameId()));
  FormatStringWithText(line, 10014, name);
  return true;
}

bool CShortcutDlgData::DescribeKeyUsers(UCString &text, int32_t, uint16_t keyCode, uint16_t modifiers) const {
  std::vector<UCString> lines;
  CAccelItem item;
  for (int found = FindNextKeyUser(&item, nullptr, keyCode, modifiers); found;) {
    UCString path;
    if (PathOf(path, item.commandId)) lines.push_back(path);
    CAccelItem previous = item;
    found = FindNextKeyUser(&item, &previous, keyCode, modifiers);
  }
  // Tool keys are plain keys, so a combination with modifiers cannot meet one.
  if (modifiers == 0) {
    CToolKeyItem key;
    for (int found = FindNextToolKeyUser(&key, nullptr, keyCode); found;) {
      UCString line;
      if (ToolKeyLine(line, key.targetId)) lines.push_back(line);
      CToolKeyItem previous = key;
      found = FindNextToolKeyUser(&key, &previous, keyCode);
    }
  }
  text = "";
  if (lines.empty()) {
    // With no user to name, the text is still filled with a string of its own, and false tells the
    // caller so.
    text.LoadStringA(10013);
    return false;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return true;
}

// Collects the clashing entries first, asks once with all of them listed, and removes them after a
// Yes. False means that the user refused and the set is unchanged.
bool CShortcutDlgData::ResolveConflicts(int32_t, int32_t commandId, uint32_t toolTarget, uint16_t keyCode,
                                        uint16_t modifiers) {
  std::vector<CAccelItem> shortcuts;
  std::vector<CToolKeyItem> toolKeys;
  UCString lines;
  auto addLine = [&lines](const UCString &line) {
    if (!lines.IsEmpty()) lines += "\r\n";
    lines += line;
  };
  CAccelItem item;
  for (int found = FindNextKeyUser(&item, nullptr, keyCode, modifiers); found;) {
    UCString path;
    // The command's own entry is no conflict. An entry without a menu path is not listed and so is
    // not removed either.
    if (item.commandId != commandId && PathOf(path, item.commandId)) {
      shortcuts.push_back(item);
      addLine(path);
    }
    CAccelItem previous = item;
    found = FindNextKeyUser(&item, &previous, keyCode, modifiers);
  }
  // Skipped when the key is meant for a tool, so several tools may share one key.
  if (modifiers == 0 && toolTarget == 0) {
    CToolKeyItem key;
    for (int found = FindNextToolKeyUser(&key, nullptr, keyCode); found;) {
      UCString line;
      if (key.targetId != 0 && ToolKeyLine(line, key.targetId)) {
        toolKeys.push_back(key);
        addLine(line);
      }
      CToolKeyItem previous = key;
      found = FindNextToolKeyUser(&key, &previous, keyCode);
    }
  }
  if (shortcuts.empty() && toolKeys.empty()) return true;
  UCString keyText;
  // The key's text comes from the first clashing shortcut. With tool keys alone it is the key code
  // taken as a character, such as 0x42 for B.
  if (!shortcuts.empty())
    shortcuts.front().GetKeyText(keyText);
  else
    keyText = static_cast<char>(keyCode);
  UCAlert question;
  question.SetAlertID(kConflictQuestion, 0, keyText, lines);
  if (question.doAlert(GetOwnerWindow()) != IDYES) return false;
  // The index is looked up anew for each entry, because a removal can shift those behind it.
  for (const CAccelItem &s : shortcuts) m_edited->RemoveItem(m_edited->IndexOf(s));
  for (const CToolKeyItem &k : toolKeys) m_edited->RemoveToolKey(m_edited->IndexOfToolKey(k));
  return true;
}

bool CShortcutDlgData::SetCommandKey(int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers) {
  if (!ResolveConflicts(scope, commandId, 0, keyCode, modifiers)) return false;
  // Looked up after the conflicts are settled, since their removal can move the entries.
  const CAccelItem *first = m_edited->FindCommand(commandId);
  if (!first)
    m_edited->AddItem(scope, commandId, keyCode, modifiers);
  else if (keyCode)
    m_edited->SetItem(m_edited->IndexOf(*first), scope, commandId, keyCode, modifiers);
  else
    m_edited->RemoveItem(m_edited->IndexOf(*first));
  return true;
}

bool CShortcutDlgData::SetToolKey(uint32_t targetId, uint16_t keyCode) {
  // Keeps the low byte: 0x141 becomes 0x41.
  keyCode &= 0xFF;
  // Modifiers of 0 limit the clash to shortcuts on the bare key.
  if (!ResolveConflicts(-1, 0, targetId, keyCode, 0)) return false;
  // As with commands, a key code of 0 removes an existing entry, and any other replaces it.
  const CToolKeyItem *first = m_edited->FindToolKey(targetId);
  if (!first)
    m_edited->AddToolKey(targetId, keyCode);
  else if (keyCode)
    m_edited->SetToolKey(m_edited->IndexOfToolKey(*first), targetId, keyCode);
  else
    m_edited->RemoveToolKey(m_edited->IndexOfToolKey(*first));
  return true;
}
