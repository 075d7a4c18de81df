/*
 * Shows the current tool variant in a band: a list of the tool's variants, a stroke preview and a
 * size slider. Tool events reach OnEvent, which passes the variant to SetToolParam, and that
 * refreshes the slider and preview from the shared m_shown pointer. Slider moves go the other way:
 * they write straight into the variant's own size, and the end of a drag is announced to the
 * application. ResetControls only makes the control objects; the first OnSize creates their
 * windows. Preview work for a hidden band is put off until it is shown.
 */
#include "app/assistant/easytooloptionview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/assistant/easychildview.h"
#include "app/controls/imageslider.h"
#include "app/controls/resourceid.h"
#include "app/controls/strokectrl.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/length/uclength.h"
#include "core/documents/qvlengthrange.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kEventDocument = 1, kEventLayers = 7, kEventParamAdded = 23;
constexpr int kPropertyConcentrateView = 6, kPropertyStreamView = 8;
constexpr int32_t kPreviewFlags = STROKE_SAMPLE | STROKE_TOGGLES;
constexpr int32_t kChipBits = STROKE_CHIP0 | STROKE_CHIP1 | STROKE_CHIP2;
constexpr UINT kDarkCaption = 6054, kLightCaption = 6055;
constexpr int kSliderUpImage = 1008, kSliderDownImage = 1009;
constexpr uint32_t kSelectLayer = 0x534C4C59u, kSelectObject = 0x534C4F42u, kSelectPolyline = 0x534C504Cu,
                   kCurve = 0x43555256u, kPolyline = 0x504C4C4Eu, kSumiBrush = 0x534D4252u, kColorPick = 0x53505549u;

struct PreviewImage {
  uint32_t kind;
  int image;
};
// Also decides which tools the band accepts: SetToolParam ignores a variant whose kind has no
// entry, and the band keeps showing the previous one.
constexpr PreviewImage kPreviewImages[] = {
    {EASYTOOL_SELECT_LASSO, 1068}, {kSelectLayer, 1060},       {kSelectObject, 1070},        {kSelectPolyline, 1071},
    {EASYTOOL_SELECT_RECT, 1072},  {EASYTOOL_SELECT_WAND, 1059}, {kCurve, 1073},             {EASYTOOL_ELLIPSE, 1074},
    {EASYTOOL_LINE, 1075},         {kColorPick, 1081},          {kPolyline, 1076},            {EASYTOOL_RECT, 1077},
    {EASYTOOL_PEN, 1065},          {EASYTOOL_PENCIL, 1066},     {EASYTOOL_MAGIC, 1063},       {EASYTOOL_ERASER, 1062},
    {kSumiBrush, 1078},            {EASYTOOL_CUSTOM_BRUSH, 1084}, {EASYTOOL_BUCKET, 1069},    {EASYTOOL_LAYER_MOVE, 1102}};

// The tools that draw in the drawing colours, whose preview shows the colour chips on tone layers.
bool UsesDrawingColors(uint32_t kind) {
  switch (kind) {
    case EASYTOOL_PEN: case EASYTOOL_PENCIL: case EASYTOOL_MAGIC: case EASYTOOL_CUSTOM_BRUSH:
    case EASYTOOL_ERASER: case EASYTOOL_BUCKET: case EASYTOOL_LINE: case EASYTOOL_RECT:
    case EASYTOOL_ELLIPSE: case kCurve: case kPolyline: case kColorPick:
      return true;
    default:
      return false;
  }
}

// Returns 0 for a null variant or one without kind information; no entry of the image table has
// kind 0.
uint32_t KindOf(CToolParam *param) { return param && param->GetKindInfo() ? param->GetKindInfo()->id : 0; }

CToolManager *Tools() {
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

// Null while there is no application, tool manager or current tool, so callers must allow for it.
CToolParam *CurrentParam() {
  CToolManager *tools = Tools();
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  return tool ? tools->GetCurrentParam(tool->GetKindId()) : nullptr;
}

// Pixels at the length's own resolution.
double OwnPixels(const UCLength &length) {
  // A length without a resolution is taken at 600, the same fallback OnSliderChange uses, so
  // slider position and size convert both ways alike.
  return length.GetAsPixelD(length.GetResolution() > 0 ? length.GetResolution() : 600.0);
}

int LengthUnit() {
  CBaseApp *app = GetApp();
  return app ? app->GetGlobalLengthUnit() : 0;
}

}  // namespace

// Finds the size a variant is adjusted by and its permitted range. The returned pointers lead into
// the variant itself or the global ranges, so writing through size edits the variant, and the
// block must not outlive it. A null variant fails every cast and yields false.
bool GetSizeParamBlock(CToolParam *param, EASYSIZEBLOCK &out) {
  out = EASYSIZEBLOCK();
  if (auto *brush = dynamic_cast<CRasterbrushToolParam *>(param)) {
    BRUSHSIZEINFO info;
    CRasterbrushTool::FillBrushSize(brush, 0, 1.0, info);
    if (!info.length) return false;
    out.size = info.length;
    // The length FillBrushSize picks need not be the general size; when it is another one, the
    // shared spray range applies instead of the brush's own.
    out.range = info.length == &brush->m_general.m_size ? &brush->m_sizeRange : &GetToolValueRanges().spraySize;
    return true;
  }
  if (auto *shape = dynamic_cast<CShapeToolParamBase *>(param)) {
    out.size = &shape->m_general.m_size;
    out.range = &shape->m_sizeRange;
    return true;
  }
  if (auto *brush = dynamic_cast<CBrushToolParam *>(param)) {
    out.size = &brush->m_general.m_size;
    out.range = &brush->m_sizeRange;
    return true;
  }
  return false;
}

// Logarithmic scale, so equal slider steps multiply the size by equal factors: 1 pixel gives 40000
// and 10 pixels 50000. Sizes below 0.0001 are raised to it, which gives 0 and keeps the logarithm
// defined.
int EasySizeToSlider(double pixels) {
  return static_cast<int>(std::lround(10000.0 * std::log10(10000.0 * std::max(pixels, 1e-4))));
}

// Inverse of EasySizeToSlider: 40000 gives 10^4 / 10000 = 1 pixel. The two must be changed
// together.
double EasySliderToSize(int value) { return std::pow(10.0, value / 10000.0) / 10000.0; }

CEasyToolOptionView::CEasyToolOptionView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyToolOptionView::~CEasyToolOptionView() {
  // The list goes first, while this object is still registered for events.
  m_list.reset();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

bool CEasyToolOptionView::GetPreviewImage(CResourceID &out, CToolParam *param) const {
  CBaseApp *app = GetApp();
  if (auto *property = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr) {
    // While the property palette shows one of these two views, no tool has a preview image, so
    // SetToolParam and FillToolList leave the band as it is.
    const int kind = property->GetCurrentViewKind();
    if (kind == kPropertyConcentrateView || kind == kPropertyStreamView) return false;
  }
  const uint32_t kind = KindOf(param);
  for (const PreviewImage &p : kPreviewImages)
    if (p.kind == kind) {
      out = CResourceID(p.image, 1);
      return true;
    }
  return false;
}

void CEasyToolOptionView::ResetControls() {
  CBaseWindow::ResetControls();
  auto slider = std::make_unique<CImageSlider>();
  slider->SetImages(CResourceID(kSliderUpImage, 1), CResourceID(kSliderDownImage, 1));
  slider->SetBackColor(RGB(255, 255, 255));
  auto preview = std::make_unique<CStrokeCtrl>();
  preview->m_flags = kPreviewFlags;
  m_list = std::make_unique<CEasyToolList>();
  m_list->m_style |= TLS_BUTTONFACE;
  // From here the raw pointers own the controls until AddControl attaches them; OnDestroy deletes
  // those that never got that far.
  m_slider = slider.release();
  m_preview = preview.release();
  CResourceID image;
  m_shown = CurrentParam();
  // If the current tool has no preview image the band starts with the pen's variant, so that it
  // has something to show.
  if (!GetPreviewImage(image, m_shown)) {
    CToolManager *tools = Tools();
    m_shown = tools ? tools->GetCurrentParam(EASYTOOL_PEN) : nullptr;
  }
}

void CEasyToolOptionView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  // At a width of 300 the list takes 0 to 123, the preview 124 to 274 and the slider 275 to 299.
  const RECT sliderRect{width - 25, 8, width - 1, height - 4};
  const RECT previewRect{width - 176, 1, width - 26, height - 1};
  if (m_slider) {
    // An unattached control is created now that its rectangle is known; later sizes only move it.
    if (!FindControl(kSliderId)) {
      m_slider->Create(this, kSliderId, sliderRect);
      AddControl(m_slider);
      UpdateSlider();
    } else {
      m_slider->SetRect(sliderRect.left, sliderRect.top, sliderRect.right, sliderRect.bottom, 1);
    }
  }
  if (m_preview) {
    if (!FindControl(kPreviewId)) {
      m_preview->Create(this, kPreviewId, previewRect);
      AddControl(m_preview);
      UpdatePreview(nullptr, EASYPREVIEW_TONE);
    } else {
      m_preview->SetRect(previewRect.left, previewRect.top, previewRect.right, previewRect.bottom, 0);
    }
  }
  if (m_list) {
    // A band narrower than 177 pixels gives the list a width of 0, never a negative one.
    const int w = std::max(0, width - 177);
    if (!m_list->GetHandle()) {
      m_list->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kListId, "", 0, 0, w,
                     height);
      FillToolList(m_shown);
    } else {
      ::MoveWindow(m_list->GetHandle(), 0, 0, w, height, FALSE);
    }
  }
}

int CEasyToolOptionView::OnEraseBkgnd(HDC dc) {
  DrawBackground(dc);
  // Reports the background as erased, so the system does not paint it again.
  return 1;
}

void CEasyToolOptionView::DrawBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &client, white);
  ::DeleteObject(white);
  HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_3DDKSHADOW));
  ::FrameRect(dc, &client, frame);
  ::DeleteObject(frame);
}

void CEasyToolOptionView::SetToolParam(CToolParam *param, int flags) {
  CResourceID image;
  // Leaves the whole band unchanged for a null variant or a tool without an image, so choosing
  // such a tool keeps the last usable variant on show.
  if (!param || !GetPreviewImage(image, param)) return;
  m_shown = param;
  UpdateSlider();
  UpdatePreview(nullptr, flags);
}

void CEasyToolOptionView::FillToolList(CToolParam *param) {
  CResourceID image;
  CToolManager *tools = Tools();
  if (!m_list || !tools || !param || !GetPreviewImage(image, param)) return;
  CToolParamGroup *group = tools->FindToolParamGroup(KindOf(param));
  if (!group) return;
  m_list->SetViewMode(1, 0);
  m_list->SetSortMode(2, 0);
  m_list->SetTools(*group);
  m_list->Refresh();
}

// Brings the preview up to date with m_shown; the flags say which parts changed. A null view
// stands for the active page's view.
void CEasyToolOptionView::UpdatePreview(CPageView *view, int flags) {
  if (!m_shown || !m_preview) return;
  // EASYPREVIEW_HIDDEN skips the visibility tests. Otherwise a hidden band only notes that a
  // refresh is due, and OnShowWindow carries it out in full.
  if (!(flags & EASYPREVIEW_HIDDEN)) {
    if (!FindControl(kPreviewId) || !m_preview->IsVisible()) return;
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) {
      m_pendingRefresh = 1;
      return;
    }
  }
  if (!view) {
    CPageWindow *page = GetActivePageWindow();
    view = page ? reinterpret_cast<CPageView *>(page->GetPageView()) : nullptr;
  }
  // A different variant makes every part stale, whatever the caller asked for.
  if (m_preview->GetToolParam() != m_shown) {
    m_preview->SetToolParam(m_shown);
    flags |= EASYPREVIEW_REDRAW | EASYPREVIEW_IMAGE | EASYPREVIEW_TONE;
  }
  if ((flags & EASYPREVIEW_TONE) && (m_flags & EASYTOOLOPTION_TONE)) {
    // Cleared first, so chips vanish when the layer or tool no longer calls for them.
    m_preview->m_flags &= ~kChipBits;
    const uint32_t kind = KindOf(m_shown);
    QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
    // The eraser counts as a drawing-colour tool but gets no chips. With no view or current layer
    // there are none either.
    const bool chips = UsesDrawingColors(kind) && kind != EASYTOOL_ERASER && layer &&
                       layer->GetLayerType() == QVKIND_TONE;
    if (chips) m_preview->m_flags |= kChipBits;
    m_preview->SetLabel0(chips ? kDarkCaption : 0);
    m_preview->SetLabel1(0);
    m_preview->SetLabel2(chips ? kLightCaption : 0);
  }
  if (flags & EASYPREVIEW_IMAGE) {
    CResourceID image;
    if (GetPreviewImage(image, m_shown)) {
      m_preview->Enable(1, 0);
      m_preview->SetSampleImage(&image);
      m_preview->ReloadSample();
    } else {
      m_preview->Enable(0, 0);
    }
    m_preview->GetWorker().Stop();
  }
  if (flags & (EASYPREVIEW_REDRAW | EASYPREVIEW_IMAGE))
    m_preview->Update();
  else if (flags & EASYPREVIEW_TONE)
    m_preview->Invalidate();
}

void CEasyToolOptionView::UpdateSlider() {
  if (!m_slider) return;
  EASYSIZEBLOCK block;
  // Variants without a size, and a null m_shown, hide the slider.
  if (!GetSizeParamBlock(m_shown, block)) {
    m_slider->Show(0, 1);
    return;
  }
  UCLength upper, lower;
  block.range->GetPrefUnitLengthMax(upper, 0);
  block.range->GetPrefUnitLengthMin(lower, 0);
  ShowSizeText(*block.size);
  // The upper limit is passed first; all three values are on the logarithmic scale.
  m_slider->SetRange(EasySizeToSlider(OwnPixels(upper)), EasySizeToSlider(OwnPixels(lower)),
                     EasySizeToSlider(OwnPixels(*block.size)));
  m_slider->Show(1, 0);
  m_slider->Invalidate();
}

void CEasyToolOptionView::ShowSizeText(const UCLength &size) {
  const int u = LengthUnit();
  UCString unit;
  UCLength::GetUnitStr(unit, u, 0);
  char text[64];
  std::snprintf(text, sizeof text, u == 3 ? "%.3f %s" : "%.2f %s", size.GetAs(u), unit.GetStr());
  if (m_slider) m_slider->SetToolTipText(text, 0, nullptr);
}

void CEasyToolOptionView::OnSliderChange(CONTROLNOTIFY *record) {
  if (!record || !m_slider) return;
  if (record->code == IMAGESLIDER_ENDED) {
    // Sends this window's handle along, by which OnEvent recognises and skips the band's own
    // announcement.
    if (CBaseApp *app = GetApp())
      app->FireEvent(TOOLEVENT_OPTIONS_REFRESH, EASYTOOLOPTION_SIZE_CHANGED, m_hWnd, this);
    return;
  }
  EASYSIZEBLOCK block;
  if (!GetSizeParamBlock(m_shown, block)) return;
  const int u = LengthUnit();
  // A reference into the variant: the assignments below change the tool's size itself, not a copy.
  UCLength &size = *block.size;
  if (record->code == IMAGESLIDER_CHANGED) {
    const double resolution = size.GetResolution() > 0 ? size.GetResolution() : 600.0;
    // The slider value becomes pixels at the size's own resolution, then the application's length
    // unit, so that it can be compared with limits fetched in that unit.
    const double wanted = UCLength(EasySliderToSize(m_slider->GetValue()), 0, resolution).GetAs(u);
    UCLength lower, upper;
    block.range->GetLengthMin(lower, static_cast<uint32_t>(u), resolution);
    block.range->GetLengthMax(upper, static_cast<uint32_t>(u), resolution);
    // The lower limit wins when the limits cross.
    size = UCLength(std::max(lower.GetData(), std::min(wanted, upper.GetData())), u, resolution);
  } else {
    StepLength(size, *block.range, record->code == IMAGESLIDER_QUERYDOWN);
    // The step works on the size, so the slider is set from the result. A step stopped by the
    // range leaves both in agreement.
    m_slider->SetValue(EasySizeToSlider(OwnPixels(size)), 1);
    // Step queries must arrive with a record of the larger result type; the 1 written here answers
    // them.
    static_cast<CONTROLNOTIFYRESULT *>(record)->result = 1;
  }
  ShowSizeText(size);
  UpdatePreview(nullptr, EASYPREVIEW_REDRAW);
}

int CEasyToolOptionView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  // Slider codes are accepted only as sent notifications and the preview's finished rendering only
  // as one that was not sent; everything else returns 0.
  if (sent && id == kSliderId &&
      (code == IMAGESLIDER_CHANGED || code == IMAGESLIDER_ENDED || code == IMAGESLIDER_QUERYUP ||
       code == IMAGESLIDER_QUERYDOWN)) {
    OnSliderChange(record);
    return 1;
  }
  if (!sent && id == kPreviewId && code == STROKE_RENDERED) {
    control->Invalidate();
    return 1;
  }
  return 0;
}

int CEasyToolOptionView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_COMMAND && m_list && reinterpret_cast<HWND>(lParam) == m_list->GetHandle() &&
      HIWORD(wParam) == TLN_SELCHANGE) {
    // Choosing an entry only selects the variant in the tool manager; the band itself is not
    // refreshed here. The index is checked because the list may have no selection.
    const int index = m_list->GetSelected();
    CToolManager *tools = Tools();
    if (index >= 0 && index < m_list->GetCount() && tools)
      if (CToolParam *param = m_list->GetItem(index).param) tools->SelectToolParam(param);
    return 0;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

void CEasyToolOptionView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  CToolParam *current = CurrentParam();
  SetToolParam(current, EASYPREVIEW_REDRAW | EASYPREVIEW_IMAGE | EASYPREVIEW_TONE);
  FillToolList(current);
}

void CEasyToolOptionView::OnShowWindow(int show) {
  if (show && m_pendingRefresh) {
    m_pendingRefresh = 0;
    // The window may not yet count as visible when this message arrives. Without
    // EASYPREVIEW_HIDDEN, UpdatePreview would merely set the pending mark again.
    UpdatePreview(nullptr, EASYPREVIEW_HIDDEN | EASYPREVIEW_REDRAW | EASYPREVIEW_IMAGE | EASYPREVIEW_TONE);
  }
  CBaseWindow::OnShowWindow(show);
}

void CEasyToolOptionView::OnDestroy() {
  // Controls never attached are not the base window's to delete.
  if (m_slider && !FindControl(kSliderId)) delete m_slider;
  if (m_preview && !FindControl(kPreviewId)) delete m_preview;
  // Both pointers are cleared before the base class runs, as attached controls are its to delete;
  // later events then find null and do nothing.
  m_slider = nullptr;
  m_preview = nullptr;
  CBaseWindow::OnDestroy();
}

void CEasyToolOptionView::OnEvent(int type, intptr_t value, void *pointer) {
  const int all = EASYPREVIEW_REDRAW | EASYPREVIEW_IMAGE | EASYPREVIEW_TONE;
  switch (type) {
    case kEventDocument:
    case kEventLayers:
      // The current layer may have changed, and with it whether the chips apply; the variant is
      // the same, so the sample image is left alone.
      UpdatePreview(nullptr, EASYPREVIEW_TONE);
      break;
    case APP_EVENT_COLOR:
      if ((m_flags & EASYTOOLOPTION_TONE) && m_preview) m_preview->RedrawChips();
      break;
    case TOOLEVENT_TOOL_CHANGED: {
      CToolParam *current = CurrentParam();
      SetToolParam(current, all);
      FillToolList(current);
      break;
    }
    case TOOLEVENT_PARAM_CHANGED: {
      auto *param = static_cast<CToolParam *>(pointer);
      SetToolParam(param, all);
      FillToolList(param);
      break;
    }
    case TOOLEVENT_OPTIONS_REFRESH:
      // The band that fired the event has already updated itself while its slider moved.
      if (pointer && pointer == static_cast<void *>(m_hWnd)) break;
      if (value == EASYTOOLOPTION_SIZE_CHANGED) UpdateSlider();
      if (value == 7 && m_preview) m_preview->SetToolParam(m_shown);
      if (IsPrefChangeKind(static_cast<int>(value))) UpdatePreview(nullptr, EASYPREVIEW_REDRAW);
      break;
    case kEventParamAdded:
      FillToolList(static_cast<CToolParam *>(pointer));
      break;
    case TOOLEVENT_PARAM_DELETED: {
      auto *gone = static_cast<CToolParam *>(pointer);
      // The variant is about to go: a band showing it moves to its tool's current one.
      if (gone && gone == m_shown) {
        CToolManager *tools = Tools();
        CToolParam *next = tools ? tools->GetCurrentParam(KindOf(gone)) : nullptr;
        // If the variant being deleted is still the current one there is no replacement, and the
        // band shows none.
        m_shown = next != gone ? next : nullptr;
        // Done here because UpdatePreview returns early when m_shown is null or the band is
        // hidden, which would leave the preview holding the deleted variant.
        if (m_preview && m_preview->GetToolParam() == gone) m_preview->SetToolParam(m_shown);
        UpdateSlider();
        UpdatePreview(nullptr, all);
      }
      // Refilled even when another variant is shown. The pointer is used only to find the tool's
      // group.
      FillToolList(gone);
      break;
    }
    case TOOLEVENT_PARAM_REPLACED: {
      // The event carries a pair: the old variant, then its replacement. The band follows only if
      // it was showing the old one.
      auto **records = static_cast<CToolParam **>(pointer);
      if (records && records[0] == m_shown) {
        SetToolParam(records[1], all);
        FillToolList(records[1]);
      }
      break;
    }
    default:
      break;
  }
}
