/*
 * Collects changed page rectangles and redraws them in one go, in the batch's view and then in the
 * other windows showing the same page document. BeginMode lends the view a render mode and a
 * progressive setting, rectangles are added, and Flush redraws and gives the two words back. The
 * destructor flushes a batch that is still open, so leaving the scope is enough. RedrawInView does
 * the work for one view: it queues the areas, renders their blocks and presents them.
 */
#include "app/view/pageviewrefresh.h"

#include <cstdio>
#include <new>

#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/pageviewgdi_p.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"

namespace {

// The two words a batch lends a view, given back however the redraw ends.
class LentWords {
 public:
  LentWords(CPageView *view, int renderNow, int progressive)
      : m_view(view), m_now(view->GetRenderNow()), m_progressive(view->IsProgressiveRender()) {
    view->SetRenderNow(renderNow);
    view->SetProgressiveRender(progressive);
  }
  ~LentWords() {
    m_view->SetRenderNow(m_now);
    m_view->SetProgressiveRender(m_progressive);
  }
  // A copy would give the words back a second time, possibly over newer values.
  LentWords(const LentWords &) = delete;
  LentWords &operator=(const LentWords &) = delete;

 private:
  CPageView *m_view;
  int m_now, m_progressive;
};

}  // namespace

CPageViewRefresh::CPageViewRefresh(CPageView *v) : view(v) {}

CPageViewRefresh::~CPageViewRefresh() {
  // Flush clears begun even when it throws, so a batch flushed by hand is not drawn again here.
  if (!begun || !view) return;
  // An exception leaving a destructor would end the program.
  try {
    Flush();
  } catch (UCException &e) {
    std::fprintf(stderr, "refresh batch: redraw failed with error %d\n", static_cast<int>(e.GetErrorCode()));
  } catch (std::bad_alloc &) {
    std::fputs("refresh batch: redraw ran out of memory\n", stderr);
  }
}

void CPageViewRefresh::BeginMode(int renderNow, int progressiveRender) {
  // A second call is ignored; otherwise the lent words would be saved as the view's own.
  if (begun || !view) return;
  begun = 1;
  savedRenderNow = view->GetRenderNow();
  view->SetRenderNow(renderNow);
  savedProgressiveRender = view->IsProgressiveRender();
  view->SetProgressiveRender(progressiveRender);
}

// Three rectangles added to an empty batch leave one in firstRect and two in moreRects.
void CPageViewRefresh::AddRect(const UCRect &pageRect) {
  if (rectCount == 0) firstRect = pageRect;
  else moreRects.Add(pageRect);
  ++rectCount;
}

void CPageViewRefresh::SetRect(const UCRect &pageRect) {
  firstRect = pageRect;
  rectCount = 1;
}

CPageView *CPageViewRefresh::Flush() {
  if (!begun || !view) {
    begun = 0;
    return view;
  }
  // Runs on return and on an exception alike, after the other windows have read the lent words
  // from the view.
  struct End {
    CPageViewRefresh *batch;
    ~End() {
      batch->view->SetRenderNow(batch->savedRenderNow);
      batch->view->SetProgressiveRender(batch->savedProgressiveRender);
      batch->begun = 0;
    }
  } end{this};
  if (rectCount > 0 || redrawOverlay == 1 || selectionChanged == 1) {
    // An exception here goes to the caller and the other windows are not drawn; their own failures
    // are caught one by one below.
    RedrawInView(view);
    const int now = view->GetRenderNow(), progressive = view->IsProgressiveRender();
    CBaseApp *app = GetApp();
    QVPageDocument *page = view->GetPageDocument();
    for (CDocWindow *d = app ? app->FindDocWindow(DOC_KIND_PAGE) : nullptr; d;
         d = app->FindNextDocWindow(d, DOC_KIND_PAGE)) {
      auto *w = dynamic_cast<CPageWindow *>(d);
      CPageDocHandler *handler = w ? w->GetPageDocHandler() : nullptr;
      CPageView *other = w ? w->GetPageView() : nullptr;
      if (!other || other == view || !handler || !page || handler->GetPageDocument() != page) continue;
      // One window failing to redraw leaves the others to be drawn.
      try {
        LentWords lent(other, now, progressive);
        RedrawInView(other);
      } catch (UCException &e) {
        std::fprintf(stderr, "refresh batch: a window failed to redraw, error %d\n",
                     static_cast<int>(e.GetErrorCode()));
      } catch (std::bad_alloc &) {
        std::fputs("refresh batch: a window ran out of memory\n", stderr);
      }
    }
  }
  return view;
}

void CPageViewRefresh::RedrawInView(CPageView *w) {
  // The scale is a divisor below, so zero must not get past this line.
  if (!w || w->GetScaleValue() <= 0) return;
  UCRect v;
  w->GetViewRect(v, 1);
  // A margin in page pixels that covers at least one window pixel: scale 4096 gives 2, scale 1024
  // gives 5.
  const int d = 1 + 4096 / w->GetScaleValue();
  UCTArray<RECT> kept;
  int queued = 0;
  for (int i = 0; i < rectCount; ++i) {
    const UCRect r = GetRect(i);
    UCRect s;
    w->PageToWindowBounds(s, r);
    s.InflateRect(5, 5);
    const UCRect t = s & v;
    // The 5 pixel margin counts: with the view starting at 0, a rectangle starting at 2 becomes -3
    // and takes the other branch.
    if (s.left >= v.left && s.top >= v.top && s.right <= v.right && s.bottom <= v.bottom) {
      w->QueueRedrawDocRect(r.left - d, r.top - d, r.right + d, r.bottom + d, 1);
      queued = 1;
    } else {
      // The hidden blocks render when they are scrolled into view.
      w->QueueRedraw(&s, 1, nullptr, 1, 1);
      if (!t.IsRectEmpty()) {
        w->QueueRedraw(&t, 1);
        queued = 1;
      }
    }
    if (renderLayers == 1 && !t.IsRectEmpty()) {
      w->QueueRedraw(&t, 1, nullptr, 1);
      queued = 1;
    }
    kept.Add(t);
  }
  if (!queued && !selectionChanged && !redrawOverlay) return;
  CPageViewGdi g(static_cast<HWND>(*w), nullptr);
  UCGdi *gdi = g.Get();
  HRGN clip = gdi ? CreateRectRgn(v.left, v.top, v.right, v.bottom) : nullptr;
  if (clip) gdi->PushRgn(clip);
  // Declared after g, so the region is popped while the drawing context still exists.
  struct Unclip {
    UCGdi *gdi;
    HRGN clip;
    ~Unclip() {
      if (!clip) return;
      gdi->PopRgn();
      DeleteObject(clip);
    }
  } unclip{gdi, clip};
  if (selectionChanged == 1 && w->HasSelection()) w->InvalidateSelectionMask();
  for (int i = 0; i < kept.GetSize(); ++i) {
    const UCRect t(kept[i]);
    w->RenderBlocks(gdi, &t);
  }
  // The overlay is drawn over the finished blocks, and one present without a rectangle replaces
  // the separate ones below.
  if (redrawOverlay == 1) {
    w->RenderOverlay(1);
    w->PresentRect(nullptr, gdi);
    return;
  }
  for (int i = 0; i < kept.GetSize(); ++i) {
    const UCRect t(kept[i]);
    if (!t.IsRectEmpty()) w->PresentRect(&t, gdi);
  }
}
