// The application's dialogs in their least form: the preferences by page on a copy of them, the
// shortcut keys on the dialog data of the current set, the custom palette's layout and the version.
#pragma once

#include "app/controls/ucwdialogimpl.h"
#include "common/string/ucstring.h"

class CAppPreference;
class CShortcutDlgData;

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

class CWShortcutDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWShortcutDlg(CShortcutDlgData &data);
  int GetTemplateID() override { return 2421; }
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  CShortcutDlgData &m_data;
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
