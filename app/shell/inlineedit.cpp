/*
 * Turns Enter and Esc into hiding the edit and passes other messages on to UCWEdit. Each show sets
 * the commit flag again; hiding leaves it alone, so the owner can still read the outcome
 * afterwards.
 */
#include "app/shell/inlineedit.h"

#include "app/shell/shellhooks.h"

CWInlineEdit::CWInlineEdit(HWND control) {
  if (control) Attach(control);
}

BOOL CWInlineEdit::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD mapId) {
  if (mapId == 0) switch (msg) {
      case WM_CHAR:
        if (wParam == 13 || wParam == 27) {
          if (wParam == 27) m_commit = 0;
          ::ShowWindow(hwnd, SW_HIDE);
          // Both keys end here, so the base edit never handles them as characters.
          result = 0;
          return TRUE;
        }
        break;
      case WM_SHOWWINDOW:
        if (wParam) m_commit = 1;
        break;
      case WM_SETFOCUS:
        shellHooks().SetFocusedEdit(hwnd);
        break;
      case WM_KILLFOCUS:
        shellHooks().SetFocusedEdit(nullptr);
        break;
      default:
        break;
    }
  return UCWEdit::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
