/*
 * Edits which page parts an output includes and in which colour each is drawn, driven by tables
 * that tie control ids to fields of the output details. Both the layer pane and the colour dialog
 * change the caller's details at each click and copy them into the core's print or export
 * settings, so the preview follows at once. The colour dialog keeps a copy from its opening and
 * puts it back on cancel. A helper seats a child pane where a placeholder control stands.
 */
#include "app/dialogs/outputdetailsdlg.h"

#include <initializer_list>

#include "app/dialogs/dialogitems.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "platform/res/qvres.h"

namespace {

struct LayerChoice {
  int id;
  int32_t QVOutputDetails::*value;
};

// Filling, storing and click detection all walk this table, so a new check box needs only a row
// here, plus one in the paper list if it depends on the paper.
constexpr LayerChoice kLayerChoices[] = {
    {QV_DETAILS_DRAFT, &QVOutputDetails::m_draft},
    {QV_DETAILS_FINISH, &QVOutputDetails::m_finish},
    {QV_DETAILS_TEMPLATE, &QVOutputDetails::m_template},
    {QV_DETAILS_TONE, &QVOutputDetails::m_tone},
    {QV_DETAILS_TEXT, &QVOutputDetails::m_text},
    {QV_DETAILS_PAPER, &QVOutputDetails::m_paper},
    {QV_DETAILS_TOMBOW, &QVOutputDetails::m_tombow},
    {QV_DETAILS_EDGE, &QVOutputDetails::m_edge},
    {QV_DETAILS_GRID, &QVOutputDetails::m_grid},
    {QV_DETAILS_PAGE_NUMBER, &QVOutputDetails::m_pageNumber},
    {QV_DETAILS_STORY_NAME, &QVOutputDetails::m_storyName},
    {QV_DETAILS_NOMBRE, &QVOutputDetails::m_nombre},
};

constexpr int kPaperItems[] = {QV_DETAILS_TOMBOW,      QV_DETAILS_EDGE,       QV_DETAILS_GRID,
                               QV_DETAILS_PAGE_NUMBER, QV_DETAILS_STORY_NAME, QV_DETAILS_NOMBRE};

// A colour value's radio group: the buttons with the values they stand for, and the button any value
// outside them opens on.
struct ColorChoice {
  uint32_t QVOutputDetails::*value;
  struct {
    int id;
    uint32_t stands;
  } buttons[3];
  // Groups of two leave the third button zeroed, so loops must stop at count and not at the size
  // of the array.
  int count;
  int otherwise;
};

// A value without a button is replaced once the choices are applied. m_otherColor has buttons for
// 0 and 2 only: a stored 1 opens on 1120, and applying then stores 2.
constexpr ColorChoice kColorChoices[] = {
    {&QVOutputDetails::m_draftColor, {{1103, 0}, {1104, 1}}, 2, 1104},
    {&QVOutputDetails::m_textColor, {{1113, 0}, {1117, 1}, {1118, 2}}, 3, 1118},
    {&QVOutputDetails::m_otherColor, {{1119, 0}, {1120, 2}}, 2, 1120},
    {&QVOutputDetails::m_tombowColor, {{1107, 0}, {1108, 1}, {1114, 2}}, 3, 1114},
    {&QVOutputDetails::m_gridColor, {{1109, 0}, {1110, 1}, {1115, 2}}, 3, 1115},
    {&QVOutputDetails::m_pageNumberColor, {{1125, 0}, {1112, 1}}, 2, 1125},
    {&QVOutputDetails::m_storyNameColor, {{1126, 0}, {1111, 1}}, 2, 1126},
    {&QVOutputDetails::m_nombreColor, {{1129, 0}, {1127, 1}}, 2, 1129},
};

int isColorButton(int id) {
  for (const ColorChoice &c : kColorChoices)
    for (int i = 0; i < c.count; ++i)
      if (c.buttons[i].id == id) return 1;
  // The CMYK box belongs to no radio group but must apply at once like the colour buttons.
  return id == QV_DETAILS_CMYK;
}

// Form 1 goes to the print settings, any other form to the export settings. When the core or the
// settings object is absent, nothing is copied.
void detailsIntoCore(const QVOutputDetails &details, int32_t form) {
  QVMain *main = QVMain::GetMain();
  if (!main) return;
  if (form == 1 && main->m_printSettings) main->m_printSettings->m_details = details;
  if (form != 1 && main->m_writeSettings) main->m_writeSettings->m_details = details;
}

}  // namespace

// Without a view nothing happens at all: the core is not written either.
void PushOutputDetails(const QVOutputDetails &details, CPageView *view, int32_t form) {
  if (!view) return;
  detailsIntoCore(details, form);
  view->Update(0x30000, nullptr);
}

int PlacePaneOn(HWND dialog, UCWDialogImplT<UCWindow> &pane, int placeholder) {
  HWND holder = ucwFindDlgItem(dialog, placeholder);
  if (!holder || !pane.Create(dialog)) return 0;
  // The placeholder's rectangle comes in screen coordinates, while a child window is placed in its
  // parent's client coordinates, hence the mapping. Inserting the pane right behind the
  // placeholder gives it that place in the tab order. It is moved without drawing and shown only
  // after the placeholder is hidden.
  RECT place;
  ::GetWindowRect(holder, &place);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
  ::SetWindowPos(pane, holder, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_NOREDRAW);
  ::ShowWindow(holder, SW_HIDE);
  ::ShowWindow(pane, SW_SHOW);
  return 1;
}

// ---- layer pane -------------------------------------------------------------------------------------------

CWOutputLayerDetailsDlg::CWOutputLayerDetailsDlg(int32_t form) : m_form(form) { SetModule(qvResGetModule()); }

void CWOutputLayerDetailsDlg::SetData(QVOutputDetails *details, CPageView *view) {
  m_details = details;
  if (details) m_copy = *details;
  m_view = view;
}

// Reads the box and not the details, so it also works with no details set. It only greys the
// dependent boxes and leaves their checks as they are.
void CWOutputLayerDetailsDlg::PaperRule() {
  const int paper = DlgItemChecked(m_hWnd, QV_DETAILS_PAPER);
  for (int id : kPaperItems) EnableDlgItem(m_hWnd, id, paper);
}

int CWOutputLayerDetailsDlg::DataToControls() {
  // These two ids are the draft colour buttons in the colour table; this pane keeps them hidden.
  for (int id : {1103, 1104}) ShowDlgItem(m_hWnd, id, 0);
  if (m_details)
    for (const LayerChoice &c : kLayerChoices) CheckDlgItem(m_hWnd, c.id, (*m_details).*c.value);
  // Must follow the loop above, because the rule depends on the paper box already showing its
  // stored value.
  PaperRule();
  return 1;
}

void CWOutputLayerDetailsDlg::OnClick() {
  if (m_details) {
    // One click stores all the boxes, greyed ones included. With the paper switched off, a checked
    // m_tombow therefore stays 1 and is still checked when the paper comes back.
    for (const LayerChoice &c : kLayerChoices) (*m_details).*c.value = DlgItemChecked(m_hWnd, c.id);
    // The layer choices replace any subset or attribute choice of the layers.
    m_details->m_useSubset = 0;
    m_details->m_useLumoraAttribute = 0;
  }
  PaperRule();
  if (m_details) PushOutputDetails(*m_details, m_view, m_form);
}

BOOL CWOutputLayerDetailsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    for (const LayerChoice &c : kLayerChoices)
      if (c.id == LOWORD(wParam)) return OnClick(), MessageHandled(result);
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- colour details ---------------------------------------------------------------------------------------

CWOutputColorDetailsDlg::CWOutputColorDetailsDlg(QVOutputDetails *details, CPageView *view, int32_t form)
    : m_details(details), m_copy(*details), m_view(view), m_form(form) {
  // The details were already dereferenced to make m_copy, so the caller must pass a non-null
  // pointer. It must also outlive the dialog, which writes through it.
  SetModule(qvResGetModule());
}

int CWOutputColorDetailsDlg::DataToControls() {
  for (const ColorChoice &c : kColorChoices) {
    const uint32_t value = (*m_details).*c.value;
    // Starts from the fallback button, which stays chosen unless one of the group's buttons stands
    // for the stored value.
    int checked = c.otherwise;
    for (int i = 0; i < c.count; ++i)
      if (c.buttons[i].stands == value) checked = c.buttons[i].id;
    for (int i = 0; i < c.count; ++i) CheckDlgItem(m_hWnd, c.buttons[i].id, c.buttons[i].id == checked);
  }
  ShowDlgItem(m_hWnd, QV_DETAILS_CMYK, m_form == 1);
  if (m_form == 1) CheckDlgItem(m_hWnd, QV_DETAILS_CMYK, m_details->m_tiffCmykOutput == 1);
  return 1;
}

// Runs on each click and again when the dialog's data is collected. A group with no button checked
// keeps its old value. The CMYK flag is touched for print only, as the box is hidden in the other
// form.
void CWOutputColorDetailsDlg::Apply() {
  for (const ColorChoice &c : kColorChoices)
    for (int i = 0; i < c.count; ++i)
      if (DlgItemChecked(m_hWnd, c.buttons[i].id)) (*m_details).*c.value = c.buttons[i].stands;
  if (m_form == 1) m_details->m_tiffCmykOutput = DlgItemChecked(m_hWnd, QV_DETAILS_CMYK);
  ToCore();
}

// The core is written whenever there is a view, but redrawing needs an active preview mode. If
// either bit of 0x101 is set, bit 0x10000 follows the CMYK flag: mode 0x1 becomes 0x10001 with it
// on and returns to 0x1 with it off. Mode 0x2 is redrawn unchanged, and mode 0 is not redrawn.
void CWOutputColorDetailsDlg::ToCore() {
  if (!m_view) return;
  detailsIntoCore(*m_details, m_form);
  int mode = m_view->GetOutputPreviewMode();
  if (mode & 0x101) {
    mode = m_details->m_tiffCmykOutput == 1 ? (mode | 0x10000) : (mode & ~0x10000);
    m_view->SetOutputPreviewMode(mode);
  }
  if (mode != 0) m_view->Update(0x30000, nullptr);
}

int CWOutputColorDetailsDlg::ControlsToData() {
  Apply();
  return 1;
}

// Clicks have already changed both the details and the core, so cancelling has to restore the
// whole structure and push it again; otherwise the preview would keep the rejected colours.
int CWOutputColorDetailsDlg::OnCancel() {
  *m_details = m_copy;
  ToCore();
  return 1;
}

BOOL CWOutputColorDetailsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  // Other clicks, such as those on the closing buttons, go on to the base class.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && isColorButton(LOWORD(wParam)))
    return Apply(), MessageHandled(result);
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
