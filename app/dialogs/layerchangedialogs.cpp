/*
 * Runs the two conversion dialogs, one for frame lines and one for rulers, from stored answers to
 * accepted ones. Each constructor fills m_stored with presets, lays the settings store over them
 * and copies the result into m_values, which the controls then show. ControlsToData reads the
 * controls back into m_values and saves them, so a cancelled dialog leaves the store alone. The
 * resolution lists hold pointers as item data, which is why they are read on OK and released at
 * WM_DESTROY.
 */
#include "app/dialogs/layerchangedialogs.h"

#include "app/dialogs/dialogitems.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/res/qvres.h"

namespace {

// A remembered length of no size or a resolution of none is dropped rather than offered.
void ReadLength(UCRegKey &reg, UCLength &length, const char *label) {
  // Read into a temporary, so a missing or unusable value leaves the caller's length as it was.
  UCLength stored;
  if (reg.GetValue(stored, label) && stored.data > 0) length = stored;
}

void ReadResolution(UCRegKey &reg, double &resolution, const char *label) {
  double stored = 0;
  if (reg.GetValue(stored, label) && stored > 0) resolution = stored;
}

// An empty stored name is accepted here; DataToControls falls back to the preset name when it
// finds one.
void ReadName(UCRegKey &reg, UCString &name, const char *label) {
  UCString stored;
  if (reg.GetValue(stored, label)) name = stored;
}

void ReadFlag(UCRegKey &reg, int32_t &flag, const char *label) {
  int32_t stored = 0;
  // Any nonzero number becomes 1, so a flag is 0 or 1 whatever was stored.
  if (reg.GetValue(stored, label)) flag = stored ? 1 : 0;
}

}  // namespace

// ---- frame lines

namespace {

// Without a main object the result is a default-constructed property, so callers need no check of
// their own.
_LAYER_PROP presetOf(int kind) {
  _LAYER_PROP p;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(p, kind);
  return p;
}

QVPageDocument *pageOf(QVPageView *view) { return view ? view->GetPageDocument() : nullptr; }

// A name from the store or a preset, made unique among the page's layers.
void makeUnique(QVPageView *view, UCString &name) {
  // Without a view or its layer array there is nothing to compare with, and the name stays as it
  // is.
  if (view && view->GetLayerArray()) view->GetLayerArray()->GetUniqueLayerName(name, view->GetCurrentLayer());
}

void enable(HWND dialog, int id, int on) { ::EnableWindow(ucwFindDlgItem(dialog, id), on ? TRUE : FALSE); }

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

// The item data is the address of a double, so this must run before the list is released at
// WM_DESTROY. GetCurSel gives a negative index when nothing is selected, and the fallback then
// keeps the earlier value.
double selectedDouble(HWND dialog, int id, double fallback) {
  UCWComboBox box(ucwFindDlgItem(dialog, id));
  const int sel = box.GetCurSel();
  return sel >= 0 ? *reinterpret_cast<double *>(box.GetItemData(sel)) : fallback;
}

// Works like selectedDouble, but the item data points to an unsigned 32-bit number.
int32_t selectedBits(HWND dialog, int id, int32_t fallback) {
  UCWComboBox box(ucwFindDlgItem(dialog, id));
  const int sel = box.GetCurSel();
  return sel >= 0 ? static_cast<int32_t>(*reinterpret_cast<uint32_t *>(box.GetItemData(sel))) : fallback;
}

// The selector stays hidden, yet its selection still matters: OutputRules enables check box 2564
// only while index 0 is selected.
void fillSelector(HWND dialog) {
  UCWComboBox kinds(ucwFindDlgItem(dialog, 1048));
  ::ShowWindow(kinds, SW_HIDE);
  kinds.AddString(uiText(3113).GetStr());
  kinds.AddString(uiText(3114).GetStr());
  // The only target is the raster kind.
  kinds.SetCurSel(0);
}

// Flat buttons draw from the reflected message, and popup sliders report to their buttons.
BOOL reflect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // Other messages return FALSE here and go on to the dialog's own handling.
  if (msg != WM_DRAWITEM && msg != UCW_POPUPSLIDER_NOTIFY) return FALSE;
  BOOL handled = FALSE;
  result = ucwReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  return handled;
}

}  // namespace

CWFrameLineChangeDlg::CWFrameLineChangeDlg(QVPageView *view, double baseResolution, int rasterOnly, int keepForced)
    : m_settingsRoot(GetAppSettingsFolder()),
      m_view(view),
      m_baseResolution(baseResolution),
      m_rasterOnly(rasterOnly),
      m_keepForced(keepForced) {
  SetModule(qvResGetModule());
  const _LAYER_PROP raster = presetOf(269), frame = presetOf(273);
  m_stored.rasterLayerName = raster.name;
  m_stored.resolution = raster.resolution;
  m_stored.frameResolution = frame.resolution;
  m_stored.frameBitCount = frame.bitCount;
  if (CBaseApp *app = GetApp())
    if (const CAppPreference *prefs = app->GetPreferences()) m_stored.fillWhite = prefs->m_rulerFrameLineFillWhite;
  // The presets must already be in m_stored, because LoadFrom replaces just the values it finds.
  // The changes to m_values below must follow, because LoadSettings overwrites m_values.
  LoadSettings();
  if (QVPageDocument *page = pageOf(view)) {
    // The page may revise the resolutions. Only m_values takes the revised numbers; m_stored keeps
    // what was loaded.
    m_values.resolution = page->RevisionResolution(m_values.resolution);
    m_values.frameResolution = page->RevisionResolution(m_values.frameResolution);
  }
  // The margin is not among the stored answers; it starts from the main object's setting.
  if (const QVMain *main = QVMain::GetMain()) m_values.frameLength = main->m_frameMargin;
  if (m_rasterOnly) m_values.outputRaster = 1;
}

// Can be called again after m_settingsRoot is changed. Such a call replaces the constructor's
// revised resolutions in m_values with the stored ones, but carries the margin over.
int CWFrameLineChangeDlg::LoadSettings() {
  int loaded = 0;
  if (m_settingsRoot) loaded = LoadFrom(*m_settingsRoot);
  // The names are offered from the stored copy when the dialog opens, made unique there.
  const UCLength margin = m_values.frameLength;
  m_values = m_stored;
  m_values.frameLength = margin;
  m_values.rasterLayerName.Empty();
  m_values.frameLayerName.Empty();
  return loaded;
}

int CWFrameLineChangeDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  // When the key can't be opened, m_stored keeps its presets and the 0 tells the caller that
  // nothing was stored.
  if (!reg.Open(root, "Data\\FL_Change", UCRegKey::kRead)) return 0;
  FRAMELINECHANGEDLG_VALUES &v = m_stored;
  ReadName(reg, v.rasterLayerName, "ChangeFrameLineRasterLayerName");
  ReadName(reg, v.frameLayerName, "ChangeFrameLineFrameLayerName");
  ReadFlag(reg, v.leaveLayer, "ChangeFrameLineLeaveLayer");
  ReadFlag(reg, v.outputRaster, "ChangeFrameLineOutputRaster");
  ReadResolution(reg, v.resolution, "ChangeFrameLineResolution");
  ReadResolution(reg, v.frameResolution, "ChangeFrameLineFrameResolution");
  int32_t bits = 0;
  // A count of 0 or less is ignored, so the preset's bit count stays.
  if (reg.GetValue(bits, "ChangeFrameLineFrameBitCount") && bits > 0) v.frameBitCount = bits;
  ReadFlag(reg, v.frameSeparate, "ChangeFrameLineFrameSeparate");
  ReadFlag(reg, v.frameRasterize, "ChangeFrameLineFrameRasterize");
  ReadFlag(reg, v.nonOptimize, "ChangeFrameLinNonOptimize");
  return 1;
}

// Writes m_values, not m_stored, so Stored() still returns the earlier answers until LoadSettings
// runs again. The margin and the fill-white choice are not written. The labels must match those in
// LoadFrom letter for letter, or an answer is not found again.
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
  fillSelector(m_hWnd);
  // A name already in m_values, such as one from a recorded step, is shown unchanged. An empty one
  // is replaced by the stored name or else the preset, and only that replacement is made unique.
  UCString name = v.rasterLayerName;
  if (name.IsEmpty()) {
    name = m_stored.rasterLayerName.IsEmpty() ? presetOf(269).name : m_stored.rasterLayerName;
    makeUnique(m_view, name);
  }
  SetDlgItemTextA(m_hWnd, 1011, name.GetStr());
  QVPageDocument *page = pageOf(m_view);
  UCWComboBox resolutions(FindDlgItem(1007)), frameResolutions(FindDlgItem(1009)), frameBits(FindDlgItem(1595));
  QVLayerUtility::MakeResolutionCombo(page, resolutions, static_cast<LayerKind>(269), m_baseResolution, &v.resolution, 0);
  UCString frameName = v.frameLayerName;
  if (frameName.IsEmpty()) frameName = m_stored.frameLayerName.IsEmpty() ? presetOf(262).name : m_stored.frameLayerName;
  SetDlgItemTextA(m_hWnd, 1013, frameName.GetStr());
  QVLayerUtility::MakeResolutionCombo(page, frameResolutions, static_cast<LayerKind>(262), m_baseResolution,
                                      &v.frameResolution, 0);
  // The list builder takes an unsigned number, hence the local copy. The user's choice comes back
  // through selectedBits, not through this variable.
  unsigned bits = static_cast<unsigned>(v.frameBitCount);
  QVLayerUtility::MakeBitCountCombo(frameBits, static_cast<LayerKind>(262), &bits, 1);
  // Overrides a 0 set by the caller or the store. The box is checked and disabled, so
  // ControlsToData reads 1 again.
  if (m_keepForced) {
    v.leaveLayer = 1;
    enable(m_hWnd, 1015, 0);
  }
  CheckDlgItem(m_hWnd, 1015, v.leaveLayer != 0);
  // Set again here because a caller or a later LoadSettings may have replaced m_values since
  // construction.
  if (m_rasterOnly) v.outputRaster = 1;
  CheckDlgItem(m_hWnd, 2108, v.outputRaster);
  CheckDlgItem(m_hWnd, 2110, !v.outputRaster);
  m_marginEdit.Attach(FindDlgItem(1019));
  // A negative unit is replaced by 2, the unit that the limits below use.
  const int unit = v.frameLength.GetUnit() < 0 ? 2 : v.frameLength.GetUnit();
  // The margin may run from 0 to 20 in unit 2, so a typed 25 comes back as 20. Without a page the
  // base resolution is taken as 600.
  m_marginEdit.Init(unit, UCLength(20, 2, 600), UCLength(0, 2, 600), v.frameLength, &m_slider,
                    page ? page->GetPageInfo()->GetBaseResolution() : 600, 0);
  m_marginEdit.SetLength(v.frameLength);
  m_sliderButton.Attach(FindDlgItem(2106));
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  // This is the same slider object that the edit was given in Init, which ties the button to that
  // edit.
  m_sliderButton.SetPopup(&m_slider);
  ::ShowWindow(FindDlgItem(2564), m_showFillWhite ? SW_SHOW : SW_HIDE);
  CheckDlgItem(m_hWnd, 2564, v.fillWhite);
  CheckDlgItem(m_hWnd, 1432, v.frameSeparate);
  CheckDlgItem(m_hWnd, 1433, v.frameRasterize);
  CheckDlgItem(m_hWnd, 2569, v.nonOptimize);
  enable(m_hWnd, 1009, v.nonOptimize);
  enable(m_hWnd, 1595, v.nonOptimize);
  // OutputRules is not run for raster only, because with the raster output checked its call to
  // KindRules could enable the keep box 1015 again.
  if (m_rasterOnly)
    for (int id : {1015, 2108, 2110, 1009, 1595, 1013, 1019, 2106}) enable(m_hWnd, id, 0);
  else
    OutputRules();
  SetFocus(FindDlgItem(1011));
  return 0;
}

void CWFrameLineChangeDlg::KindRules() {
  for (int id : {1011, 1115, 1007, 2564}) enable(m_hWnd, id, 1);
  // A layer that must stay keeps its box disabled, however often the output is switched.
  if (!m_keepForced) enable(m_hWnd, 1015, 1);
}

// Works from the current check marks alone, so it can run at opening and again after each click on
// 2108, 2110 or 2569.
void CWFrameLineChangeDlg::OutputRules() {
  if (DlgItemChecked(m_hWnd, 2108)) {
    enable(m_hWnd, 1011, 1);
    enable(m_hWnd, 1048, 1);
    KindRules();
  } else {
    for (int id : {1007, 1048, 1011}) enable(m_hWnd, id, 0);
  }
  const int folder = DlgItemChecked(m_hWnd, 2110);
  for (int id : {1013, 1019, 2106, 1432, 1433, 2569}) enable(m_hWnd, id, folder);
  // The frame resolution and bit count lists need both marks. With the folder chosen and 2569
  // cleared they are off; checking 2569 turns them on.
  const int chosen = folder && DlgItemChecked(m_hWnd, 2569);
  enable(m_hWnd, 1009, chosen);
  enable(m_hWnd, 1595, chosen);
  // Must stay last: KindRules has just enabled 2564 without a condition in the raster case, and
  // this line settles its state for both outputs.
  enable(m_hWnd, 2564, !folder && UCWComboBox(FindDlgItem(1048)).GetCurSel() == 0);
}

// The values already in m_values serve as fallbacks, so a list without a selection leaves its
// number unchanged.
int CWFrameLineChangeDlg::ControlsToData() {
  FRAMELINECHANGEDLG_VALUES &v = m_values;
  // The selector holds the raster kind alone.
  v.layerKind = m_kinds[0];
  v.resolution = selectedDouble(m_hWnd, 1007, v.resolution);
  v.bitCount = 2;
  v.frameResolution = selectedDouble(m_hWnd, 1009, v.frameResolution);
  v.frameBitCount = selectedBits(m_hWnd, 1595, v.frameBitCount);
  v.rasterLayerName = DlgItemText(m_hWnd, 1011);
  v.frameLayerName = DlgItemText(m_hWnd, 1013);
  v.leaveLayer = DlgItemChecked(m_hWnd, 1015);
  v.outputRaster = DlgItemChecked(m_hWnd, 2108);
  UCLength margin;
  // Read through the edit control rather than from its text, so the margin comes back as a length
  // within the limits.
  m_marginEdit.GetLength(margin, 0);
  v.frameLength = margin;
  v.fillWhite = DlgItemChecked(m_hWnd, 2564);
  v.frameSeparate = DlgItemChecked(m_hWnd, 1432);
  v.frameRasterize = DlgItemChecked(m_hWnd, 1433);
  v.nonOptimize = DlgItemChecked(m_hWnd, 2569);
  // Reached when the answers are taken, never on a cancel. Without a settings root the answers
  // live in m_values alone.
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

BOOL CWFrameLineChangeDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  // Reflection comes first, so owner-draw and slider messages reach the controls before the dialog
  // looks at anything else.
  if (reflect(hwnd, msg, wParam, lParam, result)) return TRUE;
  // A parent gets WM_DESTROY while its child windows still exist, so the lists can still be
  // reached and their items released. There is no return here, and the base class sees the message
  // too.
  if (msg == WM_DESTROY)
    for (int id : {1007, 1009, 1595}) {
      UCWComboBox box(FindDlgItem(id));
      QVLayerUtility::DestroyResolutionCombo(box);
    }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && (id == 2108 || id == 2110 || id == 2569)) {
      // For raster only the click is taken without running the rules, which would undo the
      // disabling done at opening.
      if (!m_rasterOnly) OutputRules();
      return TRUE;
    }
    // Separating and rasterizing the frames exclude each other.
    if (code == BN_CLICKED && (id == 1432 || id == 1433)) {
      // Acts only when a box becomes checked: checking 1433 clears 1432. Clearing one leaves the
      // other alone, so both may be off.
      if (DlgItemChecked(m_hWnd, id)) CheckDlgItem(m_hWnd, id == 1432 ? 1433 : 1432, 0);
      return TRUE;
    }
    if (code == CBN_SELCHANGE && id == 1048) {
      KindRules();
      return TRUE;
    }
    if (code == BN_CLICKED && id == 2106) {
      BOOL handled = FALSE;
      // The click goes back to the slider button itself, which handles it.
      ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- rulers into a layer

CWRulerChangeDlg::CWRulerChangeDlg(QVPageView *view, double baseResolution, int keepForced)
    : m_settingsRoot(GetAppSettingsFolder()), m_view(view), m_baseResolution(baseResolution), m_keepForced(keepForced) {
  SetModule(qvResGetModule());
  const _LAYER_PROP raster = presetOf(269);
  m_stored.name = raster.name;
  m_stored.resolution = raster.resolution;
  // Needs the presets in m_stored first, and must run before the page revises the resolution in
  // m_values.
  LoadSettings();
  if (QVPageDocument *page = pageOf(view)) m_values.resolution = page->RevisionResolution(m_values.resolution);
}

// Unlike the frame margin, the line width belongs to the stored answers, so a reload replaces it
// in m_values.
int CWRulerChangeDlg::LoadSettings() {
  const int loaded = m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0;
  m_values = m_stored;
  m_values.name.Empty();
  return loaded;
}

int CWRulerChangeDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\RL_Change", UCRegKey::kRead)) return 0;
  ReadName(reg, m_stored.name, "ChangeRulerRasterLayerName");
  ReadFlag(reg, m_stored.leaveLayer, "ChangeRulerLeaveLayer");
  ReadResolution(reg, m_stored.resolution, "ChangeRulerResolution");
  // A stored width of 0 or less is dropped, and the default of 1.0 in unit 2 remains.
  ReadLength(reg, m_stored.lineWidth, "ChangeRulerLineWidth");
  return 1;
}

// Saves the accepted m_values; m_stored changes only at the next load.
void CWRulerChangeDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, "Data\\RL_Change", UCRegKey::kWrite)) return;
  reg.SetValue(m_values.name.GetStr(), "ChangeRulerRasterLayerName");
  reg.SetValue(m_values.leaveLayer, "ChangeRulerLeaveLayer");
  reg.SetValue(m_values.resolution, "ChangeRulerResolution");
  reg.SetValue(m_values.lineWidth, "ChangeRulerLineWidth");
}

int CWRulerChangeDlg::DataToControls() {
  fillSelector(m_hWnd);
  UCString name = m_values.name;
  // Only an empty name is filled in and made unique; a name set by the caller is shown as given.
  if (name.IsEmpty()) {
    name = m_stored.name.IsEmpty() ? presetOf(269).name : m_stored.name;
    makeUnique(m_view, name);
  }
  SetDlgItemTextA(m_hWnd, 1011, name.GetStr());
  QVPageDocument *page = pageOf(m_view);
  UCWComboBox resolutions(FindDlgItem(1007));
  QVLayerUtility::MakeResolutionCombo(page, resolutions, static_cast<LayerKind>(269), m_baseResolution,
                                      &m_values.resolution, 0);
  if (m_keepForced) {
    m_values.leaveLayer = 1;
    enable(m_hWnd, 1015, 0);
  }
  CheckDlgItem(m_hWnd, 1015, m_values.leaveLayer != 0);
  m_widthEdit.Attach(FindDlgItem(1072));
  const int unit = m_values.lineWidth.GetUnit() < 0 ? 2 : m_values.lineWidth.GetUnit();
  // The line width runs from 0.1 to 10 in unit 2, so a typed 0.01 comes back as 0.1.
  m_widthEdit.Init(unit, UCLength(10, 2, 600), UCLength(0.1, 2, 600), m_values.lineWidth, &m_slider,
                   page ? page->GetPageInfo()->GetBaseResolution() : 600, 0);
  m_widthEdit.SetLength(m_values.lineWidth);
  m_sliderButton.Attach(FindDlgItem(1277));
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_sliderButton.SetPopup(&m_slider);
  SetFocus(FindDlgItem(1011));
  return 0;
}

// Kind 269 and 2 bits are fixed, since a ruler has no other target here; the rest is read from the
// controls.
int CWRulerChangeDlg::ControlsToData() {
  m_values.layerKind = 269;
  m_values.resolution = selectedDouble(m_hWnd, 1007, m_values.resolution);
  m_values.bitCount = 2;
  m_values.name = DlgItemText(m_hWnd, 1011);
  m_values.leaveLayer = DlgItemChecked(m_hWnd, 1015);
  UCLength width;
  m_widthEdit.GetLength(width, 0);
  m_values.lineWidth = width;
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}

BOOL CWRulerChangeDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (reflect(hwnd, msg, wParam, lParam, result)) return TRUE;
  // The list items are released while the combo box still exists, and the message then continues
  // to the base class.
  if (msg == WM_DESTROY) {
    UCWComboBox box(FindDlgItem(1007));
    QVLayerUtility::DestroyResolutionCombo(box);
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == 1048) {
    for (int id : {1011, 1115, 1007}) enable(m_hWnd, id, 1);
    // As in KindRules, a forced keep box is never enabled again.
    if (!m_keepForced) enable(m_hWnd, 1015, 1);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 1277) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

