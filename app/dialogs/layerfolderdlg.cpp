/*
 * Asks for a new folder's settings, keeps the dialog's boxes in step with each other and remembers
 * the answers under one settings key. The constructor loads stored values into m_values,
 * DataToControls shows them with the kind's preset laid over some, and ControlsToData reads the
 * window back and saves. In between, the choices live in the controls: OnCompress and OnFrame call
 * each other so that a frame folder (kind 273) has its own resolution and bit count, and switching
 * those off returns to the plain kind 267.
 */
#include "app/dialogs/layerfolderdlg.h"

#include <cmath>

#include "app/dialogs/dialogitems.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kKey = "Data\\LayerFolderring";

void enable(HWND dialog, int id, int on) { ::EnableWindow(ucwFindDlgItem(dialog, id), on ? TRUE : FALSE); }

// Without a QVMain the result is a default-constructed property, so callers need no null check.
_LAYER_PROP presetOf(int kind) {
  _LAYER_PROP p;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(p, kind);
  return p;
}

}  // namespace

CWLayerFolderringDlg::CWLayerFolderringDlg(const LAYERFOLDERPARAM &param)
    : m_settingsRoot(GetAppSettingsFolder()), m_param(param) {
  SetModule(qvResGetModule());
  LoadSettings();
}

int CWLayerFolderringDlg::LoadSettings() { return m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0; }

int CWLayerFolderringDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kRead)) return 0;
  // Reading goes into a copy that starts from m_values, so a value that is absent or rejected
  // below keeps what the dialog already held.
  LAYERFOLDERDLG_VALUES v = m_values;
  // A damaged value is dropped rather than offered.
  double resolution = 0;
  // The value passes through a local because it must be checked first: a stored -3 fails the test
  // and v.resolution stays as it was.
  if (reg.GetValue(resolution, "UserResolution") && resolution > 0) v.resolution = resolution;
  reg.GetValue(v.bitCount, "UserBitCount");
  reg.GetValue(v.compress, "UserCompress");
  reg.GetValue(v.frameArea, "UserFrameArea");
  reg.GetValue(v.frame, "UserFrame");
  UCLength space;
  if (reg.GetValue(space, "UserSpace") && space.data >= 0) v.space = space;
  UCString name;
  if (reg.GetValue(name, "UserFolderName") && !name.IsEmpty()) v.name = name;
  m_values = v;
  return 1;
}

void CWLayerFolderringDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_values.resolution, "UserResolution");
  reg.SetValue(m_values.bitCount, "UserBitCount");
  reg.SetValue(m_values.compress, "UserCompress");
  reg.SetValue(m_values.frameArea, "UserFrameArea");
  reg.SetValue(m_values.frame, "UserFrame");
  reg.SetValue(m_values.space, "UserSpace");
  reg.SetValue(m_values.name.GetStr(), "UserFolderName");
}

int CWLayerFolderringDlg::Kind() const { return DlgItemChecked(m_hWnd, 2221) ? 273 : 267; }

// Changes the controls only; m_values follows when ControlsToData runs. Each call replaces the
// text in 1011, so a name typed before a kind change gives way to the preset's.
void CWLayerFolderringDlg::ApplyKindPreset(int layerKind) {
  const _LAYER_PROP preset = presetOf(layerKind);
  SetDlgItemTextA(m_hWnd, 1011, preset.name.GetStr());
  QVPageDocument *page = m_param.host ? m_param.host->GetPageDocument() : nullptr;
  // Without a host page the resolution list is built on 600.
  const double base = page ? page->GetPageInfo()->GetBaseResolution() : 600;
  double resolution = preset.resolution;
  unsigned bits = static_cast<unsigned>(preset.bitCount);
  UCWComboBox resolutions(FindDlgItem(1007)), counts(FindDlgItem(1258));
  QVLayerUtility::MakeResolutionCombo(page, resolutions, static_cast<LayerKind>(layerKind), base, &resolution, 0);
  QVLayerUtility::MakeBitCountCombo(counts, static_cast<LayerKind>(layerKind), &bits, 0);
}

int CWLayerFolderringDlg::GetResolutionIndex(double resolution) const {
  QVPageDocument *page = m_param.host ? m_param.host->GetPageDocument() : nullptr;
  double list[8];
  const int n = QVLayerUtility::GetResolutionList(page, static_cast<LayerKind>(Kind()),
                                                  page ? page->GetPageInfo()->GetBaseResolution() : 600, list, 8);
  // Resolutions are compared with a tolerance because they are floating point. No match gives 0,
  // the first entry, which a caller can't tell from a real match there.
  for (int i = 0; i < n; ++i)
    if (std::fabs(list[i] - resolution) < 1e-8) return i;
  return 0;
}

int CWLayerFolderringDlg::GetBitCountIndex(int bitCount) const {
  unsigned list[8];
  const int n = QVLayerUtility::GetBitCountList(static_cast<LayerKind>(Kind()), list, 8);
  for (int i = 0; i < n; ++i)
    if (static_cast<int>(list[i]) == bitCount) return i;
  return 0;
}

int CWLayerFolderringDlg::DataToControls() {
  // Clearing the value before the boxes are set keeps a stored frame choice from checking 2221
  // when frame folders are not allowed.
  if (!m_param.frameAllowed) {
    m_values.frame = 0;
    enable(m_hWnd, 2221, 0);
  }
  m_spaceEdit.Attach(FindDlgItem(1019));
  m_spaceEdit.Init(2, UCLength(20, 2, 600), UCLength(0, 2, 600), UCLength(10, 2, 600), &m_slider, 600, 0);
  m_spaceEdit.SetSliderPageStep(10);
  m_spaceEdit.SetLength(m_values.space);
  m_sliderButton.Attach(FindDlgItem(2106));
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_sliderButton.SetPopup(&m_slider);

  CheckDlgItem(m_hWnd, 1020, !m_values.frameArea);
  CheckDlgItem(m_hWnd, 1018, m_values.frameArea);
  CheckDlgItem(m_hWnd, 2221, m_values.frame);
  CheckDlgItem(m_hWnd, 2218, m_values.compress);
  SetFocus(FindDlgItem(1011));
  if (m_param.options & 1) enable(m_hWnd, IDCANCEL, 0);

  // Resolution and bit count come from the preset of the chosen kind, not from the loaded
  // settings; the loaded name shows only when the preset has none.
  const _LAYER_PROP preset = presetOf(m_values.frame == 1 ? 273 : 267);
  m_values.resolution = preset.resolution;
  m_values.bitCount = preset.bitCount;
  if (!preset.name.IsEmpty()) {
    m_values.name = preset.name;
    SetDlgItemTextA(m_hWnd, 1011, preset.name.GetStr());
  } else {
    SetDlgItemTextA(m_hWnd, 1011, m_values.name.GetStr());
  }
  UCWComboBox(FindDlgItem(1007)).SetCurSel(GetResolutionIndex(m_values.resolution));
  UCWComboBox(FindDlgItem(1258)).SetCurSel(GetBitCountIndex(m_values.bitCount));
  // OnCompress goes first, so a stored frame of 1 with compress 0 opens as a plain folder: it
  // clears 2221 before OnFrame looks at it. The other way round, OnFrame would check 2218 and keep
  // the frame.
  OnCompress();
  OnFrame();
  return 0;
}

void CWLayerFolderringDlg::EnableSpacing() {
  // A disabled box keeps its check mark, so the mark alone would leave the spacing controls usable
  // for a plain folder. Callers set the enabled state of 1018 before coming here.
  const int on = IsWindowEnabled(FindDlgItem(1018)) && DlgItemChecked(m_hWnd, 1018);
  for (int id : {1019, 1235, 2106}) enable(m_hWnd, id, on);
}

void CWLayerFolderringDlg::OnCompress() {
  const int on = DlgItemChecked(m_hWnd, 2218);
  enable(m_hWnd, 1007, on);
  enable(m_hWnd, 1258, on);
  if (on) {
    ApplyKindPreset(Kind());
    return;
  }
  // Cleared before the call so that OnFrame takes its plain branch, which ends there. With 2221
  // still checked, OnFrame would check 2218 again and undo the click.
  CheckDlgItem(m_hWnd, 2221, 0);
  OnFrame();
}

void CWLayerFolderringDlg::OnFrame() {
  if (DlgItemChecked(m_hWnd, 2221)) {
    enable(m_hWnd, 1018, 1);
    enable(m_hWnd, 1020, 1);
    EnableSpacing();
    ApplyKindPreset(273);
    // A frame folder needs its own resolution and bit count. Checking 2218 first sends OnCompress
    // down its "on" branch, which stops after the preset; unchecked, it would clear the frame
    // choice just made.
    CheckDlgItem(m_hWnd, 2218, 1);
    OnCompress();
    return;
  }
  for (int id : {1018, 1020, 1019, 1235, 2106}) enable(m_hWnd, id, 0);
  ApplyKindPreset(267);
}

int CWLayerFolderringDlg::ControlsToData() {
  // The item data of both boxes points to the value, a double or a 32-bit number, so it must be
  // read while the items exist, before WM_DESTROY. With nothing selected the old value stays.
  UCWComboBox resolutions(FindDlgItem(1007)), counts(FindDlgItem(1258));
  if (resolutions.GetCurSel() >= 0)
    m_values.resolution = *reinterpret_cast<double *>(resolutions.GetItemData(resolutions.GetCurSel()));
  if (counts.GetCurSel() >= 0)
    m_values.bitCount = static_cast<int32_t>(*reinterpret_cast<uint32_t *>(counts.GetItemData(counts.GetCurSel())));
  m_values.name = DlgItemText(m_hWnd, 1011);
  // 1018 alone decides, as 1020 is shown as its opposite.
  m_values.frameArea = DlgItemChecked(m_hWnd, 1018);
  m_values.frame = m_param.frameAllowed ? DlgItemChecked(m_hWnd, 2221) : 0;
  m_values.compress = DlgItemChecked(m_hWnd, 2218);
  UCLength space;
  m_spaceEdit.GetLength(space, 0);
  m_values.space = space;
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

BOOL CWLayerFolderringDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  // Child windows still exist during the parent's WM_DESTROY, so the combo data can be reached
  // here. The message then goes on to the base class.
  if (msg == WM_DESTROY) {
    UCWComboBox resolutions(FindDlgItem(1007)), counts(FindDlgItem(1258));
    QVLayerUtility::DestroyResolutionCombo(resolutions);
    QVLayerUtility::DestroyBitCountCombo(counts);
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case 2218: OnCompress(); return TRUE;
      case 2221: OnFrame(); return TRUE;
      case 1018: case 1020: EnableSpacing(); return TRUE;
      case 2106: {
        BOOL handled = FALSE;
        ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
        return TRUE;
      }
      // Other buttons, OK and Cancel among them, are left to the base class.
      default: break;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
