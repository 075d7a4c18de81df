/*
 * Runs the dialogs for brightness and contrast, posterizing, levels and the tone curve. Each keeps
 * its settings twice, in a data block and in the filter object handed to the base dialog, and a
 * changed control must update both before it calls OnParametersChanged. On opening, controls and
 * filter are loaded from the data block before the base OnInitDialog runs. FillRecord carries the
 * accepted settings over into a layer filter record.
 */
#include "app/dialogs/filteradjustdlgs.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/dialogitems.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

// The level dialog shows densities, ink to the right.
void densityHistogram(UCVOffscreen *image, uint32_t counts[256]) {
  // A layer without an image gives zero counts, so painting and the automatic levels still have
  // defined input.
  if (image)
    BuildBrightnessHistogram(image, counts, 0, 0, image->GetWidth(), image->GetHeight(), HISTOGRAM_DENSITY);
  else
    std::fill(counts, counts + 256, 0u);
}

void enable(HWND dialog, int id, int on) { ::EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The placeholder's rectangle in the dialog's client coordinates.
RECT childRect(HWND dialog, int id) {
  // Stays an empty rectangle at 0,0 when the dialog has no such control.
  RECT r{};
  HWND child = GetDlgItem(dialog, id);
  if (!child) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// Hands owner-draw messages back to the control that sent them. The result is TRUE only when the
// control took the message, and the dialog's own handling is then skipped.
BOOL reflect(UCWindow &dialog, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  BOOL handled = FALSE;
  if (msg == WM_DRAWITEM) result = ucwReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  // The low four style bits hold the button type; without the mask, bits such as WS_VISIBLE would
  // make the comparison fail. A zero lParam means that the command came from a menu or accelerator
  // and has no control to go to.
  if (msg == WM_COMMAND && lParam && HIWORD(wParam) == BN_CLICKED &&
      (GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_STYLE) & 0xF) == BS_OWNERDRAW)
    ucwReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  (void)dialog;
  return handled;
}

// The edit a popup slider notification belongs to.
HWND sliderEdit(LPARAM lParam, FilterNumberField *const *fields, int n) {
  // The notification carries the slider's window in lParam, which is compared with each field's
  // slider; an unknown slider gives null.
  for (int i = 0; i < n; ++i)
    if (reinterpret_cast<HWND>(lParam) == static_cast<HWND>(fields[i]->slider)) return fields[i]->edit;
  return nullptr;
}

}  // namespace

void FilterNumberField::Init(HWND dialog, int buttonId, int minimum, int maximum, int defaultValue,
                             int value) {
  // The edit must have been attached in AttachControls by now; only the button is attached here.
  // Both range calls take the maximum before the minimum, so brightness passes 100 and then -100.
  edit.SetNumberRange(0, maximum, minimum, defaultValue, 0, "%d");
  edit.SetInt(value);
  slider.SetRange(maximum, minimum, value);
  slider.AttachEdit(&edit, 0);
  slider.m_pageStep = 10;
  button.Attach(GetDlgItem(dialog, buttonId));
  button.SetStyle(UCWFB_POPUPSLIDER, 0);
  button.SetPopup(&slider);
}

// Reads into a local first, so a text that cannot be read returns 0 and leaves the caller's value
// untouched.
int FilterNumberField::Read(int32_t &value) {
  int v = 0;
  if (!edit.GetInt(v, 0)) return 0;
  value = v;
  return 1;
}

// ---- brightness and contrast

CWFilterContrastDlg::CWFilterContrastDlg() {
  // The base dialog gets pointers to members of this object, so both stay valid as long as the
  // dialog does.
  SetDlgData(&data);
  filter = &contrastFilter;
}

void CWFilterContrastDlg::AttachControls() {
  AttachControl(1064, m_brightness.edit);
  AttachControl(1066, m_contrast.edit);
}

int CWFilterContrastDlg::OnInitDialog() {
  SetPreviewCheck(FILTERDLG_PREVIEW_CHECK);
  m_brightness.Init(m_hWnd, 1065, -100, 100, 0, data.brightness);
  m_contrast.Init(m_hWnd, 1067, -100, 100, 0, data.contrast);
  contrastFilter.brightness = data.brightness;
  contrastFilter.contrast = data.contrast;
  // The automatic button needs a page window, no receiver and target mode 0. With a receiver it is
  // hidden as well.
  enable(m_hWnd, 1322, pageWindow && !receiver && targetMode == 0);
  ::ShowWindow(GetDlgItem(m_hWnd, 1322), receiver ? SW_HIDE : SW_SHOW);
  return CWFilterSmartDrawDlg::OnInitDialog();
}

// Returns 0 only when the edit cannot be read. An unchanged value returns 1 without a new preview:
// 20 typed into the edit is taken on EN_CHANGE, and the later EN_KILLFOCUS finds 20 again and does
// nothing more.
int CWFilterContrastDlg::TakeValue(int editId) {
  const bool brightness = editId == 1064;
  int32_t v = 0;
  if (!(brightness ? m_brightness : m_contrast).Read(v)) return 0;
  int32_t &field = brightness ? data.brightness : data.contrast;
  if (v == field) return 1;
  field = v;
  (brightness ? contrastFilter.brightness : contrastFilter.contrast) = v;
  OnParametersChanged();
  return 1;
}

void CWFilterContrastDlg::OnAuto() {
  UCWaitCursor wait;
  int c = 0, b = 0;
  // AutoAdjust gives contrast first and brightness second. When it fails, the settings and edits
  // stay as they are.
  if (!contrastFilter.AutoAdjust(&c, &b)) return;
  // Stored before the edits are set, because setting them can send EN_CHANGE; TakeValue then finds
  // the same values, and the preview is renewed only once, below.
  data.contrast = contrastFilter.contrast = c;
  data.brightness = contrastFilter.brightness = b;
  m_brightness.edit.SetInt(b);
  m_contrast.edit.SetInt(c);
  OnParametersChanged();
}

int CWFilterContrastDlg::OnOK() {
  // Both fields are read before either result is tested, so a bad brightness does not keep the
  // contrast from being taken. This also picks up typed text that was still waiting for the edit
  // to lose the focus.
  const int a = TakeValue(1064), b = TakeValue(1066);
  if (!a || !b) return 0;
  return CWFilterSmartDrawDlg::OnOK();
}

void CWFilterContrastDlg::FillRecord(QVLayerFilterData &record) const {
  record.brightness = data.brightness;
  record.contrast = data.contrast;
}

BOOL CWFilterContrastDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  if (reflect(*this, hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == UCW_POPUPSLIDER_NOTIFY) {
    // Only the end of a drag is taken, and the value is read from the slider's edit rather than
    // from the message. Other slider notifications are swallowed.
    if (HIWORD(wParam) == UCWPS_ENDED) {
      FilterNumberField *fields[] = {&m_brightness, &m_contrast};
      if (HWND edit = sliderEdit(lParam, fields, 2)) TakeValue(GetDlgCtrlID(edit));
    }
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Typing waits for the edit to lose the focus while a receiver shows the preview.
    if ((id == 1064 || id == 1066) && (code == EN_KILLFOCUS || (code == EN_CHANGE && !receiver))) {
      TakeValue(id);
      return TRUE;
    }
    if (id == 1322 && code == BN_CLICKED) {
      OnAuto();
      return TRUE;
    }
  }
  return CWFilterSmartDrawDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- posterize

CWFilterPosterizeDlg::CWFilterPosterizeDlg() {
  SetDlgData(&data);
  filter = &posterizeFilter;
}

void CWFilterPosterizeDlg::AttachControls() { AttachControl(2188, m_levels.edit); }

int CWFilterPosterizeDlg::OnInitDialog() {
  SetPreviewCheck(FILTERDLG_PREVIEW_CHECK);
  // Between 2 and 20 levels, with 2 as the default.
  m_levels.Init(m_hWnd, 2189, 2, 20, 2, data.levels);
  posterizeFilter.levels = data.levels;
  return CWFilterSmartDrawDlg::OnInitDialog();
}

// As in the contrast dialog, an unreadable edit gives 0 and an unchanged number causes no new
// preview.
int CWFilterPosterizeDlg::TakeValue() {
  int32_t v = 0;
  if (!m_levels.Read(v)) return 0;
  if (v != data.levels) {
    data.levels = posterizeFilter.levels = v;
    OnParametersChanged();
  }
  return 1;
}

int CWFilterPosterizeDlg::OnOK() { return TakeValue() ? CWFilterSmartDrawDlg::OnOK() : 0; }

void CWFilterPosterizeDlg::FillRecord(QVLayerFilterData &record) const { record.posterize = data.levels; }

BOOL CWFilterPosterizeDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (reflect(*this, hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == UCW_POPUPSLIDER_NOTIFY) {
    if (HIWORD(wParam) == UCWPS_ENDED) TakeValue();
    return TRUE;
  }
  // Unlike the contrast dialog, typing is taken at once here even while a receiver shows the
  // preview.
  if (msg == WM_COMMAND && LOWORD(wParam) == 2188 && (HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE)) {
    TakeValue();
    return TRUE;
  }
  return CWFilterSmartDrawDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- level

CWFilterLevelDlg::CWFilterLevelDlg() {
  SetDlgData(&data);
  filter = &levelFilter;
}

// Both sliders are created in OnInitDialog and owned by this dialog.
CWFilterLevelDlg::~CWFilterLevelDlg() {
  delete inputSlider;
  delete outputSlider;
}

// May be called before the window exists, as the counts are copied and only a valid window is
// repainted. No erase is asked for, because the panels are painted over their full area.
void CWFilterLevelDlg::SetHistogram(const uint32_t counts[256]) {
  std::memcpy(histogram, counts, sizeof histogram);
  if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CWFilterLevelDlg::OnInitDialog() {
  UCWaitCursor wait;
  SetPreviewCheck(FILTERDLG_PREVIEW_CHECK);
  enable(m_hWnd, 1344, pageWindow != nullptr);
  inputSlider = new CWLevelSliderCtrl;
  inputSlider->Create(m_hWnd, 110, childRect(m_hWnd, 1328), 1);
  outputSlider = new CWLevelSliderCtrl;
  outputSlider->Create(m_hWnd, 110, childRect(m_hWnd, 1342), 0);
  CPageDocHandler *handler = pageWindow ? pageWindow->GetPageDocHandler() : nullptr;
  if (QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr) {
    // The counts come from the current layer when the dialog works directly on the page, otherwise
    // from the source image of the read information. With neither at hand the histogram is left as
    // it was.
    if (!receiver && targetMode == 0) {
      if (QVLayer *layer = page->GetCurrentLayer()) densityHistogram(layer->GetOffscreenImage(), histogram);
    } else if (CReadImageInfo *info = handler->GetReadImageInfo()) {
      densityHistogram(info->sourceImage, histogram);
    }
  }
  CLevelSliderCtrl *in = GetInputSlider(), *out = GetOutputSlider();
  // A right position of 0 stands for a block that was never filled, so the levels are worked out
  // from the sliders' own starting positions. Otherwise the handles are put back and the stored
  // levels are used as they are, without being recomputed from pixels.
  if (data.level.inRightPos == 0) {
    Recompute();
  } else if (in && out) {
    in->m_whiteX = data.level.inRightPos;
    in->m_midRatio = data.level.inRatio;
    in->m_blackX = data.level.inLeftPos;
    out->m_whiteX = data.level.outRightPos;
    out->m_blackX = data.level.outLeftPos;
    in->Refresh();
    out->Refresh();
    data.level.ToLayerFilter(working);
  }
  // Needed after both branches: restoring the handles does not go through Recompute and would
  // leave the filter without the stored levels.
  levelFilter.levelParameters = data.level;
  return CWFilterSmartDrawDlg::OnInitDialog();
}

void CWFilterLevelDlg::Recompute() {
  CLevelSliderCtrl *in = GetInputSlider(), *out = GetOutputSlider();
  if (!in || !out) return;
  RECT client{};
  ::GetClientRect(*inputSlider, &client);
  // The track is the client width less 6 pixels at each end, and at least 1 so that the divisions
  // below are defined. A client 267 wide gives 255, so a handle at 6 means 0, one at 108 means 102
  // and one at 261 means 255.
  const int w = std::max(1, static_cast<int>(client.right - client.left) - 12);
  // Handles rest 6 pixels inside the track, so the track's ends give 0 and 255.
  auto level = [w](int handle) { return std::clamp((handle - 6) * 255.0 / w, 0.0, 255.0); };
  // The output track counts the other way: on the same 255 pixel track a handle at 6 gives 255 and
  // one at 261 gives 0.
  auto output = [w](int handle) { return std::clamp(255 - static_cast<int>((handle - 6) * 255.0 / w), 0, 255); };
  FILTER_LEVEL_BLOCK b;
  b.inWhite = level(in->m_whiteX);
  b.inBlack = level(in->m_blackX);
  // A ratio of 1 lies halfway between the two ends: white 200 and black 100 give 150. A ratio of
  // 0.5 moves it towards white, to 175.
  b.inMid = b.inWhite - (b.inWhite - b.inBlack) * in->m_midRatio * 0.5;
  b.outAtWhite = output(out->m_whiteX);
  b.outAtBlack = output(out->m_blackX);
  // Integer division cuts towards zero, so 255 at white and 0 at black give 255 - 127 = 128.
  b.outAtMid = b.outAtWhite + (b.outAtBlack - b.outAtWhite) / 2;
  // The handle positions are kept beside the levels. They restore the sliders the next time and
  // let the message handler see whether a handle has moved.
  b.inRightPos = in->m_whiteX;
  b.inRatio = in->m_midRatio;
  b.inLeftPos = in->m_blackX;
  b.outRightPos = out->m_whiteX;
  b.outLeftPos = out->m_blackX;
  working.Init();
  b.ToLayerFilter(working);
  data.level = b;
  levelFilter.levelParameters = b;
  OnParametersChanged();
}

// Moves the input handles to the first bins from either end whose count exceeds a tenth of the
// peak, then centres the middle. With a peak of 1000 the limit is 100; if bin 20 is the first
// above it and the panel is 256 wide, the black handle goes to 6 + 20 = 26. An all-zero histogram
// has no such bin and leaves both handles where they are.
void CWFilterLevelDlg::AutoLevels() {
  UCWaitCursor wait;
  CLevelSliderCtrl *in = GetInputSlider();
  if (!in) return;
  const RECT panel = childRect(m_hWnd, 1327);
  // The width of the histogram panel, not of the slider, so that a handle lines up with the bin it
  // was set from.
  const int d = panel.right - panel.left;
  // The peak is sought in bins 0 to 254, so the last bin cannot raise the limit.
  const uint32_t m = *std::max_element(histogram, histogram + 255);
  const uint32_t t = m / 10;
  for (int j = 0; j <= 255; ++j)
    if (histogram[j] > t) {
      in->m_blackX = 6 + j * d / 256;
      break;
    }
  for (int j = 254; j >= 0; --j)
    if (histogram[j] > t) {
      in->m_whiteX = 6 + j * d / 256;
      break;
    }
  in->m_midRatio = 1.0;
  // Code 2 is the one that the WM_COMMAND branch below answers with Recompute. It has to come
  // before OnParametersChanged, since only Recompute turns the new positions into levels.
  in->Notify(2);
  in->Refresh();
  OnParametersChanged();
}

void CWFilterLevelDlg::FillRecord(QVLayerFilterData &record) const { data.level.ToLayerFilter(record); }

// The placeholders stay hidden; the dialog paints their place.
void CWFilterLevelDlg::PaintPanel(HDC dc, int id, int gradient) {
  HWND panel = GetDlgItem(m_hWnd, id);
  RECT r{};
  // A missing or empty panel paints nothing, which also keeps the width from being a zero divisor
  // below.
  if (!panel || !::GetClientRect(panel, &r)) return;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  const RECT at = childRect(m_hWnd, id);
  // The panel is drawn in a memory bitmap and copied over in one go, so that no half-drawn state
  // is seen.
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  // The old bitmap is kept because a bitmap must be out of the device context before it can be
  // deleted; the pens below are exchanged for the same reason.
  HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(mem, &r, white);
  ::DeleteObject(white);
  // The end bins 0 and 255 do not set the scale, so large blank or solid areas do not flatten the
  // rest. The least value of 1 avoids a division by zero for an empty histogram.
  uint32_t max = std::max<uint32_t>(1, *std::max_element(histogram + 1, histogram + 255));
  HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(mem, black);
  for (int i = 0; i <= w - 2; ++i) {
    // Stretches the 256 bins over the width: in a panel 128 wide, column 10 shows bin 20. As i
    // stays below w, b stays below 256.
    const int b = i * 256 / w;
    if (gradient) {
      HPEN gray = ::CreatePen(PS_SOLID, 1, RGB(b, b, b));
      HGDIOBJ was = ::SelectObject(mem, gray);
      ::MoveToEx(mem, i, 0, nullptr);
      ::LineTo(mem, i, h);
      ::SelectObject(mem, was);
      ::DeleteObject(gray);
    } else {
      // Worked out in 64 bits, as 50 million pixels times a height of 100 no longer fits in 32.
      // The end bins may exceed the scale, so the line is cut to the panel height below.
      const uint64_t height = static_cast<uint64_t>(histogram[b]) * static_cast<uint64_t>(h) / max;
      ::MoveToEx(mem, i, h, nullptr);
      ::LineTo(mem, i, h - static_cast<int>(std::min<uint64_t>(height, static_cast<uint64_t>(h))));
    }
  }
  ::SelectObject(mem, oldPen);
  ::DeleteObject(black);
  ::BitBlt(dc, at.left, at.top, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

BOOL CWFilterLevelDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    PaintPanel(dc, 1327, 0);
    PaintPanel(dc, 1341, 1);
    ::EndPaint(hwnd, &ps);
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Both sliders share this id, so the positions of both are compared with the stored block. A
    // notification without a moved handle causes no new preview.
    if (id == 110 && code == 2) {
      const CLevelSliderCtrl *in = GetInputSlider(), *out = GetOutputSlider();
      const FILTER_LEVEL_BLOCK &b = data.level;
      if (in && out &&
          (in->m_whiteX != b.inRightPos || in->m_blackX != b.inLeftPos || in->m_midRatio != b.inRatio ||
           out->m_whiteX != b.outRightPos || out->m_blackX != b.outLeftPos))
        Recompute();
      return TRUE;
    }
    if (id == 1344 && code == BN_CLICKED) {
      AutoLevels();
      return TRUE;
    }
  }
  return CWFilterSmartDrawDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- tone curve

CWFilterToneCurveDlg::CWFilterToneCurveDlg() {
  SetDlgData(&data);
  filter = &curveFilter;
}

CWFilterToneCurveDlg::~CWFilterToneCurveDlg() { delete graph; }

int CWFilterToneCurveDlg::OnInitDialog() {
  SetPreviewCheck(FILTERDLG_PREVIEW_CHECK);
  enable(m_hWnd, 2190, pageWindow != nullptr);
  graph = new CWCurveGraph;
  graph->Create(m_hWnd, 100, childRect(m_hWnd, 2191));
  if (CCurveGraphCtrl *g = GetGraph()) {
    // The same limit as the point arrays here and in TakeCurve, so the graph cannot hold more
    // points than can be read back.
    g->m_maxPoints = 32;
    POINT points[32];
    // The count comes from the data block and is kept within the array before it is used as a loop
    // limit.
    int n = std::clamp(data.pointCount, 0, 32);
    for (int i = 0; i < n; ++i) points[i] = POINT{data.points[i][0], data.points[i][1]};
    // Without stored points the graph starts as a straight line, on which each value maps to
    // itself.
    if (n == 0) {
      points[0] = POINT{0, 0};
      points[1] = POINT{255, 255};
      n = 2;
    }
    g->SetPoints(points, n);
  }
  // The filter gets the stored points and table, not the default line put into the graph above.
  curveFilter.SetCurve(data.pointCount, data.points, data.table);
  if (graph) graph->UpdateGraph();
  return CWFilterSmartDrawDlg::OnInitDialog();
}

// Copies the graph into the data block and the filter. Dragging, Reset and OK all come through
// here, which keeps points, table and filter in step.
void CWFilterToneCurveDlg::TakeCurve() {
  CCurveGraphCtrl *g = GetGraph();
  if (!g) return;
  ++takes;
  POINT points[32];
  const int n = g->GetPoints(points, 32);
  data.pointCount = n;
  // Clears the places after the last point, because FillRecord copies the whole array and would
  // carry old points along.
  std::memset(data.points, 0, sizeof data.points);
  for (int i = 0; i < n; ++i) {
    data.points[i][0] = points[i].x;
    data.points[i][1] = points[i].y;
  }
  int values[256];
  g->GetTable(values, 256);
  // The table is created on the first use and filled again in place after that.
  if (!data.table.IsValid()) data.table.Create(1);
  unsigned char *t = data.table.Get32BitTable();
  // A curve between points may run past the range, and a plain cast to a byte would turn 260 into
  // 4; the clamp makes it 255.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(std::clamp(values[i], 0, 255));
  curveFilter.SetCurve(data.pointCount, data.points, data.table);
  OnParametersChanged();
}

void CWFilterToneCurveDlg::Reset() {
  UCWaitCursor wait;
  CCurveGraphCtrl *g = GetGraph();
  if (!g) return;
  const POINT corners[2] = {{0, 0}, {255, 255}};
  // Two corner points give back the straight line. TakeCurve at the end is what brings it into the
  // data and the filter.
  g->SetPoints(corners, 2);
  ::InvalidateRect(*graph, nullptr, FALSE);
  graph->UpdateGraph();
  TakeCurve();
}

// The curve is always readable, so nothing can refuse the OK here, unlike in the dialogs with
// number fields.
int CWFilterToneCurveDlg::OnOK() {
  TakeCurve();
  return CWFilterSmartDrawDlg::OnOK();
}

void CWFilterToneCurveDlg::FillRecord(QVLayerFilterData &record) const {
  // The points are stored along with the finished table, so that the curve can be edited again.
  record.toneTable.Copy(data.table);
  record.pointCount = data.pointCount;
  std::memcpy(record.points, data.points, sizeof record.points);
}

BOOL CWFilterToneCurveDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == 100 && code == 2) {
      TakeCurve();
      return TRUE;
    }
    if (id == 2190 && code == BN_CLICKED) {
      Reset();
      return TRUE;
    }
  }
  return CWFilterSmartDrawDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
