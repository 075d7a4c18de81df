/*
 * Fills the halftone and pattern panes from the control's tone and writes the user's input
 * straight back to it. Window messages enter through CWTonePaneBase::ProcessWindowMessage, which
 * sorts them into OnEditChanged or OnCommand; a handler that alters the tone then calls Changed().
 * In the other direction UpdateControls copies the tone into the fields while the updating flag is
 * up, so that edit notices raised by the filling are not taken for typing. The tone and that flag
 * belong to CWToneSettingCtrl and are shared by the panes. In the halftone pane the kind list also
 * decides which child dialog is visible.
 */
#include "app/dialogs/tonepanes.h"

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/dialogs/controlresize.h"
#include "app/dialogs/simpletonedlg.h"
#include "app/dialogs/tonechildctrls.h"
#include "app/dialogs/tonesettingctrl.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"

namespace {

// The string and data arrays are read in pairs by index: entry 2 of the kind list is text 10142
// with data 3. The data word is what gets stored in the tone, so reorder a text only together with
// its data.
constexpr int kKindStrings[3] = {10140, 10141, 10142};
constexpr int kKindData[3] = {1, 2, 3};
constexpr int kDotColourStrings[2] = {10120, 10121};
constexpr int kDotColourData[2] = {0, 0xFFFFFF};
constexpr int kDrawModeStrings[3] = {10135, 10136, 10137};
constexpr int kDrawModeData[3] = {1, 2, 3};
constexpr int kPatternRepeatStrings[3] = {10153, 10154, 10157};
// The data is not the list index here: the third entry stands for 4. That is why selections are
// looked up by item data and not by position.
constexpr int kRepeatData[3] = {1, 2, 4};

}  // namespace

// ---- what the panes share

QVTone *CWTonePaneBase::Tone() const { return m_control->GetTone(); }
int CWTonePaneBase::Updating() const { return m_control->IsUpdating(); }
int CWTonePaneBase::ReadOnly() const { return m_control->IsReadOnly(); }
void CWTonePaneBase::Changed() { m_control->OnToneChanged(); }

// Replaces the list's whole content, which also drops its selection, so callers follow it with
// SelectData when a value has to show.
void CWTonePaneBase::FillList(int id, const int *strings, const int *data, int count) {
  HWND list = FindDlgItem(id);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) {
    UCString text;
    text.LoadStringA(static_cast<UINT>(strings[i]));
    const LRESULT at = ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetStr()));
    // The data goes to the index that CB_ADDSTRING returned, not to i, because a sorting combo box
    // may insert the text elsewhere. A negative result means the text was not added, and there is
    // no item to tag.
    if (at >= 0) ::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), data[i]);
  }
}

// Walks the items and stops at the first match. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting
// from code does not come back through OnCommand.
void CWTonePaneBase::SelectData(int id, intptr_t value) {
  HWND list = FindDlgItem(id);
  const int count = static_cast<int>(::SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
      ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
}

// With no selection CB_GETCURSEL gives a negative index, which becomes -1. The data words the
// panes put in their lists are zero or above, up to 0xFFFFFF, so a negative result cannot be
// mistaken for an item.
intptr_t CWTonePaneBase::SelectedData(int id) {
  HWND list = FindDlgItem(id);
  const LRESULT at = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  return at >= 0 ? ::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) : -1;
}

void CWTonePaneBase::EnableItem(int id, int on) { ::EnableWindow(FindDlgItem(id), on ? TRUE : FALSE); }

// Without a layer only the scale is stored. With one, the tone reports how far its origin has to
// move for the new scale, and that shift is added to the layer's offset: offset (10, 4) with shift
// (-2.5, 0) becomes (7.5, 4). The offset is read before the scale is set, since the shift is
// relative to it.
void CWTonePaneBase::SetScaleAnchored(double scale, int pageToLayer) {
  QVTone *tone = Tone();
  QVToneLayer *layer = m_control->GetLayer();
  if (!layer) {
    tone->SetImageResolution(scale);
    return;
  }
  UCPointD angle = layer->GetToneAnglePoint();
  if (pageToLayer) angle = layer->PageToLayer(angle);
  const UCPointD offset = layer->GetToneOffset();
  const UCPointD shift = tone->SetImageResolution(scale, angle, offset);
  // A zero shift skips the write, so the layer's offset is touched only when it really moves.
  if (shift.x != 0 || shift.y != 0) layer->SetToneOffset(UCPointD(offset.x + shift.x, offset.y + shift.y));
}

// Only messages for this window in map 0 are looked at here; what is not consumed goes on to the
// dialog base class. lParam is read as a CONTROLNOTIFY only after the message number has been
// checked, because for other messages it holds something else.
BOOL CWTonePaneBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (hwnd == m_hWnd && map == 0) {
    // A popup slider writes its edit without an edit notification; it tells the pane itself.
    const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
    if (sent && sent->code == POPUPNOTIFY_CHANGED) {
      // EditOfSlider turns the slider's id into its edit's id, so dragging and typing share one
      // handler. A result of 0 lets the message travel on to the base class.
      if (const int edit = EditOfSlider(sent->id)) {
        // While the fields are being filled, or with no tone set, the notice is swallowed without
        // touching the tone.
        if (!Updating() && Tone()) OnEditChanged(edit);
        result = 0;
        return TRUE;
      }
    }
    if (msg == WM_DRAWITEM) {
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam))) {
        result = TRUE;
        return TRUE;
      }
      // Flat buttons draw themselves when their drawing comes back to them.
      BOOL handled = FALSE;
      result = ucwReflectNotifications(m_hWnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
    }
    // The handlers use Tone() without a null check of their own; this test is what guarantees them
    // a tone. Without a tone the command goes to the base class.
    if (msg == WM_COMMAND && Tone()) {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (code == EN_CHANGE) {
        // Only EN_CHANGE is held back during an update. Other codes reach OnCommand regardless, so
        // a handler that cares must ask Updating() itself.
        if (!Updating()) OnEditChanged(id);
      } else {
        OnCommand(id, code);
      }
      result = 0;
      return TRUE;
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the halftone pane

CWPointToneCtrl::CWPointToneCtrl(CWToneSettingCtrl *control) : CWTonePaneBase(control) {
  // The order is fixed: ShowChild picks by these indexes, and RefreshSizeField casts slot 1 to the
  // gradation child and slot 2 to the image child. Only the objects are made here; their windows
  // follow in DataToControls.
  m_children[0] = new CWToneLineCtrl(control);
  m_children[1] = new CWToneGradCtrl(control);
  m_children[2] = new CWToneImageCtrl(control);
  m_children[3] = new CWToneMosaicCtrl(control);
}

CWPointToneCtrl::~CWPointToneCtrl() { DestroyChildren(); }

// Destroys a child's window before its object, as the window's messages are handled by that
// object. The slots are nulled, so the second run, from the destructor after WM_DESTROY, finds
// nothing left to do.
void CWPointToneCtrl::DestroyChildren() {
  for (CWToneChildCtrl *&child : m_children) {
    if (child && static_cast<HWND>(*child)) ::DestroyWindow(*child);
    delete child;
    child = nullptr;
  }
  m_shown = nullptr;
}

BOOL CWPointToneCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  // A parent receives WM_DESTROY before its child windows are destroyed, so the children can still
  // be taken down here in a controlled order.
  if (hwnd == m_hWnd && map == 0 && msg == WM_DESTROY) DestroyChildren();
  return CWTonePaneBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CWPointToneCtrl::AttachControls() {
  AttachControl(kLine, m_line);
  AttachControl(kAngle, m_angle);
  AttachControl(kSecondAngle, m_secondAngle);
  AttachControl(kNoiseSize, m_noiseSize);
  AttachControl(kNoiseDw, m_noiseDw);
  AttachControl(kLinePresets, m_presets);
}

int CWPointToneCtrl::DataToControls() {
  // The line field passes -1 where the others pass a slider id, and EditOfSlider has no case for
  // it. Its changes come from typing or from the preset menu.
  m_line.InitDoubleRange(m_hWnd, -1, DoubleRange(85.0, 5.0, 60.0), 0, VALUE_UNIT_NONE, "%.1f", 1);
  m_angle.InitInt(m_hWnd, kAngleSlider, 359, 0, 0, 0, VALUE_UNIT_NONE);
  m_angle.SetSliderPageStep(45);
  m_secondAngle.InitInt(m_hWnd, kSecondAngleSlider, 359, 0, 0, 0, VALUE_UNIT_NONE);
  m_secondAngle.SetSliderPageStep(45);
  m_noiseSize.InitInt(m_hWnd, kNoiseSizeSlider, 1000, 10, 100, 0, VALUE_UNIT_NONE);
  m_noiseSize.SetSliderPageStep(25);
  m_noiseDw.InitInt(m_hWnd, kNoiseDwSlider, 1000, 0, 0, 0, VALUE_UNIT_NONE);
  m_noiseDw.SetSliderPageStep(25);
  int shapeStrings[24], shapeData[24];
  // Text ids and data run in step: i = 0 gives text 10201 with data 1, and i = 23 gives text 10224
  // with data 24.
  for (int i = 0; i < 24; ++i) shapeStrings[i] = 10201 + i, shapeData[i] = i + 1;
  FillList(kDotShape, shapeStrings, shapeData, 24);
  FillList(kDotColour, kDotColourStrings, kDotColourData, 2);
  FillList(kDrawMode, kDrawModeStrings, kDrawModeData, 3);

  RECT area = ucwChildRect(m_hWnd, FindDlgItem(kChildArea));
  const RECT kinds = ucwChildRect(m_hWnd, FindDlgItem(kKind));
  // The children start below the kind list, whatever the top of the placeholder is, and are inset
  // by 2 pixels on each side.
  area.top = kinds.bottom;
  ::InflateRect(&area, -2, -2);
  // The child windows are created hidden, all at the same place. UpdateControls below then reveals
  // the one that fits the tone.
  for (CWToneChildCtrl *child : m_children) {
    child->SetModule(qvResGetModule());
    if (child->Create(static_cast<UCWMessageLoop *>(nullptr), m_hWnd)) {
      ucwMoveChild(*child, area);
      ::ShowWindow(*child, SW_HIDE);
    }
  }
  UpdateControls();
  return 1;
}

void CWPointToneCtrl::UpdateControls() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  // The flag's former value is put back at the end instead of 0, because
  // CWToneSettingCtrl::UpdateControls calls this with the flag already up and still relies on it
  // afterwards.
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_line.SetDouble(tone->GetLine(), "%.1f");
  m_angle.SetInt(tone->GetScreeningAngle());
  ::CheckDlgButton(m_hWnd, kAngleAlone, tone->IsScreeningCheck() ? BST_CHECKED : BST_UNCHECKED);
  m_noiseSize.SetInt(tone->GetNoiseSize());
  m_noiseDw.SetInt(tone->GetNoiseDw());
  m_secondAngle.SetInt(tone->GetDefaultViewAngle());
  SelectData(kDotColour, static_cast<intptr_t>(tone->GetSpotColor()));
  SelectData(kDotShape, tone->GetScreeningType());
  SelectData(kDrawMode, tone->GetViewType());
  ::CheckDlgButton(m_hWnd, kOption, m_control->GetOptionCheck() ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kPreviewCheck, m_control->IsPreviewShown() ? BST_CHECKED : BST_UNCHECKED);

  ::SendMessageA(FindDlgItem(kKind), CB_RESETCONTENT, 0, 0);
  const int kind = tone->GetToneType();
  // Kinds from halftone to image can be exchanged for one another, so all three are offered.
  // Mosaic and gray tones get a list with just their own entry, which leaves nothing to switch to.
  // For other kinds the list stays empty.
  if (kind >= QVTone::TONE_HALFTONE && kind <= QVTone::TONE_IMAGE) {
    FillList(kKind, kKindStrings, kKindData, 3);
    SelectData(kKind, kind);
  } else if (kind == QVTone::TONE_MOSAIC || kind == QVTone::TONE_GRAY) {
    const int text = kind == QVTone::TONE_MOSAIC ? 10145 : 10144;
    FillList(kKind, &text, &kind, 1);
    SelectData(kKind, kind);
  }
  m_filled = tone;
  // Has to follow the filling of the kind list, because ShowChild reads the kind from the list's
  // selection and not from the tone.
  ShowChild();
  m_control->SetUpdating(updating);
  // Comes last because it reads the dot shape's selection and the shown child, both set above.
  UpdateEnable();
}

void CWPointToneCtrl::ShowChild() {
  const intptr_t kind = SelectedData(kKind);
  // Data 1, 2, 3 and 6 map to slots 0 to 3. Anything else, including the -1 of an empty selection,
  // shows no child.
  CWToneChildCtrl *chosen = kind == 1   ? m_children[0]
                            : kind == 2 ? m_children[1]
                            : kind == 3 ? m_children[2]
                            : kind == 6 ? m_children[3]
                                        : nullptr;
  // The children share one area, so the others are hidden before the chosen one appears.
  for (CWToneChildCtrl *child : m_children)
    if (child != chosen && static_cast<HWND>(*child)) ::ShowWindow(*child, SW_HIDE);
  m_shown = chosen;
  if (chosen && static_cast<HWND>(*chosen)) {
    ::ShowWindow(*chosen, SW_SHOW);
    // A hidden child is not kept up to date, so it is filled again whenever it is shown.
    chosen->UpdateControls();
  }
}

// Derives what can be used from the read-only state, the tone's kind and the selected dot shape.
// It runs after a fill and again from the control's change tail, since a new shape or kind alters
// the result.
void CWPointToneCtrl::UpdateEnable() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int kind = tone->GetToneType();
  if (ReadOnly()) {
    for (int id : {int(kLine), int(kLinePresets), int(kKind), int(kDotColour), int(kDotShape), int(kDrawMode),
                   int(kAngleAlone), int(kOption)})
      EnableItem(id, 0);
    for (CValueEdit *e : {&m_angle, &m_noiseSize, &m_noiseDw, &m_secondAngle}) e->Enable(0);
    m_line.Enable(0);
  } else {
    // The noise shape is described by its size and Dw values, the others by the line value, so the
    // two groups are enabled in opposition. The preset button follows the line field it fills.
    const int sand = SelectedData(kDotShape) == QVTone::SCREENING_NOISE;
    m_noiseSize.Enable(sand);
    m_noiseDw.Enable(sand);
    m_line.Enable(!sand);
    EnableItem(kLinePresets, !sand);
    // A fixed option shows as checked and greyed; for image and mosaic tones it shows as unchecked
    // and greyed. Only the box is set here, not the control's stored option value.
    if (m_control->IsOptionFixed()) {
      EnableItem(kOption, 0);
      ::CheckDlgButton(m_hWnd, kOption, BST_CHECKED);
    } else if (kind == QVTone::TONE_IMAGE || kind == QVTone::TONE_MOSAIC) {
      EnableItem(kOption, 0);
      ::CheckDlgButton(m_hWnd, kOption, BST_UNCHECKED);
    } else {
      EnableItem(kOption, 1);
    }
    m_secondAngle.Enable(kind != QVTone::TONE_GRAY);
    m_angle.Enable(1);
    for (int id : {int(kDotColour), int(kDotShape), int(kKind), int(kDrawMode), int(kAngleAlone)}) EnableItem(id, 1);
  }
  // Set outside the read-only branches, as showing the preview does not alter the tone.
  EnableItem(kPreviewCheck, kind != QVTone::TONE_MOSAIC && kind != QVTone::TONE_GRAY);
  if (m_shown) m_shown->UpdateEnable();
}

// Stops at the first field that fails and returns 0. The values read go into throwaway variables,
// because valid input has already been stored by OnEditChanged.
int CWPointToneCtrl::Validate(HWND owner) {
  double d = 0;
  int i = 0;
  if (!m_line.GetDouble(d, 1) || !m_angle.GetInt(i, 1) || !m_secondAngle.GetInt(i, 1)) return 0;
  // Noise fields that are disabled are skipped, so a leftover value that the current shape does
  // not use cannot block the dialog.
  if (::IsWindowEnabled(m_noiseSize) && !m_noiseSize.GetInt(i, 1)) return 0;
  if (::IsWindowEnabled(m_noiseDw) && !m_noiseDw.GetInt(i, 1)) return 0;
  return m_shown ? m_shown->Validate(owner) : 1;
}

// Rewrites just the two angle fields, leaving the lists, the child and any text typed in other
// fields alone.
void CWPointToneCtrl::RefreshAngleFields() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_angle.SetInt(tone->GetScreeningAngle());
  m_secondAngle.SetInt(tone->GetDefaultViewAngle());
  m_control->SetUpdating(updating);
}

void CWPointToneCtrl::RefreshSizeField(int kind) {
  // The casts rely on the slot order set in the constructor.
  if (kind == QVTone::TONE_IMAGE) static_cast<CWToneImageCtrl *>(m_children[2])->RefreshSizeField();
  if (kind == QVTone::TONE_GRADATION) static_cast<CWToneGradCtrl *>(m_children[1])->RefreshSizeField();
}

int CWPointToneCtrl::EditOfSlider(int slider) const {
  switch (slider) {
    case kAngleSlider: return kAngle;
    case kSecondAngleSlider: return kSecondAngle;
    case kNoiseSizeSlider: return kNoiseSize;
    case kNoiseDwSlider: return kNoiseDw;
    default: return 0;
  }
}

// The tone is written only when the text reads as a number and differs from the stored value.
// Half-typed text is passed over, and setting a field to what the tone already holds raises no
// change.
void CWPointToneCtrl::OnEditChanged(int id) {
  QVTone *tone = Tone();
  int i = 0;
  double d = 0;
  bool changed = false;
  switch (id) {
    case kLine:
      if (m_line.GetDouble(d, 0) && d != tone->GetLine()) tone->SetLine(d), changed = true;
      break;
    case kAngle:
      if (m_angle.GetInt(i, 0) && i != tone->GetScreeningAngle()) tone->SetScreeningAngle(i), changed = true;
      break;
    case kSecondAngle:
      if (m_secondAngle.GetInt(i, 0) && i != tone->GetDefaultViewAngle()) tone->SetDefaultViewAngle(i), changed = true;
      break;
    case kNoiseSize:
      if (m_noiseSize.GetInt(i, 0) && i != tone->GetNoiseSize()) tone->SetNoiseSize(i), changed = true;
      break;
    case kNoiseDw:
      if (m_noiseDw.GetInt(i, 0) && i != tone->GetNoiseDw()) tone->SetNoiseDw(i), changed = true;
      break;
    default:
      break;
  }
  if (changed) Changed();
}

void CWPointToneCtrl::OnCommand(int id, int code) {
  QVTone *tone = Tone();
  if (code == CBN_SELCHANGE) {
    const intptr_t data = SelectedData(id);
    // No selection, or an id that is not a filled list, changes nothing.
    if (data < 0) return;
    if (id == kDotShape) tone->SetScreeningType(static_cast<int32_t>(data));
    else if (id == kDotColour) tone->SetSpotColor(static_cast<uint32_t>(data));
    else if (id == kDrawMode) tone->SetViewType(static_cast<int32_t>(data));
    else if (id == kKind) {
      // The kind is stored before ShowChild, so the child's UpdateControls runs with the new kind
      // already in the tone.
      tone->SetToneType(static_cast<int32_t>(data));
      ShowChild();
    } else {
      // A list this pane does not know must not reach Changed(), which would report an edit that
      // never took place.
      return;
    }
    Changed();
    return;
  }
  if (code != BN_CLICKED) return;
  const int checked = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
  switch (id) {
    case kLinePresets: {
      const double chosen = TrackToneLinePresetMenu(FindDlgItem(kLinePresets), tone->GetLine());
      // The menu's result counts only when it is above 0; otherwise the line value stays as it
      // was.
      if (chosen > 0) {
        m_line.SetDouble(chosen, "%.1f");
        // Setting an edit's text sends no change notice here; take the value as typing would.
        OnEditChanged(kLine);
      }
      break;
    }
    case kAngleAlone:
      tone->SetScreeningCheck(checked);
      Changed();
      break;
    case kOption:
      // The option belongs to the control, not to the tone, so Changed() is not called here.
      m_control->SetOptionCheckValue(checked);
      break;
    case kPreviewCheck:
      m_control->ShowPreview(checked);
      // Saving comes after ShowPreview because SaveSettings writes the state that ShowPreview has
      // just set.
      m_control->SaveSettings();
      break;
    default:
      break;
  }
}

// ---- the pattern pane

void CWPatternToneCtrl::AttachControls() {
  AttachControl(kAngle, m_angle);
  AttachControl(kScale, m_scale);
}

// Prepares ranges and list items first, then fills them; UpdateControls can select the repeat type
// only once the list has its items.
int CWPatternToneCtrl::DataToControls() {
  m_angle.InitInt(m_hWnd, kAngleSlider, 359, 0, 0, 0, VALUE_UNIT_NONE);
  m_angle.SetSliderPageStep(45);
  m_scale.InitDoubleRange(m_hWnd, kScaleSlider, DoubleRange(2000.0, 10.0, 100.0), 0, VALUE_UNIT_PERCENT, "%.1f", 1);
  m_scale.SetSliderPageStep(100);
  FillList(kRepeat, kPatternRepeatStrings, kRepeatData, 3);
  UpdateControls();
  return 1;
}

// Works like the halftone pane's fill: raise the updating flag, copy the tone's values, restore
// the flag, then settle which controls are enabled.
void CWPatternToneCtrl::UpdateControls() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_angle.SetInt(tone->GetDefaultViewAngle());
  m_scale.SetDouble(tone->GetImageResolution(), "%.1f");
  SelectData(kRepeat, tone->GetRepeatType());
  ::CheckDlgButton(m_hWnd, kPreviewCheck, m_control->IsPreviewShown() ? BST_CHECKED : BST_UNCHECKED);
  m_control->SetUpdating(updating);
  UpdateEnable();
}

void CWPatternToneCtrl::UpdateEnable() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  m_angle.Enable(!ReadOnly());
  m_scale.Enable(!ReadOnly());
  EnableItem(kRepeat, 1);
  const int kind = tone->GetToneType();
  EnableItem(kPreviewCheck, kind != QVTone::TONE_MOSAIC && kind != QVTone::TONE_GRAY);
}

// Both fields must hold valid numbers. The owner window is not needed, as this pane has no child
// to pass it to.
int CWPatternToneCtrl::Validate(HWND) {
  int i = 0;
  double d = 0;
  return m_angle.GetInt(i, 1) && m_scale.GetDouble(d, 1) ? 1 : 0;
}

void CWPatternToneCtrl::RefreshAngleFields() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_angle.SetInt(tone->GetDefaultViewAngle());
  m_control->SetUpdating(updating);
}

// For a scale changed outside this pane: only the scale text is rewritten, with the flag up so
// that it is not stored back.
void CWPatternToneCtrl::RefreshSizeField() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_scale.SetDouble(tone->GetImageResolution(), "%.1f");
  m_control->SetUpdating(updating);
}

int CWPatternToneCtrl::EditOfSlider(int slider) const {
  return slider == kAngleSlider ? kAngle : slider == kScaleSlider ? kScale : 0;
}

void CWPatternToneCtrl::OnEditChanged(int id) {
  QVTone *tone = Tone();
  int i = 0;
  double d = 0;
  // Both branches need a readable number that differs from the tone's, so rewriting the same value
  // does not trigger a redraw and a notice.
  if (id == kAngle && m_angle.GetInt(i, 0) && i != tone->GetDefaultViewAngle()) {
    tone->SetDefaultViewAngle(i);
    Changed();
  } else if (id == kScale && m_scale.GetDouble(d, 0) && d != tone->GetImageResolution()) {
    // The 1 asks for the angle point to be converted from page to layer space before the anchoring
    // shift is worked out.
    SetScaleAnchored(d, 1);
    Changed();
  }
}

void CWPatternToneCtrl::OnCommand(int id, int code) {
  QVTone *tone = Tone();
  // The updating flag is tested here because the base class filters only EN_CHANGE by it.
  if (id == kRepeat && code == CBN_SELCHANGE && !Updating()) {
    const intptr_t data = SelectedData(kRepeat);
    // Only 1, 2 and 4 are accepted. Anything else, such as -1 for no selection, is stored as 1.
    tone->SetRepeatType(data == 1 || data == 2 || data == 4 ? static_cast<int32_t>(data) : 1);
    Changed();
  } else if (id == kPreviewCheck && code == BN_CLICKED) {
    m_control->ShowPreview(::IsDlgButtonChecked(m_hWnd, kPreviewCheck) == BST_CHECKED);
    m_control->SaveSettings();
  }
}
