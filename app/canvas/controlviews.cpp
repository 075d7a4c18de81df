#include "app/canvas/controlviews.h"

#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"

void ControlUpdateView(CPageView *view, int code) {
  if (view) view->Update(code, nullptr);
}

void ControlUpdateAllViews(CPageView *view, int code) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (handler) handler->UpdateAllViews(0x7FFFFFFE, code, nullptr);
  else ControlUpdateView(view, code);
}

void ControlWaitCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
