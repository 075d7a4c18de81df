// The page size pane: a page's size, resolution, colour mode and unit, and with crop marks the finish
// size, bleed and basic frame, edited as numbers; checked when the owner asks.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/controlresize.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvpageinfo.h"

class CWPageInputCtrl : public UCWModelessDialogImplT<UCWindow> {
 public:
  enum : uint16_t { OPT_READONLY = 0x1, OPT_ALTERNATIVE = 0x2, OPT_SIZE = 0x4, OPT_RESOLUTION = 0x8 };
  enum Field : int {
    F_WIDTH,
    F_HEIGHT,
    F_FINISH_W,
    F_FINISH_H,
    F_BLEED,
    F_FRAME_W,
    F_FRAME_H,
    F_OFFSET_X,
    F_OFFSET_Y,
    F_HEAD,
    F_TAIL,
    F_INNER,
    F_OUTER,
    F_COUNT
  };
  enum : int {
    ID_RESOLUTION = 1536,
    ID_COLOUR = 1179,
    ID_UNIT = 1165,
    ID_PAPER = 1150,
    ID_CROPMARKS = 1484,
    ID_FINISH_PRESET = 1157,
    ID_FRAME_LAYOUT = 1170,
    ID_FRAME_PRESET = 1168,
    ID_PIXELS = 1134,
  };
  static int FieldId(int field);
  static int ButtonId(int field);

  CWPageInputCtrl();

  int GetTemplateID() override { return (m_options & OPT_ALTERNATIVE) ? 944 : 948; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;
  virtual void UpdateControlStates();

  // 1 when the entries were accepted and are now the page properties; alerts owned by owner, else the
  // pane's parent. Read only: 1 at once.
  int Validate(HWND owner);
  void Refresh();

  QVPageInfo m_pageInfo;
  uint16_t m_options = OPT_SIZE | OPT_RESOLUTION;

  CLengthEdit &Edit(int field) { return m_edits[field]; }
  UCWFlatButton &Button(int field) { return m_buttons[field]; }

 protected:
  void InitField(int field, double lowMm, double highMm, int step);
  void ShowField(int field, const UCLength &value);
  void RefreshDerived();
  void ApplyFrameLayout();
  int ResolutionForPresets();
  void SelectPreset(int box, const UCLength &w, const UCLength &h);
  void UpdatePixelLabel();
  void Notify();
  void OnCommand(int id, int code);
  void OnSliderChanged(int field);
  void OnUnitChanged();
  int FieldOfControl(int id) const;
  int CropMarksChecked() const;
  int HasFocus(int field) const;

 private:
  CLengthEdit m_edits[F_COUNT];
  UCWFlatButton m_buttons[F_COUNT];
  UCWPopupSlider m_sliders[F_COUNT];
  UCWComboBoxEx m_resolution;
  UCWEdit m_resolutionEdit;
  int32_t m_apply = 1;
  int32_t m_suppress = 0;
  int32_t m_unit = 1;
  CWControlResize m_resize;
};
