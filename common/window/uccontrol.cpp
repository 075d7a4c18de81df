/*
 * Passes each wrapper call on to the window system through the stored handle, and turns yes-or-no
 * answers into 1 or 0. Scroll bars convert between the library's record, whose end is exclusive,
 * and SCROLLINFO, whose maximum is inclusive. The position calls use the same record with only
 * mask bit 0 set, so range and page stay as they are.
 */
#include "common/window/uccontrol.h"

#include <vector>

void UCControl::MoveControl(int x, int y, int width, int height, uint32_t flags) {
  UINT f = SWP_NOZORDER;
  if (flags & 1) f |= SWP_NOSIZE;
  if (flags & 2) f |= SWP_NOMOVE;
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, f);
}

// A control inside a hidden parent gives 0 even when its own visible style is set.
int UCControl::IsVisible() { return ::IsWindowVisible(m_hWnd) ? 1 : 0; }
int UCControl::IsEnabled() { return ::IsWindowEnabled(m_hWnd) ? 1 : 0; }
// The third state of a three-state box is not BST_CHECKED and gives 0.
int UCControl::IsChecked() { return ::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }
void UCControl::SetChecked(int checked) { ::SendMessageA(m_hWnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
void UCControl::ShowControl(int show) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
void UCControl::EnableControl(int enable) { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }
void UCControl::GetControlRect(RECT *rect) { ::GetWindowRect(m_hWnd, rect); }
void UCControl::SetText(const char *text) { ::SetWindowTextA(m_hWnd, text); }

void UCControl::GetText(UCString &text) {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // One byte more than the length holds the terminator; the zero fill leaves an empty string when
  // nothing is copied.
  std::vector<char> buffer(static_cast<size_t>(n) + 1, 0);
  ::GetWindowTextA(m_hWnd, buffer.data(), n + 1);
  text = buffer.data();
}

void UCControl::GetText(char *buffer, int size) { ::GetWindowTextA(m_hWnd, buffer, size); }
void UCControl::SetTextSelection(int from, int to) { ::SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(from), to); }
void UCControl::Draw() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }

int UCButton::IsChecked() { return UCControl::IsChecked(); }
void UCButton::SetChecked(int checked) { UCControl::SetChecked(checked); }
void UCButton::EnableControl(int enable) { UCControl::EnableControl(enable); }

void UCScrollBar::EnableControl(int enable) {
  ::EnableScrollBar(m_hWnd, SB_CTL, enable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  if (!enable) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    ::SetScrollInfo(m_hWnd, SB_CTL, &si, TRUE);
  }
}

void UCScrollBar::GetScrollInfo(_UCSCROLLINFO &info, int) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, SB_CTL, &si);
  if (info.mask & 1) info.position = si.nPos;
  if (info.mask & 2) {
    // A system maximum of 99 is reported as an end of 100.
    info.end = si.nMax + 1;
    info.start = si.nMin;
    info.page = static_cast<int>(si.nPage);
  }
}

void UCScrollBar::SetScrollInfo(_UCSCROLLINFO info) {
  SCROLLINFO si{sizeof si, SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  if (info.mask & 1) {
    si.fMask |= SIF_POS;
    si.nPos = info.position;
  }
  if (info.mask & 2) {
    si.fMask |= SIF_RANGE | SIF_PAGE;
    si.nMin = info.start;
    // An end of 100 is stored as 99. With a page of 10 the system then stops the position at 99 -
    // 10 + 1 = 90.
    si.nMax = info.end - 1;
    si.nPage = static_cast<UINT>(info.page);
  }
  ::SetScrollInfo(m_hWnd, SB_CTL, &si, TRUE);
}

int UCScrollBar::GetScrollPos() {
  _UCSCROLLINFO info{1, 0, 0, 0, 0};
  GetScrollInfo(info, 0);
  return info.position;
}

void UCScrollBar::SetScrollPos(int pos) { SetScrollInfo(_UCSCROLLINFO{1, pos, 0, 0, 0}); }
