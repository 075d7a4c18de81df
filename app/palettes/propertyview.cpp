/*
 * Supplies the shared mechanics under the palette's views: dialogs created on demand as hidden
 * child windows, a notice panel borrowed from the palette, and the lookup of the page being
 * edited. A dialog's shown flag and message filter follow its window's life, so creation, hiding
 * and destruction go through the methods here. CPropertyViewImage must collect layer ids before it
 * can hide and show the other layers around an edit. CPropertyEditTarget rechecks its kept
 * pointers at each request instead of relying on them.
 */
#include "app/palettes/propertyview.h"

#include "app/palettes/propertypalette.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/res/qvres.h"

// ---- the dialog base

CWPropertyDlg::CWPropertyDlg() { SetModule(qvResGetModule()); }

// A virtual call in a destructor stays in this class, so an override of Destroy in a derived
// dialog does not run from here.
CWPropertyDlg::~CWPropertyDlg() { Destroy(); }

void CWPropertyDlg::Destroy() {
  // The filter goes before the window, and the flag makes a repeated Destroy, as from the
  // destructor, remove it only once.
  if (m_filtering) {
    if (CBaseApp *app = GetApp()) app->RemoveMessageFilter(this);
    m_filtering = 0;
  }
  m_shown = 0;
  UCWDialogImplT<UCWindow>::Destroy();
}

int CWPropertyDlg::CreateInPalette(HWND palette) {
  if (IsValid()) return 1;
  if (!Create(palette, 0) || !IsValid()) return 0;
  ::ShowWindow(m_hWnd, SW_HIDE);
  // The base DataToControls sets this flag to 1, so it is cleared again to agree with the window
  // just hidden.
  m_shown = 0;
  if (WantsMessageFilter())
    if (CBaseApp *app = GetApp()) {
      app->AddMessageFilter(this);
      m_filtering = 1;
    }
  return 1;
}

void CWPropertyDlg::DestroyInPalette() { Destroy(); }

void CWPropertyDlg::SetShown(int shown) {
  m_shown = shown;
  if (IsValid()) ::ShowWindow(m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

RECT CWPropertyDlg::GetSizeRect() const {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return RECT{0, 0, 0, 0};
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  // Moved to the origin: a window from (300,200) to (520,360) gives {0,0,220,160}.
  return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void CWPropertyDlg::MoveTo(const RECT &rect) {
  if (IsValid()) ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWPropertyDlg::PreTranslateMessage(MSG *msg) {
  if (!IsValid() || !msg) return FALSE;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  if (!::IsDialogMessageA(m_hWnd, msg)) return FALSE;
  // IsDialogMessageA has already handled the key here; with m_swallowAll at 0, Return and Escape
  // are still reported as unhandled and travel on.
  if (!m_swallowAll && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    return FALSE;
  return TRUE;
}

// ---- the view base

CPropertyView::CPropertyView(CPropertyPalette *palette) : m_palette(palette) {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CPropertyView::~CPropertyView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

HWND CPropertyView::PaletteWindow() const { return m_palette ? static_cast<HWND>(*m_palette) : nullptr; }

void CPropertyView::ShowNotice(int stringId, const RECT &rect) {
  if (!m_palette) return;
  // The panel belongs to the palette rather than to this view, so text and position are set anew
  // at each notice, while m_notice records that this view raised it.
  CWPropertyDlg &panel = m_palette->GetNoticePanel();
  if (!panel.IsValid() && PaletteWindow()) panel.CreateInPalette(PaletteWindow());
  if (panel.IsValid()) {
    ::SetDlgItemTextA(panel, CWPropertyDlg::kNoticeItem, PropertyString(stringId));
    panel.MoveTo(rect);
  }
  panel.SetShown(1);
  m_notice = 1;
}

void CPropertyView::HideNotice() {
  if (m_palette) m_palette->GetNoticePanel().SetShown(0);
  m_notice = 0;
}

RECT CPropertyView::GetNoticeRect() { return m_palette ? m_palette->GetNoticePanel().GetSizeRect() : RECT{}; }

void CPropertyView::ShowDialog(CWPropertyDlg *dialog, const RECT &rect) {
  if (!dialog) return;
  if (!dialog->IsValid() && PaletteWindow()) dialog->CreateInPalette(PaletteWindow());
  dialog->MoveTo(rect);
  dialog->SetShown(1);
}

void CPropertyView::HideDialog(CWPropertyDlg *dialog, int destroy) {
  if (!dialog) return;
  dialog->SetShown(0);
  if (destroy) dialog->DestroyInPalette();
}

RECT CPropertyView::DialogRect(CWPropertyDlg *dialog) const {
  if (!dialog) return RECT{};
  // A dialog made only when first shown has no size before then, and the palette would shrink to its
  // frame around it: it is made hidden now.
  if (!dialog->IsValid() && PaletteWindow()) {
    dialog->CreateInPalette(PaletteWindow());
    dialog->SetShown(0);
  }
  return dialog->GetSizeRect();
}

PROPERTYTARGET GetPropertyTarget() {
  PROPERTYTARGET t;
  t.window = GetActivePageWindow();
  t.handler = t.window ? t.window->GetPageDocHandler() : nullptr;
  QVPageDocument *page = t.handler ? t.handler->GetPageDocument() : nullptr;
  // Without a page the result is wholly empty, so a non-null window implies a handler that has a
  // page.
  if (!page) return PROPERTYTARGET{};
  t.layer = page->GetCurrentLayer();
  return t;
}

// ---- the layer isolator

namespace {

// Categories are compared whole, not as masks: 0x3000001 shares bits with two listed values yet
// fails unless the layer is a template.
int isIsolatable(const QVLayer *l) {
  const uint32_t category = l->GetLayerCategory();
  return category == 1 || category == 0x2000001 || category == 0x1000001 || category == 0x100001 ||
         category == 0x20000001 || l->GetLayerType() == QVKIND_TEMPLATE;
}

}  // namespace

void CPropertyViewImage::CollectVisibleLayers(CPageWindow *window) {
  m_ids.SetSize(0);
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page) return;
  for (int i = page->GetLayerCount() - 1; i >= 0; --i) {
    QVLayer *l = page->GetLayer(i);
    // Ids rather than pointers are kept, so a layer deleted meanwhile is merely not found later.
    if (l->IsVisibility() && isIsolatable(l)) m_ids.Add(l->GetLayerID());
  }
  CPageEditView *view = window->GetPageView();
  m_displayMode = !view ? 0 : view->IsShowOutside() ? 2 : view->IsShowOtherLayer() ? 1 : 0;
}

void CPropertyEditTarget::Keep(CPageWindow *window, CPageDocHandler *handler, QVLayer *layer) {
  m_window = window;
  m_windowHandle = window ? static_cast<HWND>(*window) : nullptr;
  m_handler = window ? handler : nullptr;
  m_layer.Keep(window ? layer : nullptr);
}

// Window handles are never reused, so a closed window is told apart before its object is asked.
CPageDocHandler *CPropertyEditTarget::GetHandler() const {
  if (!m_windowHandle || !::IsWindow(m_windowHandle)) return nullptr;
  // m_window is dereferenced only after its handle proved alive, and a different handler means the
  // kept one no longer belongs to this window.
  return m_window->GetPageDocHandler() == m_handler ? m_handler : nullptr;
}

QVLayer *CPropertyEditTarget::GetLayer() const {
  CPageDocHandler *handler = GetHandler();
  return handler ? m_layer.Get(handler->GetPageDocument()) : nullptr;
}

// Among the layers only the collected ones are touched, so one that was hidden at collection stays
// hidden when visible is 1.
void CPropertyViewImage::SetOthersVisible(CPageWindow *window, QVLayer *except, int visible, int refresh) {
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page) return;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayerPtrArray ancestors;
  if (except) layers->GetUpperIndentLayer(except, ancestors);
  for (int i = 0; i < m_ids.GetSize(); ++i) {
    QVLayer *l = layers->FindLayerID(m_ids[i]);
    if (!l || l == except || l->GetLayerType() == 1) continue;
    if (l->IsNormalFolderLayer()) {
      auto *folder = dynamic_cast<QVFolderLayer *>(l);
      bool ancestor = false;
      for (int j = 0; j < ancestors.GetSize(); ++j) ancestor = ancestor || ancestors[j] == l;
      if ((folder && !folder->CanUsePreview(0)) || ancestor) continue;
    }
    l->SetVisibility(visible);
  }
  if (CPageEditView *view = window->GetPageView(); view && m_displayMode) {
    if (visible) {
      if (m_displayMode == 2)
        view->SetShowOutside(1, 1);
      else
        view->SetShowOtherLayer(1);
    } else {
      // Re-read at each hide; when neither setting is on, the old mode stays. After mode 2, a
      // second hide finds both off and keeps 2, so a later show still restores the outside.
      m_displayMode = view->IsShowOutside() ? 2 : view->IsShowOtherLayer() ? 1 : m_displayMode;
      if (m_displayMode == 2)
        view->SetShowOutside(0, 1);
      else
        view->SetShowOtherLayer(0);
    }
  }
  if (refresh) handler->UpdateAllViews(254, 0x30000, nullptr);
}
