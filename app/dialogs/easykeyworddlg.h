// The assistant's keyword list edited on a copy: add, rename in place, delete and move entries.
#pragma once

#include "app/assistant/keywordlist.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/ucwdialogimpl.h"

class CWEasyKeywordDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { ID_LIST = 1109, ID_UP = 14, ID_DOWN = 15, ID_RENAME = 16, ID_DELETE = 1522, ID_ADD = 2315 };

  explicit CWEasyKeywordDlg(const KEYWORDLIST &list);
  int GetTemplateID() override { return 104; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void Add();
  void Rename();
  void Delete();
  void Move(int step);
  // The end of an in-place edit: a non-empty text replaces the item's.
  void EndEdit(int item, const char *text);

  KEYWORDLIST m_list;

 private:
  int Selected() const;
  void Select(int item);
  UCString ItemText(int item) const;

  UCWListViewCtrl m_view;
};
