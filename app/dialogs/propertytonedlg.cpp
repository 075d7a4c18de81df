/*
 * Runs two dialogs around the tone setting control, one for the tone of a layer on the page and
 * one for a tone material. Each fills the control in UpdateControls from the view that owns the
 * dialog, and hears back through TONESETTING_NOTIFY with the code in wParam. The layer dialog
 * flags changes on its view and commits through Apply; the material dialog passes saving,
 * previewing and pasting to its view. CanLeave lets the control check its fields before a tone is
 * committed, saved or pasted.
 */
#include "app/dialogs/propertytonedlg.h"
#include "app/palettes/restorevalue.h"

#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "core/tones/qvtonelayer.h"

namespace {

constexpr unsigned kAlertNoTone = 0x808001D8u;

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

// An id that the dialog does not have is passed over.
void enable(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) ::EnableWindow(item, on ? TRUE : FALSE);
}

// A page that can take a tone: an active page window whose handler runs no editing mode.
CPageDocHandler *idlePage() {
  const PROPERTYTARGET t = GetPropertyTarget();
  return t.handler && t.handler->GetPageDocument() && t.handler->GetEditMode() == 0 ? t.handler : nullptr;
}

}  // namespace

// Returns 0 when the control cannot be created. It is shown without being activated, so opening
// the dialog does not pull the keyboard away.
int PlaceToneControl(CWToneSettingCtrl &ctrl, HWND dialog) {
  if (!ctrl.Create(GetApp(), dialog)) return 0;
  ::SetWindowPos(ctrl, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(ctrl, SW_SHOWNA);
  return 1;
}

// Screen rectangles are enough because just their differences count: a control from x 100 to x 420
// makes the dialog 320 wide.
void FitToToneControl(CWToneSettingCtrl &ctrl, HWND dialog) {
  RECT c{}, d{};
  ::GetWindowRect(ctrl, &c);
  ::GetWindowRect(dialog, &d);
  ::SetWindowPos(dialog, nullptr, 0, 0, c.right - c.left, d.bottom - d.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the tone layer

CWPropertyToneDlg::CWPropertyToneDlg(CPropertyToneView *view) : CPropertySnapshotDlg(view), m_ctrl(0) {}

CPropertyToneView *CWPropertyToneDlg::ToneView() const { return static_cast<CPropertyToneView *>(GetOwner()); }

// The control is created before the base class goes on, so that the filling finds it in place.
int CWPropertyToneDlg::DataToControls() {
  PlaceToneControl(m_ctrl, m_hWnd);
  return CPropertySnapshotDlg::DataToControls();
}

void CWPropertyToneDlg::UpdateControls() {
  CPropertyToneView *v = ToneView();
  QVToneLayer *layer = v ? v->GetLayer() : nullptr;
  if (!m_hWnd || !layer) return;
  CRestoreValue<int32_t> quiet(m_updating, 1);
  m_ctrl.LoadSettings();
  const UCString &name = layer->GetName();
  // The check says that the layer's name goes with its tone. A layer called "Dots 60" over a tone
  // of that name gives 1, and so does the tone's default name; "my own" gives 0.
  int flag = name == layer->GetTone().GetName();
  UCString defaultName;
  if (!flag && layer->GetTone().GetDefaultName(defaultName)) flag = name == defaultName;
  m_ctrl.SetOptionCheck(flag);
  m_ctrl.SetToneLayer(layer);
  if (CPropertyPalette *palette = v->GetPalette()) CheckDlgItem(m_hWnd, kShowOthers, palette->GetShowImage());
}

// Without a control window there is nothing to validate and leaving is allowed.
int CWPropertyToneDlg::CanLeave() { return m_ctrl.IsValid() ? m_ctrl.Validate(ucwGetMainWnd()) : 1; }

int CWPropertyToneDlg::ControlsToData() {
  if (!CanLeave()) return 0;
  if (CPropertyToneView *v = ToneView()) {
    // The rename choice must reach the view before Apply, which gets no argument for it.
    v->SetRename(m_ctrl.GetOptionCheck());
    m_ctrl.SaveSettings();
    v->Apply();
  }
  return 0;
}

int CWPropertyToneDlg::OnCancel() {
  // The control's own settings are kept even though the tone goes back to what it was.
  m_ctrl.SaveSettings();
  return RevertThroughOwner();
}

BOOL CWPropertyToneDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result,
                                              DWORD map) {
  if (map != 0) return FALSE;
  CPropertyToneView *v = ToneView();
  if (msg == TONESETTING_NOTIFY && v) {
    const int code = static_cast<int>(wParam);
    if (code == TONESETTING_CHANGED) {
      if (CPageDocHandler *h = GetPropertyTarget().handler) h->UpdateAllViews(8, 0x30000, nullptr);
      v->SetForcedChanges(1);
    } else if (code == TONESETTING_IMAGE_FLAG) {
      v->SetForcedChanges(1);
    } else if (code == TONESETTING_PREVIEW) {
      // The dialog takes the control's present width before the palette shows the view again.
      FitToToneControl(m_ctrl, m_hWnd);
      if (CPropertyPalette *palette = v->GetPalette()) palette->ShowView(v, -1, 1);
    }
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kShowOthers && HIWORD(wParam) == BN_CLICKED && v) {
    const int on = DlgItemChecked(m_hWnd, kShowOthers);
    if (CPropertyPalette *palette = v->GetPalette()) {
      palette->SetShowImage(on);
      const PROPERTYTARGET t = GetPropertyTarget();
      palette->GetImage().SetOthersVisible(t.window, v->GetLayer(), on, 1);
    }
    result = 0;
    return TRUE;
  }
  return FALSE;
}

// ---- the tone material

CWPropertyToneFileDlg::CWPropertyToneFileDlg(CPropertyMaterialView *view) : CPropertyOwnedDlg(view), m_ctrl(1) {}

CPropertyMaterialView *CWPropertyToneFileDlg::MaterialView() const {
  return static_cast<CPropertyMaterialView *>(GetOwner());
}

int CWPropertyToneFileDlg::DataToControls() {
  PlaceToneControl(m_ctrl, m_hWnd);
  return CPropertyOwnedDlg::DataToControls();
}

int CWPropertyToneFileDlg::CanLeave() { return m_ctrl.IsValid() ? m_ctrl.Validate(ucwGetMainWnd()) : 1; }

// The cast gives null both without a preview layer and for one of another kind; either way the
// control gets the view's own tone.
void CWPropertyToneFileDlg::GiveToneToControl() {
  CPropertyMaterialView *v = MaterialView();
  if (auto *layer = dynamic_cast<QVToneLayer *>(v->GetPreviewLayer()))
    m_ctrl.SetToneLayer(layer);
  else
    m_ctrl.SetTone(&v->GetTone());
}

void CWPropertyToneFileDlg::UpdateControls() {
  CPropertyMaterialView *v = MaterialView();
  if (!m_hWnd || !v) return;
  CRestoreValue<int32_t> quiet(m_updating, 1);
  // The control must have its tone first, since the name check and the button states below read it
  // back from there.
  GiveToneToControl();
  QVTone *tone = m_ctrl.GetTone();
  UCString defaultName;
  m_ctrl.SetOptionCheck(tone && tone->GetDefaultName(defaultName) && tone->GetName() == defaultName);
  m_ctrl.SetReadOnly(v->GetItemFlag(), 0);
  m_ctrl.SetOptionFixed(v->IsNewTone(), 0);
  m_ctrl.UpdateControls();
  SetDlgItemTextA(m_hWnd, kSave, uiText(v->IsNewTone() ? 10170 : 10171));
  // A new tone can be saved regardless of the item flag. For an existing one the flag blocks
  // saving, just as it makes the control read-only above.
  enable(m_hWnd, kSave, v->IsNewTone() || !v->GetItemFlag());
  const int usable = idlePage() && tone && tone->CanUseTone() == 1;
  enable(m_hWnd, kPreview, usable);
  enable(m_hWnd, kPaste, usable);
  CheckDlgItem(m_hWnd, kPreview, usable && v->IsPreview());
}

void CWPropertyToneFileDlg::Save() {
  if (CanLeave()) MaterialView()->SaveTone(m_ctrl.GetOptionCheck());
}

BOOL CWPropertyToneFileDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result,
                                                  DWORD map) {
  CPropertyMaterialView *v = MaterialView();
  if (map != 0 || !v) return FALSE;
  // Hiding the dialog stores the control's settings and showing it loads them. FALSE lets the
  // message go on to further handling.
  if (msg == WM_SHOWWINDOW) {
    if (m_ctrl.IsValid()) {
      if (wParam)
        m_ctrl.LoadSettings();
      else
        m_ctrl.SaveSettings();
    }
    return FALSE;
  }
  if (msg == TONESETTING_NOTIFY) {
    const int code = static_cast<int>(wParam);
    // Without a preview the edit shows nowhere on the page, so no view has to be redrawn.
    if (code == TONESETTING_CHANGED && v->IsPreview()) {
      if (CPageDocHandler *h = GetPropertyTarget().handler) h->UpdateAllViews(8, 0x30000, nullptr);
    } else if (code == TONESETTING_PREVIEW) {
      FitToToneControl(m_ctrl, m_hWnd);
      CPropertyPalette *palette = v->GetPalette();
      // A material that no longer exists and is not a new tone cannot be shown; the user is told
      // and the palette is updated instead.
      if (v->GetItem().Exists() || v->IsNewTone()) {
        if (palette) palette->ShowView(v, -1, 1);
      } else {
        UCAlert a;
        a.SetAlertID(kAlertNoTone, 0);
        a.doAlert(ucwGetMainWnd(), ucGetStringResource());
        if (palette) palette->Update(0, nullptr);
      }
    } else if (code == TONESETTING_DESCRIPTION) {
      Save();
    }
    result = 0;
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kPreview: {
      const int wanted = DlgItemChecked(m_hWnd, kPreview);
      // When the preview cannot be switched on, the box is cleared again so that it does not claim
      // one. On success the control changes over to the preview layer, or back to the view's tone.
      if (!v->SetPreview(wanted)) {
        if (wanted) CheckDlgItem(m_hWnd, kPreview, 0);
      } else {
        GiveToneToControl();
      }
      break;
    }
    case kPaste:
      if (idlePage() && CanLeave()) {
        v->PasteTone(m_ctrl.GetOptionCheck());
        CheckDlgItem(m_hWnd, kPreview, 0);
        ::SetFocus(ucwGetMainWnd());
      }
      break;
    case kSave:
      Save();
      break;
    default:
      return FALSE;
  }
  result = 0;
  return TRUE;
}
