/*
 * Runs the property palette's dialogs for the page's grid and for its crop marks, and the
 * show-other-layers switch both use. UpdateControls copies the page's state into the controls;
 * ProcessWindowMessage turns an edit into a complete settings record and hands it to the owning
 * view, which puts it on the page. Writing to an edit control can raise the same EN_CHANGE as
 * typing, so m_updating is raised while the code fills the controls, and the edit handlers check
 * it. CanLeave has the last word on whether the typed values let the dialog be left.
 */
#include "app/dialogs/propertygriddlg.h"

#include "app/dialogs/controlresize.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/pagetemplatectrl.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/restorevalue.h"
#include "app/shell/baseapp.h"
#include "common/length/uclength.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"

namespace {

// Unit codes for UCLength: a length made as 2.5 with kCm reads back as 25 with kMm.
constexpr int kCm = 1, kMm = 2;

constexpr int kOrigins[] = {CWPropertyGridDlg::kOrigin00, CWPropertyGridDlg::kOriginW0, CWPropertyGridDlg::kOrigin0H,
                            CWPropertyGridDlg::kOriginWH, CWPropertyGridDlg::kOriginCentre};

// Gives null when the layer or its page document is missing, so callers need only one test for the
// whole chain.
const QVPageInfo *pageInfoOf(const QVLayer *layer) {
  QVPageDocument *page = layer ? layer->GetPageDocument() : nullptr;
  return page ? page->GetPageInfo() : nullptr;
}

}  // namespace

// The choice is stored in the palette as well as applied to the image, because both UpdateControls
// methods read the check box's state back from the palette.
void SetShowOthersFromCheck(CPropertyView *view, HWND dialog, QVLayer *edited) {
  CPropertyPalette *palette = view ? view->GetPalette() : nullptr;
  if (!palette) return;
  const int on = DlgItemChecked(dialog, CWPropertyGridDlg::kShowOthers);
  palette->SetShowImage(on);
  palette->GetImage().SetOthersVisible(GetPropertyTarget().window, edited, on, 1);
}

// ---- the grid

CWPropertyGridDlg::CWPropertyGridDlg(CPropertyGridView *view) : CPropertySnapshotDlg(view) {}

CPropertyGridView *CWPropertyGridDlg::GridView() const { return static_cast<CPropertyGridView *>(GetOwner()); }

// The cast yields null when the view's layer is not a grid, so callers have to test the result as
// well as the view.
QVGridLayer *CWPropertyGridDlg::Grid() const {
  CPropertyGridView *v = GridView();
  return v ? dynamic_cast<QVGridLayer *>(v->GetLayer()) : nullptr;
}

void CWPropertyGridDlg::AttachControls() {
  m_interval.Attach(GetDlgItem(m_hWnd, kInterval));
  m_divisions.Attach(GetDlgItem(m_hWnd, kDivisions));
  m_intervalButton.Attach(GetDlgItem(m_hWnd, kIntervalButton));
  m_divisionsButton.Attach(GetDlgItem(m_hWnd, kDivisionsButton));
}

// Returns with m_updating still raised by its own code; UpdateControls is what lowers it. Until
// then ApplyInterval and ApplyDivisions return early, so the ranges and defaults set here cannot
// overwrite the grid.
int CWPropertyGridDlg::DataToControls() {
  // Quiet until the view first fills the controls.
  m_updating = 1;
  // The bounds are 5 cm and 0.5 cm, so a typed 0.3 is not taken.
  m_interval.Init(kCm, UCLength(5, kCm), UCLength(0.5, kCm), UCLength(1, kCm), &m_intervalSlider, 600, 0);
  m_intervalSlider.m_pageStep = 10;
  m_intervalButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_intervalButton.SetPopup(&m_intervalSlider);
  // The edit and its slider are given the same range, 1 to 10 starting at 4, and must be changed
  // together because the slider is attached to the edit.
  m_divisions.SetNumberRange(0, 10, 1, 4, 0, "%d");
  m_divisionsSlider.SetRange(10, 1, 4);
  m_divisionsSlider.AttachEdit(&m_divisions, 0);
  m_divisionsButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_divisionsButton.SetPopup(&m_divisionsSlider);
  return CPropertySnapshotDlg::DataToControls();
}

// Compares in millimetres and for exact equality, so an origin counts as a preset only when both
// coordinates match. On a 210 by 297 page, (105, 148.5) gives kOriginCentre, (210, 0) gives
// kOriginW0 and (70, 0) gives 0. The order of the table decides only when presets coincide, as the
// corners 00 and W0 do at zero width.
int CWPropertyGridDlg::PresetOf(const QVGridLayer::_GRIDINFO &info, double w, double h) {
  const double x = info.originX.GetAs(kMm), y = info.originY.GetAs(kMm);
  const struct {
    double x, y;
    int id;
  } presets[] = {{w / 2, h / 2, kOriginCentre}, {0, 0, kOrigin00}, {w, 0, kOriginW0}, {0, h, kOrigin0H}, {w, h, kOriginWH}};
  for (const auto &p : presets)
    if (x == p.x && y == p.y) return p.id;
  return 0;
}

void CWPropertyGridDlg::EnableOrigins(int on) {
  for (int id : kOrigins) EnableDlgItem(m_hWnd, id, on);
}

void CWPropertyGridDlg::UpdateControls() {
  QVGridLayer *grid = Grid();
  const QVPageInfo *page = pageInfoOf(grid);
  m_updating = 1;
  if (m_hWnd && grid && page) {
    QVGridLayer::_GRIDINFO info;
    grid->GetGridInfo(info);
    m_interval.SetLength(info.spacing);
    m_interval.SetUnit(page->GetUnit());
    m_interval.SetResolution(page->GetBaseResolution());
    m_divisions.SetInt(info.divisions);
    const int preset = PresetOf(info, page->GetWidth().GetAs(kMm), page->GetHeight().GetAs(kMm));
    // Every radio is written, so a preset of 0 also clears the one checked before.
    for (int id : kOrigins) CheckDlgItem(m_hWnd, id, id == preset);
    CheckDlgItem(m_hWnd, kPreset, preset != 0);
    EnableOrigins(preset != 0);
    if (CPropertyPalette *palette = GridView()->GetPalette()) CheckDlgItem(m_hWnd, kShowOthers, palette->GetShowImage());
  }
  // Stands outside the condition so that the flag raised by DataToControls is lowered even when
  // there is no grid or page.
  m_updating = 0;
}

// A value out of range is corrected and applied, but leaving is still refused once so that the
// user sees the correction. With 11 divisions the edit becomes 10, the grid takes 10 and the
// result is 0; a second Enter finds 10 valid and gets 1.
int CWPropertyGridDlg::CanLeave() {
  if (!m_hWnd) return 1;
  UCLength interval;
  int divisions = 0;
  // Both fields are read before either result is used, so one call corrects both.
  const int intervalValid = m_interval.GetLength(interval, 1);
  const int divisionsValid = m_divisions.GetInt(divisions, 1);
  // The corrected values now shown are what the grid takes, as if typed.
  if (!intervalValid) ApplyInterval();
  if (!divisionsValid) ApplyDivisions();
  return intervalValid && divisionsValid;
}

void CWPropertyGridDlg::ApplyInterval() {
  QVGridLayer *grid = Grid();
  UCLength interval;
  // The 0 asks for the value without correcting it, in contrast to the 1 in CanLeave; a half-typed
  // number is simply not applied.
  if (m_updating || !grid || !m_interval.GetLength(interval, 0)) return;
  QVGridLayer::_GRIDINFO info;
  grid->GetGridInfo(info);
  info.spacing = interval;
  Apply(info);
}

void CWPropertyGridDlg::ApplyDivisions() {
  QVGridLayer *grid = Grid();
  int divisions = 0;
  if (m_updating || !grid || !m_divisions.GetInt(divisions, 0)) return;
  QVGridLayer::_GRIDINFO info;
  // The current record is fetched first so that only the divisions change and the spacing and
  // origin are kept.
  grid->GetGridInfo(info);
  info.divisions = divisions;
  Apply(info);
}

void CWPropertyGridDlg::Apply(const QVGridLayer::_GRIDINFO &info) {
  if (CPropertyGridView *v = GridView()) v->SetGridSettings(info, 1);
}

// Starts from (0, 0) and moves only the coordinates the id names, so kOrigin00 needs no branch. On
// a 210 by 297 page kOriginWH gives (210, 297) and kOrigin0H gives (0, 297).
void CWPropertyGridDlg::OnOrigin(int id) {
  QVGridLayer *grid = Grid();
  const QVPageInfo *page = pageInfoOf(grid);
  if (!grid || !page) return;
  const double w = page->GetWidth().GetAs(kMm), h = page->GetHeight().GetAs(kMm), res = page->GetBaseResolution();
  double x = 0, y = 0;
  if (id == kOriginW0 || id == kOriginWH) x = w;
  if (id == kOrigin0H || id == kOriginWH) y = h;
  if (id == kOriginCentre) x = w / 2, y = h / 2;
  QVGridLayer::_GRIDINFO info;
  grid->GetGridInfo(info);
  info.originX = UCLength(x, kMm, res);
  info.originY = UCLength(y, kMm, res);
  Apply(info);
}

BOOL CWPropertyGridDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  if (map != 0) return FALSE;
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kInterval && code == EN_CHANGE) {
    ApplyInterval();
    return MessageHandled(result);
  }
  if (id == kDivisions && code == EN_CHANGE) {
    ApplyDivisions();
    return MessageHandled(result);
  }
  if (code != BN_CLICKED) return FALSE;
  // Relies on the origin ids being consecutive, from 1220 for kOrigin00 to 1224 for kOriginCentre.
  if (id >= kOrigin00 && id <= kOriginCentre) {
    OnOrigin(id);
    return MessageHandled(result);
  }
  if (id == kPreset) {
    // Only switches the radios; the grid's origin stays as it is until a radio is clicked.
    EnableOrigins(DlgItemChecked(m_hWnd, kPreset));
    return MessageHandled(result);
  }
  if (id == kShowOthers) {
    SetShowOthersFromCheck(GridView(), m_hWnd, Grid());
    return MessageHandled(result);
  }
  return FALSE;
}

// ---- the crop marks

CWPropertyTombowDlg::CWPropertyTombowDlg(CPropertyTombowView *view) : CPropertySnapshotDlg(view) {}

CPropertyTombowView *CWPropertyTombowDlg::TombowView() const { return static_cast<CPropertyTombowView *>(GetOwner()); }

QVPageInfo *CWPropertyTombowDlg::PageInfo() const {
  CPropertyTombowView *v = TombowView();
  QVPageDocument *page = v && v->GetLayer() ? v->GetLayer()->GetPageDocument() : nullptr;
  return page ? page->GetPageInfo() : nullptr;
}

void CWPropertyTombowDlg::AttachControls() {
  m_ditch.Attach(GetDlgItem(m_hWnd, kDitch));
  m_ditchButton.Attach(GetDlgItem(m_hWnd, kDitchButton));
}

// Sets the page input pane where the template's placeholder lies. The placeholder is measured,
// hidden, and the pane centred on it: a place 300 wide starting at 10 and a pane 260 wide give x =
// 10 + (300 - 260) / 2 = 30.
int CWPropertyTombowDlg::DataToControls() {
  m_updating = 1;
  HWND place = GetDlgItem(m_hWnd, kPanePlace);
  const RECT spot = ucwChildRect(m_hWnd, place);
  if (place) ::ShowWindow(place, SW_HIDE);
  m_pane.m_options &= ~(CWPageInputCtrl::OPT_ALTERNATIVE | CWPageInputCtrl::OPT_SIZE | CWPageInputCtrl::OPT_RESOLUTION);
  // The IsValid test keeps a repeated call from creating the pane twice.
  if (!m_pane.IsValid() && m_pane.Create(GetApp(), m_hWnd)) {
    RECT pane{};
    ::GetWindowRect(m_pane, &pane);
    const int w = pane.right - pane.left, h = pane.bottom - pane.top;
    const int x = spot.left + ((spot.right - spot.left) - w) / 2, y = spot.top + ((spot.bottom - spot.top) - h) / 2;
    ::SetWindowPos(m_pane, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_pane.IsValid()) ::ShowWindow(m_pane, SW_SHOWNA);
  m_updating = 0;
  return CPropertySnapshotDlg::DataToControls();
}

void CWPropertyTombowDlg::ShowMergeControls(int show, int enable) {
  for (int id : {int(kMerge), int(kDitch), int(kDitchLabel), int(kDitchButton)}) {
    // The merge box depends on show alone, because it is the switch that enables the others; with
    // show 1 and enable 0 the ditch controls are visible but disabled.
    EnableDlgItem(m_hWnd, id, id == kMerge ? show : show && enable);
    ShowDlgItem(m_hWnd, id, show);
  }
}

void CWPropertyTombowDlg::UpdateControls() {
  const QVPageInfo *info = PageInfo();
  if (!m_hWnd || !info) return;
  CRestoreValue<int32_t> quiet(m_updating, 1);
  // The pane edits its own copy of the page info, which ApplyMerge later takes as its starting
  // point.
  m_pane.m_pageInfo = *info;
  m_pane.Refresh();
  // Structure 0 is the spread, the one case that offers merging.
  if (info->GetStructure() != 0) {
    ShowMergeControls(0, 0);
  } else {
    const int merge = info->IsTombowMerge();
    CheckDlgItem(m_hWnd, kMerge, merge);
    ShowMergeControls(1, merge);
    const double res = info->GetBaseResolution();
    const int unit = info->GetUnit();
    // Set up anew on each refresh because the unit and resolution come from the page. The ditch
    // runs from -10 to 10 mm, so negative values are allowed.
    m_ditch.Init(unit, UCLength(10, kMm, res), UCLength(-10, kMm, res), UCLength(0, kMm, res), &m_ditchSlider, res, 0);
    m_ditchSlider.m_pageStep = 10;
    m_ditchButton.SetStyle(UCWFB_POPUPSLIDER, 0);
    m_ditchButton.SetPopup(&m_ditchSlider);
    // The edit shows the unit's short name after the value.
    m_ditch.SetLength(info->GetTombowMerge());
  }
  if (CPropertyPalette *palette = TombowView()->GetPalette()) CheckDlgItem(m_hWnd, kShowOthers, palette->GetShowImage());
}

int CWPropertyTombowDlg::CanLeave() { return m_pane.IsValid() ? m_pane.Validate(ucwGetMainWnd()) : 1; }

void CWPropertyTombowDlg::ApplyMerge(int enableControls) {
  CPropertyTombowView *v = TombowView();
  if (!v) return;
  QVPageInfo edited = m_pane.m_pageInfo;
  const int merge = DlgItemChecked(m_hWnd, kMerge);
  UCLength ditch;
  m_ditch.GetLength(ditch, 0);
  edited.SetTombowMerge(merge, ditch);
  if (enableControls)
    for (int id : {int(kDitch), int(kDitchLabel), int(kDitchButton)}) EnableDlgItem(m_hWnd, id, merge);
  v->SetCropMarks(edited, 1);
}

BOOL CWPropertyTombowDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  if (map != 0) return FALSE;
  CPropertyTombowView *v = TombowView();
  // The sender's window is compared too, so only this dialog's own pane is answered. The message
  // is consumed even when nothing is applied.
  if (msg == QVWM_PANECHANGED && reinterpret_cast<HWND>(lParam) == static_cast<HWND>(m_pane)) {
    if (wParam == 1 && !m_updating && v) v->SetCropMarks(m_pane.m_pageInfo, 1);
    return MessageHandled(result);
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kMerge && code == BN_CLICKED) {
      ApplyMerge(1);
      return MessageHandled(result);
    }
    if (id == kDitch && code == EN_CHANGE) {
      // The test is made here because ApplyMerge does not look at m_updating itself.
      if (!m_updating) ApplyMerge(0);
      return MessageHandled(result);
    }
    if (id == kShowOthers && code == BN_CLICKED) {
      SetShowOthersFromCheck(v, m_hWnd, v ? v->GetLayer() : nullptr);
      return MessageHandled(result);
    }
  }
  return ReflectToFlatButtons(hwnd, msg, wParam, lParam, result) ? TRUE : FALSE;
}
