#include "app/dialogs/fontcombos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/length/uclength.h"
#include "common/window/ucwfontlist.h"

namespace {

UCString boxText(HWND box) {
  char text[260] = {};
  GetWindowTextA(box, text, sizeof text);
  return UCString(text);
}

UCString sizeText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  // Whole sizes without their decimal.
  const size_t n = std::char_traits<char>::length(text);
  if (n > 2 && text[n - 1] == '0' && text[n - 2] == '.') text[n - 2] = 0;
  return UCString(text);
}

}  // namespace

void CWFontComboBox::SetFontList(const UCWFontList *list) {
  ResetContent();
  if (!list) return;
  for (int i = 0; i < list->GetSize(); ++i) AddString(list->GetAt(i).faceName);
}

void CWFontComboBox::SelectFontName(const char *name) {
  const int found = static_cast<int>(SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(name ? name : "")));
  if (found >= 0) {
    SetCurSel(found);
  } else if (name && *name) {
    SetCurSel(AddString(name));
  }
}

void CWFontComboBox::GetSelectFontName(UCString &name) const {
  const int index = GetCurSel();
  if (index < 0) {
    name = boxText(m_hWnd);
    return;
  }
  const int length = static_cast<int>(SendMessageA(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
  std::string text(static_cast<size_t>(std::max(0, length)) + 1, '\0');
  SendMessageA(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  name = UCString(text.c_str());
}

void CWFontComboBoxEx::SetFontList(const UCWFontList *list) {
  SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0);
  if (!list) return;
  for (int i = 0; i < list->GetSize(); ++i) InsertItem(-1, list->GetAt(i).faceName, 0, 0, 0);
}

void CWFontComboBoxEx::SelectFontName(const char *name) {
  if (!name || !*name) {
    SetCurSel(-1);
    return;
  }
  const int found = static_cast<int>(
      SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)));
  SetCurSel(found >= 0 ? found : InsertItem(-1, name, 0, 0, 0));
}

int CWFontComboBoxEx::GetSelectFontName(UCString &name) const {
  name.Empty();
  const int index = GetCurSel();
  if (index < 0) return 0;
  char text[260] = {};
  COMBOBOXEXITEMA item{};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!SendMessageA(m_hWnd, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || !*text) return 0;
  name = text;
  return 1;
}

CWFontSizeComboBox &CWFontSizeComboBox::operator=(HWND window) {
  UCWComboBox::operator=(window);
  return *this;
}

void CWFontSizeComboBox::SetUnit(int unit, int, int) {
  double shown = 0;
  const int had = m_hWnd && GetFontSize(kPoints, shown, 0);
  m_unit = unit;
  if (!m_hWnd) return;
  ResetContent();
  for (int i = 0; const int points = UCWFontList::GetStandardSize(i); ++i)
    AddString(sizeText(UCLength(points, kPoints).GetAs(m_unit)).GetStr());
  if (had) SetFontSize(kPoints, shown);
}

void CWFontSizeComboBox::SetFontSize(int unit, double size) {
  const double points = std::clamp(UCLength(size, unit).GetAs(kPoints), kMinimum, kMaximum);
  SetWindowTextA(m_hWnd, sizeText(UCLength(points, kPoints).GetAs(m_unit)).GetStr());
}

int CWFontSizeComboBox::GetFontSize(int unit, double &size, int report) {
  const UCString text = boxText(m_hWnd);
  char *end = nullptr;
  const double typed = std::strtod(text.GetStr(), &end);
  const int number = end && end != text.GetStr() && *end == 0;
  double points = number ? std::clamp(UCLength(typed, m_unit).GetAs(kPoints), kMinimum, kMaximum) : kDefault;
  const int valid = number && points == UCLength(typed, m_unit).GetAs(kPoints);
  if (!valid && report) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetFontSize(kPoints, points);
  }
  size = UCLength(points, kPoints).GetAs(unit);
  return number;
}
