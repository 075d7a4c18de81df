/*
 * Shows the target layer's properties in the palette and passes each change on to
 * CPropertyLayerView. UpdateControls reads the layer's property record, derives a mask of the
 * properties its kind uses, and fills and enables the controls from the two; without a layer it
 * blanks them. ProcessWindowMessage routes the controls' notifications to the view, and the edits
 * and popup sliders of the number fields meet in ApplyNumber. The dialog exists in a full and a
 * short form: in the short one only the name and lock controls are attached, so code that uses the
 * other members has to test m_full.
 */
#include "app/dialogs/propertylayerdlg.h"

#include <cstdio>

#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertylayerview.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {

// Bits of the mask returned by QVLayerUtility::GetUsePropertyForLayerKind, so their values have to
// agree with that function.
constexpr uint32_t kUseName = 0x1, kUseLock = 0x4, kUseColorize = 0x10, kUseMain = 0x20, kUseSub = 0x40,
                   kUseMask = 0x80, kUsePalette = 0x100, kUsePrint = 0x200, kUseLayerize = 0x400,
                   kUseInvisible = 0x800, kUseTrace = 0x1000, kUseOpacity = 0x2000;

// Kinds without pixels of their own.
int hasNoPixels(int kind) {
  switch (kind) {
    case LAYERKIND_FOLDER:
    case LAYERKIND_REVERSE:
    case LAYERKIND_RULER:
    case LAYERKIND_FRAME_LINE:
    case LAYERKIND_TEXT_FRAME:
    case LAYERKIND_GUIDE:
    case LAYERKIND_GRID:
    case LAYERKIND_TOMBOW:
    case LAYERKIND_MASK:
    case LAYERKIND_UNKNOWN:
    case LAYERKIND_ALIAS:
      return 1;
    default:
      return 0;
  }
}

// Gives the string id for a bit depth, or 0 for a depth without a text, such as 4; the caller then
// leaves the field empty.
int bitDepthString(int bits) {
  switch (bits) {
    case 1: return 7600;
    case 2: return 7601;
    case 8: return 7602;
    case 16: return 7603;
    case 24: return 7604;
    case 32: return 7605;
    default: return 0;
  }
}

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

// Takes any nonzero value as on, so a mask test such as use & kUseOpacity, which yields 0x2000,
// can be passed directly. An id the dialog does not contain is skipped, which lets both forms
// share the same lists.
void enable(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) ::EnableWindow(item, on ? TRUE : FALSE);
}

}  // namespace

CWPropertyLayerDlg::CWPropertyLayerDlg(CPropertyLayerView *view, int full)
    : CPropertyOwnedDlg(view, full), m_full(full ? 1 : 0) {}

CPropertyLayerView *CWPropertyLayerDlg::LayerView() const { return static_cast<CPropertyLayerView *>(GetOwner()); }

// Any id other than the mask opacity's and the threshold's yields the opacity slider, so callers
// have to pass one of the three edit ids.
UCWPopupSlider &CWPropertyLayerDlg::GetSlider(int editId) {
  return editId == kMaskOpacity ? m_maskSlider : editId == kThreshold ? m_thresholdSlider : m_opacitySlider;
}

void CWPropertyLayerDlg::AttachControls() {
  m_name.Attach(GetDlgItem(m_hWnd, kName));
  m_lock.Attach(GetDlgItem(m_hWnd, kLock));
  if (!m_full) return;
  m_opacity.Attach(GetDlgItem(m_hWnd, kOpacity));
  m_maskOpacity.Attach(GetDlgItem(m_hWnd, kMaskOpacity));
  m_threshold.Attach(GetDlgItem(m_hWnd, kThreshold));
  m_opacityButton.Attach(GetDlgItem(m_hWnd, kOpacityButton));
  m_maskButton.Attach(GetDlgItem(m_hWnd, kMaskOpacityButton));
  m_thresholdButton.Attach(GetDlgItem(m_hWnd, kThresholdButton));
  m_swap.Attach(GetDlgItem(m_hWnd, kSwap));
  m_main.Attach(GetDlgItem(m_hWnd, kMain));
  m_sub.Attach(GetDlgItem(m_hWnd, kSub));
  m_mask.Attach(GetDlgItem(m_hWnd, kMask));
  m_palette.Attach(GetDlgItem(m_hWnd, kPalette));
}

int CWPropertyLayerDlg::DataToControls() {
  SendMessageA(m_name, EM_LIMITTEXT, 80, 0);
  m_name.SetKind(UCWEdit::KIND_TEXT, 1);
  const UCString lockTip = uiText(7615);
  m_lock.SetStyle(UCWFB_TOGGLE, 0);
  m_lock.LoadIcon(20262, 0, qvResGetModule());
  m_lock.LoadIcon(20263, 1, qvResGetModule());
  m_lock.SetToolTip(lockTip, 0);
  m_lock.SetToolTip(lockTip, 1);
  if (m_full) {
    struct {
      UCWEdit &edit;
      UCWPopupSlider &slider;
      UCWFlatButton &button;
      int maximum, defaultValue;
    } numbers[] = {{m_opacity, m_opacitySlider, m_opacityButton, 100, 100},
                   {m_maskOpacity, m_maskSlider, m_maskButton, 100, 100},
                   {m_threshold, m_thresholdSlider, m_thresholdButton, 255, 127}};
    // The table's rows hold references, so the loop sets up the dialog's members themselves. Edit
    // and slider get the same range and default from one row and cannot drift apart.
    for (auto &n : numbers) {
      n.edit.SetNumberRange(0, n.maximum, 0, n.defaultValue, 1, "%d");
      // A maximum of 100 marks the two percentages; the threshold, which goes up to 255, shows no
      // unit.
      if (n.maximum == 100) n.edit.SetUnitText("%");
      n.slider.SetRange(n.maximum, 0, n.defaultValue);
      n.slider.AttachEdit(&n.edit, 0);
      n.slider.m_pageStep = 10;
      n.button.SetStyle(UCWFB_POPUPSLIDER, 0);
      n.button.SetPopup(&n.slider);
    }
    m_swap.SetToolTip(uiText(7616), 0);
    m_swap.LoadIcon(20324, 0, qvResGetModule());
    for (CWColorSelectButton *b : {&m_main, &m_sub, &m_mask, &m_palette}) b->SetStyle(UCWFB_COLOR, 0);
    UCWComboBox trace(GetDlgItem(m_hWnd, kTrace));
    // Emptied first so that filling the box again does not double its entries.
    trace.ResetContent();
    // The order matters: an entry's index is used as the layer's monoTraceType, both when
    // UpdateControls selects it and when a new choice is sent to the view.
    for (int id : {7610, 7611, 7612, 7613}) trace.AddString(uiText(id));
  }
  UpdateControls();
  return CPropertyOwnedDlg::DataToControls();
}

// Blanks and disables the controls when there is no target layer. The first two loops serve both
// forms of the dialog, the rest the full one.
void CWPropertyLayerDlg::Clear() {
  for (int id : {kName, kLock, kMaskArea, kLayerizeRuler, kInvisibleRuler}) enable(m_hWnd, id, 0);
  for (int id : {kName, kResolution, kBitDepth, kKind}) SetDlgItemTextA(m_hWnd, id, "");
  if (!m_full) return;
  for (int id : {kOpacityButton, kMaskOpacityButton, kThresholdButton, kSwap, kMain, kSub, kMask, kPalette, kTrace,
                 kOpacity, kMaskOpacity, kThreshold, kSketch, kOutput, kColorize, kOwnColours})
    enable(m_hWnd, id, 0);
  for (int id : {kOpacity, kMaskOpacity, kThreshold, kMainLabel, kSubLabel}) SetDlgItemTextA(m_hWnd, id, "");
}

void CWPropertyLayerDlg::UpdateControls() {
  if (!m_hWnd) return;
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.layer) {
    Clear();
    // With no layer no property is in use, so the mask of the previous layer must not linger.
    m_usage = 0;
    return;
  }
  QVLayer *l = t.layer;
  _LAYER_PROP p;
  l->GetProperty(p);
  const int kind = QVLayerUtility::GetLayerTypeToKind(l);
  int bits = p.bitCount;
  // A 16-bit layer of this kind is treated as 2-bit, both for the usage mask and for the depth
  // text, which becomes 7601 instead of 7603. p.bitCount keeps the 16.
  if (kind == LAYERKIND_VECTOR_V4 && bits == 16) bits = 2;
  // The name is usable for every kind, and bit 0x2 is dropped whatever the kind reports: 0x2006
  // becomes 0x2005.
  uint32_t use = (QVLayerUtility::GetUsePropertyForLayerKind(kind, bits) | 0x1u) & ~0x2u;
  // Clearing 0x6 takes away kUseLock (0x4), so the lock button of such a frame group is disabled
  // further down.
  if (l->GetLayerType() == QVKIND_FRAME_GROUP && t.handler->ActivateWindowOfFrameFolder(l, 0)) use &= ~0x6u;
  // Only the 8-bit form of this raster kind gains the mask controls; the trace type decides below
  // whether they are enabled.
  if (l->GetLayerType() == QVKIND_RASTER_V3 && p.bitCount == 8) use |= kUseMask;
  m_usage = use;
  // True while the target is the selection layer now being edited; it then shows no kind name, and
  // its name, lock and palette colour cannot be changed.
  const int editedSelection = kind == LAYERKIND_SELECT_AREA && t.handler->GetEditModeLayer(0) == l;

  UCString kindName;
  if (editedSelection)
    kindName = "---";
  else
    QVLayerUtility::GetLayerKindName(kindName, static_cast<LayerKind>(kind));
  SetDlgItemTextA(m_hWnd, kKind, kindName);
  SetDlgItemTextA(m_hWnd, kName, p.name);
  CheckDlgItem(m_hWnd, kLayerizeRuler, p.layerizeRuler);
  CheckDlgItem(m_hWnd, kInvisibleRuler, p.invisibleRuler);

  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%.1f dpi", p.resolution);
  UCString depth;
  if (hasNoPixels(kind)) {
    depth = "----";
    SetDlgItemTextA(m_hWnd, kResolution, "----");
  } else {
    // A text folder shows its resolution but no depth, while a selection area shows its depth but
    // no resolution.
    if (kind != LAYERKIND_TEXT_FOLDER)
      if (const int id = bitDepthString(bits)) depth = uiText(id);
    if (kind == LAYERKIND_TEXT_FOLDER) depth = "----";
    SetDlgItemTextA(m_hWnd, kResolution, kind == LAYERKIND_SELECT_AREA ? "----" : resolution);
  }
  SetDlgItemTextA(m_hWnd, kBitDepth, depth);

  // Value and check are opposites: a locked layer has value 0 and check 1. The lock's click
  // handler sets the same pair.
  m_lock.SetValue(p.lock ? 0 : 1, 0);
  m_lock.SetCheck(p.lock ? 1 : 0, 1);
  CheckDlgItem(m_hWnd, kMaskArea, p.visibleMaskArea);

  if (m_full) {
    m_opacity.SetInt(p.opacity);
    m_maskOpacity.SetInt(p.maskOpacity);
    // The mask keeps the three colour bytes and drops the top one, so 0xFF102030 becomes 0x102030.
    m_main.SetColor(p.mainColor & 0xFFFFFF, 1);
    m_sub.SetColor(p.subColor & 0xFFFFFF, 1);
    m_palette.SetColor(p.paletteColor & 0xFFFFFF, 1);
    m_mask.SetColor(p.maskColor & 0xFFFFFF, 1);
    // Printability 1 checks output and 2 checks sketch; another value leaves both unchecked. A
    // kind without the property keeps the boxes as they were, and they are disabled below.
    if (use & kUsePrint) {
      CheckDlgItem(m_hWnd, kOutput, p.printability == 1);
      CheckDlgItem(m_hWnd, kSketch, p.printability == 2);
    }
    UCWComboBox(GetDlgItem(m_hWnd, kTrace)).SetCurSel(static_cast<int>(p.monoTraceType));
    m_threshold.SetInt(p.threshold);
    CheckDlgItem(m_hWnd, kColorize, p.colorize);
    CheckDlgItem(m_hWnd, kOwnColours, !p.colorize);
    UCString first, second, third;
    QVLayerUtility::GetLayerColorizeString(kind, bits, first, second, third);
    SetDlgItemTextA(m_hWnd, kMainLabel, first);
    SetDlgItemTextA(m_hWnd, kSubLabel, second);
  }

  const int fullOnly[] = {kLayerizeRuler, kInvisibleRuler, kMaskArea, kOwnColours, kColorize, kMain, kSub, kMask,
                          kSwap, kPalette, kOpacity, kOpacityButton, kMaskOpacity, kMaskOpacityButton, kThreshold,
                          kThresholdButton, kSketch, kOutput, kTrace};
  // A locked layer leaves only the lock button and, if used, the name enabled. The early return is
  // needed, since the lines below would enable the other controls again. The lock counts only for
  // kinds that use it.
  if (p.lock && (use & kUseLock)) {
    enable(m_hWnd, kLock, 1);
    enable(m_hWnd, kName, use & kUseName);
    for (int id : fullOnly) enable(m_hWnd, id, 0);
    return;
  }
  if (editedSelection) {
    enable(m_hWnd, kName, 0);
    enable(m_hWnd, kLock, 0);
    enable(m_hWnd, kLayerizeRuler, 0);
  } else {
    enable(m_hWnd, kLock, use & kUseLock);
    enable(m_hWnd, kName, use & kUseName);
    enable(m_hWnd, kLayerizeRuler, use & kUseLayerize);
  }
  // The two ruler switches depend on each other: once the ruler is layerized, the invisible switch
  // is disabled.
  enable(m_hWnd, kInvisibleRuler, (use & kUseInvisible) && !p.layerizeRuler);
  // The mask area is offered for tones, and for an 8-bit raster V3 layer only with trace type 3.
  // Other kinds keep it disabled even if they use a mask.
  int maskArea = 0;
  if (use & kUseMask) {
    if (kind == LAYERKIND_TONE) maskArea = 1;
    if (kind == LAYERKIND_RASTER_V3) maskArea = p.bitCount == 8 && p.monoTraceType == 3;
  }
  enable(m_hWnd, kMaskArea, maskArea);
  if (!m_full) return;
  enable(m_hWnd, kColorize, use & kUseColorize);
  enable(m_hWnd, kOwnColours, use & kUseColorize);
  enable(m_hWnd, kMain, use & kUseMain);
  enable(m_hWnd, kSub, use & kUseSub);
  // Swapping needs both colours, so one of them alone does not enable the button.
  enable(m_hWnd, kSwap, (use & kUseMain) && (use & kUseSub));
  enable(m_hWnd, kPalette, (use & kUsePalette) && !editedSelection);
  for (int id : {kOpacity, kOpacityButton}) enable(m_hWnd, id, use & kUseOpacity);
  enable(m_hWnd, kSketch, use & kUsePrint);
  enable(m_hWnd, kOutput, use & kUsePrint);
  // With trace settings the chosen type decides: 3 enables the mask controls, 1 the threshold, and
  // other types neither. Without them the mask controls follow the usage mask and the threshold
  // stays disabled.
  int maskGroup = 0, thresholdGroup = 0;
  if (use & kUseTrace) {
    enable(m_hWnd, kTrace, 1);
    maskGroup = p.monoTraceType == 3;
    thresholdGroup = p.monoTraceType == 1;
  } else {
    enable(m_hWnd, kTrace, 0);
    maskGroup = (use & kUseMask) != 0;
  }
  for (int id : {kMask, kMaskOpacity, kMaskOpacityButton}) enable(m_hWnd, id, maskGroup);
  for (int id : {kThreshold, kThresholdButton}) enable(m_hWnd, id, thresholdGroup);
}

void CWPropertyLayerDlg::ApplyName() {
  UCString text;
  m_name.GetText(text);
  // An empty name is refused: the layer's present name is put back in the edit with a beep, and
  // the view is not called.
  if (text.IsEmpty()) {
    const PROPERTYTARGET t = GetPropertyTarget();
    if (t.layer) SetDlgItemTextA(m_hWnd, kName, t.layer->GetName());
    ::MessageBeep(MB_OK);
    return;
  }
  if (CPropertyLayerView *v = LayerView()) v->SetLayerName(text);
}

// live is 1 while a slider is being moved and 0 for a final value from the slider or the edit. An
// id other than the two opacities is taken as the threshold.
void CWPropertyLayerDlg::ApplyNumber(int editId, int value, int live) {
  CPropertyLayerView *v = LayerView();
  if (!v) return;
  if (editId == kOpacity)
    v->SetOpacity(value, live);
  else if (editId == kMaskOpacity)
    v->SetSubOpacity(value, live);
  else
    v->SetThreshold(value, live);
}

void CWPropertyLayerDlg::OnSlider(WORD code, HWND slider) {
  int editId = 0;
  // The notification carries the slider's window, so the matching edit is found by comparing
  // handles. A slider that belongs to none of the fields is ignored.
  for (int id : {kOpacity, kMaskOpacity, kThreshold})
    if (!editId && HWND(GetSlider(id)) == slider) editId = id;
  if (!editId) return;
  UCWPopupSlider &s = GetSlider(editId);
  if (code == UCWPS_OPENING) {
    const PROPERTYTARGET t = GetPropertyTarget();
    if (!t.layer) return;
    _LAYER_PROP p;
    t.layer->GetProperty(p);
    // The position comes from the layer and not from the edit, whose text may be typed but not yet
    // applied.
    s.SetPos(editId == kOpacity ? t.layer->GetTransparency(1)
                                : editId == kMaskOpacity ? t.layer->GetMaskTransparency(1) : p.threshold);
  } else if (code == UCWPS_CHANGED) {
    ApplyNumber(editId, s.GetPos(), 1);
  } else if (code == UCWPS_DESTROYING) {
    // The last position is sent once more with live 0 as the slider closes, to end the run of live
    // changes.
    ApplyNumber(editId, s.GetPos(), 0);
  }
}

BOOL CWPropertyLayerDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  if (msg == UCW_POPUPSLIDER_NOTIFY && map == 0) {
    OnSlider(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    result = 0;
    return TRUE;
  }
  if (map != 0) return FALSE;
  // Owner-drawn controls paint themselves, so the request is reflected back to them; the result
  // tells whether one of them did.
  if (msg == WM_DRAWITEM) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return handled;
  }
  if (msg != WM_COMMAND) return CPropertyOwnedDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // The flat buttons act on their own clicks (colour picker, popup slider); the lock is toggled here.
  if (HWND from = reinterpret_cast<HWND>(lParam);
      from && code == BN_CLICKED && id != kLock && (GetWindowLongA(from, GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
    // Reflecting does not end the handling: the switch below sees the same click, which is how the
    // swap button both reacts itself and swaps the colours.
    BOOL reflected = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, reflected);
  }
  CPropertyLayerView *v = LayerView();
  CBaseApp *app = GetApp();
  auto checked = [&](int item) { return DlgItemChecked(m_hWnd, item) ? 1 : 0; };
  int handled = 1;
  switch (id) {
    case kName:
      if (code == 1) {
        ApplyName();
      } else if (code == EN_SETFOCUS) {
        if (app) app->SetFocusedEdit(reinterpret_cast<HWND>(lParam));
      } else if (code == EN_KILLFOCUS) {
        // Cleared only if this edit is still the registered one, so an edit that has registered
        // itself in the meantime is not forgotten.
        if (app && app->GetFocusedEdit() == reinterpret_cast<HWND>(lParam)) app->SetFocusedEdit(nullptr);
        ApplyName();
      } else {
        handled = 0;
      }
      break;
    case kOpacity:
    case kMaskOpacity:
    case kThreshold:
      // While a number is typed its digits are text, not the program's shortcuts.
      if (app && code == EN_SETFOCUS) app->SetFocusedEdit(reinterpret_cast<HWND>(lParam));
      if (app && code == EN_KILLFOCUS && app->GetFocusedEdit() == reinterpret_cast<HWND>(lParam))
        app->SetFocusedEdit(nullptr);
      // Unlike the grid dialog, typing alone changes nothing here; the number is applied on code 1
      // or when the field loses the focus.
      if (m_full && (code == 1 || code == EN_KILLFOCUS)) {
        UCWEdit &edit = id == kOpacity ? m_opacity : id == kMaskOpacity ? m_maskOpacity : m_threshold;
        int value = 0;
        if (edit.GetInt(value, 1)) ApplyNumber(id, value, 0);
      } else if (code != EN_SETFOCUS) {
        handled = 0;
      }
      break;
    case kLock:
      if (code == BN_CLICKED && v) {
        // The button still shows the old state here, so the wanted lock is its opposite. The
        // button is changed only after the view has accepted the new state.
        const int lock = !m_lock.GetCheck();
        if (v->SetLayerLock(lock)) {
          m_lock.SetValue(lock ? 0 : 1, 0);
          m_lock.SetCheck(lock, 1);
          // The rest of the dialog follows the lock at once, whether or not the palette refreshes it.
          UpdateControls();
        }
      }
      break;
    case kSwap:
      // The view is asked last, so it swaps only on a real click, and the buttons exchange their
      // colours only if it succeeded.
      if (code == BN_CLICKED && v && v->SwapColors()) {
        const COLORREF main = m_main.GetColor();
        m_main.SetColor(m_sub.GetColor(), 1);
        m_sub.SetColor(main, 1);
      }
      break;
    case kMain:
    case kSub:
    case kMask:
    case kPalette:
      // The new colour arrives with this code from the colour button; the plain click was already
      // reflected to the button above and does nothing here.
      if (code == COLORSELECT_CHANGED && v) {
        const CWColorSelectButton &b = id == kMain ? m_main : id == kSub ? m_sub : id == kMask ? m_mask : m_palette;
        const int which = id == kMain   ? CPropertyLayerView::kColorMain
                          : id == kSub  ? CPropertyLayerView::kColorSub
                          : id == kMask ? CPropertyLayerView::kColorMask
                                        : CPropertyLayerView::kColorPalette;
        v->SetLayerColor(which, b.GetColor());
      }
      break;
    case kColorize:
    case kOwnColours:
      // Either radio sends the state of kColorize, so a click that turns kOwnColours on sends 0.
      if (code == BN_CLICKED && v) v->SetColorize(checked(kColorize));
      break;
    case kSketch:
    case kOutput:
      // The reverse of UpdateControls: sketch gives 2, and otherwise the value is 1 for output.
      if (code == BN_CLICKED && v) v->SetPrintability(checked(kSketch) ? 2 : 1);
      break;
    case kMaskArea:
      if (code == BN_CLICKED && v) v->SetVisibleMaskArea(checked(kMaskArea));
      break;
    case kLayerizeRuler:
      if (code == BN_CLICKED && v) v->SetLayerizeRuler(checked(kLayerizeRuler));
      break;
    case kInvisibleRuler:
      if (code == BN_CLICKED && v) v->SetInvisibleRuler(checked(kInvisibleRuler));
      break;
    case kTrace:
      if (code == CBN_SELCHANGE && v) v->SetMonoTraceType(UCWComboBox(GetDlgItem(m_hWnd, kTrace)).GetCurSel());
      break;
    case kViewMode:
      if (code == BN_CLICKED && v) v->ToggleViewMode();
      break;
    default:
      handled = 0;
  }
  // The cases for buttons, boxes and the trace list consume even codes they do not act on. The
  // name and number fields pass such codes on to the base class, as do unknown ids.
  if (handled) {
    result = 0;
    return TRUE;
  }
  return CPropertyOwnedDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
