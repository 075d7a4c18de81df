// A refresh batch: editing code collects the page rectangles it changed and has them drawn again at once,
// in its own view and in every other page window showing the same page. While begun, the view renders
// without time slices and renders cached blocks again.
#pragma once

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"

class CPageView;

class CPageViewRefresh {
 public:
  // A null view makes a batch that does nothing.
  explicit CPageViewRefresh(CPageView *view);
  // Ends a batch still begun; what that redraw raises is reported, never passed on from here.
  virtual ~CPageViewRefresh();
  CPageViewRefresh(const CPageViewRefresh &) = delete;
  CPageViewRefresh &operator=(const CPageViewRefresh &) = delete;

  void Begin() { BeginMode(1, 0); }
  // Does nothing on a batch already begun.
  void BeginMode(int renderNow, int progressiveRender);
  void AddRect(const UCRect &pageRect);
  // For a batch holding no rectangle yet: the rectangle becomes the only one.
  void SetRect(const UCRect &pageRect);
  // Ends the batch; the redraw in the batch's own view passes its exceptions on, after the view's words
  // are restored.
  CPageView *Flush();
  void RedrawInView(CPageView *target);

  int IsBegun() const { return begun; }
  int GetRectCount() const { return rectCount; }
  UCRect GetRect(int i) const { return i == 0 ? firstRect : UCRect(moreRects[i - 1]); }

  // Set by callers: the whole overlay is rendered again, the selection mask rebuilt at the end.
  int redrawOverlay = 0;
  int selectionChanged = 0;
  // Set by callers: the blocks under the rectangles are rendered whole, layers included (the centre
  // lines of vector layers reach past a stroke's own rectangle).
  int renderLayers = 0;

 private:
  CPageView *view;
  int begun = 0;
  int savedRenderNow = 0;
  int savedProgressiveRender = 0;
  int rectCount = 0;
  UCRect firstRect;
  UCTPtrArray<struct tagRECT, 0> moreRects;
};
