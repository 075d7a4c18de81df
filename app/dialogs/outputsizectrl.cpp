/*
 * Runs the size pane of an output dialog, keeping zoom, width, height, unit and resolution in step
 * with one QVWriteSettings that it edits in place. SetData hands over the settings, DataToControls
 * fills the fields, and ControlsToData takes them back at OK, returning 0 when the dialog has to
 * stay open. In between, an edit of width, height or zoom is turned into a zoom and passed to
 * Recalc, which derives both sizes from the chosen area, rewrites the fields and sends the result
 * to the view. m_ready is 0 while the code itself writes to controls, so that the change messages
 * this causes do not start another round. A field that has the focus is left alone by Recalc, so
 * typing is not disturbed.
 */
#include "app/dialogs/outputsizectrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "app/dialogs/dialogitems.h"
#include "app/view/pageview.h"
#include "common/base/ucalert.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvprintsettings.h"
#include "platform/res/qvres.h"
#include "platform/ulw/uldialog.h"
#include "platform/ulw/ulmath.h"

namespace {

// The list is filled in this order and OnResolution turns an index back into a value, both with a
// literal 6, so a new entry needs changes there too. Values have to stay within the 72 to 2400
// accepted for typed ones.
constexpr double kResolutions[] = {72, 150, 300, 350, 600, 1200};
// The unit list's entries: millimetres, centimetres, inches, pixels.
constexpr int kUnits[] = {2, 1, 3, 0};
// The longest side of the output in pixels. ControlsToData tests the stored size against it, which
// for a spread is the width of one page.
constexpr int kPixelLimit = 32000;
constexpr unsigned kAlertTooLarge = 0x828001F3u;

void tooLarge(HWND owner) {
  UCAlert a;
  UCString limit;
  limit.Format("%d", kPixelLimit);
  a.SetAlertID(kAlertTooLarge, 0, limit.GetStr());
  a.doAlert(owner);
}

// The resolution list's text as a number, 600 when it holds none.
double typedResolution(HWND pane) {
  // strtod reads as far as it can, so "300 dpi" gives 300. With no leading number the end pointer
  // stays at the start, and "1e999" overflows to infinity; both give 600.
  const UCString text = DlgItemText(pane, QV_SIZE_RESOLUTION);
  char *end = nullptr;
  const double v = std::strtod(text.GetStr(), &end);
  return end == text.GetStr() || !std::isfinite(v) ? 600.0 : v;
}

}  // namespace

CWOutputSizeCtrl::CWOutputSizeCtrl() { SetModule(qvResGetModule()); }

// The pointer is kept, not a copy, so the settings must outlive their use here. Handlers stay off
// until DataToControls has filled the fields. With null settings the pane does nothing, but Spread
// and AreaSize do not test for it, so their callers must.
void CWOutputSizeCtrl::SetData(QVWriteSettings *settings, CPageView *view) {
  m_settings = settings;
  m_view = view;
  if (settings) {
    settings->m_zoom = std::min(settings->m_zoom, m_zoomMax);
    m_zoom = settings->m_zoom;
  }
  m_ready = 0;
}

// True when width fields show two pages side by side. A stored width of 100 mm is then shown as
// 200 mm, and a typed 200 mm has to be halved before it is stored or compared. Heights need no
// such step.
int CWOutputSizeCtrl::Spread() const { return m_settings->m_selection == 1 && m_settings->m_hostWord4 == 2; }

// Picks the source size for the chosen output area and tells whether a zoom can be worked out from
// it. A result of 0 must stop the caller, because the positive sizes and resolutions checked here
// are later used as divisors. For an unknown area the two lengths are not set at all.
int CWOutputSizeCtrl::AreaSize(UCLength &width, UCLength &height) const {
  const QVWriteSettings &s = *m_settings;
  switch (s.m_details.m_area) {
    case 0:
      width = s.m_srcTombowWidth, height = s.m_srcTombowHeight;
      break;
    case 1:
      width = s.m_srcTombowAreaWidth, height = s.m_srcTombowAreaHeight;
      break;
    case 2:
      width = s.m_srcWidth, height = s.m_srcHeight;
      break;
    case 3:
      width = s.m_cropWidth, height = s.m_cropHeight;
      break;
    default:
      return 0;
  }
  // An empty area gives no zoom to follow: the sizes stay as they are.
  return s.m_srcResolution > 0 && s.m_dstResolution > 0 && width.GetAsPixelD(s.m_srcResolution) > 0 &&
         height.GetAsPixelD(s.m_srcResolution) > 0;
}

// In an editable combo box the focus sits in the inner edit window, so a child of the control
// counts as the control itself.
int CWOutputSizeCtrl::HasFocus(int id) const {
  HWND focus = GetFocus();
  HWND item = FindDlgItem(id);
  return focus && item && (focus == item || IsChild(item, focus));
}

void CWOutputSizeCtrl::AttachControls() {
  AttachControl(QV_SIZE_ZOOM, m_zoomEdit);
  AttachControl(QV_SIZE_WIDTH, m_width);
  AttachControl(QV_SIZE_AREA_WIDTH, m_areaWidth);
  AttachControl(QV_SIZE_HEIGHT, m_height);
  AttachControl(QV_SIZE_AREA_HEIGHT, m_areaHeight);
  AttachControl(QV_SIZE_PAGE_RESOLUTION, m_pageResolution);
  // OK reads these itself and tells what is wrong; the fields alone would only beep.
  for (UCWEdit *edit : {static_cast<UCWEdit *>(&m_zoomEdit), static_cast<UCWEdit *>(&m_width),
                        static_cast<UCWEdit *>(&m_height), static_cast<UCWEdit *>(&m_areaWidth),
                        static_cast<UCWEdit *>(&m_areaHeight), &m_pageResolution})
    edit->SetValidateEnabled(0);
}

// The order matters: ranges and texts first, then the state of the buttons, then the unit, and
// Recalc last, because it reads the resolution back from the list and replaces the sizes UnitSetup
// showed with those that follow from the zoom.
int CWOutputSizeCtrl::DataToControls() {
  if (!m_settings) return 1;
  QVWriteSettings &s = *m_settings;
  m_pageResolution.SetNumberRange(0, 32000, 1, s.m_srcResolution, 0, "%.1f");
  m_pageResolution.SetUnitText("dpi");
  m_pageResolution.SetDouble(s.m_srcResolution, "%.1f");
  // The area's size and the page's own resolution are for information, so these three fields
  // cannot be edited.
  EnableDlgItem(m_hWnd, QV_SIZE_AREA_WIDTH, 0);
  EnableDlgItem(m_hWnd, QV_SIZE_AREA_HEIGHT, 0);
  EnableDlgItem(m_hWnd, QV_SIZE_PAGE_RESOLUTION, 0);

  HWND list = FindDlgItem(QV_SIZE_RESOLUTION);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  int chosen = -1;
  for (int i = 0; i < 6; ++i) {
    UCString text;
    text.Format("%.1f", kResolutions[i]);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetStr()));
    // Resolutions are doubles, so they are matched with a small tolerance. If no entry matches,
    // chosen stays -1, which clears the selection, and the value is written as text instead.
    if (std::fabs(kResolutions[i] - s.m_dstResolution) < 1e-8) chosen = i;
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  if (chosen < 0) {
    UCString text;
    text.Format("%d", static_cast<int>(s.m_dstResolution));
    SetWindowTextA(list, text.GetStr());
  }

  HWND units = FindDlgItem(QV_SIZE_UNIT);
  SendMessageA(units, CB_RESETCONTENT, 0, 0);
  int unitEntry = 0;
  for (int i = 0; i < 4; ++i) {
    UCString name;
    UCLength::GetUnitStr(name, kUnits[i], 0);
    SendMessageA(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    if (static_cast<uint32_t>(kUnits[i]) == s.m_globalUnit) unitEntry = i;
  }
  // A stored unit of 7, say, matches no entry, so unitEntry is still 0, the entry for millimetres;
  // setting the unit to 2 makes the settings agree with what the list shows.
  if (s.m_globalUnit > 3) s.m_globalUnit = 2;
  SendMessageA(units, CB_SETCURSEL, static_cast<WPARAM>(unitEntry), 0);

  // Base 0 means the original size, so a zoom left from another base must not carry over.
  if (s.m_sizeBase == 0) s.m_zoom = 100;
  m_zoomEdit.SetNumberRange(1, m_zoomMax, 1, s.m_zoom, 0, "%.1f");
  m_zoomEdit.SetUnitText("%");
  m_zoomEdit.SetDouble(s.m_zoom, "%.1f");
  m_zoomSlider.SetRange(static_cast<int>(m_zoomMax), 1, ulDouble2Int(s.m_zoom));
  m_zoomSlider.AttachEdit(&m_zoomEdit, 0);
  m_zoomSlider.m_pageStep = 100;
  m_zoomButton.Attach(FindDlgItem(QV_SIZE_ZOOM_BUTTON));
  m_zoomButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_zoomButton.SetPopup(&m_zoomSlider);
  // The width and height sliders get no range here because it depends on the unit; UnitSetup sets
  // it.
  m_widthButton.Attach(FindDlgItem(QV_SIZE_WIDTH_BUTTON));
  m_widthButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_widthButton.SetPopup(&m_widthSlider);
  m_heightButton.Attach(FindDlgItem(QV_SIZE_HEIGHT_BUTTON));
  m_heightButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_heightButton.SetPopup(&m_heightSlider);

  SizeBaseState();
  UnitSetup();
  m_ready = 1;
  Recalc(s.m_zoom);
  return 1;
}

// Base 0 keeps the original size, 1 follows the zoom field and 2 follows width, height and
// resolution. Fields of the other bases are disabled; the resolution can be edited just for 2,
// because OnSizeBase puts the source's resolution in for 0 and 1.
void CWOutputSizeCtrl::SizeBaseState() {
  const uint32_t base = m_settings->m_sizeBase;
  CheckDlgItem(m_hWnd, QV_SIZE_SAME, base == 0);
  CheckDlgItem(m_hWnd, QV_SIZE_ZOOM_BASE, base == 1);
  CheckDlgItem(m_hWnd, QV_SIZE_FIT, base == 2);
  for (int id : {QV_SIZE_ZOOM, QV_SIZE_ZOOM_BUTTON}) EnableDlgItem(m_hWnd, id, base == 1);
  for (int id : {QV_SIZE_WIDTH, QV_SIZE_WIDTH_BUTTON, QV_SIZE_HEIGHT, QV_SIZE_HEIGHT_BUTTON, QV_SIZE_RESOLUTION})
    EnableDlgItem(m_hWnd, id, base == 2);
}

// Switches the four size fields between lengths with a unit and whole pixels, then shows the
// stored sizes in the new form. It writes to the fields, so callers hold m_ready at 0 around it.
void CWOutputSizeCtrl::UnitSetup() {
  QVWriteSettings &s = *m_settings;
  const int u = static_cast<int>(s.m_globalUnit);
  const double spread = Spread() ? 2.0 : 1.0;
  UCLength areaW, areaH;
  const int hasArea = AreaSize(areaW, areaH);
  if (u != 0) {
    // These limits are in unit 1, centimetres: 100 cm at most, 0.1 cm at least and 10 cm as
    // fallback, whatever unit the field shows.
    const UCLength high(100, 1, 600), low(0.1, 1, 600), fallback(10, 1, 600);
    m_width.Init(u, high, low, fallback, &m_widthSlider, s.m_dstResolution, 0);
    m_height.Init(u, high, low, fallback, &m_heightSlider, s.m_dstResolution, 0);
    m_widthSlider.m_pageStep = m_heightSlider.m_pageStep = 10;
    m_areaWidth.Init(u, high, low, fallback, nullptr, s.m_srcResolution, 0);
    m_areaHeight.Init(u, high, low, fallback, nullptr, s.m_srcResolution, 0);
    m_width.SetLength(UCLength(s.m_dstWidth.GetAs(u) * spread, u, s.m_dstResolution));
    m_height.SetLength(UCLength(s.m_dstHeight.GetAs(u), u, s.m_dstResolution));
    if (hasArea) {
      m_areaWidth.SetLength(UCLength(areaW.GetAs(u) * spread, u, s.m_srcResolution));
      m_areaHeight.SetLength(UCLength(areaH.GetAs(u), u, s.m_srcResolution));
    }
    return;
  }
  for (UCWEdit *edit : {static_cast<UCWEdit *>(&m_width), static_cast<UCWEdit *>(&m_height),
                        static_cast<UCWEdit *>(&m_areaWidth), static_cast<UCWEdit *>(&m_areaHeight)}) {
    edit->SetNumberRange(0, kPixelLimit, 1, 1, 0, "%d");
    edit->SetUnitText("px");
  }
  m_widthSlider.SetRange(kPixelLimit, 1, 1);
  m_widthSlider.AttachEdit(&m_width, 0);
  m_heightSlider.SetRange(kPixelLimit, 1, 1);
  m_heightSlider.AttachEdit(&m_height, 0);
  // Output sizes are converted with the output resolution and area sizes with the source's. A page
  // 2 inches wide at 300 dpi gives 600 px, shown as 1200 for a spread.
  m_width.SetInt(ulDouble2Int(s.m_dstWidth.GetAsPixelD(s.m_dstResolution) * spread));
  m_height.SetInt(ulDouble2Int(s.m_dstHeight.GetAsPixelD(s.m_dstResolution)));
  if (hasArea) {
    m_areaWidth.SetInt(ulDouble2Int(areaW.GetAsPixelD(s.m_srcResolution) * spread));
    m_areaHeight.SetInt(ulDouble2Int(areaH.GetAsPixelD(s.m_srcResolution)));
  }
}

// Stored widths are a spread's one page; shown ones are the whole spread.
void CWOutputSizeCtrl::ShowOutputSize(double width, double height) {
  QVWriteSettings &s = *m_settings;
  const int u = static_cast<int>(s.m_globalUnit);
  const double spread = Spread() ? 2.0 : 1.0;
  // Both sizes come in the current unit. The field being typed in is skipped, since writing it
  // would replace the half-typed text under the caret.
  if (!HasFocus(QV_SIZE_WIDTH)) {
    if (u != 0)
      m_width.SetLength(UCLength(width * spread, u, s.m_dstResolution));
    else
      m_width.SetInt(ulDouble2Int(width * spread));
  }
  if (!HasFocus(QV_SIZE_HEIGHT)) {
    if (u != 0)
      m_height.SetLength(UCLength(height, u, s.m_dstResolution));
    else
      m_height.SetInt(ulDouble2Int(height));
  }
}

// The common end of the width, height and zoom edits: it stores the zoom and derives width and
// height from it, so the proportions of the area are kept. The zoom is held to at least 1 here but
// has no upper limit; ControlsToData applies that one.
void CWOutputSizeCtrl::Recalc(double zoom) {
  if (!m_settings) return;
  QVWriteSettings &s = *m_settings;
  m_zoom = zoom < 1 ? 1 : zoom;
  m_ready = 0;
  double resolution = 0;
  // A resolution outside 72 to 2400 is not taken over, so a half-typed value leaves the last good
  // one in force.
  if (m_hWnd && ulwDoubleValueCheck(m_hWnd, QV_SIZE_RESOLUTION, 72, 2400, "%.1f", &resolution)) {
    s.m_dstResolution = resolution;
    s.m_details.m_outputResolution = resolution;
  }
  const int u = static_cast<int>(s.m_globalUnit);
  UCLength areaW, areaH;
  if (AreaSize(areaW, areaH)) {
    double w, h;
    if (u != 0) {
      // The zoom applies to pixels, so a length also depends on both resolutions. An area 10 cm
      // wide at 300 dpi, at zoom 50 and 600 dpi output, has the scale 0.5 * 300 / 600 = 0.25 and
      // comes out 2.5 cm wide.
      const double scale = m_zoom / 100 * s.m_srcResolution / s.m_dstResolution;
      w = areaW.GetAs(u) * scale, h = areaH.GetAs(u) * scale;
      s.m_dstWidth.Set(w, u, s.m_dstResolution);
      s.m_dstHeight.Set(h, u, s.m_dstResolution);
    } else {
      w = areaW.GetAsPixelD(s.m_srcResolution) * m_zoom / 100;
      h = areaH.GetAsPixelD(s.m_srcResolution) * m_zoom / 100;
      // Pixel counts are stored together with the source resolution, and the handlers for width
      // and height read them back with the same one; with another resolution the count would
      // differ.
      s.m_dstWidth.Set(w, 0, s.m_srcResolution);
      s.m_dstHeight.Set(h, 0, s.m_srcResolution);
    }
    s.m_zoom = m_zoom;
    if (m_hWnd) ShowOutputSize(w, h);
  } else {
    s.m_zoom = m_zoom;
  }
  if (m_hWnd && !HasFocus(QV_SIZE_ZOOM)) m_zoomEdit.SetDouble(m_zoom, "%.1f");
  // Set to 1 whatever it was on entry, so a caller cannot keep the handlers off across this call.
  m_ready = 1;
  PushToCore(0);
}

// Copies the settings to the program's own ones and has the view redrawn. The details go to the
// print settings just when the caller asks for it and the lowest bit of the preview mode is set.
// Without a view nothing is copied.
void CWOutputSizeCtrl::PushToCore(int withDetails) {
  if (!m_view) return;
  if (QVMain *main = QVMain::GetMain()) {
    if (main->m_writeSettings) *main->m_writeSettings = *m_settings;
    if (withDetails && (m_view->GetOutputPreviewMode() & 1) && main->m_printSettings)
      main->m_printSettings->m_details = m_settings->m_details;
  }
  m_view->Update(0x30000, nullptr);
}

// Turns the typed width into the zoom that would give it; Recalc then adapts the height.
// Unreadable text or an empty area changes nothing. In pixels, 500 typed for an area of 2000 gives
// zoom 25.
void CWOutputSizeCtrl::OnWidthChanged() {
  QVWriteSettings &s = *m_settings;
  const int u = static_cast<int>(s.m_globalUnit);
  const int spread = Spread();
  if (u != 0) {
    UCLength width, area;
    if (!m_width.GetLength(width, 0)) return;
    if (spread) width /= 2;
    if (width == s.m_dstWidth) return;
    if (!m_areaWidth.GetLength(area, 0)) return;
    if (spread) area /= 2;
    const double areaPixels = area.GetAsPixelD(s.m_srcResolution);
    if (areaPixels <= 0) return;
    Recalc(width.GetAsPixelD(s.m_dstResolution) * 100 / areaPixels);
    return;
  }
  int width = 0, area = 0;
  if (!m_width.GetInt(width, 0)) return;
  if (spread) width /= 2;
  // An unchanged count must stop here, or rounding would alter the zoom. An area of 999 px at 33.3
  // % shows 333 px, and working back from 333 would give 33.33 instead.
  if (width == ulDouble2Int(s.m_dstWidth.GetAsPixelD(s.m_srcResolution))) return;
  if (!m_areaWidth.GetInt(area, 0)) return;
  if (spread) area /= 2;
  if (area <= 0) return;
  Recalc(width * 100.0 / area);
}

void CWOutputSizeCtrl::OnHeightChanged() {
  QVWriteSettings &s = *m_settings;
  if (s.m_globalUnit != 0) {
    UCLength height, area;
    // The tests run from left to right, so the height is compared just after it was read
    // successfully, and an unchanged one ends the call.
    if (!m_height.GetLength(height, 0) || height == s.m_dstHeight || !m_areaHeight.GetLength(area, 0)) return;
    const double areaPixels = area.GetAsPixelD(s.m_srcResolution);
    if (areaPixels > 0) Recalc(height.GetAsPixelD(s.m_dstResolution) * 100 / areaPixels);
    return;
  }
  int height = 0, area = 0;
  if (!m_height.GetInt(height, 0) || height == ulDouble2Int(s.m_dstHeight.GetAsPixelD(s.m_srcResolution))) return;
  if (m_areaHeight.GetInt(area, 0) && area > 0) Recalc(height * 100.0 / area);
}

void CWOutputSizeCtrl::OnZoomChanged() {
  // The field shows one decimal, so its text may be coarser than m_zoom. With m_zoom at 62.54 the
  // field reads 62.5; both sides come to 625 and the finer value is kept. Typing 63 gives 630 and
  // recalculates.
  double zoom = 0;
  if (!m_zoomEdit.GetDouble(zoom, 0)) return;
  // A tenth of a percent is the finest step the field shows.
  if (static_cast<int>(m_zoom * 10 + 0.5) != static_cast<int>(zoom * 10)) Recalc(zoom);
}

void CWOutputSizeCtrl::OnSizeBase(int id) {
  QVWriteSettings &s = *m_settings;
  s.m_sizeBase = id == QV_SIZE_SAME ? 0 : id == QV_SIZE_ZOOM_BASE ? 1 : 2;
  SizeBaseState();
  // Fitting to a size keeps the current zoom and resolution as the starting point; the other two
  // bases go back to the source's resolution below.
  if (id == QV_SIZE_FIT) return;
  UCString text;
  text.Format("%.1f", s.m_srcResolution);
  double zoom = 100;
  if (id == QV_SIZE_ZOOM_BASE) {
    zoom = 100;
    m_zoomEdit.GetDouble(zoom, 0);
    // A typed zoom may be out of range: 0.5 becomes 1, and a value above the maximum becomes the
    // maximum.
    zoom = std::clamp(zoom, 1.0, m_zoomMax);
  }
  s.m_zoom = zoom;
  s.m_dstResolution = s.m_srcResolution;
  m_ready = 0;
  // The text has to be in place before Recalc, which reads the resolution from this control and
  // would otherwise bring the old one back. The selection is cleared first because doing so also
  // empties the edit part.
  SendDlgItemMessageA(m_hWnd, QV_SIZE_RESOLUTION, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemTextA(m_hWnd, QV_SIZE_RESOLUTION, text.GetStr());
  m_ready = 1;
  Recalc(zoom);
}

// code: CBN_SELCHANGE, CBN_EDITUPDATE or CBN_KILLFOCUS.
void CWOutputSizeCtrl::OnResolution(int code) {
  QVWriteSettings &s = *m_settings;
  double value = 600;
  if (code == CBN_SELCHANGE) {
    // At CBN_SELCHANGE the edit part still holds the old text, so the value comes from the index.
    // Without a selection it stays 600.
    const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_SIZE_RESOLUTION, CB_GETCURSEL, 0, 0));
    if (at >= 0 && at < 6) value = kResolutions[at];
  } else {
    const double typed = typedResolution(m_hWnd);
    value = std::clamp(typed, 72.0, 2400.0);
    // The text is corrected when the focus leaves and not while typing; otherwise the "3" of "300"
    // would at once turn into 72. Until then the settings work with the limited value.
    if (code == CBN_KILLFOCUS && value != typed) {
      UCString text;
      text.Format("%.1f", value);
      // The old state is put back instead of 1, because the focus can leave while the handlers are
      // off.
      const int32_t ready = m_ready;
      m_ready = 0;
      SetDlgItemTextA(m_hWnd, QV_SIZE_RESOLUTION, text.GetStr());
      m_ready = ready;
      s.m_dstResolution = value;
      s.m_details.m_outputResolution = value;
    }
  }
  if (!m_ready) return;
  s.m_dstResolution = value;
  s.m_details.m_outputResolution = value;
  // With lengths the width stays and the zoom gives way. Two inches over an area of 1000 px is
  // zoom 60 at 300 dpi and 120 at 600 dpi. In pixels the zoom does not depend on the resolution,
  // so nothing is to be done.
  if (s.m_globalUnit != 0) {
    m_ready = 0;
    UCLength width;
    UCLength areaW, areaH;
    if (m_width.GetLength(width, 0) && AreaSize(areaW, areaH)) {
      if (Spread()) width /= 2;
      const double areaPixels = areaW.GetAsPixelD(s.m_srcResolution);
      if (areaPixels > 0) {
        m_zoom = width.GetAsPixelD(value) / areaPixels * 100;
        if (!HasFocus(QV_SIZE_ZOOM)) m_zoomEdit.SetDouble(m_zoom, "%.1f");
        s.m_zoom = m_zoom;
      }
    }
    m_ready = 1;
  }
  PushToCore(1);
}

void CWOutputSizeCtrl::OnUnit() {
  QVWriteSettings &s = *m_settings;
  const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_SIZE_UNIT, CB_GETCURSEL, 0, 0));
  const uint32_t unit = at >= 0 && at < 4 ? static_cast<uint32_t>(kUnits[at]) : 2;
  if (unit == s.m_globalUnit) return;
  const uint32_t previous = s.m_globalUnit;
  s.m_globalUnit = unit;
  m_ready = 0;
  UnitSetup();
  m_ready = 1;
  // In pixels the resolution had no part in the zoom, so leaving them requires working the zoom
  // out again. CBN_EDITUPDATE makes OnResolution read the text without rewriting it.
  if (previous == 0) OnResolution(CBN_EDITUPDATE);
}

// Adapts the sizes to another output area while the zoom stays, except in pixels with base 2. The
// new zoom is kept in m_zoom; the settings receive it later, in ControlsToData, and the view is
// not told from here.
void CWOutputSizeCtrl::OnAreaChanged() {
  if (!m_settings || !m_hWnd) return;
  QVWriteSettings &s = *m_settings;
  UCLength areaW, areaH;
  if (!AreaSize(areaW, areaH)) return;
  m_ready = 0;
  const int u = static_cast<int>(s.m_globalUnit);
  const double spread = Spread() ? 2.0 : 1.0;
  if (u != 0) {
    m_areaWidth.SetLength(UCLength(areaW.GetAs(u) * spread, u, s.m_srcResolution));
    m_areaHeight.SetLength(UCLength(areaH.GetAs(u), u, s.m_srcResolution));
    const double scale = m_zoom / 100 * s.m_srcResolution / s.m_dstResolution;
    const double w = areaW.GetAs(u) * scale, h = areaH.GetAs(u) * scale;
    s.m_dstWidth.Set(w, u, s.m_dstResolution);
    s.m_dstHeight.Set(h, u, s.m_dstResolution);
    ShowOutputSize(w, h);
  } else {
    const int shownW = ulDouble2Int(areaW.GetAsPixelD(s.m_srcResolution) * spread);
    const int shownH = ulDouble2Int(areaH.GetAsPixelD(s.m_srcResolution));
    m_areaWidth.SetInt(shownW);
    m_areaHeight.SetInt(shownH);
    int typed = 0;
    // Here the typed width is kept and the zoom follows: 500 typed for an area now 2000 wide gives
    // zoom 25, and an area height of 3000 then comes out as 750.
    if (s.m_sizeBase == 2 && shownW > 0 && m_width.GetInt(typed, 0)) {
      m_zoom = typed * 100.0 / shownW;
      m_zoomEdit.SetDouble(m_zoom, "%.1f");
    }
    const int w = static_cast<int>(shownW * m_zoom / 100 + 0.5), h = static_cast<int>(shownH * m_zoom / 100 + 0.5);
    m_width.SetInt(w);
    m_height.SetInt(h);
    // shownW covers the whole spread, so the width is divided again to store that of one page.
    s.m_dstWidth.Set(w / spread, 0, s.m_srcResolution);
    s.m_dstHeight.Set(h, 0, s.m_srcResolution);
  }
  m_ready = 1;
}

// Checks and stores what the fields hold; 1 lets the dialog close and 0 keeps it open. A 0 comes
// either with the alert about the limit or silently, after width and height were brought back to
// one zoom.
int CWOutputSizeCtrl::ControlsToData() {
  if (!m_settings) return 1;
  QVWriteSettings &s = *m_settings;
  // A typed width or height can lead Recalc to a zoom above the maximum; it is brought down here,
  // along with the sizes that follow from it.
  if (m_zoom > m_zoomMax) Recalc(m_zoomMax);
  double resolution = 0;
  if (ulwDoubleValueCheck(m_hWnd, QV_SIZE_RESOLUTION, 72, 2400, "%.1f", &resolution)) {
    s.m_dstResolution = resolution;
    s.m_details.m_outputResolution = resolution;
  }
  const int u = static_cast<int>(s.m_globalUnit);
  UCLength areaW, areaH;
  const int hasArea = AreaSize(areaW, areaH);
  if (u != 0) {
    UCLength width, height;
    const int read = m_width.GetLength(width, 0) && m_height.GetLength(height, 0);
    if (read && hasArea) {
      if (Spread()) width /= 2;
      const double aw = areaW.GetAs(u), ah = areaH.GetAs(u);
      // Output pixels per unit of area length, for each direction. The two are equal when one zoom
      // explains both sides; small differences from rounding are let through.
      const double rw = aw > 0 ? width.GetAsPixelD(s.m_dstResolution) / aw : 0;
      const double rh = ah > 0 ? height.GetAsPixelD(s.m_dstResolution) / ah : 0;
      // Width and height that no longer fit one zoom: the larger one decides, and the next OK passes.
      if (std::fabs(rw - rh) > 1) return rw > rh ? OnWidthChanged() : OnHeightChanged(), 0;
      s.m_dstWidth = width;
      s.m_dstHeight = height;
    }
  } else {
    int width = 0, height = 0;
    // The single & makes both reads happen, so the height is filled in even when the width cannot
    // be read.
    const int read = m_width.GetInt(width, 0) & m_height.GetInt(height, 0);
    if (Spread()) width /= 2;
    if (hasArea) {
      const double aw = areaW.GetAsPixelD(s.m_srcResolution), ah = areaH.GetAsPixelD(s.m_srcResolution);
      // In pixels the ratio is a plain factor: 3000 over 1000 is 3, 1000 over 1000 is 1, and the
      // difference of 2 is above 1, so the width decides.
      const double rw = aw > 0 ? width / aw : 0, rh = ah > 0 ? height / ah : 0;
      if (read && std::fabs(rw - rh) > 1) return rw > rh ? OnWidthChanged() : OnHeightChanged(), 0;
    }
    // A pixel field that cannot be read gets the same alert as a size that is too large.
    if (!read) return tooLarge(GetParent(m_hWnd)), 0;
    s.m_dstWidth.Set(width, 0, s.m_dstResolution);
    s.m_dstHeight.Set(height, 0, s.m_dstResolution);
  }
  // Needed for lengths as well, because the field's limit says nothing about pixels: 100 cm at
  // 2400 dpi is over 94000 px.
  if (s.m_dstWidth.GetAsPixelD(s.m_dstResolution) > kPixelLimit ||
      s.m_dstHeight.GetAsPixelD(s.m_dstResolution) > kPixelLimit)
    return tooLarge(GetParent(m_hWnd)), 0;
  // Stored with one decimal, as the field shows it: 33.333 becomes 333 and then 33.3.
  s.m_zoom = ulDouble2Int(m_zoom * 10) / 10.0;
  return 1;
}

BOOL CWOutputSizeCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  // The handlers use the settings without testing them, so commands are not handled here before
  // SetData has supplied some.
  if (msg == WM_COMMAND && m_settings) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Handled before the m_ready test because OnResolution makes that test itself, after it has
    // corrected an out-of-range text on losing the focus.
    if (id == QV_SIZE_RESOLUTION && (code == CBN_SELCHANGE || code == CBN_EDITUPDATE || code == CBN_KILLFOCUS))
      return OnResolution(code), MessageHandled(result);
    // Writing a field from code raises the same EN_CHANGE as typing; this test keeps such messages
    // from starting another calculation.
    if (m_ready) {
      if (id == QV_SIZE_WIDTH && code == EN_CHANGE) return OnWidthChanged(), MessageHandled(result);
      if (id == QV_SIZE_HEIGHT && code == EN_CHANGE) return OnHeightChanged(), MessageHandled(result);
      if (id == QV_SIZE_ZOOM && code == EN_CHANGE) return OnZoomChanged(), MessageHandled(result);
      if ((id == QV_SIZE_SAME || id == QV_SIZE_ZOOM_BASE || id == QV_SIZE_FIT) && code == BN_CLICKED)
        return OnSizeBase(id), MessageHandled(result);
      if (id == QV_SIZE_UNIT && code == CBN_SELCHANGE) return OnUnit(), MessageHandled(result);
    }
  }
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
