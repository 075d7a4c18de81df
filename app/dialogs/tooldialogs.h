// The name entry and polygon dialogs of the brush lists and tool dialogs, in their least form.
#pragma once

#include <cstdint>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/polygonedit.h"
#include "app/controls/ucwdialogimpl.h"
#include "common/string/ucstring.h"

// Answers IDOK with the entered text.
class CWGetVariantDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWGetVariantDlg();
  int GetTemplateID() override { return 2430; }
  int DataToControls() override;
  int ControlsToData() override;

  UCString m_title;
  UCString m_text;
};

// The corners of a polygon tip on a grid, their count between the two limits.
class CWPolygonSettingsDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int32_t { kMaxCorners = 16 };
  CWPolygonSettingsDlg(int lowerCount, int upperCount);
  int GetTemplateID() override { return 2431; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetCorners(const POINT *corners, int count, int xGrid, int yGrid);
  int GetCornerCount() const { return m_count; }
  const POINT *GetCorners() const { return m_corners; }

 private:
  int32_t m_lower, m_upper;
  int32_t m_xGrid = 30, m_yGrid = 30;
  int32_t m_count = 0;
  POINT m_corners[kMaxCorners] = {};
  CPolygonEditCtrl *m_editor = nullptr;  // the host window deletes it with itself
  CBaseControlWnd m_host;
};
