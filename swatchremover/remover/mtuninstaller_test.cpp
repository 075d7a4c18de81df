/*
 * Drives the uninstaller's engine and its dialog on real folders, records and installer's copies
 * made below home.path. Record writes the copy and then the record, a test may spoil them, and
 * Uninstall or the dialog's button does the removal. RemoverBox takes the place of the message
 * box: it logs the text of an alert and answers from a queue, so nothing waits for a person. Tests
 * that show the dialog register a callback before DoModal, and that callback has to close the
 * dialog again.
 */
#include "swatchremover/remover/mtwuninstallerdlg.h"
#include "swatchremover/remover/mtuninstallerstart.h"
#include "swatchloader/shared/mtprogram.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "common/dialog/uclibrary.h"
#include "common/string/uccodepage.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "swatchloader/shared/mtinstallcopy.h"
#include "swatchloader/shared/mtmaterialinfo.h"
#include "swatchloader/shared/mttexts.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"
#include "swatchloader/shared/testsupport/mtpack.h"
#include "swatchloader/shared/testsupport/mtshot.h"

namespace {

namespace fs = std::filesystem;

// Global because RemoverBox is a plain function without a context argument. SetUp clears both
// vectors, so no alert or answer is carried into the next test.
std::vector<std::string> g_removerAlerts;
std::vector<int> g_removerAnswers;  // Yes once they run out

int RemoverBox(HWND, const char *text, const char *, UINT) {
  g_removerAlerts.push_back(text);
  if (g_removerAnswers.empty()) return IDYES;
  const int answer = g_removerAnswers.front();
  g_removerAnswers.erase(g_removerAnswers.begin());
  return answer;
}

// Every entry below a folder, relative, sorted; the installer's copies are left out.
std::vector<std::string> Listing(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder)) {
    const std::string relative = e.path().lexically_relative(folder).string();
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix:
    // it drops the copies' folder and what lies in it.
    if (relative.rfind(MTINSTALLCOPY_FOLDER, 0) != 0) out.push_back(relative);
  }
  // The iterator gives entries in no fixed order, and the tests compare whole vectors.
  std::sort(out.begin(), out.end());
  return out;
}

struct Remover : ::testing::Test {
  // Has to stay the first member: target and outside are built from home.path when the fixture is
  // constructed.
  MTDataHome home;
  HMODULE module = ulGetModuleHandle(nullptr);
  UCMessageBoxProc previous = nullptr;
  std::string target = home.path + "/install";
  std::string outside = home.path + "/outside";

  void SetUp() override {
    // Several tests compare against English literals, so the language is fixed here.
    ulSetUILanguage(LANG_ID_ENGLISH);
    ucwInitializeLibrary();
    qvResAttachModule(module, MTMODULE_UNINSTALLER);
    previous = ucSetMessageBoxProc(RemoverBox);
    g_removerAlerts.clear();
    g_removerAnswers.clear();
    fs::create_directories(target);
    fs::create_directories(outside);
  }
  void TearDown() override {
    // The callbacks capture locals of their test by reference, so none may be left registered once
    // that test has returned.
    winDriverClearDialogScripts();
    ucSetMessageBoxProc(previous);
  }
  // A record of the pack naming the items, each a path below the install folder unless absolute, and
  // the installer's copy in that folder naming the copied ones (all by default, none for nullptr).
  void Record(const std::string &title, const std::string &id, const std::string &description,
              const std::vector<std::string> &items, const std::string &folder = "",
              const std::vector<std::string> *copied = &kAll) {
    MATERIALINFO pack;
    pack.title = title.c_str();
    pack.uniqueId = id.c_str();
    // An empty folder argument stands for target. Relative items are placed below target even when
    // another folder is given, so tests with a folder of their own pass absolute paths.
    const UCFilePath installFolder((folder.empty() ? target : folder).c_str());
    auto paths = [&](const std::vector<std::string> &names, MTFilePathArray &list) {
      // An empty name is allowed: i[0] is then the terminating null, and the path becomes target
      // plus "/", the install folder itself.
      for (const std::string &i : names) list.Append(UCFilePath((i[0] == '/' ? i : target + "/" + i).c_str()));
    };
    MTFilePathArray list;
    paths(items, list);
    if (copied) {
      MTFilePathArray made;
      paths(copied == &kAll ? items : *copied, made);
      MTWriteInstallCopy(pack, description.c_str(), installFolder, made);
    }
    MTInstallInfo records;
    records.Add(pack, description.c_str(), installFolder, list, "");
  }
  // Its address is what counts, not its content: Record compares pointers, so a caller's own empty
  // vector means a copy that names nothing, while &kAll means a copy that names all items.
  static inline const std::vector<std::string> kAll;
  std::string Text(MTUninstaller &u, unsigned id, const char *argument = nullptr) {
    UCString t;
    u.GetMessageTable().LoadStringA(t, static_cast<int>(id));
    std::string s = t.GetStr();
    // The text must contain "%s" when an argument is given, since replace throws when find has
    // found nothing.
    if (argument) s.replace(s.find("%s"), 2, argument);
    return s;
  }
  // Loads the records anew, so it counts what is stored and not what an uninstaller under test
  // holds in memory.
  int Records() {
    MTInstallInfo records;
    records.Load();
    return records.GetCount();
  }
};

TEST_F(Remover, RemovesThePackInReverseAndKeepsWhatTheUserAdded) {
  // Tone was there before the pack, which named it too.
  MTWriteFile(target + "/Tone/Dots/dots.qtn", "t");
  MTWriteFile(target + "/Tone/Lines/lines.qtn", "t");
  MTWriteFile(target + "/Tone/Lines/mine.qtn", "added by the user");
  MTWriteFile(target + "/Frame/frame.qfr", "f");
  // Folders stand before their contents. Backwards, frame.qfr goes and then the empty Frame;
  // lines.qtn goes, but mine.qtn keeps Tone/Lines and with it Tone; Tone/Dots is emptied and goes.
  // Frame/gone.qfr was never written and shows that a missing file does not hold the record back.
  Record("Pack", "P-1", "Quillvessel SPRIG 4.5",
         {"Tone", "Tone/Dots", "Tone/Dots/dots.qtn", "Tone/Lines", "Tone/Lines/lines.qtn", "Frame", "Frame/frame.qfr",
          "Frame/gone.qfr"});
  // Created after Record, because the constructor is what loads the records.
  MTUninstaller u;
  // The plain engine has no texts of its own; in the dialog the constructor loads them.
  MTLoadTextTable(u.GetMessageTable(), module);
  ASSERT_EQ(u.GetInstallInfo().GetCount(), 1);

  // One answer is queued, so the second Uninstall below finds the queue empty and gets Yes.
  g_removerAnswers = {IDNO};
  u.Uninstall(0);
  EXPECT_EQ(g_removerAlerts, std::vector<std::string>{Text(u, 3, "Pack")});
  EXPECT_EQ(Records(), 1) << "No keeps everything";

  g_removerAlerts.clear();
  u.Uninstall(0);
  EXPECT_EQ(g_removerAlerts, (std::vector<std::string>{Text(u, 3, "Pack"), Text(u, 303)}));
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"Tone", "Tone/Lines", "Tone/Lines/mine.qtn"}));
  // Tone and Tone/Lines are still there, but they are folders, and those do not keep a record
  // alive.
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(u.GetInstallInfo().GetCount(), 0) << "the list is read again";
  EXPECT_FALSE(fs::exists(target + "/" + MTINSTALLCOPY_FOLDER)) << "the installer's copy went with it";
}

// A record lies in the person's own folder: what it names goes only as far as the installer's copy in
// the install folder names it too, and the record stays while a file it names is still there.
TEST_F(Remover, ARecordRemovesOnlyWhatTheInstallersCopyInItsFolderNames) {
  const std::string victim = outside + "/victim.txt";
  // Each case keeps at least one file the record names, so each must end with the record in place
  // and the incomplete alert. In the third case a.txt is named by both lists and goes, while b.txt
  // and the victim are named by the record alone and stay.
  struct Case {
    const char *name;
    std::string folder;
    std::vector<std::string> items;
    // False writes the record alone, so ReadRemovable has no copy to compare with and gives no
    // items.
    bool copy;
    std::vector<std::string> copied;
    std::function<void()> spoil;  // what is done to the copy after it was written
    std::vector<std::string> left;
    bool victimStays;
  } cases[] = {
      {"another folder, no copy", outside, {victim}, false, {}, nullptr, {"a.txt", "b.txt"}, true},
      {"the root folder, no copy", "/", {victim}, false, {}, nullptr, {"a.txt", "b.txt"}, true},
      {"items the copy does not name", "", {"a.txt", victim, "b.txt"}, true, {"a.txt"}, nullptr, {"b.txt"}, true},
      {"a copy folder others may change", "", {"a.txt"}, true, {"a.txt"},
       [&] { fs::permissions(target + "/" + MTINSTALLCOPY_FOLDER, fs::perms::all); }, {"a.txt", "b.txt"}, true},
      {"a copy file others may change", "", {"a.txt"}, true, {"a.txt"},
       [&] { fs::permissions(target + "/" + MTINSTALLCOPY_FOLDER + "/00000001", fs::perms::all); }, {"a.txt", "b.txt"}, true},
      {"a copy that is a link", "", {"a.txt"}, true, {"a.txt"},
       [&] {
         // The file is moved and linked back, so the same content can still be read at the old
         // path and being a link is the one difference.
         const std::string copy = target + "/" + MTINSTALLCOPY_FOLDER + "/00000001";
         fs::rename(copy, outside + "/copy");
         fs::create_symlink(outside + "/copy", copy);
       },
       {"a.txt", "b.txt"}, true},
      {"a copy folder that is a link", "", {"a.txt"}, true, {"a.txt"},
       [&] {
         // The same for the folder: the copy inside is an ordinary file, and the link lies one
         // level higher.
         const std::string copies = target + "/" + MTINSTALLCOPY_FOLDER;
         fs::rename(copies, outside + "/copies");
         fs::create_directory_symlink(outside + "/copies", copies);
       },
       {"a.txt", "b.txt"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case leaves its record behind, so the records are wiped as well; otherwise index 0
    // could be the record of an earlier case. Wiping target also takes away the copies whose
    // permissions were changed.
    fs::remove_all(target);
    fs::remove_all(outside);
    fs::remove_all(home.Records());
    MTWriteFile(target + "/a.txt", "a");
    MTWriteFile(target + "/b.txt", "b");
    MTWriteFile(victim, "v");
    Record("Pack", "P-1", "d", c.items, c.folder, c.copy ? &c.copied : nullptr);
    // Runs after the copy is written and before Uninstall reads it.
    if (c.spoil) c.spoil();
    MTUninstaller u;
    MTLoadTextTable(u.GetMessageTable(), module);
    g_removerAlerts.clear();
    u.Uninstall(0);
    EXPECT_EQ(Listing(target), c.left);
    EXPECT_EQ(fs::exists(victim), c.victimStays);
    EXPECT_EQ(Records(), 1) << "a file it names is still there";
    EXPECT_EQ(g_removerAlerts.back(), Text(u, 708, "Pack"));
  }
}

// Elevation is asked only for a folder root installed into and this instance may not change; a record
// naming the root folder asks for nothing.
TEST_F(Remover, OnlyAPackRootInstalledAsksForTheRights) {
  const std::string shared = home.path + "/shared";
  MTWriteFile(shared + "/s.txt", "s");
  // The nullptr keeps Record from writing a copy into the machine's real root folder.
  Record("Root", "R-1", "d", {"/s.txt"}, "/", nullptr);
  MTWriteFile(target + "/a.txt", "a");
  Record("Own", "O-1", "d", {"a.txt"});
  // Run as another person when this one is root, who owns the own folder; the records and the folders
  // stay readable to them.
  if (geteuid() == 0) {
    // This changes the owner of the folder itself and not of the entries in it. The child process
    // below can then write to it, which is what NeedsRoot tests with access.
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  }
  auto answer = [&](bool withShared) {
    // The shared record is added in the second call, so the first answer rests on the other two
    // records alone.
    if (withShared) Record("Shared", "S-1", "d", {shared + "/s.txt"}, shared);
    if (geteuid() != 0) {
      MTUninstaller u;
      return MTNeedsAdministrator(u) ? 1 : 0;
    }
    const pid_t child = fork();
    if (child == 0) {
      // The group has to change first, since after setuid the process may no longer change it.
      // Exit code 3 tells a failed switch apart from the answers 0 and 1.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      MTUninstaller u;
      // _exit leaves without the exit handlers the child shares with the test program, which would
      // otherwise run twice.
      _exit(MTNeedsAdministrator(u) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(answer(false), 0) << "the root folder's record has no copy there; the own folder needs nothing";
  // Without root the copy would not be written by root, so this half has nothing to show.
  if (geteuid() == 0) {
    EXPECT_EQ(answer(true), 1) << "root's copy in a folder only root may change";
  }
}

TEST_F(Remover, ItemsOutsideTheInstallFolderStayUntouched) {
  MTWriteFile(outside + "/keep.txt", "k");
  MTWriteFile(outside + "/deep/keep.txt", "k");
  fs::create_directories(outside + "/empty");
  // Both links lie inside the install folder and lead out of it, so the text of a path through
  // them looks correct and only the resolved parent gives it away.
  fs::create_symlink(outside + "/deep", target + "/linked");
  fs::create_symlink(outside, target + "/linkedroot");
  MTWriteFile(target + "/own.txt", "o");
  const std::vector<std::string> named = {
      "",                             // the install folder itself
      "../outside/keep.txt",          // climbs out
      "Sub/../../outside/empty",      // climbs out through a part that is not there
      outside + "/empty",             // elsewhere altogether
      "linked/keep.txt",              // through a linked folder
      "linkedroot/empty",             // the same, one level up
      "linked",                       // the link itself
      "own.txt",
  };
  // The copy names every one of these items too, so the comparison with it lets them through and
  // the path checks in RemoveItem have to stop them.
  Record("Pack", "P-1", "d", named);
  MTUninstaller u;
  MTLoadTextTable(u.GetMessageTable(), module);
  u.Uninstall(0);
  EXPECT_EQ(Listing(outside), (std::vector<std::string>{"deep", "deep/keep.txt", "empty", "keep.txt"}));
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"linked", "linkedroot"})) << "only its own file went";
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(Records(), 1) << "the files it names are still there";
  EXPECT_EQ(g_removerAlerts.back(), Text(u, 708, "Pack"));
  EXPECT_TRUE(fs::exists(target + "/" + MTINSTALLCOPY_FOLDER)) << "the installer's copy stays with the record";

  // Direct calls for the path rules: a trailing or doubled separator is dropped, while a "." part
  // is refused even though own3.txt is there.
  const struct {
    std::string item, folder;
    int removed;
  } cases[] = {
      {target + "/x", target + "/", 0},  // missing: nothing to remove
      {target + "//own2.txt", target, 1},
      {target + "/./own3.txt", target, 0},
      {"own4.txt", target, 0},
  };
  for (const auto &c : cases) {
    // Written again in each round, because a case may have removed them.
    MTWriteFile(target + "/own2.txt", "o");
    MTWriteFile(target + "/own3.txt", "o");
    EXPECT_EQ(MTUninstaller::RemoveItem(UCFilePath(c.item.c_str()), UCFilePath(c.folder.c_str())), c.removed) << c.item;
  }
}

TEST_F(Remover, TheDialogListsTheRecordsAndEachEntryRemovesItsOwn) {
  MTWriteFile(target + "/a.txt", "a");
  MTWriteFile(target + "/b.txt", "b");
  // The two titles are equal, so the description alone tells the entries apart. They are recorded
  // in the opposite order to the one expected in the list.
  Record("Same", "S-2", "Quillvessel VO 4.5", {"b.txt"});
  Record("Same", "S-1", "Quillvessel SPRIG 4.5", {"a.txt"});
  MTWUninstallerDlg d(module);
  bool ran = false;
  // Runs while DoModal below is showing the dialog.
  winDriverOnDialog("#129", [&](HWND dialog) {
    ran = true;
    HWND combo = GetDlgItem(dialog, MTWUninstallerDlg::IDC_PACKS);
    auto entries = [combo] {
      std::vector<std::string> out;
      for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
        char text[256] = "";
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
      }
      return out;
    };
    char prompt[256] = "";
    GetDlgItemTextA(dialog, MTWUninstallerDlg::IDC_PROMPT, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "Choose the material to uninstall.");
    EXPECT_TRUE(MTSaveShot(dialog, "uninstaller_1033.png"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"Same --- Quillvessel SPRIG 4.5", "Same --- Quillvessel VO 4.5"}));
    // Entry 1 is the VO pack, whose one file is b.txt; a mix-up of list position and record would
    // delete a.txt instead.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    // SendMessageA returns after the handler has finished, so the whole removal with its alerts,
    // answered Yes, is over on the next line.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(MTWUninstallerDlg::IDC_UNINSTALL, BN_CLICKED), 0);
    EXPECT_FALSE(fs::exists(target + "/b.txt"));
    EXPECT_TRUE(fs::exists(target + "/a.txt"));
    EXPECT_EQ(entries(), std::vector<std::string>{"Same --- Quillvessel SPRIG 4.5"});
    EXPECT_FALSE(d.GetProgressDlg().IsVisible());
    EXPECT_TRUE(IsWindowEnabled(dialog));

    // Nothing is selected by hand this time: Refresh has already selected the entry that is left.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(MTWUninstallerDlg::IDC_UNINSTALL, BN_CLICKED), 0);
    EXPECT_FALSE(fs::exists(target + "/a.txt"));
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(IsWindowEnabled(combo));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, MTWUninstallerDlg::IDC_UNINSTALL)));
    GetDlgItemTextA(dialog, MTWUninstallerDlg::IDC_PROMPT, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "No material is installed.");
    // Closes the dialog; DoModal would not return without it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(d.DoModal(nullptr), IDCANCEL);
  // The checks in the callback prove nothing if it was never called.
  EXPECT_TRUE(ran);
  EXPECT_FALSE(d.GetProgressDlg().IsValid());
}

// In Simplified Chinese, with its progress, as the person sees them.
TEST_F(Remover, ShowsItsDialogsInChinese) {
  Record("\xCB\xD8\xB2\xC4", "S-1", "Quillvessel SPRIG 4.5", {"a.txt"});
  ulSetUILanguage(2052);
  // The dialog's text is now in this code page, so the prompt is converted to UTF-8 before it is
  // compared.
  ulSetAnsiCodePage(936);
  {
    // The block ends the dialog's life before the code page and the language are put back.
    MTWUninstallerDlg d(module);
    bool ran = false;
    winDriverOnDialog("#129", [&](HWND dialog) {
      ran = true;
      char prompt[256] = "";
      GetDlgItemTextA(dialog, MTWUninstallerDlg::IDC_PROMPT, prompt, sizeof prompt);
      std::string shown;
      ASSERT_TRUE(ucAnsiToUTF8(prompt, shown));
      EXPECT_EQ(shown, "\xE8\xAF\xB7\xE9\x80\x89\xE6\x8B\xA9\xE8\xA6\x81\xE5\x8D\xB8\xE8\xA3\x85\xE7\x9A\x84\xE7\xB4\xA0\xE6\x9D\x90\xE3\x80\x82");
      EXPECT_TRUE(MTSaveShot(dialog, "uninstaller_2052.png"));
      // Calls the progress operations directly, in the order Uninstall uses, to hold the window at
      // one of two steps for the picture. Nothing is removed.
      d.ShowProgress(1);
      UCString phase;
      d.GetMessageTable().LoadStringA(phase, MTTEXT_PHASE_UNINSTALLING);
      d.SetProgressText(phase);
      d.SetProgressItemText((target + "/a.txt").c_str());
      d.StartProgress(2, 2);
      d.StepProgress(1, 1);
      EXPECT_TRUE(MTSaveShot(d.GetProgressDlg(), "uninstaller_2052_progress.png"));
      d.ShowProgress(0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    d.DoModal(nullptr);
    EXPECT_TRUE(ran);
  }
  // SetUp sets the language but not the code page, so this has to be undone here.
  ulSetAnsiCodePage(932);
  ulSetUILanguage(LANG_ID_ENGLISH);
}

TEST_F(Remover, OneInstallerOrUninstallerDialogAtATime) {
  // Applies both to the lock taken here and to the one the uninstaller asks for.
  setenv("XDG_RUNTIME_DIR", home.path.c_str(), 1);
  HANDLE installer = MTTakeInstanceLock();
  ASSERT_NE(installer, nullptr);
  bool shown = false;
  winDriverOnDialog("#129", [&](HWND) { shown = true; });
  // With an empty program path RunElevated gives up at once, so the run cannot start another
  // process and goes on to the lock.
  EXPECT_EQ(MTUninstallerMain(""), 0);
  EXPECT_FALSE(shown);
  ASSERT_EQ(g_removerAlerts.size(), 1u);
  EXPECT_EQ(g_removerAlerts[0], "The material installer or the material uninstaller is running already. It ends.");
  CloseHandle(installer);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
