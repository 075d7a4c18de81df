// The vanishing-point settings dialog: it runs modeless over the page while the view's vanishing-point
// control edits the ruler's points, sets how the sub-lines fanning from each point look, and may draw
// them into the raster layer that holds the ruler layer. OK keeps the edit as one history step with the
// layer's vanishing-point filter; cancel gives the ruler and the raster layer back as they opened.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/colorselectbutton.h"
#include "app/dialogs/modalloopdlg.h"
#include "common/length/uclength.h"
#include "core/frames/qvrulervanish.h"

class CPageView;
class CVanishControl;
class QVBitmapLayer;
class QVLayer;
class UCFilePath;
class UCVOffscreen;

// The sub-lines of the ruler's points in a new image of the target's depth and size, whose origin lies
// at offset on the page; width in pixels.
UCVOffscreen *DrawVanishSubLines(const QVRulerVanishV3 &ruler, const UCVOffscreen *target, const UCPoint &offset,
                                 int width);
// Puts the lines over the target within their extent, the target's pixels kept beneath them; answers the
// extent, empty when there are no lines.
UCRect MergeVanishSubLines(UCVOffscreen *lines, UCVOffscreen *target);

class CWVanishSettingDlg : public CWModalLoopDlg {
 public:
  explicit CWVanishSettingDlg(int32_t mode);
  int GetTemplateID() override { return 2546; }
  // Binds the dialog to the ruler being edited and reads the stored settings; selected -1 for none.
  void SetTarget(CPageView *view, QVLayer *rulerLayer, QVRulerVanishV3 *ruler, int selected, int newRuler);
  // The control's selected point changed: with settings per point the controls show that point's.
  int ShowPointInfo(int index);
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // "Data\VanishInfo" under the root; nothing without one.
  void LoadSettings();
  void SaveSettings() const;
  // The bitmap layer the ruler layer lies in, none when it lies in none.
  QVBitmapLayer *GetRasterLayer() const;
  QVRulerVanishV3 *GetRuler() const { return m_ruler; }

  int32_t m_subLineVisible = 1;
  int32_t m_applyAll = 0;
  double m_subLineDegree = 5;
  uint32_t m_subLineColor = 0xFFC0C0C0u;
  UCLength m_lineWidth{0.1, 2, 600};
  int32_t m_selected = -1;
  int32_t m_render = 0;
  int32_t m_clearFirst = 0;
  const UCFilePath *m_settingsRoot;

 private:
  CVanishControl *Control() const;
  void Apply(int refresh);
  void SetRulerRendering();
  void SetPointSettings(QVRulerVanishV3::_POINT &point, int applyAll) const;
  void ClearFirstChanged();
  void RestoreRaster();
  void RefreshRulerImage();
  void UpdatePage();
  void Enable(int id, int on);
  void CheckMode(int index);
  void DeleteSelected();
  int ReadDegree();
  int FocusIn(int id) const;
  void Rebind();

  int32_t m_mode;
  CPageView *m_view = nullptr;
  QVLayer *m_rulerLayer = nullptr;
  QVRulerVanishV3 *m_ruler = nullptr;
  QVRulerVanishV3 m_atOpening;
  int32_t m_newRuler = 0;
  UCWFlatButton m_modes[4];
  CValueEdit m_degreeEdit;
  CWColorSelectButton m_colour;
  CLengthValueEdit m_widthEdit;
};
