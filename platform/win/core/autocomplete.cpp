// The in-process auto-completion object: it watches an edit, and with auto-suggest drops a list of the
// source's strings that start with the typed text under it; Tab (with ACO_USETAB) takes the first.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace {

bool sameGuid(const GUID &a, const GUID &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string narrow(const WCHAR *text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

class AutoComplete;
std::map<HWND, AutoComplete *> &watched() {
  static std::map<HWND, AutoComplete *> edits;
  return edits;
}

class AutoComplete final : public IAutoComplete2 {
 public:
  LONG QueryInterface(const GUID &iid, void **out) override {
    if (!out) return E_INVALIDARG;
    *out = sameGuid(iid, IID_IUnknown) || sameGuid(iid, IID_IAutoComplete) || sameGuid(iid, IID_IAutoComplete2)
               ? static_cast<IAutoComplete2 *>(this)
               : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (!left) delete this;
    return left;
  }
  LONG Init(HWND edit, IUnknown *source, const WCHAR *, const WCHAR *) override {
    if (!edit || !IsWindow(edit) || !source || m_edit) return E_INVALIDARG;
    void *strings = nullptr;
    if (FAILED(source->QueryInterface(IID_IEnumString, &strings)) || !strings) return E_INVALIDARG;
    m_source = static_cast<IEnumString *>(strings);
    m_edit = edit;
    m_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
    watched()[edit] = this;
    // The edit holds the object while it watches.
    AddRef();
    return S_OK;
  }
  LONG Enable(BOOL enable) override {
    m_enabled = enable ? 1 : 0;
    if (!m_enabled) HideList();
    return S_OK;
  }
  LONG SetOptions(DWORD flags) override {
    m_options = flags;
    return S_OK;
  }
  LONG GetOptions(DWORD *flags) override {
    if (!flags) return E_INVALIDARG;
    *flags = m_options;
    return S_OK;
  }
  HWND List() const { return m_list && IsWindow(m_list) && IsWindowVisible(m_list) ? m_list : nullptr; }

 private:
  ~AutoComplete() {
    if (m_source) m_source->Release();
  }

  // The source's strings that start with the text, in its order.
  std::vector<std::string> Matches(const std::string &typed) {
    std::vector<std::string> out;
    if (typed.empty() || !m_source) return out;
    m_source->Reset();
    IMalloc *malloc = nullptr;
    SHGetMalloc(&malloc);
    for (;;) {
      LPWSTR one = nullptr;
      ULONG fetched = 0;
      if (m_source->Next(1, &one, &fetched) != S_OK || fetched != 1 || !one) break;
      std::string name = narrow(one);
      if (malloc) malloc->Free(one);
      if (name.compare(0, typed.size(), typed) == 0) out.push_back(std::move(name));
    }
    if (malloc) malloc->Release();
    return out;
  }

  void ShowList() {
    char text[512] = {};
    GetWindowTextA(m_edit, text, sizeof text);
    const std::vector<std::string> names = Matches(text);
    if (names.empty() || (names.size() == 1 && names.front() == text)) {
      HideList();
      return;
    }
    RECT r;
    GetWindowRect(m_edit, &r);
    const int rows = static_cast<int>(names.size() < 8 ? names.size() : 8);
    if (!m_list || !IsWindow(m_list))
      m_list = CreateWindowExA(0, "LISTBOX", "", WS_POPUP | WS_BORDER | WS_VSCROLL, r.left, r.bottom,
                               r.right - r.left, rows * 16 + 4, m_edit, nullptr, nullptr, nullptr);
    if (!m_list) return;
    SendMessageA(m_list, LB_RESETCONTENT, 0, 0);
    for (const std::string &n : names) SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    SetWindowPos(m_list, HWND_TOP, r.left, r.bottom, r.right - r.left, rows * 16 + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }

  void HideList() {
    if (m_list && IsWindow(m_list)) ShowWindow(m_list, SW_HIDE);
  }

  // Tab takes the first suggestion into the edit; answers whether it did.
  bool TakeFirst() {
    HWND list = List();
    if (!list || !(m_options & ACO_USETAB) || SendMessageA(list, LB_GETCOUNT, 0, 0) < 1) return false;
    char text[512] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SetWindowTextA(m_edit, text);
    SendMessageA(m_edit, EM_SETSEL, std::strlen(text), std::strlen(text));
    HideList();
    return true;
  }

  void Gone() {
    HideList();
    if (m_list && IsWindow(m_list)) DestroyWindow(m_list);
    m_list = nullptr;
    watched().erase(m_edit);
    m_edit = nullptr;
    Release();
  }

  static LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = watched().find(hwnd);
    if (it == watched().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    AutoComplete *self = it->second;
    const WNDPROC proc = self->m_proc;
    if (msg == WM_KEYDOWN && wParam == VK_TAB && self->TakeFirst()) return 0;
    // Tab reaches the edit past the dialog's own use of it while there is a suggestion to take.
    if (msg == WM_GETDLGCODE && self->List() && (self->m_options & ACO_USETAB))
      return CallWindowProcA(proc, hwnd, msg, wParam, lParam) | DLGC_WANTTAB;
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) self->HideList();
    if (msg == WM_NCDESTROY) {
      self->Gone();
      return CallWindowProcA(proc, hwnd, msg, wParam, lParam);
    }
    const LRESULT result = CallWindowProcA(proc, hwnd, msg, wParam, lParam);
    if (msg == WM_KILLFOCUS) self->HideList();
    if (msg == WM_CHAR && self->m_enabled && (self->m_options & ACO_AUTOSUGGEST) && wParam != '\t' && wParam != '\r' &&
        wParam != 27)
      self->ShowList();
    return result;
  }

  ULONG m_refs = 1;
  IEnumString *m_source = nullptr;
  HWND m_edit = nullptr;
  HWND m_list = nullptr;
  WNDPROC m_proc = nullptr;
  DWORD m_options = ACO_NONE;
  int m_enabled = 1;
};

}  // namespace

LONG CoCreateInstance(const GUID &clsid, IUnknown *outer, DWORD, const GUID &iid, void **out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!sameGuid(clsid, CLSID_AutoComplete)) return REGDB_E_CLASSNOTREG;
  if (outer) return E_NOINTERFACE;
  auto *object = new AutoComplete;
  const LONG hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

HWND winAutoCompleteList(HWND edit) {
  auto it = watched().find(edit);
  return it == watched().end() ? nullptr : it->second->List();
}
