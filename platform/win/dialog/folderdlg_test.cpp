/*
 * Runs the folder dialog against real temporary folders, with scripts in the place of a user. A
 * script is registered before SHBrowseForFolderA, because that call does not return until the
 * dialog is closed; the script then reads the controls and presses the buttons. The callback sets
 * the start folder and notes what it is told, and the checks compare this with the list returned.
 * Each test frees its lists, clears the scripts and removes its folder, so that the next one
 * starts afresh.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace {

// Handed to the callback through lParam, so it must outlive the dialog; start is filled in before
// the call.
struct Calls {
  std::vector<UINT> messages;
  std::string lastPath;
  std::string start;
};

int record(HWND d, UINT msg, LPARAM param, LPARAM data) {
  auto *c = reinterpret_cast<Calls *>(data);
  c->messages.push_back(msg);
  // TRUE says that the parameter is a path and not an item list. The selection changes inside this
  // call, so record is entered again before it returns.
  if (msg == BFFM_INITIALIZED) SendMessageA(d, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(c->start.c_str()));
  if (msg == BFFM_SELCHANGED) {
    // Stays empty when the selected place has no path.
    char path[MAX_PATH] = "";
    SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(param), path);
    c->lastPath = path;
    // Shows that the callback can write the status line while it is handling a selection.
    SendMessageA(d, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

TEST(FolderDialog, StartsAtTheSelectionAndAnswersTheChosenFolder) {
  char tmpl[] = "/tmp/qvfolderdlgXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  mkdir((folder + "/inner").c_str(), 0755);
  Calls calls;
  calls.start = folder + "/inner";
  BROWSEINFOA bi{};
  char name[MAX_PATH];
  bi.pszDisplayName = name;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  bi.lpfn = record;
  bi.lParam = reinterpret_cast<LPARAM>(&calls);
  std::string status;
  // By the time the script reads the status, the callback has moved the selection to the start
  // folder.
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    char text[MAX_PATH];
    GetDlgItemTextA(d, QV_BFF_STATUS, text, sizeof text);
    status = text;
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
  ASSERT_TRUE(chosen);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
  EXPECT_EQ(std::string(path), folder + "/inner");
  // The display name is the last name alone, while the list carries the whole location.
  EXPECT_STREQ(name, "inner");
  EXPECT_EQ(status, folder + "/inner");
  EXPECT_EQ(calls.messages.front(), BFFM_SELCHANGED);  // the root, selected before the callback's start
  EXPECT_EQ(calls.messages[1], BFFM_INITIALIZED);
  IMalloc *m;
  SHGetMalloc(&m);
  m->Free(chosen);

  // The computer has no path: OK cannot be pressed, and cancel answers nothing.
  LPITEMIDLIST computer;
  SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
  // Starts as true, so the check below can pass only if the script has run and found the button
  // disabled.
  bool okEnabled = true;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    // FALSE says that the parameter is an item list, the one way to name a place without a path.
    SendMessageA(d, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
    okEnabled = IsWindowEnabled(GetDlgItem(d, IDOK));
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    // The OK before it should have been refused, leaving the dialog open; cancel then ends the
    // call. Had OK closed it, there would be no window to send to.
    if (IsWindow(d)) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Without a callback nothing sets a start folder, and the dialog comes up at its root.
  bi.lpfn = nullptr;
  EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
  EXPECT_FALSE(okEnabled);
  m->Free(computer);
  winDriverClearDialogScripts();
  std::system(("rm -rf " + folder).c_str());
}

// A start that was only typed lists no folder that is not there: the deepest folder of it that is there is
// selected, and OK answers that one.
TEST(FolderDialog, AStartOnlyTypedSelectsItsDeepestFolderThatIsThere) {
  char tmpl[] = "/tmp/qvfolderdlgXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  Calls calls;
  // Neither "typed" nor "deeper" is made, so the walk down stops at the temporary folder.
  calls.start = folder + "/typed/deeper";
  BROWSEINFOA bi{};
  char name[MAX_PATH];
  bi.pszDisplayName = name;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = record;
  bi.lParam = reinterpret_cast<LPARAM>(&calls);
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); });
  LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
  ASSERT_TRUE(chosen);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
  EXPECT_EQ(std::string(path), folder);
  IMalloc *m;
  SHGetMalloc(&m);
  m->Free(chosen);
  winDriverClearDialogScripts();
  std::system(("rm -rf " + folder).c_str());
}

// The new-folder button makes a folder in the selected one under the name typed, and selects it; a name
// that cannot be a folder's is told and asked for again; without the new style there is no button.
TEST(FolderDialog, TheNewFolderButtonMakesAndSelectsAFolder) {
  char tmpl[] = "/tmp/qvfolderdlgXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  Calls calls;
  calls.start = folder;
  BROWSEINFOA bi{};
  char name[MAX_PATH];
  bi.pszDisplayName = name;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
  bi.lpfn = record;
  bi.lParam = reinterpret_cast<LPARAM>(&calls);
  std::vector<std::string> offered;
  int asked = 0;
  // Runs once for each time the name is asked for: "a/b" is refused, then "Pages" is accepted.
  winDriverOnDialog(QV_BROWSENEWFOLDER_TEMPLATE, [&](HWND d) {
    char text[MAX_PATH];
    GetDlgItemTextA(d, QV_BFF_NEWNAME, text, sizeof text);
    offered.push_back(text);
    SetDlgItemTextA(d, QV_BFF_NEWNAME, ++asked == 1 ? "a/b" : "Pages");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverClearMessageBoxes();
  // Queued beforehand, since the box that refuses "a/b" would otherwise wait for a user in the
  // middle of the script.
  winDriverAnswerMessageBox("", IDOK);
  bool shown = false;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    shown = IsWindowVisible(GetDlgItem(d, QV_BFF_NEWFOLDER));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_BFF_NEWFOLDER, BN_CLICKED), 0);
    // The new folder is selected by now, so OK answers it without another selection.
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
  ASSERT_TRUE(chosen);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
  EXPECT_TRUE(shown);
  EXPECT_EQ(std::string(path), folder + "/Pages");
  struct stat st;
  EXPECT_EQ(stat((folder + "/Pages").c_str(), &st), 0);
  EXPECT_EQ(offered, (std::vector<std::string>{"New Folder", "a/b"})) << "asked again with the refused name";
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  // The text must name the slash as the reason, not just report a failure.
  EXPECT_NE(winDriverMessageBoxes()[0].text.find("\"/\""), std::string::npos) << winDriverMessageBoxes()[0].text;
  IMalloc *m;
  SHGetMalloc(&m);
  m->Free(chosen);

  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // Set to true again, so a script that did not run would fail the check.
  shown = true;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    shown = IsWindowVisible(GetDlgItem(d, QV_BFF_NEWFOLDER));
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
  EXPECT_FALSE(shown);
  winDriverClearDialogScripts();
  winDriverClearMessageBoxes();
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
