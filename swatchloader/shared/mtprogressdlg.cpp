#include "swatchloader/shared/mtprogressdlg.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/wincommctl.h"

namespace {

int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

void MTWProgressDlg::AttachControls() {
  AttachControl(IDC_PHASE, m_phase);
  AttachControl(IDC_ITEM, m_item);
  AttachControl(IDC_BAR, m_bar);
  AttachControl(IDC_COUNTER, m_counter);
  AttachControl(IDCANCEL, m_cancel);
}

int MTWProgressDlg::DataToControls() {
  SendMessageA(m_bar, PBM_SETRANGE, 0, MAKELPARAM(0, kBarRange));
  CenterWindow();
  return 1;
}

int MTWProgressDlg::OnCancel() {
  m_cancel.EnableWindow(FALSE);
  m_cancelled = 1;
  return 0;
}

void MTWProgressDlg::SetTotals(int items, int64_t units) {
  m_totalItems = items;
  m_totalUnits = Clamped(units);
  m_lastItem = -1;
  m_lastPosition = -1;
  if (m_totalItems > 0 && m_totalUnits > 0) {
    SetPosition(0, 0);
    return;
  }
  m_counter.SetTitleText("");
  m_bar.SetPos(0);
}

void MTWProgressDlg::SetPosition(int items, int64_t units) {
  if (items != m_lastItem) {
    char counter[32];
    std::snprintf(counter, sizeof counter, "%d/%d", items, m_totalItems);
    m_counter.SetTitleText(counter);
    m_lastItem = items;
  }
  if (m_totalUnits <= 0) return;
  const int32_t position = static_cast<int32_t>(static_cast<double>(Clamped(units)) * kBarRange / m_totalUnits);
  if (position == m_lastPosition) return;
  m_bar.SetPos(position);
  m_lastPosition = position;
}

void MTProgressHost::Show(int show, UCWindow &owner) {
  if (show) {
    if (!m_dialog.IsValid() && !m_dialog.Create(&m_loop, owner)) return;
    m_dialog.ClearCancelled();
    m_dialog.EnableCancel(1);
    m_dialog.CenterWindow();
    m_dialog.ShowWindow(SW_SHOW);
    owner.EnableWindow(FALSE);
    return;
  }
  owner.EnableWindow(TRUE);
  if (m_dialog.IsValid()) m_dialog.ShowWindow(SW_HIDE);
}

int MTProgressHost::IsCancelled() {
  if (!m_dialog.IsValid()) return 0;
  MSG msg;
  while (m_dialog.IsValid() && PeekMessageA(&msg, m_dialog, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return m_dialog.IsCancelled();
}

void MTProgressHost::EnableCancel(int enable) {
  if (m_dialog.IsValid()) m_dialog.EnableCancel(enable);
}

void MTProgressHost::SetText(const char *text) {
  if (m_dialog.IsValid()) m_dialog.SetPhaseText(text);
}

void MTProgressHost::SetItemText(const char *text) {
  if (m_dialog.IsValid()) m_dialog.SetItemText(text);
}

void MTProgressHost::Start(int items, int64_t units) {
  if (m_dialog.IsValid()) m_dialog.SetTotals(items, units);
}

void MTProgressHost::Step(int items, int64_t units) {
  if (m_dialog.IsValid()) m_dialog.SetPosition(items, units);
}

void MTProgressHost::Destroy() {
  if (m_dialog.IsValid()) m_dialog.Destroy();
}
