// The view of a page window: a page view bound to the page handler that shows the whole page fitted to
// its client area and centred, until zooming and scrolling arrive.
#pragma once

#include "app/view/pageview.h"

class CPageEditView : public CPageView {
 public:
  CPageEditView();
  ~CPageEditView() override;

  // Whether the view shows one folder of the page rather than the whole page.
  int HasFocusLayer() const { return 0; }
  void Update(int hint, void *param) override;

 protected:
  void OnSize(int width, int height) override;
  // The scale that fits the page into the view rectangle and the scroll positions that centre it; 1 when
  // anything changed.
  int FitPage();
};
