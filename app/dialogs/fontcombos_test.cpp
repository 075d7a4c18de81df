#include "app/dialogs/fontcombos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "common/window/ucwfontlist.h"

namespace fontcombos_test {

std::string takeString(LPWSTR s) {
  IMalloc *malloc = nullptr;
  SHGetMalloc(&malloc);
  char text[520] = {};
  ::WideCharToMultiByte(CP_ACP, 0, s, -1, text, sizeof text, nullptr, nullptr);
  const std::string out = text;
  if (malloc) {
    malloc->Free(s);
    malloc->Release();
  }
  return out;
}

class FontNames : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts.Enumerate(UCWFontList::kWithVertical);
    ASSERT_GE(fonts.GetSize(), 3);
  }
  UCWFontList fonts;
};

// Next gives names from the position on; Skip by exactly what is left lands at the end, where Next
// answers S_FALSE with none; Reset starts again; a clone goes on from the same place by itself.
TEST_F(FontNames, TheEnumeratorWalksTheListsNames) {
  auto *names = new CWFontNameEnumString(&fonts);
  names->AddRef();
  LPWSTR got[2] = {nullptr, nullptr};
  ULONG fetched = 0;
  EXPECT_EQ(names->Next(2, got, &fetched), S_OK);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(takeString(got[0]), fonts.GetAt(0).faceName);
  EXPECT_EQ(takeString(got[1]), fonts.GetAt(1).faceName);

  IEnumString *clone = nullptr;
  ASSERT_EQ(names->Clone(&clone), S_OK);
  const ULONG rest = static_cast<ULONG>(fonts.GetSize() - 2);
  EXPECT_EQ(names->Skip(rest + 1), S_FALSE);
  EXPECT_EQ(names->GetPosition(), 2);
  EXPECT_EQ(names->Skip(rest), S_OK);
  EXPECT_EQ(names->GetPosition(), fonts.GetSize());
  fetched = 7;
  EXPECT_EQ(names->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  // The clone was not moved by the original's skip.
  LPWSTR third = nullptr;
  EXPECT_EQ(clone->Next(1, &third, nullptr), S_OK);
  EXPECT_EQ(takeString(third), fonts.GetAt(2).faceName);
  clone->Release();

  EXPECT_EQ(names->Reset(), S_OK);
  LPWSTR first = nullptr;
  EXPECT_EQ(names->Next(1, &first, &fetched), S_OK);
  EXPECT_EQ(takeString(first), fonts.GetAt(0).faceName);

  void *other = nullptr;
  EXPECT_EQ(names->QueryInterface(IID_IMalloc, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(names->QueryInterface(IID_IEnumString, &other), S_OK);
  EXPECT_EQ(names->Release(), 1u);
  EXPECT_EQ(names->Release(), 0u);
}

// The completion object is made for its own class id only; on the name box's edit it drops the names
// that start with the typed text, and Tab takes the first.
TEST_F(FontNames, TheNameBoxCompletesTypedNames) {
  void *none = reinterpret_cast<void *>(1);
  EXPECT_EQ(CoCreateInstance(IID_IMalloc, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete, &none), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);

  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 200));
  HWND box = ::CreateWindowExA(0, "ComboBoxEx32", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 200, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(40)), nullptr, nullptr);
  ASSERT_TRUE(box);
  CWFontComboBoxEx names;
  names.Attach(box);
  EXPECT_EQ(names.SetFontList(&fonts), 1);
  EXPECT_EQ(names.GetCount(), fonts.GetSize());
  HWND edit = names.GetEditCtrl();
  ASSERT_TRUE(edit);
  const std::string target = fonts.GetAt(fonts.GetSize() - 1).faceName;
  const std::string typed = target.substr(0, 2);
  std::vector<std::string> expected;
  for (int i = 0; i < fonts.GetSize(); ++i)
    if (std::string(fonts.GetAt(i).faceName).rfind(typed, 0) == 0) expected.push_back(fonts.GetAt(i).faceName);
  ::SetFocus(edit);
  for (char c : typed) ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
  HWND list = winAutoCompleteList(edit);
  ASSERT_TRUE(list) << "no suggestions for " << typed;
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(expected.size()));
  char text[260] = {};
  ::SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::string(text), expected.front());
  ::SendMessageA(edit, WM_KEYDOWN, VK_TAB, 0);
  ::GetWindowTextA(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), expected.front());
  EXPECT_EQ(winAutoCompleteList(edit), nullptr);
  names.Detach();
  ::DestroyWindow(box);
}

// 14 taken from the list shows "14.00 pt" and still reads as 14 points; an integer-only box opens its list
// on the entry of the typed 12 and leaves the selection for 19, which the list lacks.
TEST(FontSizeBox, TheChosenSizeShowsItsUnitAndTheListOpensOnTheTypedSize) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 200));
  HWND box = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 120, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(41)), nullptr, nullptr);
  ASSERT_TRUE(box);
  CWFontSizeComboBox size;
  size = box;
  const auto entryOf = [&](const char *text) {
    return static_cast<int>(::SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
  };
  const auto shown = [&] {
    char text[64] = {};
    ::GetWindowTextA(box, text, sizeof text);
    return std::string(text);
  };
  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 0);
  ASSERT_EQ(size.GetCount(), 27);
  ASSERT_GE(entryOf("14"), 0);
  size.SetCurSel(entryOf("14"));
  size.OnSelChange();
  EXPECT_EQ(shown(), "14.00 pt");
  double points = 0;
  EXPECT_EQ(size.GetFontSize(CWFontSizeComboBox::kPoints, points, 0), 1);
  EXPECT_DOUBLE_EQ(points, 14);

  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 1);
  size.SetCurSel(0);  // selecting writes the entry's text: the typed text comes after
  ::SetWindowTextA(box, "12");
  size.OnDropDown();
  EXPECT_EQ(size.GetCurSel(), entryOf("12"));
  ::SetWindowTextA(box, "19");
  size.OnDropDown();
  EXPECT_EQ(size.GetCurSel(), entryOf("12"));
  size.SetCurSel(entryOf("16"));
  size.OnSelChange();
  EXPECT_EQ(shown(), "16 pt");
  ::DestroyWindow(box);
}

}  // namespace fontcombos_test
