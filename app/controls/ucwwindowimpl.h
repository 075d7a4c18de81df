// The templates through which a window object of the program gets its window: a wrapper with a placement
// record, a message map with its handled flag, and windows of a class of their own that bind the object
// at WM_NCCREATE and unbind it at WM_NCDESTROY. The object lives in the window's user data.
#pragma once

#include <cstdint>

#include "common/string/ucstring.h"
#include "common/window/ucwenv.h"
#include "common/window/ucwindow.h"
#include "platform/win/windows.h"

// Reflected notifications arrive at the control with this added to their message.
inline constexpr UINT UCW_REFLECT_BASE = 0x2000;
// The popup slider's message, reflected like a notification.
inline constexpr UINT UCW_POPUPSLIDER_NOTIFY = 0x2400;

inline bool ucwIsCtlColorMessage(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

class UCWMessageMap {
 public:
  // Non-zero when the message was handled; result is then the answer. Map 0 is the window's own.
  virtual BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT &, DWORD) { return FALSE; }

 protected:
  ~UCWMessageMap() = default;
};

// Sends a notification back to the child it concerns (with UCW_REFLECT_BASE added); handled is set when
// a child was found (and is the filter window, when one is given), and its answer is the result.
LRESULT ucwReflectNotifications(HWND parent, HWND filter, UINT msg, WPARAM wParam, LPARAM lParam, BOOL &handled);
// What a control does with the reflected notifications it does not handle itself: the default answer of
// the message they came from. FALSE for every other message.
BOOL ucwDefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
// The module of a window's resources and class: its window's instance, else the given module, else the
// program's instance.
HINSTANCE ucwWindowModule(HWND own, HINSTANCE module);

template <class T>
class UCWWindowT : public T {
 public:
  explicit UCWWindowT(HWND hwnd = nullptr) { this->Attach(hwnd); }

 protected:
  WINDOWPLACEMENT m_placement{sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
};

template <class T>
class UCWWindowImplRootT : public UCWWindowT<T>, public UCWMessageMap {
 public:
  explicit UCWWindowImplRootT(HWND hwnd = nullptr) : UCWWindowT<T>(hwnd) {}

  void SetHandled(BOOL handled) { m_bHandled = handled ? 1 : 0; }
  BOOL IsHandled() const { return m_bHandled; }
  HINSTANCE GetModule() const { return m_hModule; }
  void SetModule(HINSTANCE module) { m_hModule = module; }

  LRESULT ReflectNotifications(HWND parent, HWND filter, UINT msg, WPARAM wParam, LPARAM lParam, BOOL &handled) {
    return ucwReflectNotifications(parent, filter, msg, wParam, lParam, handled);
  }
  BOOL DefaultReflectionHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    return ucwDefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
  }

 protected:
  HINSTANCE ResolveModule() const { return ucwWindowModule(this->m_hWnd, m_hModule); }

  // Each map sets it before calling a handler; a handler clears it to pass the message on.
  int32_t m_bHandled = 1;
  HINSTANCE m_hModule = nullptr;
};

template <class T>
class UCWWindowImplT : public UCWWindowImplRootT<T> {
 public:
  UCWWindowImplT() = default;
  // An object that goes before its window leaves it unbound, so later messages find no object.
  ~UCWWindowImplT() override {
    if (this->m_hWnd && IsWindow(this->m_hWnd) && ObjectOf(this->m_hWnd) == this)
      SetWindowLongPtrA(this->m_hWnd, GWLP_USERDATA, 0);
  }

  virtual void GetWndClassName(UCString &name) { name.Empty(); }
  virtual void OnAttach() {}
  virtual void GetWndClassInfo(WNDCLASSEXA &wc);
  // After the window is gone; the object may delete itself here.
  virtual void OnFinalMessage(HWND) {}
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(m_defaultProc, this->m_hWnd, msg, wParam, lParam);
  }

  // An MDI child (WS_EX_MDICHILD) is made in the main frame's client window. 1 when a window was made.
  int Create(HWND parent, DWORD style, DWORD exStyle, UINT_PTR idOrMenu, const char *text, int x, int y, int width,
             int height);

 protected:
  static LRESULT StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Route(hwnd, msg, wParam, lParam, false);
  }
  static LRESULT StartMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Route(hwnd, msg, wParam, lParam, true);
  }
  static LRESULT Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool mdi);
  static UCWWindowImplT *ObjectOf(HWND hwnd) {
    auto *w = reinterpret_cast<UCWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return w ? static_cast<UCWWindowImplT *>(static_cast<T *>(w)) : nullptr;
  }

  WNDPROC m_defaultProc = DefWindowProcA;

 private:
  // Messages of this object still running; a window destroyed inside one is finished when it returns,
  // so that nothing touches an object that deleted itself.
  int32_t m_depth = 0;
  HWND m_finalPending = nullptr;
};

template <class T>
void UCWWindowImplT<T>::GetWndClassInfo(WNDCLASSEXA &wc) {
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 4;
  wc.hInstance = this->ResolveModule();
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hIconSm =
      static_cast<HICON>(LoadImageA(wc.hInstance, MAKEINTRESOURCEA(126), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  wc.lpszMenuName = nullptr;
}

template <class T>
int UCWWindowImplT<T>::Create(HWND parent, DWORD style, DWORD exStyle, UINT_PTR idOrMenu, const char *text, int x,
                              int y, int width, int height) {
  const HINSTANCE module = this->ResolveModule();
  const bool mdi = (exStyle & WS_EX_MDICHILD) != 0;
  UCString name;
  GetWndClassName(name);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(module, name, &wc)) {
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    GetWndClassInfo(wc);
    wc.hInstance = module;
    wc.lpfnWndProc = mdi ? StartMDIChildProc : StartWindowProc;
    wc.lpszClassName = name;
    if (!RegisterClassExA(&wc)) return 0;
  }
  m_defaultProc = mdi ? DefMDIChildProcA : DefWindowProcA;
  HWND made;
  if (mdi) {
    // The client hands the object on in the MDICREATESTRUCT that the creation parameter points to.
    MDICREATESTRUCTA mc{
        name, text, module, x, y, width, height, style, reinterpret_cast<LPARAM>(static_cast<void *>(this))};
    made = reinterpret_cast<HWND>(SendMessageA(ucwGetClientWnd(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  } else {
    made = CreateWindowExA(exStyle, name, text, style, x, y, width, height, parent, reinterpret_cast<HMENU>(idOrMenu),
                           module, static_cast<void *>(this));
  }
  if (!made) {
    this->Detach();
    return 0;
  }
  return 1;
}

template <class T>
LRESULT UCWWindowImplT<T>::Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool mdi) {
  const auto fallback = [&] {
    return mdi ? DefMDIChildProcA(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
  };
  UCWWindowImplT *self = ObjectOf(hwnd);
  if (msg == WM_NCCREATE && !self) {
    void *param = reinterpret_cast<CREATESTRUCTA *>(lParam)->lpCreateParams;
    if (mdi && param) param = reinterpret_cast<void *>(static_cast<MDICREATESTRUCTA *>(param)->lParam);
    if ((self = static_cast<UCWWindowImplT *>(param))) {
      self->Attach(hwnd);
      self->OnAttach();
      self->RelativeWindow();
    }
  }
  if (!self) return fallback();
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->Detach();
    const LRESULT r = fallback();
    if (self->m_depth > 0)
      self->m_finalPending = hwnd;
    else
      self->OnFinalMessage(hwnd);
    return r;
  }
  ++self->m_depth;
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0))
    result = self->m_hWnd == hwnd ? self->DefWindowProc(msg, wParam, lParam) : fallback();
  if (--self->m_depth == 0 && self->m_finalPending) {
    HWND gone = self->m_finalPending;
    self->m_finalPending = nullptr;
    self->OnFinalMessage(gone);
  }
  return result;
}

extern template class UCWWindowImplT<UCWindow>;
