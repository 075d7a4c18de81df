// The page preview pane: the page's outline and frames drawn over its thumbnail, with its sizes as text
// in the detail mode, or the drawing alone under a caption in the compact mode.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/controlresize.h"
#include "core/documents/qvpageinfo.h"

class UCGdi;
class UCVOffscreen;

class CWPagePreviewCtrl : public UCWModelessDialogImplT<UCWindow> {
 public:
  enum : int { IDD = 947, ID_DRAW = 1077, ID_CAPTION = 1138, ID_MEMO = 1166 };

  CWPagePreviewCtrl();

  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // Null shows no page. The thumbnail stays the caller's.
  void SetPageInfo(const QVPageInfo *info, UCVOffscreen *thumbnail, int redraw);
  void SetDetailMode(int detail);
  int GetDetailMode() const { return m_detail; }
  int IsPageShown() const { return m_shown; }
  const QVPageInfo &GetPageInfo() const { return m_info; }
  UCVOffscreen *GetThumbnail() const { return m_thumbnail; }
  // The page's thumbnail (none: a plain page) fitted into box, under its outline and frames.
  static void DrawPage(UCGdi &gdi, const QVPageInfo &info, const RECT &box, UCVOffscreen *thumbnail);

 protected:
  void LayoutDrawArea();
  void RefreshTexts();
  void Draw(const DRAWITEMSTRUCT &item);

 private:
  QVPageInfo m_info;
  int32_t m_shown = 0;
  UCVOffscreen *m_thumbnail = nullptr;
  int32_t m_detail = 1;
  CWControlResize m_resize;
};
