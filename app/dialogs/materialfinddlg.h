// What a material search looks for (tones: name, keyword, tone type and line count; materials: name,
// keyword and kind), and the dialog that runs while the search worker walks the folders.
#pragma once

#include <cstdint>
#include <functional>

#include "app/controls/flatbutton.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/materials/materialsearch.h"

class CBrowseItem;

class CWFindConditionDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int {
    ID_USE_NAME = 2427,
    ID_NAME = 1013,
    ID_WHOLE_NAME = 2431,
    ID_MATCH_CASE = 2430,
    ID_USE_KEYWORD = 2429,
    ID_KEYWORD = 1014,
    ID_USE_KIND = 2428,
    ID_KINDS = 2432,
    ID_SUB_FOLDERS = 2433,
  };

  explicit CWFindConditionDlg(CSearchMaterialThread *worker);
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int IsEntryChecked(int entry) const;
  void SetEntryChecked(int entry, int on);

 protected:
  virtual int32_t Mode() const = 0;
  virtual void AddEntries() = 0;
  virtual void InitExtra() {}
  // The kind and (tones) line fields of the record; 0 keeps the dialog open.
  virtual int ReadExtra(SEARCHCONDITION &out) = 0;
  virtual void UpdateEnabling();
  int Checked(int id) const;
  void Enable(int id, int on) const;

  CSearchMaterialThread *m_worker;
  UCWEdit m_nameEdit, m_keywordEdit;
  UCWListViewCtrl m_kinds;
};

class CWFindToneDlg : public CWFindConditionDlg {
 public:
  enum : int { ID_USE_LINES = 1343, ID_LOWER = 2434, ID_LOWER_MENU = 2435, ID_UPPER = 2436, ID_UPPER_MENU = 2437 };
  static constexpr int kPresetCount = 10;
  static const double kPresets[kPresetCount];

  using CWFindConditionDlg::CWFindConditionDlg;
  int GetTemplateID() override { return 990; }
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The preset menu of the bound's edit, opened below the button; the value chosen goes into the edit.
  void ChoosePreset(int edit, int button);

 protected:
  int32_t Mode() const override { return CSearchMaterialThread::MODE_TONES; }
  void AddEntries() override;
  void InitExtra() override;
  int ReadExtra(SEARCHCONDITION &out) override;
  void UpdateEnabling() override;

 private:
  UCWEdit m_lower, m_upper;
  UCWFlatButton m_lowerMenu, m_upperMenu;
};

class CWFindMaterialDlg : public CWFindConditionDlg {
 public:
  static constexpr int kEntryCount = 8;
  static const uint16_t kEntryKinds[kEntryCount];

  using CWFindConditionDlg::CWFindConditionDlg;
  int GetTemplateID() override { return 1181; }

 protected:
  int32_t Mode() const override { return CSearchMaterialThread::MODE_MATERIALS; }
  void AddEntries() override;
  int ReadExtra(SEARCHCONDITION &out) override;
};

// Starts the worker and hands every tone or material it finds to the receiver; ends with 2 once the
// worker reports its end, which Cancel only asks for.
class CWFindDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { ID_FOLDER = 1664 };
  // The item stays the dialog's: a receiver keeps a copy.
  using Receiver = std::function<void(CBrowseItem *item)>;

  CWFindDlg(CSearchMaterialThread *worker, Receiver receiver);
  ~CWFindDlg() override;
  int GetTemplateID() override { return 1182; }
  int DataToControls() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void OnReport(int code, CBrowseItem *item);

  CSearchMaterialThread *m_worker;
  Receiver m_receiver;
};
