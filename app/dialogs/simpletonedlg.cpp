/*
 * Turns control messages into writes to one tone, and each accepted write into a refresh.
 * ProcessWindowMessage routes the messages; OnEditChanged or the dot shape branch writes the tone,
 * then OnToneChanged drops stale drawing data, redraws the preview and updates the page's views.
 * DataToControls must run before a preview can be drawn, as it creates the bitmap. While controls
 * are being filled, m_filling keeps the dialog's own writes from coming back as user edits.
 * LoadSettings and SaveSettings move the values between the tone and the settings store, saving on
 * the way out through ControlsToData.
 */
#include "app/dialogs/simpletonedlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/dialogs/tonepreview.h"
#include "app/palettes/monitorfit.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtonelayer.h"

namespace {

constexpr const char *kSettingsKey = "Data\\UserSimpleTone";
// The shapes take the string ids 10201 to 10224 and the screening types 1 to 24, so names and
// types must stay in the same order.
constexpr int kDotShapeCount = 24;

}  // namespace

POINT CWSimpleToneDlg::s_openAt{-1, -1};

// Command ids are the preset index plus one, because TrackPopupMenu returns 0 for a dismissed
// menu. Item 8 maps back to index 7, which is 65. A menu that can't be created also gives 0, so
// callers need only one test for no choice.
double TrackToneLinePresetMenu(HWND button, double current) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return 0;
  UCString format;
  format.LoadStringA(10150);
  // The loaded string is used as a printf format for one double, so a translated version must keep
  // exactly one floating-point conversion.
  if (format.IsEmpty()) format = "%.1f";
  for (int i = 0; i < 10; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, format, TONE_LINE_PRESETS[i]);
    // The comparison is exact: 42.5 checks the fourth item, while 61 checks none.
    const UINT flags = MF_STRING | (TONE_LINE_PRESETS[i] == current ? UINT(MF_CHECKED) : 0u);
    ::AppendMenuA(menu, flags, static_cast<UINT_PTR>(i + 1), text);
  }
  RECT r{};
  ::GetWindowRect(button, &r);
  // TPM_RETURNCMD hands the id back here instead of sending WM_COMMAND to the dialog, where ids 1
  // and 2 would read as IDOK and IDCANCEL.
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0,
                       ::GetParent(button), nullptr));
  ::DestroyMenu(menu);
  return chosen >= 1 && chosen <= 10 ? TONE_LINE_PRESETS[chosen - 1] : 0;
}

// The layer must not be null and must outlive the dialog, since m_tone points at the layer's own
// tone rather than a copy.
CWSimpleToneDlg::CWSimpleToneDlg(CPageDocHandler *handler, QVToneLayer *layer, int mergeAllowed, int loadSettings)
    : m_handler(handler), m_layer(layer), m_tone(&layer->GetTone()), m_mergeAllowed(mergeAllowed) {
  // m_settingsFolder is still null at this point, so loading from here reads the application's
  // folder. To load from another folder, pass 0, call SetSettingsFolder and then LoadSettings.
  if (loadSettings) LoadSettings();
  ::GetCursorPos(&s_openAt);
}

CWSimpleToneDlg::~CWSimpleToneDlg() {
  if (m_preview) UCVOffscreen::DeleteOffscreen(m_preview);
}

const UCFilePath *CWSimpleToneDlg::SettingsFolder() const {
  return m_settingsFolder ? m_settingsFolder : GetAppSettingsFolder();
}

// Writes straight into the tone without refreshing the preview or the page, so it belongs before
// the dialog is shown. The variables i and d are reused, which works because each setter runs only
// when its own GetValue succeeded.
void CWSimpleToneDlg::LoadSettings() {
  const UCFilePath *root = SettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kSettingsKey, UCRegKey::kRead)) return;
  int32_t i = 0;
  double d = 0;
  if (reg.GetValue(i, "UserSimpleToneDensity")) m_tone->SetDensity(i);
  if (reg.GetValue(d, "UserSimpleToneLine")) m_tone->SetLine(d);
  if (reg.GetValue(i, "UserSimpleToneAngle")) m_tone->SetScreeningAngle(i);
  if (reg.GetValue(i, "UserSimpleToneNoiseSize")) m_tone->SetNoiseSize(i);
  if (reg.GetValue(i, "UserSimpleToneNoiseDw")) m_tone->SetNoiseDw(i);
  if (reg.GetValue(i, "UserSimpleToneType")) m_tone->SetScreeningType(i);
  if (reg.GetValue(i, "UserSimpleToneMerge")) m_merge = i;
}

// Takes the values from the tone, not from the controls, so text that an edit refused is not
// stored.
void CWSimpleToneDlg::SaveSettings() {
  const UCFilePath *root = SettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kSettingsKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_tone->GetDensity(), "UserSimpleToneDensity");
  reg.SetValue(m_tone->GetLine(), "UserSimpleToneLine");
  reg.SetValue(m_tone->GetScreeningAngle(), "UserSimpleToneAngle");
  reg.SetValue(m_tone->GetNoiseSize(), "UserSimpleToneNoiseSize");
  reg.SetValue(m_tone->GetNoiseDw(), "UserSimpleToneNoiseDw");
  reg.SetValue(m_tone->GetScreeningType(), "UserSimpleToneType");
  reg.SetValue(m_merge, "UserSimpleToneMerge");
}

void CWSimpleToneDlg::AttachControls() {
  AttachControl(kDensity, m_density);
  AttachControl(kLine, m_line);
  AttachControl(kAngle, m_angle);
  AttachControl(kNoiseSize, m_noiseSize);
  AttachControl(kNoiseDw, m_noiseDw);
  AttachControl(kLinePresets, m_presets);
}

int CWSimpleToneDlg::DataToControls() {
  // Stays set until the controls are filled; otherwise a change notice during setup could write a
  // control's initial value over the tone's.
  m_filling = 1;
  m_density.InitInt(m_hWnd, kDensitySlider, 100, 0, 30, 0, VALUE_UNIT_PERCENT);
  m_density.SetSliderPageStep(5);
  // The line count has no slider, hence -1 for its id; the preset button takes that role.
  m_line.InitDoubleRange(m_hWnd, -1, DoubleRange(85.0, 5.0, 60.0), 0, VALUE_UNIT_NONE, "%.1f", 1);
  m_angle.InitInt(m_hWnd, kAngleSlider, 359, 0, 0, 0, VALUE_UNIT_NONE);
  m_angle.SetSliderPageStep(45);
  m_noiseSize.InitInt(m_hWnd, kNoiseSizeSlider, 1000, 10, 100, 0, VALUE_UNIT_NONE);
  m_noiseSize.SetSliderPageStep(25);
  m_noiseDw.InitInt(m_hWnd, kNoiseDwSlider, 1000, 0, 0, 0, VALUE_UNIT_NONE);
  m_noiseDw.SetSliderPageStep(25);
  HWND shapes = FindDlgItem(kDotShape);
  for (int i = 0; i < kDotShapeCount; ++i) {
    UCString name;
    name.LoadStringA(static_cast<UINT>(10201 + i));
    const LRESULT at = ::SendMessageA(shapes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    // The type is kept as item data because CB_ADDSTRING returns the actual position, which in a
    // sorted list can differ from i. A failed add returns a negative value and gets no data.
    if (at >= 0) ::SendMessageA(shapes, CB_SETITEMDATA, static_cast<WPARAM>(at), i + 1);
  }
  // Only the box is forced off when merging is not allowed. m_merge keeps its value, and that
  // value is what SaveSettings stores.
  HWND merge = FindDlgItem(kMerge);
  ::EnableWindow(merge, m_mergeAllowed ? TRUE : FALSE);
  ::CheckDlgButton(m_hWnd, kMerge, m_mergeAllowed && m_merge ? BST_CHECKED : BST_UNCHECKED);

  RECT client{};
  ::GetClientRect(FindDlgItem(kPreview), &client);
  m_preview = UCVOffscreen::CreateOffscreen(24);
  // At least one pixel each way, so an empty preview control still gets a bitmap with a valid
  // size.
  m_preview->Create(ucGetVirtualMemory(), std::max<int>(1, client.right), std::max<int>(1, client.bottom), 600);
  DrawPreview();
  // Needs the shape list filled above, because it finds the tone's shape by item data.
  UpdateControls();
  m_filling = 0;

  // The dialog opens where the pointer was when it was made, inside its monitor's work area.
  if (s_openAt.x != -1 || s_openAt.y != -1) {
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // Keeps the window's size and moves its corner to the pointer: at (120, 90) a 300 by 200
    // window becomes (120, 90, 420, 290) before it is fitted.
    const RECT moved{s_openAt.x, s_openAt.y, s_openAt.x + (r.right - r.left), s_openAt.y + (r.bottom - r.top)};
    const RECT fitted = FitWindowRectToMonitor(m_hWnd, &moved);
    ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Used once, so a stale place can't position a later opening.
    s_openAt = POINT{-1, -1};
  }
  return 1;
}

void CWSimpleToneDlg::UpdateControls() {
  // The earlier state is restored at the end rather than cleared, so a call made during
  // DataToControls doesn't end its filling early.
  const int filling = m_filling;
  m_filling = 1;
  m_density.SetInt(m_tone->GetDensity());
  m_line.SetDouble(m_tone->GetLine(), "%.1f");
  m_angle.SetInt(m_tone->GetScreeningAngle());
  m_noiseSize.SetInt(m_tone->GetNoiseSize());
  m_noiseDw.SetInt(m_tone->GetNoiseDw());
  HWND shapes = FindDlgItem(kDotShape);
  const int count = static_cast<int>(::SendMessageA(shapes, CB_GETCOUNT, 0, 0));
  // A type that is not in the list leaves -1, which makes CB_SETCURSEL clear the selection.
  int selected = -1;
  for (int i = 0; i < count; ++i)
    if (::SendMessageA(shapes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_tone->GetScreeningType()) selected = i;
  ::SendMessageA(shapes, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  m_filling = filling;
  UpdateEnable();
}

// Reads the shape from the list, not from the tone, so the selection must be set before this is
// called. With nothing selected the shape counts as 0, and the line count stays enabled.
void CWSimpleToneDlg::UpdateEnable() {
  HWND shapes = FindDlgItem(kDotShape);
  const LRESULT at = ::SendMessageA(shapes, CB_GETCURSEL, 0, 0);
  const LRESULT shape = at >= 0 ? ::SendMessageA(shapes, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) : 0;
  const int sand = shape == QVTone::SCREENING_NOISE;
  m_noiseSize.Enable(sand);
  m_noiseDw.Enable(sand);
  m_line.Enable(!sand);
  ::EnableWindow(FindDlgItem(kLinePresets), sand ? FALSE : TRUE);
  m_density.Enable(1);
  m_angle.Enable(1);
  ::EnableWindow(shapes, TRUE);
}

// The order matters: the layer's drawing data is dropped before the views update, or they could
// draw from the old screen. The preview has its own work data in m_work, which has to be marked
// separately.
void CWSimpleToneDlg::OnToneChanged() {
  if (m_layer) m_layer->DisposeWorkData();
  m_work.SetRebuild(1);
  DrawPreview();
  if (m_handler) m_handler->UpdateAllViews(8, 0x30000, nullptr);
  UpdateEnable();
}

void CWSimpleToneDlg::DrawPreview() {
  if (!m_preview) return;
  const UCRect all = m_preview->GetRect();
  m_preview->RectFill(all, 0, 0xFFFFFFFFu);
  QVTone::_DRAWPARAM param{};
  param.target = m_preview;
  param.blockRect = tagRECT{all.left, all.top, all.right, all.bottom};
  // Dragging shifts the screen's origin, not the bitmap: an offset of (7, -3) gives the origin
  // (7.0, -3.0).
  param.toneOrigin = tagPOINTD{double(m_previewOffset.x), double(m_previewOffset.y)};
  param.zoom = 100;
  param.resolution = m_preview->GetResolution();
  param.opacity = 256;
  param.renderMode = 1;
  // The screen's pitch comes from these as in the page's own drawing; left at zero it is 0 and the
  // preview shows flat gray.
  param.lineRevision = m_tone->IsLineRevision();
  param.lineRevisionDpi = m_tone->GetLineRevisionDpi();
  QVToneDraw().Draw(&param, m_tone, &m_work, 0, 0);
  if (m_hWnd) ::InvalidateRect(FindDlgItem(kPreview), nullptr, FALSE);
}

void CWSimpleToneDlg::PaintPreview(const DRAWITEMSTRUCT &item) { PaintTonePreview(item, m_preview); }

// The helper changes m_previewOffset and redraws through the callback. The tone itself is
// unchanged, so OnToneChanged is not called and neither the page nor the work data is refreshed.
void CWSimpleToneDlg::DragPreview() {
  DragTonePreview(FindDlgItem(kPreview), m_previewOffset, [this] { DrawPreview(); });
}

// A value reaches the tone only if the edit can supply it and it differs from the current one.
// With noise size 250, typing 5 falls below the minimum of 10, so GetInt fails and the tone keeps
// 250 with no redraw.
void CWSimpleToneDlg::OnEditChanged(int id) {
  if (m_filling) return;
  int i = 0;
  double d = 0;
  bool changed = false;
  switch (id) {
    case kDensity:
      if (m_density.GetInt(i, 0) && i != m_tone->GetDensity()) m_tone->SetDensity(i), changed = true;
      break;
    case kLine:
      if (m_line.GetDouble(d, 0) && d != m_tone->GetLine()) m_tone->SetLine(d), changed = true;
      break;
    case kAngle:
      if (m_angle.GetInt(i, 0) && i != m_tone->GetScreeningAngle()) m_tone->SetScreeningAngle(i), changed = true;
      break;
    case kNoiseSize:
      if (m_noiseSize.GetInt(i, 0) && i != m_tone->GetNoiseSize()) m_tone->SetNoiseSize(i), changed = true;
      break;
    case kNoiseDw:
      if (m_noiseDw.GetInt(i, 0) && i != m_tone->GetNoiseDw()) m_tone->SetNoiseDw(i), changed = true;
      break;
    default:
      break;
  }
  if (changed) OnToneChanged();
}

// The tone already holds every accepted edit, so nothing is read back from the controls. The layer
// is renamed after the tone's default name, which must be set first.
int CWSimpleToneDlg::ControlsToData() {
  if (m_layer) {
    m_tone->SetDefaultName();
    m_layer->SetName(m_tone->GetName());
  }
  SaveSettings();
  return 1;
}

BOOL CWSimpleToneDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  if (hwnd == m_hWnd) {
    // A popup slider writes its edit without an edit notification; it tells the dialog itself.
    const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
    if (sent && sent->code == POPUPNOTIFY_CHANGED) {
      // Maps the slider to its edit, so both share one path into the tone. Other ids give 0 and
      // fall through to the later handling.
      const int edit = sent->id == kDensitySlider   ? kDensity
                       : sent->id == kAngleSlider   ? kAngle
                       : sent->id == kNoiseSizeSlider ? kNoiseSize
                       : sent->id == kNoiseDwSlider ? kNoiseDw
                                                    : 0;
      if (edit) {
        OnEditChanged(edit);
        result = 0;
        return TRUE;
      }
    }
    // Comes before the general reflection below, which would otherwise receive the preview's
    // drawing request too.
    if (msg == WM_DRAWITEM && wParam == kPreview) {
      PaintPreview(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
      result = TRUE;
      return TRUE;
    }
    // The flat button draws itself when its drawing comes back to it.
    if (msg == WM_DRAWITEM) {
      BOOL handled = FALSE;
      result = ucwReflectNotifications(m_hWnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
    }
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (code == EN_CHANGE && (id == kDensity || id == kLine || id == kAngle || id == kNoiseSize || id == kNoiseDw)) {
        OnEditChanged(id);
        result = 0;
        return TRUE;
      }
      if (id == kDotShape && code == CBN_SELCHANGE) {
        HWND shapes = FindDlgItem(kDotShape);
        const LRESULT at = ::SendMessageA(shapes, CB_GETCURSEL, 0, 0);
        if (at >= 0 && !m_filling) {
          // Unlike the edits, choosing the shape that is already set still triggers a full
          // refresh.
          m_tone->SetScreeningType(static_cast<int32_t>(::SendMessageA(shapes, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
          OnToneChanged();
        }
        result = 0;
        return TRUE;
      }
      if (id == kLinePresets && code == BN_CLICKED) {
        const double chosen = TrackToneLinePresetMenu(FindDlgItem(kLinePresets), m_tone->GetLine());
        // A result of 0 leaves the edit's text alone; choosing item 8 writes 65.0, which the call
        // below carries into the tone.
        if (chosen > 0) m_line.SetDouble(chosen, "%.1f");
        // Setting an edit's text sends no change notice here; take the value as typing would.
        OnEditChanged(kLine);
        result = 0;
        return TRUE;
      }
      if (id == kMerge && code == BN_CLICKED) {
        // Merging doesn't affect how the tone looks, so the flag is only recorded, with no
        // refresh.
        m_merge = ::IsDlgButtonChecked(m_hWnd, kMerge) == BST_CHECKED ? 1 : 0;
        result = 0;
        return TRUE;
      }
      // A static control sends STN_CLICKED on the press, so the button is still down when the drag
      // begins.
      if (id == kPreview && code == STN_CLICKED) {
        DragPreview();
        result = 0;
        return TRUE;
      }
    }
  }
  // Whatever was not consumed above, OK and Cancel included, goes to the base class.
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
