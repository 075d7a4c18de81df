// The colour control pane of the colour palette: one of a gray slider, RGB sliders, HSV sliders or a
// colour area with one fixed channel, chosen from its menu. Each child view writes the current slot's
// colour through the application's colour slots and skips the refresh its own change causes.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/menumap.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/colorcontrols.h"
#include "app/palettes/colorpalette.h"

class CColorCtrlMenuMap : public CMenuMap {
 public:
  CColorCtrlMenuMap();
  ~CColorCtrlMenuMap() override;
};

// The slider set-up of a channel.
struct COLORSLIDERINFO {
  int mode;
  uint16_t minimum, maximum;
  int unitKind;
};

class CWColorCtrlChildView : public CWColorViewBase {
 public:
  int GetCommandState(int) override { return APPCMD_DISABLED; }
  void SetColorSets(QVColorSets *) override {}
  void LoadSettings(UCRegKey &) override {}
  void SaveSettings(UCRegKey &) override {}
  void OnEvent(int type, intptr_t value, void *pointer) override;

  virtual void RefreshFromCurrentColor() = 0;
  virtual uint8_t IsOwnChange() const { return m_ownChange; }
  virtual void SetOwnChange(uint8_t flag) { m_ownChange = flag; }
  virtual uint32_t GetColor() = 0;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  // A change the person made: written to the current slot, which tells every view.
  void Commit();
  // A slider left of its edit, set up from the record.
  void CreateChannelSlider(const COLORSLIDERINFO &info, int id, CWColorSliderCtrl &slider, CValueEdit &edit,
                           int editId);
  // The control notices of the view's own controls: code from the high word.
  virtual void OnControl(int id, int code) = 0;
  int EditInt(CValueEdit &edit);

  uint8_t m_ownChange = 0;
};

class CWColorSliderGrayView : public CWColorCtrlChildView {
 public:
  enum : int { kSlider = 290, kEdit = 2349 };
  int GetTemplateID() override { return 1159; }
  int DataToControls() override;
  void AttachControls() override;
  void SetDisplayMode(int mode);
  int GetDisplayMode() const { return m_displayMode; }
  void RefreshFromCurrentColor() override;
  uint32_t GetColor() override;
  void ShowColor(uint32_t c);
  CWColorSliderCtrl &GetSlider() { return m_slider; }
  CValueEdit &GetEdit() { return m_edit; }

 protected:
  void OnControl(int id, int code) override;
  void ApplyDisplayMode();
  void SliderToEdit();
  void EditToSlider();

  int32_t m_displayMode = 0;
  CWColorSliderCtrl m_slider;
  CValueEdit m_edit;
};

// The RGB and HSV views: three channel sliders and an opacity slider, each with its edit.
class CWColorSliderTripleView : public CWColorCtrlChildView {
 public:
  enum : int { kFirstSlider = 290, kOpacityEdit = 2351 };
  int DataToControls() override;
  void AttachControls() override;
  CWColorSliderCtrl &GetSlider(int i) { return m_sliders[i]; }
  CValueEdit &GetEdit(int i) { return m_edits[i]; }

 protected:
  void OnControl(int id, int code) override;
  // The slider or edit index (0-3) of a control id, -1 for none.
  int SliderIndex(int id) const { return id >= kFirstSlider && id < kFirstSlider + 4 ? id - kFirstSlider : -1; }
  int EditIndex(int id) const;
  void ShowSliderValue(int i);
  virtual const COLORSLIDERINFO &Info(int i) const = 0;
  virtual int EditId(int i) const = 0;
  // From the edits to all four sliders and edits again.
  virtual void SetControlsFromEdits() = 0;

  CWColorSliderCtrl m_sliders[4];
  CValueEdit m_edits[4];
};

class CWColorSliderRgbView : public CWColorSliderTripleView {
 public:
  int GetTemplateID() override { return 1161; }
  void RefreshFromCurrentColor() override;
  uint32_t GetColor() override;
  void SetControls(uint32_t c);

 protected:
  const COLORSLIDERINFO &Info(int i) const override;
  int EditId(int i) const override;
  void SetControlsFromEdits() override { SetControls(GetColor()); }
};

class CWColorSliderHsvView : public CWColorSliderTripleView {
 public:
  int GetTemplateID() override { return 1162; }
  void RefreshFromCurrentColor() override;
  uint32_t GetColor() override;
  UCHsvColor ReadHsv();
  void SetControls(const UCHsvColor &hsv);

 protected:
  const COLORSLIDERINFO &Info(int i) const override;
  int EditId(int i) const override;
  void SetControlsFromEdits() override { SetControls(ReadHsv()); }
};

class CWColorAreaView : public CWColorCtrlChildView {
 public:
  enum : int { kField = 290, kStrip = 291, kOpacity = 292, kEdit1 = 2362, kOpacityEdit = 2351, kLabel1 = 2359,
               kFrame = 2488 };
  int GetTemplateID() override { return 1164; }
  int DataToControls() override;
  void AttachControls() override;
  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  void RefreshFromCurrentColor() override;
  uint32_t GetColor() override;
  void ShowColor(uint32_t c);
  CWColorDlgSquareCtrl &GetField() { return m_field; }
  CWColorDlgSquareCtrl &GetStrip() { return m_strip; }
  CWColorSliderCtrl &GetOpacity() { return m_opacity; }
  CValueEdit &GetEdit(int i) { return m_edits[i]; }

 protected:
  void OnControl(int id, int code) override;
  void ApplyMode();
  // The strip width from the placeholder and the client width.
  virtual int StripWidth(const RECT &frame, int clientWidth);
  void EditsFrom(const CWColorDlgSquareCtrl &control);
  void ControlFromEdits(CWColorDlgSquareCtrl &control);
  int Range(int i) const { return m_mode >= 203 ? (i == 0 ? 360 : 100) : 255; }

  int32_t m_mode = 200;
  CWColorDlgSquareCtrl m_field{COLORFIELD_SQUARE};
  CWColorDlgSquareCtrl m_strip{COLORFIELD_BAR};
  CWColorSliderCtrl m_opacity;
  CValueEdit m_edits[4];  // the three channels, then the opacity
};

// The area with the layout of the assistant panel.
class CWColorAreaToolsetView : public CWColorAreaView {
 public:
  int GetTemplateID() override { return 1084; }

 protected:
  int StripWidth(const RECT &frame, int clientWidth) override;
};

class CWColorCtrlView : public CWColorViewBase {
 public:
  enum : int { kMenuButton = 2122, kFirstCommand = 41205, kLastCommand = 41213 };
  explicit CWColorCtrlView(CColorPalette *palette) : m_palette(palette) {}
  ~CWColorCtrlView() override;

  int GetTemplateID() override { return 1160; }
  int DataToControls() override;
  void AttachControls() override;
  int GetCommandState(int id) override;
  void SetColorSets(QVColorSets *) override {}
  void LoadSettings(UCRegKey &key) override;
  void SaveSettings(UCRegKey &key) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SelectView(int id);
  int GetCurrentViewId() const { return m_currentId; }
  CWColorSliderGrayView &GetGrayView() { return m_gray; }
  CWColorSliderRgbView &GetRgbView() { return m_rgb; }
  CWColorSliderHsvView &GetHsvView() { return m_hsv; }
  CWColorAreaView &GetAreaView() { return m_area; }

 private:
  CColorPalette *m_palette;
  UCWFlatButton m_menuButton{0x10000000};
  int32_t m_currentId = 0;
  CWColorSliderGrayView m_gray;
  CWColorSliderRgbView m_rgb;
  CWColorSliderHsvView m_hsv;
  CWColorAreaView m_area;
};
