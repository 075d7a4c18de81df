// A view in a top-level window of its own, for tests and benchmarks that have no page window to hold it.
#pragma once

#include "app/controls/ucwwindowimpl.h"

template <class View>
class QvPopupView : public View {
 protected:
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "view", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
};
