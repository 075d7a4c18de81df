/*
 * Runs the tone setting control: it holds the tone being edited, hosts a halftone and a pattern
 * pane of which one is visible, and renders the preview. SetToneLayer or SetTone supplies the tone
 * and UpdateControls spreads it over the fields. When a pane has edited the tone it calls
 * OnToneChanged, which redraws the preview, posts a notice to the parent and refreshes the enabled
 * states. The updating flag separates filling from user input. The panes and the preview image
 * exist from DataToControls until OnDestroy.
 */
#include "app/dialogs/tonesettingctrl.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/dialogs/tonepreview.h"
#include "app/dialogs/controlresize.h"
#include "app/dialogs/tonepanes.h"
#include "app/shell/baseapp.h"
#include "app/tools/layermovemode.h"
#include "app/tools/toolmanager.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kSettingsKey = "Data\\ToneCtrl";
constexpr uint32_t kHandTool = 0x48414E44u;       // 'HAND'
constexpr uint32_t kLayerMoveTool = 0x4C594D56u;  // 'LYMV'
constexpr int kToolIcons[4] = {20061, 20109, 20405, 20406};
constexpr int kApplicationToolChanged = 4;

// Pattern tones have a pane of their own; every other kind is a halftone.
int IsPattern(int32_t kind) { return kind == QVTone::TONE_VECTOR_PATTERN || kind == QVTone::TONE_PATTERN; }

// Gives null when there is no application object, so callers have to check before using tools.
CToolManager *Tools() {
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

}  // namespace

CWToneSettingCtrl::CWToneSettingCtrl(int descriptionVariant) : m_descriptionVariant(descriptionVariant ? 1 : 0) {
  // Its template and its panes' are the resource library's, wherever the control is embedded.
  SetModule(qvResGetModule());
  for (UCWFlatButton &b : m_tools) b.SetStyle(UCWFB_TOGGLE | UCWFB_IMAGELEFT, 0);
  // The application keeps a pointer to this object from here on; the destructor must take it back,
  // or later events would reach a dead object.
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

// After a normal window teardown OnDestroy has already nulled these pointers and the deletes do
// nothing. They matter when the object goes without that message.
CWToneSettingCtrl::~CWToneSettingCtrl() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  delete m_pointPane;
  delete m_patternPane;
  if (m_previewImage) UCVOffscreen::DeleteOffscreen(m_previewImage);
}

const UCFilePath *CWToneSettingCtrl::SettingsFolder() const {
  return m_settingsFolder ? m_settingsFolder : GetAppSettingsFolder();
}

// A missing folder, key or value leaves the member as it was. The preview state is only noted as
// wanted; UpdateControls opens the preview later, once a tone is known. The scale is forced into
// the field's range: 3 becomes 5 and 250 becomes 100.
void CWToneSettingCtrl::LoadSettings() {
  const UCFilePath *root = SettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kSettingsKey, UCRegKey::kRead)) return;
  int32_t i = 0;
  if (reg.GetValue(i, "DlgPreview")) m_previewWanted = i ? 1 : 0;
  if (reg.GetValue(i, "PreviewScale")) m_previewScale = std::clamp(i, 5, 100);
}

void CWToneSettingCtrl::SaveSettings() {
  const UCFilePath *root = SettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kSettingsKey, UCRegKey::kWrite)) return;
  // Stores the state actually on screen, not the wanted one that LoadSettings filled in.
  reg.SetValue(m_previewShown, "DlgPreview");
  reg.SetValue(m_previewScale, "PreviewScale");
}

void CWToneSettingCtrl::AttachControls() {
  if (m_descriptionVariant) AttachControl(kDescription, m_description);
  AttachControl(kScale, m_scale);
  // Relies on the four tool buttons having consecutive ids that start at kHand, in the order of
  // m_tools.
  for (int i = 0; i < 4; ++i) AttachControl(kHand + i, m_tools[i]);
}

int CWToneSettingCtrl::DataToControls() {
  // Raised before the fields are set up, so that notices from their initialisation do not start a
  // preview drawing while the image is not there yet.
  m_updating = 1;
  m_previewShown = 0;
  LoadSettings();
  m_scale.InitInt(m_hWnd, kScaleSlider, 100, 5, 100, 0, VALUE_UNIT_PERCENT);
  m_scale.SetSliderPageStep(10);
  for (int i = 0; i < 4; ++i) {
    m_tools[i].LoadIcon(kToolIcons[i], 0, qvResGetModule());
    UCString tip;
    tip.LoadStringA(static_cast<UINT>(10160 + i));
    m_tools[i].SetToolTip(tip, 0, m_hWnd);
  }

  HWND area = FindDlgItem(kPaneArea);
  const RECT place = ucwChildRect(m_hWnd, area);
  // The placeholder only marks where the panes go; it is hidden so that it does not show behind
  // them.
  if (area) ::ShowWindow(area, SW_HIDE);
  m_pointPane = new CWPointToneCtrl(this);
  m_patternPane = new CWPatternToneCtrl(this);
  // Both panes are created at the placeholder's corner and keep their own template size.
  // UpdateControls decides which one shows.
  for (UCWModelessDialogImplT<UCWindow> *pane :
       {static_cast<UCWModelessDialogImplT<UCWindow> *>(m_pointPane), static_cast<UCWModelessDialogImplT<UCWindow> *>(m_patternPane)}) {
    pane->SetModule(qvResGetModule());
    if (pane->Create(static_cast<UCWMessageLoop *>(nullptr), m_hWnd))
      ::SetWindowPos(*pane, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // The full size must be measured before ResizeToPreview narrows the window, since it is the
  // width to return to when the preview opens.
  m_fullRect = UCRect(0, 0, window.right - window.left, window.bottom - window.top);
  HWND preview = FindDlgItem(kPreview);
  const RECT p = ucwChildRect(m_hWnd, preview);
  m_previewRect = UCRect(p.left, p.top, p.right, p.bottom);
  if (HCURSOR cursor = ::LoadCursorA(qvResGetModule(), MAKEINTRESOURCEA(136)))
    ::SetClassLongPtrA(preview, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  ResizeToPreview();
  m_previewImage = UCVOffscreen::CreateOffscreen(24);
  // A width or height of at least 1 keeps the image from being created empty when the preview item
  // has no extent.
  m_previewImage->Create(ucGetVirtualMemory(), std::max<int>(1, m_previewRect.Width()),
                         std::max<int>(1, m_previewRect.Height()), 600);
  m_updating = 0;
  UpdateControls();
  return 1;
}

void CWToneSettingCtrl::ResizeToPreview() {
  // Hiding the preview cuts the window off 4 pixels left of it: a preview starting at x = 300
  // leaves a width of 296. The height does not change.
  const int width = m_previewShown ? m_fullRect.Width() : m_previewRect.left - 4;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, m_fullRect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Edits go directly into the layer's own tone, so the layer has to stay alive while it is set
// here. Passing null forgets both layer and tone; the fields keep their last content, as
// UpdateControls needs a tone.
void CWToneSettingCtrl::SetToneLayer(QVToneLayer *layer) {
  m_layer = layer;
  if (!layer) {
    m_tone = nullptr;
    return;
  }
  m_tone = &layer->GetTone();
  m_layerName = layer->GetName();
  m_layerToneOffset = layer->GetToneOffset();
  // The drawing data kept from the former tone is dropped and marked for rebuilding, so that the
  // new tone is not drawn from it.
  m_work.Dispose();
  m_work.SetRebuild(1);
  m_previewOffset = UCPoint(0, 0);
  if (m_previewImage)
    if (const QVPageInfo *info = layer->GetPageInfo()) m_previewImage->SetResolution(info->GetOffsetResolution());
  UpdateControls();
}

void CWToneSettingCtrl::SetTone(QVTone *tone) {
  m_layer = nullptr;
  m_tone = tone;
  // Only a copy is kept here; m_tone still points to the caller's object, which is the one being
  // edited.
  if (tone) m_ownTone = *tone;
  m_work.Dispose();
  m_work.SetRebuild(1);
  m_previewOffset = UCPoint(0, 0);
  UpdateControls();
}

void CWToneSettingCtrl::SetReadOnly(int on, int refresh) {
  on = on ? 1 : 0;
  if (on != m_readOnly) m_readOnly = on;
  if (refresh) UpdateControls();
}

void CWToneSettingCtrl::SetOptionFixed(int on, int refresh) {
  on = on ? 1 : 0;
  if (on != m_optionFixed) m_optionFixed = on;
  if (refresh) UpdateControls();
}

// Records the value at any time, but touches the check box only once the pane's window exists.
void CWToneSettingCtrl::SetOptionCheck(int on) {
  m_optionCheck = on ? 1 : 0;
  if (m_pointPane && static_cast<HWND>(*m_pointPane))
    ::CheckDlgButton(*m_pointPane, CWPointToneCtrl::kOption, m_optionCheck ? BST_CHECKED : BST_UNCHECKED);
}

int CWToneSettingCtrl::Validate(HWND owner) {
  // With no tone there is nothing to check, and that counts as valid.
  if (!m_tone) return 1;
  if (!owner) owner = ::GetParent(m_hWnd);
  if (m_descriptionVariant && static_cast<HWND>(m_description)) {
    UCString text;
    if (!m_description.GetText(text)) text.Empty();
    // The description is written back before the pane is checked, so it is stored even if the pane
    // then refuses a value.
    m_tone->SetDescription(text);
  }
  const int pattern = IsPattern(m_tone->GetToneType());
  return pattern ? m_patternPane->Validate(owner) : m_pointPane->Validate(owner);
}

void CWToneSettingCtrl::RefreshAngleFields() {
  if (!m_tone || !m_hWnd) return;
  if (IsPattern(m_tone->GetToneType()))
    m_patternPane->RefreshAngleFields();
  else
    m_pointPane->RefreshAngleFields();
}

void CWToneSettingCtrl::RefreshSizeField() {
  if (!m_tone || !m_hWnd) return;
  const int kind = m_tone->GetToneType();
  if (IsPattern(kind))
    m_patternPane->RefreshSizeField();
  else
    m_pointPane->RefreshSizeField(kind);
}

void CWToneSettingCtrl::UpdateControls() {
  if (!m_tone || !m_hWnd) return;
  // Stays up across the pane's own fill, which restores the value it found and does not clear it.
  m_updating = 1;
  UpdateToolButtons();
  if (m_descriptionVariant) m_description.SetText(m_tone->GetDescription());
  m_scale.SetInt(m_previewScale);
  const int kind = m_tone->GetToneType();
  if (IsPattern(kind)) {
    ::ShowWindow(*m_pointPane, SW_HIDE);
    ::ShowWindow(*m_patternPane, SW_SHOW);
    m_patternPane->UpdateControls();
  } else {
    ::ShowWindow(*m_patternPane, SW_HIDE);
    ::ShowWindow(*m_pointPane, SW_SHOW);
    m_pointPane->UpdateControls();
  }
  m_updating = 0;
  UpdateEnable();
  // Brings the preview in line with the wanted state, for instance the one from the settings.
  // Mosaic and gray tones skip this, so they neither open nor close it.
  if (kind != QVTone::TONE_MOSAIC && kind != QVTone::TONE_GRAY && m_previewWanted != m_previewShown)
    ShowPreview(m_previewWanted);
  DrawPreview();
}

void CWToneSettingCtrl::UpdateEnable() {
  if (!m_hWnd) return;
  if (m_descriptionVariant) ::SendMessageA(m_description, EM_SETREADONLY, m_readOnly ? TRUE : FALSE, 0);
  if (!m_tone) return;
  if (IsPattern(m_tone->GetToneType()))
    m_patternPane->UpdateEnable();
  else
    m_pointPane->UpdateEnable();
}

void CWToneSettingCtrl::OnToneChanged() {
  // Cached data of the layer and of the preview is invalidated before drawing; otherwise the
  // preview would still show the former values.
  if (m_layer) m_layer->DisposeWorkData();
  m_work.SetRebuild(1);
  DrawPreview();
  Post(TONESETTING_CHANGED);
  // Done last because the edit may have altered which fields apply, as a new dot shape does.
  UpdateEnable();
}

// Posted, not sent: the parent reacts only after the current handler has returned. lParam carries
// this window's handle, so that the parent can tell which control is speaking.
void CWToneSettingCtrl::Post(int code) {
  if (m_hWnd) ::PostMessageA(::GetParent(m_hWnd), TONESETTING_NOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CWToneSettingCtrl::DrawPreview() {
  if (!m_previewShown || !m_tone || !m_previewImage) return;
  int scale = 0;
  // Text that is no number from 5 to 100 leaves the last picture and scale in place. Typing 25
  // passes through 2, which is ignored.
  if (!m_scale.GetInt(scale, 0) || scale < 5 || scale > 100) return;
  m_previewScale = scale;
  const UCRect all = m_previewImage->GetRect();
  // The image is reused between drawings, so the former picture is wiped to white first.
  m_previewImage->RectFill(all, 0, 0xFFFFFFFFu);
  QVTone::_DRAWPARAM param{};
  param.target = m_previewImage;
  param.blockRect = tagRECT{all.left, all.top, all.right, all.bottom};
  // The drag offset moves only the preview's origin; the tone and its layer are not changed by it.
  param.toneOrigin = tagPOINTD{double(m_previewOffset.x), double(m_previewOffset.y)};
  param.zoom = scale;
  param.resolution = m_previewImage->GetResolution();
  param.opacity = 256;
  param.renderMode = 1;
  // The screen's pitch comes from these as in the page's own drawing; left at zero it is 0.
  param.lineRevision = m_tone->IsLineRevision();
  param.lineRevisionDpi = m_tone->GetLineRevisionDpi();
  QVToneDraw().Draw(&param, m_tone, &m_work, 0, 0);
  ::InvalidateRect(FindDlgItem(kPreview), nullptr, FALSE);
}

void CWToneSettingCtrl::ShowPreview(int show) {
  show = show ? 1 : 0;
  if (show == m_previewShown) return;
  // Both states are set together, so the next UpdateControls sees no difference and does not undo
  // the user's choice. This must come before DrawPreview, which returns at once while the preview
  // counts as hidden.
  m_previewShown = m_previewWanted = show;
  ResizeToPreview();
  if (show) DrawPreview();
  Post(TONESETTING_PREVIEW);
}

void CWToneSettingCtrl::UpdateToolButtons() {
  if (!m_hWnd) return;
  CBaseApp *app = GetApp();
  CToolManager *tools = Tools();
  // The buttons can be used only with a tool manager and a modal depth above 0; otherwise they are
  // cleared and greyed.
  if (!app || app->GetModalDepth() <= 0 || !tools) {
    for (UCWFlatButton &b : m_tools) {
      b.SetCheck(0, 1);
      ::EnableWindow(b, FALSE);
    }
    return;
  }
  CTool *current = tools->GetCurrentTool();
  const uint32_t id = current ? current->GetKindId() : 0;
  // Adding 1 turns the tool's mode into a button index: mode 1 gives 2 and checks m_tools[2]. 0
  // means that the layer move tool is not current, and no move button is checked.
  const int mode = id == kLayerMoveTool ? GetLayerMoveToneMode(*tools) + 1 : 0;
  // Layers of type 5 and gray tones cannot be moved from here: the hand button shows as checked
  // and the three others are disabled.
  const int fixed = (m_layer && m_layer->GetLayerType() == 5) || (m_tone && m_tone->GetToneType() == QVTone::TONE_GRAY);
  ::EnableWindow(m_tools[0], TRUE);
  m_tools[0].SetCheck(id == kHandTool || fixed, 1);
  for (int i = 1; i < 4; ++i) {
    ::EnableWindow(m_tools[i], fixed ? FALSE : TRUE);
    m_tools[i].SetCheck(!fixed && mode == i, 1);
  }
}

void CWToneSettingCtrl::OnToolButton(int id) {
  CToolManager *tools = Tools();
  if (!tools) return;
  if (id == kHand) {
    if (CTool *hand = tools->FindTool(kHandTool)) tools->SelectTool(hand);
  } else if (CTool *move = tools->FindTool(kLayerMoveTool)) {
    // The tool is selected first and then given its mode, counted from kMoveLayer.
    tools->SelectTool(move);
    SetLayerMoveToneMode(*tools, id - kMoveLayer);
  }
  // The buttons are toggles, so they are set again from the tool that is really current, even if
  // nothing was selected.
  UpdateToolButtons();
}

// Keeps the buttons right when the tool is changed from somewhere else in the application.
void CWToneSettingCtrl::OnEvent(int type, intptr_t, void *) {
  if (type == kApplicationToolChanged) UpdateToolButtons();
}

void CWToneSettingCtrl::PaintPreview(const DRAWITEMSTRUCT &item) { PaintTonePreview(item, m_previewImage); }

void CWToneSettingCtrl::DragPreview() {
  DragTonePreview(FindDlgItem(kPreview), m_previewOffset, [this] { DrawPreview(); });
}

// Runs on WM_DESTROY, while the panes' windows still exist. Windows go before their objects, and
// pointers are nulled so that neither the destructor nor a late call uses them again.
void CWToneSettingCtrl::OnDestroy() {
  for (UCWModelessDialogImplT<UCWindow> **pane :
       {reinterpret_cast<UCWModelessDialogImplT<UCWindow> **>(&m_pointPane),
        reinterpret_cast<UCWModelessDialogImplT<UCWindow> **>(&m_patternPane)}) {
    if (*pane && static_cast<HWND>(**pane)) ::DestroyWindow(**pane);
  }
  delete m_pointPane;
  delete m_patternPane;
  m_pointPane = nullptr;
  m_patternPane = nullptr;
  SaveSettings();
  if (m_previewImage) UCVOffscreen::DeleteOffscreen(m_previewImage);
  m_previewImage = nullptr;
  m_tone = nullptr;
  m_layer = nullptr;
}

BOOL CWToneSettingCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  if (hwnd == m_hWnd && map == 0) {
    const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
    if (sent && sent->code == POPUPNOTIFY_CHANGED && sent->id == kScaleSlider) {
      // The slider has already written the edit, so DrawPreview reads the new scale from there.
      if (!m_updating) DrawPreview();
      result = 0;
      return TRUE;
    }
    switch (msg) {
      case WM_DRAWITEM:
        // For WM_DRAWITEM wParam is the item's control id. Other items are sent back to their own
        // controls, which is how the flat buttons get painted.
        if (wParam == kPreview) {
          PaintPreview(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
          result = TRUE;
          return TRUE;
        } else {
          BOOL handled = FALSE;
          result = ucwReflectNotifications(m_hWnd, nullptr, msg, wParam, lParam, handled);
          if (handled) return TRUE;
        }
        break;
      case WM_DESTROY:
        OnDestroy();
        // Breaks instead of returning, so that the base class still sees the message.
        break;
      case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kPreview && code == STN_CLICKED) {
          DragPreview();
          result = 0;
          return TRUE;
        }
        // The range test works because the tool button ids are consecutive from kHand to
        // kTurnTone.
        if (id >= kHand && id <= kTurnTone && code == BN_CLICKED) {
          OnToolButton(id);
          result = 0;
          return TRUE;
        }
        if (id == kScale && code == EN_CHANGE) {
          // Only typing in the focused field counts here. A change made through the slider arrives
          // by the notification above, so it is not drawn twice.
          if (!m_updating && ::GetFocus() == static_cast<HWND>(m_scale)) DrawPreview();
          result = 0;
          return TRUE;
        }
        if (id == kDescription && code == EN_CHANGE && m_descriptionVariant && m_tone) {
          // A read-only field or a running fill must not write the text back, yet the message is
          // still consumed.
          if (!(::GetWindowLongA(m_description, GWL_STYLE) & ES_READONLY) && !m_updating) {
            UCString text;
            if (!m_description.GetText(text)) text.Empty();
            m_tone->SetDescription(text);
            // Has its own code and skips OnToneChanged, so a text edit causes no preview redraw.
            Post(TONESETTING_DESCRIPTION);
          }
          result = 0;
          return TRUE;
        }
        break;
      }
      default:
        break;
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
