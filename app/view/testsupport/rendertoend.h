// A page view rendered to the end at once, as the slices of its render timer would render it, with
// nothing left for a paint.
#pragma once

#include "app/view/pageview.h"
#include "platform/win/windows.h"

inline void QvRenderToEnd(CPageView *view) {
  view->SetProgressiveRender(0);
  view->OnPaint(nullptr, nullptr);
  view->SetProgressiveRender(1);
  KillTimer(*view, PAGEVIEW_TIMER_RENDER);
  ValidateRect(*view, nullptr);
}
