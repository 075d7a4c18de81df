/*
 * Shows the size, bit depth and threshold of a page's selection and writes changes of depth and
 * threshold back to its image. UpdateControls chooses the page; SetTarget stores it and fills the
 * controls, and a selection event runs SetTarget again on the stored page. Edits arrive in
 * ProcessWindowMessage, which changes the image and then has RefreshSelection update the views.
 * The shared m_updating flag keeps values written by SetTarget from being taken for edits.
 */
#include "app/dialogs/propertyselectdlg.h"

#include "app/palettes/propertyselectviews.h"
#include "app/palettes/restorevalue.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/length/uclength.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

constexpr int kMillimetres = 2;

// Gives null when the handler, its selection area or the image is absent, so callers need only one
// test.
UCVOffscreen *selectionImage(CPageDocHandler *handler) {
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  return area ? area->GetOffscreen(0) : nullptr;
}

}  // namespace

CWPropertySelectAreaDlg::CWPropertySelectAreaDlg(CPropertySelectAreaView *view) : CPropertyOwnedDlg(view) {}

void CWPropertySelectAreaDlg::AttachControls() {
  m_width.Attach(GetDlgItem(m_hWnd, kWidth));
  m_height.Attach(GetDlgItem(m_hWnd, kHeight));
  m_threshold.Attach(GetDlgItem(m_hWnd, kThreshold));
  m_sliderButton.Attach(GetDlgItem(m_hWnd, kThresholdButton));
}

int CWPropertySelectAreaDlg::DataToControls() {
  for (CLengthEdit *e : {&m_width, &m_height})
    e->Init(kMillimetres, UCLength(1000, kMillimetres), UCLength(0, kMillimetres), UCLength(0, kMillimetres), nullptr,
            600, 0);
  m_threshold.SetNumberRange(0, 255, 1, 127, 0, "%d");
  m_slider.SetRange(255, 1, 127);
  m_slider.AttachEdit(&m_threshold, 0);
  m_slider.m_pageStep = 10;
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_sliderButton.SetPopup(&m_slider);
  UCWComboBox depth(GetDlgItem(m_hWnd, kDepth));
  // Emptied first so that a repeated call does not double the entries. Their order matters:
  // SetTarget and the CBN_SELCHANGE branch take index 0 as 1 bit and index 1 as 8 bits.
  depth.ResetContent();
  depth.AddString("1bit");
  depth.AddString("8bit");
  SetTarget(nullptr);
  return CPropertyOwnedDlg::DataToControls();
}

void CWPropertySelectAreaDlg::UpdateControls() {
  auto *v = static_cast<CPropertySelectAreaView *>(GetOwner());
  // The view's own target comes first; the palette's current handler is the fallback.
  SetTarget(v && v->GetTarget() ? v->GetTarget() : GetPropertyTarget().handler);
}

void CWPropertySelectAreaDlg::EnableThreshold(int on) {
  for (int id : {kThreshold, kThresholdButton})
    if (HWND item = GetDlgItem(m_hWnd, id)) ::EnableWindow(item, on ? TRUE : FALSE);
}

void CWPropertySelectAreaDlg::SetTarget(CPageDocHandler *target) {
  m_target = target;
  if (!target || !m_hWnd) return;
  CSelectArea *area = target->GetSelectArea();
  QVPageDocument *page = target->GetPageDocument();
  UCRect extent;
  if (area && area->GetRect(extent, 0)) {
    // The extent needs a resolution to become a length; 600 is used when the handler has no page
    // document.
    const double resolution = page ? page->GetBaseResolution() : 600;
    m_width.SetLength(UCLength(extent.Width(), 0, resolution));
    m_height.SetLength(UCLength(extent.Height(), 0, resolution));
  }
  UCVOffscreen *image = selectionImage(target);
  const int bits = image ? image->GetBitCount() : 0;
  UCWComboBox depth(GetDlgItem(m_hWnd, kDepth));
  if (bits == 1) depth.SetCurSel(0);
  if (bits == 8) depth.SetCurSel(1);
  // Setting the text can send EN_CHANGE back to this dialog, which would write the threshold again
  // and refresh the views. The flag is restored when quiet leaves scope.
  CRestoreValue<int32_t> quiet(m_updating, 1);
  // The field shows one more than the image stores: a stored 126 appears as 127, and typing 127
  // stores 126.
  if (image) m_threshold.SetInt(image->GetMonoTransThreshold() + 1);
  // Without an image, bits is 0, so the threshold is disabled as it is for 1 bit.
  EnableThreshold(bits == 8);
}

void CWPropertySelectAreaDlg::OnAppEvent(int type) {
  if (type == APPEVENT_SELECTION_CHANGED) SetTarget(m_target);
}

// Uses m_target unchecked, so callers must have found an image or area through it first.
void CWPropertySelectAreaDlg::RefreshSelection() {
  m_target->SetViewsSelectionState(0);
  m_target->UpdateViewsSelectionTimer();
  const QVMain *main = QVMain::GetMain();
  m_target->UpdateAllViews(254, main && main->m_selectionRerender ? 0x30000 : 0x10000, nullptr);
}

BOOL CWPropertySelectAreaDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                    LRESULT &result, DWORD map) {
  if (map != 0) return FALSE;
  if (msg == WM_DRAWITEM) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return handled;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // The click is reflected to the flat button, which has the slider as its popup.
  if (id == kThresholdButton && code == BN_CLICKED) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    result = 0;
    return TRUE;
  }
  if (id == kThreshold && code == EN_CHANGE) {
    if (m_target && !m_updating)
      if (UCVOffscreen *image = selectionImage(m_target)) {
        int value = 127;
        m_threshold.GetInt(value, 0);
        image->SetMonoTransThreshold(value - 1);
        RefreshSelection();
      }
    result = 0;
    return TRUE;
  }
  if (id == kDepth && code == CBN_SELCHANGE) {
    CSelectArea *area = m_target ? m_target->GetSelectArea() : nullptr;
    UCVOffscreen *image = selectionImage(m_target);
    if (area && image) {
      const int want = UCWComboBox(GetDlgItem(m_hWnd, kDepth)).GetCurSel() == 1 ? 8 : 1;
      // The conversion is not told a depth, so the comparison before it keeps choosing the current
      // entry again from converting anything. The views and the threshold controls change only if
      // it succeeds.
      if (want != image->GetBitCount() && area->ConvertMaskLayerDepth(area->GetLayer(0))) {
        RefreshSelection();
        EnableThreshold(want == 8);
      }
    }
    result = 0;
    return TRUE;
  }
  return FALSE;
}
