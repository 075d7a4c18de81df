#include "app/dialogs/layerdialogs.h"

#include <cstdlib>

#include "app/dialogs/dialogitems.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/res/qvres.h"

namespace {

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

CWNewLayerDlg::CWNewLayerDlg(QVPageView *view, const UCLength &width, const UCLength &height, int32_t defaultBitCount,
                             double pageResolution, int32_t mode, int32_t, double layerResolution)
    : CWNewLayerDlg(view, width, height, defaultBitCount, pageResolution, mode) {
  m_typeChange = 1;
  if (layerResolution > 0) m_values.resolution = layerResolution;
}

int32_t CWNewLayerDlg::GetLeaveLayer() const {
  return m_typeChange && m_mode == NEWLAYERDLG_TYPE_CHANGE_KEEP ? 1 : m_values.leaveLayer;
}

int CWNewLayerDlg::IsOfferedToConvert(int32_t mode, uint32_t layerKind) {
  if (!GetLayerKindToType(layerKind)) return 0;
  switch (mode) {
    case NEWLAYERDLG_MERGE_RASTER:
      return layerKind == 269 || layerKind == 274 || layerKind == 1537 || layerKind == 272;
    case NEWLAYERDLG_MERGE_SELECT:
      return layerKind == 513;
    case NEWLAYERDLG_MERGE_RULER:
      return layerKind == 769 || layerKind == 770;
    case NEWLAYERDLG_TYPE_CHANGE:
    case NEWLAYERDLG_TYPE_CHANGE_KEEP:
      return layerKind == 269 || layerKind == 274 || layerKind == 259 || layerKind == 1537 || layerKind == 272 ||
             layerKind == 513;
    default:
      return 0;
  }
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
      if (Offers(k.layerKind)) {
        m_values.layerKind = k.layerKind;
        break;
      }
    _LAYER_PROP prop;
    if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, static_cast<int>(m_values.layerKind));
    m_values.name = m_initialName.IsEmpty() ? prop.name : m_initialName;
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
  const int keepFixed = m_typeChange && m_mode == NEWLAYERDLG_TYPE_CHANGE_KEEP;
  CheckDlgButton(m_hWnd, 1007, GetLeaveLayer() ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1007), m_typeChange && !keepFixed ? TRUE : FALSE);
  SetDlgItemDouble(m_hWnd, 1008, m_values.maxLineWidth.GetAs(2));
  setInt(m_hWnd, 1009, m_values.samplingLevel);
  CheckDlgButton(m_hWnd, 1010, m_values.vectorizeWhite ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, 1011, m_values.checkLineEdge ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, 1012, m_values.useSHD ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

int CWNewLayerDlg::ValidateControls() {
  NEWLAYERDLG_VALUES v = m_values;
  v.name = DlgItemText(m_hWnd, 1000);
  v.layerKind = static_cast<uint32_t>(DlgItemInt(m_hWnd, 1001, static_cast<int32_t>(v.layerKind)));
  v.bitCount = DlgItemInt(m_hWnd, 1002, v.bitCount);
  const double resolution = std::atof(DlgItemText(m_hWnd, 1003).GetStr());
  if (resolution > 0) v.resolution = resolution;
  v.draft = IsDlgButtonChecked(m_hWnd, 1004) == BST_CHECKED ? 1 : 0;
  v.threshold = DlgItemInt(m_hWnd, 1005, v.threshold);
  v.monoTraceType = static_cast<uint32_t>(DlgItemInt(m_hWnd, 1006, static_cast<int32_t>(v.monoTraceType)));
  v.leaveLayer = IsDlgButtonChecked(m_hWnd, 1007) == BST_CHECKED ? 1 : 0;
  const double width = std::atof(DlgItemText(m_hWnd, 1008).GetStr());
  if (width > 0) v.maxLineWidth = UCLength(width, 2, v.maxLineWidth.GetResolution());
  v.samplingLevel = DlgItemInt(m_hWnd, 1009, v.samplingLevel);
  v.vectorizeWhite = IsDlgButtonChecked(m_hWnd, 1010) == BST_CHECKED ? 1 : 0;
  v.checkLineEdge = IsDlgButtonChecked(m_hWnd, 1011) == BST_CHECKED ? 1 : 0;
  v.useSHD = IsDlgButtonChecked(m_hWnd, 1012) == BST_CHECKED ? 1 : 0;
  // A kind the category does not offer, or no name, keeps the dialog open.
  if (!Offers(v.layerKind) || v.name.IsEmpty()) return 0;
  v.kindWord = GetLayerKindToType(v.layerKind);
  m_values = v;
  return 1;
}

