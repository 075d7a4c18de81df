/*
 * Drives the open and save dialogs from scripts and checks what comes back in the caller's record.
 * The fixture creates a temporary folder with three files and a record that points at it. Each
 * test registers a script or an answer before it calls GetOpenFileNameA or GetSaveFileNameA, since
 * those calls return only when the dialog has ended. The script gets the dialog's window and acts
 * as the user through ordinary messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/qvfiledlgXXXXXX";
    folder = mkdtemp(tmpl);
    // c.png matches only the second filter type, so its absence from the list shows that filtering
    // works.
    for (const char *n : {"a.qpg", "b.qpg", "c.png"}) std::ofstream(folder + "/" + n) << "x";
  }
  void TearDown() override {
    // Scripts capture locals of their test by reference, so they must be gone before another test
    // opens a dialog.
    winDriverClearDialogScripts();
    std::system(("rm -rf " + folder).c_str());
  }
  // The record points into the fixture's folder and buffer, so it is valid only while the fixture
  // lives.
  OPENFILENAMEA record(DWORD flags) {
    OPENFILENAMEA o{};
    o.lStructSize = sizeof o;
    // The literal's own NUL follows the last \0 and forms the empty text that ends the list.
    o.lpstrFilter = "Pages (*.qpg)\0*.qpg\0All (*.*)\0*.*\0";
    o.nFilterIndex = 1;
    o.lpstrFile = buffer;
    o.nMaxFile = sizeof buffer;
    o.lpstrInitialDir = folder.c_str();
    o.Flags = flags;
    return o;
  }
  static void type(HWND d, const char *name) { SetDlgItemTextA(d, edt1, name); }
  // SendMessageA returns after the OK handling has finished, so a script can look at the outcome
  // right away.
  static void ok(HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
  std::string folder;
  char buffer[1024] = "";
};

TEST_F(FileDialog, ChosenNamesComeBackAsOnePathOrAsFolderAndNames) {
  struct Case {
    const char *typed;
    std::vector<std::string> expected;  // the NUL-separated strings before the final empty one
  } cases[] = {
      {"a.qpg", {"/a.qpg"}},
      {"\"a.qpg\" \"b.qpg\"", {"", "a.qpg", "b.qpg"}},
  };
  for (const Case &c : cases) {
    OPENFILENAMEA o = record(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    std::vector<std::string> listed;
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      char text[64];
      // Reads rows until LB_GETTEXT gives no positive length, which happens past the last one.
      for (int i = 0; SendDlgItemMessageA(d, lst1, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text)) > 0; ++i)
        listed.push_back(text);
      type(d, c.typed);
      ok(d);
    });
    ASSERT_TRUE(GetOpenFileNameA(&o)) << c.typed;
    // Only the first type's files are listed, after the way up.
    EXPECT_EQ(listed, (std::vector<std::string>{"../", "a.qpg", "b.qpg"}));
    std::vector<std::string> got;
    // Relies on the extra NUL that OFN_ALLOWMULTISELECT adds, since the buffer may still hold text
    // from the case before.
    for (const char *p = buffer; *p; p += std::strlen(p) + 1) got.push_back(p);
    std::vector<std::string> want = c.expected;
    // In the expected strings "" stands for the folder itself and "/a.qpg" for a path in it; a
    // bare name is left alone.
    for (std::string &w : want) w = w.empty() ? folder : w[0] == '/' ? folder + w : w;
    EXPECT_EQ(got, want) << c.typed;
    EXPECT_EQ(o.nFilterIndex, 1u);
  }
}

TEST_F(FileDialog, AHookSeesTheNotificationsAndMayRefuseOk) {
  struct Seen {
    std::vector<UINT> codes;
    std::string typedName, folderPath;
    bool refuse = true;
  } seen;
  auto hook = [](HWND h, UINT msg, WPARAM, LPARAM l) -> UINT_PTR {
    if (msg == WM_INITDIALOG) {
      // Keeps the pointer to seen in the hook window, as a lambda without captures can't reach it
      // directly.
      SetWindowLongPtrA(h, DWLP_USER, reinterpret_cast<OPENFILENAMEA *>(l)->lCustData);
      return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    auto *s = reinterpret_cast<Seen *>(GetWindowLongPtrA(h, DWLP_USER));
    auto *n = reinterpret_cast<OFNOTIFYA *>(l);
    s->codes.push_back(n->hdr.code);
    if (n->hdr.code == CDN_FILEOK) {
      char text[MAX_PATH];
      SendMessageA(GetParent(h), CDM_GETSPEC, sizeof text, reinterpret_cast<LPARAM>(text));
      s->typedName = text;
      SendMessageA(GetParent(h), CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<LPARAM>(text));
      s->folderPath = text;
      // Refuses the first OK and accepts the second, because refuse is cleared below.
      SetWindowLongPtrA(h, DWLP_MSGRESULT, s->refuse ? 1 : 0);
      if (s->refuse) SendMessageA(GetParent(h), CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("new.qpg"));
      s->refuse = false;
      return TRUE;
    }
    return FALSE;
  };
  OPENFILENAMEA o = record(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT);
  o.lpfnHook = hook;
  o.lCustData = reinterpret_cast<LPARAM>(&seen);
  std::strcpy(buffer, (folder + "/start.qpg").c_str());
  std::string shownName;
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    char text[MAX_PATH];
    GetDlgItemTextA(d, edt1, text, sizeof text);
    shownName = text;
    SendDlgItemMessageA(d, cmb1, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no notification of its own, so the script sends the one a user's choice
    // would cause.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), 0);
    type(d, "typed.qpg");
    ok(d);  // refused: the hook corrected the name
    ok(d);
  });
  ASSERT_TRUE(GetSaveFileNameA(&o));
  EXPECT_EQ(shownName, "start.qpg");
  // Two CDN_FILEOK codes show that the refused OK left the dialog open. The start folder is listed
  // without a CDN_FOLDERCHANGE.
  EXPECT_EQ(seen.codes, (std::vector<UINT>{CDN_INITDONE, CDN_TYPECHANGE, CDN_FILEOK, CDN_FILEOK}));
  // The second CDN_FILEOK overwrites the recorded name, so this is the hook's correction and not
  // "typed.qpg".
  EXPECT_EQ(seen.typedName, "new.qpg");
  EXPECT_EQ(seen.folderPath, folder);
  EXPECT_EQ(std::string(buffer), folder + "/new.qpg");
  EXPECT_EQ(o.nFilterIndex, 2u);
  EXPECT_EQ(buffer + o.nFileOffset, std::string("new.qpg"));
}

TEST_F(FileDialog, CancelMissingFilesAndShortBuffers) {
  OPENFILENAMEA o = record(OFN_EXPLORER | OFN_FILEMUSTEXIST);
  winDriverAnswerDialog(QV_FILEDIALOG_TEMPLATE, IDCANCEL);
  EXPECT_FALSE(GetOpenFileNameA(&o));
  // Cancelling returns FALSE but leaves the error at 0, which is how a caller tells it from a
  // failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  // A name that does not exist is told and keeps the dialog open.
  winDriverClearMessageBoxes();
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    type(d, "missing.qpg");
    ok(d);
    // Ends the dialog only once the message box has been recorded, by which time pressOk has
    // returned without closing it.
    if (!winDriverMessageBoxes().empty()) EndDialog(d, IDCANCEL);
  });
  EXPECT_FALSE(GetOpenFileNameA(&o));
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_NE(winDriverMessageBoxes()[0].text.find("missing.qpg"), std::string::npos);

  // A path longer than the caller's buffer fails with the buffer error.
  o.nMaxFile = 4;
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    type(d, "a.qpg");
    ok(d);
  });
  EXPECT_FALSE(GetOpenFileNameA(&o));
  // The dialog ends with IDABORT here, and runFileDialog keeps the code storeResult had set
  // instead of the general failure.
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

}  // namespace
