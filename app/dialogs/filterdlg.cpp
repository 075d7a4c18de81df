#include "app/dialogs/filterdlg.h"

#include "app/dialogs/dialogitems.h"
#include "app/palettes/monitorfit.h"
#include "app/shell/baseapp.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/pageeditview.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/layers/qvlayerfilterdata.h"

void CWFilterDlg::SetDlgData(CFilterDlgData *record) {
  dlgData = record;
  if (dlgData) dlgData->Load();
}

int CWFilterDlg::OnInitDialog() {
  if (!dlgData || dlgData->rect.right <= dlgData->rect.left || dlgData->rect.bottom <= dlgData->rect.top) {
    CenterWindow(GetParent(m_hWnd));
  } else {
    RECT now{};
    ::GetWindowRect(m_hWnd, &now);
    RECT r = dlgData->rect;
    r.right = r.left + (now.right - now.left);
    r.bottom = r.top + (now.bottom - now.top);
    FitWindowRectToMonitor(m_hWnd, &r);
  }
  InitPosition();
  return 1;
}

void CWFilterDlg::SaveSettings(int withParameters) {
  if (!dlgData) return;
  if (IsValid()) ::GetWindowRect(m_hWnd, &dlgData->rect);
  dlgData->Save(withParameters);
}

int CWFilterDlg::OnOK() {
  SaveSettings(pageWindow ? 1 : 0);
  return 1;
}

int CWFilterDlg::OnCancel() {
  SaveSettings(0);
  return 1;
}

int CWFilterDlg::GetModalModeInfo(MODALREQUEST &request) {
  request = MODALREQUEST{};
  request.flags = MODAL_HIDE_PALETTES | MODAL_DISABLE_DOCUMENTS | MODAL_SWITCH_TOOL;
  // 0 is the hand tool, the one the space key gives the page views.
  request.toolKind = 0;
  request.keepDocument = pageWindow;
  return 1;
}

INT_PTR CWFilterDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  MODALREQUEST request;
  CBaseApp *app = GetApp();
  const int modal = app && GetModalModeInfo(request);
  if (modal) app->SetModalMode(1, &request);
  const INT_PTR answer = CWModalLoopDlg::DoModalLoop(flag, owner, initParam);
  if (modal) app->SetModalMode(0, nullptr);
  return answer;
}

void CWFilterDlg::SetPreviewCheck(int id) {
  previewCheckID = id;
  HWND box = GetDlgItem(m_hWnd, id);
  ::EnableWindow(box, pageWindow ? TRUE : FALSE);
  CheckDlgItem(m_hWnd, id, pageWindow && IsPreviewOn());
}

int CWFilterDlg::IsPreviewOn() const {
  if (!pageWindow) return 0;
  if (!receiver && targetMode == 1) return previewCheckID != -1 && DlgItemChecked(m_hWnd, previewCheckID);
  return dlgData ? (dlgData->preview ? 1 : 0) : 0;
}

void CWFilterDlg::SetPreview(int on) {
  on = on ? 1 : 0;
  if (!receiver && targetMode == 1) {
    const int checked = pageWindow && previewCheckID != -1 && DlgItemChecked(m_hWnd, previewCheckID);
    if (checked == on) OnPreviewChanged();
    return;
  }
  if (!dlgData || dlgData->preview == on) return;
  dlgData->preview = on;
  if (pageWindow) OnPreviewChanged();
}

void CWFilterDlg::OnPreviewClicked(int id) { SetPreview(DlgItemChecked(m_hWnd, id)); }

CWFilterSmartDrawDlg::~CWFilterSmartDrawDlg() { StopPreviewTimer(); }

int CWFilterSmartDrawDlg::IsPageLayerTarget() const { return pageWindow && filter && !receiver && targetMode == 0; }

int CWFilterSmartDrawDlg::OnInitDialog() {
  if (pageWindow) {
    if (filter) filter->Bind(pageWindow->GetPageView());
    initPending = 0;
    OnParametersChanged();
  }
  return CWFilterDlg::OnInitDialog();
}

void CWFilterSmartDrawDlg::SendRecord(int withParameters) {
  QVLayerFilterData record;
  record.Init();
  if (!withParameters) {
    receiver->ApplyFilterRecord(nullptr, 1);
    return;
  }
  FillRecord(record);
  receiver->ApplyFilterRecord(&record, 1);
}

void CWFilterSmartDrawDlg::OnParametersChanged() {
  if (receiver) {
    if (dlgData && dlgData->preview) SendRecord(1);
  } else if (targetMode == 1) {
    SetPreview(1);
  }
  if (!IsPageLayerTarget() || !IsPreviewOn() || initPending) return;
  StopPreviewTimer();
  if (filter->Restart() == 0) StartPreviewTimer();
}

void CWFilterSmartDrawDlg::PreviewReadImage() {
  CPageDocHandler *handler = pageWindow ? pageWindow->GetPageDocHandler() : nullptr;
  CReadImageInfo *info = handler ? handler->GetReadImageInfo() : nullptr;
  if (!info) return;
  int32_t kind = 0;
  QVLayerFilterData own, shown;
  info->GetFilterData(slotIndex, kind, own);
  shown.Init();
  if (IsPreviewOn()) FillRecord(shown);
  info->SetFilterData(slotIndex, kind, shown);
  info->UpdateImage(1);
  handler->UpdateAllViews(0xFE, 0x20000, nullptr);
  // The image shows the preview; the slot keeps what the creator commits.
  info->SetFilterData(slotIndex, kind, own);
}

void CWFilterSmartDrawDlg::OnPreviewChanged() {
  if (receiver)
    SendRecord(dlgData && dlgData->preview);
  else if (targetMode == 1)
    PreviewReadImage();
  if (!IsPageLayerTarget()) return;
  if (dlgData && dlgData->preview) {
    OnParametersChanged();
  } else {
    StopPreviewTimer();
    filter->Cancel(0);
  }
}

void CWFilterSmartDrawDlg::StartPreviewTimer() {
  StopPreviewTimer();
  if (!IsValid()) return;
  ::SetTimer(m_hWnd, FILTERDLG_PREVIEW_TIMER, 20, nullptr);
  timerRunning = 1;
}

void CWFilterSmartDrawDlg::StopPreviewTimer() {
  if (!timerRunning) return;
  if (IsValid()) ::KillTimer(m_hWnd, FILTERDLG_PREVIEW_TIMER);
  timerRunning = 0;
}

void CWFilterSmartDrawDlg::OnTimer(UINT_PTR id) {
  if (id != FILTERDLG_PREVIEW_TIMER) return;
  StopPreviewTimer();
  if (!IsPreviewOn() || !filter) return;
  if (FilterRunSlice(*filter, 100)) StartPreviewTimer();
}

int FilterRunSlice(CFilterSmartDraw &filter, DWORD budgetMs) {
  const DWORD start = ::GetTickCount();
  while (filter.ExecuteStep() == 2)
    if (::GetTickCount() - start >= budgetMs) {
      filter.FlushDirtyRect();
      return 1;
    }
  return 0;
}

int CWFilterSmartDrawDlg::OnOK() {
  StopPreviewTimer();
  if (IsPageLayerTarget()) {
    // A result not to be kept must not stay in the layer without an undo step.
    if (finishOnOK)
      filter->ExecuteAll();
    else
      filter->Cancel(1);
  }
  return CWFilterDlg::OnOK();
}

int CWFilterSmartDrawDlg::OnCancel() {
  StopPreviewTimer();
  if (IsPageLayerTarget()) filter->Cancel(1);
  return CWFilterDlg::OnCancel();
}

BOOL CWFilterSmartDrawDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_TIMER) {
    OnTimer(wParam);
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == FILTERDLG_PREVIEW_CHECK && HIWORD(wParam) == BN_CLICKED) {
    OnPreviewClicked(FILTERDLG_PREVIEW_CHECK);
    return TRUE;
  }
  if (msg == WM_DESTROY) StopPreviewTimer();
  return CWFilterDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
