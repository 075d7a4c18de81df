/*
 * Builds the option panes of the raster brush and joint line tools by index, and carries values
 * between their controls and the tool's parameter block. A pane is bound to its block before its
 * window is created, and an existing pane can be bound to another block later. UpdateControls
 * copies the block into the controls, while ProcessWindowMessage copies edits back. The two brush
 * panes then broadcast a change code, and OnToolChange refreshes single fields when such a code
 * arrives. Previews and control buttons are held as plain pointers that OnFinalMessage clears.
 */
#include "app/dialogs/rasterbrushpanes.h"

#include <memory>

#include "app/controls/brushshape.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/filtertool.h"
#include "app/tools/jointlinetool.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"

namespace {

// The index picks the pane class, and isRasterbrushPane must keep the same pairs, or attaching
// would turn away panes made here. Any index outside 0 to 4 gives null.
std::unique_ptr<CWToolOptionDlg> newRasterbrushPane(int index) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWBrushCommonToolDlg>();
    case 2: return std::make_unique<CWRasterbrushGeneralToolDlg>();
    case 3: return std::make_unique<CWRasterbrushShapeToolDlg>();
    case 4: return std::make_unique<CWRasterbrushAirbrushToolDlg>();
    default: return nullptr;
  }
}

// Tests the real class of an existing dialog, so a pane made for one index is not taken for
// another.
bool isRasterbrushPane(UCWindow *dialog, int index) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWBrushCommonToolDlg *>(dialog) != nullptr;
    case 2: return dynamic_cast<CWRasterbrushGeneralToolDlg *>(dialog) != nullptr;
    case 3: return dynamic_cast<CWRasterbrushShapeToolDlg *>(dialog) != nullptr;
    case 4: return dynamic_cast<CWRasterbrushAirbrushToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}

// Pairs with isJointLinePane in the same way, for indices 0 to 2.
std::unique_ptr<CWToolOptionDlg> newJointLinePane(int index) {
  switch (index) {
    case 0: return std::make_unique<CWToolSettingDlg>();
    case 1: return std::make_unique<CWFilterToolDlg>();
    case 2: return std::make_unique<CWJointLineToolDlg>();
    default: return nullptr;
  }
}

bool isJointLinePane(UCWindow *dialog, int index) {
  switch (index) {
    case 0: return dynamic_cast<CWToolSettingDlg *>(dialog) != nullptr;
    case 1: return dynamic_cast<CWFilterToolDlg *>(dialog) != nullptr;
    case 2: return dynamic_cast<CWJointLineToolDlg *>(dialog) != nullptr;
    default: return false;
  }
}

// Pane 1 edits the area block and pane 2 the joint block. Pane 0 works on the tool's block alone
// and gets null.
CCommonParamBase *partOf(int index, CCommonParamBase *area, CCommonParamBase *joint) {
  return index == 1 ? area : index == 2 ? joint : nullptr;
}

// The part is handed over only to panes derived from CWToolPartDlg; for the others it is dropped.
void bind(CWToolOptionDlg *pane, CToolParam *param, CCommonParamBase *part) {
  pane->SetParam(param);
  if (auto *partPane = dynamic_cast<CWToolPartDlg *>(pane)) partPane->SetPart(part);
}

// If there is no pane or its window cannot be created, null is returned and the unique_ptr deletes
// the object. On success it lets go, and the caller holds a plain pointer that nothing here
// deletes.
UCWindow *create(std::unique_ptr<CWToolOptionDlg> pane, UCWindow *parent) {
  if (!pane || !pane->Create(parent ? static_cast<HWND>(*parent) : nullptr)) return nullptr;
  return pane.release();
}

}  // namespace

UCWindow *CreateRasterbrushPane(CToolParam *param, UCWindow *parent, int index) {
  // GetPaneCount sets the upper limit for this tool. A negative index passes this test but gets no
  // pane from the factory, so the result is still null.
  if (!param || index >= param->GetPaneCount()) return nullptr;
  std::unique_ptr<CWToolOptionDlg> pane = newRasterbrushPane(index);
  // Binding comes before create, so the block is already there when the window's controls are set
  // up.
  if (pane) bind(pane.get(), param, nullptr);
  return create(std::move(pane), parent);
}

void AttachRasterbrushPane(CToolParam *param, UCWindow *dialog, int index) {
  // A dialog of the wrong class for this index is left as it is, still bound to its old block.
  if (!param || !dialog || index >= param->GetPaneCount() || !isRasterbrushPane(dialog, index)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) bind(pane, param, nullptr);
}

UCWindow *CreateJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *parent,
                              int index) {
  std::unique_ptr<CWToolOptionDlg> pane = newJointLinePane(index);
  // An index outside 0 to 2 gives no pane, so binding is skipped and create returns null.
  if (pane) bind(pane.get(), param, partOf(index, area, joint));
  return create(std::move(pane), parent);
}

void AttachJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *dialog,
                         int index) {
  if (!dialog || !isJointLinePane(dialog, index)) return;
  if (auto *pane = dynamic_cast<CWToolOptionDlg *>(dialog)) bind(pane, param, partOf(index, area, joint));
}

// ---- CWRasterbrushGeneralToolDlg

CRasterbrushToolParam *CWRasterbrushGeneralToolDlg::Brush() const { return dynamic_cast<CRasterbrushToolParam *>(m_param); }

void CWRasterbrushGeneralToolDlg::AttachControls() {
  AttachControl(kSize, m_size);
  AttachControl(kOpacity, m_opacity);
  AttachControl(kHardness, m_hardness);
  AttachControl(kInterval, m_interval);
}

int CWRasterbrushGeneralToolDlg::DataToControls() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  CRasterbrushToolParam *brush = Brush();
  // The size range comes from the brush itself when there is one, and from the general custom
  // range otherwise. The other three fields have fixed ranges.
  m_size.InitFromLengthRange(m_hWnd, 102, brush ? brush->m_sizeRange : ranges.brushSizeCustom, 0);
  m_opacity.InitIntRange(m_hWnd, 103, ranges.colorOpacity, 0, VALUE_UNIT_PERCENT);
  m_hardness.InitIntRange(m_hWnd, 104, ranges.hardness, 0, VALUE_UNIT_PERCENT);
  m_interval.InitIntRange(m_hWnd, 105, ranges.strokeIntervalPercent, 0, VALUE_UNIT_PERCENT);
  // The order size, opacity, hardness, interval is shared with m_hosts and m_controls, and i also
  // serves as the control kind and the id offset. Other methods rely on it: m_hosts[1] is opacity,
  // m_hosts[2] hardness and m_hosts[3] interval.
  const UCWEdit *edits[4] = {&m_size, &m_opacity, &m_hardness, &m_interval};
  for (int i = 0; i < 4; ++i) m_controls[i] = MakeControlButton(m_hosts[i], kFirstControlId + i, i, *edits[i]);
  m_preview = MakeBrushPreview(m_previewHost, m_hWnd, kPreviewId, BRUSHSHAPE_EDIT_SIZE, 3);
  CreateHeadButton(m_head, m_hWnd, kHeadButton, m_previewHost);
  // Runs last, so the base class finds ranges, buttons and preview in place.
  return CWToolOptionDlg::DataToControls();
}

// With no view given, the tool option view is used. This only hands the block to the preview and
// schedules the work; the painting is done in DrawPreviews.
void CWRasterbrushGeneralToolDlg::RedrawPreview(QVPageView *view) {
  if (!m_preview || !Brush()) return;
  m_preview->SetToolParam(m_param, view ? view : GetToolOptionView(), nullptr, 0, 0);
  SchedulePreviews();
}

void CWRasterbrushGeneralToolDlg::DrawPreviews() {
  if (m_preview) m_preview->Update();
}

void CWRasterbrushGeneralToolDlg::UpdateHeadButton() {
  CRasterbrushToolParam *brush = Brush();
  if (!brush || !static_cast<HWND>(m_head)) return;
  // The name is refreshed even if the button ends up hidden, so it is right when the button next
  // appears.
  ShowHeadName(m_head, brush->m_shape, m_hWnd);
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
  // The button shows only while the palette is in view mode 2 and the head is a polygon or a
  // pattern. SW_SHOWNA in the call below shows it without taking the activation.
  const int shown = palette && palette->GetViewMode() == 2 &&
                    (brush->m_shape.GetFlags() & (HEADSHAPE_POLYGON | HEADSHAPE_PATTERN)) != 0;
  ::ShowWindow(m_head, shown ? SW_SHOWNA : SW_HIDE);
}

// The child windows are gone by the time this runs. Clearing the pointers makes later calls to
// SetParam, RedrawPreview or DrawPreviews skip them.
void CWRasterbrushGeneralToolDlg::OnFinalMessage(HWND) {
  for (CBrushControlButton *&c : m_controls) c = nullptr;
  m_preview = nullptr;
}

void CWRasterbrushGeneralToolDlg::SetParam(CToolParam *param) {
  CWToolOptionDlg::SetParam(param);
  // The buttons are given the block separately, so they must follow when it changes. They are
  // still null when the pane is bound before its window exists.
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(param);
}

void CWRasterbrushGeneralToolDlg::UpdateControls() {
  CRasterbrushToolParam *brush = Brush();
  if (!brush || !m_hWnd) return;
  m_size.SetLength(brush->m_general.m_size);
  m_opacity.SetInt(brush->m_color.m_opacity);
  m_hardness.SetInt(brush->m_general.m_hardness);
  m_interval.SetInt(brush->m_interval.m_intervalPercent);
  UpdateHeadButton();
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(m_param);
  // Only the stamp and airbrush styles use the interval field; for the rest both the field and its
  // button are disabled.
  const int spaced = brush->m_brushStyle == CRasterbrushToolParam::kStyleStamp ||
                     brush->m_brushStyle == CRasterbrushToolParam::kStyleAirbrush;
  m_interval.Enable(spaced);
  ::EnableWindow(m_hosts[3], spaced ? TRUE : FALSE);
  // Without a current layer, opacity and hardness keep the enabling they had.
  if (QVLayer *layer = GetToolOptionLayer()) UpdateLayerEnabling(layer);
  RedrawPreview();
}

// Decides which fields make sense on this layer. At 8 bits or more opacity is on, and hardness too
// if the head type is 0. A 1-bit QVKIND_RASTER_V3 layer behaves the same while dithering is on,
// but both go off without it. A 1-bit layer of another kind with dithering keeps opacity off and
// still allows hardness for head type 0.
void CWRasterbrushGeneralToolDlg::UpdateLayerEnabling(QVLayer *layer) {
  CRasterbrushToolParam *brush = Brush();
  if (!layer || !brush) return;
  const int deep = layer->GetBitCount() >= 8, dither = IsToolDitherOn();
  const int opacity = deep || (layer->GetLayerType() == QVKIND_RASTER_V3 && dither);
  const int hardness = (deep || dither) && brush->m_shape.m_headType == 0;
  m_opacity.Enable(opacity);
  ::EnableWindow(m_hosts[1], opacity ? TRUE : FALSE);
  m_hardness.Enable(hardness);
  ::EnableWindow(m_hosts[2], hardness ? TRUE : FALSE);
}

void CWRasterbrushGeneralToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // Events 1 and 7 refresh just the enabling and event 10 just the preview, and neither reaches
  // the base class. Without a window or a block they all fall through to it.
  if ((type == 1 || type == 7) && m_hWnd && m_param) {
    if (QVLayer *layer = GetToolOptionLayer()) UpdateLayerEnabling(layer);
    return;
  }
  if (type == 10 && m_hWnd && m_param) {
    RedrawPreview(ViewOfEvent(pointer));
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

// Refreshes only the field named by the code, where UpdateControls would reload the whole pane.
void CWRasterbrushGeneralToolDlg::OnToolChange(int code) {
  CRasterbrushToolParam *brush = Brush();
  if (!brush) return;
  switch (code) {
    case TOOL_CHANGE_BRUSH_SIZE: m_size.SetLength(brush->m_general.m_size); break;
    case TOOL_CHANGE_OPACITY: m_opacity.SetInt(brush->m_color.m_opacity); break;
    case TOOL_CHANGE_HARDNESS: m_hardness.SetInt(brush->m_general.m_hardness); break;
    case TOOL_CHANGE_INTERVAL: m_interval.SetInt(brush->m_interval.m_intervalPercent); break;
    case TOOL_CHANGE_HEAD:
      UpdateHeadButton();
      // Hardness depends on the head type, so a new head can switch that field on or off.
      if (QVLayer *layer = GetToolOptionLayer()) UpdateLayerEnabling(layer);
      break;
    case TOOL_CHANGE_CURVES:
      for (CBrushControlButton *c : m_controls)
        if (c) c->SetToolParam(m_param);
      break;
    default: break;
  }
  if (IsPrefChangeKindView(code)) RedrawPreview();
}

BOOL CWRasterbrushGeneralToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                       LRESULT &result, DWORD map) {
  // The block is looked at only for a notification: a pane outliving its block still gets its messages.
  if (msg == WM_COMMAND && map == 0 && LOWORD(wParam) == kHeadButton &&
      (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == UCWFB_NOTIFY_POPUPLIST) && Brush()) {
    CBrushShapeParam &shape = Brush()->m_shape;
    // The last argument is 0 for a pattern head and 1 for any other.
    OpenHeadList(m_hWnd, m_head, &shape, (shape.GetFlags() & HEADSHAPE_PATTERN) ? 0 : 1);
    result = 0;
    return TRUE;
  }
  if (msg == QV_CONTROL_POSTNOTIFY && map == 0 && wParam == BRUSHSHAPE_SIZE_CHANGED && m_preview &&
      reinterpret_cast<CBrushShapeCtrl *>(lParam) == m_preview && Brush()) {
    UCLength size;
    // The preview reports its size in view pixels, so it is turned into a length with the same
    // view scale setting the brush uses.
    BrushPreviewToLength(size, GetToolOptionView(), m_preview->GetSize(), Brush()->m_syncViewScale);
    // Written as if typed: setting the text does not notify.
    m_size.SetLength(size);
    // The message is rewritten into an edit change of the size field, so the code below stores,
    // redraws and broadcasts it just like typing.
    wParam = MAKEWPARAM(kSize, EN_CHANGE);
    msg = WM_COMMAND;
  }
  // Stays null for anything but an edit change, which sends other messages straight to the base
  // class at the end.
  CRasterbrushToolParam *brush = msg == WM_COMMAND && map == 0 && HIWORD(wParam) == EN_CHANGE ? Brush() : nullptr;
  if (brush) {
    const int id = LOWORD(wParam);
    int code = 0, v = 0;
    if (id == kSize) {
      // The length is read directly into the block, while the whole-number fields below go through
      // v.
      m_size.GetLength(brush->m_general.m_size, 0);
      code = TOOL_CHANGE_BRUSH_SIZE;
    } else if (id == kOpacity) {
      m_opacity.GetInt(v, 0);
      brush->m_color.m_opacity = v;
      code = TOOL_CHANGE_OPACITY;
    } else if (id == kHardness) {
      m_hardness.GetInt(v, 0);
      brush->m_general.m_hardness = v;
      code = TOOL_CHANGE_HARDNESS;
    } else if (id == kInterval) {
      m_interval.GetInt(v, 0);
      brush->m_interval.m_intervalPercent = v;
      code = TOOL_CHANGE_INTERVAL;
    }
    // A code of 0 means the id belongs to none of the four fields, and the message goes on to the
    // base class.
    if (code) {
      // While the pane is quiet the value is still stored, but nothing is redrawn or broadcast.
      if (!IsQuiet()) {
        CBaseApp *app = GetApp();
        CAppColorSet *slots = app ? app->GetColorSlots() : nullptr;
        // The colour slots are brought up to date before the broadcast, so listeners that read
        // them find the new opacity.
        if (code == TOOL_CHANGE_OPACITY && slots) slots->UpdateForCurrentLayer();
        // An interval change does not redraw this preview.
        if (code != TOOL_CHANGE_INTERVAL) RedrawPreview();
        Broadcast(code);
      }
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWRasterbrushAirbrushToolDlg

CRasterbrushToolParam *CWRasterbrushAirbrushToolDlg::Brush() const { return dynamic_cast<CRasterbrushToolParam *>(m_param); }

void CWRasterbrushAirbrushToolDlg::AttachControls() {
  AttachControl(kSpraySize, m_spraySize);
  AttachControl(kDensity, m_density);
}

int CWRasterbrushAirbrushToolDlg::DataToControls() {
  const TOOLVALUERANGES &ranges = GetToolValueRanges();
  m_spraySize.InitFromLengthRange(m_hWnd, 100, ranges.spraySize, 0);
  m_density.InitIntRange(m_hWnd, 101, ranges.density, 0, VALUE_UNIT_NONE);
  // Index 0 is the spray size and index 1 the density, in m_hosts as well as m_controls.
  m_controls[0] = MakeControlButton(m_hosts[0], 102, BRUSHCONTROL_SPRAY, m_spraySize);
  m_controls[1] = MakeControlButton(m_hosts[1], 103, BRUSHCONTROL_DENSITY, m_density);
  return CWToolOptionDlg::DataToControls();
}

// After this SetParam and OnToolChange pass over the buttons, whose windows no longer exist.
void CWRasterbrushAirbrushToolDlg::OnFinalMessage(HWND) { m_controls[0] = m_controls[1] = nullptr; }

void CWRasterbrushAirbrushToolDlg::SetParam(CToolParam *param) {
  CWToolOptionDlg::SetParam(param);
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(param);
}

void CWRasterbrushAirbrushToolDlg::UpdateControls() {
  CRasterbrushToolParam *brush = Brush();
  if (!brush || !m_hWnd) return;
  m_spraySize.SetLength(brush->m_airbrush.m_spraySize);
  m_density.SetInt(brush->m_airbrush.m_density);
  for (CBrushControlButton *c : m_controls)
    if (c) c->SetToolParam(m_param);
  // The pane is usable as a whole or not at all: with any style other than none or airbrush, every
  // child is disabled.
  const int sprays = brush->m_brushStyle == CRasterbrushToolParam::kStyleNone ||
                     brush->m_brushStyle == CRasterbrushToolParam::kStyleAirbrush;
  EnableChildren(sprays);
}

void CWRasterbrushAirbrushToolDlg::OnToolChange(int code) {
  CRasterbrushToolParam *brush = Brush();
  if (!brush) return;
  if (code == TOOL_CHANGE_SPRAY_SIZE) m_spraySize.SetLength(brush->m_airbrush.m_spraySize);
  if (code == TOOL_CHANGE_DENSITY) m_density.SetInt(brush->m_airbrush.m_density);
  if (code == TOOL_CHANGE_CURVES)
    for (CBrushControlButton *c : m_controls)
      if (c) c->SetToolParam(m_param);
}

BOOL CWRasterbrushAirbrushToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                        LRESULT &result, DWORD map) {
  // The block is looked at only for a notification: a pane outliving its block still gets its messages.
  CRasterbrushToolParam *brush = msg == WM_COMMAND && map == 0 && HIWORD(wParam) == EN_CHANGE ? Brush() : nullptr;
  if (brush) {
    const int id = LOWORD(wParam);
    // An edit change with another id is left to the base class.
    if (id == kSpraySize || id == kDensity) {
      if (id == kSpraySize) {
        m_spraySize.GetLength(brush->m_airbrush.m_spraySize, 0);
      } else {
        int v = 0;
        m_density.GetInt(v, 0);
        brush->m_airbrush.m_density = v;
      }
      // The value is stored before the broadcast, so whoever reacts to the code reads the new one.
      // A quiet pane stores without telling anyone.
      if (!IsQuiet()) Broadcast(id == kSpraySize ? TOOL_CHANGE_SPRAY_SIZE : TOOL_CHANGE_DENSITY);
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWFilterToolDlg

namespace {
// These four tables are read with the same index, so an entry added or moved in one must be in
// all. Button 2171 at index 3, for example, stands for area kind 5.
constexpr int kHeadIds[5] = {2167, 2168, 2169, 2171, 2170};
constexpr int32_t kHeadTypes[5] = {0, 1, 7, 5, 4};
constexpr int kHeadIcons[5] = {20173, 20174, 20200, 20201, 20202};
constexpr UINT kHeadTips[5] = {15009, 15010, 15011, 15012, 15013};

}  // namespace

// Null when the part is not set or is not a filter block; the methods below test for that before
// using it.
CFilterToolParam *CWFilterToolDlg::Filter() const { return dynamic_cast<CFilterToolParam *>(GetPart()); }

void CWFilterToolDlg::AttachControls() {
  for (int i = 0; i < 5; ++i) AttachControl(kHeadIds[i], m_heads[i]);
  AttachControl(kSyncViewScale, m_sync);
  AttachControl(kSize, m_size);
}

int CWFilterToolDlg::DataToControls() {
  for (int i = 0; i < 5; ++i) InitToggle(m_heads[i], kHeadIcons[i], kHeadTips[i]);
  InitToggle(m_sync, 20198, 15004);
  m_size.InitFromLengthRange(m_hWnd, 101, GetToolValueRanges().effectSize, 0);
  m_preview = MakeBrushPreview(m_previewHost, m_hWnd, kPreviewId, BRUSHSHAPE_EDIT_SIZE, 5 + 30);
  return CWToolOptionDlg::DataToControls();
}

// Only area kinds 0 and 1 have a size. For the others, such as 7, the size field, the view scale
// toggle, the pressure box and the preview are all switched off.
int CWFilterToolDlg::IsSized() const {
  const CFilterToolParam *filter = Filter();
  return filter && (filter->m_areaKind == 0 || filter->m_areaKind == 1);
}

void CWFilterToolDlg::UpdateControls() {
  CFilterToolParam *filter = Filter();
  if (!filter || !m_hWnd) return;
  // Each button is compared with the stored kind through the table, so at most one is pressed, and
  // none if the kind is not listed.
  for (int i = 0; i < 5; ++i) m_heads[i].SetCheck(filter->m_areaKind == kHeadTypes[i] ? 1 : 0, 1);
  const int sized = IsSized();
  m_size.Enable(sized);
  ::EnableWindow(m_sync, sized ? TRUE : FALSE);
  // The pressure box is looked up on each call and may be absent.
  if (HWND pressure = GetDlgItem(m_hWnd, kPressure)) ::EnableWindow(pressure, sized ? TRUE : FALSE);
  if (static_cast<HWND>(m_previewHost)) ::EnableWindow(m_previewHost, sized ? TRUE : FALSE);
  m_size.SetLength(filter->m_effectSize);
  m_sync.SetCheck(filter->m_syncViewScale ? 1 : 0, 1);
  SendDlgItemMessageA(m_hWnd, kPressure, BM_SETCHECK, filter->m_effectPressure ? BST_CHECKED : BST_UNCHECKED, 0);
  RedrawPreview();
}

void CWFilterToolDlg::RedrawPreview(QVPageView *view) {
  CFilterToolParam *filter = Filter();
  // For a kind without a size the preview keeps its last picture; UpdateControls has disabled its
  // host.
  if (!m_preview || !filter || !IsSized()) return;
  if (!view) view = GetToolOptionView();
  // The size and the maximum are converted with the same view and scale setting, so the two can be
  // compared in pixels.
  m_preview->SetSize(LengthToViewPixels(view, filter->m_effectSize, filter->m_syncViewScale));
  UCLength maximum;
  GetToolValueRanges().effectSize.GetPrefUnitLengthMax(maximum, 0);
  m_preview->SetMaxSize(LengthToViewPixelsCeil(view, maximum, filter->m_syncViewScale));
  m_preview->SetHeadType(filter->m_areaKind, 0);
  SchedulePreviews();
}

void CWFilterToolDlg::DrawPreviews() {
  if (m_preview) m_preview->Update();
}

// RedrawPreview and DrawPreviews test this pointer and do nothing once it is null.
void CWFilterToolDlg::OnFinalMessage(HWND) { m_preview = nullptr; }

void CWFilterToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  if (type == 10 && m_hWnd && Filter()) {
    RedrawPreview(ViewOfEvent(pointer));
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

void CWFilterToolDlg::OnToolChange(int code) {
  CFilterToolParam *filter = Filter();
  if (!filter) return;
  // Only the size has a field to refresh here; the other codes listed below merely redraw the
  // preview.
  if (code == TOOL_CHANGE_BRUSH_SIZE) m_size.SetLength(filter->m_effectSize);
  switch (code) {
    case TOOL_CHANGE_BRUSH_SIZE:
    case TOOL_CHANGE_OPACITY:
    case TOOL_CHANGE_HARDNESS:
    case TOOL_CHANGE_ORIENTATION:
    case TOOL_CHANGE_ROUNDNESS:
    case TOOL_CHANGE_HEAD:
    case TOOL_CHANGE_ANTIALIAS: RedrawPreview(); break;
    default: break;
  }
}

BOOL CWFilterToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  // IsSized is false without a filter block, so Filter() can be used inside without another test.
  if (msg == QV_CONTROL_POSTNOTIFY && map == 0 && wParam == BRUSHSHAPE_SIZE_CHANGED && m_preview &&
      reinterpret_cast<CBrushShapeCtrl *>(lParam) == m_preview && IsSized()) {
    UCLength size;
    BrushPreviewToLength(size, GetToolOptionView(), m_preview->GetSize(), Filter()->m_syncViewScale);
    // Written as if typed: setting the text does not notify.
    m_size.SetLength(size);
    // Passed on as an edit change of the size field, so the branch below stores it and redraws.
    wParam = MAKEWPARAM(kSize, EN_CHANGE);
    msg = WM_COMMAND;
  }
  // The notification code is not tested yet, because this pane handles clicks as well as edit
  // changes.
  CFilterToolParam *filter = msg == WM_COMMAND && map == 0 ? Filter() : nullptr;
  if (filter) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    int handled = 0;
    if (code == BN_CLICKED) {
      for (int i = 0; i < 5; ++i)
        if (id == kHeadIds[i]) {
          filter->m_areaKind = kHeadTypes[i];
          handled = 1;
        }
      if (id == kSyncViewScale) {
        // The view scale toggle flips the stored value, whereas the pressure box below is read
        // from the control itself.
        filter->m_syncViewScale = filter->m_syncViewScale ? 0 : 1;
        handled = 1;
      } else if (id == kPressure) {
        filter->m_effectPressure = SendDlgItemMessageA(m_hWnd, kPressure, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        handled = 1;
      }
      // A new kind can change what is enabled, so the whole pane is reloaded from the block, which
      // also sets the buttons to match.
      if (handled) UpdateControls();
    } else if (id == kSize && code == EN_CHANGE) {
      // With a kind that has no size the change is swallowed: the stored size stays and the base
      // class does not see the message.
      if (IsSized()) {
        m_size.GetLength(filter->m_effectSize, 0);
        RedrawPreview();
      }
      handled = 1;
    }
    if (handled) {
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- CWJointLineToolDlg

namespace {
// The position in this table is the value stored in m_jointColor, so reordering it would change
// what stored values mean. A click on 2089 stores 1.
constexpr int kColorIds[3] = {2112, 2089, 2090};
constexpr int kColorBitmaps[3] = {827, 831, 829};
}  // namespace

CJointLineParam *CWJointLineToolDlg::Joint() const { return dynamic_cast<CJointLineParam *>(GetPart()); }

void CWJointLineToolDlg::AttachControls() {
  for (int i = 0; i < 3; ++i) AttachControl(kColorIds[i], m_colors[i]);
  AttachControl(kWidth, m_width);
}

int CWJointLineToolDlg::DataToControls() {
  for (int i = 0; i < 3; ++i) {
    m_colors[i].LoadBitmap(kColorBitmaps[i], 0, 0, RGB(255, 0, 255), qvResGetModule());
    UCString text;
    // The tips are the string resources 6050 to 6052, in the order of the buttons.
    text.LoadStringA(static_cast<UINT>(6050 + i));
    m_colors[i].SetToolTip(text, 0, m_hWnd);
  }
  m_width.InitFromLengthRange(m_hWnd, 100, GetToolValueRanges().jointWidth, 0);
  return CWToolOptionDlg::DataToControls();
}

void CWJointLineToolDlg::UpdateControls() {
  CJointLineParam *joint = Joint();
  if (!joint || !m_hWnd) return;
  // Compares every button with the stored index, so pressing one releases the others.
  for (int i = 0; i < 3; ++i) m_colors[i].SetCheck(joint->m_jointColor == i ? 1 : 0, 1);
  m_width.SetLength(joint->m_jointWidth);
}

BOOL CWJointLineToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  CJointLineParam *joint = msg == WM_COMMAND && map == 0 ? Joint() : nullptr;
  if (joint) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    for (int i = 0; i < 3; ++i)
      if (id == kColorIds[i] && code == BN_CLICKED) {
        joint->m_jointColor = i;
        // Reloads the buttons from the block, since the click has changed only the stored index.
        UpdateControls();
        result = 0;
        return TRUE;
      }
    if (id == kWidth && code == EN_CHANGE) {
      // The length goes straight into the joint block, and the message ends here without reaching
      // the base class.
      m_width.GetLength(joint->m_jointWidth, 0);
      result = 0;
      return TRUE;
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
