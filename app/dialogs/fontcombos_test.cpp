#include "app/dialogs/fontcombos.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "common/length/uclength.h"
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

// Both name boxes, plain and extended, select and read names alike: a listed name selects its entry, one
// the list lacks selects entry 0 and shows as the text (answering 0); reading an empty box answers 0, a
// name not listed 1 with found 0; without a font list both answer 0. The list opens on the typed name.
template <class Box>
void SelectAndReadNames(const char *windowClass, const UCWFontList &fonts) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 200));
  HWND box = ::CreateWindowExA(0, windowClass, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 200, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(42)), nullptr, nullptr);
  ASSERT_TRUE(box);
  Box names;
  if constexpr (std::is_same_v<Box, CWFontComboBox>)
    names = box;
  else
    names.Attach(box);
  UCString name = "stale";
  int found = -1;
  EXPECT_EQ(names.SelectFontName(fonts.GetAt(1).faceName), 0) << "no font list yet";
  EXPECT_EQ(names.GetSelectFontName(name), 0);
  EXPECT_TRUE(name.IsEmpty());

  names.SetFontList(&fonts);
  EXPECT_EQ(names.GetSelectFontName(name, &found), 0) << "an empty box";
  EXPECT_TRUE(name.IsEmpty());
  const char *listed = fonts.GetAt(2).faceName;
  EXPECT_EQ(names.SelectFontName(listed), 1);
  EXPECT_EQ(names.GetCurSel(), 2);
  EXPECT_EQ(names.GetSelectFontName(name, &found), 1);
  EXPECT_STREQ(name, listed);
  EXPECT_EQ(found, 1);

  EXPECT_EQ(names.SelectFontName("No Such Face 7"), 0);
  EXPECT_EQ(names.GetCurSel(), 0);
  EXPECT_EQ(names.GetSelectFontName(name, &found), 1);
  EXPECT_STREQ(name, "No Such Face 7");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(names.GetCount(), fonts.GetSize()) << "the missing name is not added";

  // The plain box's dialog hands it the drop-down; the extended box takes it by reflection.
  ::SetWindowTextA(box, fonts.GetAt(fonts.GetSize() - 1).faceName);
  ::SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
  if constexpr (std::is_same_v<Box, CWFontComboBox>) names.OnDropDown();
  EXPECT_EQ(names.GetCurSel(), fonts.GetSize() - 1) << "the list opened elsewhere than on the typed name";
  ::SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
  names.Detach();
  ::DestroyWindow(box);
}

TEST_F(FontNames, BothNameBoxesSelectAndReadNamesAlike) {
  SelectAndReadNames<CWFontComboBox>("COMBOBOX", fonts);
  SelectAndReadNames<CWFontComboBoxEx>("ComboBoxEx32", fonts);
}

// A size box on an extended combo box in the reflecting parent: the keys reach its edit as a person's do.
class FontSizeBox : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Open(100, 100, 300, 200));
    box = ::CreateWindowExA(0, "ComboBoxEx32", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 120, 200, parent,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(41)), nullptr, nullptr);
    ASSERT_TRUE(box);
    size = box;
    edit = size.GetEditCtrl();
    ASSERT_TRUE(edit);
    ::SetFocus(edit);
  }
  void TearDown() override { ::DestroyWindow(box); }
  int EntryOf(const char *text) const {
    return static_cast<int>(::SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
  }
  std::string Shown() const {
    char text[64] = {};
    ::GetWindowTextA(edit, text, sizeof text);
    return text;
  }
  void Key(WPARAM key) { ::SendMessageA(edit, WM_KEYDOWN, key, 0); }
  void Type(const char *text) { ::SetWindowTextA(edit, text); }

  QvButtonParent parent;
  HWND box = nullptr, edit = nullptr;
  CWFontSizeComboBox size;
};

// The entry below 13 taken with the arrow key shows "14.00 pt" and reads as 14 points; the list holds the
// standard sizes as numbers of the edit's unit, not converted.
TEST_F(FontSizeBox, TheChosenSizeShowsItsUnitInTheEditsUnit) {
  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 0);
  ASSERT_EQ(size.GetCount(), 27);
  size.SetCurSel(EntryOf("13"));
  Key(VK_DOWN);
  EXPECT_EQ(size.GetCurSel(), EntryOf("14"));
  EXPECT_EQ(Shown(), "14.00 pt");
  double points = 0;
  EXPECT_EQ(size.GetFontSize(CWFontSizeComboBox::kPoints, points, 0), 1);
  EXPECT_DOUBLE_EQ(points, 14);

  // In Q the same entries stand for Q: 8 Q are 2 mm.
  size.SetUnit(CWFontSizeComboBox::kQ, 0, 0);
  ASSERT_EQ(size.GetCount(), 27) << "a second unit refills the list";
  size.SetCurSel(EntryOf("7"));
  Key(VK_DOWN);
  UCString q;
  UCLength::GetUnitStr(q, CWFontSizeComboBox::kQ, 0);
  EXPECT_EQ(Shown(), std::string("8.00 ") + q.GetStr());
  double mm = 0;
  EXPECT_EQ(size.GetFontSize(2, mm, 0), 1);
  EXPECT_NEAR(mm, 2, 1e-9);
}

// An integer-only box opens its list on the entry of the typed 12 and leaves the selection for 19, which
// the list lacks; a chosen 16 shows as "16 pt".
TEST_F(FontSizeBox, AnIntegerBoxOpensOnTheTypedSize) {
  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 1);
  size.SetCurSel(0);
  Type("12");
  Key(VK_F4);
  EXPECT_EQ(size.GetCurSel(), EntryOf("12"));
  Key(VK_F4);
  Type("19 pt");
  Key(VK_F4);
  EXPECT_EQ(size.GetCurSel(), EntryOf("12"));
  Key(VK_F4);
  size.SetCurSel(EntryOf("15"));
  Key(VK_DOWN);
  EXPECT_EQ(Shown(), "16 pt");
}

// Sizes outside 1 to 300 points do not read: the box answers 0 and the nearer limit.
TEST_F(FontSizeBox, SizesOutsideTheRangeGiveTheNearerLimit) {
  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 0);
  const struct {
    const char *typed;
    int reads;
    double points;
  } cases[] = {{"300", 1, 300}, {"301", 0, 300}, {"0.5", 0, 1}, {"1", 1, 1}};
  for (const auto &c : cases) {
    Type(c.typed);
    double points = -1;
    EXPECT_EQ(size.GetFontSize(CWFontSizeComboBox::kPoints, points, 0), c.reads) << c.typed;
    EXPECT_DOUBLE_EQ(points, c.points) << c.typed;
  }
  size.SetFontSize(CWFontSizeComboBox::kPoints, 9);
  EXPECT_EQ(Shown(), "9.00 pt");
}

}  // namespace fontcombos_test
