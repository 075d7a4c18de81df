/*
 * Makes the option panes for pen and eraser blocks and carries values both ways between their
 * controls and the bound block. CreatePenPane picks a class by index, binds the block and only
 * then makes the window. A user's change arrives through ProcessWindowMessage and OnCommand, which
 * write the block at once and broadcast a code for just some fields. Changes made elsewhere come
 * back through OnToolChange for a single code or UpdateControls for a full refresh. The base class
 * handles the size, its view scale toggle and the preview; the pen and eraser panes extend its
 * overrides and decide in UpdateLayerEnabling what the current layer permits.
 */
#include "app/dialogs/penpanes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/controls/brushshape.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/restorevalue.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/erasertool.h"
#include "app/tools/pentool.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/windows/pagewindow.h"
#include "common/string/ucstring.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"

namespace {

constexpr uint32_t kVectorLayer = QVKIND_VECTOR_V4;
constexpr uint32_t kOlderRasterLayer = QVKIND_RASTER_V3;

// The eraser flag matters for index 2 alone. isPaneOf repeats this choice and has to change along
// with it, or AttachPenPane would refuse panes made here.
std::unique_ptr<CWToolOptionDlg> newPane(int index, int eraser) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWBrushCommonToolDlg>();
    case 2:
      if (eraser) return std::make_unique<CWEraserGeneralToolDlg>();
      return std::make_unique<CWPenGeneralToolDlg>();
    case 3: return std::make_unique<CWPenShapeToolDlg>();
    default: return nullptr;
  }
}

bool isPaneOf(UCWindow *dialog, int index, int eraser) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWBrushCommonToolDlg *>(dialog) != nullptr;
    case 2:
      if (eraser) return dynamic_cast<CWEraserGeneralToolDlg *>(dialog) != nullptr;
      return dynamic_cast<CWPenGeneralToolDlg *>(dialog) != nullptr;
    case 3: return dynamic_cast<CWPenShapeToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}

void enableItem(HWND dialog, int id, int enable) {
  if (HWND item = GetDlgItem(dialog, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}

// SW_SHOWNA shows the control without activating it, so a refresh does not pull activation away
// from what the user is working in.
void showItem(HWND dialog, int id, int show) {
  if (HWND item = GetDlgItem(dialog, id)) ::ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
}

// Gives the place in the dialog's client coordinates, the ones moveItem expects. A null item gives
// an all-zero rectangle.
RECT itemRect(HWND dialog, HWND item) {
  RECT r{};
  if (!item) return r;
  ::GetWindowRect(item, &r);
  // With a null source window the points are taken as screen coordinates; the count of 2 converts
  // both corners of the rectangle.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// SWP_NOSIZE makes the two zeros after the position ignored, so only the place changes.
void moveItem(HWND item, int x, int y) {
  if (item) ::SetWindowPos(item, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int isChecked(HWND dialog, int id) {
  return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

}  // namespace

// ---- CWPenGeneralToolDlgBase

CWPenGeneralToolDlgBase::CWPenGeneralToolDlgBase() = default;

// The host windows go before the wrappers they point into.
CWPenGeneralToolDlgBase::~CWPenGeneralToolDlgBase() = default;

// Null when no block is bound or when the bound one is not of the pen family, so callers test it
// before use.
CPenToolParamBase *CWPenGeneralToolDlgBase::Pen() const { return dynamic_cast<CPenToolParamBase *>(m_param); }

void CWPenGeneralToolDlgBase::AttachControls() {
  AttachControl(kSizeEdit, m_size);
  AttachControl(kSyncViewScale, m_sync);
}

int CWPenGeneralToolDlgBase::DataToControls() {
  // The pen family's range whichever tool the pane serves.
  m_size.InitFromLengthRange(m_hWnd, kSizeSlider, GetToolValueRanges().brushSize, 0);
  m_size.SetCompanionId(kSizeControlId);
  InitToggle(m_sync, 20198, 15004);
  m_sizeControl = MakeControlButton(m_sizeHost, kSizeControlId, BRUSHCONTROL_SIZE, m_size);
  m_preview = MakeBrushPreview(m_previewHost, m_hWnd, kPreviewId, BRUSHSHAPE_EDIT_SIZE, 3);
  return CWToolOptionDlg::DataToControls();
}

// Gives the preview its block and view, then asks for a drawing pass; Update itself is called from
// DrawPreviews.
void CWPenGeneralToolDlgBase::RedrawPreview(QVPageView *view) {
  CPenToolParamBase *pen = Pen();
  if (!m_preview || !pen) return;
  m_preview->SetToolParam(pen, view ? view : GetToolOptionView(), nullptr, pen->m_syncViewScale, 0);
  SchedulePreviews();
}

void CWPenGeneralToolDlgBase::DrawPreviews() {
  if (m_preview) m_preview->Update();
}

// CreatePenPane calls this before the window exists, when the size control is still null.
// UpdateControls hands the control its block later.
void CWPenGeneralToolDlgBase::SetParam(CToolParam *param) {
  CWToolOptionDlg::SetParam(param);
  if (m_sizeControl) m_sizeControl->SetToolParam(param);
}

// The pane only borrows these pointers. Once they are null, the tests in SetParam, OnToolChange
// and DrawPreviews skip controls that went with the window.
void CWPenGeneralToolDlgBase::OnFinalMessage(HWND) {
  m_sizeControl = nullptr;
  m_preview = nullptr;
}

// Without a current layer the controls keep the enabling they last had.
void CWPenGeneralToolDlgBase::ApplyCurrentLayer() {
  if (QVLayer *layer = GetToolOptionLayer()) UpdateLayerEnabling(layer);
}

// The derived panes fill their own controls first and call this at the end, so the layer's
// enabling has the last word over what they set.
void CWPenGeneralToolDlgBase::UpdateControls() {
  CPenToolParamBase *pen = Pen();
  if (!pen || !m_hWnd) return;
  m_size.SetLength(pen->m_general.m_size);
  m_sync.SetCheck(pen->m_syncViewScale ? 1 : 0, 1);
  ApplyCurrentLayer();
  if (m_sizeControl) m_sizeControl->SetToolParam(m_param);
  RedrawPreview();
}

void CWPenGeneralToolDlgBase::OnToolChange(int code) {
  CPenToolParamBase *pen = Pen();
  if (!pen) return;
  if (code == TOOL_CHANGE_BRUSH_SIZE) m_size.SetLength(pen->m_general.m_size);
  if (code == TOOL_CHANGE_CURVES && m_sizeControl) m_sizeControl->SetToolParam(m_param);
  if (IsPrefChangeKindView(code)) RedrawPreview();
}

// Types 1 and 7 reapply the layer's enabling, and type 10 redraws the preview for the view the
// event names. These end here; with no window or no block they go on to the base pane like the
// other types.
void CWPenGeneralToolDlgBase::OnEvent(int type, intptr_t value, void *pointer) {
  if ((type == 1 || type == 7) && m_hWnd && m_param) {
    ApplyCurrentLayer();
    return;
  }
  if (type == 10 && m_hWnd && m_param) {
    RedrawPreview(ViewOfEvent(pointer));
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

// Needs a block of the pen family: the pointer is used unchecked, and ProcessWindowMessage tests
// Pen() before it calls. A return of 0 lets the notification travel on to the base pane.
int CWPenGeneralToolDlgBase::OnCommand(int id, int code) {
  CPenToolParamBase *pen = Pen();
  if (id == kSizeEdit && code == EN_CHANGE) {
    UCLength size;
    m_size.GetLength(size, 0);
    pen->m_general.m_size = size;
    // While the pane is quiet the block is still written; only the redraw and the broadcast are
    // left out.
    if (!IsQuiet()) {
      RedrawPreview();
      Broadcast(TOOL_CHANGE_BRUSH_SIZE);
    }
    return 1;
  }
  // Left, the field shows the length it gave in the pane's own form, unit and all; the leaving itself
  // is the base pane's to hear as well.
  if (id == kSizeEdit && code == EN_KILLFOCUS) m_size.SetLength(pen->m_general.m_size);
  // The block's flag is flipped and the button then shows it, so the two agree whatever the button
  // did on its own. The preview is redrawn because the flag is one of its inputs; nothing is
  // broadcast.
  if (id == kSyncViewScale && code == BN_CLICKED) {
    pen->m_syncViewScale = pen->m_syncViewScale ? 0 : 1;
    m_sync.SetCheck(pen->m_syncViewScale, 1);
    RedrawPreview();
    return 1;
  }
  return 0;
}

BOOL CWPenGeneralToolDlgBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  // WM_COMMAND carries the control id in the low word and the notification code in the high word.
  // If OnCommand returns 0 the message falls through to the base pane.
  if (msg == WM_COMMAND && map == 0 && Pen() && OnCommand(LOWORD(wParam), HIWORD(wParam))) {
    result = 0;
    return TRUE;
  }
  // The pointer in lParam is only compared with the present preview, not followed, so a message
  // naming another control is left to the base pane.
  if (msg == QV_CONTROL_POSTNOTIFY && map == 0 && wParam == BRUSHSHAPE_SIZE_CHANGED && m_preview &&
      reinterpret_cast<CBrushShapeCtrl *>(lParam) == m_preview && Pen()) {
    UCLength size;
    BrushPreviewToLength(size, GetToolOptionView(), m_preview->GetSize(), Pen()->m_syncViewScale);
    // Written as if typed: setting the text does not notify.
    m_size.SetLength(size);
    // The size takes the same path as a typed one: the block gets the length as the field reads it
    // back, followed by the redraw and the broadcast.
    OnCommand(kSizeEdit, EN_CHANGE);
    result = 0;
    return TRUE;
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWPenGeneralToolDlg

void CWPenGeneralToolDlg::AttachControls() {
  CWPenGeneralToolDlgBase::AttachControls();
  AttachControl(kOpacity, m_opacity);
  AttachControl(kTaperInLength, m_taperIn);
  AttachControl(kTaperOutLength, m_taperOut);
  AttachControl(kSamplingLevel, m_samplingLevel);
  AttachControl(kSamplingBySpeed, m_bySpeed);
  AttachControl(kSamplingViewScale, m_byViewScale);
  AttachControl(kTaperBySpeed, m_taperBySpeed);
  AttachControl(kSharpCorner, m_sharpCorner);
  AttachControl(kComposite, m_composite);
}

int CWPenGeneralToolDlg::DataToControls() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_opacity.InitIntRange(m_hWnd, kOpacitySlider, ranges.colorOpacity, 0, VALUE_UNIT_PERCENT);
  m_opacity.SetCompanionId(kOpacityControlId);
  m_taperIn.InitFromLengthRange(m_hWnd, 105, ranges.inOutDrawLine, 0);
  m_taperIn.SetCompanionId(kTaperIn);
  m_taperOut.InitFromLengthRange(m_hWnd, 106, ranges.inOutDrawLine, 0);
  m_taperOut.SetCompanionId(kTaperOut);
  // The format is the one UpdateControls passes, so the level shows one decimal both at the start
  // and after a refresh.
  m_samplingLevel.InitDoubleRange(m_hWnd, 107, ranges.samplingLevel, 0, VALUE_UNIT_NONE, "%.1f", 1);
  m_samplingLevel.SetCompanionId(kSamplingOn);
  InitToggle(m_bySpeed, 20199, 15007);
  InitToggle(m_byViewScale, 20196, 15019);
  InitToggle(m_taperBySpeed, 20195, 15008);
  InitToggle(m_sharpCorner, 20194, 15006);
  InitToggle(m_composite, 20197, 15070);
  m_opacityControl = MakeControlButton(m_opacityHost, kOpacityControlId, BRUSHCONTROL_OPACITY, m_opacity);
  return CWPenGeneralToolDlgBase::DataToControls();
}

void CWPenGeneralToolDlg::OnFinalMessage(HWND hwnd) {
  m_opacityControl = nullptr;
  CWPenGeneralToolDlgBase::OnFinalMessage(hwnd);
}

void CWPenGeneralToolDlg::SetParam(CToolParam *param) {
  CWPenGeneralToolDlgBase::SetParam(param);
  if (m_opacityControl) m_opacityControl->SetToolParam(param);
}

// BM_SETCHECK sends no BN_CLICKED, so setting a box from the block does not come back as a click
// and flip the field again.
void CWPenGeneralToolDlg::SetCheckBox(int id, int32_t on) {
  SendDlgItemMessageA(m_hWnd, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The check at the top also covers Layout, which uses the block and the window without testing
// them.
void CWPenGeneralToolDlg::UpdateControls() {
  CPenToolParamBase *pen = Pen();
  if (!pen || !m_hWnd) return;
  CBrushSamplingParam &s = pen->m_sampling;
  m_opacity.SetInt(pen->m_color.m_opacity);
  m_taperIn.SetLength(s.m_taperInLength);
  m_taperOut.SetLength(s.m_taperOutLength);
  m_samplingLevel.SetDouble(s.m_samplingLevel, "%.1f");
  SetCheckBox(kTaperIn, s.m_taperIn);
  SetCheckBox(kTaperOut, s.m_taperOut);
  SetCheckBox(kSamplingOn, s.m_samplingOn);
  m_bySpeed.SetCheck(s.m_samplingBySpeed ? 1 : 0, 1);
  m_byViewScale.SetCheck(s.m_samplingViewScale ? 1 : 0, 1);
  m_taperBySpeed.SetCheck(s.m_taperBySpeed ? 1 : 0, 1);
  m_sharpCorner.SetCheck(s.m_sharpCorner ? 1 : 0, 1);
  // Mode 1 shows as pressed and any other value as released; OnCommand switches by the same rule.
  m_composite.SetCheck(pen->m_color.m_compositeMode == 1 ? 1 : 0, 1);
  if (m_opacityControl) m_opacityControl->SetToolParam(m_param);
  Layout();
  CWPenGeneralToolDlgBase::UpdateControls();
}

// Shows the groups that the block's flags name and closes the gaps left by the others. The rows
// are placed first, since the toggles below take their position from them.
void CWPenGeneralToolDlg::Layout() {
  CPenToolParamBase *pen = Pen();
  // In the sampling flags 0x1 stands for the sampling row, 0x2 for the two taper rows and 0x4 for
  // the sharp corner. A mask of 0x3 therefore shows all three rows but no sharp corner toggle.
  const uint32_t mask = pen->m_sampling.GetFlags();
  const int sampling = (mask & 0x1) != 0, tapers = (mask & 0x2) != 0, sharp = (mask & 0x4) != 0;
  const int composite = (pen->m_color.GetFlags() & 0x1000) != 0;
  // Laid out from where the template puts the first taper row, so a second call lands the same.
  if (m_taperTop < 0) m_taperTop = itemRect(m_hWnd, m_taperIn).top;
  int line = m_taperTop;
  // Takes either a length field or a value field, the other being null, and returns the top of the
  // row. A shown row moves the line to 5 below its bottom: top 100 and bottom 118 put the next row
  // at 123. A hidden row leaves the line where it was.
  auto row = [&](CLengthValueEdit *length, CValueEdit *value, int check, int show) {
    HWND box = GetDlgItem(m_hWnd, check);
    if (length) length->Show(show);
    if (value) value->Show(show);
    if (!show) return line;
    const int top = line;
    const RECT r = length ? length->SetTop(top) : value->SetTop(top);
    if (box) moveItem(box, itemRect(m_hWnd, box).left, top);
    line = r.bottom + 5;
    return top;
  };
  // Lowered by half its height, a toggle stands between its row and the next: it serves both.
  auto placeToggle = [&](UCWFlatButton &toggle, int top, int show, int between) {
    ::ShowWindow(toggle, show ? SW_SHOWNA : SW_HIDE);
    if (show) {
      const RECT t = itemRect(m_hWnd, toggle);
      // Only the height changes. For a row at 100 and a toggle 20 high, the toggle goes to 99, or
      // to 109 when it stands between two rows.
      moveItem(toggle, t.left, top - 1 + (between ? (t.bottom - t.top) / 2 : 0));
    }
  };
  const int taperTop = row(&m_taperIn, nullptr, kTaperIn, tapers);
  row(&m_taperOut, nullptr, kTaperOut, tapers);
  // Without tapers the size toggle moves up under the opacity row, and these 13 pixels make room
  // for it. With the template's taper row at 60, the sampling row starts at 73.
  if (!tapers) line += 13;
  placeToggle(m_taperBySpeed, taperTop, tapers, 1);
  const int samplingTop = row(nullptr, &m_samplingLevel, kSamplingOn, sampling);
  if (!sampling) line += 13;
  placeToggle(m_bySpeed, samplingTop, sampling, 0);
  placeToggle(m_byViewScale, samplingTop, sampling, 0);

  // Read after the rows have moved, so the taper rectangle is the new one. Hidden controls still
  // have a rectangle, which is why the taper field can serve as an anchor when it is not shown.
  const RECT opacity = itemRect(m_hWnd, m_opacity);
  const RECT taper = itemRect(m_hWnd, m_taperIn);
  const RECT sync = itemRect(m_hWnd, m_sync);
  const int syncW = sync.right - sync.left, syncH = sync.bottom - sync.top;
  int syncX, syncY;
  // Beside tapers the size toggle lines up with the view scale toggle and is centred on the first
  // taper row: a row from 60 to 80 and a toggle 16 high give 62. Otherwise it ends at the taper
  // field's right edge, 2 below the opacity field.
  if (tapers) {
    syncX = itemRect(m_hWnd, m_byViewScale).left;
    syncY = (taper.top + taper.bottom - syncH) / 2;
  } else {
    syncX = taper.right - syncW;
    syncY = opacity.bottom + 2;
  }
  moveItem(m_sync, syncX, syncY);
  // One toggle takes the place next to the size toggle: the sharp corner if its flag is set,
  // otherwise the composite one.
  UCWFlatButton &follower = sharp ? m_sharpCorner : m_composite;
  const RECT f = itemRect(m_hWnd, follower);
  // Under the size toggle with a gap of 1, or to its left with a gap of 2: a size toggle at 200
  // and a follower 24 wide give 174.
  if (tapers)
    moveItem(follower, syncX, syncY + syncH + 1);
  else
    moveItem(follower, syncX - 2 - (f.right - f.left), syncY);
  ::ShowWindow(m_sharpCorner, sharp ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(m_composite, composite ? SW_SHOWNA : SW_HIDE);
}

void CWPenGeneralToolDlg::UpdateLayerEnabling(QVLayer *layer) {
  CPenToolParamBase *pen = Pen();
  if (!layer || !pen) return;
  const uint32_t kind = layer->GetLayerType();
  const int deep = layer->GetBitCount() >= 8;
  // A vector layer turns opacity off at any depth. Other layers need 8 bits or more, except that
  // the older raster kind also has it at 1 bit while dithering is on.
  const int opacity = kind != kVectorLayer && (deep || (kind == kOlderRasterLayer && IsToolDitherOn()));
  m_opacity.Enable(opacity);
  if (m_opacityControl) ::EnableWindow(m_opacityHost, opacity ? TRUE : FALSE);
  // Only a pencil's composite toggle depends on the layer's depth; for the other pens its state is
  // left untouched.
  if (dynamic_cast<CPencilToolParam *>(pen)) ::EnableWindow(m_composite, deep ? TRUE : FALSE);
}

// Lets a second pane on the same block follow the first. Taper boxes are rewritten from the block,
// not flipped, so the pane that sent the code may hear it too.
void CWPenGeneralToolDlg::OnToolChange(int code) {
  CPenToolParamBase *pen = Pen();
  if (!pen) return;
  CWPenGeneralToolDlgBase::OnToolChange(code);
  if (code == TOOL_CHANGE_OPACITY) m_opacity.SetInt(pen->m_color.m_opacity);
  if (code == TOOL_CHANGE_TAPER_IN) SetCheckBox(kTaperIn, pen->m_sampling.m_taperIn);
  if (code == TOOL_CHANGE_TAPER_OUT) SetCheckBox(kTaperOut, pen->m_sampling.m_taperOut);
  if (code == TOOL_CHANGE_CURVES && m_opacityControl) m_opacityControl->SetToolParam(m_param);
}

// The base goes first and settles the size and view scale ids. As there, a block of the pen family
// must be bound.
int CWPenGeneralToolDlg::OnCommand(int id, int code) {
  if (CWPenGeneralToolDlgBase::OnCommand(id, code)) return 1;
  CPenToolParamBase *pen = Pen();
  CBrushSamplingParam &s = pen->m_sampling;
  if (code == EN_KILLFOCUS && (id == kTaperInLength || id == kTaperOutLength))
    (id == kTaperInLength ? m_taperIn : m_taperOut).SetLength(id == kTaperInLength ? s.m_taperInLength : s.m_taperOutLength);
  if (code == EN_CHANGE) {
    if (id == kOpacity) {
      int v = 0;
      // An emptied field does not mean zero: clearing the text after 15 leaves 100 in the block,
      // as the keystroke test expects.
      m_opacity.GetInt(v, 0);
      pen->m_color.m_opacity = v;
      if (IsQuiet()) return 1;
      CBaseApp *app = GetApp();
      if (CAppColorSet *slots = app ? app->GetColorSlots() : nullptr) slots->UpdateForCurrentLayer();
      RedrawPreview();
      Broadcast(TOOL_CHANGE_OPACITY);
      return 1;
    }
    // Taper lengths and the sampling level are written without a broadcast, so other panes on the
    // block show them only at their next refresh.
    if (id == kTaperInLength || id == kTaperOutLength) {
      UCLength length;
      (id == kTaperInLength ? m_taperIn : m_taperOut).GetLength(length, 0);
      (id == kTaperInLength ? s.m_taperInLength : s.m_taperOutLength) = length;
      return 1;
    }
    if (id == kSamplingLevel) {
      double v = 0;
      m_samplingLevel.GetDouble(v, 0);
      s.m_samplingLevel = v;
      return 1;
    }
    return 0;
  }
  if (code != BN_CLICKED) return 0;
  // Any non-zero value becomes 0 and zero becomes 1. The new value is returned, so the control can
  // be set from it in the same statement.
  auto flip = [](int32_t &field) { return field = field ? 0 : 1; };
  switch (id) {
    case kTaperIn:
    case kTaperOut: {
      int32_t &field = id == kTaperIn ? s.m_taperIn : s.m_taperOut;
      SetCheckBox(id, flip(field));
      if (!IsQuiet()) Broadcast(id == kTaperIn ? TOOL_CHANGE_TAPER_IN : TOOL_CHANGE_TAPER_OUT);
      return 1;
    }
    case kSamplingOn: SetCheckBox(id, flip(s.m_samplingOn)); return 1;
    case kSamplingBySpeed: m_bySpeed.SetCheck(flip(s.m_samplingBySpeed), 1); return 1;
    case kSamplingViewScale: m_byViewScale.SetCheck(flip(s.m_samplingViewScale), 1); return 1;
    case kTaperBySpeed: m_taperBySpeed.SetCheck(flip(s.m_taperBySpeed), 1); return 1;
    case kSharpCorner: m_sharpCorner.SetCheck(flip(s.m_sharpCorner), 1); return 1;
    case kComposite:
      // Switches between 1 and 2, and a value other than 1 goes to 1 first: 2 becomes 1, then 2
      // again.
      pen->m_color.m_compositeMode = pen->m_color.m_compositeMode == 1 ? 2 : 1;
      m_composite.SetCheck(pen->m_color.m_compositeMode == 1 ? 1 : 0, 1);
      return 1;
    default: return 0;
  }
}

// ---- CWEraserGeneralToolDlg

namespace {
// The same index is used for the button ids, the values below and m_modes, so the three must keep
// one order.
constexpr int kModeIds[3] = {CWEraserGeneralToolDlg::kModeParts, CWEraserGeneralToolDlg::kModeCrossings,
                             CWEraserGeneralToolDlg::kModeLines};
// The stored values do not run in button order: the second button writes 2 and the third writes 1.
constexpr int32_t kModeValues[3] = {0, 2, 1};
constexpr int kVectorGroup[] = {CWEraserGeneralToolDlg::kGroupCaption, CWEraserGeneralToolDlg::kModeParts,
                                CWEraserGeneralToolDlg::kModeCrossings, CWEraserGeneralToolDlg::kModeLines,
                                CWEraserGeneralToolDlg::kReferAll,      CWEraserGeneralToolDlg::kMagnetOn,
                                CWEraserGeneralToolDlg::kMagnetPower};
}  // namespace

void CWEraserGeneralToolDlg::AttachControls() {
  CWPenGeneralToolDlgBase::AttachControls();
  for (int i = 0; i < 3; ++i) AttachControl(kModeIds[i], m_modes[i]);
}

int CWEraserGeneralToolDlg::DataToControls() {
  static constexpr int kIcons[3] = {20155, 20156, 20157};
  for (int i = 0; i < 3; ++i) InitToggle(m_modes[i], kIcons[i], static_cast<UINT>(15060 + i));
  // The position in the list is the magnet power less one, so the order of these texts decides
  // what a choice writes.
  for (UINT text : {15600u, 15601u, 15602u}) {
    UCString item;
    item.LoadStringA(text);
    SendDlgItemMessageA(m_hWnd, kMagnetPower, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char *>(item)));
  }
  for (int id : kVectorGroup) showItem(m_hWnd, id, 0);
  return CWPenGeneralToolDlgBase::DataToControls();
}

void CWEraserGeneralToolDlg::ShowModes() {
  auto *eraser = dynamic_cast<CEraserToolParam *>(m_param);
  if (!eraser) return;
  for (int i = 0; i < 3; ++i) m_modes[i].SetCheck(eraser->m_vectorEraseLine == kModeValues[i] ? 1 : 0, 1);
  // The crossings button's own enabled state tells whether the layer last applied was a vector
  // one. If it was not, the refer box stays disabled whatever the mode.
  if (::IsWindowEnabled(m_modes[1])) enableItem(m_hWnd, kReferAll, eraser->m_vectorEraseLine == 2);
}

void CWEraserGeneralToolDlg::UpdateControls() {
  auto *eraser = dynamic_cast<CEraserToolParam *>(m_param);
  if (!eraser || !m_hWnd) return;
  SendDlgItemMessageA(m_hWnd, kReferAll, BM_SETCHECK, eraser->m_trimReferAllLayer ? BST_CHECKED : BST_UNCHECKED, 0);
  SendDlgItemMessageA(m_hWnd, kMagnetOn, BM_SETCHECK, eraser->m_magnetOn ? BST_CHECKED : BST_UNCHECKED, 0);
  // A power outside 1 to 3 has no entry in the list, so the selection is left as it is.
  if (eraser->m_magnetPower >= 1 && eraser->m_magnetPower <= 3)
    SendDlgItemMessageA(m_hWnd, kMagnetPower, CB_SETCURSEL, static_cast<WPARAM>(eraser->m_magnetPower - 1), 0);
  ShowModes();
  CWPenGeneralToolDlgBase::UpdateControls();
}

void CWEraserGeneralToolDlg::UpdateLayerEnabling(QVLayer *layer) {
  auto *eraser = dynamic_cast<CEraserToolParam *>(m_param);
  if (!layer || !eraser) return;
  const int vector = layer->GetLayerType() == kVectorLayer;
  for (int id : kVectorGroup) enableItem(m_hWnd, id, vector);
  // Takes back part of what the loop did: on a vector layer in mode 0 the whole group is enabled
  // except this box.
  enableItem(m_hWnd, kReferAll, vector && eraser->m_vectorEraseLine == 2);
}

int CWEraserGeneralToolDlg::OnCommand(int id, int code) {
  if (CWPenGeneralToolDlgBase::OnCommand(id, code)) return 1;
  auto *eraser = dynamic_cast<CEraserToolParam *>(m_param);
  if (!eraser) return 0;
  if (code == BN_CLICKED) {
    for (int i = 0; i < 3; ++i)
      if (id == kModeIds[i]) {
        eraser->m_vectorEraseLine = kModeValues[i];
        ShowModes();
        return 1;
      }
    // The box's state is copied, not flipped, so the box must already have changed when its click
    // arrives.
    if (id == kReferAll || id == kMagnetOn) {
      (id == kReferAll ? eraser->m_trimReferAllLayer : eraser->m_magnetOn) = isChecked(m_hWnd, id);
      ShowModes();
      return 1;
    }
  }
  if (id == kMagnetPower && code == CBN_SELCHANGE) {
    const auto at = SendDlgItemMessageA(m_hWnd, kMagnetPower, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative result when nothing is selected, and the power is then kept.
    // Position 2 gives power 3.
    if (at >= 0 && at <= 2) eraser->m_magnetPower = static_cast<int32_t>(at) + 1;
    return 1;
  }
  return 0;
}

// ---- the blocks' panes

UCWindow *CreatePenPane(CToolParam *param, UCWindow *parent, int index, int eraser) {
  std::unique_ptr<CWToolOptionDlg> pane = newPane(index, eraser);
  if (!pane) return nullptr;
  // Bound before Create, so the block is already there while the window is being set up.
  pane->SetParam(param);
  // If the window cannot be made, the unique_ptr deletes the pane on return; after release it is
  // no longer deleted here.
  if (!pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

void AttachPenPane(CToolParam *param, UCWindow *dialog, int index, int eraser) {
  if (!dialog || !isPaneOf(dialog, index, eraser)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) pane->SetParam(param);
}

void PenPaneTitle(int index, char (&title)[64]) {
  title[0] = 0;
  if (index != 2 && index != 3) return;
  UCString text;
  text.LoadStringA(index == 2 ? 15501u : 15502u);
  // strncpy writes no terminator when the text fills the count, so at most 63 characters are
  // copied and the last byte is set by hand.
  std::strncpy(title, static_cast<const char *>(text), sizeof title - 1);
  title[sizeof title - 1] = 0;
}
