#include "app/dialogs/toolvariantdlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/res/qvres.h"

namespace {
constexpr int kNameLimit = 80;
// The styles offered, pen to ribbon, and the first of their texts.
constexpr int32_t kFirstStyle = 1, kLastStyle = 4;
constexpr unsigned kStyleTexts = 15526;
}

CWToolVariantDlg::CWToolVariantDlg(const UCString &name, uint32_t color, int change)
    : m_name(name), m_color(color), m_change(change) {
  SetModule(qvResGetModule());
}

CWCustombrushVariantDlg::CWCustombrushVariantDlg(const UCString &name, uint32_t color, int change, int32_t style)
    : CWToolVariantDlg(name, color, change), m_brushStyle(style) {}

int CWCustombrushVariantDlg::DataToControls() {
  CWToolVariantDlg::DataToControls();
  HWND box = ::GetDlgItem(m_hWnd, TOOLVARIANT_BRUSH_STYLE);
  for (int32_t style = kFirstStyle; style <= kLastStyle; ++style) {
    UCString text;
    text.LoadStringA(kStyleTexts + static_cast<unsigned>(style - kFirstStyle));
    const LRESULT at = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetStr()));
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(at), style);
    if (style == m_brushStyle) SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  return 1;
}

int CWCustombrushVariantDlg::ControlsToData() {
  if (!CWToolVariantDlg::ControlsToData()) return 0;
  HWND box = ::GetDlgItem(m_hWnd, TOOLVARIANT_BRUSH_STYLE);
  const LRESULT at = SendMessageA(box, CB_GETCURSEL, 0, 0);
  // Nothing chosen keeps the style the block has.
  if (at >= 0) m_brushStyle = static_cast<int32_t>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  return 1;
}

int CWToolVariantDlg::DataToControls() {
  SendDlgItemMessageA(m_hWnd, TOOLVARIANT_NAME, EM_LIMITTEXT, kNameLimit, 0);
  SetDlgItemTextA(m_hWnd, TOOLVARIANT_NAME, m_name.GetStr());
  char colour[16];
  std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(m_color & 0xFFFFFF));
  SetDlgItemTextA(m_hWnd, TOOLVARIANT_COLOR, colour);
  SetDlgItemTextA(m_hWnd, TOOLVARIANT_PICTURE, "");
  CheckDlgButton(m_hWnd, TOOLVARIANT_NO_PICTURE, BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, TOOLVARIANT_NO_PICTURE), m_change ? TRUE : FALSE);
  CenterWindow();
  return 1;
}

int CWToolVariantDlg::ControlsToData() {
  char text[MAX_PATH + 1] = {};
  GetDlgItemTextA(m_hWnd, TOOLVARIANT_NAME, text, kNameLimit + 1);
  // A variant needs a name to be told apart in the lists.
  if (!text[0]) return 0;
  m_name = text;
  std::memset(text, 0, sizeof text);
  GetDlgItemTextA(m_hWnd, TOOLVARIANT_COLOR, text, sizeof text);
  char *end = nullptr;
  const unsigned long colour = std::strtoul(text, &end, 16);
  if (end != text) m_color = static_cast<uint32_t>(colour & 0xFFFFFF);
  std::memset(text, 0, sizeof text);
  GetDlgItemTextA(m_hWnd, TOOLVARIANT_PICTURE, text, sizeof text);
  m_picture = UCFilePath(text);
  m_noPicture = m_change && IsDlgButtonChecked(m_hWnd, TOOLVARIANT_NO_PICTURE) == BST_CHECKED ? 1 : 0;
  return 1;
}
