/*
 * Turns requests of the canvas controls into calls on the page view, its handler, GDI and the
 * preferences, and uses a default or does nothing where one of these is absent.
 */
#include "app/canvas/controlviews.h"

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"

void ControlUpdateView(CPageView *view, int code) {
  if (view) view->Update(code, nullptr);
}

void ControlUpdateAllViews(CPageView *view, int code) {
  // A view without a handler redraws alone; a null view redraws nothing.
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (handler) handler->UpdateAllViews(0x7FFFFFFE, code, nullptr);
  else ControlUpdateView(view, code);
}

HFONT ControlLabelFont(int points) {
  LOGFONTA lf{};
  if (HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT)) GetObjectA(stock, sizeof lf, &lf);
  // A negative height asks GDI for character height rather than cell height. The division is
  // integral: 9 points give 900 / 72 = 12, so -12.
  lf.lfHeight = -(points * 100 / 72);
  lf.lfWidth = 0;
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = 1;
  return CreateFontIndirectA(&lf);
}

void ControlWaitCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

namespace {
const CAppPreference *Prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}
}  // namespace

double ControlRulerRotateDegree() {
  const CAppPreference *p = Prefs();
  return p ? p->m_rulerRotateDegree : 5.0;
}

double ControlRulerZoom() {
  const CAppPreference *p = Prefs();
  return p ? p->m_rulerZoom : 10.0;
}

double ControlRulerMoveLength(int vertical, double resolution) {
  const CAppPreference *p = Prefs();
  const UCLength five(5, 2, resolution);
  // The reference binds to a preference or to the local default without a copy, so five has to
  // live as long as l.
  const UCLength &l = p ? (vertical ? p->m_rulerVertMoveLength : p->m_rulerHorzMoveLength) : five;
  return l.GetAsPixelD(resolution);
}

// Without a handler this does nothing, whereas ControlUpdateAllViews falls back to the view
// itself.
void ControlUpdateOtherViews(CPageView *view, int code) {
  if (CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr) handler->UpdateAllViews(0x7FFFFFFF, code, nullptr);
}
