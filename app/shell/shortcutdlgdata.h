// The model behind the shortcut dialog: it edits a shortcut set in place, keeps a copy for Cancel, offers
// the menus the pages list, and assigns keys by the dialog's rules: one key per command, a conflict
// shown to the user and removed on Yes, Enter and Esc never assignable.
#pragma once

#include <cstdint>
#include <memory>

#include "app/shell/accelerator.h"
#include "app/shell/appmenumap.h"

class CShortcutDlgData {
 public:
  explicit CShortcutDlgData(CAccelerator *edited);
  virtual ~CShortcutDlgData();
  CShortcutDlgData(const CShortcutDlgData &) = delete;
  CShortcutDlgData &operator=(const CShortcutDlgData &) = delete;

  // The owner of the questions asked.
  virtual HWND GetOwnerWindow() { return nullptr; }

  CAccelerator *GetEditedSet() const { return m_edited; }
  HMENU GetMainMenu() const { return m_mainMenu; }
  HMENU GetShortcutMenu() const { return m_shortcutMenu; }
  HMENU GetMaterialMenu() const { return m_materialMenu; }
  const CAppMenuMap &GetAppMenuMap() const { return *m_appMap; }
  const CShortcutMenuMap &GetShortcutMenuMap() const { return *m_shortcutMap; }
  const CMaterialMenuMap &GetMaterialMenuMap() const { return *m_materialMap; }

  int Apply();
  int Restore();
  // 0 unless the user agrees.
  int ResetToDefault();
  int RemoveCommandKey(int32_t commandId);
  int RemoveToolKey(uint32_t targetId);
  int FindNextKeyUser(CAccelItem *out, const CAccelItem *previous, uint16_t keyCode, uint16_t modifiers) const;
  int FindNextToolKeyUser(CToolKeyItem *out, const CToolKeyItem *previous, uint16_t keyCode) const;

  static bool FindCommandPath(const CMenuItem *node, int32_t commandId, UCString &path, const char *prefix);
  // One line per user of the key; false (and text 10013) when nothing uses it.
  bool DescribeKeyUsers(UCString &text, int32_t scope, uint16_t keyCode, uint16_t modifiers) const;
  // False when the user declined to take the key from its other users.
  bool SetCommandKey(int32_t scope, int32_t commandId, uint16_t keyCode, uint16_t modifiers);
  bool SetToolKey(uint32_t targetId, uint16_t keyCode);
  bool ResolveConflicts(int32_t scope, int32_t commandId, uint32_t toolTarget, uint16_t keyCode, uint16_t modifiers);

 private:
  bool PathOf(UCString &path, int32_t commandId) const;
  bool ToolKeyLine(UCString &line, uint32_t targetId) const;

  CAccelerator *m_edited;
  std::unique_ptr<CAccelerator> m_backup;
  HMENU m_mainMenu = nullptr;
  HMENU m_shortcutMenu = nullptr;
  HMENU m_materialMenu = nullptr;
  std::unique_ptr<CAppMenuMap> m_appMap;
  std::unique_ptr<CShortcutMenuMap> m_shortcutMap;
  std::unique_ptr<CMaterialMenuMap> m_materialMap;
};
