/*
 * Edits one layer's properties, with m_properties as the set of flags that says which of them
 * apply. DataToControls fills the controls from m_prop and enables them by flag, and
 * ControlsToData writes back the fields whose flags are set, plus the palette colour. The flags
 * are not fixed: OnBitCount and OnTraceType change them as the user picks a bit count or trace
 * type, so the flags at the time of reading decide what is stored. ProcessWindowMessage routes the
 * control messages to these handlers.
 */
#include "app/dialogs/layerpropertydlg.h"

#include "app/dialogs/dialogitems.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {

// The mask controls, switched together by EnableMask.
const int kMaskGroup[] = {1294, 1175, 1199, 1200, 1220, 1563};

// Anything but zero counts as on, so a masked flag such as q & LAYERPROP_NAME can be passed as it
// is.
void enable(HWND dialog, int id, int on) { ::EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void show(HWND dialog, int id, int on) { ::ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

// Ties an edit, a popup slider and its button into one number field from 0 to maximum, starting at
// value. A maximum of 100 also marks the field as a percentage: mask opacity uses that, the
// threshold runs to 255. The slider is given the edit's address and the button the slider's, so
// all three must live as long as the dialog; the callers pass members.
void linkSlider(UCWEdit &edit, UCWPopupSlider &slider, UCWFlatButton &button, HWND dialog, int editId, int buttonId,
                int maximum, int value) {
  edit.Attach(GetDlgItem(dialog, editId));
  edit.SetNumberRange(0, maximum, 0, maximum == 100 ? 100 : 127, 0, "%d");
  if (maximum == 100) edit.SetUnitText("%");
  edit.SetInt(value);
  slider.SetRange(maximum, 0, value);
  slider.AttachEdit(&edit, 0);
  slider.m_pageStep = 10;
  button.Attach(GetDlgItem(dialog, buttonId));
  button.SetStyle(UCWFB_POPUPSLIDER, 0);
  button.SetPopup(&slider);
}

}  // namespace

CWLayerPropertyDlg::CWLayerPropertyDlg(double pageResolution, uint32_t properties)
    : m_pageResolution(pageResolution), m_properties(properties) {
  SetModule(qvResGetModule());
  m_prop.resolution = 0;
  // The colours start with FF in their high byte, which the buttons never show and ControlsToData
  // carries over unchanged.
  m_prop.mainColor = 0xFF000000u;
  m_prop.subColor = 0xFFFFFFFFu;
  m_prop.paletteColor = 0xFFFFFFFFu;
  m_prop.maskColor = 0xFFFF0000u;
}

void CWLayerPropertyDlg::Relabel(int bits) {
  UCString first, second, third;
  // The call fills three texts, but only the first two have labels here.
  QVLayerUtility::GetLayerColorizeString(m_kind, bits, first, second, third);
  SetDlgItemTextA(m_hWnd, 1218, first.GetStr());
  SetDlgItemTextA(m_hWnd, 1219, second.GetStr());
}

void CWLayerPropertyDlg::EnableMask(int on) {
  for (int id : kMaskGroup) enable(m_hWnd, id, on);
}

int CWLayerPropertyDlg::DataToControls() {
  // Kind 269 has no second colour at 1 or 8 bits. Dropping the flag before it is copied to q below
  // disables the colour's controls and keeps ControlsToData from writing subColor; OnBitCount sets
  // it again when 2 bits are chosen.
  if (m_kind == 269 && (m_prop.bitCount == 1 || m_prop.bitCount == 8)) m_properties &= ~LAYERPROP_SUB;
  Relabel(m_prop.bitCount);
  m_opacityEdit.Attach(GetDlgItem(m_hWnd, 1227));
  m_opacityEdit.InitInt(m_hWnd, 100, 100, 0, 100, 0, VALUE_UNIT_PERCENT);
  m_opacityEdit.SetInt(m_prop.opacity);
  linkSlider(m_maskOpacityEdit, m_maskSlider, m_maskSliderButton, m_hWnd, 1199, 1200, 100, m_prop.maskOpacity);

  UCWComboBox resolutions(GetDlgItem(m_hWnd, 1007)), bits(GetDlgItem(m_hWnd, 1006));
  double resolution = m_prop.resolution;
  QVLayerUtility::MakeResolutionCombo(nullptr, resolutions, static_cast<LayerKind>(m_kind), m_pageResolution,
                                      &resolution, 1);
  unsigned bitCount = static_cast<unsigned>(m_prop.bitCount);
  QVLayerUtility::MakeBitCountCombo(bits, static_cast<LayerKind>(m_kind), &bitCount, 0);
  // With one entry or none there is nothing to choose.
  if (bits.GetCount() <= 1) enable(m_hWnd, 1006, 0);

  m_swap.Attach(GetDlgItem(m_hWnd, 1207));
  m_swap.SetText(uiText(7616).GetStr(), 0);
  m_swap.LoadIcon(20324, 0, qvResGetModule());
  m_lock.Attach(GetDlgItem(m_hWnd, 1174));
  m_lock.LoadIcon(20262, 0, qvResGetModule());
  m_lock.LoadIcon(20263, 1, qvResGetModule());
  m_lock.SetText(uiText(7615).GetStr(), 0);
  m_lock.SetText(uiText(7615).GetStr(), 1);
  m_lock.SetCheck(m_prop.lock, 0);
  m_lock.SetValue(m_prop.lock ? 1 : 0, 0);

  linkSlider(m_thresholdEdit, m_thresholdSlider, m_thresholdSliderButton, m_hWnd, 1197, 1198, 255, m_prop.threshold);
  UCWComboBox trace(GetDlgItem(m_hWnd, 1433));
  // The position in this list is the stored monoTraceType, and OnTraceType tests for entries 1 and
  // 3, so the order of the texts must not change.
  for (int id : {7610, 7611, 7612, 7613}) trace.AddString(uiText(id).GetStr());
  trace.SetCurSel(static_cast<int>(m_prop.monoTraceType));

  // An unnamed layer is offered its kind's preset name. m_prop.name itself stays empty until
  // ControlsToData reads the edit.
  UCString name = m_prop.name;
  if (name.IsEmpty())
    if (const QVMain *main = QVMain::GetMain()) {
      _LAYER_PROP preset;
      main->GetLayerProperty(preset, m_kind);
      name = preset.name;
    }
  SetDlgItemTextA(m_hWnd, 1013, name.GetStr());
  UCString kindName;
  QVLayerUtility::GetLayerKindName(kindName, static_cast<LayerKind>(m_kind));
  SetDlgItemTextA(m_hWnd, 1238, kindName.GetStr());
  CheckDlgItem(m_hWnd, 1091, m_prop.colorize);
  CheckDlgItem(m_hWnd, 1171, !m_prop.colorize);
  CheckDlgItem(m_hWnd, 1294, m_prop.visibleMaskArea);
  CheckDlgItem(m_hWnd, 1476, m_prop.layerizeRuler);
  CheckDlgItem(m_hWnd, 1497, m_prop.invisibleRuler);
  struct {
    CWColorSelectButton &button;
    int id;
    uint32_t colour;
  } colours[] = {{m_main, 1172, m_prop.mainColor},
                 {m_sub, 1173, m_prop.subColor},
                 {m_mask, 1175, m_prop.maskColor},
                 {m_palette, 1208, m_prop.paletteColor}};
  for (auto &c : colours) {
    c.button.Attach(GetDlgItem(m_hWnd, c.id));
    c.button.SetStyle(UCWFB_COLOR, 0);
    c.button.SetColor(c.colour & 0xFFFFFF, 0);
  }

  const uint32_t q = m_properties;
  enable(m_hWnd, 1013, q & LAYERPROP_NAME);
  enable(m_hWnd, 1007, q & LAYERPROP_RESOLUTION);
  enable(m_hWnd, 1174, q & LAYERPROP_LOCK);
  // Only ever disables: enabling by flag, as the lines around it do, would reopen a box that was
  // shut above for having a single entry.
  if (!(q & LAYERPROP_BITCOUNT)) enable(m_hWnd, 1006, 0);
  enable(m_hWnd, 1171, q & LAYERPROP_COLORIZE);
  enable(m_hWnd, 1091, q & LAYERPROP_COLORIZE);
  enable(m_hWnd, 1172, q & LAYERPROP_MAIN);
  enable(m_hWnd, 1218, q & LAYERPROP_MAIN);
  enable(m_hWnd, 1173, q & LAYERPROP_SUB);
  enable(m_hWnd, 1219, q & LAYERPROP_SUB);
  enable(m_hWnd, 1207, (q & LAYERPROP_MAIN) && (q & LAYERPROP_SUB));
  // The mask controls open for their own flag or, when tracing applies, for trace type 3.
  EnableMask((q & LAYERPROP_MASK) || ((q & LAYERPROP_TRACE) && m_prop.monoTraceType == 3));
  for (int id : {1433, 1197, 1198, 1432, 1328}) enable(m_hWnd, id, q & LAYERPROP_TRACE);
  enable(m_hWnd, 1227, q & LAYERPROP_OPACITY);
  m_opacityEdit.Enable((q & LAYERPROP_OPACITY) ? 1 : 0);
  // Remembered because 1453 stands for 1 and 1452 for 2, while any other value checks neither.
  // ControlsToData uses it to tell such a layer apart.
  m_startPrintability = m_prop.printability;
  CheckDlgItem(m_hWnd, 1453, m_prop.printability == 1);
  CheckDlgItem(m_hWnd, 1452, m_prop.printability == 2);
  enable(m_hWnd, 1452, q & LAYERPROP_PRINTABILITY);
  enable(m_hWnd, 1453, q & LAYERPROP_PRINTABILITY);
  enable(m_hWnd, 1476, q & LAYERPROP_RULERS);
  // 1497 can be used only while 1476 is unchecked; the click handler for 1476 keeps to the same
  // rule.
  enable(m_hWnd, 1497, (q & LAYERPROP_RULERS) && !DlgItemChecked(m_hWnd, 1476));
  OnTraceType();
  // Runs last so that, for kinds 269 and 274, the states that depend on the bit count win over
  // those set by flag. For other kinds it returns at once and OnTraceType's result stands.
  OnBitCount();
  return 1;
}

void CWLayerPropertyDlg::OnBitCount() {
  const int entry = UCWComboBox(GetDlgItem(m_hWnd, 1006)).GetCurSel();
  int bits = 0;
  // The bit count is worked out from the entry's position, so this must match the order in which
  // the box was filled: for kind 269 entry 2 means 8 bits, for kind 274 entry 0 means 2 and
  // anything else 32.
  if (m_kind == 269)
    bits = entry == 0 ? 1 : entry == 1 ? 2 : entry == 2 ? 8 : 32;
  else if (m_kind == 274)
    bits = entry == 0 ? 2 : 32;
  else
    return;
  Relabel(bits);
  if (bits == 8) {
    // Set before OnTraceType is called, which returns at once without this flag and would leave
    // the threshold and mask controls as they were.
    m_properties |= LAYERPROP_TRACE;
    enable(m_hWnd, 1172, 1);
    enable(m_hWnd, 1218, 1);
    enable(m_hWnd, 1173, 0);
    show(m_hWnd, 1219, 0);
    enable(m_hWnd, 1171, 1);
    enable(m_hWnd, 1091, 1);
    OnTraceType();
    enable(m_hWnd, 1432, 1);
    enable(m_hWnd, 1328, 1);
    return;
  }
  // Tracing belongs to 8 bits. With the flag gone, ControlsToData leaves the stored trace type and
  // threshold alone.
  m_properties &= ~LAYERPROP_TRACE;
  // 1 bit uses the main colour, 2 bits the main and the second, and 32 bits neither.
  const int main = bits == 1 || bits == 2, sub = bits == 2;
  enable(m_hWnd, 1172, main);
  enable(m_hWnd, 1218, main);
  show(m_hWnd, 1218, main);
  enable(m_hWnd, 1173, sub);
  enable(m_hWnd, 1219, sub);
  show(m_hWnd, 1219, sub);
  if (sub) m_properties |= LAYERPROP_SUB;
  enable(m_hWnd, 1091, main);
  EnableMask(0);
  for (int id : {1433, 1197, 1198, 1432, 1328}) enable(m_hWnd, id, 0);
}

void CWLayerPropertyDlg::OnTraceType() {
  if (!(m_properties & LAYERPROP_TRACE)) return;
  const int trace = UCWComboBox(GetDlgItem(m_hWnd, 1433)).GetCurSel();
  // The flag moves with the controls because ControlsToData goes by the flag, not by what is
  // enabled: with tracing on, mask settings are read for entry 3 only.
  if (trace == 3)
    m_properties |= LAYERPROP_MASK;
  else
    m_properties &= ~LAYERPROP_MASK;
  EnableMask(trace == 3);
  // The threshold matters to entry 1 alone.
  enable(m_hWnd, 1197, trace == 1);
  enable(m_hWnd, 1198, trace == 1);
  for (int id : {1433, 1432, 1328}) enable(m_hWnd, id, 1);
}

int CWLayerPropertyDlg::ControlsToData() {
  // Read once at the start, after the handlers have made their last changes to the flags. A
  // property without its flag keeps the value it came with.
  const uint32_t q = m_properties;
  _LAYER_PROP &p = m_prop;
  if (q & LAYERPROP_NAME) p.name = DlgItemText(m_hWnd, 1013);
  if (q & LAYERPROP_RESOLUTION) {
    static const double kFixed[] = {150, 300, 600, 1200};
    const int entry = UCWComboBox(GetDlgItem(m_hWnd, 1007)).GetCurSel();
    // Taken by position: entry 2 gives 600. No selection, or an entry past the fourth, leaves the
    // resolution as it was.
    if (entry >= 0 && entry < 4) p.resolution = kFixed[entry];
  }
  if (q & LAYERPROP_BITCOUNT) {
    UCWComboBox bits(GetDlgItem(m_hWnd, 1006));
    // The item data points to the bit count, so it has to be read before WM_DESTROY gives it up.
    if (bits.GetCurSel() >= 0) p.bitCount = static_cast<int32_t>(*reinterpret_cast<uint32_t *>(bits.GetItemData(bits.GetCurSel())));
  }
  if (q & LAYERPROP_OPACITY) m_opacityEdit.GetInt(p.opacity, 0);
  if (q & LAYERPROP_COLORIZE) p.colorize = DlgItemChecked(m_hWnd, 1091);
  // The button supplies the low 24 bits and the old high byte stays: 0xFF000000 with a button
  // colour of 0x123456 becomes 0xFF123456.
  if (q & LAYERPROP_MAIN) p.mainColor = (p.mainColor & 0xFF000000u) | (m_main.GetColor() & 0xFFFFFF);
  if (q & LAYERPROP_SUB) p.subColor = (p.subColor & 0xFF000000u) | (m_sub.GetColor() & 0xFFFFFF);
  if (q & LAYERPROP_RULERS) {
    p.layerizeRuler = DlgItemChecked(m_hWnd, 1476);
    p.invisibleRuler = DlgItemChecked(m_hWnd, 1497);
  }
  if (q & LAYERPROP_LOCK) p.lock = m_lock.GetCheck();
  // A layer that began with another value shows neither box checked. Without this test, pressing
  // OK would turn that value into 2.
  if ((q & LAYERPROP_PRINTABILITY) && (m_startPrintability == 1 || m_startPrintability == 2))
    p.printability = DlgItemChecked(m_hWnd, 1453) ? 1 : 2;
  if (q & LAYERPROP_TRACE) {
    p.monoTraceType = static_cast<uint32_t>(UCWComboBox(GetDlgItem(m_hWnd, 1433)).GetCurSel());
    m_thresholdEdit.GetInt(p.threshold, 0);
  }
  if (q & LAYERPROP_MASK) {
    p.visibleMaskArea = DlgItemChecked(m_hWnd, 1294);
    m_maskOpacityEdit.GetInt(p.maskOpacity, 0);
    p.maskColor = (p.maskColor & 0xFF000000u) | (m_mask.GetColor() & 0xFFFFFF);
  }
  // The one property written without asking a flag.
  p.paletteColor = (p.paletteColor & 0xFF000000u) | (m_palette.GetColor() & 0xFFFFFF);
  return 1;
}

BOOL CWLayerPropertyDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  // The combo boxes still exist at this point, so their item data can be released before the base
  // class sees the message.
  if (msg == WM_DESTROY) {
    UCWComboBox resolutions(GetDlgItem(m_hWnd, 1007)), bits(GetDlgItem(m_hWnd, 1006));
    QVLayerUtility::DestroyResolutionCombo(resolutions);
    QVLayerUtility::DestroyBitCountCombo(bits);
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    // Owner-drawn buttons get their click back first, so the cases below read a button's state
    // after it has had its turn. The result is ignored, because those cases must run either way.
    if (from && code == BN_CLICKED && (GetWindowLongA(from, GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
      BOOL handled = FALSE;
      ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    }
    if (code == CBN_SELCHANGE && id == 1006) OnBitCount();
    if (code == CBN_SELCHANGE && id == 1433) OnTraceType();
    // Brings the lock's value in line with its check state, the same pairing DataToControls sets
    // up.
    if (code == BN_CLICKED && id == 1174) m_lock.SetValue(m_lock.GetCheck() ? 1 : 0, 1);
    if (code == BN_CLICKED && id == 1207) {
      // Held in a local because the next call overwrites it. The swap stays in the buttons until
      // ControlsToData reads them.
      const COLORREF main = m_main.GetColor();
      m_main.SetColor(m_sub.GetColor(), 1);
      m_sub.SetColor(main, 1);
    }
    if (code == BN_CLICKED && id == 1476 && (m_properties & LAYERPROP_RULERS))
      enable(m_hWnd, 1497, !DlgItemChecked(m_hWnd, 1476));
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
