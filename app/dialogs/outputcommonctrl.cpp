/*
 * Lets the user choose the colour mode and page area of an output, working directly on details
 * owned by the caller. SetData hands over the details and the view, which are shared with the
 * nested layer pane; DataToControls then builds the lists from them. A change is stored in the
 * details first, then reported to the parent window, and last copied into the core settings so
 * that the view redraws. The area list varies in length, so a parallel array of codes translates
 * list positions into stored values.
 */
#include "app/dialogs/outputcommonctrl.h"

#include "app/canvas/printcontrol.h"
#include "app/dialogs/dialogitems.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "platform/res/qvres.h"

namespace {

// The order fixes the meaning of a position: entry 0 is the automatic setting, entries 1 to 3 are
// colour modes 0 to 2.
constexpr int kColorTexts[] = {10330, 10331, 10332, 10333};
// These are the values stored in the details, not list positions. The full list runs whole, bleed,
// crop, selection, which is 2, 1, 0, 3.
constexpr uint32_t kAreaWhole = 2, kAreaBleed = 1, kAreaCrop = 0, kAreaSelection = 3;

UCString paneText(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return s;
}

}  // namespace

CWOutputCommonCtrl::CWOutputCommonCtrl(int32_t form) : m_layers(form), m_form(form) { SetModule(qvResGetModule()); }

void CWOutputCommonCtrl::SetData(QVOutputDetails *details, CPageView *view) {
  m_details = details;
  m_view = view;
  m_layers.SetData(details, view);
}

// The layer pane is a child of this window, so it is taken down first, while its parent still
// exists.
void CWOutputCommonCtrl::Destroy() {
  m_layers.Destroy();
  UCWDialogImplT<UCWindow>::Destroy();
}

// Each call adds one text and one code, so that list position i and m_areaCodes[i] describe the
// same area. Whoever clears the list must clear the codes too. The list has to append new entries
// at its end for this to hold.
void CWOutputCommonCtrl::AddArea(uint32_t code) {
  int text = 10340;
  if (code == kAreaWhole && m_view && m_view->IsTargetLayer()) text = 10341;
  if (code == kAreaBleed) text = 10342;
  if (code == kAreaCrop) text = 10343;
  if (code == kAreaSelection) text = 10344;
  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paneText(text).GetStr()));
  m_areaCodes.Add(code);
}

int CWOutputCommonCtrl::DataToControls() {
  PlacePaneOn(m_hWnd, m_layers, QV_OUTPUT_LAYER_PLACE);
  HWND colors = FindDlgItem(QV_OUTPUT_COLOR_LIST);
  SendMessageA(colors, CB_RESETCONTENT, 0, 0);
  for (int id : kColorTexts) SendMessageA(colors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paneText(id).GetStr()));
  // Without details only the layer pane and the colour texts are set up; the area list is not
  // filled.
  if (!m_details) return 1;
  QVOutputDetails &d = *m_details;
  // The automatic setting wins over the mode, and a mode other than 0 or 1 opens on the last
  // entry. Automatic off with mode 1 gives entry 2.
  const int entry = d.m_autoColorSetting == 1 ? 0 : d.m_colorMode == 0 ? 1 : d.m_colorMode == 1 ? 2 : 3;
  SendMessageA(colors, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  EnableDlgItem(m_hWnd, QV_OUTPUT_COLOR_DETAILS, entry == 0 || entry == 3);

  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_RESETCONTENT, 0, 0);
  m_areaCodes.SetSize(0);
  AddArea(kAreaWhole);
  // An area that cannot be offered is replaced in the details as well. If m_area is 1 and there
  // are no crop marks, it becomes 2, so the details do not keep an area the list lacks.
  if (CropMarksAvailable()) {
    AddArea(kAreaBleed);
    AddArea(kAreaCrop);
  } else if (d.m_area == kAreaCrop || d.m_area == kAreaBleed) {
    d.m_area = kAreaWhole;
  }
  if (m_selectionAvailable == 1)
    AddArea(kAreaSelection);
  else if (d.m_area == kAreaSelection)
    d.m_area = kAreaWhole;
  int selected = 0;
  for (int i = 0; i < m_areaCodes.GetSize(); ++i)
    if (m_areaCodes[i] == d.m_area) selected = i;
  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  return 1;
}

// Reverses the mapping used for filling: entry 2 stores automatic off and mode 1, entry 0 stores
// automatic on with mode 2. With nothing selected the list reports -1, which leaves the colour
// fields alone but sets the area to whole.
void CWOutputCommonCtrl::StoreChoices() {
  if (!m_details) return;
  QVOutputDetails &d = *m_details;
  const int color = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_COLOR_LIST, CB_GETCURSEL, 0, 0));
  if (color == 0) {
    d.m_autoColorSetting = 1;
    d.m_colorMode = 2;
  } else if (color >= 1 && color <= 3) {
    d.m_autoColorSetting = 0;
    d.m_colorMode = static_cast<uint32_t>(color - 1);
  }
  const int area = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_GETCURSEL, 0, 0));
  d.m_area = area >= 0 && area < m_areaCodes.GetSize() ? m_areaCodes[area] : kAreaWhole;
}

void CWOutputCommonCtrl::PushToCore() {
  if (!m_view || !m_details) return;
  // The print preview shows the print settings; otherwise the export's are shown.
  QVMain *main = QVMain::GetMain();
  if (main && (m_view->GetOutputPreviewMode() & 1) && main->m_printSettings)
    main->m_printSettings->m_details = *m_details;
  else if (main && main->m_writeSettings)
    main->m_writeSettings->m_details = *m_details;
  // The redraw comes after the copy, so that the view paints with the new details.
  m_view->Update(0x30000, nullptr);
}

void CWOutputCommonCtrl::OnAreaChanged() {
  StoreChoices();
  // SendMessage returns only when the parent has finished. The parent therefore finds the new area
  // already stored, and changes it makes to the details are included in the layout and the push
  // below.
  if (HWND parent = GetParent(m_hWnd)) SendMessageA(parent, QV_OUTPUT_PANE_CHANGED, 1, reinterpret_cast<LPARAM>(m_hWnd));
  if (m_view)
    if (auto *control = static_cast<CPrintControl *>(m_view->GetControlLayer(PAGEVIEW_CONTROL_PRINT)))
      control->Relayout(m_view);
  PushToCore();
}

void CWOutputCommonCtrl::OnColorChanged() {
  const int color = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_COLOR_LIST, CB_GETCURSEL, 0, 0));
  EnableDlgItem(m_hWnd, QV_OUTPUT_COLOR_DETAILS, color == 0 || color == 3);
  StoreChoices();
  if (HWND parent = GetParent(m_hWnd)) SendMessageA(parent, QV_OUTPUT_PANE_CHANGED, 2, reinterpret_cast<LPARAM>(m_hWnd));
  PushToCore();
}

// Rebuilds the list from the four flags, keeping the selected area by its code, since its position
// may move: bleed at position 1 goes to 0 when the whole page is dropped. If the area is gone, the
// first entry is selected. With no flags set the old entries stay and the list is only greyed. The
// details are not written here.
void CWOutputCommonCtrl::RebuildAreaList(int32_t crop, int32_t bleed, int32_t page, int32_t selection) {
  if (!crop && !bleed && !page && !selection) return EnableAreaList(0);
  EnableAreaList(1);
  const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_GETCURSEL, 0, 0));
  const uint32_t kept = at >= 0 && at < m_areaCodes.GetSize() ? m_areaCodes[at] : kAreaWhole;
  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_RESETCONTENT, 0, 0);
  m_areaCodes.SetSize(0);
  if (page) AddArea(kAreaWhole);
  if (bleed) AddArea(kAreaBleed);
  if (crop) AddArea(kAreaCrop);
  if (selection) AddArea(kAreaSelection);
  int selected = 0;
  for (int i = 0; i < m_areaCodes.GetSize(); ++i)
    if (m_areaCodes[i] == kept) selected = i;
  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Turns an area code into a position in the list as DataToControls builds it. With crop marks and
// a selection there are four entries, so code 3 selects 3; areas not on offer select the whole
// page. Codes outside 0 to 3 change nothing. Setting the selection this way raises no
// CBN_SELCHANGE, so nothing is stored or pushed.
void CWOutputCommonCtrl::SelectAreaEntry(int32_t code) {
  int entry = -1;
  const int crop = CropMarksAvailable();
  if (code == 0) entry = crop ? 2 : 0;
  if (code == 1) entry = crop ? 1 : 0;
  if (code == 2) entry = 0;
  if (code == 3) entry = m_selectionAvailable == 1 ? m_areaCodes.GetSize() - 1 : 0;
  if (entry >= 0) SendDlgItemMessageA(m_hWnd, QV_OUTPUT_AREA_LIST, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

void CWOutputCommonCtrl::EnableAreaList(int32_t on) { EnableDlgItem(m_hWnd, QV_OUTPUT_AREA_LIST, on); }

int CWOutputCommonCtrl::ControlsToData() {
  StoreChoices();
  if (!m_details) return 1;
  QVOutputDetails &d = *m_details;
  // These fields get fixed values whatever the details held before.
  d.m_revisionBlack = 0;
  d.m_revisionBlackValue = 0.0;
  d.m_revisionWhite = 0;
  d.m_revisionWhiteValue = 0.0;
  d.m_toneViewType = 0;
  d.m_toneLineType = 1;
  d.m_outputResolution = 600.0;
  return 1;
}

BOOL CWOutputCommonCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == QV_OUTPUT_AREA_LIST && code == CBN_SELCHANGE) return OnAreaChanged(), MessageHandled(result);
    if (id == QV_OUTPUT_COLOR_LIST && code == CBN_SELCHANGE) return OnColorChanged(), MessageHandled(result);
    // The colour dialog copies the details as it is constructed, so the button does nothing while
    // there are none.
    if (id == QV_OUTPUT_COLOR_DETAILS && code == BN_CLICKED && m_details) {
      CWOutputColorDetailsDlg colors(m_details, m_view, m_form);
      // Owned by the whole dialog, so that its OK cannot end it while the colours are open.
      colors.DoModal(GetAncestor(m_hWnd, GA_ROOT));
      return MessageHandled(result);
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
