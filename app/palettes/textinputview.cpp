#include "app/palettes/textinputview.h"

int CTextInputView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr,
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}
