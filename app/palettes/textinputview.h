// The window of the text input palette's character table. The palette gives it its content; here it is
// the child window class that the table lives in.
#pragma once

#include "app/windows/basewindow.h"

class CTextInputView : public CBaseWindow {
 public:
  CTextInputView() = default;
  ~CTextInputView() override = default;

 protected:
  // A child clipping its siblings and children; without a rectangle the system's default place.
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
};

class CTextInputViewObject : public CTextInputView {
 public:
  void GetWndClassName(UCString &name) override { name = "CTextInputView"; }
};
