/*
 * Two option panes edit the drag constraints held inside a tool's block. Filling goes from the
 * block to the controls, and each edit goes through OnCommand straight back into the block, with
 * no notification sent. The face pane builds on the line pane: its overrides handle their own
 * controls and pass the rest down. Enabling is virtual, so the shared line code ends up applying
 * the rule of whichever pane is open.
 */
#include "app/dialogs/oppanes.h"

#include "app/dialogs/dialogitems.h"
#include "app/tools/brushparam.h"
#include "app/tools/selecttool.h"
#include "app/tools/shapetool.h"

namespace {

// Both ranges read as largest, smallest, then the value an empty edit gives. A typed ratio of 25
// stores 20.0, 0 stores 0.1 and an empty edit 1.0; a typed step of 120 stores 90.
const IntRange kAngleStepRange(90, 1, 45);
const DoubleRange kRateRange(20.0, 0.1, 1.0);

}  // namespace

// The result points into the block itself, so it is good only while the block lives; the methods
// below fetch it anew on each call. A null block also gives null, since dynamic_cast passes null
// through.
CShapeOpParam *ShapeOpOf(CToolParam *param) {
  if (auto *shape = dynamic_cast<CShapeDrawToolParamBase *>(param)) return &shape->m_shapeOp;
  if (auto *select = dynamic_cast<CSelectToolParamBase *>(param)) return &select->m_shapeOp;
  return nullptr;
}

// ---- CWOpLineToolDlg

void CWOpLineToolDlg::AttachControls() { AttachControl(kAngleStep, m_step); }

int CWOpLineToolDlg::DataToControls() {
  m_step.InitIntRange(m_hWnd, kAngleStepSlider, kAngleStepRange, 0, VALUE_UNIT_TEXT1);
  m_step.SetCompanionId(kAngleStepLabel);
  return CWToolOptionDlg::DataToControls();
}

void CWOpLineToolDlg::UpdateControls() {
  CShapeOpParam *op = ShapeOpOf(m_param);
  if (!op || !m_hWnd) return;
  CheckDlgItem(m_hWnd, kAngleLock, op->m_angleLock);
  m_step.SetInt(op->m_angleLockStep);
  ApplyEnabling();
}

void CWOpLineToolDlg::ApplyEnabling() {
  CShapeOpParam *op = ShapeOpOf(m_param);
  if (op) m_step.Enable(op->m_angleLock);
}

int CWOpLineToolDlg::OnCommand(CShapeOpParam &op, int id, int code) {
  if (id == kAngleLock && code == BN_CLICKED) {
    // The stored value is flipped and then written to the box, so the block decides and a box that
    // had drifted is brought back in line.
    op.m_angleLock = op.m_angleLock ? 0 : 1;
    CheckDlgItem(m_hWnd, kAngleLock, op.m_angleLock);
    ApplyEnabling();
    return 1;
  }
  if (id == kAngleStep && code == EN_CHANGE) {
    int v = op.m_angleLockStep;
    m_step.GetInt(v, 0);
    op.m_angleLockStep = v;
    return 1;
  }
  return 0;
}

BOOL CWOpLineToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  // Only a command for this pane's own window in map 0, with a block that has a drag record, is
  // tried here. Anything OnCommand declines with 0 still reaches the base class.
  CShapeOpParam *op = msg == WM_COMMAND && map == 0 && hwnd == m_hWnd ? ShapeOpOf(m_param) : nullptr;
  if (op && OnCommand(*op, LOWORD(wParam), HIWORD(wParam))) {
    result = 0;
    return TRUE;
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWOpFaceToolDlg

void CWOpFaceToolDlg::AttachControls() {
  CWOpLineToolDlg::AttachControls();
  AttachControl(kHorzRate, m_horz);
  AttachControl(kVertRate, m_vert);
}

int CWOpFaceToolDlg::DataToControls() {
  m_horz.InitDoubleRange(m_hWnd, 101, kRateRange, 0, VALUE_UNIT_NONE, "%.1f", 1);
  m_horz.SetCompanionId(kHorzLabel);
  m_vert.InitDoubleRange(m_hWnd, 102, kRateRange, 0, VALUE_UNIT_NONE, "%.1f", 1);
  m_vert.SetCompanionId(kVertLabel);
  return CWOpLineToolDlg::DataToControls();
}

void CWOpFaceToolDlg::UpdateControls() {
  CShapeOpParam *op = ShapeOpOf(m_param);
  if (!op || !m_hWnd) return;
  CheckDlgItem(m_hWnd, kStartCenter, op->m_startCenter);
  CheckDlgItem(m_hWnd, kRateLock, op->m_rateLock);
  CheckDlgItem(m_hWnd, kEnableRotate, op->m_enableRotate);
  m_horz.SetDouble(op->m_horzRate, "%.1f");
  m_vert.SetDouble(op->m_vertRate, "%.1f");
  // The line version comes last: it fills the angle controls and calls ApplyEnabling, which
  // resolves to the face rule.
  CWOpLineToolDlg::UpdateControls();
}

void CWOpFaceToolDlg::ApplyEnabling() {
  CShapeOpParam *op = ShapeOpOf(m_param);
  if (!op) return;
  m_horz.Enable(op->m_rateLock);
  m_vert.Enable(op->m_rateLock);
  EnableDlgItem(m_hWnd, kAngleLock, op->m_enableRotate);
  // The step needs both switches. With turning off and the snap on, the lock box and the step are
  // both greyed, yet the stored snap stays 1.
  m_step.Enable(op->m_enableRotate && op->m_angleLock);
}

int CWOpFaceToolDlg::OnCommand(CShapeOpParam &op, int id, int code) {
  if (code == BN_CLICKED && (id == kStartCenter || id == kRateLock || id == kEnableRotate)) {
    // Unlike the angle lock, these three switches take their value from the box, so the box must
    // already show its new state when the click arrives.
    const int32_t on = DlgItemChecked(m_hWnd, id);
    (id == kStartCenter ? op.m_startCenter : id == kRateLock ? op.m_rateLock : op.m_enableRotate) = on;
    ApplyEnabling();
    return 1;
  }
  if (code == EN_CHANGE && (id == kHorzRate || id == kVertRate)) {
    double &field = id == kHorzRate ? op.m_horzRate : op.m_vertRate;
    double v = field;
    (id == kHorzRate ? m_horz : m_vert).GetDouble(v, 0);
    field = v;
    return 1;
  }
  return CWOpLineToolDlg::OnCommand(op, id, code);
}
