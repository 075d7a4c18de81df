#include "app/dialogs/easykeyworddlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "platform/win/windriver.h"

namespace easykeyworddlg_test {

using namespace pagedialogtest;

namespace {

KEYWORDLIST List(std::initializer_list<const char *> texts) {
  KEYWORDLIST list;
  int i = 0;
  for (const char *t : texts) list.SetAt(i++, t);
  return list;
}

std::vector<std::string> Entries(const KEYWORDLIST &list) {
  std::vector<std::string> out;
  for (int i = 0; i < KEYWORDLIST::kSize; ++i) out.push_back(list.GetAt(i).GetStr());
  return out;
}

std::vector<std::string> Padded(std::vector<std::string> v) {
  v.resize(KEYWORDLIST::kSize);
  return v;
}

void press(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

int selected(HWND d) {
  return static_cast<int>(SendDlgItemMessageA(d, CWEasyKeywordDlg::ID_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                              LVNI_SELECTED));
}

void choose(HWND d, int item) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = state.stateMask;
  SendDlgItemMessageA(d, CWEasyKeywordDlg::ID_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&state));
}

// The end of an in-place edit of the item as the list reports it; null text: the edit was cancelled.
void endEdit(HWND d, int item, const char *text) {
  NMLVDISPINFOA info{};
  info.hdr.hwndFrom = GetDlgItem(d, CWEasyKeywordDlg::ID_LIST);
  info.hdr.idFrom = CWEasyKeywordDlg::ID_LIST;
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.iItem = item;
  info.item.pszText = const_cast<char *>(text);
  SendMessageA(d, WM_NOTIFY, CWEasyKeywordDlg::ID_LIST, reinterpret_cast<LPARAM>(&info));
}

// Runs the dialog on the list; the body works it and OK (or Cancel) ends it.
KEYWORDLIST RunDialog(const KEYWORDLIST &list, int answer, std::function<void(HWND)> body) {
  CWEasyKeywordDlg dialog(list);
  winDriverOnDialog("#104", [=](HWND d) {
    body(d);
    SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(answer), 0);
  });
  dialog.DoModal(nullptr);
  winDriverClearDialogScripts();
  return dialog.m_list;
}

}  // namespace

TEST(KeywordList, CountsUpToTheFirstEmptyEntryAndCutsWholeCharacters) {
  KEYWORDLIST list = List({"a", "b", "", "d"});
  EXPECT_EQ(list.GetCount(), 2);
  list.SetAt(10, "beyond");
  list.SetAt(-1, "before");
  EXPECT_EQ(list.GetCount(), 2);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);

  const std::string kanji = "\x8A\xBF";  // one double-byte character
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(70, 'a'), 63},
      {std::string(62, 'a') + kanji, 62},             // the character would end at byte 64
      {std::string(61, 'a') + kanji + "bb", 63},      // ends at 63 exactly
  };
  for (const Case &c : cases) {
    const UCString cut = CutToWholeCharacters(c.text.c_str(), KEYWORDLIST::kTextBytes);
    EXPECT_EQ(std::string(cut.GetStr()), c.text.substr(0, c.kept).c_str());
  }
  // 70 bytes of double-byte text keep 31 whole characters.
  std::string wide;
  for (int i = 0; i < 35; ++i) wide += kanji;
  EXPECT_EQ(std::string(CutToWholeCharacters(wide.c_str(), 63).GetStr()), wide.substr(0, 62));
}

TEST(KeywordDialog, AddsRenamesDeletesAndMovesOnACopy) {
  runIn([](HostApp &) {
    const KEYWORDLIST start = List({"sky", "sea", "wood"});
    std::string wide;
    for (int i = 0; i < 35; ++i) wide += "\x8A\xBF";

    // Cancel leaves the caller's list; OK hands the edited one back.
    KEYWORDLIST kept = start;
    RunDialog(kept, IDCANCEL, [](HWND d) { press(d, CWEasyKeywordDlg::ID_DELETE); });
    EXPECT_EQ(Entries(kept), Padded({"sky", "sea", "wood"}));

    int afterAdd = -1;
    const KEYWORDLIST edited = RunDialog(start, IDOK, [&](HWND d) {
      press(d, CWEasyKeywordDlg::ID_ADD);
      afterAdd = selected(d);
      endEdit(d, afterAdd, wide.c_str());  // 70 bytes, cut whole
      choose(d, 0);
      endEdit(d, 0, "");       // an empty rename keeps the text
      endEdit(d, 0, nullptr);  // so does a cancelled one
      press(d, CWEasyKeywordDlg::ID_UP);  // the first cannot go up
      press(d, CWEasyKeywordDlg::ID_DOWN);
    });
    EXPECT_EQ(afterAdd, 3);
    EXPECT_EQ(Entries(edited), Padded({"sea", "sky", "wood", wide.substr(0, 62)}));

    int lastSelected = 0, movedTo = -1;
    const KEYWORDLIST moved = RunDialog(start, IDOK, [&](HWND d) {
      choose(d, 2);
      press(d, CWEasyKeywordDlg::ID_DOWN);  // the last cannot go down
      press(d, CWEasyKeywordDlg::ID_UP);
      movedTo = selected(d);
      choose(d, 2);
      press(d, CWEasyKeywordDlg::ID_DELETE);  // the last: nothing takes its place
      lastSelected = selected(d);
    });
    EXPECT_EQ(movedTo, 1);
    EXPECT_EQ(lastSelected, -1);
    EXPECT_EQ(Entries(moved), Padded({"sky", "wood"}));

    // Deleting inside the list selects the item moving up.
    int next = -1;
    RunDialog(start, IDOK, [&](HWND d) {
      choose(d, 0);
      press(d, CWEasyKeywordDlg::ID_DELETE);
      next = selected(d);
    });
    EXPECT_EQ(next, 0);
  });
}

TEST(KeywordDialog, TheEleventhEntryIsRefusedWithAnAlert) {
  runIn([](HostApp &) {
    const KEYWORDLIST full = List({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    winDriverClearMessageBoxes();
    const KEYWORDLIST out = RunDialog(full, IDOK, [](HWND d) {
      press(d, CWEasyKeywordDlg::ID_ADD);  // the tenth
      press(d, CWEasyKeywordDlg::ID_ADD);  // the eleventh
    });
    EXPECT_EQ(out.GetCount(), 10);
    EXPECT_EQ(std::string(out.GetAt(9).GetStr()), "New keyword");
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find("ten keywords"), std::string::npos);
  });
}

}  // namespace easykeyworddlg_test
