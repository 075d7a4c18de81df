// The name dialog of patterns, pattern sets and list entries, the polygon dialog of brush tips, and the
// name dialog of a new text style.
#pragma once

#include <cstdint>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/polygonedit.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "common/string/ucstringarray.h"

// Names compared as a person reads them: ASCII letters in either case are the same.
int CompareNamesNoCase(const char *a, const char *b);

// Answers IDOK with the typed name; a name that is taken (in any letter case) is refused and the dialog
// stays open.
class CWGetVariantDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { kNameLimit = 80 };
  CWGetVariantDlg();
  int GetTemplateID() override { return 925; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  void AddTakenName(const char *name);

  UCString m_name;
  UCString m_title;
  UCStringArray m_takenNames;

 private:
  UCWEdit m_nameEdit;
};

// The dialog edits its own copy of the corners; the caller takes them back after OK.
class CWPolygonSettingsDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWPolygonSettingsDlg(int minCount, int maxCount);
  ~CWPolygonSettingsDlg() override;
  int GetTemplateID() override { return 918; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetPolygon(const POINT *points, int count, int extentX, int extentY);
  // At most capacity corners into out; their number.
  int GetPolygon(POINT *out, int capacity) const;
  CPolygonEditCtrl *GetEditor() const { return m_editor; }

 private:
  void ShowCount();

  UCTArray<POINT> m_points;
  int32_t m_minCount, m_maxCount;
  int32_t m_extentX = 0, m_extentY = 0;
  int32_t m_updating = 0;
  CPolygonEditCtrl *m_editor = nullptr;  // owned by its host window once made
  CBaseControlWndObject *m_editorHost = nullptr;
  CValueEdit m_countEdit;
};

class CTextStyleList;

// The name of a new text style and the style it starts from: one of the list's, or (the last row) the
// built-in defaults. A name must be given and not be a style's already.
class CWNewStyleDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int { kNameLimit = 255 };
  CWNewStyleDlg(const CTextStyleList *styles, int index);
  int GetTemplateID() override { return 115; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;

  UCString m_name;
  // A style's index, or the number of styles for the defaults.
  int32_t m_baseIndex = 0;

 private:
  const CTextStyleList *m_styles;
  int32_t m_index;
  UCWEdit m_nameEdit;
};
