// The program's open and save dialogs over the system's explorer-style dialog: the filter from one text,
// the start folder and name from a path, the path limit on OK, a saved name's extension kept in step with
// the chosen type, and the chosen paths and type afterwards. UCWFileDialogImpl routes the dialog's
// notifications to virtual operations, for dialogs that add a template of their own.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/win/wincommdlg.h"

// The longest path, in CP932 bytes, that a chosen name may make.
inline constexpr int UCW_FILEDIALOG_PATH_LIMIT = 258;

class UCWFileDialog : public UCWWindowImplRootT<UCWindow> {
 public:
  UCWFileDialog();
  UCWFileDialog(int open, const char *filter, DWORD flags, const char *initialPath = nullptr, int filterIndex = 1,
                HWND owner = nullptr);
  ~UCWFileDialog() override;

  // The filter text lists display texts and patterns, each followed by a separator: its last character.
  virtual void InitFromResource(int open, UINT filterId, DWORD flags, const char *initialPath, int filterIndex,
                                HWND owner);
  virtual void Init(int open, const char *filter, DWORD flags, const char *initialPath, int filterIndex, HWND owner);
  // 1 when a file was chosen, 2 otherwise.
  virtual INT_PTR DoModal();
  virtual BOOL RunOpen();
  virtual BOOL RunSave();

  // With multiple selection the index-th chosen path, else the chosen path.
  void GetFilePath(UCFilePath &out, int index) const;
  void GetFolderPath(UCFilePath &out) const;
  int GetChosenType() const { return chosenType; }
  int GetPathCount() const { return paths.GetSize(); }
  const OPENFILENAMEA &GetRecord() const { return ofn; }
  const UCString &GetFilter() const { return filter; }

  // The file-type box's entry count and selection when OK was last accepted, for the process.
  static int RecordedTypeCount();
  static int RecordedTypeSelection();

 protected:
  static UINT_PTR OpenHook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
  static UINT_PTR SaveHook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
  // What the save dialog does with the typed name on a type change or OK: true refuses the OK.
  // stop is set when nothing more is to be checked (an empty name).
  bool CorrectExtension(HWND dialog, bool fileOk, bool &stop);
  // Puts baseName with the selected type's extension into the name box.
  void ShowBaseName(HWND dialog);
  // True when a chosen path would be longer than the limit (after a beep).
  static bool PathTooLong(HWND dialog, const OPENFILENAMEA &record);
  static void RecordType(HWND dialog);
  static void Center(HWND dialog);

  OPENFILENAMEA ofn{};
  int32_t isOpen = 1;
  char fileBuffer[4096] = "";
  char fileTitle[256] = "";
  char initialFolder[256] = "";
  int32_t chosenType = 0;
  UCString filter;
  UCString baseName;
  UCTArray<UCFilePath *, 256> paths;
};

class UCWFileDialogImpl : public UCWFileDialog {
 public:
  using UCWFileDialog::UCWFileDialog;

  void SetTemplate(int templateId);
  BOOL RunOpen() override;
  BOOL RunSave() override;
  virtual void OnInitDone() {}
  virtual void OnSelChange() {}
  // Non-zero refuses the OK.
  virtual int OnFileOK() { return 0; }
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}

 protected:
  static UINT_PTR RouteOpen(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
  static UINT_PTR RouteSave(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
  static UINT_PTR Route(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam, bool save);
};
