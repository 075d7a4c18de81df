// Dialogs from numbered templates, modal or modeless, bound to their object at WM_INITDIALOG (in the
// dialog's user slot) and unbound at WM_NCDESTROY. OK first asks every registered control wrapper to
// validate, then takes the data; modeless dialogs also filter the message loop's messages.
#pragma once

#include <cstdint>

#include "app/controls/ucwcontrol.h"
#include "app/controls/ucwwindowimpl.h"
#include "app/shell/ucwmessageloop.h"
#include "common/dialog/ucwdialog.h"
#include "common/memory/uctarray.h"

// A child whose window procedure a dialog replaced.
struct _SUBCLASSINFO {
  int32_t id;
  WNDPROC previous;
};

// The control with the id anywhere inside the dialog, nested child dialogs included.
HWND ucwFindDlgItem(HWND dialog, int id);

template <class T>
class UCWDialogImplT : public UCWWindowImplRootT<T> {
 public:
  UCWDialogImplT() = default;
  // An object that goes before its window leaves it unbound, so later messages find no object.
  ~UCWDialogImplT() override {
    if (this->m_hWnd && IsWindow(this->m_hWnd) && ObjectOf(this->m_hWnd) == this)
      SetWindowLongPtrA(this->m_hWnd, DWLP_USER, 0);
  }

  // Restores the subclassed children first.
  void Destroy() override;
  virtual void GetWndClassName(UCString &name) { name.Empty(); }
  virtual void OnAttach() {}
  // 0 at the first registered control that refuses.
  virtual int ValidateControls();
  virtual int GetTemplateID() = 0;
  // What EndDialog gave (1 OK, 2 Cancel), or the failure value of the modal-dialog function. The owner
  // defaults to the main window.
  virtual INT_PTR DoModal(HWND owner = nullptr, LPARAM initParam = 0);
  virtual BOOL Create(HWND owner = nullptr, LPARAM initParam = 0);
  virtual BOOL EndDialog(INT_PTR result);
  virtual int DataToControls() { return 1; }
  virtual int ControlsToData() { return 1; }
  virtual int OnCancel() { return 1; }
  virtual void OnFinalMessage(HWND) {}
  // After OK or Cancel was accepted: a modal dialog ends with the code, a modeless one goes.
  virtual void EndByCommand(INT_PTR result) {
    if (m_isModal)
      EndDialog(result);
    else
      Destroy();
  }
  // Where a dialog subclasses its children into their wrappers (AttachControl).
  virtual void AttachControls() {}

  HWND FindDlgItem(int id) const { return ucwFindDlgItem(this->m_hWnd, id); }
  void RestoreSubclassedItems(int id);
  // Over the window given, else the dialog's owner (a child dialog over its parent's client area), else
  // the main window's monitor; always inside the work area.
  void CenterWindow(HWND owner = nullptr) {
    if (this->IsValid()) ucwCenterDialog(this->m_hWnd, owner);
  }
  int IsModal() const { return m_isModal; }
  LPARAM GetInitParam() const { return m_initParam; }

  static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Subclasses the child into the wrapper and registers the wrapper for validation.
  void AttachControl(int id, UCWControl &control) {
    control.Attach(FindDlgItem(id));
    m_controls.Add(&control);
  }
  void OnCommand(int id, HWND control, int code);
  void OnNcDestroy();
  static UCWDialogImplT *ObjectOf(HWND hwnd) {
    auto *w = reinterpret_cast<UCWindow *>(GetWindowLongPtrA(hwnd, DWLP_USER));
    return w ? static_cast<UCWDialogImplT *>(static_cast<T *>(w)) : nullptr;
  }

  int32_t m_isModal = 0;
  LPARAM m_initParam = 0;
  UCTArray<UCWControl *, 0> m_controls;
  UCTArray<_SUBCLASSINFO, 0> m_subclassed;
};

// A modeless dialog that takes its keys from the loop's messages. While closeOnOkCancel is clear, OK and
// Cancel do nothing and Enter and Escape key-downs still reach the rest of the loop.
template <class T>
class UCWModelessDialogImplT : public UCWDialogImplT<T>, public UCWMessageFilter {
 public:
  using UCWDialogImplT<T>::Create;
  // Deleted while its window lives, the dialog never sees its final message: it leaves the loop here.
  ~UCWModelessDialogImplT() override {
    if (m_loop) m_loop->RemoveMessageFilter(this);
  }
  INT_PTR DoModal(HWND, LPARAM) override { return 1; }
  int ControlsToData() override { return m_closeOnOkCancel; }
  int OnCancel() override { return m_closeOnOkCancel; }
  void OnFinalMessage(HWND) override {
    if (m_loop) m_loop->RemoveMessageFilter(this);
    m_loop = nullptr;
  }
  // Enters the loop's filters, then creates the dialog; leaves them again when no window was made.
  virtual BOOL Create(UCWMessageLoop *loop, HWND owner);
  BOOL PreTranslateMessage(MSG *msg) override;

 protected:
  UCWMessageLoop *m_loop = nullptr;
  int32_t m_closeOnOkCancel = 1;
};

template <class T>
void UCWDialogImplT<T>::Destroy() {
  if (!this->IsValid()) return;
  RestoreSubclassedItems(0);
  ::DestroyWindow(this->m_hWnd);
}

template <class T>
int UCWDialogImplT<T>::ValidateControls() {
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (UCWControl *c = m_controls.GetAt(i))
      if (!c->Validate()) return 0;
  return 1;
}

template <class T>
INT_PTR UCWDialogImplT<T>::DoModal(HWND owner, LPARAM initParam) {
  m_initParam = initParam;
  m_isModal = 1;
  const INT_PTR result =
      ucwDoModalDialog(this->ResolveModule(), MAKEINTRESOURCEA(GetTemplateID()), owner ? owner : ucwGetMainWnd(),
                       DialogProc, reinterpret_cast<LPARAM>(static_cast<void *>(this)));
  m_isModal = 0;
  return result;
}

template <class T>
BOOL UCWDialogImplT<T>::Create(HWND owner, LPARAM initParam) {
  m_initParam = initParam;
  m_isModal = 0;
  return ucwCreateModelessDialog(this->ResolveModule(), MAKEINTRESOURCEA(GetTemplateID()),
                                 owner ? owner : ucwGetMainWnd(), DialogProc,
                                 reinterpret_cast<LPARAM>(static_cast<void *>(this))) != nullptr;
}

template <class T>
BOOL UCWDialogImplT<T>::EndDialog(INT_PTR result) {
  if (!this->IsValid()) return FALSE;
  RestoreSubclassedItems(0);
  return ::EndDialog(this->m_hWnd, result);
}

template <class T>
void UCWDialogImplT<T>::RestoreSubclassedItems(int id) {
  for (int i = m_subclassed.GetSize() - 1; i >= 0; --i) {
    const _SUBCLASSINFO info = m_subclassed[i];
    if (id != 0 && info.id != id) continue;
    if (HWND child = GetDlgItem(this->m_hWnd, info.id)) {
      SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(info.previous));
      SetWindowLongPtrA(child, GWLP_USERDATA, 0);
    }
    m_subclassed.RemoveAt(i);
  }
}

template <class T>
void UCWDialogImplT<T>::OnCommand(int id, HWND control, int code) {
  if (code == 0 && id == IDOK) {
    if (ValidateControls() && ControlsToData()) EndByCommand(IDOK);
    return;
  }
  if (code == 0 && id == IDCANCEL) {
    if (OnCancel()) EndByCommand(IDCANCEL);
    return;
  }
  LRESULT ignored = 0;
  this->ProcessWindowMessage(this->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control), ignored,
                             0);
}

template <class T>
void UCWDialogImplT<T>::OnNcDestroy() {
  HWND hwnd = this->m_hWnd;
  m_controls.SetSize(0);
  if (m_isModal) ucwModalDlgDestroy(hwnd);
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  this->Detach();
  OnFinalMessage(hwnd);
}

template <class T>
INT_PTR UCWDialogImplT<T>::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto *self = static_cast<UCWDialogImplT *>(reinterpret_cast<void *>(lParam));
    if (!self) return FALSE;
    self->Attach(hwnd);
    self->RelativeDialog();
    ucwDlgInitialize(hwnd);
    if (self->m_isModal) ucwModalDlgInitialize(hwnd, reinterpret_cast<LONG_PTR>(static_cast<UCWindow *>(self)));
    self->AttachControls();
    return self->DataToControls();
  }
  UCWDialogImplT *self = ObjectOf(hwnd);
  if (msg == WM_COMMAND) {
    if (self) self->OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    if (IsWindow(hwnd)) SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    return TRUE;
  }
  if (!self) return FALSE;
  if (msg == WM_NCDESTROY) {
    self->OnNcDestroy();
    return FALSE;
  }
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return FALSE;
  // These answer with the handler's result itself (a brush, an index), the others through the message result.
  if (ucwIsCtlColorMessage(msg) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
      msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG)
    return static_cast<INT_PTR>(result);
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

template <class T>
BOOL UCWModelessDialogImplT<T>::Create(UCWMessageLoop *loop, HWND owner) {
  if (loop) loop->AddMessageFilter(this);
  m_loop = loop;
  if (UCWDialogImplT<T>::Create(owner, 0)) return TRUE;
  if (loop) loop->RemoveMessageFilter(this);
  m_loop = nullptr;
  return FALSE;
}

template <class T>
BOOL UCWModelessDialogImplT<T>::PreTranslateMessage(MSG *msg) {
  if (!this->IsValid()) return FALSE;
  // Decided before the dialog sees the key: OK or Cancel may end the dialog and its object with it.
  const bool passOn =
      !m_closeOnOkCancel && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
  if (!IsDialogMessageA(this->m_hWnd, msg)) return FALSE;
  return passOn ? FALSE : TRUE;
}

extern template class UCWDialogImplT<UCWindow>;
extern template class UCWModelessDialogImplT<UCWindow>;
