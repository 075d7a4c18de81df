#include "app/dialogs/paintdialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/res/qvres.h"

namespace {

constexpr int kValue = 1000, kDrawing = 1001;

}  // namespace

CWSelectPaintDlg::CWSelectPaintDlg(const SELECTPAINTDLG_VALUES &values) : m_values(values) {
  SetModule(qvResGetModule());
}

int CWSelectPaintDlg::DataToControls() {
  ShowValue();
  CheckDlgButton(m_hWnd, kDrawing, m_values.useDrawingColour ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

int CWSelectPaintDlg::ValidateControls() {
  char text[64] = {};
  GetDlgItemTextA(m_hWnd, kValue, text, sizeof text);
  const SELECTPAINTDLG_VALUES kept = m_values;
  if (!TakeValue(text)) {
    m_values = kept;
    return 0;
  }
  m_values.useDrawingColour = IsDlgButtonChecked(m_hWnd, kDrawing) == BST_CHECKED ? 1 : 0;
  return 1;
}

void CWSelectPaintMonoDlg::ShowValue() { SetDlgItemInt(m_hWnd, kValue, static_cast<UINT>(m_values.monoColour), TRUE); }

int CWSelectPaintMonoDlg::TakeValue(const char *text) {
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < 0 || v > 2 || !(m_allowed & (1u << v))) return 0;
  m_values.monoColour = static_cast<int32_t>(v);
  return 1;
}

void CWSelectPaintGrayDlg::ShowValue() { SetDlgItemInt(m_hWnd, kValue, static_cast<UINT>(m_values.grayPercent), TRUE); }

int CWSelectPaintGrayDlg::TakeValue(const char *text) {
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < 0 || v > 100) return 0;
  m_values.grayPercent = static_cast<int32_t>(v);
  return 1;
}

void CWSelectPaintColorDlg::ShowValue() {
  char text[16];
  if (m_values.colourTransparent)
    std::snprintf(text, sizeof text, "-");
  else
    std::snprintf(text, sizeof text, "%08X", m_values.colour);
  SetDlgItemTextA(m_hWnd, kValue, text);
}

int CWSelectPaintColorDlg::TakeValue(const char *text) {
  if (std::strcmp(text, "-") == 0) {
    m_values.colourTransparent = 1;
    return 1;
  }
  char *end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (end == text || *end) return 0;
  m_values.colour = static_cast<uint32_t>(v);
  m_values.colourTransparent = 0;
  return 1;
}

CWRegistPatternToneDlg::CWRegistPatternToneDlg(const UCString &name, const UCString &folder)
    : m_name(name), m_folder(folder) {
  SetModule(qvResGetModule());
}

int CWRegistPatternToneDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, m_name.GetStr());
  SetDlgItemTextA(m_hWnd, 1001, m_folder.GetStr());
  return 1;
}

int CWRegistPatternToneDlg::ValidateControls() {
  char text[1024] = {};
  GetDlgItemTextA(m_hWnd, 1000, text, sizeof text);
  if (!*text) return 0;
  m_name = text;
  GetDlgItemTextA(m_hWnd, 1001, text, sizeof text);
  m_folder = text;
  return 1;
}
