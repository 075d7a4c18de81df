/*
 * Implements the views of the popup, one per pen-driven value, each editing fields of the tool
 * parameter through raw pointers. The base view fills the list of input sources, writes the chosen
 * one into the curve's flags and shows the response graph for pressure and tilt. Subclasses supply
 * the edits: integers, lengths, and the three decimal numbers of the orientation. Curve points
 * pass through two shared copies, so panes that use the same source show the same curve. Views
 * keep in step through application events, with the window handle and a busy mark stopping a view
 * from answering itself.
 */
#include "app/palettes/brushcontrolview.h"

#include <algorithm>
#include <cstring>

#include "app/palettes/restorevalue.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/toolranges.h"
#include "platform/res/qvres.h"

namespace {

// Row order is the order of the list entries. The row with bit 0 must stay last: the fill loop
// stops before it and slotOf falls back to it.
constexpr BRUSHCONTROLSOURCE kSources[BRUSH_CONTROL_SOURCE_COUNT] = {
    {CBrushControlParam::kPressure, 16034, 16035},       {CBrushControlParam::kTilt, 16036, 16037},
    {CBrushControlParam::kAzimuth, 16038, 16039},        {CBrushControlParam::kRotation, 16040, 16041},
    {CBrushControlParam::kSpeed, 16042, 16043},          {CBrushControlParam::kStrokeDirection, 16044, 16045},
    {CBrushControlParam::kTravelDirection, 16046, 16047}, {CBrushControlParam::kRandom, 16032, 16033},
    {0, 16030, 16031},
};

struct SharedCurve {
  POINT points[BRUSH_CURVE_CAPACITY];
  int32_t count;
};

SharedCurve *sharedCurveOf(uint32_t source) {
  static SharedCurve pressure{}, tilt{};
  if (source == CBrushControlParam::kPressure) return &pressure;
  if (source == CBrushControlParam::kTilt) return &tilt;
  return nullptr;
}

// Kept for the life of the program once loaded.
const UCString &descriptionOf(int slot) {
  static UCString texts[BRUSH_CONTROL_SOURCE_COUNT];
  static bool loaded[BRUSH_CONTROL_SOURCE_COUNT] = {};
  if (!loaded[slot]) {
    texts[slot].LoadStringA(kSources[slot].descriptionId);
    loaded[slot] = true;
  }
  return texts[slot];
}

// Bit 0 and any unknown bit both give the last row, so the result is a valid index for
// descriptionOf in every case.
int slotOf(uint32_t bit) {
  for (int i = 0; i < BRUSH_CONTROL_SOURCE_COUNT; ++i)
    if (kSources[i].bit == bit) return i;
  return BRUSH_CONTROL_SOURCE_COUNT - 1;
}

bool hasCurve(uint32_t bit) { return bit == CBrushControlParam::kPressure || bit == CBrushControlParam::kTilt; }

constexpr int kCurveItems[] = {2438, 2439, 2443, 2440, 2441, 2442};
constexpr int kMinimumItems[] = {BCV_MINIMUM_LABEL, BCV_MINIMUM, BCV_MINIMUM_SLIDER,
                                 BCV_STEP_LABEL,    BCV_STEP,    BCV_STEP_SLIDER};

CBrushShapeParam *shapeOf(CToolParam *param) {
  if (auto *brush = dynamic_cast<CBrushToolParam *>(param)) return &brush->m_shape;
  if (auto *shape = dynamic_cast<CShapeToolParamBase *>(param)) return &shape->m_shape;
  return nullptr;
}

// Three answers: 1 for a listed style, 0 for another style, -1 for a parameter that is not a
// raster brush. OnEvent leaves the controls as they are on -1.
int brushStyleIs(CToolParam *param, std::initializer_list<int32_t> styles) {
  auto *raster = dynamic_cast<CRasterbrushToolParam *>(param);
  if (!raster) return -1;
  return std::find(styles.begin(), styles.end(), raster->m_brushStyle) != styles.end() ? 1 : 0;
}

}  // namespace

const BRUSHCONTROLSOURCE *GetBrushControlSources() { return kSources; }

// The buffer is cleared first so that a shorter curve leaves no old points behind it. Copying is
// limited to the buffer's size, while the count is stored as given and limited when GetSharedCurve
// reads it. Null points empty the curve.
void SetSharedCurve(uint32_t source, const POINT *points, int count) {
  SharedCurve *curve = sharedCurveOf(source);
  if (!curve) return;
  std::memset(curve->points, 0, sizeof curve->points);
  const int n = std::clamp(count, 0, BRUSH_CURVE_CAPACITY);
  if (points && n > 0) std::memcpy(curve->points, points, sizeof(POINT) * static_cast<size_t>(n));
  curve->count = points ? count : 0;
}

// Clears the whole output before copying, so out must have room for capacity points even when
// fewer come back. With five points stored and a capacity of 3, the first three are copied and 3
// is returned.
int GetSharedCurve(uint32_t source, POINT *out, int capacity) {
  if (!out || capacity <= 0) return 0;
  std::memset(out, 0, sizeof(POINT) * static_cast<size_t>(capacity));
  const SharedCurve *curve = sharedCurveOf(source);
  if (!curve) return 0;
  const int n = std::clamp(static_cast<int>(curve->count), 0, std::min(capacity, BRUSH_CURVE_CAPACITY));
  std::memcpy(out, curve->points, sizeof(POINT) * static_cast<size_t>(n));
  return n;
}

void ResetSharedCurvesForTests() {
  SetSharedCurve(CBrushControlParam::kPressure, nullptr, 0);
  SetSharedCurve(CBrushControlParam::kTilt, nullptr, 0);
}

// ---- CWBrushControlViewBase

CWBrushControlViewBase::CWBrushControlViewBase() {
  SetModule(qvResGetModule());
  // Events can arrive from here on, before the window exists, which is why OnEvent checks m_hWnd.
  // The destructor must undo this, or the application would keep a pointer to a deleted view.
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CWBrushControlViewBase::~CWBrushControlViewBase() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

// Keeps param and curve as plain pointers without owning them; ApplySource writes through curve,
// so both must outlive the view. A null curve is allowed, and choosing a source then changes
// nothing in the parameter.
void CWBrushControlViewBase::Init(int showMinimum, CToolParam *param, const CBrushControlParam &offered,
                                  int offerNone, CBrushControlParam *curve) {
  m_showMinimum = showMinimum ? 1 : 0;
  m_param = param;
  m_offered.m_flags = offered.m_flags;
  m_offerNone = offerNone ? 1 : 0;
  m_curve = curve;
}

void CWBrushControlViewBase::SetCurveTarget(uint32_t source, POINT *points, int32_t *count) {
  if (source == CBrushControlParam::kPressure) {
    m_pressurePoints = points;
    m_pressureCount = count;
  } else if (source == CBrushControlParam::kTilt) {
    m_tiltPoints = points;
    m_tiltCount = count;
  }
}

void CWBrushControlViewBase::AttachControls() {
  AttachEdits();
  AttachControl(BCV_SOURCE_LIST, m_sourceList);
  AttachControl(BCV_DESCRIPTION, m_description);
}

void CWBrushControlViewBase::SetLabel(int id, UINT textId) {
  UCString text;
  text.LoadStringA(textId);
  text += ":";
  SetDlgItemTextA(m_hWnd, id, text);
}

void CWBrushControlViewBase::InitMinimumEdit(CValueEdit &edit, const IntRange &range) {
  if (m_showMinimum) {
    edit.InitIntRange(m_hWnd, BCV_MINIMUM_SLIDER, range, 0, VALUE_UNIT_PERCENT);
    SetLabel(BCV_MINIMUM_LABEL, 16010);
  } else {
    HideItem(BCV_MINIMUM_LABEL);
    HideItem(BCV_MINIMUM);
  }
  // The step items belong to the orientation view, which does not call this method, so they are
  // hidden whether or not a minimum is shown.
  HideItem(BCV_STEP_LABEL);
  HideItem(BCV_STEP);
}

void CWBrushControlViewBase::HideItem(int id) {
  if (HWND item = GetDlgItem(m_hWnd, id)) ::ShowWindow(item, SW_HIDE);
}

// Sets the ranges of the edits before their values, then builds the list with the no-input entry,
// if offered, ahead of the sources. Every entry carries its source bit as item data, so a list
// position never has to match a row of kSources.
int CWBrushControlViewBase::DataToControls() {
  InitEdits();
  ShowValues(0);
  m_sourceList.ResetContent();
  int selected = -1, none = -1;
  UCString name;
  if (m_offerNone) {
    GetControlName(name, 0);
    none = m_sourceList.AddString(name);
    m_sourceList.SetItemData(none, 0);
  }
  for (int i = 0; i < BRUSH_CONTROL_SOURCE_COUNT - 1; ++i) {
    if (!(m_offered.m_flags & kSources[i].bit)) continue;
    GetControlName(name, kSources[i].bit);
    const int at = m_sourceList.AddString(name);
    m_sourceList.SetItemData(at, static_cast<LPARAM>(kSources[i].bit));
    if (m_curve && (m_curve->m_flags & kSources[i].bit)) selected = at;
  }
  // A chosen source that this tool does not offer falls back to the no-input entry; without that
  // entry the index stays -1 and ApplySource does nothing.
  if (selected < 0) selected = none;
  if (m_sourceList.GetCount() == 1) {
    ::EnableWindow(m_sourceList, FALSE);
    // With a single entry there is nothing to choose, so it is selected even if the curve names
    // another source, and ApplySource then writes it to the parameter.
    selected = 0;
  }
  m_sourceList.SetCurSel(selected);
  ApplySource(selected);
  // Runs the enabling check that a change of the parameter would trigger. The null pointer differs
  // from this window's handle, so OnEvent does not drop the call as its own.
  if (const int enabling = GetEnablingValue()) OnEvent(6, enabling, nullptr);
  return 0;
}

uint32_t CWBrushControlViewBase::SelectedSource() const {
  const int index = m_sourceList.GetCurSel();
  return index < 0 ? 0 : static_cast<uint32_t>(m_sourceList.GetItemData(index));
}

void CWBrushControlViewBase::ApplySource(int index) {
  if (index < 0) return;
  const auto bit = static_cast<uint32_t>(m_sourceList.GetItemData(index));
  // The low 16 bits are kept and the source above them is replaced, so one source is set at a
  // time: flags 0x10005 with bit 0x20000 become 0x20005.
  if (m_curve) m_curve->m_flags = (m_curve->m_flags & 0xFFFFu) | bit;
  ShowCurvePart(index);
  SetDlgItemTextA(m_hWnd, BCV_DESCRIPTION, descriptionOf(slotOf(bit)));
  for (int id : kMinimumItems)
    if (HWND item = GetDlgItem(m_hWnd, id)) ::EnableWindow(item, bit ? TRUE : FALSE);
  // No event while the dialog is still hidden, so filling the controls is not reported as a change
  // by the user.
  if (IsWindowVisible(m_hWnd)) FireChange(13);
}

void CWBrushControlViewBase::ShowCurvePart(int index) {
  const uint32_t bit = index < 0 ? 0 : static_cast<uint32_t>(m_sourceList.GetItemData(index));
  const bool curve = hasCurve(bit);
  HWND place = GetDlgItem(m_hWnd, BCV_CURVE_PLACE);
  if (curve) {
    // The graph is created when a curve is first needed and kept afterwards. m_graph is set only
    // if Create succeeds, so a failed attempt is repeated on the next call.
    if (!m_graph && place) {
      RECT r;
      ::GetWindowRect(place, &r);
      // GetWindowRect gives screen coordinates, while a child window is placed in the client
      // coordinates of its parent.
      MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
      auto graph = std::make_unique<CWCurveGraph>();
      if (graph->Create(m_hWnd, BCV_CURVE, r)) m_graph = std::move(graph);
    }
    const bool pressure = bit == CBrushControlParam::kPressure;
    if (m_graph) {
      CCurveGraphCtrl *g = m_graph->GetGraph();
      const int high = pressure ? PRESSURE_TABLE_SIZE - 1 : TILT_TABLE_SIZE - 1;
      g->m_xMin = g->m_yMin = 0;
      g->m_xMax = g->m_yMax = high;
      g->m_maxPoints = BRUSH_CURVE_CAPACITY;
      POINT points[BRUSH_CURVE_CAPACITY];
      const int n = GetSharedCurve(bit, points, BRUSH_CURVE_CAPACITY);
      g->SetPoints(points, n);
    }
    UCString title;
    title.LoadStringA(pressure ? 16022u : 16023u);
    SetDlgItemTextA(m_hWnd, BCV_AXIS_TITLE, title);
    SetDlgItemTextA(m_hWnd, BCV_AXIS_HIGH, pressure ? "100%" : "90");
    SetDlgItemTextA(m_hWnd, BCV_AXIS_LOW, pressure ? "0%" : "0");
    if (m_graph) {
      m_graph->UpdateGraph();
      ::ShowWindow(*m_graph, SW_SHOWNA);
    }
  } else if (m_graph) {
    ::ShowWindow(*m_graph, SW_HIDE);
  }
  for (int id : kCurveItems)
    if (HWND item = GetDlgItem(m_hWnd, id)) ::ShowWindow(item, curve ? SW_SHOWNA : SW_HIDE);
  if (HWND item = GetDlgItem(m_hWnd, BCV_NO_CURVE)) ::ShowWindow(item, curve ? SW_HIDE : SW_SHOWNA);
  if (place) ::ShowWindow(place, SW_HIDE);
}

// An edit goes to the shared copy first, then to the lookup table, then to the tool parameter. The
// parameter is filled from the shared copy through GetSharedCurve, which clears the unused points
// behind the new ones, so the target must hold BRUSH_CURVE_CAPACITY points. Without a target the
// first two steps still happen.
void CWBrushControlViewBase::OnCurveEdited() {
  const uint32_t bit = SelectedSource();
  if (!m_graph || !hasCurve(bit)) return;
  POINT points[BRUSH_CURVE_CAPACITY];
  const int n = m_graph->GetGraph()->GetPoints(points, BRUSH_CURVE_CAPACITY);
  SetSharedCurve(bit, points, n);
  const bool pressure = bit == CBrushControlParam::kPressure;
  if (pressure)
    BuildPressureTable(points, n);
  else
    BuildTiltTable(points, n);
  POINT *target = pressure ? m_pressurePoints : m_tiltPoints;
  int32_t *count = pressure ? m_pressureCount : m_tiltCount;
  if (target && count) *count = GetSharedCurve(bit, target, BRUSH_CURVE_CAPACITY);
}

// The window handle travels with the event so that OnEvent can tell this view's own changes from
// others.
void CWBrushControlViewBase::FireChange(int value) {
  if (CBaseApp *app = GetApp()) app->FireEvent(6, value, static_cast<void *>(m_hWnd), nullptr);
}

// The curve of this source may have been edited in another pane since this one was last in front,
// so the graph is loaded again.
int CWBrushControlViewBase::OnActivated() {
  ShowCurvePart(m_sourceList.GetCurSel());
  return 1;
}

void CWBrushControlViewBase::OnEvent(int type, intptr_t value, void *pointer) {
  if (type != 6 || pointer == static_cast<void *>(m_hWnd) || !m_hWnd) return;
  // Setting an edit can send EN_CHANGE, which would fire another event and make the views answer
  // one another; m_busy blocks that event while the values are being shown.
  CRestoreValue<int32_t> busy(m_busy, 1);
  if (value == GetEventValue()) ShowValues(1);
  if (value != 0 && value == GetEnablingValue()) {
    const int enabled = IsEnabledByParam();
    if (enabled < 0) return;
    EnableChildren(enabled);
    // Must follow EnableChildren: with no source chosen, the minimum items have to be disabled
    // again after the children were enabled.
    if (enabled) ApplySource(m_sourceList.GetCurSel());
  }
}

BOOL CWBrushControlViewBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (msg == WM_COMMAND && map == 0) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == BCV_SOURCE_LIST && code == LBN_SELCHANGE) {
      ApplySource(m_sourceList.GetCurSel());
      return TRUE;
    }
    if (id == BCV_CURVE && code == 2) {
      OnCurveEdited();
      return TRUE;
    }
    if ((id == BCV_VALUE || id == BCV_MINIMUM || id == BCV_STEP) && code == EN_CHANGE) {
      ReadEdit(id);
      // The value is stored in any case; the event is held back while the dialog is hidden or
      // m_busy is set, when the change came from the program rather than the user.
      if (IsWindowVisible(m_hWnd) && !m_busy) FireChange(GetEventValue());
      return TRUE;
    }
  }
  return CWPaneViewDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the integer views

void CWBrushPercentControlView::AttachEdits() {
  AttachControl(BCV_VALUE, m_value);
  AttachControl(BCV_MINIMUM, m_minimum);
}

void CWBrushPercentControlView::InitEdits() {
  m_value.InitInt(m_hWnd, BCV_VALUE_SLIDER, m_setup.maximum, m_setup.minimum, m_setup.defaultValue, 0, m_setup.unitKind);
  SetLabel(BCV_VALUE_LABEL, m_setup.titleId);
  InitMinimumEdit(m_minimum, IntRange(100, 0, 0));
}

void CWBrushPercentControlView::ShowValues(int valueOnly) {
  if (int32_t *v = Value()) m_value.SetInt(*v);
  if (valueOnly || !m_showMinimum) return;
  if (int32_t *m = Minimum()) m_minimum.SetInt(*m);
}

void CWBrushPercentControlView::ReadEdit(int id) {
  int v = 0;
  if (id == BCV_VALUE && Value()) {
    m_value.GetInt(v, 0);
    *Value() = v;
  } else if (id == BCV_MINIMUM && Minimum()) {
    m_minimum.GetInt(v, 0);
    *Minimum() = v;
  }
}

CWBrushOpacityControlView::CWBrushOpacityControlView()
    : CWBrushPercentControlView(Setup{16001, 100, 1, 100, VALUE_UNIT_PERCENT, 2}) {}
int32_t *CWBrushOpacityControlView::Value() const { return m_block ? &m_block->m_opacity : nullptr; }
int32_t *CWBrushOpacityControlView::Minimum() const { return m_block ? &m_block->m_opacityMinimum : nullptr; }
void CWBrushOpacityControlView::ReadEdit(int id) {
  CWBrushPercentControlView::ReadEdit(id);
  if (id != BCV_VALUE) return;
  // The colour slots are updated after the new opacity has been stored, and not for a change of
  // the minimum.
  if (CBaseApp *app = GetApp())
    if (CAppColorSet *slots = app->GetColorSlots()) slots->UpdateForCurrentLayer();
}

CWBrushHardnessControlView::CWBrushHardnessControlView()
    : CWBrushPercentControlView(Setup{16002, 100, 1, 100, VALUE_UNIT_PERCENT, 3}) {}
int32_t *CWBrushHardnessControlView::Value() const { return m_block ? &m_block->m_hardness : nullptr; }
int32_t *CWBrushHardnessControlView::Minimum() const { return m_block ? &m_block->m_hardnessMinimum : nullptr; }
int CWBrushHardnessControlView::IsEnabledByParam() const {
  const CBrushShapeParam *shape = shapeOf(m_param);
  return shape ? (shape->m_headType == 0 ? 1 : 0) : -1;
}

CWBrushIntervalControlView::CWBrushIntervalControlView()
    : CWBrushPercentControlView(Setup{16003, 1000, 1, 25, VALUE_UNIT_PERCENT, 4}) {}
int32_t *CWBrushIntervalControlView::Value() const { return m_block ? &m_block->m_intervalPercent : nullptr; }
int32_t *CWBrushIntervalControlView::Minimum() const { return m_block ? &m_block->m_intervalMinimum : nullptr; }
int CWBrushIntervalControlView::IsEnabledByParam() const {
  return brushStyleIs(m_param, {CRasterbrushToolParam::kStyleStamp, CRasterbrushToolParam::kStyleAirbrush});
}

CWBrushHeadRateControlView::CWBrushHeadRateControlView()
    : CWBrushPercentControlView(Setup{16004, 100, 1, 100, VALUE_UNIT_PERCENT, 6}) {}
int32_t *CWBrushHeadRateControlView::Value() const { return m_block ? &m_block->m_circleRate : nullptr; }
int32_t *CWBrushHeadRateControlView::Minimum() const { return m_block ? &m_block->m_rateMinimum : nullptr; }

CWBrushDensityControlView::CWBrushDensityControlView()
    : CWBrushPercentControlView(Setup{16007, 16, 1, 4, VALUE_UNIT_NONE, 9}) {}
int32_t *CWBrushDensityControlView::Value() const { return m_block ? &m_block->m_density : nullptr; }
int32_t *CWBrushDensityControlView::Minimum() const { return m_block ? &m_block->m_densityMinimum : nullptr; }
int CWBrushDensityControlView::IsEnabledByParam() const {
  return brushStyleIs(m_param, {CRasterbrushToolParam::kStyleAirbrush});
}

// ---- the length views

void CWBrushLengthControlView::AttachEdits() {
  AttachControl(BCV_VALUE, m_value);
  AttachControl(BCV_MINIMUM, m_minimum);
}

void CWBrushLengthControlView::InitEdits() {
  if (const QVLengthRange *range = Range()) m_value.InitFromLengthRange(m_hWnd, BCV_VALUE_SLIDER, *range, 0);
  SetLabel(BCV_VALUE_LABEL, m_titleId);
  InitMinimumEdit(m_minimum, MinimumRange());
}

void CWBrushLengthControlView::ShowValues(int valueOnly) {
  if (UCLength *v = Value()) m_value.SetLength(*v);
  if (valueOnly || !m_showMinimum) return;
  if (int32_t *m = Minimum()) m_minimum.SetInt(*m);
}

void CWBrushLengthControlView::ReadEdit(int id) {
  if (id == BCV_VALUE && Value()) {
    // Starts from the stored length, so that length survives if GetLength leaves the variable
    // untouched.
    UCLength length = *Value();
    m_value.GetLength(length, 0);
    *Value() = length;
  } else if (id == BCV_MINIMUM && Minimum()) {
    int v = *Minimum();
    m_minimum.GetInt(v, 0);
    *Minimum() = v;
  }
}

UCLength *CWBrushSizeControlView::Value() const { return m_block ? &m_block->m_size : nullptr; }
int32_t *CWBrushSizeControlView::Minimum() const { return m_block ? &m_block->m_sizeMinimum : nullptr; }
const QVLengthRange *CWBrushSizeControlView::Range() const { return m_block ? m_block->m_sizeRange : nullptr; }
IntRange CWBrushSizeControlView::MinimumRange() const { return GetToolValueRanges().brushSizeMinimum; }

UCLength *CWBrushSprayControlView::Value() const { return m_block ? &m_block->m_spraySize : nullptr; }
int32_t *CWBrushSprayControlView::Minimum() const { return m_block ? &m_block->m_sprayMinimum : nullptr; }
const QVLengthRange *CWBrushSprayControlView::Range() const { return &GetToolValueRanges().spraySize; }
IntRange CWBrushSprayControlView::MinimumRange() const { return GetToolValueRanges().spraySizeMinimum; }
int CWBrushSprayControlView::IsEnabledByParam() const {
  return brushStyleIs(m_param, {CRasterbrushToolParam::kStyleAirbrush});
}

// ---- the orientation view

void CWBrushOrientControlView::AttachEdits() {
  AttachControl(BCV_VALUE, m_value);
  // The minimum and step items serve here as range and step of the orientation, so BCV_MINIMUM
  // means something else than in the other views.
  AttachControl(BCV_MINIMUM, m_range);
  AttachControl(BCV_STEP, m_step);
}

void CWBrushOrientControlView::InitEdits() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  const auto init = [](CValueEdit &edit, HWND dialog, int slider, const DoubleRange &range) {
    edit.InitDoubleRange(dialog, slider, range, 0, VALUE_UNIT_TEXT1, "%.1f", 1);
    edit.SetSliderLineStep(10);
    edit.SetSliderPageStep(450);
  };
  init(m_value, m_hWnd, BCV_VALUE_SLIDER, ranges.headOrientation);
  SetLabel(BCV_VALUE_LABEL, 16005);
  if (m_showMinimum) {
    init(m_range, m_hWnd, BCV_MINIMUM_SLIDER, ranges.headOrientationRange);
    init(m_step, m_hWnd, BCV_STEP_SLIDER, ranges.headOrientationStep);
    SetLabel(BCV_MINIMUM_LABEL, 16008);
    SetLabel(BCV_STEP_LABEL, 16009);
  } else {
    for (int id : {BCV_MINIMUM_LABEL, BCV_MINIMUM, BCV_STEP_LABEL, BCV_STEP}) HideItem(id);
  }
}

void CWBrushOrientControlView::ShowValues(int valueOnly) {
  if (!m_block) return;
  m_value.SetDouble(m_block->m_orientation, "%.1f");
  if (valueOnly || !m_showMinimum) return;
  m_range.SetDouble(m_block->m_orientationRange, "%.1f");
  m_step.SetDouble(m_block->m_orientationStep, "%.1f");
}

void CWBrushOrientControlView::ReadEdit(int id) {
  if (!m_block) return;
  // Any id other than value and minimum is taken as the step, which holds because
  // ProcessWindowMessage passes just three ids. Edit and field are picked by the same tests and
  // must stay paired.
  CValueEdit &edit = id == BCV_VALUE ? m_value : id == BCV_MINIMUM ? m_range : m_step;
  double &field = id == BCV_VALUE     ? m_block->m_orientation
                  : id == BCV_MINIMUM ? m_block->m_orientationRange
                                      : m_block->m_orientationStep;
  double v = field;
  edit.GetDouble(v, 0);
  field = v;
}
