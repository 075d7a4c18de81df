#include "app/dialogs/layerchangedialogs.h"

#include "app/dialogs/dialogitems.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/res/qvres.h"

namespace {

// A length entered in millimetres keeps the resolution it had.
UCLength Millimetres(double mm, const UCLength &was) { return UCLength(mm, 2, was.GetResolution()); }

// A remembered length of no size or a resolution of none is dropped rather than offered.
void ReadLength(UCRegKey &reg, UCLength &length, const char *label) {
  UCLength stored;
  if (reg.GetValue(stored, label) && stored.data > 0) length = stored;
}

void ReadResolution(UCRegKey &reg, double &resolution, const char *label) {
  double stored = 0;
  if (reg.GetValue(stored, label) && stored > 0) resolution = stored;
}

void ReadName(UCRegKey &reg, UCString &name, const char *label) {
  UCString stored;
  if (reg.GetValue(stored, label)) name = stored;
}

void ReadFlag(UCRegKey &reg, int32_t &flag, const char *label) {
  int32_t stored = 0;
  if (reg.GetValue(stored, label)) flag = stored ? 1 : 0;
}

}  // namespace

// ---- frame lines

CWFrameLineChangeDlg::CWFrameLineChangeDlg(QVPageView *view, double pageResolution, int inside, int locked)
    : m_settingsRoot(GetAppSettingsFolder()), m_view(view), m_pageResolution(pageResolution), m_inside(inside),
      m_locked(locked) {
  SetModule(qvResGetModule());
}

int CWFrameLineChangeDlg::IsOffered(int32_t layerKind, int inside) {
  return layerKind == 269 || layerKind == 263 || (layerKind == 257 && inside);
}

int CWFrameLineChangeDlg::LoadSettings() { return m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0; }

int CWFrameLineChangeDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\FL_Change", UCRegKey::kRead)) return 0;
  FRAMELINECHANGEDLG_VALUES &v = m_values;
  ReadName(reg, v.rasterLayerName, "ChangeFrameLineRasterLayerName");
  ReadName(reg, v.frameLayerName, "ChangeFrameLineFrameLayerName");
  ReadFlag(reg, v.leaveLayer, "ChangeFrameLineLeaveLayer");
  ReadFlag(reg, v.outputRaster, "ChangeFrameLineOutputRaster");
  ReadResolution(reg, v.resolution, "ChangeFrameLineResolution");
  ReadResolution(reg, v.frameResolution, "ChangeFrameLineFrameResolution");
  int32_t bits = 0;
  if (reg.GetValue(bits, "ChangeFrameLineFrameBitCount") && (bits == 1 || bits == 2 || bits == 8 || bits == 32))
    v.frameBitCount = bits;
  ReadFlag(reg, v.frameSeparate, "ChangeFrameLineFrameSeparate");
  ReadFlag(reg, v.frameRasterize, "ChangeFrameLineFrameRasterize");
  ReadFlag(reg, v.nonOptimize, "ChangeFrameLinNonOptimize");
  return 1;
}

void CWFrameLineChangeDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\FL_Change", UCRegKey::kWrite)) return;
  const FRAMELINECHANGEDLG_VALUES &v = m_values;
  reg.SetValue(v.rasterLayerName.GetStr(), "ChangeFrameLineRasterLayerName");
  reg.SetValue(v.frameLayerName.GetStr(), "ChangeFrameLineFrameLayerName");
  reg.SetValue(v.leaveLayer, "ChangeFrameLineLeaveLayer");
  reg.SetValue(v.outputRaster, "ChangeFrameLineOutputRaster");
  reg.SetValue(v.resolution, "ChangeFrameLineResolution");
  reg.SetValue(v.frameResolution, "ChangeFrameLineFrameResolution");
  reg.SetValue(v.frameBitCount, "ChangeFrameLineFrameBitCount");
  reg.SetValue(v.frameSeparate, "ChangeFrameLineFrameSeparate");
  reg.SetValue(v.frameRasterize, "ChangeFrameLineFrameRasterize");
  reg.SetValue(v.nonOptimize, "ChangeFrameLinNonOptimize");
}

int CWFrameLineChangeDlg::DataToControls() {
  FRAMELINECHANGEDLG_VALUES &v = m_values;
  // A locked layer cannot go: it is kept, hidden.
  if (m_locked) v.leaveLayer = 1;
  if (!IsOffered(v.layerKind, m_inside)) v.layerKind = 269;
  CheckDlgItem(m_hWnd, 1000, v.leaveLayer);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1000), m_locked ? FALSE : TRUE);
  CheckDlgItem(m_hWnd, 1001, v.outputRaster);
  SetDlgItemInt(m_hWnd, 1002, static_cast<UINT>(v.layerKind), TRUE);
  SetDlgItemDouble(m_hWnd, 1003, v.resolution);
  SetDlgItemDouble(m_hWnd, 1004, v.frameResolution);
  SetDlgItemInt(m_hWnd, 1005, static_cast<UINT>(v.frameBitCount), TRUE);
  SetDlgItemTextA(m_hWnd, 1006, v.rasterLayerName);
  SetDlgItemTextA(m_hWnd, 1007, v.frameLayerName);
  SetDlgItemDouble(m_hWnd, 1008, v.frameLength.GetAs(2));
  CheckDlgItem(m_hWnd, 1009, v.fillWhite);
  CheckDlgItem(m_hWnd, 1010, v.frameSeparate);
  CheckDlgItem(m_hWnd, 1011, v.frameRasterize);
  CheckDlgItem(m_hWnd, 1012, v.nonOptimize);
  return 1;
}

int CWFrameLineChangeDlg::ValidateControls() {
  FRAMELINECHANGEDLG_VALUES v = m_values;
  v.leaveLayer = m_locked ? 1 : DlgItemChecked(m_hWnd, 1000);
  v.outputRaster = DlgItemChecked(m_hWnd, 1001);
  v.layerKind = DlgItemInt(m_hWnd, 1002, v.layerKind);
  const double resolution = DlgItemDouble(m_hWnd, 1003), frameResolution = DlgItemDouble(m_hWnd, 1004);
  const double length = DlgItemDouble(m_hWnd, 1008);
  v.frameBitCount = DlgItemInt(m_hWnd, 1005, v.frameBitCount);
  v.rasterLayerName = DlgItemText(m_hWnd, 1006);
  v.frameLayerName = DlgItemText(m_hWnd, 1007);
  v.fillWhite = DlgItemChecked(m_hWnd, 1009);
  v.frameSeparate = DlgItemChecked(m_hWnd, 1010);
  v.frameRasterize = DlgItemChecked(m_hWnd, 1011);
  v.nonOptimize = DlgItemChecked(m_hWnd, 1012);
  // A kind not offered, no resolution, no length or no name for what is made keeps the dialog open.
  if (v.outputRaster && !IsOffered(v.layerKind, m_inside)) return 0;
  if (resolution <= 0 || frameResolution <= 0 || length <= 0) return 0;
  if (v.outputRaster ? v.layerKind != 257 && v.rasterLayerName.IsEmpty() : v.frameLayerName.IsEmpty()) return 0;
  v.resolution = resolution;
  v.frameResolution = frameResolution;
  v.frameLength = Millimetres(length, v.frameLength);
  v.bitCount = 2;
  m_values = v;
  return 1;
}

int CWFrameLineChangeDlg::ControlsToData() {
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

// ---- rulers into a layer

CWRulerChangeDlg::CWRulerChangeDlg(QVPageView *view, double pageResolution, int locked)
    : m_settingsRoot(GetAppSettingsFolder()), m_view(view), m_pageResolution(pageResolution), m_locked(locked) {
  SetModule(qvResGetModule());
}

int CWRulerChangeDlg::LoadSettings() { return m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0; }

int CWRulerChangeDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\RL_Change", UCRegKey::kRead)) return 0;
  ReadName(reg, m_values.name, "ChangeRulerRasterLayerName");
  ReadFlag(reg, m_values.leaveLayer, "ChangeRulerLeaveLayer");
  ReadResolution(reg, m_values.resolution, "ChangeRulerResolution");
  ReadLength(reg, m_values.lineWidth, "ChangeRulerLineWidth");
  return 1;
}

void CWRulerChangeDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\RL_Change", UCRegKey::kWrite)) return;
  reg.SetValue(m_values.name.GetStr(), "ChangeRulerRasterLayerName");
  reg.SetValue(m_values.leaveLayer, "ChangeRulerLeaveLayer");
  reg.SetValue(m_values.resolution, "ChangeRulerResolution");
  reg.SetValue(m_values.lineWidth, "ChangeRulerLineWidth");
}

int CWRulerChangeDlg::DataToControls() {
  if (m_locked) m_values.leaveLayer = 1;
  if (!IsOffered(m_values.layerKind)) m_values.layerKind = 269;
  CheckDlgItem(m_hWnd, 1000, m_values.leaveLayer);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1000), m_locked ? FALSE : TRUE);
  SetDlgItemInt(m_hWnd, 1001, static_cast<UINT>(m_values.layerKind), TRUE);
  SetDlgItemDouble(m_hWnd, 1002, m_values.resolution);
  SetDlgItemTextA(m_hWnd, 1003, m_values.name);
  SetDlgItemDouble(m_hWnd, 1004, m_values.lineWidth.GetAs(2));
  return 1;
}

int CWRulerChangeDlg::ValidateControls() {
  RULERCHANGEDLG_VALUES v = m_values;
  v.leaveLayer = m_locked ? 1 : DlgItemChecked(m_hWnd, 1000);
  v.layerKind = DlgItemInt(m_hWnd, 1001, v.layerKind);
  const double resolution = DlgItemDouble(m_hWnd, 1002), width = DlgItemDouble(m_hWnd, 1004);
  v.name = DlgItemText(m_hWnd, 1003);
  if (!IsOffered(v.layerKind) || resolution <= 0 || width <= 0 || v.name.IsEmpty()) return 0;
  v.resolution = resolution;
  v.lineWidth = Millimetres(width, v.lineWidth);
  m_values = v;
  return 1;
}

int CWRulerChangeDlg::ControlsToData() {
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

// ---- ruler line widths

CWChangeRulerDlg::CWChangeRulerDlg(QVLayer *rulerLayer) : m_settingsRoot(GetAppSettingsFolder()), m_rulers(rulerLayer) {
  SetModule(qvResGetModule());
}

int CWChangeRulerDlg::LoadSettings() { return m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0; }

int CWChangeRulerDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\ChangeRulerDlg", UCRegKey::kRead)) return 0;
  CHANGERULERDLG_VALUES &v = m_values;
  ReadFlag(reg, v.drawLine, "ChangeRulerDrawLine");
  ReadFlag(reg, v.drawFill, "ChangeRulerDrawFill");
  ReadFlag(reg, v.drawIn, "ChangeRulerDrawIn");
  ReadFlag(reg, v.drawOut, "ChangeRulerDrawOut");
  ReadFlag(reg, v.leaveLayer, "ChangeRulerDrawLeaveLayer");
  ReadLength(reg, v.lineWidth, "ChangeRulerDrawLineWidth");
  ReadLength(reg, v.inLength, "ChangeRulerDrawInLength");
  ReadLength(reg, v.outLength, "ChangeRulerDrawOutLength");
  return 1;
}

void CWChangeRulerDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\ChangeRulerDlg", UCRegKey::kWrite)) return;
  const CHANGERULERDLG_VALUES &v = m_values;
  reg.SetValue(v.drawLine, "ChangeRulerDrawLine");
  reg.SetValue(v.drawFill, "ChangeRulerDrawFill");
  reg.SetValue(v.drawIn, "ChangeRulerDrawIn");
  reg.SetValue(v.drawOut, "ChangeRulerDrawOut");
  reg.SetValue(v.leaveLayer, "ChangeRulerDrawLeaveLayer");
  reg.SetValue(v.lineWidth, "ChangeRulerDrawLineWidth");
  reg.SetValue(v.inLength, "ChangeRulerDrawInLength");
  reg.SetValue(v.outLength, "ChangeRulerDrawOutLength");
}

int CWChangeRulerDlg::DataToControls() {
  const CHANGERULERDLG_VALUES &v = m_values;
  CheckDlgItem(m_hWnd, 1000, v.drawLine);
  CheckDlgItem(m_hWnd, 1001, v.drawFill);
  CheckDlgItem(m_hWnd, 1002, v.drawIn);
  CheckDlgItem(m_hWnd, 1003, v.drawOut);
  CheckDlgItem(m_hWnd, 1004, v.leaveLayer);
  SetDlgItemDouble(m_hWnd, 1005, v.lineWidth.GetAs(2));
  SetDlgItemDouble(m_hWnd, 1006, v.inLength.GetAs(2));
  SetDlgItemDouble(m_hWnd, 1007, v.outLength.GetAs(2));
  return 1;
}

int CWChangeRulerDlg::ValidateControls() {
  CHANGERULERDLG_VALUES v = m_values;
  v.drawLine = DlgItemChecked(m_hWnd, 1000);
  v.drawFill = DlgItemChecked(m_hWnd, 1001);
  v.drawIn = DlgItemChecked(m_hWnd, 1002);
  v.drawOut = DlgItemChecked(m_hWnd, 1003);
  v.leaveLayer = DlgItemChecked(m_hWnd, 1004);
  const double width = DlgItemDouble(m_hWnd, 1005), in = DlgItemDouble(m_hWnd, 1006), out = DlgItemDouble(m_hWnd, 1007);
  // Nothing to draw, or a width of no size, keeps the dialog open.
  if ((!v.drawLine && !v.drawFill) || width <= 0 || in < 0 || out < 0) return 0;
  v.lineWidth = Millimetres(width, v.lineWidth);
  v.inLength = Millimetres(in, v.inLength);
  v.outLength = Millimetres(out, v.outLength);
  m_values = v;
  return 1;
}

int CWChangeRulerDlg::ControlsToData() {
  if (m_rulers) {
    for (int i = 0; i < m_rulers->GetRulerCount(); ++i) m_rulers->GetRulerObject(i)->SetLineWidth(m_values.lineWidth);
  }
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}
