// The frame-line separate and expand dialogs. Over a page view every change takes the dialog's previous
// preview step back and previews the new choice, so that the history holds at most one step of the
// dialog; without a view (the editor of a recorded step) they only edit their values.
#pragma once

#include <cstdint>

#include "app/controls/valueedit.h"
#include "app/dialogs/modalloopdlg.h"

class CDoItem;
class CDoManager;
class CPageEditView;
class UCFilePath;

// The preview step a frame-line dialog keeps in the page history. A step of the user's own made while
// the dialog is open is never taken back in its place.
class CFrameLinePreview {
 public:
  explicit CFrameLinePreview(CPageEditView *view) : m_view(view) {}
  CPageEditView *GetView() const { return m_view; }
  CDoManager *History() const;
  int IsApplied() const { return m_item != nullptr; }
  // Notes the step the operation just made; done 0 (nothing changed) notes none.
  void Made(int done);
  void TakeBack(int refresh);
  // Frame areas and ruler overlay stay off while the dialog runs; End gives back what was on.
  void Begin();
  void End();
  void RefreshPage(int palettes);

 private:
  CPageEditView *m_view;
  CDoItem *m_item = nullptr;
  int m_position = 0;
  int m_frameAreaShown = 0;
  int m_begun = 0;
};

struct FRAMELINESEPARATEDLG_VALUES {
  int32_t rightAngle = 1;  // 1036; 1038 is its parallel twin
  int32_t checkVert = 1;   // 1039
  int32_t checkHorz = 1;   // 1040
  int32_t vertCount = 2;   // 1041, 2 to 10
  int32_t horzCount = 2;   // 1042
};

class CWFrameLineSeparateDlg : public CWModalLoopDlg {
 public:
  // someBad / allBad: some or all of the panels cannot be cut in parallel.
  CWFrameLineSeparateDlg(CPageEditView *view, int someBad, int allBad);
  ~CWFrameLineSeparateDlg() override;
  int GetTemplateID() override { return 337; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The stored choices ("Data\FL_Separate") over the defaults; OK stores them again.
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;
  int IsPreviewApplied() const { return m_preview.IsApplied(); }

  FRAMELINESEPARATEDLG_VALUES m_values;
  // Null stores nothing.
  const UCFilePath *m_settingsRoot;
  // The two counts, each with its popup slider (buttons 1393 and 1394).
  CValueEdit m_vertEdit, m_horzEdit;

 private:
  void ReadControls();
  void Preview(int final);

  CFrameLinePreview m_preview;
  int m_someBad, m_allBad;
  int m_ready = 0;
  int m_openedVert = 2, m_openedHorz = 2;
};

struct FRAMELINEEXPANDDLG_VALUES {
  int32_t rightAngle = 0;  // 1036 / 1038: parallel by default
  int32_t sides[4] = {};   // 1044-1047: sides 1 to 4
};

class CWFrameLineExpandDlg : public CWModalLoopDlg {
 public:
  CWFrameLineExpandDlg(CPageEditView *view, int someNotFit, int allNotFit, int someOutside);
  ~CWFrameLineExpandDlg() override;
  int GetTemplateID() override { return 338; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  int IsPreviewApplied() const { return m_preview.IsApplied(); }

  FRAMELINEEXPANDDLG_VALUES m_values;

 private:
  void ReadControls();
  void Preview();

  CFrameLinePreview m_preview;
  int m_someNotFit, m_allNotFit, m_someOutside;
  int m_ready = 0;
};
