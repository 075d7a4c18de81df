// The tabs of the brush control popup: each edits one pen-driven value of the current tool parameter,
// its minimum, the input that drives it and, for pressure and tilt, the response curve. Every change is
// written into the parameter at once and announced as event 6, which the other views and the option
// panes follow; a view ignores its own announcement.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/curvegraph.h"
#include "app/controls/ucwstatic.h"
#include "app/controls/valueedit.h"
#include "app/palettes/paneviewdlg.h"
#include "app/tools/brushcurve.h"

class CToolParam;
class CBrushGeneralParam;
class CBrushShapeParam;
class CBrushStrokeParam;
class CBrushColorParam;
class CBrushAirbrushParam;

// The inputs a view offers, in list order; the last is "no input".
struct BRUSHCONTROLSOURCE {
  uint32_t bit;
  UINT nameId;
  UINT descriptionId;
};
inline constexpr int BRUSH_CONTROL_SOURCE_COUNT = 9;
const BRUSHCONTROLSOURCE *GetBrushControlSources();

// The program's one pressure curve and one tilt curve, which every view shows; other sources have none
// (their calls do nothing and answer 0).
void SetSharedCurve(uint32_t source, const POINT *points, int count);
// Zero-fills the capacity, copies at most the capacity; answers the number copied.
int GetSharedCurve(uint32_t source, POINT *out, int capacity);
void ResetSharedCurvesForTests();

// Dialog items of the view template.
enum : int {
  BCV_SOURCE_LIST = 2447,
  BCV_DESCRIPTION = 2318,
  BCV_CURVE_PLACE = 1012,
  BCV_CURVE = 100,
  BCV_VALUE = 2449,
  BCV_VALUE_LABEL = 2448,
  BCV_MINIMUM = 2446,
  BCV_MINIMUM_LABEL = 2445,
  BCV_STEP = 2451,
  BCV_STEP_LABEL = 2450,
  BCV_NO_CURVE = 2444,
  BCV_AXIS_TITLE = 2442,
  BCV_AXIS_HIGH = 2441,
  BCV_AXIS_LOW = 2440,
  BCV_VALUE_SLIDER = 101,
  BCV_MINIMUM_SLIDER = 102,
  BCV_STEP_SLIDER = 103,
};

class CWBrushControlViewBase : public CWPaneViewDlg {
 public:
  CWBrushControlViewBase();
  ~CWBrushControlViewBase() override;

  int GetTemplateID() override { return 993; }
  int DataToControls() override;
  void AttachControls() override;
  int OnActivated() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // offered: a curve whose flags list the inputs offered. The curve edited lives in the parameter.
  void Init(int showMinimum, CToolParam *param, const CBrushControlParam &offered, int offerNone,
            CBrushControlParam *curve);
  // Where edited pressure or tilt curves are written back in the tool parameter.
  void SetCurveTarget(uint32_t source, POINT *points, int32_t *count);
  void ApplySource(int index);
  void ShowCurvePart(int index);

  CWCurveGraph *GetCurveGraph() const { return m_graph.get(); }
  UCWListBox &GetSourceList() { return m_sourceList; }
  CBrushControlParam *GetCurve() const { return m_curve; }

 protected:
  // The kind's own part: its edits, its values, the event value it fires and the values it follows.
  virtual void InitEdits() = 0;
  virtual void ShowValues(int valueOnly) = 0;
  virtual void ReadEdit(int id) = 0;
  virtual int GetEventValue() const = 0;
  // The enabling value it follows besides its own (0: none).
  virtual int GetEnablingValue() const { return 0; }
  // 1 enabled, 0 disabled, -1 when the block it depends on is missing.
  virtual int IsEnabledByParam() const { return -1; }
  virtual void AttachEdits() = 0;
  // The label of an edit: a text and a colon.
  void SetLabel(int id, UINT textId);
  // The minimum edit in percent, or its item hidden when the view shows none; the step is hidden.
  void InitMinimumEdit(CValueEdit &edit, const IntRange &range);
  void HideItem(int id);
  void FireChange(int value);
  void OnCurveEdited();
  uint32_t SelectedSource() const;

  UCWListBox m_sourceList;
  UCWStatic m_description;
  std::unique_ptr<CWCurveGraph> m_graph;
  CToolParam *m_param = nullptr;
  CBrushControlParam m_offered;
  CBrushControlParam *m_curve = nullptr;
  int32_t m_offerNone = 1;
  int32_t m_showMinimum = 1;
  POINT *m_pressurePoints = nullptr;
  int32_t *m_pressureCount = nullptr;
  POINT *m_tiltPoints = nullptr;
  int32_t *m_tiltCount = nullptr;
  int32_t m_busy = 0;
};

// A view of one integer value and its minimum (percent), both read straight from the block.
class CWBrushPercentControlView : public CWBrushControlViewBase {
 protected:
  struct Setup {
    UINT titleId;
    int maximum, minimum, defaultValue;
    int unitKind;
    int eventValue;
  };
  explicit CWBrushPercentControlView(const Setup &setup) : m_setup(setup) {}
  virtual int32_t *Value() const = 0;
  virtual int32_t *Minimum() const = 0;
  void InitEdits() override;
  void ShowValues(int valueOnly) override;
  void ReadEdit(int id) override;
  int GetEventValue() const override { return m_setup.eventValue; }
  void AttachEdits() override;

  Setup m_setup;
  CValueEdit m_value;
  CValueEdit m_minimum;
};

// A view of one length value and its minimum in percent.
class CWBrushLengthControlView : public CWBrushControlViewBase {
 protected:
  CWBrushLengthControlView(UINT titleId, int eventValue) : m_titleId(titleId), m_eventValue(eventValue) {}
  virtual UCLength *Value() const = 0;
  virtual int32_t *Minimum() const = 0;
  virtual const QVLengthRange *Range() const = 0;
  virtual IntRange MinimumRange() const = 0;
  void InitEdits() override;
  void ShowValues(int valueOnly) override;
  void ReadEdit(int id) override;
  int GetEventValue() const override { return m_eventValue; }
  void AttachEdits() override;

  UINT m_titleId;
  int m_eventValue;
  CLengthValueEdit m_value;
  CValueEdit m_minimum;
};

class CWBrushSizeControlView : public CWBrushLengthControlView {
 public:
  CWBrushSizeControlView() : CWBrushLengthControlView(16000, 1) {}
  CBrushGeneralParam *m_block = nullptr;

 protected:
  UCLength *Value() const override;
  int32_t *Minimum() const override;
  const QVLengthRange *Range() const override;
  IntRange MinimumRange() const override;
};

class CWBrushOpacityControlView : public CWBrushPercentControlView {
 public:
  CWBrushOpacityControlView();
  CBrushColorParam *m_block = nullptr;

 protected:
  int32_t *Value() const override;
  int32_t *Minimum() const override;
  void ReadEdit(int id) override;
};

class CWBrushHardnessControlView : public CWBrushPercentControlView {
 public:
  CWBrushHardnessControlView();
  CBrushGeneralParam *m_block = nullptr;

 protected:
  int32_t *Value() const override;
  int32_t *Minimum() const override;
  int GetEnablingValue() const override { return 7; }
  int IsEnabledByParam() const override;
};

class CWBrushIntervalControlView : public CWBrushPercentControlView {
 public:
  CWBrushIntervalControlView();
  CBrushStrokeParam *m_block = nullptr;

 protected:
  int32_t *Value() const override;
  int32_t *Minimum() const override;
  int GetEnablingValue() const override { return 14; }
  int IsEnabledByParam() const override;
};

class CWBrushHeadRateControlView : public CWBrushPercentControlView {
 public:
  CWBrushHeadRateControlView();
  CBrushShapeParam *m_block = nullptr;

 protected:
  int32_t *Value() const override;
  int32_t *Minimum() const override;
};

class CWBrushOrientControlView : public CWBrushControlViewBase {
 public:
  CBrushShapeParam *m_block = nullptr;

 protected:
  void InitEdits() override;
  void ShowValues(int valueOnly) override;
  void ReadEdit(int id) override;
  int GetEventValue() const override { return 5; }
  void AttachEdits() override;
  CValueEdit m_value;
  CValueEdit m_range;
  CValueEdit m_step;
};

class CWBrushSprayControlView : public CWBrushLengthControlView {
 public:
  CWBrushSprayControlView() : CWBrushLengthControlView(16006, 8) {}
  CBrushAirbrushParam *m_block = nullptr;

 protected:
  UCLength *Value() const override;
  int32_t *Minimum() const override;
  const QVLengthRange *Range() const override;
  IntRange MinimumRange() const override;
  int GetEnablingValue() const override { return 14; }
  int IsEnabledByParam() const override;
};

class CWBrushDensityControlView : public CWBrushPercentControlView {
 public:
  CWBrushDensityControlView();
  CBrushAirbrushParam *m_block = nullptr;

 protected:
  int32_t *Value() const override;
  int32_t *Minimum() const override;
  int GetEnablingValue() const override { return 14; }
  int IsEnabledByParam() const override;
};
