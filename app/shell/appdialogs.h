// The application's dialogs: the preferences by page on a copy of them (only the layer page has
// controls), the shortcut keys on the dialog data of the current set, the custom palette's layout and
// the version.
#pragma once

#include "app/controls/ucwdialogimpl.h"
#include "app/shell/shortcutdlgdata.h"
#include "platform/win/wincommctl.h"
#include "common/string/ucstring.h"

class CAppPreference;

inline constexpr int PREF_PAGE_COUNT = 13;
// The page whose list of layer kinds opens each kind's preset.
inline constexpr int PREF_PAGE_LAYER = 9;

class CWPrefDlg : public UCWDialogImplT<UCWindow> {
 public:
  // page: the page to show first (1-13); a fixed page is the only one offered.
  CWPrefDlg(CAppPreference &preferences, int page, int fixedPage);
  ~CWPrefDlg() override;
  int GetTemplateID() override { return 2420; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  int GetPage() const { return m_page; }
  // The edited copy; taken over page by page on OK.
  CAppPreference &GetEdited() { return *m_edited; }
  // The preset of the kind in the layer page's list, edited in the layer property dialog.
  void EditLayerPreset(int layerKind);

 private:
  void ShowPageControls();

  CAppPreference &m_preferences;
  CAppPreference *m_edited;
  int m_page;
  int m_fixedPage;
};

// The shortcut keys of the user's set, page by page: the menu commands, the commands that exist only as
// shortcuts, and the tools and colour slots. A key pressed in the key field stays there until Assign gives
// it to the selected item; Clear takes the selected item's key away. Every change is made at once in the
// set; Cancel puts it back as it was.
class CWShortcutDlg : public UCWDialogImplT<UCWindow>, public CShortcutDlgData {
 public:
  enum Page { PAGE_MENU = 0, PAGE_SHORTCUT = 1, PAGE_TOOL = 2 };
  explicit CWShortcutDlg(CAccelerator *edited);
  ~CWShortcutDlg() override;
  int GetTemplateID() override { return 2421; }
  HWND GetOwnerWindow() override { return m_hWnd; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // What the key field holds (key code 0: nothing yet).
  uint16_t GetFieldKey() const { return m_keyCode; }
  uint16_t GetFieldModifiers() const { return m_modifiers; }
  // The key pressed in the field: false, and the field unchanged, for a key that cannot be assigned.
  bool TakeFieldKey(UINT virtualKey, uint16_t modifiers);
  void ShowPage(int page);
  int GetPage() const { return m_page; }
  // The selected tree item's command id or tool target; 0 when a submenu or nothing is selected.
  uint32_t GetSelectedTarget() const;
  bool Assign();
  bool Clear();

 private:
  class KeyField;
  void FillMenu(HTREEITEM parent, const CMenuItem *node, bool materialTitle);
  void FillTools();
  HTREEITEM AddItem(HTREEITEM parent, const char *text, LPARAM target);
  void ItemText(UCString &text, LPARAM target) const;
  void RefreshItems(HTREEITEM first);
  void ShowKeyUsers();

  KeyField *m_field = nullptr;
  int m_page = PAGE_MENU;
  uint16_t m_keyCode = 0;
  uint16_t m_modifiers = 0;
};

class CWCustomizeDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWCustomizeDlg(const char *name, const char *path);
  int GetTemplateID() override { return 2422; }
  int DataToControls() override;
  int ControlsToData() override;
  UCString name;
  UCString path;
};

class CWVersionDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWVersionDlg();
  int GetTemplateID() override { return 2423; }
  int DataToControls() override;
};
