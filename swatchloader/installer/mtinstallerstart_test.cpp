/*
 * Runs MTInstallerMain inside the test process and checks what it shows and what it starts. The
 * window driver records message boxes and shell executions, and a started program proves itself by
 * touching a file. StartHome gives a run its own temporary folder, with shell scripts in place of
 * the real programs, and clears the driver's records first. Where a test needs another lock holder
 * or another user it forks, so that the test process keeps its own state.
 */
#include "swatchloader/installer/mtinstallerstart.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/dialog/uclibrary.h"
#include "common/dialog/ucwdialog.h"
#include "common/window/ucwenv.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "swatchloader/shared/mtprogram.h"

namespace {

namespace fs = std::filesystem;

// A home of temporary folders, with a program that notes its start and a stand-in for this program.
struct StartHome {
  // mkdtemp replaces the X's in place, so this string holds the real folder name afterwards.
  std::string folder = (fs::temp_directory_path() / "qvmtstartXXXXXX").string();
  std::string program, self, started, install;
  StartHome() {
    if (!mkdtemp(folder.data())) return;
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(v, folder.c_str(), 1);
    // The blank in this name and the equals sign in the install folder's name must both survive
    // the command line: INSTALL_PATH=.../install=here has to be split at its first equals sign
    // alone.
    program = folder + "/QV Sprig";
    started = folder + "/started";
    self = folder + "/swatchloader";
    install = folder + "/install=here";
    fs::create_directories(install);
    Script(program, "touch '" + started + "'");
    Script(self, "exit 0");
    winDriverClearMessageBoxes();
    winDriverRecordShellExecute(true);
  }
  ~StartHome() {
    winDriverRecordShellExecute(false);
    fs::remove_all(folder);
  }
  // The temporary stream closes at the end of its statement, so the script is complete before it
  // is made executable.
  static void Script(const std::string &path, const std::string &body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  // argv points into args, so args must not grow once the pointers are taken. self becomes
  // argv[0]: Run({}) gives an argc of 1, and the closing null is not counted.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), self);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return MTInstallerMain(static_cast<int>(args.size()), argv.data(), self.c_str());
  }
  // The program is started without being waited for.
  bool Started() const {
    // Polls every 10 ms for up to 5 s, since the touch may come after Run has returned.
    for (int waited = 0; waited < 5000 && !fs::exists(started); waited += 10) usleep(10 * 1000);
    return fs::exists(started);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
    return out;
  }
};

TEST(InstallerStart, NoticesWithoutArgumentsAndWhileAnotherInstanceRuns) {
  StartHome h;
  EXPECT_EQ(h.Run({}), 0);
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_NE(h.Boxes()[0].find("install them from Quillvessel"), std::string::npos) << h.Boxes()[0];
  EXPECT_EQ(winDriverShellExecuteCount(), 0);

  // Another process holds the lock: an uninstaller's, or a second installer's.
  int ready[2];
  // The pipe orders the two processes: the parent's read blocks until the child has tried for the
  // lock and written y or n.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    HANDLE lock = MTTakeInstanceLock();
    const char c = lock ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    // Keeps the lock held until the parent kills this process; the lock ends with it.
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  winDriverClearMessageBoxes();
  EXPECT_EQ(h.Run({"RUN_MODE=RUN_INSTALL", "APP_NAME=Quillvessel"}), 0);
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_NE(h.Boxes()[0].find("running already"), std::string::npos) << h.Boxes()[0];
  kill(holder, SIGKILL);
  // Returns once the holder is gone, so the next run finds the lock free.
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  // Free again; without the application's words the install instance ends without a word.
  winDriverClearMessageBoxes();
  EXPECT_EQ(h.Run({"RUN_MODE=RUN_INSTALL", "INSTALL_PATH=" + h.install}), 0);
  EXPECT_TRUE(h.Boxes().empty());
  HANDLE lock = MTTakeInstanceLock();
  EXPECT_NE(lock, nullptr) << "the install instance gave the lock back";
  if (lock) CloseHandle(lock);
}

// The program's own path comes a second time, after argv[0], and has to be passed over. Of the two
// APP_GRADE words the later wins, so SPRIG gives way to VO. Words that were not given, such as
// USER_DATA_PATH, are handed on empty.
TEST(InstallerStart, TheManagerRelaunchesItselfForTheInstallAndThenStartsTheProgram) {
  StartHome h;
  EXPECT_EQ(h.Run({h.self, "RUN_MODE=RUN_MANAGER", "APP_NAME=Quillvessel", "APP_VERSION=4.0.1",
                   "APP_GRADE=SPRIG", "APP_LANGUAGE=ENGLISH", "APP_PATH=" + h.program, "INSTALL_PATH=" + h.install,
                   "VMEMORY_PERCENT=101", "APP_GRADE=VO"}),
            0);
  // Start 0 is the install instance, start 1 the main program after it.
  ASSERT_EQ(winDriverShellExecuteCount(), 2);
  const std::vector<std::string> relaunch = winDriverShellExecuteCommand(0);
  const std::vector<std::string> expected = {h.self,
                                             "RUN_MODE=RUN_INSTALL",
                                             "APP_NAME=Quillvessel",
                                             "APP_VERSION=4.0.1",
                                             "APP_GRADE=VO",
                                             "APP_LANGUAGE=ENGLISH",
                                             "APP_PATH=" + h.program,
                                             "INSTALL_PATH=" + h.install,
                                             "USER_DATA_PATH=",
                                             "VMEMORY_PATH="};
  EXPECT_EQ(relaunch, expected) << "the install folder is writable: no elevation, and 101 is dropped";
  EXPECT_EQ(winDriverShellExecuteCommand(1), std::vector<std::string>{h.program});
  EXPECT_TRUE(h.Started());
}

// The manager runs as nobody in a forked child, because a process that has given up root cannot
// take it back. The child reports by exit code, as gtest failures recorded there would not reach
// the parent.
TEST(InstallerStart, AnInstallFolderThePersonMayNotChangeAsksForAnAdministrator) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a folder another user may not change";
  const passwd *nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  StartHome h;
  chmod(h.folder.c_str(), 0755);  // the person may read the home, not change the install folder
  const std::string elevator = h.folder + "/pkexec";
  StartHome::Script(elevator, "exit 0");
  StartHome::Script(h.program, "exit 0");  // the person could not note the start here
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: after setuid the process would lack the right to change it.
    if (setgid(gid) != 0 || setuid(uid) != 0) _exit(10);
    winDriverSetElevator(elevator.c_str());
    h.Run({"RUN_MODE=RUN_MANAGER", "APP_NAME=Quillvessel", "APP_PATH=" + h.program, "INSTALL_PATH=" + h.install});
    const std::vector<std::string> relaunch = winDriverShellExecuteCommand(0);
    if (winDriverShellExecuteCount() != 2) _exit(11);
    // With elevation the elevator is the command, and this program with its words becomes the
    // elevator's arguments.
    if (relaunch.size() < 3 || relaunch[0] != elevator || relaunch[1] != h.self || relaunch[2] != "RUN_MODE=RUN_INSTALL")
      _exit(12);
    if (winDriverShellExecuteTarget(1) != h.program) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: not two starts, 12: not through the elevator, "
                                       "13: the program not started after it";
}

// A relaunch that cannot be made must not cost the person the main program, which is still
// started. An empty APP_PATH, on the other hand, leaves the relaunch as the one start.
TEST(InstallerStart, TheManagerStartsOnlyTheProgramWhenItCannotRelaunch) {
  struct Case {
    const char *what;
    std::vector<std::string> extra;
    int relaunched, started;
  };
  const Case cases[] = {
      {"a double quote cannot pass between quotes", {"APP_NAME=Quill\"vessel", "APP_PATH=@program"}, 0, 1},
      {"the mode only: the empty program path starts nothing", {}, 1, 0},
  };
  for (const Case &c : cases) {
    StartHome h;
    std::vector<std::string> args = {"RUN_MODE=RUN_MANAGER"};
    // The cases are built before StartHome has made its folder, so @program is replaced by the
    // real path here.
    for (const std::string &e : c.extra) args.push_back(e == "APP_PATH=@program" ? "APP_PATH=" + h.program : e);
    EXPECT_EQ(h.Run(args), 0);
    ASSERT_EQ(winDriverShellExecuteCount(), c.relaunched + c.started) << c.what;
    if (c.started) {
      // The program's start follows the relaunches, so their number is its index: 0 when the quote
      // stopped the relaunch.
      EXPECT_EQ(winDriverShellExecuteTarget(c.relaunched), h.program) << c.what;
      EXPECT_TRUE(h.Started()) << c.what;
    }
  }
}

// On a screen finer than the dialogs were laid out for, the installer's dialogs get its own font for the
// run, and no other font is left behind.
TEST(InstallerStart, DialogsOnAFineScreenTakeTheInstallersFontWhileItRuns) {
  StartHome h;
  EXPECT_EQ(h.Run({}), 0);
  ASSERT_EQ(h.Boxes().size(), 1u);
  // Learned from a first run, because the handler below is tied to the box by its caption.
  const std::string caption = winDriverMessageBoxes()[0].caption;
  struct Case {
    int dpi;
    bool ownFont;
  } cases[] = {{96, false}, {192, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dpi);
    // Started here, the library keeps the screen it is given when the program starts it again.
    ucwInitializeLibrary();
    // The helper is shared by the whole process, so it is copied here and put back after the run.
    const CHiDpiHelper saved = *ucwGetHiDpiHelper();
    *ucwGetHiDpiHelper() = CHiDpiHelper(c.dpi, c.dpi);
    EXPECT_EQ(ucwIsHDIgnoreUI(), c.ownFont ? 1 : 0);
    HFONT during = nullptr;
    winDriverOnDialog(caption.c_str(), [&](HWND box) {
      // Read while the box is up, as the font is gone again after the run. IDOK is posted, not
      // sent, so this handler returns before the box closes.
      during = ucwQueryHDDialogUIFont();
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(h.Run({}), 0);
    // Takes the handler away, as it refers to a local of this pass.
    winDriverOnDialog(caption.c_str(), nullptr);
    *ucwGetHiDpiHelper() = saved;
    EXPECT_EQ(during != nullptr, c.ownFont);
    EXPECT_EQ(ucwQueryHDDialogUIFont(), nullptr);
  }
}

TEST(InstallerStart, ModesAreMatchedExactly) {
  // A trailing blank, a key in lower case, a value in lower case and a word without an equals sign
  // must all fail to match. Unlike a start without arguments, an unknown mode ends without a box.
  for (const char *mode : {"RUN_MODE=RUN_MANAGER ", "run_mode=RUN_MANAGER", "RUN_MODE=run_manager", "RUN_MODE"}) {
    StartHome h;
    EXPECT_EQ(h.Run({mode, "APP_PATH=" + h.program}), 0);
    EXPECT_EQ(winDriverShellExecuteCount(), 0) << mode;
    EXPECT_TRUE(h.Boxes().empty()) << mode;
  }
}

}  // namespace
