// The dialog of typed fields the edit tests run on: template 64001 of the resource library's fixtures,
// its four edits attached and registered for validation.
#pragma once

#include <vector>

#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "platform/res/qvres.h"

class QvTestFieldsDialog : public UCWDialogImplT<UCWindow> {
 public:
  QvTestFieldsDialog() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return 64001; }
  void AttachControls() override {
    AttachControl(1001, angle);
    AttachControl(1002, width);
    AttachControl(1003, name);
    AttachControl(1004, note);
  }
  // Enter notifications (code 1) by control id.
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &, DWORD) override {
    if (msg == WM_COMMAND && HIWORD(wParam) == 1) enters.push_back(LOWORD(wParam));
    return msg == WM_COMMAND;
  }
  UCWEdit angle, width, name, note;
  std::vector<int> enters;
};
