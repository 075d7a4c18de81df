// The frame-line separate and expand dialogs in their least form: the controls the commands read, and
// the live preview. With a page, every change takes the previous preview step back and previews the new
// choice, so that the history holds at most one step of the dialog.
#pragma once

#include <cstdint>
#include <functional>

#include "app/controls/valueedit.h"
#include "app/dialogs/modalloopdlg.h"

class UCFilePath;

struct FRAMELINESEPARATEDLG_VALUES {
  int32_t rightAngle = 1;  // 1036; 1038 is its parallel twin
  int32_t checkVert = 1;   // 1039
  int32_t checkHorz = 1;   // 1040
  int32_t vertCount = 2;   // 1041, 2 to 10
  int32_t horzCount = 2;   // 1042
};

class CWFrameLineSeparateDlg : public CWModalLoopDlg {
 public:
  // preview (vertical count, horizontal count, mode, split folders): 1 when it made a history step;
  // undo takes the newest step back. Without them the dialog only edits its values.
  CWFrameLineSeparateDlg(std::function<int(int, int, int, int)> preview, std::function<void()> undo, int someBad,
                         int allBad);
  int GetTemplateID() override { return 337; }
  // The ruler controls of the page under the dialog stay away while it runs.
  INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0) override;
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The stored choices ("Data\FL_Separate") over the defaults; OK stores them again.
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  FRAMELINESEPARATEDLG_VALUES m_values;
  const UCFilePath *m_settingsRoot;
  // The two counts, each with its popup slider (buttons 1393 and 1394).
  CValueEdit m_vertEdit, m_horzEdit;

 private:
  void ReadControls();
  void Preview();
  void TakeBack();

  std::function<int(int, int, int, int)> m_preview;
  std::function<void()> m_undo;
  int m_someBad, m_allBad;
  int m_previewed = 0;
  int m_filling = 0;
};

struct FRAMELINEEXPANDDLG_VALUES {
  int32_t rightAngle = 0;  // 1036 / 1038: parallel by default
  int32_t sides[4] = {};   // 1044-1047: sides 1 to 4
};

class CWFrameLineExpandDlg : public CWModalLoopDlg {
 public:
  // preview (side 1, side 2, side 3, side 4, mode): 1 when it made a history step.
  CWFrameLineExpandDlg(std::function<int(int, int, int, int, int)> preview, std::function<void()> undo, int someNotFit,
                       int allNotFit, int someOutside);
  int GetTemplateID() override { return 338; }
  INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0) override;
  int DataToControls() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  FRAMELINEEXPANDDLG_VALUES m_values;

 private:
  void ReadControls();
  void Preview();

  std::function<int(int, int, int, int, int)> m_preview;
  std::function<void()> m_undo;
  int m_someNotFit, m_allNotFit, m_someOutside;
  int m_previewed = 0;
  int m_filling = 0;
};
