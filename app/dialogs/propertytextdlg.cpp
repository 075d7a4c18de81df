#include "app/dialogs/propertytextdlg.h"

#include <cstring>

#include "app/shell/baseapp.h"
#include "common/string/ucwidestring.h"
#include "common/window/ucwenv.h"

namespace {

// The document area of the main window: its MDI client, else its whole client area.
RECT documentArea(HWND main) {
  RECT area{0, 0, 0, 0};
  HWND inside = ucwGetClientWnd() ? ucwGetClientWnd() : main;
  if (!inside) return area;
  ::GetClientRect(inside, &area);
  ::MapWindowPoints(inside, nullptr, reinterpret_cast<POINT *>(&area), 2);
  return area;
}

}  // namespace

CWPropertyTextDlg::~CWPropertyTextDlg() { Destroy(); }

int CWPropertyTextDlg::Create(HWND parent, const RECT &rect) {
  m_hWnd = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
  if (!m_hWnd) return 0;
  m_edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, 4, 4,
                             rect.right - rect.left - 8, rect.bottom - rect.top - 8, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
  HWND main = ucwGetMainWnd();
  m_palette = new CTextInputPalette;
  m_palette->Create(main ? main : parent, nullptr);
  m_palette->SetInsertTarget(this);
  CPaletteWindow::_PLACEMENT placement{};
  if (m_palette->LoadPlacement(placement)) {
    placement.visible = 0;
    m_palette->SetPlacement(placement);
  } else if (CBaseApp *app = GetApp()) {
    const RECT area = documentArea(main);
    app->PlacePaletteAt(m_palette, area.right, area.bottom, 3, 0);
  }
  ::ShowWindow(*m_palette, SW_HIDE);
  return m_edit != nullptr;
}

void CWPropertyTextDlg::Destroy() {
  if (m_palette) {
    if (m_palette->IsValid()) m_palette->SavePlacement();
    delete m_palette;
    m_palette = nullptr;
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = m_edit = nullptr;
}

void CWPropertyTextDlg::ShowTextInput(int show) {
  if (m_palette && m_palette->IsValid()) ::ShowWindow(*m_palette, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

int CWPropertyTextDlg::InsertCharacter(uint16_t code, const char *fontName) {
  if (m_text.size() >= static_cast<size_t>(kMaxCharacters)) return 1;
  m_text.push_back(static_cast<char16_t>(code));
  m_lastFont = fontName ? fontName : "";
  ShowText();
  return 0;
}

void CWPropertyTextDlg::ShowText() {
  if (!m_edit) return;
  UCString shown;
  UCWideString(m_text.c_str()).ConvertWideToAnsi(shown);
  ::SetWindowTextA(m_edit, shown);
  const int end = static_cast<int>(std::strlen(shown));
  ::SendMessageA(m_edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}
