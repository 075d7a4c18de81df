// What the page dialogs remember between runs: the new-page description with the template list's view
// state, kept below "Data\PageDlg" in the settings store.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpagedocument.h"
#include "platform/win/windows.h"

class UCRegKey;

// The state of the page template list, shared by the page, story and insert-page dialogs.
struct CPageDlgViewInfo {
  int32_t TabIndex = 0;
  UCFilePath CurrentFolderPath;
  UCFilePath SelectedFolderPath;
  int32_t Separator = -1;  // splitter position
  int32_t AddV3Path = 0;   // the older template root shown
  // Missing values keep the record's.
  void Read(UCRegKey &key);
  void Write(UCRegKey &key) const;
};

class CPageDlgData {
 public:
  NEWPAGEINFO info;
  UCString saveName;
  CPageDlgViewInfo viewInfo;
  int32_t tabIndex = 0;
  RECT dlgRect{0, 0, 0, 0};

  // Below the application's settings folder; 0 when there is no stored record (the record unchanged).
  int Load();
  void Save() const;
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;
};
