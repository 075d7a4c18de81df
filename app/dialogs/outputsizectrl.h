// How large an export is: the page's own size, a zoom, or an output width and height at an output
// resolution, shown in millimetres, centimetres, inches or pixels. Width, height and zoom follow each
// other over the output area the output pane chose; the pane edits its dialog's settings in place.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "core/documents/qvwritesettings.h"

class CPageView;

enum : int {
  QV_SIZE_SAME = 2262,
  QV_SIZE_ZOOM_BASE = 2263,
  QV_SIZE_FIT = 2264,
  QV_SIZE_ZOOM = 1085,
  QV_SIZE_ZOOM_BUTTON = 1212,
  QV_SIZE_WIDTH = 1077,
  QV_SIZE_WIDTH_BUTTON = 1190,
  QV_SIZE_AREA_WIDTH = 1079,
  QV_SIZE_HEIGHT = 1078,
  QV_SIZE_HEIGHT_BUTTON = 1202,
  QV_SIZE_AREA_HEIGHT = 1086,
  QV_SIZE_RESOLUTION = 1082,
  QV_SIZE_PAGE_RESOLUTION = 1087,
  QV_SIZE_UNIT = 1165,
};

class CWOutputSizeCtrl : public UCWDialogImplT<UCWindow> {
 public:
  CWOutputSizeCtrl();
  int GetTemplateID() override { return 1141; }
  void SetData(QVWriteSettings *settings, CPageView *view);
  void OnAreaChanged();
  void Recalc(double zoom);
  double GetZoom() const { return m_zoom; }

  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  int Spread() const;
  // The source size of the output area; 0 for an area code without one.
  int AreaSize(UCLength &width, UCLength &height) const;
  void SizeBaseState();
  void UnitSetup();
  void ShowOutputSize(double width, double height);
  void OnWidthChanged();
  void OnHeightChanged();
  void OnZoomChanged();
  void OnSizeBase(int id);
  void OnResolution(int code);
  void OnUnit();
  void PushToCore(int withDetails);
  int HasFocus(int id) const;

  UCWEdit m_zoomEdit;
  UCWPopupSlider m_zoomSlider;
  UCWFlatButton m_zoomButton;
  CLengthEdit m_width, m_areaWidth, m_height, m_areaHeight;
  UCWPopupSlider m_widthSlider, m_heightSlider;
  UCWFlatButton m_widthButton, m_heightButton;
  UCWEdit m_pageResolution;
  QVWriteSettings *m_settings = nullptr;
  CPageView *m_view = nullptr;
  double m_zoom = 100.0;
  double m_zoomMax = 400.0;
  int32_t m_ready = 0;
};
