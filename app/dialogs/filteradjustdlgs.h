// The dialogs of the tone filters with settings: brightness and contrast, posterize, level and tone
// curve, each over the filter dialog frame with its own settings record and filter.
#pragma once

#include <cstdint>

#include "app/controls/curvegraph.h"
#include "app/controls/flatbutton.h"
#include "app/controls/levelslider.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/filterdlg.h"
#include "app/filters/filteradjust.h"
#include "core/layers/qvlayerfilterdata.h"

// An integer edit with the flat button that opens its popup slider.
struct FilterNumberField {
  // The edit is attached already.
  void Init(HWND dialog, int buttonId, int minimum, int maximum, int defaultValue, int value);
  // 1 for a valid value within the range.
  int Read(int32_t &value);
  UCWEdit edit;
  UCWPopupSlider slider;
  UCWFlatButton button;
};

class CWFilterContrastDlg : public CWFilterSmartDrawDlg {
 public:
  CWFilterContrastDlg();
  int GetTemplateID() override { return 639; }
  int OnInitDialog() override;
  int OnOK() override;
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CFilterContrastDlgData data;
  CFilterContrast contrastFilter;

 protected:
  void FillRecord(QVLayerFilterData &record) const override;
  // 1 when the edit holds a valid value; a new one is taken.
  int TakeValue(int editId);
  void OnAuto();

  FilterNumberField m_brightness, m_contrast;
};

class CWFilterPosterizeDlg : public CWFilterSmartDrawDlg {
 public:
  CWFilterPosterizeDlg();
  int GetTemplateID() override { return 1145; }
  int OnInitDialog() override;
  int OnOK() override;
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CFilterPosterizeDlgData data;
  CFilterPosterize posterizeFilter;

 protected:
  void FillRecord(QVLayerFilterData &record) const override;
  int TakeValue();

  FilterNumberField m_levels;
};

class CWFilterLevelDlg : public CWFilterSmartDrawDlg {
 public:
  CWFilterLevelDlg();
  ~CWFilterLevelDlg() override;
  int GetTemplateID() override { return 642; }
  int OnInitDialog() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The histogram the panel shows and automatic levels read; computed at initialisation.
  void SetHistogram(const uint32_t counts[256]);
  void AutoLevels();
  // The block from the sliders' handles, into the working record, the settings record and the filter.
  void Recompute();
  CLevelSliderCtrl *GetInputSlider() const { return inputSlider ? inputSlider->GetSlider() : nullptr; }
  CLevelSliderCtrl *GetOutputSlider() const { return outputSlider ? outputSlider->GetSlider() : nullptr; }

  CFilterLevelDlgData data;
  CFilterLevel levelFilter;
  QVLayerFilterData working;
  uint32_t histogram[256] = {};

 protected:
  void FillRecord(QVLayerFilterData &record) const override;
  void PaintPanel(HDC dc, int id, int gradient);

  CWLevelSliderCtrl *inputSlider = nullptr;
  CWLevelSliderCtrl *outputSlider = nullptr;
};

class CWFilterToneCurveDlg : public CWFilterSmartDrawDlg {
 public:
  CWFilterToneCurveDlg();
  ~CWFilterToneCurveDlg() override;
  int GetTemplateID() override { return 1148; }
  int OnInitDialog() override;
  int OnOK() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The graph's points and values into the settings record and the filter.
  void TakeCurve();
  void Reset();
  CCurveGraphCtrl *GetGraph() const { return graph ? graph->GetGraph() : nullptr; }
  int GetTakeCount() const { return takes; }

  CFilterToneCurveDlgData data;
  CFilterToneCurve curveFilter;

 protected:
  void FillRecord(QVLayerFilterData &record) const override;

  CWCurveGraph *graph = nullptr;
  int32_t takes = 0;
};
