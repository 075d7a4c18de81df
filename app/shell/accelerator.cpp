/*
 * Keeps the list of command shortcuts and the list of tool keys, and turns both into effects.
 * Apply pushes tool keys into the tools and colour slots and builds the Win32 accelerator table,
 * which TranslateShortcut then runs each message through. While the mouse is captured that table
 * is bypassed and the command list is searched directly. Storing goes through Serialize, which
 * writes commands by name and on loading filters entries into a temporary set before swapping it
 * in. Editing the lists does not touch a table already built, so Apply has to follow for changes
 * to fire.
 */
#include "app/shell/accelerator.h"

#include <memory>

#include "app/shell/appcolorset.h"
#include "app/shell/appmenumap.h"
#include "app/shell/shellhooks.h"
#include "app/shell/toolmanager.h"
#include "common/archive/ucarchive.h"
#include "common/menu/ucmenu.h"
#include "core/documents/qvformerror.h"
#include "platform/ulw/ulhooks.h"

namespace {

// Named codes have a zero low byte, so none can collide with a character code, which is 33 to 126.
struct NamedKey {
  uint16_t code;
  UINT vk;
  const char *name;
};

// The codes are written to stored documents, so changing one changes what existing documents mean.
// They are not evenly spaced: F6 is 0x1900 but F7 is 0x2000, and Tab sits between F12 and F13, so
// never compute one from a function key's number.
const NamedKey kNamedKeys[] = {
    {0x0100, VK_RETURN, "Enter"},     {0x0200, VK_ESCAPE, "Esc"},       {0x0300, VK_SPACE, "Space"},
    {0x0400, VK_PRIOR, "PageUp"},     {0x0500, VK_NEXT, "PageDown"},    {0x0600, VK_END, "End"},
    {0x0700, VK_HOME, "Home"},        {0x0800, VK_INSERT, "Insert"},    {0x0900, VK_DELETE, "Delete"},
    {0x1000, VK_MULTIPLY, "Num *"},   {0x1100, VK_ADD, "Num +"},        {0x1200, VK_SUBTRACT, "Num -"},
    {0x1300, VK_DIVIDE, "Num /"},     {0x1400, VK_F1, "F1"},            {0x1500, VK_F1 + 1, "F2"},
    {0x1600, VK_F1 + 2, "F3"},        {0x1700, VK_F1 + 3, "F4"},        {0x1800, VK_F1 + 4, "F5"},
    {0x1900, VK_F1 + 5, "F6"},        {0x2000, VK_F1 + 6, "F7"},        {0x2100, VK_F1 + 7, "F8"},
    {0x2200, VK_F1 + 8, "F9"},        {0x2300, VK_F1 + 9, "F10"},       {0x2400, VK_F1 + 10, "F11"},
    {0x2500, VK_F1 + 11, "F12"},      {0x2600, VK_TAB, "Tab"},          {0x2700, VK_F1 + 12, "F13"},
    {0x2800, VK_F1 + 13, "F14"},      {0x2900, VK_F1 + 14, "F15"},      {0x2A00, VK_F1 + 15, "F16"},
    {0x2B00, VK_F1 + 16, "F17"},      {0x2C00, VK_F1 + 17, "F18"},      {0x2D00, VK_F1 + 18, "F19"},
    {0x2E00, VK_F1 + 19, "F20"},      {0x2F00, VK_F1 + 20, "F21"},      {0x3000, VK_F1 + 21, "F22"},
    {0x3100, VK_F1 + 22, "F23"},      {0x3200, VK_F1 + 23, "F24"},      {0x3300, VK_BACK, "BackSpace"},
};

// A code with a non-zero low byte, such as 0x0150, is refused before the search; a gap such as
// 0x1A00 passes that test and fails in the table.
const NamedKey *FindNamed(uint16_t code) {
  if (code == 0 || (code & 0xFF) != 0) return nullptr;
  for (const NamedKey &k : kNamedKeys)
    if (k.code == code) return &k;
  return nullptr;
}

// Both ends are included. CreateAcceleratorTable skips these ids, though their entries stay in the
// list.
bool IsRulerCommand(int32_t id) { return id >= 46001 && id <= 46005; }

// Printable and neither digit nor letter. Setting bit 0x20 folds upper case onto lower, so one
// range test covers both: 'A' (0x41) becomes 0x61, while '[' (0x5B) becomes 0x7B and stays
// outside.
bool IsSignKey(uint16_t code) {
  return code >= 33 && code <= 126 && !(code >= '0' && code <= '9') && !((code | 0x20) >= 'a' && (code | 0x20) <= 'z');
}

// The main-row key for the keypad's + and -.
UINT MainRowKey(UINT keypad) { return keypad == VK_ADD ? VK_OEM_PLUS : keypad == VK_SUBTRACT ? VK_OEM_MINUS : 0; }

// Ctrl, Shift or the extra flag turns a lower-case letter into upper case. Alt alone does not: 'n'
// with Ctrl is kept as 'N', but 'n' with Alt or with nothing stays 'n'.
uint16_t FoldKey(uint16_t keyCode, uint16_t modifiers) {
  if (((modifiers & (ACCEL_CTRL | ACCEL_SHIFT | ACCEL_EXTRA)) != 0 || keyCode >= 256) && keyCode >= 'a' &&
      keyCode <= 'z')
    return static_cast<uint16_t>(keyCode - 32);
  return keyCode;
}

// The three maps that name commands, in the order names are looked up.
struct CommandMaps {
  CAppMenuMap app;
  CShortcutMenuMap shortcut;
  CMaterialMenuMap material;
  // The first map that knows the id supplies the name. Id 0 means no command and is refused before
  // any lookup.
  bool Name(UCString &name, int32_t id) const {
    if (id == 0) return false;
    return app.GetCommandName(name, id) || shortcut.GetCommandName(name, id) || material.GetCommandName(name, id);
  }
  // Searches in the same order as Name and returns 0 for a null, empty or unknown name; Read skips
  // an entry on that 0.
  int32_t Id(const char *name) const {
    if (!name || !*name) return 0;
    int32_t id = app.FindCommandId(name);
    if (!id) id = shortcut.FindCommandId(name);
    if (!id) id = material.FindCommandId(name);
    return id;
  }
};

}  // namespace

// Only the low 16 bits count. For a character the shift state in the high byte of VkKeyScanA is
// masked off, so '<' and ',' give the same virtual key. An unknown code gives 0.
UINT KeyCodeToVirtualKey(uint32_t keyCode) {
  uint16_t code = static_cast<uint16_t>(keyCode);
  // The key that types the character on the US table, without its Shift.
  if (code >= 33 && code <= 126) return static_cast<UINT>(VkKeyScanA(static_cast<CHAR>(code)) & 0xFF);
  const NamedKey *k = FindNamed(code);
  return k ? k->vk : 0;
}

uint16_t VirtualKeyToKeyCode(UINT virtualKey) {
  // The table goes first so that keypad keys keep their own codes: VK_ADD gives 0x1100 rather than
  // the character '+'.
  for (const NamedKey &k : kNamedKeys)
    if (k.vk == virtualKey) return k.code;
  // This is the unshifted character. A dead key comes back with the top bit set, falls outside the
  // range and gives 0.
  UINT ch = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR);
  return ch >= 33 && ch <= 126 ? static_cast<uint16_t>(ch) : 0;
}

// On failure the text is left as it was. IsAssignableShortcut also relies on the result to tell
// whether a code is a key at all.
bool GetKeyName(UCString &text, uint16_t keyCode) {
  if (keyCode >= 33 && keyCode <= 126) {
    text = static_cast<char>(keyCode);
    return true;
  }
  const NamedKey *k = FindNamed(keyCode);
  if (!k) return false;
  text = k->name;
  return true;
}

bool IsReservedShortcutKey(uint16_t keyCode) { return keyCode == 0x0100 || keyCode == 0x0200; }

// The name itself is thrown away; it only proves that the key exists, which also rules out code 0.
// Any modifier bit beyond the three, such as ACCEL_EXTRA or 0x10, refuses the key.
bool IsAssignableShortcut(uint16_t keyCode, uint16_t modifiers) {
  UCString name;
  return GetKeyName(name, keyCode) && !IsReservedShortcutKey(keyCode) &&
         (modifiers & ~(ACCEL_CTRL | ACCEL_SHIFT | ACCEL_ALT)) == 0;
}

namespace {
bool IsLetter(uint16_t code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }
bool IsCharacter(uint16_t code) { return code >= 33 && code <= 126; }
}  // namespace

uint16_t TypedKeyCode(UINT virtualKey, bool shift) {
  const uint16_t code = VirtualKeyToKeyCode(virtualKey);
  // A letter is one key in both cases; another key with Shift types another sign ("^" is not "6").
  if (!shift || !IsCharacter(code) || IsLetter(code)) return code;
  // The high byte of VkKeyScanA must be exactly 1, Shift and nothing else. For '6' (0x36) the
  // search wants 0x136 and finds '^'. If no character matches, the unshifted code is returned.
  for (int ch = 33; ch <= 126; ++ch)
    if (VkKeyScanA(static_cast<CHAR>(ch)) == static_cast<SHORT>(0x100 | (virtualKey & 0xFF)))
      return static_cast<uint16_t>(ch);
  return code;
}

bool IsSameKey(uint16_t a, uint16_t b) {
  if (a == b) return true;
  // A letter matches its other case; other signs match only with the same Shift.
  if (IsCharacter(a) && IsCharacter(b) && !(IsLetter(a) && IsLetter(b)))
    return VkKeyScanA(static_cast<CHAR>(a)) == VkKeyScanA(static_cast<CHAR>(b));
  // Letters and named keys are compared by virtual key. Two codes that both lack a key map to 0
  // and so count as the same, for example 0x1A00 and 0x1B00.
  return KeyCodeToVirtualKey(a) == KeyCodeToVirtualKey(b);
}

// Appends to the text, so a caller can put the item's label and a tab in front.
void CAccelItem::GetKeyText(UCString &text) const {
  if (modifiers & ACCEL_CTRL) text += "Ctrl+";
  if (modifiers & ACCEL_ALT) text += "Alt+";
  if (modifiers & ACCEL_SHIFT) text += "Shift+";
  // Without Ctrl, Shift or the extra flag, a code below 256 is added as a raw character; Alt alone
  // also comes this way. Named keys such as 0x1700 take the other branch, and one without a name
  // leaves just the modifiers, as in "Ctrl+".
  if ((modifiers & (ACCEL_CTRL | ACCEL_SHIFT | ACCEL_EXTRA)) == 0 && keyCode < 256) {
    if (keyCode) text += static_cast<char>(keyCode);
  } else if (keyCode) {
    UCString name;
    if (GetKeyName(name, keyCode)) text += name;
  }
}

// ---- CAccelerator ---------------------------------------------------------------------------------

CAccelerator::CAccelerator() : UCDocument(ACCEL_CREATOR, ACCEL_FILE_TYPE, 0x0100) {}

// Starting from the default constructor leaves m_table null. The handle must not be shared, since
// each destructor destroys its own.
CAccelerator::CAccelerator(const CAccelerator &src) : CAccelerator() { CopyFrom(src); }

CAccelerator::~CAccelerator() { DestroyTable(); }

void CAccelerator::DestroyTable() {
  if (m_table) DestroyAcceleratorTable(m_table);
  // Null makes the next TranslateShortcut build a new table instead of using a destroyed handle.
  m_table = nullptr;
}

// The dropped commands and tools are not copied, so RestoreDropped on the copy does not act for
// the source.
void CAccelerator::CopyFrom(const CAccelerator &src) {
  if (&src == this) return;
  m_items = src.m_items;
  m_toolKeys = src.m_toolKeys;
}

void CAccelerator::Clear() {
  m_items.clear();
  m_toolKeys.clear();
}

// An index out of range returns false and leaves the item untouched.
bool CAccelerator::GetItem(CAccelItem &item, int index) const {
  if (index < 0 || index >= GetItemCount()) return false;
  item = m_items[static_cast<size_t>(index)];
  return true;
}

// Neither the key nor a duplicate is checked here; Read tests both before it calls this.
void CAccelerator::AddItem(int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers) {
  m_items.push_back({scope, commandId, FoldKey(keyCode, modifiers), modifiers});
}

void CAccelerator::SetItem(int index, int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[static_cast<size_t>(index)] = {scope, commandId, FoldKey(keyCode, modifiers), modifiers};
}

void CAccelerator::RemoveItem(int index) {
  if (index >= 0 && index < GetItemCount()) m_items.erase(m_items.begin() + index);
}

// With several entries for one command the first wins. The pointer leads into m_items and holds
// only until that list changes.
const CAccelItem *CAccelerator::FindCommand(int32_t commandId) const {
  for (const CAccelItem &item : m_items)
    if (item.commandId == commandId) return &item;
  return nullptr;
}

// An exact match, unlike UsesKey: 'n' does not find an entry stored as 'N'.
const CAccelItem *CAccelerator::FindKey(uint16_t keyCode, uint16_t modifiers) const {
  for (const CAccelItem &item : m_items)
    if (item.keyCode == keyCode && item.modifiers == modifiers) return &item;
  return nullptr;
}

// Reads the modifiers at the time of the call and uses the unshifted key code, so Shift with 6
// looks for '6' with ACCEL_SHIFT.
const CAccelItem *CAccelerator::FindVirtualKey(UINT virtualKey) const {
  uint16_t modifiers = 0;
  if (ulGetKeyState(VK_CONTROL)) modifiers |= ACCEL_CTRL;
  if (ulGetKeyState(VK_SHIFT)) modifiers |= ACCEL_SHIFT;
  if (ulGetKeyState(VK_MENU)) modifiers |= ACCEL_ALT;
  return FindKey(VirtualKeyToKeyCode(virtualKey), modifiers);
}

// The scope is not compared.
int CAccelerator::IndexOf(const CAccelItem &item) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].keyCode == item.keyCode && m_items[i].modifiers == item.modifiers &&
        m_items[i].commandId == item.commandId)
      return static_cast<int>(i);
  return -1;
}

bool CAccelerator::GetToolKey(CToolKeyItem &item, int index) const {
  if (index < 0 || index >= GetToolKeyCount()) return false;
  item = m_toolKeys[static_cast<size_t>(index)];
  return true;
}

void CAccelerator::SetToolKey(int index, uint32_t targetId, uint16_t keyCode) {
  if (index >= 0 && index < GetToolKeyCount()) m_toolKeys[static_cast<size_t>(index)] = {targetId, keyCode};
}

void CAccelerator::RemoveToolKey(int index) {
  if (index >= 0 && index < GetToolKeyCount()) m_toolKeys.erase(m_toolKeys.begin() + index);
}

const CToolKeyItem *CAccelerator::FindToolKey(uint32_t targetId) const {
  for (const CToolKeyItem &item : m_toolKeys)
    if (item.targetId == targetId) return &item;
  return nullptr;
}

int CAccelerator::IndexOfToolKey(const CToolKeyItem &item) const {
  for (size_t i = 0; i < m_toolKeys.size(); ++i)
    if (m_toolKeys[i].targetId == item.targetId && m_toolKeys[i].keyCode == item.keyCode) return static_cast<int>(i);
  return -1;
}

// 0 stands for no key, and ApplyToolKeys passes it on to clear the key of a tool that is not in
// the list.
uint16_t CAccelerator::GetToolKeyCode(uint32_t targetId) const {
  const CToolKeyItem *item = FindToolKey(targetId);
  return item ? item->keyCode : 0;
}

// Replaces the whole tool key list. Hidden tools and targets without a key get no entry.
void CAccelerator::CollectToolKeys(CToolManager *tools, CAppColorSet *slots) {
  m_toolKeys.clear();
  if (tools)
    for (int g = 0; g < tools->GetGroupCount(); ++g) {
      CToolGroup *group = tools->GetGroup(g);
      for (int i = 0; i < group->GetCount(); ++i) {
        CTool *tool = group->GetAt(i);
        if (!tool->IsHidden() && tool->GetSingleKey()) AddToolKey(tool->GetKindId(), tool->GetSingleKey());
      }
    }
  if (slots)
    for (int slot = 0; slot < slots->GetItemCount(); ++slot) {
      uint32_t kind = ColorSlotKindOfSlot(slot);
      uint32_t key = slots->GetKindKey(kind);
      // Only the low 16 bits of the slot's value are the key.
      if (key & 0xFFFF) AddToolKey(kind, static_cast<uint16_t>(key));
    }
}

void CAccelerator::ApplyToolKeys(CToolManager *tools, CAppColorSet *slots) {
  if (tools)
    for (int g = 0; g < tools->GetGroupCount(); ++g) {
      CToolGroup *group = tools->GetGroup(g);
      for (int i = 0; i < group->GetCount(); ++i) {
        CTool *tool = group->GetAt(i);
        // CollectToolKeys leaves hidden tools out of the list, so without this test applying a
        // collected list would clear their keys.
        if (!tool->IsHidden()) tool->SetSingleKey(GetToolKeyCode(tool->GetKindId()));
      }
    }
  if (slots)
    for (int slot = 0; slot < 4; ++slot) {
      uint32_t kind = ColorSlotKindOfSlot(slot);
      slots->SetKindKey(kind, GetToolKeyCode(kind));
    }
}

void CAccelerator::Apply() {
  ApplyToolKeys(shellHooks().GetToolManager(), shellHooks().GetColorSlots());
  DestroyTable();
  m_table = CreateAcceleratorTable();
}

HACCEL CAccelerator::CreateAcceleratorTable() const {
  // Aliases wait in their own list because the table is matched from the front, and a shortcut the
  // set really holds must win over an alias for the same keys.
  std::vector<ACCEL> entries, aliases;
  entries.reserve(m_items.size() + 10);
  for (const CAccelItem &item : m_items) {
    if (IsRulerCommand(item.commandId)) continue;
    ACCEL a{};
    a.fVirt = FVIRTKEY | FNOINVERT;
    if (item.modifiers & ACCEL_CTRL) a.fVirt |= FCONTROL;
    if (item.modifiers & ACCEL_SHIFT) a.fVirt |= FSHIFT;
    if (item.modifiers & ACCEL_ALT) a.fVirt |= FALT;
    // A table entry holds 16 bits, so a command id must fit in 65535 to arrive unchanged.
    a.cmd = static_cast<WORD>(item.commandId);
    // A sign alone ("^", "<", "+") is the character, typed by whatever keys type it on the layout in use.
    if (IsSignKey(item.keyCode) && !(item.modifiers & (ACCEL_CTRL | ACCEL_ALT | ACCEL_SHIFT))) {
      // Without FVIRTKEY the entry matches WM_CHAR instead of a key press, so it fires only after
      // the message loop has called TranslateMessage.
      entries.push_back(ACCEL{FNOINVERT, item.keyCode, a.cmd});
      continue;
    }
    // A sign with a modifier comes here and goes by its key: '=' with Ctrl and Shift becomes
    // VK_OEM_PLUS with both flags.
    a.key = static_cast<WORD>(KeyCodeToVirtualKey(item.keyCode));
    entries.push_back(a);
    // The keypad digit fires the same command: '1' adds VK_NUMPAD0 + 1 beside the main-row key.
    if (item.keyCode >= '0' && item.keyCode <= '9') {
      a.key = static_cast<WORD>(VK_NUMPAD0 + (item.keyCode - '0'));
      entries.push_back(a);
    }
    // Only entries with Ctrl get an alias, so Num + alone does not fire on the main-row key.
    if (const UINT main = MainRowKey(a.key); main && (a.fVirt & FCONTROL))
      aliases.push_back(ACCEL{a.fVirt, static_cast<WORD>(main), a.cmd});
  }
  // Ctrl with the keypad's + and - also comes from the main row, with or without the Shift that "+" may
  // need; behind every key of the set itself.
  for (ACCEL alias : aliases) {
    entries.push_back(alias);
    // Ctrl with Num + thus yields both Ctrl and Ctrl+Shift on VK_OEM_PLUS. An alias that already
    // has Shift is not added twice.
    if (!(alias.fVirt & FSHIFT))
      entries.push_back(ACCEL{static_cast<BYTE>(alias.fVirt | FSHIFT), alias.key, alias.cmd});
  }
  // Windows makes no table from zero entries. The caller then keeps a null handle, and
  // TranslateShortcut tries again at its next message.
  if (entries.empty()) return nullptr;
  return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

int CAccelerator::TranslateShortcut(MSG *msg) {
  HWND main = shellHooks().GetMainWindow();
  if (!main || !msg) return 0;
  if (!m_table) m_table = CreateAcceleratorTable();
  // The command goes to the main window, whichever window the message was meant for.
  if (!GetCapture()) return m_table ? TranslateAcceleratorA(main, m_table, msg) : 0;
  // During a drag only the zoom keys count, and the tool takes them.
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  const CAccelItem *item = FindVirtualKey(static_cast<UINT>(msg->wParam));
  // The table and its aliases are not used here, so the main-row keys are mapped to the keypad by
  // hand. The lookup asks for Ctrl alone, which lets Ctrl+Shift with the plus key find the
  // Ctrl+Num + entry too.
  if (!item && ulGetKeyState(VK_CONTROL)) {
    const UINT keypad = msg->wParam == VK_OEM_PLUS ? VK_ADD : msg->wParam == VK_OEM_MINUS ? VK_SUBTRACT : 0;
    if (keypad) item = FindKey(VirtualKeyToKeyCode(keypad), ACCEL_CTRL);
  }
  // Any other shortcut returns 0 during the capture, even when it is in the set.
  if (!item || (item->commandId != 40802 && item->commandId != 40803)) return 0;
  CToolManager *tools = shellHooks().GetToolManager();
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  return tool ? tool->OnCommand(item->commandId) : 0;
}

void CAccelerator::SetMenuItemShortcut(HMENU menu, int32_t commandId) const {
  UCMenu m;
  m.Attach(menu, 0);
  UCString text;
  m.GetMenuStringA(static_cast<unsigned>(commandId), text, 1);
  // Everything from the first tab on is cut before the key is added, so repeated calls do not pile
  // up texts: "Undo\tCtrl+Y" becomes "Undo", then "Undo\tCtrl+Z". A command without a shortcut
  // keeps only its label.
  int tab = text.Find("\t");
  if (tab >= 0) {
    UCString cut(text.Mid(0, tab));
    text = cut;
  }
  if (const CAccelItem *item = FindCommand(commandId)) {
    text += "\t";
    item->GetKeyText(text);
  }
  // Rewriting the text resets the item's state; the states the menu was given stay.
  const UINT state = GetMenuState(menu, static_cast<UINT>(commandId), MF_BYCOMMAND);
  m.SetMenuString(static_cast<unsigned>(commandId), text, 1);
  // GetMenuState gives -1 when the menu has no such item, and those bits must not be read as
  // flags.
  if (state != static_cast<UINT>(-1)) {
    EnableMenuItem(menu, static_cast<UINT>(commandId), MF_BYCOMMAND | (state & (MF_GRAYED | MF_DISABLED)));
    CheckMenuItem(menu, static_cast<UINT>(commandId), MF_BYCOMMAND | (state & MF_CHECKED));
  }
  m.Detach();
}

void CAccelerator::SetMenuShortcuts(HMENU menu) const {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Submenus are walked recursively first, since an item that opens one has no command id of its
    // own.
    if (HMENU sub = GetSubMenu(menu, i)) {
      SetMenuShortcuts(sub);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    // 0 is the id of a separator.
    if (id != 0 && id != 0xFFFFFFFFu) SetMenuItemShortcut(menu, static_cast<int32_t>(id));
  }
}

void CAccelerator::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    Read(ar);
  else
    Write(ar);
}

// The order of values and the nesting of sections must match Read step for step. The scope is not
// stored.
void CAccelerator::Write(UCArchive &ar) {
  CommandMaps maps;
  WriteVersionInfo(ar);
  ar.BeginSection();
  ar << ACCEL_CREATOR;
  ar.EndSection();
  ar.BeginSection();
  ar << static_cast<int32_t>(m_items.size());
  for (const CAccelItem &item : m_items) {
    UCString name;
    // A command without a name still writes its entry, because the count written before the loop
    // covers it.
    if (!maps.Name(name, item.commandId)) name = "";
    ar.BeginSection();
    ar << name << item.keyCode << item.modifiers;
    ar.EndSection();
  }
  ar.EndSection();
  ar.BeginSection();
  ar << static_cast<int32_t>(m_toolKeys.size());
  for (const CToolKeyItem &key : m_toolKeys) {
    ar.BeginSection();
    // One byte is stored, so 0x0134 comes back as 0x34.
    ar << key.targetId << static_cast<unsigned char>(key.keyCode);
    ar.EndSection();
  }
  ar.EndSection();
}

// Read into a fresh set and take it over only once the whole document was read: a damaged document
// leaves the shortcuts in force as they were.
void CAccelerator::Read(UCArchive &ar) {
  CommandMaps maps;
  CAccelerator fresh;
  qvReadStoredForm([&] {
    ReadVersionInfo(ar);
    uint32_t creator = 0;
    ar.BeginSection();
    ar >> creator;
    ar.EndSection();
    int32_t count = 0;
    ar.BeginSection();
    ar >> count;
    if (count < 0) ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t i = 0; i < count; ++i) {
      UCString name;
      uint16_t keyCode = 0, modifiers = 0;
      ar.BeginSection();
      ar >> name >> keyCode >> modifiers;
      ar.EndSection();
      // Passed over without being noted, so such an entry does not show in GetDroppedCount.
      if (modifiers & ACCEL_EXTRA) continue;
      int32_t id = maps.Id(name);
      // Unknown names and these three commands are also passed over without a note.
      if (id == 0 || id == 40082 || id == 40083 || id == 41032) continue;
      // The first entry in the document wins: after Ctrl+U for one command, a second key for it or
      // a second command on Ctrl+U is dropped.
      if (!IsAssignableShortcut(keyCode, modifiers) || fresh.FindCommand(id) || fresh.UsesKey(keyCode, modifiers)) {
        fresh.m_dropped.push_back(id);
        continue;
      }
      fresh.AddItem(0, id, keyCode, modifiers);
    }
    ar.EndSection();
    ar.BeginSection();
    ar >> count;
    if (count < 0) ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t i = 0; i < count; ++i) {
      uint32_t target = 0;
      unsigned char key = 0;
      ar.BeginSection();
      ar >> target >> key;
      ar.EndSection();
      // One key alone for each tool or slot, as the dialog gives it: tools of a family share a key, but no
      // command takes that key alone.
      if (!IsAssignableShortcut(key, 0) || fresh.FindToolKey(target) || fresh.UsesKey(key, 0)) {
        fresh.m_droppedToolKeys.push_back(target);
        continue;
      }
      fresh.AddToolKey(target, key);
    }
    ar.EndSection();
  });
  // Reached only when nothing was thrown. Dropped lists of an earlier load are replaced as well,
  // but m_table still holds the old shortcuts until Apply.
  m_items.swap(fresh.m_items);
  m_toolKeys.swap(fresh.m_toolKeys);
  m_dropped.swap(fresh.m_dropped);
  m_droppedToolKeys.swap(fresh.m_droppedToolKeys);
}

// As the shortcut dialog matches keys: a letter in either case is one key.
bool CAccelerator::UsesKey(uint16_t keyCode, uint16_t modifiers) const {
  for (const CAccelItem &item : m_items)
    if (item.modifiers == modifiers && IsSameKey(item.keyCode, keyCode)) return true;
  return false;
}

// Commands are restored before tools, so a tool cannot take a key that a command has just got
// back.
void CAccelerator::RestoreDropped(const CAccelerator &defaults) {
  for (int32_t id : m_dropped) {
    const CAccelItem *standard = defaults.FindCommand(id);
    // A command can be noted as dropped and still have a key from its first entry; it keeps that
    // one.
    if (standard && !FindCommand(id) && !UsesKey(standard->keyCode, standard->modifiers)) AppendItem(*standard);
  }
  for (uint32_t target : m_droppedToolKeys) {
    const uint16_t standard = defaults.GetToolKeyCode(target);
    // Only commands block the key. Another tool may already have it, as Read also allows.
    if (standard && !FindToolKey(target) && !UsesKey(standard, 0)) AddToolKey(target, standard);
  }
  // Those that found no free key are forgotten too, so a second call does nothing.
  m_dropped.clear();
  m_droppedToolKeys.clear();
}
