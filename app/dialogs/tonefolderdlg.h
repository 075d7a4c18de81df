// The user's tone folders: the name and icon of a new or renamed folder, and where a pattern is
// registered as a tone under which name.
#pragma once

#include <cstdint>

#include "app/controls/explorertree.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/resizedlgbase.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CToneFolder;

class CWToneFolderDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int32_t { MODE_RENAME = 0, MODE_NEW = 1 };
  enum : int { ID_NAME = 1073, ID_ICONS = 1074 };
  static constexpr int kNameLimit = 80;
  // The icon taken when none is chosen.
  static constexpr int32_t kFallbackIcon = 3;

  // MODE_NEW: a folder inside path; MODE_RENAME: the folder path itself.
  CWToneFolderDlg(const UCFilePath &path, int32_t mode);
  int GetTemplateID() override { return 378; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;

  UCFilePath m_parentFolder;
  UCFilePath m_resultPath;
  UCString m_name;
  int32_t m_mode;
  int32_t m_iconIndex = 0;

 private:
  UCWEdit m_nameEdit;
  UCWListViewCtrl m_icons;
  UCWImageList m_images;
};

class CWRegistPatternToneDlg : public UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>> {
 public:
  enum : int { ID_TREE = 1220, ID_NAME = 1218, ID_STATUS = 1221, ID_NEW_FOLDER = 1521 };
  static constexpr int kNameLimit = 80;
  static constexpr int kPathLimit = 200;

  CWRegistPatternToneDlg();
  ~CWRegistPatternToneDlg() override;
  int GetTemplateID() override { return 530; }
  const RESIZEANCHOR *GetResizeAnchors(int &count) const override;
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The new-folder button's work: a tone folder in the selected folder; 1 when one was made.
  int MakeFolderBelowSelection();

  UCString m_name;
  UCFilePath m_folder;

 private:
  void OnSelectionChanged();

  UCWExplorerTreeView m_tree;
  UCWEdit m_nameEdit;
  CToneFolder *m_toneFolder = nullptr;
  HICON m_smallIcon = nullptr;
};
