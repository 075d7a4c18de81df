/*
 * Edits a working copy of print settings in a modal dialog while the page view shows that copy's
 * layout. Prepare must run first: it corrects the settings, keeps a second copy for restoring, and
 * hands addresses in the working copy to the output pane and the view's print control.
 * DataToControls then fills the window, and size or preview changes pass through ReadControls
 * before the view is redrawn. OK, Print and Cancel end in EndPrintLayout, which detaches the print
 * control. Without a view the settings can still be edited, with no preview or placement check.
 */
#include "app/dialogs/printpicturedlg.h"

#include <algorithm>

#include "app/canvas/printcontrol.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/outputdetailsdlg.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "common/base/ucalert.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "platform/res/qvres.h"

namespace {

constexpr unsigned kAlertPlacement = 0x80800170u;
constexpr const char *kPreviewKey = "Data\\PrintPaperSetting";
constexpr const char *kPreviewValue = "PrintSettingsPreview";
// Entry i of the size list shows kSizeTexts[i] and stands for kSizeKinds[i], so both arrays must
// keep the same order; entry 2 means kind 3.
constexpr uint32_t kSizeKinds[] = {0, 1, 3};
constexpr int kSizeTexts[] = {10410, 10411, 10412};
constexpr int kCountTexts[] = {4021, 4022, 4023};
// Finer than this the printer cannot follow the page.
constexpr double kMostPrinterPixelsPerInch = 2400.0;

CPrintControl *printControl(CPageView *view) {
  return view ? static_cast<CPrintControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PRINT)) : nullptr;
}

UCString printText(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return s;
}

void addEntry(HWND dialog, int id, int text) {
  SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printText(text).GetStr()));
}

int selectedEntry(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

// A tick in a disabled box counts as off, so a split box greyed out by the size kind may keep its
// tick without splitting the print.
int checkedAndEnabled(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item && IsWindowEnabled(item) && DlgItemChecked(dialog, id);
}

}  // namespace

CWPrintPictureDlg::CWPrintPictureDlg() : CWModalLoopDlg(UCString("PrintPicture")) { SetModule(qvResGetModule()); }

CWPrintPictureDlg::~CWPrintPictureDlg() {
  // The address comparison leaves the control alone when it holds some other settings object; if
  // it still holds this copy, it must let go before the memory is gone.
  if (CPrintControl *control = printControl(m_view); control && control->GetSettings() == &m_settings)
    control->EndLayout();
}

void CWPrintPictureDlg::Prepare(const QVPrintSettings &settings, CPageView *view) {
  m_attach = m_applySize = m_applyPane = 0;
  m_settings = settings;
  m_settings.m_details.m_outputResolution = settings.m_paperResolution;
  m_initial = m_settings;
  m_view = view;
  m_result = 1;
  auto both = [this](auto field, auto value) {
    m_settings.*field = value;
    m_initial.*field = value;
  };
  const uint32_t size = m_settings.m_outputSize;
  // The list offers kinds 0, 1 and 3. A stored 2, or 4 and up, becomes 0, and the flag makes the
  // first fill reset the layout for it.
  if (size == 2 || size >= 4) {
    both(&QVPrintSettings::m_outputSize, 0u);
    m_applySize = 1;
  }
  both(&QVPrintSettings::m_outputPage, 0u);
  m_attach = 1;
  // A stored rotation is folded into the paper: 4800 by 6800 becomes 6800 by 4800 with m_rotate 0.
  // Clearing the field matters because IsPlacementPrintable swaps the sides again when it is 1.
  if (m_settings.m_rotate != 0) {
    std::swap(m_settings.m_paperWidth, m_settings.m_paperHeight);
    both(&QVPrintSettings::m_paperWidth, m_settings.m_paperWidth);
    both(&QVPrintSettings::m_paperHeight, m_settings.m_paperHeight);
    both(&QVPrintSettings::m_rotate, 0u);
  }
  both(&QVPrintSettings::m_separate, 0u);
  const uint32_t kind = m_settings.m_srcKind;
  uint32_t &area = m_settings.m_details.m_area;
  if (kind == 2 && (area == 0 || area == 1)) {
    area = m_initial.m_details.m_area = 2;
    m_applyPane = 1;
  }
  // This must follow the swap above, which would otherwise take the 2 for a stored rotation and
  // turn the paper.
  if (kind == 0) both(&QVPrintSettings::m_rotate, 2u);
  if (m_settings.m_selection != 1 && area == 3) {
    area = kind == 2 ? 2 : 1;
    m_applyPane = 1;
  }
  // The pane and the print control receive addresses inside this object, so the corrections come
  // first and the dialog must outlive their use of them.
  m_output.SetData(&m_settings.m_details, view);
  m_output.SetSelectionAvailable(m_settings.m_selection == 1);
  if (CPrintControl *control = printControl(view)) control->ApplyStoredLayout(&m_settings, view);
}

INT_PTR CWPrintPictureDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  const INT_PTR answer = CWModalLoopDlg::DoModalLoop(flag, owner, initParam);
  if (CPrintControl *control = printControl(m_view); control && control->GetSettings() == &m_settings)
    EndPrintLayout();
  return answer;
}

int CWPrintPictureDlg::SelectedKind() const {
  const int at = selectedEntry(m_hWnd, QV_PRINTPICTURE_SIZE);
  return at >= 0 && at < m_sizeKinds.GetSize() ? static_cast<int>(m_sizeKinds[at]) : 0;
}

int CWPrintPictureDlg::DataToControls() {
  if (!m_output.IsValid()) PlacePaneOn(m_hWnd, m_output, QV_PRINTPICTURE_PANE);
  const int32_t selection = m_settings.m_selection == 1;
  if (m_settings.m_srcKind == 2) {
    m_settings.m_spread = 0;
    m_output.RebuildAreaList(0, 0, 1, selection);
  }

  HWND sizes = GetDlgItem(m_hWnd, QV_PRINTPICTURE_SIZE);
  SendMessageA(sizes, CB_RESETCONTENT, 0, 0);
  m_sizeKinds.SetSize(0);
  int chosen = -1;
  for (int i = 0; i < 3; ++i) {
    addEntry(m_hWnd, QV_PRINTPICTURE_SIZE, kSizeTexts[i]);
    m_sizeKinds.Add(kSizeKinds[i]);
    if (kSizeKinds[i] == m_settings.m_outputSize) chosen = i;
  }
  if (chosen < 0) {
    m_settings.m_outputSize = 0;
    chosen = 0;
  }
  SendMessageA(sizes, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);

  const int story = m_settings.m_srcKind == 0;
  if (story) {
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_ROTATE, 0);
    ShowDlgItem(m_hWnd, QV_PRINTPICTURE_ROTATE, 0);
  } else {
    CheckDlgItem(m_hWnd, QV_PRINTPICTURE_ROTATE, m_settings.m_rotate == 1);
  }
  SendDlgItemMessageA(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, CB_RESETCONTENT, 0, 0);
  CheckDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT, m_settings.m_separate != 0);
  if (story) {
    addEntry(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, kCountTexts[0]);
    SendDlgItemMessageA(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, CB_SETCURSEL, 0, 0);
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, 0);
    ShowDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, 0);
  } else {
    for (int text : kCountTexts) addEntry(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, text);
    // Counts 2, 3 and 4 map to entries 0, 1 and 2. A stored count of 1 gives -1 and is clamped to
    // entry 0.
    const int entry = std::clamp(m_settings.m_separateCount - 2, 0, 2);
    SendDlgItemMessageA(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, m_settings.m_separate != 0);
  }

  CPrintControl *control = printControl(m_view);
  if (m_attach && control) control->Relayout(m_view);
  SizeChanged(m_applySize);
  if (m_applyPane) m_output.OnAreaChanged();

  m_preview = 0;
  if (const UCFilePath *root = GetAppSettingsFolder()) {
    UCRegKey reg;
    if (reg.Open(*root, kPreviewKey, UCRegKey::kRead)) reg.GetValue(m_preview, kPreviewValue);
  }
  if (m_view) {
    m_view->SetViewFlag(1, 1, 1);
    CheckDlgItem(m_hWnd, QV_PRINTPICTURE_PREVIEW, m_preview);
    PreviewChanged();
  } else {
    // The box shows off, but m_preview keeps the value read from the registry, so closing without
    // a view writes the stored choice back unchanged.
    CheckDlgItem(m_hWnd, QV_PRINTPICTURE_PREVIEW, 0);
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_PREVIEW, 0);
    ShowDlgItem(m_hWnd, QV_PRINTPICTURE_PREVIEW, 0);
  }
  m_result = 1;
  return 1;
}

// Refits the controls to the chosen size kind and, with apply 1 and a view, stores the choices and
// resets the layout. Opening passes 0 unless Prepare replaced the size, so a valid stored size
// causes no reset.
void CWPrintPictureDlg::SizeChanged(int apply) {
  const QVOutputDetails &d = m_settings.m_details;
  const int32_t crop = d.m_dimension == 1, selection = m_settings.m_selection == 1;
  m_output.RebuildAreaList(crop, crop, 1, selection);
  if (SelectedKind() == 1) {
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT, 0);
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, 0);
  } else {
    EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT, 1);
    // The count list is enabled here and not by a click on the split box, so after ticking the box
    // it stays as it was until the size changes.
    if (DlgItemChecked(m_hWnd, QV_PRINTPICTURE_SPLIT)) EnableDlgItem(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT, 1);
  }
  if (apply != 1 || !m_view) return;
  ReadControls();
  if (CPrintControl *control = printControl(m_view)) control->ResetLayout(m_view);
  m_view->Update(0x30000, nullptr);
}

void CWPrintPictureDlg::ReadControls() {
  m_output.StoreChoices();
  m_settings.m_outputPage = 0;
  m_settings.m_outputSize = static_cast<uint32_t>(SelectedKind());
  const int split = checkedAndEnabled(m_hWnd, QV_PRINTPICTURE_SPLIT);
  if (m_settings.m_srcKind != 0) {
    m_settings.m_separate = split ? 1 : 0;
    // Entry 1 gives 3 sheets. No selection is -1, which is raised to 0 and gives 2.
    m_settings.m_separateCount = split ? std::max(selectedEntry(m_hWnd, QV_PRINTPICTURE_SPLIT_COUNT), 0) + 2 : 1;
    m_settings.m_rotate = DlgItemChecked(m_hWnd, QV_PRINTPICTURE_ROTATE) ? 1 : 0;
  } else {
    // Source kind 0 carries the split as 2 in both fields and leaves m_separateCount as it was.
    m_settings.m_separate = m_settings.m_rotate = split ? 2 : 0;
  }
}

void CWPrintPictureDlg::PreviewChanged() {
  m_preview = DlgItemChecked(m_hWnd, QV_PRINTPICTURE_PREVIEW);
  if (!m_view) return;
  ReadControls();
  QVMain *main = QVMain::GetMain();
  m_view->SetOutputPreviewMode(m_preview ? 0x101 : 0);
  // The details go to the core's print settings when the preview is on and to its write settings
  // when it is off; either pointer may be null.
  if (main && m_preview && main->m_printSettings) main->m_printSettings->m_details = m_settings.m_details;
  if (main && !m_preview && main->m_writeSettings) main->m_writeSettings->m_details = m_settings.m_details;
  m_view->Update(0x30000, nullptr);
}

// Works out how many printer pixels one inch of the page needs. At 600 dpi, a sheet 1200 page
// pixels wide on paper 4800 wide covers 1200 / 4800 = 0.25, and 600 / 0.25 = 2400 still passes;
// 1190 gives about 2420 and fails. The direction with the larger ratio decides.
int CWPrintPictureDlg::IsPlacementPrintable(const QVPrintSettings &settings, double resolution) {
  const QVPrintPlacement *slot = nullptr;
  for (int i = 1; i < QVPRINT_PLACEMENTS && !slot; ++i) {
    if (settings.GetLeftData(i).enable == 1) slot = &settings.GetLeftData(i);
    else if (settings.GetRightData(i).enable == 1) slot = &settings.GetRightData(i);
  }
  if (!slot) return 1;
  const double w = UCLength(slot->width, 2, resolution).GetAsPixelD(resolution);
  const double h = UCLength(slot->height, 2, resolution).GetAsPixelD(resolution);
  // The negated comparison also refuses a NaN size, which w < 1 would let through.
  if (!(w >= 1) || !(h >= 1)) return 0;
  double paperW = settings.m_paperWidth, paperH = settings.m_paperHeight;
  if (settings.m_rotate == 1) std::swap(paperW, paperH);
  // No paper yet: nothing to print onto, so nothing too fine either.
  if (paperW <= 0 || paperH <= 0) return 1;
  return resolution / std::max(w / paperW, h / paperH) <= kMostPrinterPixelsPerInch;
}

int CWPrintPictureDlg::PlacementFits() {
  if (!m_view) return 1;
  const QVPageDocument *page = m_view->GetPageDocument();
  const double res = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600.0;
  if (IsPlacementPrintable(m_settings, res)) return 1;
  UCAlert a;
  a.SetAlertID(kAlertPlacement, 0);
  a.doAlert(m_hWnd);
  return 0;
}

// Undoes what opening and previewing did to the view, on OK as well as on Cancel. The core's print
// details are set from m_initial because the preview may have put the working ones there; accepted
// values reach the caller through GetSettings.
void CWPrintPictureDlg::EndPrintLayout() {
  CPrintControl *control = printControl(m_view);
  if (!control) return;
  m_view->SetOutputPreviewMode(0);
  if (QVMain *main = QVMain::GetMain(); main && main->m_printSettings)
    main->m_printSettings->m_details = m_initial.m_details;
  m_view->Update(0x30000, nullptr);
  control->EndLayout();
  m_view->SetViewFlag(1, 0, 0);
  m_view->Update(0x30000, nullptr);
}

namespace {

void savePreviewFlag(int32_t preview) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kPreviewKey, UCRegKey::kWrite)) return;
  reg.SetValue(preview, kPreviewValue);
  reg.Close();
}

}  // namespace

int CWPrintPictureDlg::ControlsToData() {
  // Saved before the checks, so the preview choice is kept even when OK is then refused.
  savePreviewFlag(m_preview);
  if (m_output.IsValid() && !m_output.ControlsToData()) return 0;
  ReadControls();
  // A refusal returns before the layout ends, so the window and its live layout both stay for
  // another try.
  if (!PlacementFits()) return 0;
  EndPrintLayout();
  m_result = 0;
  return 1;
}

int CWPrintPictureDlg::OnCancel() {
  savePreviewFlag(m_preview);
  EndPrintLayout();
  m_result = 1;
  return 1;
}

BOOL CWPrintPictureDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == QV_PRINTPICTURE_SIZE && code == CBN_SELCHANGE) return SizeChanged(1), MessageHandled(result);
    if (id == QV_PRINTPICTURE_PREVIEW && code == BN_CLICKED) return PreviewChanged(), MessageHandled(result);
    if (id == QV_PRINTPICTURE_PRINT && code == BN_CLICKED) {
      if (ValidateControls() && ControlsToData()) {
        // ControlsToData has just set the result to 0, so the 2 for printing must be written after
        // it.
        m_result = 2;
        EndByCommand(2);
      }
      return MessageHandled(result);
    }
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
