// The material installer started from the running program on a virtual X server, without a window
// manager and under openbox: File, Install materials asks, the person answers Yes, the program closes its
// documents and ends, the installer's dialog comes and is closed, and the installer beside it starts the
// program again, which then quits normally.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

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

// The running copies of the program on this display: the one the installer starts is no child of
// the test's.
std::set<pid_t> RunningPrograms() {
  std::set<pid_t> out;
  char want[PATH_MAX];
  if (!realpath(QvProgramPath().c_str(), want)) return out;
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

class InstallerStart : public QvProgramJourney {
 protected:
  InstallerStart() : QvProgramJourney("installerstart"), before_(RunningPrograms()) {}
  // A copy the installer started and the test could not quit is ended here.
  void TearDown() override {
    for (pid_t pid : RunningPrograms())
      if (!before_.count(pid)) kill(pid, SIGKILL);
    QvProgramJourney::TearDown();
  }

 private:
  std::set<pid_t> before_;
};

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
  const QvShownQuestion asked = QvAwaitStartupQuestion(x, 15000);
  ASSERT_TRUE(asked.window) << "no question before the program ends";
  s.Shot("install_question");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{asked.window, &kYes}));
  // The untouched first story closes without a question.
  EXPECT_EQ(program.WaitExit(60), 0) << "the program ends once the installer is started";

  // The installer's dialog (301 x 59 dialog units), Close at its right.
  static const QvStartupQuestion kClose{"Material Installation", "Close", 301, 59, RECT{244, 38, 294, 52}};
  const Window installer = x.AwaitByName(kClose.name, 60000);
  ASSERT_TRUE(installer) << "the installer showed no dialog";
  QvSettle(x);
  s.Shot("installer_dialog");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{installer, &kClose}, 15000)) << "the installer stayed";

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
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, InstallerStart, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace installerstart_test
