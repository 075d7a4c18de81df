#include "app/dialogs/layerdialogs.h"

#include <cstdlib>

#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/res/qvres.h"

namespace {

UCString itemText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return UCString(text);
}

int32_t itemInt(HWND dialog, int id, int32_t fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? v : fallback;
}

void setInt(HWND dialog, int id, int32_t v) { SetDlgItemInt(dialog, id, static_cast<UINT>(v), TRUE); }

const struct {
  uint32_t layerKind, kindWord;
} kKinds[] = {
    {269, 5},         {274, 0x80001},   {259, 0x101},     {272, 0x200001},  {267, 0x10001},  {268, 0x20001},
    {1537, 0x100001}, {513, 0x1000001}, {769, 0x2000001}, {770, 0x400001}, {1025, 0x400},   {1283, 0x801},
};

}  // namespace

CWNewLayerDlg::CWNewLayerDlg(QVPageView *view, const UCLength &width, const UCLength &height, int32_t defaultBitCount,
                             double pageResolution, int32_t mode)
    : m_mode(mode), m_view(view), m_width(width), m_height(height), m_pageResolution(pageResolution) {
  SetModule(qvResGetModule());
  m_values.bitCount = defaultBitCount;
  m_values.resolution = pageResolution;
}

uint32_t CWNewLayerDlg::GetLayerKindToType(uint32_t layerKind) {
  for (const auto &k : kKinds)
    if (k.layerKind == layerKind) return k.kindWord;
  return 0;
}

int CWNewLayerDlg::IsOffered(int32_t mode, uint32_t layerKind) {
  if (!GetLayerKindToType(layerKind)) return 0;
  switch (mode) {
    case 1:
    case 6:
      return layerKind == 269 || layerKind == 274 || layerKind == 259 || layerKind == 272 || layerKind == 267 ||
             layerKind == 268 || layerKind == 1537 || layerKind == 770;
    case 3:
    case 8:
      return layerKind == 513;
    case 4:
      return layerKind == 769 || layerKind == 770;
    case 5:
      return layerKind == 1025;
    default:
      return 1;
  }
}

void CWNewLayerDlg::Preset(const NEWLAYERDLG_VALUES &values) {
  m_values = values;
  m_preset = 1;
}

int CWNewLayerDlg::DataToControls() {
  if (!m_preset) {
    // The first kind the category offers, with its preset.
    for (const auto &k : kKinds)
      if (IsOffered(m_mode, k.layerKind)) {
        m_values.layerKind = k.layerKind;
        break;
      }
    _LAYER_PROP prop;
    if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, static_cast<int>(m_values.layerKind));
    m_values.name = prop.name;
    if (m_values.bitCount == -1) m_values.bitCount = prop.bitCount;
  }
  SetDlgItemTextA(m_hWnd, 1000, m_values.name);
  setInt(m_hWnd, 1001, static_cast<int32_t>(m_values.layerKind));
  setInt(m_hWnd, 1002, m_values.bitCount);
  UCString resolution;
  resolution.Format("%g", m_values.resolution);
  SetDlgItemTextA(m_hWnd, 1003, resolution);
  CheckDlgButton(m_hWnd, 1004, m_values.draft ? BST_CHECKED : BST_UNCHECKED);
  setInt(m_hWnd, 1005, m_values.threshold);
  setInt(m_hWnd, 1006, static_cast<int32_t>(m_values.monoTraceType));
  return 1;
}

int CWNewLayerDlg::ValidateControls() {
  NEWLAYERDLG_VALUES v = m_values;
  v.name = itemText(m_hWnd, 1000);
  v.layerKind = static_cast<uint32_t>(itemInt(m_hWnd, 1001, static_cast<int32_t>(v.layerKind)));
  v.bitCount = itemInt(m_hWnd, 1002, v.bitCount);
  const double resolution = std::atof(itemText(m_hWnd, 1003).GetStr());
  if (resolution > 0) v.resolution = resolution;
  v.draft = IsDlgButtonChecked(m_hWnd, 1004) == BST_CHECKED ? 1 : 0;
  v.threshold = itemInt(m_hWnd, 1005, v.threshold);
  v.monoTraceType = static_cast<uint32_t>(itemInt(m_hWnd, 1006, static_cast<int32_t>(v.monoTraceType)));
  // A kind the category does not offer, or no name, keeps the dialog open.
  if (!IsOffered(m_mode, v.layerKind) || v.name.IsEmpty()) return 0;
  v.kindWord = GetLayerKindToType(v.layerKind);
  m_values = v;
  return 1;
}

CWSimpleToneDlg::CWSimpleToneDlg(CPageDocHandler *handler, QVLayer *preview, int hasSelection, int)
    : m_handler(handler), m_preview(preview), m_hasSelection(hasSelection) {}

int CWSimpleToneDlg::DataToControls() {
  CheckDlgButton(m_hWnd, 1000, m_merge ? BST_CHECKED : BST_UNCHECKED);
  // Joining an equal tone layer paints the selection, so it asks for one.
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1000), m_hasSelection ? TRUE : FALSE);
  return 1;
}

int CWSimpleToneDlg::ControlsToData() {
  m_merge = IsDlgButtonChecked(m_hWnd, 1000) == BST_CHECKED ? 1 : 0;
  return 1;
}
