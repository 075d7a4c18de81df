/*
 * Fills, reads and redraws the panes that edit one brush head record. Controls are built once in
 * DataToControls; after that UpdateControls copies the whole record into them, and OnToolChange
 * copies just the part named by a change code. User input runs the other way: ProcessWindowMessage
 * checks that there is a record, OnCommand writes it, redraws the preview and broadcasts a code
 * that other panes pick up. The classes at the end supply the record through Shape() and override
 * the rules for the head button, the anti-aliasing box and the preview.
 */
#include "app/dialogs/headshapepanes.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/brushshape.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/patternset.h"
#include "app/tools/toolranges.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// The installed folder is searched only when the user's folder is missing or holds no sets. With
// no sets in either, out keeps what the caller put there.
void firstUserSetName(UCString &out) {
  UCFilePath folder;
  std::vector<PATTERNSETFILEINFO> sets;
  if (GetUserBrushPatternFolder(folder)) EnumPatternSetFolder(folder, sets);
  if (sets.empty()) {
    UCFilePath installed;
    if (GetInstalledBrushPatternFolder(installed)) EnumPatternSetFolder(installed, sets);
  }
  if (!sets.empty()) out = sets.front().name;
}

// Null when there is no application yet, no such palette, or a palette of another class, so
// callers have to test the result.
CToolOptionPalette *toolOptionPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
}

}  // namespace

void GetHeadShapeName(UCString &out, const CBrushShapeParam &shape) {
  out = "";
  CBrushPatternParam *pattern = shape.GetPatternParam();
  // A head of type 3 without a pattern record still gets a name, that of its kind.
  if (shape.m_headType != 3 || !pattern) {
    LoadBrushHeadTypeName(out, shape.m_headType);
    return;
  }
  if (pattern->m_fromSet) {
    pattern->GetPatternName(out);
    if (out.IsEmpty()) firstUserSetName(out);
    return;
  }
  // Only the first pattern names the head; with none at index 0 the name stays empty.
  if (CBrushPattern *document = pattern->GetAt(0)) out = document->GetName();
}

void CreateHeadButton(UCWFlatButton &button, HWND pane, int id, HWND previewHost) {
  RECT preview{};
  ::GetWindowRect(previewHost, &preview);
  // A null source window means screen coordinates, and the count of 2 converts both corners of the
  // RECT. A preview at left 10, right 62, bottom 60 in the pane puts the button at x 10, y 61, 52
  // wide.
  MapWindowPoints(nullptr, pane, reinterpret_cast<POINT *>(&preview), 2);
  button.Create(pane, preview.left, preview.bottom + 1, preview.right - preview.left, 18, WS_CHILD | WS_VISIBLE, 0,
                static_cast<UINT>(id));
  ::SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedUIFont(0)), 0);
}

void ShowHeadName(UCWFlatButton &button, const CBrushShapeParam &shape, HWND pane) {
  // Does nothing until CreateHeadButton has made the window.
  if (!static_cast<HWND>(button)) return;
  UCString name, tip;
  GetHeadShapeName(name, shape);
  button.SetText(name, 0);
  tip.LoadStringA(15105);
  tip += " [";
  tip += name;
  tip += "]";
  button.SetToolTip(tip, 0, pane);
}

void OpenHeadList(HWND pane, HWND button, CBrushShapeParam *shape, int fixed) {
  CToolOptionPalette *palette = toolOptionPalette();
  if (!shape || !palette) return;
  RECT r{};
  ::GetWindowRect(button, &r);
  // The position is in screen coordinates: a button from 100 to 152 gives x 126.
  palette->ShowPatternList(pane, (r.left + r.right) / 2, r.bottom, shape, fixed);
}

// ---- CWShapePaneBase

void CWShapePaneBase::AttachControls() {
  AttachControl(kRate, m_rate);
  AttachControl(kOrientation, m_orientation);
}

int CWShapePaneBase::DataToControls() {
  // The preview comes first because the head button is placed from its host's rectangle. The curve
  // buttons come after the edits they are tied to, and stay null in a pane that has none.
  m_preview = MakeBrushPreview(m_previewHost, m_hWnd, kPreviewId, BRUSHSHAPE_EDIT_DIRECTION, 3);
  CreateHeadButton(m_head, m_hWnd, kHeadButton, m_previewHost);

  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_rate.InitIntRange(m_hWnd, kRateSlider, ranges.trueCircleRate, 0, VALUE_UNIT_PERCENT);
  m_orientation.InitDoubleRange(m_hWnd, kOrientationSlider, ranges.headOrientation, 0, VALUE_UNIT_TEXT1, "%.1f", 1);
  // Slider units of 0.1 degree: a line is one degree, a page 45.
  m_orientation.SetSliderLineStep(10);
  m_orientation.SetSliderPageStep(450);
  if (HasCurveButtons()) {
    m_controls[0] = MakeControlButton(m_hosts[0], kRateControlId, BRUSHCONTROL_HEADRATE, m_rate);
    m_controls[1] = MakeControlButton(m_hosts[1], kOrientationControlId, BRUSHCONTROL_ORIENTATION, m_orientation);
  }
  return CWToolOptionDlg::DataToControls();
}

// The pointers belong to windows that are gone by now. Clearing them lets the null tests elsewhere
// in the class protect a pane object that outlives its window.
void CWShapePaneBase::OnFinalMessage(HWND) {
  m_preview = nullptr;
  m_controls[0] = m_controls[1] = nullptr;
}

void CWShapePaneBase::SetParam(CToolParam *param) {
  // The curve buttons hold the block themselves, so they are moved to the new one here. They are
  // still null if this runs before DataToControls.
  CWToolOptionDlg::SetParam(param);
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(param);
}

void CWShapePaneBase::RedrawPreview() {
  if (!m_preview) return;
  // Hands over the record only; the Update call is in DrawPreviews.
  m_preview->SetShape(Shape(), 0);
  SchedulePreviews();
}

void CWShapePaneBase::DrawPreviews() {
  if (m_preview) m_preview->Update();
}

void CWShapePaneBase::UpdateHeadButton() {
  CBrushShapeParam *shape = Shape();
  if (!shape || !static_cast<HWND>(m_head)) return;
  ShowHeadName(m_head, *shape, m_hWnd);
  ::ShowWindow(m_head, ShowsHeadButton(*shape) ? SW_SHOWNA : SW_HIDE);
}

void CWShapePaneBase::UpdateControls() {
  CBrushShapeParam *shape = Shape();
  if (!shape || !m_hWnd) return;
  m_rate.SetInt(shape->m_circleRate);
  m_orientation.SetDouble(shape->m_orientation, "%.1f");
  SendDlgItemMessageA(m_hWnd, kAntiAlias, BM_SETCHECK, shape->m_antiAlias ? BST_CHECKED : BST_UNCHECKED, 0);
  UpdateHeadButton();
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(m_param);
  // The record's setting decides whether the box is visible, while the layer decides below whether
  // it is enabled.
  if (HWND box = GetDlgItem(m_hWnd, kAntiAlias))
    ::ShowWindow(box, (shape->GetFlags() & HEADSHAPE_ANTIALIAS) ? SW_SHOWNA : SW_HIDE);
  RedrawPreview();
  ApplyAntiAliasEnabling(GetToolOptionLayer());
}

int CWShapePaneBase::AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &) const {
  // Needs a layer; ApplyAntiAliasEnabling has already turned null away. A 24-bit bitmap passes, a
  // 1-bit bitmap fails on depth, and a 32-bit QVKIND_VECTOR_V4 layer fails on kind.
  return layer->GetBitCount() >= 8 && layer->GetLayerType() != QVKIND_VECTOR_V4;
}

void CWShapePaneBase::ApplyAntiAliasEnabling(QVLayer *layer) {
  CBrushShapeParam *shape = Shape();
  if (!shape || !layer || !m_hWnd) return;
  // Returns with the box's enabled state unchanged; UpdateControls hides it for such a record.
  if (AntiAliasNeedsSetting() && !(shape->GetFlags() & HEADSHAPE_ANTIALIAS)) return;
  if (HWND box = GetDlgItem(m_hWnd, kAntiAlias)) ::EnableWindow(box, AllowsAntiAlias(layer, *shape) ? TRUE : FALSE);
}

void CWShapePaneBase::OnEvent(int type, intptr_t value, void *pointer) {
  // These two events only recheck the box and are not passed to the base class.
  if ((type == 1 || type == 7) && m_hWnd && Shape()) {
    ApplyAntiAliasEnabling(GetToolOptionLayer());
    return;
  }
  // Here value is the change code and pointer the sending pane, so a pane skips its own broadcast.
  if (type == 6 && m_hWnd && Shape() && !m_param && pointer != static_cast<void *>(m_hWnd)) {
    // A record without a block still follows the others.
    int32_t was = m_updating;
    m_updating = 1;
    OnToolChange(static_cast<int>(value));
    // Put back rather than cleared, so that a call made during another update leaves that update's
    // state intact.
    m_updating = was;
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

void CWShapePaneBase::OnToolChange(int code) {
  CBrushShapeParam *shape = Shape();
  if (!shape) return;
  switch (code) {
    case TOOL_CHANGE_ROUNDNESS: m_rate.SetInt(shape->m_circleRate); break;
    case TOOL_CHANGE_ORIENTATION: m_orientation.SetDouble(shape->m_orientation, "%.1f"); break;
    case TOOL_CHANGE_HEAD:
      UpdateHeadButton();
      // Only a pane whose box does not depend on the setting is rechecked, since its
      // AllowsAntiAlias looks at the head type.
      if (!AntiAliasNeedsSetting()) ApplyAntiAliasEnabling(GetToolOptionLayer());
      break;
    case TOOL_CHANGE_ANTIALIAS:
      SendDlgItemMessageA(m_hWnd, kAntiAlias, BM_SETCHECK, shape->m_antiAlias ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case TOOL_CHANGE_CURVES:
      for (CBrushControlButton *c : m_controls)
        if (c) c->SetToolParam(m_param);
      break;
    default: break;
  }
  // A curve change or an unknown code leaves the preview alone.
  if (code == TOOL_CHANGE_ORIENTATION || code == TOOL_CHANGE_ROUNDNESS || code == TOOL_CHANGE_HEAD ||
      code == TOOL_CHANGE_ANTIALIAS)
    RedrawPreview();
}

// Returns 1 when the command is dealt with and 0 to let the base class have it. The record is used
// untested, which relies on ProcessWindowMessage calling this only when Shape() is not null.
int CWShapePaneBase::OnCommand(int id, int code) {
  CBrushShapeParam *shape = Shape();
  if (code == EN_CHANGE && (id == kRate || id == kOrientation)) {
    int code6 = 0;
    if (id == kRate) {
      int v = 0;
      m_rate.GetInt(v, 0);
      shape->m_circleRate = v;
      code6 = TOOL_CHANGE_ROUNDNESS;
    } else {
      double v = 0;
      m_orientation.GetDouble(v, 0);
      shape->m_orientation = v;
      code6 = TOOL_CHANGE_ORIENTATION;
    }
    // The record is written even while the pane is quiet; only the redraw and the broadcast are
    // held back.
    if (!IsQuiet()) {
      RedrawPreview();
      Broadcast(code6);
    }
    return 1;
  }
  if (id == kAntiAlias && code == BN_CLICKED) {
    shape->m_antiAlias = SendDlgItemMessageA(m_hWnd, kAntiAlias, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    RedrawPreview();
    if (!IsQuiet()) Broadcast(TOOL_CHANGE_ANTIALIAS);
    return 1;
  }
  if (id == kHeadButton && (code == BN_CLICKED || code == UCWFB_NOTIFY_POPUPLIST)) {
    // The last argument is inverted: a pane that opens pattern files passes 0, one that lists head
    // kinds passes 1.
    OpenHeadList(m_hWnd, m_head, Shape(), OpensPatternFiles(*shape) ? 0 : 1);
    return 1;
  }
  return 0;
}

BOOL CWShapePaneBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  // The record is looked at only for a notification: a pane outliving it still gets its messages.
  if (map == 0 && hwnd == m_hWnd && (msg == WM_COMMAND || msg == QV_CONTROL_POSTNOTIFY) && Shape()) {
    if (msg == WM_COMMAND && OnCommand(LOWORD(wParam), HIWORD(wParam))) {
      result = 0;
      return TRUE;
    }
    // The sender is compared too, so a notification from any other control goes on to the base
    // class.
    if (msg == QV_CONTROL_POSTNOTIFY && wParam == BRUSHSHAPE_DIRECTION_CHANGED && m_preview &&
        reinterpret_cast<CBrushShapeCtrl *>(lParam) == m_preview) {
      // Written as if typed: setting the text does not notify.
      m_orientation.SetDouble(m_preview->GetAngle(), "%.1f");
      OnCommand(kOrientation, EN_CHANGE);
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the members

CBrushShapeParam *CWPenShapeToolDlg::Shape() const {
  // A null or unrelated block gives null, which the callers treat as nothing to edit.
  auto *tool = dynamic_cast<CShapeToolParamBase *>(m_param);
  return tool ? &tool->m_shape : nullptr;
}

CBrushShapeParam *CWRasterbrushShapeToolDlg::Shape() const {
  auto *brush = dynamic_cast<CBrushToolParam *>(m_param);
  return brush ? &brush->m_shape : nullptr;
}

int CWRasterbrushShapeToolDlg::DataToControls() {
  const int answer = CWShapePaneBase::DataToControls();
  if (HWND box = GetDlgItem(m_hWnd, kUnused)) ::ShowWindow(box, SW_HIDE);
  return answer;
}

int CWRasterbrushShapeToolDlg::ShowsHeadButton(const CBrushShapeParam &shape) const {
  return (shape.GetFlags() & (HEADSHAPE_POLYGON | HEADSHAPE_PATTERN)) != 0;
}

int CWRasterbrushShapeToolDlg::OpensPatternFiles(const CBrushShapeParam &shape) const {
  return (shape.GetFlags() & HEADSHAPE_PATTERN) != 0;
}

int CWRasterbrushShapeToolDlg::AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &shape) const {
  // Unlike the base rule, the layer's kind is ignored and the head counts: a 32-bit vector layer
  // with head 0 passes, a 24-bit bitmap with head 3 does not.
  return layer->GetBitCount() >= 8 && shape.m_headType != 3;
}

void CWRasterbrushShapeToolDlg::RedrawPreview() {
  // The whole brush at 600 pixels per inch.
  if (!m_preview) return;
  // Takes the tool block instead of the head record alone, so the preview reflects the rest of the
  // brush as well.
  m_preview->SetToolParam(m_param, nullptr, nullptr, 1, 0);
  SchedulePreviews();
}

int CWRasterbrushShapeToolDlg::OnCommand(int id, int code) {
  // The box is kept for the template's sake; it changes nothing.
  if (id == kUnused) return 1;
  return CWShapePaneBase::OnCommand(id, code);
}

void CWHeadShapeToolDlg::UpdateControls() {
  CBrushShapeParam *shape = Shape();
  if (!shape || !m_hWnd) return;
  // The box is the inverse of the bit: pressure and tilt without kStrokeDirection still show as
  // checked.
  const int follows = (shape->m_orientationControl.m_flags & CBrushControlParam::kStrokeDirection) == 0;
  SendDlgItemMessageA(m_hWnd, kFollowStroke, BM_SETCHECK, follows ? BST_CHECKED : BST_UNCHECKED, 0);
  CWShapePaneBase::UpdateControls();
}

int CWHeadShapeToolDlg::AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &shape) const {
  // While the pane's window is disabled the answer is 0, so a layer event cannot enable the box on
  // its own.
  return CWShapePaneBase::AllowsAntiAlias(layer, shape) && ::IsWindowEnabled(m_hWnd);
}

void CWHeadShapeToolDlg::EnableChildren(int enable) {
  CWShapePaneBase::EnableChildren(enable);
  // Has to follow the base call, which enables the children without regard to the layer.
  if (enable) ApplyAntiAliasEnabling(GetToolOptionLayer());
}

int CWHeadShapeToolDlg::OnCommand(int id, int code) {
  if (id == kFollowStroke && code == BN_CLICKED) {
    const int checked = SendDlgItemMessageA(m_hWnd, kFollowStroke, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Assigns the whole word, so other control bits are dropped: checked leaves 0, unchecked
    // leaves kStrokeDirection alone. Nothing is broadcast.
    Shape()->m_orientationControl.m_flags = checked ? 0u : static_cast<uint32_t>(CBrushControlParam::kStrokeDirection);
    return 1;
  }
  return CWShapePaneBase::OnCommand(id, code);
}
