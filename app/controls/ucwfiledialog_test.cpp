/*
 * Drives the open and save dialogs the way a user would and checks what the object reports
 * afterwards. A test builds the dialog on a fresh temporary folder, registers a script, and calls
 * DoModal; the driver runs the script on the dialog's window while DoModal is still waiting, so
 * the script can type, choose and press OK. The helpers send messages synchronously, which lets a
 * script look at the outcome of one step before taking the next. Results are read from the object
 * once DoModal has returned.
 */
#include "app/controls/ucwfiledialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Rows of the type box count from 0, but the constructor's filterIndex and GetChosenType count
// from 1: the pictures are row 1 and type 2.
constexpr const char *kFilter = "Pages (*.qpg)|*.qpg|Pictures (*.png;*.bmp)|*.png;*.bmp|All files (*.*)|*.*|";

std::string nameBox(HWND d) {
  char text[512] = "";
  GetDlgItemTextA(d, edt1, text, sizeof text);
  return text;
}
void type(HWND d, const std::string &name) { SetDlgItemTextA(d, edt1, name.c_str()); }
// SendMessage returns after the dialog has dealt with OK, so a refusal can be seen at once: the
// window is still there and the name box may hold a corrected name.
void pressOk(HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }
// CB_SETCURSEL by itself does not notify the parent, so the CBN_SELCHANGE that a user's choice
// would cause is sent by hand.
void chooseType(HWND d, int index) {
  SendDlgItemMessageA(d, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), 0);
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/qvucwfdXXXXXX";
    folder = mkdtemp(tmpl);
    for (const char *n : {"one.qpg", "two.qpg"}) std::ofstream(folder + "/" + n) << "x";
    winDriverOnBeep([this](UINT) { ++beeps; });
  }
  void TearDown() override {
    // The beep callback holds this fixture's address, so it has to be removed before the fixture
    // is destroyed.
    winDriverOnBeep(nullptr);
    winDriverClearDialogScripts();
    std::system(("rm -rf " + folder).c_str());
  }
  void script(std::function<void(HWND)> s) { winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, std::move(s)); }
  std::string folder;
  int beeps = 0;
};

TEST_F(FileDialogTest, TheFilterTextBecomesNulSeparatedStrings) {
  UCWFileDialog d(1, "Pages|*.qpg|", 0);
  const char *f = d.GetFilter();
  // Compared as memory because a string comparison would stop at the first NUL. The 13 bytes are 5
  // + 1 for the text, 5 + 1 for the pattern, and the extra NUL that ends the list.
  EXPECT_EQ(std::memcmp(f, "Pages\0*.qpg\0\0", 13), 0);
  // The record points into the object's own filter text, so that text must stay unchanged while
  // the record is in use.
  EXPECT_EQ(d.GetRecord().lpstrFilter, f);
  EXPECT_EQ(d.GetRecord().lStructSize, sizeof(OPENFILENAMEA));

  // From a string of the object's module.
  static const ULSTRINGENTRY texts[] = {{7, "Pages#*.qpg#All#*.*#"}};
  // Only the address matters: it serves as a module handle that no real module has.
  static int moduleKey;
  const auto module = reinterpret_cast<HMODULE>(&moduleKey);
  ulRegisterStringTable(module, 1033, 0, texts, 1);
  UCWFileDialog loaded;
  loaded.SetModule(module);
  loaded.InitFromResource(1, 7, 0, nullptr, 1, nullptr);
  // The separator here is '#', taken from the end of the text, which shows that '|' is not built
  // in. The length is 6 + 6 + 4 + 4 + 1 = 21.
  EXPECT_EQ(std::memcmp(loaded.GetFilter(), "Pages\0*.qpg\0All\0*.*\0\0", 21), 0);
  ulUnregisterStringTables(module);
}

TEST_F(FileDialogTest, ASavedNameTakesTheExtensionOfTheChosenType) {
  // Started on a file: its name shows with the selected type's extension.
  UCWFileDialog d(0, kFilter, 0, (folder + "/start.png").c_str(), 1);
  std::vector<std::string> shown;
  script([&](HWND dlg) {
    shown.push_back(nameBox(dlg));
    type(dlg, "name.abc");
    pressOk(dlg);  // refused once, with the corrected name
    shown.push_back(nameBox(dlg));
    pressOk(dlg);
  });
  ASSERT_EQ(d.DoModal(), 1);
  // Type 1 is *.qpg, so start.png is shown as start.qpg on opening, and the first OK turns
  // name.abc into name.qpg without closing the dialog.
  EXPECT_EQ(shown, (std::vector<std::string>{"start.qpg", "name.qpg"}));
  UCFilePath chosen;
  d.GetFilePath(chosen, 0);
  EXPECT_EQ(std::string(chosen), folder + "/name.qpg");
  EXPECT_EQ(d.GetChosenType(), 1);
  EXPECT_EQ(UCWFileDialog::RecordedTypeCount(), 3);
}

TEST_F(FileDialogTest, TypesWithoutAPlainExtensionLeaveTheName) {
  struct Case {
    const char *filter;
    int type;
    const char *typed;
    const char *expected;
  } cases[] = {
      {kFilter, 2, "name.abc", "name.abc"},                  // (*.*)
      {"Everything|*|", 0, "name.abc", "name.abc"},          // no "(" at all
      {kFilter, 1, "name.abc", "name.png"},                  // the first of two patterns
      {kFilter, 0, "name.QPG", "name.QPG"},                  // compared without case
  };
  for (const Case &c : cases) {
    UCWFileDialog d(0, c.filter, 0, folder.c_str(), c.type + 1);
    script([&](HWND dlg) {
      type(dlg, c.typed);
      pressOk(dlg);
      // An OK that corrected the name leaves the dialog open and needs a second press; an accepted
      // one has already closed it, hence the window check.
      if (IsWindow(dlg)) pressOk(dlg);
    });
    ASSERT_EQ(d.DoModal(), 1) << c.typed;
    UCFilePath chosen;
    d.GetFilePath(chosen, 0);
    EXPECT_EQ(std::string(chosen), folder + "/" + c.expected) << c.filter;
    EXPECT_EQ(d.GetChosenType(), c.type + 1);
  }
}

TEST_F(FileDialogTest, APathOfMoreThan258BytesIsRefusedWithABeep) {
  for (int length : {258, 259}) {
    UCWFileDialog d(1, kFilter, 0, folder.c_str(), 3);
    // One byte goes to the slash. With the 18-byte folder name, 258 - 18 - 1 gives 239 letters,
    // and 259 gives 240. Type 3 is *.*, so no extension changes the length.
    const std::string name(static_cast<size_t>(length) - folder.size() - 1, 'n');
    beeps = 0;
    script([&](HWND dlg) {
      type(dlg, name);
      pressOk(dlg);
      // A refused OK keeps the dialog open, so the script cancels it to let DoModal return, with
      // 2.
      if (beeps) SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(d.DoModal(), length == 258 ? 1 : 2);
    EXPECT_EQ(beeps, length == 259 ? 1 : 0);
  }
}

TEST_F(FileDialogTest, MultipleSelectionGivesFolderJoinedWithEachName) {
  struct Case {
    const char *typed;
    // Two quoted names make the system return the folder and names separately, while a single name
    // comes back as one full path; both must give the same kind of result.
    std::vector<std::string> names;
  } cases[] = {{"\"one.qpg\" \"two.qpg\"", {"one.qpg", "two.qpg"}}, {"one.qpg", {"one.qpg"}}};
  for (const Case &c : cases) {
    UCWFileDialog d(1, kFilter, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, folder.c_str(), 1);
    script([&](HWND dlg) {
      type(dlg, c.typed);
      pressOk(dlg);
    });
    ASSERT_EQ(d.DoModal(), 1);
    ASSERT_EQ(d.GetPathCount(), static_cast<int>(c.names.size()));
    for (int i = 0; i < d.GetPathCount(); ++i) {
      UCFilePath p;
      d.GetFilePath(p, i);
      EXPECT_EQ(std::string(p), folder + "/" + c.names[static_cast<size_t>(i)]);
    }
    UCFilePath f;
    d.GetFolderPath(f);
    EXPECT_EQ(std::string(f), folder);
  }
  winDriverAnswerDialog(QV_FILEDIALOG_TEMPLATE, IDCANCEL);
  UCWFileDialog cancelled(1, kFilter, 0);
  EXPECT_EQ(cancelled.DoModal(), 2);
}

// Writes down the order in which the hook reaches the object, and answers one private message to
// show that a result travels back.
class Routed : public UCWFileDialogImpl {
 public:
  using UCWFileDialogImpl::UCWFileDialogImpl;
  void OnInitDone() override { calls.push_back("init"); }
  void OnSelChange() override { calls.push_back("sel"); }
  int OnFileOK() override {
    calls.push_back("ok");
    // Post-decrement: the first OK gets 1 and is refused, the second gets 0 and passes.
    return refuse--;
  }
  void OnFolderChange() override { calls.push_back("folder"); }
  void OnTypeChange() override { calls.push_back("type"); }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT &result, DWORD) override {
    if (msg == WM_INITDIALOG) {
      // The object must already hold the hook window's handle when WM_INITDIALOG arrives, or
      // OnInitDone could not use its own window.
      calls.push_back(hwnd == m_hWnd ? "bound" : "unbound");
      return TRUE;
    }
    if (msg == WM_USER + 7) {
      result = 42;
      return TRUE;
    }
    return FALSE;
  }
  std::vector<std::string> calls;
  int refuse = 1;
};

TEST_F(FileDialogTest, TheRoutingHookCallsTheObjectsOperations) {
  Routed d(0, kFilter, 0, (folder + "/start.qpg").c_str(), 1);
  d.SetModule(qvResGetModule());
  d.SetTemplate(64002);  // a child page of the fixtures
  std::string child;
  LRESULT answer = 0;
  script([&](HWND dlg) {
    // The object stands for the hook's child window, not for the dialog itself, so template items
    // are looked up here and the standard controls in dlg.
    HWND hook = d;
    child = IsWindow(GetDlgItem(hook, 1101)) ? "template" : "none";
    answer = SendMessageA(hook, WM_USER + 7, 0, 0);
    SendDlgItemMessageA(dlg, lst1, LB_SETCURSEL, 2, 0);  // "../", "one.qpg", "two.qpg"... after the way up
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), 0);
    chooseType(dlg, 1);  // the name follows the type
    chooseType(dlg, 0);
    // Row 0 is the way up, so the double click moves to the parent folder. That is why the name
    // typed next is a full path.
    SendDlgItemMessageA(dlg, lst1, LB_SETCURSEL, 0, 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK), 0);
    type(dlg, folder + "/x.qpg");
    pressOk(dlg);  // the object refuses once
    pressOk(dlg);
  });
  ASSERT_EQ(d.DoModal(), 1);
  EXPECT_EQ(child, "template");
  EXPECT_EQ(answer, 42);
  // One selection, two type changes, one folder change and two presses of OK; "bound" comes before
  // "init" because the message reaches the object before OnInitDone.
  EXPECT_EQ(d.calls, (std::vector<std::string>{"bound", "init", "sel", "type", "type", "folder", "ok", "ok"}));
  EXPECT_TRUE(d.GetRecord().Flags & OFN_ENABLETEMPLATE);
  EXPECT_FALSE(d.GetRecord().Flags & OFN_ENABLESIZING);
  EXPECT_EQ(static_cast<HWND>(d), nullptr);  // unbound when the hook went
}

}  // namespace
