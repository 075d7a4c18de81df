// The keyboard shortcuts of the program: command shortcuts (a key with modifiers that runs a command) and
// tool keys (a single key that selects a tool or a colour slot), the accelerator table built from them,
// the key texts of menu items, and the stored form that names commands so that it outlives command ids.
#pragma once

#include <cstdint>
#include <vector>

#include "common/document/ucdocument.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CAppColorSet;
class CToolManager;

enum : uint16_t { ACCEL_CTRL = 1, ACCEL_SHIFT = 2, ACCEL_ALT = 4, ACCEL_EXTRA = 8 };
inline constexpr uint32_t ACCEL_CREATOR = 0x51565444u;  // 'QVTD'
inline constexpr uint32_t ACCEL_FILE_TYPE = 0x43524143u;  // 'CRAC'

// Key codes: 33-126 a character key (letters upper case), named keys multiples of 256, 0 no key.
UINT KeyCodeToVirtualKey(uint32_t keyCode);
uint16_t VirtualKeyToKeyCode(UINT virtualKey);
// The key code of the character the key types, Shift included (Shift with 6 gives "^").
uint16_t TypedKeyCode(UINT virtualKey, bool shift);
bool GetKeyName(UCString &text, uint16_t keyCode);
bool IsSameKey(uint16_t a, uint16_t b);
// Enter and Esc stay the dialogs' and the page's own: no shortcut takes them.
bool IsReservedShortcutKey(uint16_t keyCode);
// What the shortcut dialog's key field takes, and so all a shortcut file may give a command: a key of
// the scheme above that is not reserved, with Ctrl, Shift and Alt at most.
bool IsAssignableShortcut(uint16_t keyCode, uint16_t modifiers);

struct CAccelItem {
  int32_t scope = -1;
  int32_t commandId = 0;
  uint16_t keyCode = 0;
  uint16_t modifiers = 0;
  // Appends "Ctrl+", "Alt+", "Shift+" as set, then the key.
  void GetKeyText(UCString &text) const;
};

struct CToolKeyItem {
  uint32_t targetId = 0;
  uint16_t keyCode = 0;
};

class CAccelerator : public UCDocument {
 public:
  CAccelerator();
  CAccelerator(const CAccelerator &src);
  CAccelerator &operator=(const CAccelerator &) = delete;
  ~CAccelerator() override;

  // The lists only; the accelerator table stays.
  void CopyFrom(const CAccelerator &src);
  void Clear();

  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  bool GetItem(CAccelItem &item, int index) const;
  void AddItem(int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers);
  void AppendItem(const CAccelItem &item) { m_items.push_back(item); }
  // Overwrites an entry with the folding of AddItem.
  void SetItem(int index, int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers);
  void RemoveItem(int index);
  const CAccelItem *FindCommand(int32_t commandId) const;
  const CAccelItem *FindKey(uint16_t keyCode, uint16_t modifiers) const;
  bool UsesKey(uint16_t keyCode, uint16_t modifiers) const;
  // The key code of the virtual key with the modifier keys held now.
  const CAccelItem *FindVirtualKey(UINT virtualKey) const;
  int IndexOf(const CAccelItem &item) const;

  int GetToolKeyCount() const { return static_cast<int>(m_toolKeys.size()); }
  bool GetToolKey(CToolKeyItem &item, int index) const;
  void AddToolKey(uint32_t targetId, uint16_t keyCode) { m_toolKeys.push_back({targetId, keyCode}); }
  void SetToolKey(int index, uint32_t targetId, uint16_t keyCode);
  void RemoveToolKey(int index);
  const CToolKeyItem *FindToolKey(uint32_t targetId) const;
  int IndexOfToolKey(const CToolKeyItem &item) const;
  uint16_t GetToolKeyCode(uint32_t targetId) const;

  void CollectToolKeys(CToolManager *tools, CAppColorSet *slots);
  void ApplyToolKeys(CToolManager *tools, CAppColorSet *slots);
  // The tool keys into the application's tools and slots, and a fresh accelerator table.
  void Apply();

  // A new table the caller owns; none when it cannot be made.
  HACCEL CreateAcceleratorTable() const;
  HACCEL GetAcceleratorTable() const { return m_table; }
  // Non-zero when the message became a command.
  int TranslateShortcut(MSG *msg);

  void SetMenuItemShortcut(HMENU menu, int32_t commandId) const;
  void SetMenuShortcuts(HMENU menu) const;

  // A damaged document raises the archive's error and leaves the set as it was. Entries the shortcut
  // dialog could not have made (a key it refuses, a command or tool given twice, a key given to a second
  // command or to a tool and a command) are left out; the commands and tools they named are kept for
  // RestoreDropped.
  void Serialize(UCArchive &ar) override;
  int GetDroppedCount() const { return static_cast<int>(m_dropped.size() + m_droppedToolKeys.size()); }
  // Gives each command or tool whose entries were left out its key of defaults, when nothing here uses
  // that key.
  void RestoreDropped(const CAccelerator &defaults);

 private:
  void Read(UCArchive &ar);
  void Write(UCArchive &ar);
  void DestroyTable();

  std::vector<CAccelItem> m_items;
  std::vector<CToolKeyItem> m_toolKeys;
  std::vector<int32_t> m_dropped;
  std::vector<uint32_t> m_droppedToolKeys;
  HACCEL m_table = nullptr;
};
