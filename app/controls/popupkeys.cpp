/*
 * Hooks a filter into the application's message loop that dispatches key messages for the popup or
 * its children at once and returns TRUE to mark them as handled.
 */
#include "app/controls/popupkeys.h"

#include "app/shell/baseapp.h"

void CPopupKeys::Start(HWND window) {
  // Drops an earlier registration, so a second Start does not leave two.
  Stop();
  m_window = window;
  m_loop = GetApp();
  if (m_loop) m_loop->AddMessageFilter(this);
}

void CPopupKeys::Stop() {
  if (m_loop) m_loop->RemoveMessageFilter(this);
  m_loop = nullptr;
  m_window = nullptr;
}

BOOL CPopupKeys::PreTranslateMessage(MSG *msg) {
  if (!msg || !m_window || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  if (msg->hwnd != m_window && !::IsChild(m_window, msg->hwnd)) return FALSE;
  ::TranslateMessage(msg);
  ::DispatchMessageA(msg);
  return TRUE;
}
