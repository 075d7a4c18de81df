/*
 * Sends the status and progress bar messages and lends the bar's left part to a progress bar.
 * SetText only keeps a text and ShowText displays it; BeginProgress may show another one without
 * touching the kept text, which EndProgress then brings back.
 */
#include "app/controls/statusbar.h"

void UCWStatusBarCtrl::SetPartText(const char *text) {
  if (m_hWnd) SendMessageA(m_hWnd, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text));
}

int UCWProgressBarCtrl::SetPos(int position) {
  return static_cast<int>(SendMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(position), 0));
}

int UCWProgressBarCtrl::StepIt() { return static_cast<int>(SendMessageA(m_hWnd, PBM_STEPIT, 0, 0)); }

BOOL UCWProgressStatusBar::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD mapId) {
  // FALSE leaves other messages to the default handling.
  if (mapId != 0 || msg != WM_SIZE) return FALSE;
  // The bar places itself first, so that the text part ends at its new width.
  result = CallPreviousProc(msg, wParam, lParam);
  RECT client;
  ::GetClientRect(hwnd, &client);
  // SB_SETPARTS takes right edges, not widths: part 0 ends at 130 and part 1 at the client edge.
  const int rights[2] = {kProgressPartWidth, static_cast<int>(client.right)};
  SendMessageA(hwnd, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
  ShowText();
  return TRUE;
}

void UCWProgressStatusBar::ShowText() {
  SetPartText(m_text);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool UCWProgressStatusBar::BeginProgress(DWORD range, const char *text) {
  if (!m_hWnd) return false;
  // A progress still running gives way; its window would otherwise stay behind unowned.
  if (static_cast<HWND>(m_progress)) DestroyWindow(static_cast<HWND>(m_progress));
  RECT part{};
  SendMessageA(m_hWnd, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
  // Leaves the part's border visible: a part 130 wide and starting at 0 gives a bar from 2 to 128.
  InflateRect(&part, -2, -2);
  if (!m_progress.Create(m_hWnd, part, WS_CHILD | WS_VISIBLE, 0, 0)) return false;
  SendMessageA(static_cast<HWND>(m_progress), PBM_SETRANGE, 0, static_cast<LPARAM>(range));
  SendMessageA(static_cast<HWND>(m_progress), PBM_SETSTEP, 1, 0);
  // With a null text, part 1 keeps what it shows.
  if (text) SetPartText(text);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
  return true;
}

void UCWProgressStatusBar::EndProgress() {
  if (static_cast<HWND>(m_progress)) DestroyWindow(static_cast<HWND>(m_progress));
  ShowText();
}
