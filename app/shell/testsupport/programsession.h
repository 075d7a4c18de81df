// The program as a person starts it: QV_Sprig as a child process on the test's X server, in the home
// the test made (ShellHome), its frame and start-up questions found on the server, each question
// answered by a click at the centre of its button. Include it after every other header: it brings in
// xsession.h and with it Xlib.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/testsupport/testprocess.h"
#include "platform/win/testsupport/xwait.h"

// The program beside the test programs: build/app/QV_Sprig from build/tests/.
inline std::string QvProgramPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string dir(self);
  dir.resize(dir.rfind('/'));
  return dir + "/../app/QV_Sprig";
}

// The running program for the object's life: a test that stops early leaves no program behind, nor
// anything the program started.
class QvProgram {
 public:
  QvProgram() = default;
  QvProgram(const QvProgram &) = delete;
  QvProgram &operator=(const QvProgram &) = delete;
  ~QvProgram() { Kill(); }

  // Starts the program with the arguments in the environment as it stands (the test's home and display).
  // QV_START_COMMAND names another way to start it, such as scripts/run, which ends by running it.
  bool Start(const std::vector<std::string> &args = {}) {
    const char *command = getenv("QV_START_COMMAND");
    const std::string program = command && *command ? std::string(command) : QvProgramPath();
    if (access(program.c_str(), X_OK) != 0) return false;
    QvChildOptions options;
    options.keepOutput = true;
    // The program ends for the material installer it starts, which starts it again.
    options.groupOutlivesLeader = true;
    if (!child_.Start(program, args, options)) return false;
    exit_ = -1;
    return true;
  }
  pid_t Pid() const { return child_.Pid(); }
  bool Running() {
    if (child_.Running()) return true;
    if (child_.ExitCode() >= 0) exit_ = child_.ExitCode();
    return false;
  }
  // The exit status; -1, with the program ended, when it still ran after the time.
  int WaitExit(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (!Running()) return exit_;
      QvXInput::Pause(50);
    }
    // A program that hangs in a run leaves the stacks of its threads when QV_HANG_STACKS names a file.
    if (const char *stacks = getenv("QV_HANG_STACKS")) {
      const std::string cmd = "gdb -p " + std::to_string(Pid()) + " -batch -ex 'thread apply all bt' > '" + stacks +
                              "." + std::to_string(Pid()) + "' 2>&1";
      [[maybe_unused]] const int ignored = system(cmd.c_str());
    }
    Kill();
    return -1;
  }
  // Waiting in a message loop: see QvProcessIdle.
  bool Idle(int forMs = 300) { return Running() && QvProcessIdle(Pid(), forMs); }
  void Kill() { child_.Kill(); }

 private:
  QvChildProcess child_;
  int exit_ = -1;
};

// The program's name: its frame's caption and the title of its message boxes.
inline const char *QvProgramName() { return "Quillvessel Sprig"; }

// A message box of the program's name, a transient of one of its windows; 0 when none came in the time.
inline Window QvAwaitProgramMessageBox(const QvXInput &x, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    for (const QvXInput::Top &t : x.TopClients(true))
      if (t.name == QvProgramName() && x.TransientFor(t.client)) return t.client;
    QvXInput::Pause(50);
  }
  return 0;
}

// The main frame: the largest shown window of the program's name that is nobody's transient.
inline Window QvProgramFrame(const QvXInput &x) {
  Window best = 0;
  long bestArea = 0;
  for (const QvXInput::Top &t : x.TopClients(true)) {
    if (t.name != QvProgramName() || x.TransientFor(t.client)) continue;
    const QvXWindow g = x.Geometry(t.client);
    if (static_cast<long>(g.width) * g.height > bestArea) {
      bestArea = static_cast<long>(g.width) * g.height;
      best = t.client;
    }
  }
  return best;
}

inline Window QvAwaitProgramFrame(const QvXInput &x, int timeoutMs = 20000) {
  for (int waited = 0, end = QvWaitMs(timeoutMs); waited <= end; waited += 50) {
    if (Window w = QvProgramFrame(x)) return w;
    QvXInput::Pause(50);
  }
  return 0;
}

// The program has taken in what was sent and drawn what came of it (QvXWait::Calm); before its frame
// shows, the screen holding still. In place of a pause after input.
inline void QvSettle(QvXInput &x, int timeoutMs = 5000) {
  QvXWait wait(x);
  const Window frame = QvProgramFrame(x);
  if (!frame || !wait.Calm(frame, timeoutMs)) x.SettledScreen();
}

// A question the program may ask at its start, and the button a test answers it with.
struct QvStartupQuestion {
  const char *name;    // the window's name
  const char *answer;  // the button's text
  // A dialog from a template: its client size and the button's rectangle in dialog units. A message
  // box (width 0): the button is the index-th of count in the row the box lays out.
  int width, height;
  RECT button;
  int index = 0, count = 0;
};

// What a first start may ask: the first-start choice, the material installer offer, the system's
// shortfall, and message boxes of the program's name (the pen pressure question, the question about the
// information service), each answered No.
inline const std::vector<QvStartupQuestion> &QvStartupQuestions() {
  static const std::vector<QvStartupQuestion> q = {
      {"Welcome", "OK", 220, 96, RECT{163, 74, 213, 88}},
      {"Material packs", "Later", 230, 84, RECT{173, 62, 223, 76}},
      {"System requirements", "OK", 230, 100, RECT{173, 78, 223, 92}},
      {"Quillvessel Sprig", "No", 0, 0, RECT{}, 1, 2},
  };
  return q;
}

// A question shown on the server: its window and which one it is.
struct QvShownQuestion {
  Window window = 0;
  const QvStartupQuestion *question = nullptr;
};

// Which question the window of the name is, if any.
inline const QvStartupQuestion *QvStartupQuestionOf(const QvXInput &x, Window c, const std::string &name) {
  for (const QvStartupQuestion &q : QvStartupQuestions()) {
    if (name != q.name) continue;
    // The frame bears the program's name too; a box is transient for its owner.
    if (!q.width && !x.TransientFor(c)) continue;
    return &q;
  }
  return nullptr;
}

inline QvShownQuestion QvFindStartupQuestion(const QvXInput &x) {
  for (const QvXInput::Top &t : x.TopClients(true))
    if (const QvStartupQuestion *q = QvStartupQuestionOf(x, t.client, t.name)) return {t.client, q};
  return {};
}

// A question made but not shown yet: a window manager maps what the program asked to show in its own time.
inline bool QvStartupQuestionMade(const QvXInput &x) {
  std::vector<Window> windows;
  for (Window top : x.Children(DefaultRootWindow(x.display()))) {
    windows.push_back(top);
    // A frame of the window manager holds the client one level down.
    for (Window inner : x.Children(top)) windows.push_back(inner);
  }
  const std::vector<std::string> names = x.Names(windows);
  for (size_t i = 0; i < windows.size(); ++i)
    if (QvStartupQuestionOf(x, windows[i], names[i])) return true;
  return false;
}

inline QvShownQuestion QvAwaitStartupQuestion(const QvXInput &x, int timeoutMs) {
  for (int waited = 0, end = QvWaitMs(timeoutMs); waited <= end; waited += 50) {
    if (QvShownQuestion s = QvFindStartupQuestion(x); s.window) return s;
    QvXInput::Pause(50);
  }
  return {};
}

// The screen point of the question's answer: its client area is the window less the frame the layer
// draws for a dialog's style, and dialog units scale with the client.
inline POINT QvQuestionButtonCentre(const QvXInput &x, const QvShownQuestion &s) {
  const QvXWindow g = x.Geometry(s.window);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, 0);
  const int left = g.x - frame.left, top = g.y - frame.top;
  const int width = g.width - (frame.right - frame.left), height = g.height - (frame.bottom - frame.top);
  const QvStartupQuestion &q = *s.question;
  if (q.width) {
    return POINT{left + (q.button.left + q.button.right) * width / (2 * q.width),
                 top + (q.button.top + q.button.bottom) * height / (2 * q.height)};
  }
  // The message box's row: buttons 75 by 23, 6 apart, centred, 12 above the bottom.
  const int row = q.count * (75 + 6) - 6;
  return POINT{left + (width - row) / 2 + q.index * (75 + 6) + 75 / 2, top + height - 12 - 23 / 2};
}

// Clicks the question's answer and waits until its window has gone; false when it stayed.
inline bool QvAnswerStartupQuestion(QvXInput &x, const QvShownQuestion &s, int timeoutMs = 5000) {
  const POINT p = QvQuestionButtonCentre(x, s);
  x.Click(p.x, p.y);
  for (int waited = 0, end = QvWaitMs(timeoutMs); waited <= end; waited += 50) {
    if (x.StackIndex(s.window) < 0) return true;
    QvXInput::Pause(50);
  }
  return false;
}

// Answers the questions of a start one after another until none comes for quietMs (the first may take
// firstMs), calling seen on each before its answer; the names of the answered ones, in order. Stops
// at a question whose answer did not take. Given the program, it stops as soon as the program waits
// with its frame shown and no question, since every question of a start comes before its message loop;
// it then waits as long as a loaded machine may take to come to the next question, since that costs
// nothing where none comes. Its time ending is an answer too, so it keeps it under a longer wait scale.
inline std::vector<std::string> QvAnswerStartupQuestions(QvXInput &x,
                                                         const std::function<void(const QvShownQuestion &)> &seen = {},
                                                         int firstMs = 40000, int quietMs = 8000,
                                                         QvProgram *program = nullptr) {
  std::vector<std::string> answered;
  QvXWait wait(x);
  for (int asked = 0; asked < 16; ++asked) {
    QvShownQuestion q;
    const bool came = QvXWait::Poll([&] {
      if ((q = QvFindStartupQuestion(x)).window) return true;
      if (!program) return false;
      const Window frame = QvProgramFrame(x);
      // Asleep and answering: in its loop, with nothing left to take in; and no question on its way.
      return frame && program->Idle() && wait.Answers(frame, 2000) && !QvStartupQuestionMade(x) &&
             !(q = QvFindStartupQuestion(x)).window;
    }, answered.empty() ? firstMs : program ? std::max(quietMs, 40000) : quietMs, false);
    if (!came || !q.window) break;
    if (seen) seen(q);
    if (!QvAnswerStartupQuestion(x, q)) break;
    answered.push_back(q.question->name);
  }
  return answered;
}
