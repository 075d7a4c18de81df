// A top-level host window for the control tests, with probes that record what the host does to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/controls/basecontrol.h"
#include "app/controls/toolhint.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"
#include "platform/win/windriver.h"

struct QvNotice {
  CBaseControl *control;
  int sent;
  int code;
  int value;
};

class QvTestHost : public CBaseWindow {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestControlHost"; }
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override {
    notices.push_back(QvNotice{control, sent, code, record ? record->value : 0});
    if (record) record->value = 99;  // the sender reads the record back
    return 0;
  }
  // Runs what the controls posted.
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  std::vector<QvNotice> notices;

 protected:
  int CreateWindowHandle(HWND, const RECT *rect) override {
    return UCWWindowImplT<UCWindow>::Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "host", rect->left, rect->top,
                                            rect->right - rect->left, rect->bottom - rect->top);
  }
};

// A control that records the host's calls and paints its rectangle in one colour.
class QvProbe : public CBaseControl {
 public:
  explicit QvProbe(std::vector<std::string> &log, const char *name, COLORREF colour = RGB(0, 0, 255))
      : CBaseControl(0), log_(log), name_(name), colour_(colour) {}
  void Draw(UCGdi *gdi, const RECT *clip) override {
    log_.push_back(name_ + ".draw");
    gdi->RectFill(*clip, colour_);
  }
  int OnLButtonDown(POINT, int dbl) override {
    log_.push_back(name_ + (dbl ? ".dbl" : ".down"));
    return 1;
  }
  int OnLButtonUp(POINT) override {
    log_.push_back(name_ + ".up");
    return 1;
  }
  void OnMouseMove(POINT) override { log_.push_back(name_ + ".move"); }
  void OnMouseLeave() override { log_.push_back(name_ + ".leave"); }
  void OnMouseWheel(POINT, int notches, int, int, int, int) override {
    log_.push_back(name_ + ".wheel" + std::to_string(notches));
  }
  void Update() override { log_.push_back(name_ + ".update"); }
  void OnHostDestroy() override { log_.push_back(name_ + ".hostdestroy"); }
  ~QvProbe() override { log_.push_back(name_ + ".deleted"); }

 private:
  std::vector<std::string> &log_;
  std::string name_;
  COLORREF colour_;
};

inline POINT qvScreenPoint(HWND host, int x, int y) {
  POINT p{x, y};
  ClientToScreen(host, &p);
  return p;
}
inline std::function<void()> qvMoveTo(HWND host, int x, int y) {
  return [host, x, y] { winInjectMouseMove(qvScreenPoint(host, x, y)); };
}
inline std::function<void()> qvRelease(HWND host, int x, int y) {
  return [host, x, y] { winInjectMouseButton(VK_LBUTTON, false, qvScreenPoint(host, x, y)); };
}

// The button goes down at a client point and press runs the control's handling, which polls the input
// given, one entry per query; answers the codes the control posted. The button is up again afterwards.
template <class Press>
std::vector<int> qvPressPolled(QvTestHost &host, POINT pt, const std::vector<std::function<void()>> &during,
                               Press press) {
  winInjectMouseMove(qvScreenPoint(host, pt.x, pt.y));
  winInjectMouseButton(VK_LBUTTON, true, qvScreenPoint(host, pt.x, pt.y));
  for (const auto &e : during) winDriverQueuePolledInput(e);
  press();
  winDriverClearPolledInput();
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, qvScreenPoint(host, pt.x, pt.y));
  host.notices.clear();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) DispatchMessageA(&m);  // no second press
  std::vector<int> codes;
  for (const QvNotice &n : host.notices) codes.push_back(n.code);
  return codes;
}
