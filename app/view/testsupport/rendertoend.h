// A page view rendered to the end at once, as the slices of its render timer would render it, with
// nothing left for a paint; and what it then shows.
#pragma once

#include <algorithm>

#include "app/view/pageview.h"
#include "core/render/qvbitmap.h"
#include "platform/win/windows.h"

inline void QvRenderToEnd(CPageView *view) {
  view->SetProgressiveRender(0);
  view->OnPaint(nullptr, nullptr);
  view->SetProgressiveRender(1);
  KillTimer(*view, PAGEVIEW_TIMER_RENDER);
  ValidateRect(*view, nullptr);
}

// Dark pixels the view shows over a page rectangle.
inline int QvDarkShown(CPageView *view, const UCRect &page) {
  UCRect w;
  view->PageToWindowRect(w, page);
  const QVBitmap *b = view->GetBaseImage();
  int n = 0;
  for (int y = std::max(0, int(w.top)); b && y < std::min(b->GetHeight(), int(w.bottom)); ++y)
    for (int x = std::max(0, int(w.left)); x < std::min(b->GetWidth(), int(w.right)); ++x)
      n += b->GetBaseAddress()[y * b->GetRowBytes() + x * 4 + 1] < 0x80;
  return n;
}
