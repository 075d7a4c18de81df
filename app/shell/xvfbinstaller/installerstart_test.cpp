// The material installer started from the running program on a virtual X server, without a window
// manager and under openbox: File, Install materials asks, the person answers Yes, the program closes its
// documents and ends, the installer's dialog comes, installs a pack from a folder the person chooses and
// is closed, and the installer starts the program again, which then quits normally; the uninstaller
// then removes the pack. The program is staged into the test's home, so the pack goes there.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "app/shell/baseapp.h"
#include "swatchloader/shared/mtinstallinfo.h"
#include "swatchloader/shared/testsupport/mtpack.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace installerstart_test {

// Whether the process shows its windows on this test's own server: other test programs run copies
// of the program on servers of their own at the same time.
bool OnThisDisplay(const std::string &pid) {
  const char *mine = getenv("DISPLAY");
  if (!mine) return false;
  std::ifstream in("/proc/" + pid + "/environ", std::ios::binary);
  const std::string want = std::string("DISPLAY=") + mine;
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry == want) return true;
  return false;
}

// The running copies of the program (the staged one when the test staged it) on this display: the one
// the installer starts is no child of the test's.
std::set<pid_t> RunningPrograms() {
  std::set<pid_t> out;
  char want[PATH_MAX];
  const char *staged = getenv("QV_START_COMMAND");
  if (!realpath(staged && *staged ? staged : QvProgramPath().c_str(), want)) return out;
  DIR *proc = opendir("/proc");
  while (dirent *e = proc ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(atoi(e->d_name));
    if (pid <= 0) continue;
    char exe[PATH_MAX];
    const ssize_t n = readlink(("/proc/" + std::string(e->d_name) + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) continue;
    exe[n] = '\0';
    if (std::string(exe) == want && OnThisDisplay(e->d_name)) out.insert(pid);
  }
  if (proc) closedir(proc);
  return out;
}

namespace fs = std::filesystem;

// Every entry below a folder, relative, sorted.
std::vector<std::string> Listing(const std::string &folder) {
  std::vector<std::string> out;
  std::error_code e;
  for (fs::recursive_directory_iterator it(folder, e), end; !e && it != end; it.increment(e))
    out.push_back(it->path().lexically_relative(folder).string());
  std::sort(out.begin(), out.end());
  return out;
}

class InstallerStart : public QvProgramJourney {
 protected:
  InstallerStart() : QvProgramJourney("installerstart") {}
  void SetUp() override {
    QvProgramJourney::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The program staged as installed (its folder, its factory folders beside it), so that packs go
    // into the stage; the build's run paths find its libraries.
    stage_ = Home().Root() + "/stage/lib/quillvessel";
    const std::string built = QvProgramPath().substr(0, QvProgramPath().rfind('/'));
    fs::create_directories(stage_ + "/bin");
    for (const char *program : {"QV_Sprig", "swatchloader", "swatchremover"})
      fs::copy_file(built + "/" + program, stage_ + "/bin/" + program);
    for (const char *folder : {"Settings", "PlugIn", "ICCProfiles"})
      if (fs::exists(built + "/../" + folder))
        fs::copy(built + "/../" + folder, stage_ + "/" + folder, fs::copy_options::recursive);
    setenv("QV_START_COMMAND", (stage_ + "/bin/QV_Sprig").c_str(), 1);
    const std::string run = Home().Root() + "/run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    before_ = RunningPrograms();
  }
  // A copy the installer started and the test could not quit is ended here.
  void TearDown() override {
    for (pid_t pid : RunningPrograms())
      if (!before_.count(pid)) kill(pid, SIGKILL);
    unsetenv("QV_START_COMMAND");
    unsetenv("XDG_RUNTIME_DIR");
    QvProgramJourney::TearDown();
  }

  std::string stage_;

 private:
  std::set<pid_t> before_;
};

// Clicks the button of the dialog of that name, which stays.
bool PressIn(QvXInput &x, const QvStartupQuestion &button, int timeoutMs = 30000) {
  const Window w = x.AwaitByName(button.name, timeoutMs);
  if (!w) return false;
  QvSettle(x);
  const POINT p = QvQuestionButtonCentre(x, QvShownQuestion{w, &button});
  x.Click(p.x, p.y);
  QvSettle(x);
  return true;
}

// Answers the message box of that title over the dialog with its default button (Yes, or OK), as Enter
// does, and waits until it goes.
bool AnswerBox(QvXInput &x, const char *title, Window dialog, int timeoutMs = 30000) {
  Window box = 0;
  QvXWait::Poll([&] {
    for (const QvXWindow &t : x.TopLevels()) {
      const Window c = x.Client(t.id);
      if (c != dialog && x.Name(c) == title && x.TransientFor(c)) return (box = c) != 0;
    }
    return false;
  }, timeoutMs);
  if (!box) return false;
  QvSettle(x);
  x.Key(XK_Return);
  return QvXWait::Poll([&] { return x.StackIndex(box) < 0; }, 10000);
}

TEST_P(InstallerStart, TheProgramEndsForTheInstallerAndComesBack) {
  static const QvStartupQuestion kYes{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 2};
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const Window first = QvProgramFrame(x);

  // File, Install Materials: the row above Quit.
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  x.Key(XK_Up);
  x.Key(XK_Up);
  s.Shot("install_chosen");
  x.Key(XK_Return);
  ASSERT_TRUE(AnswerQuestion(kYes, 15000, "install_question", "no question before the program ends"));
  // The untouched first story closes without a question.
  EXPECT_EQ(program.WaitExit(60), 0) << "the program ends once the installer is started";

  // A pack in the person's documents folder, where the folder chooser starts: nested folders, a hidden
  // file; its name sorts first there.
  const std::string pack = Home().Documents() + "/00pack";
  MTMakePack(pack, "NAME=Journey pack\r\nUNIQUE=JOURNEY-1\r\n");
  MTWriteFile(pack + "/Material/Settings/Tone/Journey/dots.txt", "dots");
  MTWriteFile(pack + "/Material/Settings/Tone/Journey/.hidden", "hidden");
  MTWriteFile(pack + "/Material/Settings/Tone/Journey/Deeper/deep.txt", "deep");
  const std::vector<std::string> before = Listing(stage_);

  // The installer's dialog (301 x 59 dialog units): Install from Folder, Close.
  static const QvStartupQuestion kFromFolder{"Material Installation", "Install from Folder...", 301, 59,
                                             RECT{7, 38, 89, 52}};
  static const QvStartupQuestion kClose{"Material Installation", "Close", 301, 59, RECT{244, 38, 294, 52}};
  const Window installer = x.AwaitByName(kClose.name, 60000);
  ASSERT_TRUE(installer) << "the installer showed no dialog";
  QvSettle(x);
  s.Shot("installer_dialog");
  ASSERT_TRUE(PressIn(x, kFromFolder));
  // The chooser opens on the documents folder: into it, onto the pack's folder, OK.
  ASSERT_TRUE(x.AwaitByName("Browse for Folder", 15000)) << "no folder chooser";
  QvSettle(x);
  x.Key(XK_Right);
  x.Key(XK_Right);
  QvSettle(x);
  s.Shot("pack_chosen");
  static const QvStartupQuestion kChooserOk{"Browse for Folder", "OK", 200, 190, RECT{89, 170, 139, 184}};
  ASSERT_TRUE(PressIn(x, kChooserOk));
  ASSERT_TRUE(AnswerBox(x, "Material Installation", installer)) << "no question before the installation";
  // The pack goes in under the progress, then the notice that it is done.
  ASSERT_TRUE(AnswerBox(x, "Material Installation", installer, 60000)) << "no notice after the installation";
  s.Shot("installed");
  const Window installerAgain = x.AwaitByName(kClose.name, 5000);
  ASSERT_TRUE(installerAgain);
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{installerAgain, &kClose}, 15000)) << "the installer stayed";

  EXPECT_EQ(MTReadFile(stage_ + "/Settings/Tone/Journey/dots.txt"), "dots");
  EXPECT_EQ(MTReadFile(stage_ + "/Settings/Tone/Journey/.hidden"), "hidden");
  EXPECT_EQ(MTReadFile(stage_ + "/Settings/Tone/Journey/Deeper/deep.txt"), "deep");
  const std::string records = Home().Data() + "/VORMAK/Quillvessel/Swatchloader/1.0/InstallInfo";
  {
    MTInstallInfo read;
    read.Load();
    ASSERT_EQ(read.GetCount(), 1) << "the install record";
    EXPECT_STREQ(read.GetAt(0)->title.GetStr(), "Journey pack");
  }
  EXPECT_TRUE(HasMaterialInstallRecords()) << "the program's start-up check sees the record";

  // The installer starts the program again. It asks its start-up questions again, the offer of
  // material packs among them, and shows a new frame.
  s.AnswerQuestions(60000);
  Window again = 0;
  for (int waited = 0; waited < 60000 && !again; waited += 200) {
    const Window w = QvProgramFrame(x);
    if (w && w != first) again = w;
    QvSettle(x);
  }
  ASSERT_TRUE(again) << "the program did not come back";
  s.Shot("came_back");
  s.Quit(x.Geometry(again));
  ASSERT_TRUE(s.DeclineKeepingTheStory());
  bool gone = false;
  for (int waited = 0; waited < 30000 && !gone; waited += 200) {
    gone = QvProgramFrame(x) == 0;
    QvSettle(x);
  }
  EXPECT_TRUE(gone) << "the program that came back did not quit";

  // The uninstaller (280 x 58 dialog units) removes the pack again.
  static const QvStartupQuestion kUninstall{"Material Uninstallation", "Uninstall", 280, 58, RECT{157, 37, 217, 51}};
  static const QvStartupQuestion kRemoverClose{"Material Uninstallation", "Close", 280, 58, RECT{223, 37, 273, 51}};
  pid_t remover = -1;
  const std::string removerPath = stage_ + "/bin/swatchremover";
  char *removerArgs[] = {const_cast<char *>(removerPath.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&remover, removerPath.c_str(), nullptr, nullptr, removerArgs, environ), 0);
  const Window removerShown = x.AwaitByName(kUninstall.name, 30000);
  ASSERT_TRUE(removerShown) << "the uninstaller showed no dialog";
  QvSettle(x);
  s.Shot("uninstaller_dialog");
  ASSERT_TRUE(PressIn(x, kUninstall));
  ASSERT_TRUE(AnswerBox(x, "Material Uninstallation", removerShown)) << "no question before the uninstallation";
  ASSERT_TRUE(AnswerBox(x, "Material Uninstallation", removerShown, 60000)) << "no notice after the uninstallation";
  s.Shot("uninstalled");
  const Window removerDialog = x.AwaitByName(kRemoverClose.name, 5000);
  ASSERT_TRUE(removerDialog);
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{removerDialog, &kRemoverClose}, 15000));
  int status = -1;
  QvXWait::Poll([&] { return waitpid(remover, &status, WNOHANG) != 0; }, 15000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the uninstaller ended";
  EXPECT_EQ(Listing(stage_), before) << "the stage as before the pack";
  EXPECT_TRUE(Listing(records).empty()) << "only the empty record folder stays";
  EXPECT_FALSE(HasMaterialInstallRecords());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, InstallerStart, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace installerstart_test
