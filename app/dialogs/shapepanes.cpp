/*
 * Keeps a shape tool's parameter block and the pane's controls in step. UpdateControls copies the
 * block into the controls, and OnCommand writes a user's change back into it. Width, opacity and
 * the taper switches are then broadcast, and OnToolChange shows such a change without telling it
 * again. Enabling is split in two: ApplyCreateType goes by the creation type alone,
 * UpdateLayerEnabling by the type and the current layer, and a handled click runs both. The
 * polygon pane takes its corner edit first and hands the rest to the general pane.
 */
#include "app/dialogs/shapepanes.h"

#include <algorithm>

#include "app/controls/brushshape.h"
#include "app/dialogs/dialogitems.h"
#include "common/window/ucwcombobox.h"
#include "app/windows/basewindow.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/shapetool.h"
#include "app/tools/tooltable.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// Runs parallel to kTypeIds, with the creation type as index. The last image number is lower than
// the first, so the images cannot be computed as a base plus i.
constexpr int kTypeImages[4] = {20191, 20192, 20193, 20190};
// The order is maximum, minimum, then the value for empty text: 40 is stored as 32, 2 as 3, and an
// empty edit as 5.
const IntRange kCornerRange(32, 3, 5);

// Null without an application or without that palette, so callers have to test the result.
CToolOptionPalette *toolOptionPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
}

RECT childRect(HWND dialog, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so a count of 2
  // moves both corners into the dialog's coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// What the tool shows of the closing, the panel type and the corners.
struct SHAPESHOWN {
  int fillClose, panelType, sharpCorner;
};

// Polyline, rectangle and polygon blocks fall through to the last line and show everything. A new
// tool without an inside to fill has to be named in the first test, or it would get the closing
// and corner buttons too.
SHAPESHOWN shownFor(CShapeDrawToolParamBase *shape) {
  if (dynamic_cast<CShapeLineToolParam *>(shape) || dynamic_cast<CShapeCurveToolParam *>(shape)) return {0, 0, 0};
  if (dynamic_cast<CShapeEllipseToolParam *>(shape)) return {1, 1, 0};
  return {1, 1, 1};
}

}  // namespace

CWShapeToolGeneralDlg::CWShapeToolGeneralDlg() = default;
CWShapeToolGeneralDlg::~CWShapeToolGeneralDlg() = default;

// Null when the pane has no block or one of another kind. OnCommand does not test for this; it
// relies on ProcessWindowMessage having done so.
CShapeDrawToolParamBase *CWShapeToolGeneralDlg::Shape() const {
  return dynamic_cast<CShapeDrawToolParamBase *>(m_param);
}

// Has to run before DataToControls, which measures the window behind m_width.
void CWShapeToolGeneralDlg::AttachControls() {
  for (int i = 0; i < 4; ++i) AttachControl(kTypeIds[i], m_types[i]);
  AttachControl(kFillClose, m_fillClose);
  AttachControl(kSharpCorner, m_sharp);
  AttachControl(kWidth, m_width);
  AttachControl(kOpacity, m_opacity);
  AttachControl(kTaperInLength, m_taperIn);
  AttachControl(kTaperOutLength, m_taperOut);
}

int CWShapeToolGeneralDlg::DataToControls() {
  // These second numbers do follow the button order, 15063 to 15066, unlike the images.
  for (int i = 0; i < 4; ++i) InitToggle(m_types[i], kTypeImages[i], static_cast<UINT>(15063 + i));
  InitToggle(m_fillClose, 20117, 15005);
  InitToggle(m_sharp, 20194, 15006);
  // The preview is placed with the help of the width edit's top, which must be in the dialog's
  // coordinates and not the screen's.
  const RECT width = childRect(m_hWnd, m_width);
  m_preview = MakeBrushPreview(m_previewHost, m_hWnd, kPreviewId, BRUSHSHAPE_EDIT_SIZE, width.top);
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  CShapeDrawToolParamBase *shape = Shape();
  // The block's own size range goes before the general brush range, which serves only when there
  // is no shape block.
  m_width.InitFromLengthRange(m_hWnd, 101, shape ? shape->m_sizeRange : ranges.brushSize, 0);
  m_width.SetCompanionId(kWidthLabel);
  m_opacity.InitIntRange(m_hWnd, 102, ranges.colorOpacity, 0, VALUE_UNIT_PERCENT);
  m_opacity.SetCompanionId(kOpacityLabel);
  m_taperIn.InitFromLengthRange(m_hWnd, 104, ranges.inOutDrawLine, 0);
  // The companion of a taper length is its check box, not a label. Showing or enabling the length
  // carries the box along, which is why no other line here shows or enables kTaperIn and
  // kTaperOut.
  m_taperIn.SetCompanionId(kTaperIn);
  m_taperOut.InitFromLengthRange(m_hWnd, 105, ranges.inOutDrawLine, 0);
  m_taperOut.SetCompanionId(kTaperOut);
  UCWComboBox magnet(GetDlgItem(m_hWnd, kMagnetPower));
  // The three texts are added in order of strength, so list entry 0 stands for power 1 and entry 2
  // for power 3.
  for (UINT id = 15600; id <= 15602; ++id) {
    UCString text;
    text.LoadStringA(id);
    magnet.AddString(text);
  }
  return CWToolOptionDlg::DataToControls();
}

// The preview belongs to the host. Dropping the pointer once the window is gone makes
// RedrawPreview and DrawPreviews do nothing from then on.
void CWShapeToolGeneralDlg::OnFinalMessage(HWND) { m_preview = nullptr; }

// Does not draw: it hands the block and a view to the preview and asks for a scheduled draw, while
// Update is left to DrawPreviews. Without a view the tool option view is used.
void CWShapeToolGeneralDlg::RedrawPreview(QVPageView *view) {
  CShapeDrawToolParamBase *shape = Shape();
  if (!m_preview || !shape) return;
  m_preview->SetToolParam(shape, view ? view : GetToolOptionView(), nullptr, 0, 0);
  SchedulePreviews();
}

void CWShapeToolGeneralDlg::DrawPreviews() {
  if (m_preview) m_preview->Update();
}

// Sets the buttons from the block, because a flat button flips itself when clicked. With
// m_createType at 2 only m_types[2] ends pressed, and a click on the button already chosen leaves
// it down.
void CWShapeToolGeneralDlg::ShowTypes() {
  CShapeDrawToolParamBase *shape = Shape();
  if (!shape) return;
  for (int i = 0; i < 4; ++i) m_types[i].SetCheck(shape->m_createType == i ? 1 : 0, 1);
  m_fillClose.SetCheck(shape->m_fillClose ? 1 : 0, 1);
  m_sharp.SetCheck(shape->m_sampling.m_sharpCorner ? 1 : 0, 1);
}

void CWShapeToolGeneralDlg::UpdateControls() {
  CShapeDrawToolParamBase *shape = Shape();
  if (!shape || !m_hWnd) return;
  ShowTypes();
  auto *polyline = dynamic_cast<CShapePolylineToolParam *>(shape);
  ShowDlgItem(m_hWnd, kSpline, polyline != nullptr);
  if (polyline) CheckDlgItem(m_hWnd, kSpline, polyline->m_polySpline);
  m_width.SetLength(shape->m_general.m_size);
  m_opacity.SetInt(shape->m_color.m_opacity);
  m_taperIn.SetLength(shape->m_sampling.m_taperInLength);
  m_taperOut.SetLength(shape->m_sampling.m_taperOutLength);
  CheckDlgItem(m_hWnd, kTaperIn, shape->m_sampling.m_taperIn);
  CheckDlgItem(m_hWnd, kTaperOut, shape->m_sampling.m_taperOut);
  CheckDlgItem(m_hWnd, kMagnetOn, shape->m_magnetOn);
  // The stored power counts from 1 and the list from 0, so power 3 selects entry 2.
  UCWComboBox(GetDlgItem(m_hWnd, kMagnetPower)).SetCurSel(shape->m_magnetPower - 1);
  const int tapers = (shape->m_sampling.GetFlags() & CBrushSamplingParam::kHasTaperToggles) ? 1 : 0;
  m_taperIn.Show(tapers);
  m_taperOut.Show(tapers);
  ShowDlgItem(m_hWnd, kMagnetOn, 0);
  ShowDlgItem(m_hWnd, kMagnetPower, 0);
  const SHAPESHOWN shown = shownFor(shape);
  ShowDlgItem(m_hWnd, kFillClose, shown.fillClose);
  ShowDlgItem(m_hWnd, kTypeIds[3], shown.panelType);
  ShowDlgItem(m_hWnd, kSharpCorner, shown.sharpCorner);
  // The separator stands only where there is something on both sides of it: the ellipse shows the
  // closing but no corners, so it goes.
  ShowDlgItem(m_hWnd, kSeparator, shown.fillClose && shown.sharpCorner);
  ApplyCreateType();
  UpdateLayerEnabling(GetToolOptionLayer());
  RedrawPreview();
}

// Types 0 and 2 leave width, closing, corners and tapers enabled, type 1 disables all of them, and
// type 3 keeps width and corners. Opacity is missing here because it depends on the layer as well.
void CWShapeToolGeneralDlg::ApplyCreateType() {
  CShapeDrawToolParamBase *shape = Shape();
  if (!shape || !m_hWnd) return;
  const int32_t type = shape->m_createType;
  m_width.Enable(type != 1);
  EnableDlgItem(m_hWnd, kFillClose, type == 0 || type == 2);
  EnableDlgItem(m_hWnd, kSharpCorner, type != 1);
  m_taperIn.Enable(type == 0 || type == 2);
  m_taperOut.Enable(type == 0 || type == 2);
  // Only a stroke has a head to shape.
  if (CToolOptionPalette *palette = toolOptionPalette()) palette->EnablePane(ToolFourCC("HDSH"), type == 0);
}

void CWShapeToolGeneralDlg::UpdateLayerEnabling(QVLayer *layer) {
  CShapeDrawToolParamBase *shape = Shape();
  if (!shape || !layer || !m_hWnd) return;
  const int vector = layer->GetLayerType() == QVKIND_VECTOR_V4;
  // An 8-bit layer passes and a 1-bit one does not, except that a V3 raster layer of any depth
  // passes while dithering is on. A 1-bit layer of another kind gains nothing from dithering.
  const int deep = layer->GetBitCount() > 7 || (layer->GetLayerType() == QVKIND_RASTER_V3 && IsToolDitherOn());
  m_opacity.Enable(shape->m_createType == 0 && !vector && deep);
  // Opacity needs a layer that is not vector and the magnet needs one that is, so the two are
  // never enabled together.
  const int magnet = shape->m_createType == 0 && vector;
  EnableDlgItem(m_hWnd, kMagnetOn, magnet);
  EnableDlgItem(m_hWnd, kMagnetPower, magnet);
}

// Returns 1 for a notification it has dealt with and 0 for one that should go on to the base
// dialog.
int CWShapeToolGeneralDlg::OnCommand(int id, int code) {
  CShapeDrawToolParamBase *shape = Shape();
  if (code == BN_CLICKED) {
    int change = 0;
    // The type ids are not consecutive, since closing and corners take 2085 and 2086, so the type
    // is the position found in the table: 2087 gives 2.
    const int *type = std::find(kTypeIds, kTypeIds + 4, id);
    if (type != kTypeIds + 4) {
      shape->m_createType = static_cast<int32_t>(type - kTypeIds);
    } else if (id == kFillClose) {
      // Turned round from the stored value and not read from the button; ShowTypes below then sets
      // the button to match.
      shape->m_fillClose = shape->m_fillClose ? 0 : 1;
    } else if (id == kSharpCorner) {
      shape->m_sampling.m_sharpCorner = shape->m_sampling.m_sharpCorner ? 0 : 1;
    } else if (id == kSpline) {
      if (auto *polyline = dynamic_cast<CShapePolylineToolParam *>(shape))
        polyline->m_polySpline = DlgItemChecked(m_hWnd, kSpline);
    } else if (id == kMagnetOn) {
      shape->m_magnetOn = DlgItemChecked(m_hWnd, kMagnetOn);
    } else if (id == kTaperIn || id == kTaperOut) {
      int32_t &on = id == kTaperIn ? shape->m_sampling.m_taperIn : shape->m_sampling.m_taperOut;
      // The reference points into the block, so this line stores the new state, and the box is
      // then set from it.
      on = on ? 0 : 1;
      CheckDlgItem(m_hWnd, id, on);
      change = id == kTaperIn ? TOOL_CHANGE_TAPER_IN : TOOL_CHANGE_TAPER_OUT;
    } else {
      return 0;
    }
    if (change && !IsQuiet()) Broadcast(change);
    // A change of type alters both sets of enabling, so every handled click refreshes the buttons
    // and both of them.
    ShowTypes();
    ApplyCreateType();
    UpdateLayerEnabling(GetToolOptionLayer());
    return 1;
  }
  if (code == CBN_SELCHANGE && id == kMagnetPower) {
    const int sel = UCWComboBox(GetDlgItem(m_hWnd, kMagnetPower)).GetCurSel();
    // Without a selection the index is negative and the stored power stays as it is; entry 0
    // stores 1.
    if (sel >= 0 && sel <= 2) shape->m_magnetPower = sel + 1;
    return 1;
  }
  if (code != EN_CHANGE) return 0;
  int change = 0;
  if (id == kWidth) {
    m_width.GetLength(shape->m_general.m_size, 0);
    change = TOOL_CHANGE_BRUSH_SIZE;
  } else if (id == kOpacity) {
    int v = shape->m_color.m_opacity;
    m_opacity.GetInt(v, 0);
    shape->m_color.m_opacity = v;
    change = TOOL_CHANGE_OPACITY;
  } else if (id == kTaperInLength) {
    // The taper lengths leave change at 0, so they are stored and the block below is skipped: no
    // broadcast follows.
    m_taperIn.GetLength(shape->m_sampling.m_taperInLength, 0);
  } else if (id == kTaperOutLength) {
    m_taperOut.GetLength(shape->m_sampling.m_taperOutLength, 0);
  } else {
    return 0;
  }
  if (change && !IsQuiet()) {
    if (change == TOOL_CHANGE_OPACITY) {
      CBaseApp *app = GetApp();
      // The colour slots are brought up to date before the broadcast; without an application or
      // slots this step is left out.
      if (CAppColorSet *colours = app ? app->GetColorSlots() : nullptr) colours->UpdateForCurrentLayer();
    }
    RedrawPreview();
    Broadcast(change);
  }
  return 1;
}

// Another pane on the same block has already written the value, so it is read from there. Only
// controls are set and nothing is broadcast, which keeps two panes from answering each other
// without end.
void CWShapeToolGeneralDlg::OnToolChange(int code) {
  CShapeDrawToolParamBase *shape = Shape();
  if (!shape) return;
  switch (code) {
    case TOOL_CHANGE_BRUSH_SIZE: m_width.SetLength(shape->m_general.m_size); break;
    case TOOL_CHANGE_OPACITY: m_opacity.SetInt(shape->m_color.m_opacity); break;
    case TOOL_CHANGE_TAPER_IN: CheckDlgItem(m_hWnd, kTaperIn, shape->m_sampling.m_taperIn); break;
    case TOOL_CHANGE_TAPER_OUT: CheckDlgItem(m_hWnd, kTaperOut, shape->m_sampling.m_taperOut); break;
    default: break;
  }
  if (IsPrefChangeKindView(code)) RedrawPreview();
}

// Types 1 and 7 refresh what the layer allows, and type 10 redraws the preview for the event's
// view. These end here; without a window or a shape block they go to the base like the rest.
void CWShapeToolGeneralDlg::OnEvent(int type, intptr_t value, void *pointer) {
  if ((type == 1 || type == 7) && m_hWnd && Shape()) {
    UpdateLayerEnabling(GetToolOptionLayer());
    return;
  }
  if (type == 10 && m_hWnd && Shape()) {
    RedrawPreview(ViewOfEvent(pointer));
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

BOOL CWShapeToolGeneralDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                 DWORD map) {
  // The block is looked at only for a notification: a pane outliving it still gets its messages.
  if (map == 0 && hwnd == m_hWnd && (msg == WM_COMMAND || msg == QV_CONTROL_POSTNOTIFY) && Shape()) {
    if (msg == WM_COMMAND && OnCommand(LOWORD(wParam), HIWORD(wParam))) {
      result = 0;
      return TRUE;
    }
    if (msg == QV_CONTROL_POSTNOTIFY && wParam == BRUSHSHAPE_SIZE_CHANGED && m_preview &&
        reinterpret_cast<CBrushShapeCtrl *>(lParam) == m_preview) {
      // A size set on the preview takes the same path as a typed width: it is turned into a length
      // by the current view, put into the edit and read back by OnCommand, which stores it,
      // redraws and broadcasts.
      UCLength size;
      BrushPreviewToLength(size, GetToolOptionView(), m_preview->GetSize(), 0);
      // Written as if typed: setting the text does not notify.
      m_width.SetLength(size);
      OnCommand(kWidth, EN_CHANGE);
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWShapePolygonToolDlg

void CWShapePolygonToolDlg::AttachControls() {
  CWShapeToolGeneralDlg::AttachControls();
  AttachControl(kCorners, m_corners);
}

int CWShapePolygonToolDlg::DataToControls() {
  m_corners.InitIntRange(m_hWnd, 106, kCornerRange, 0, VALUE_UNIT_NONE);
  return CWShapeToolGeneralDlg::DataToControls();
}

void CWShapePolygonToolDlg::UpdateControls() {
  CWShapeToolGeneralDlg::UpdateControls();
  if (auto *polygon = dynamic_cast<CShapePolygonToolParam *>(m_param); polygon && m_hWnd)
    m_corners.SetInt(polygon->m_polyPoints);
}

// Only a text change of the corner edit is taken here. The number is stored without a broadcast
// and the text is not rewritten: after 40 the block holds 32 while the edit still says 40.
int CWShapePolygonToolDlg::OnCommand(int id, int code) {
  auto *polygon = dynamic_cast<CShapePolygonToolParam *>(m_param);
  if (polygon && id == kCorners && code == EN_CHANGE) {
    int v = polygon->m_polyPoints;
    m_corners.GetInt(v, 0);
    polygon->m_polyPoints = v;
    return 1;
  }
  return CWShapeToolGeneralDlg::OnCommand(id, code);
}
