#include "app/dialogs/fontcombos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/length/uclength.h"
#include "common/string/ucwidestring.h"
#include "common/window/ucwfontlist.h"

namespace {

UCString boxText(HWND box) {
  char text[260] = {};
  GetWindowTextA(box, text, sizeof text);
  return UCString(text);
}

int listed(const UCWFontList &list, const char *name) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (std::strcmp(list.GetAt(i).faceName, name) == 0) return i;
  return -1;
}

// The entries of a name box are the list's names in its order.
int selectFontName(HWND box, const UCWFontList *list, const char *name) {
  if (!list) return 0;
  const int at = listed(*list, name ? name : "");
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(at >= 0 ? at : 0), 0);
  if (at >= 0) return 1;
  SetWindowTextA(box, name ? name : "");
  return 0;
}

int getSelectFontName(HWND box, const UCWFontList *list, UCString &name, int *found) {
  name.Empty();
  if (!list) return 0;
  const UCString text = boxText(box);
  if (text.IsEmpty()) return 0;
  name = text;
  if (found) *found = listed(*list, text) >= 0 ? 1 : 0;
  return 1;
}

}  // namespace

void CWFontComboBox::SetFontList(const UCWFontList *list) {
  ResetContent();
  m_fontList = list;
  if (!list) return;
  for (int i = 0; i < list->GetSize(); ++i) AddString(list->GetAt(i).faceName);
}

int CWFontComboBox::SelectFontName(const char *name) { return selectFontName(m_hWnd, m_fontList, name); }

int CWFontComboBox::GetSelectFontName(UCString &name, int *found) const {
  return getSelectFontName(m_hWnd, m_fontList, name, found);
}

void CWFontComboBox::OnDropDown() { SelectFontName(boxText(m_hWnd)); }

// ---- the names for completion

CWFontNameEnumString::CWFontNameEnumString(const UCWFontList *list, int position) : m_list(list), m_position(position) {
  SHGetMalloc(&m_malloc);
}

CWFontNameEnumString::~CWFontNameEnumString() {
  if (m_malloc) m_malloc->Release();
}

int CWFontNameEnumString::Count() const { return m_list ? m_list->GetSize() : 0; }

LONG CWFontNameEnumString::QueryInterface(const GUID &iid, void **out) {
  if (!out) return E_INVALIDARG;
  const bool known = std::memcmp(&iid, &IID_IUnknown, sizeof iid) == 0 || std::memcmp(&iid, &IID_IEnumString, sizeof iid) == 0;
  *out = known ? static_cast<IEnumString *>(this) : nullptr;
  if (!known) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CWFontNameEnumString::AddRef() { return static_cast<ULONG>(++m_refs); }

ULONG CWFontNameEnumString::Release() {
  const int32_t left = --m_refs;
  if (left <= 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

LONG CWFontNameEnumString::Next(ULONG count, LPWSTR *strings, ULONG *fetched) {
  ULONG given = 0;
  if (strings && m_malloc)
    while (given < count && m_position < Count()) {
      const UCWideString name(m_list->GetAt(m_position).faceName);
      const size_t length = std::char_traits<char16_t>::length(name.GetStr());
      auto *copy = static_cast<WCHAR *>(m_malloc->Alloc((length + 1) * sizeof(WCHAR)));
      if (!copy) break;
      std::copy(name.GetStr(), name.GetStr() + length + 1, copy);
      strings[given++] = copy;
      ++m_position;
    }
  if (fetched) *fetched = given;
  return given == count && count > 0 ? S_OK : S_FALSE;
}

LONG CWFontNameEnumString::Skip(ULONG count) {
  if (static_cast<long long>(Count()) - m_position < static_cast<long long>(count)) return S_FALSE;
  m_position += static_cast<int32_t>(count);
  return S_OK;
}

LONG CWFontNameEnumString::Reset() {
  m_position = 0;
  return S_OK;
}

LONG CWFontNameEnumString::Clone(IEnumString **out) {
  if (!out) return E_INVALIDARG;
  auto *copy = new (std::nothrow) CWFontNameEnumString(m_list, m_position);
  *out = copy;
  if (!copy) return E_OUTOFMEMORY;
  copy->AddRef();
  return S_OK;
}

// ---- the extended name box

CWFontComboBoxEx::~CWFontComboBoxEx() {
  if (m_autoComplete) m_autoComplete->Release();
  if (m_names) m_names->Release();
}

int CWFontComboBoxEx::SetFontList(const UCWFontList *list) {
  SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0);
  m_fontList = list;
  if (!list) return 0;
  for (int i = 0; i < list->GetSize(); ++i) InsertItem(-1, list->GetAt(i).faceName, 0, 0, 0);
  if (m_autoComplete || m_names) return 1;
  m_names = new CWFontNameEnumString(list);
  m_names->AddRef();
  void *made = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete, &made)) || !made)
    return 0;
  m_autoComplete = static_cast<IAutoComplete *>(made);
  if (FAILED(m_autoComplete->Init(GetEditCtrl(), m_names, nullptr, nullptr))) return 0;
  void *second = nullptr;
  if (SUCCEEDED(m_autoComplete->QueryInterface(IID_IAutoComplete2, &second)) && second) {
    auto *options = static_cast<IAutoComplete2 *>(second);
    options->SetOptions(ACO_AUTOSUGGEST | ACO_USETAB);
    options->Release();
  }
  return 1;
}

int CWFontComboBoxEx::SelectFontName(const char *name) { return selectFontName(m_hWnd, m_fontList, name); }

int CWFontComboBoxEx::GetSelectFontName(UCString &name, int *found) const {
  return getSelectFontName(m_hWnd, m_fontList, name, found);
}

void CWFontComboBoxEx::OnDropDown() { SelectFontName(boxText(m_hWnd)); }

BOOL CWFontComboBoxEx::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (hwnd == m_hWnd && msg == UCW_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) {
    OnDropDown();
    result = 0;
    return TRUE;
  }
  return UCWComboBoxEx::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

CWFontSizeComboBox &CWFontSizeComboBox::operator=(HWND window) {
  Attach(window);
  if (HWND edit = window ? GetEditCtrl() : nullptr) m_edit.Attach(edit);
  return *this;
}

void CWFontSizeComboBox::SetUnit(int unit, double resolution, int integerOnly) {
  m_edit.Init(unit, UCLength(kMaximum, kPoints), UCLength(kMinimum, kPoints), UCLength(kDefault, kPoints), nullptr,
              resolution, integerOnly);
  m_unit = unit;
  m_integerOnly = integerOnly ? 1 : 0;
  if (!m_hWnd) return;
  SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0);
  for (int i = 0; const int size = UCWFontList::GetStandardSize(i); ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", size);
    InsertItem(-1, text, 0, 0, 0);
  }
}

void CWFontSizeComboBox::SetFontSize(int unit, double size) { m_edit.SetValue(unit, size); }

int CWFontSizeComboBox::GetFontSize(int unit, double &size, int report) {
  return m_edit.GetValueInUnit(unit, size, report);
}

UCString CWFontSizeComboBox::EditText() const {
  char text[64] = {};
  if (HWND edit = GetEditCtrl()) GetWindowTextA(edit, text, sizeof text);
  return UCString(text);
}

void CWFontSizeComboBox::OnSelChange() {
  std::string shown = EditText().GetStr();
  if (!m_integerOnly) {
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f", std::strtod(shown.c_str(), nullptr));
    shown = text;
  }
  UCString unit;
  m_edit.GetUnitText(unit);
  shown += ' ';
  shown += unit.GetStr();
  if (HWND edit = GetEditCtrl()) SetWindowTextA(edit, shown.c_str());
}

void CWFontSizeComboBox::OnDropDown() {
  const UCString text = EditText();
  const double typed = m_integerOnly ? std::atoi(text.GetStr()) : std::strtod(text.GetStr(), nullptr);
  for (int i = 0; const int size = UCWFontList::GetStandardSize(i); ++i)
    if (size == typed) {
      SetCurSel(i);
      return;
    }
}

BOOL CWFontSizeComboBox::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (hwnd == m_hWnd && msg == UCW_REFLECT_BASE + WM_COMMAND) {
    if (HIWORD(wParam) == CBN_SELCHANGE) OnSelChange();
    if (HIWORD(wParam) == CBN_DROPDOWN) OnDropDown();
    result = 0;
    return TRUE;
  }
  return UCWComboBoxEx::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
