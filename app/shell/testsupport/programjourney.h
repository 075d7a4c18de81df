// A person's journey through the program, driven from outside: the test program's own virtual X server,
// the window manager of the test's parameter, an empty home, the program started as a child with its
// start-up questions answered, and its page found on the screen. Include it after every other header:
// it brings in pagescreen.h and with it Xlib.
#pragma once

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "app/shell/testsupport/shellhome.h"
#include "platform/win/testsupport/xserver.h"
#include "app/shell/testsupport/pagescreen.h"

// In a test body of a QvProgramJourney: the program started as `program` on its first page (or on the
// files given), its frame in `frame` and its paper in `paper`; the test ends here when no paper showed.
#define QV_START_ON_PAPER(program, frame, paper, ...) \
  QvProgram program;                                  \
  QvXWindow frame;                                    \
  const QvBox paper = StartOnPaper(program, frame __VA_OPT__(, ) __VA_ARGS__); \
  ASSERT_GT(paper.Width(), 0)
// The same on a story page's files.
#define QV_START_ON_STORY_PAPER(program, frame, paper, files) \
  QvProgram program;                                           \
  QvXWindow frame;                                             \
  const QvBox paper = StartOnStoryPaper(program, frame, files); \
  ASSERT_GT(paper.Width(), 0)

// Page pixels to the screen over the paper found for a page `width` pixels wide.
struct QvPaperMap {
  QvBox paper;
  double scale;
  QvPaperMap(const QvBox &p, int width) : paper(p), scale(double(p.Width() + 1) / width) {}
  std::pair<int, int> operator()(double px, double py) const {
    return {paper.left + static_cast<int>(std::lround(px * scale)), paper.top + static_cast<int>(std::lround(py * scale))};
  }
};

// A click at the middle of the dialog's control, and the program at rest after it.
inline void QvClickControl(QvXInput &x, Window dialog, const QvStartupQuestion &control) {
  const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &control});
  x.Click(at.x, at.y);
  QvSettle(x);
}

class QvProgramJourney : public ::testing::TestWithParam<QvTestWm> {
 protected:
  explicit QvProgramJourney(std::string shotPrefix) : prefix_(std::move(shotPrefix)) {}

  void SetUp() override {
    if (!HaveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
    if (!QvTestWindowManager::Available(GetParam())) QV_SCREEN_UNAVAILABLE() << "no openbox on PATH (scripts/setup installs it)";
    ASSERT_TRUE(wm_.Start(GetParam())) << "the window manager frames no window";
    // The home after the window manager, as a person's first start meets them.
    home_.emplace();
    x_.emplace();
    ASSERT_TRUE(*x_);
    // Each test's shots are its own: the tests of one program may run side by side.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test.resize(std::min(test.size(), test.find('/')));
    screen_.emplace(*x_, prefix_ + "_" + test + "_" + QvTestWmName(GetParam()));
  }

  ShellHome &Home() { return *home_; }
  QvXInput &X() { return *x_; }
  QvPageScreen &Screen() { return *screen_; }
  // A key pressed while the modifier is held around it, as a person's fingers do, each taken in by the
  // program before the next: a program slow to read the key may otherwise find the modifier let go already.
  void KeyHeld(KeySym key, KeySym modifier) {
    Display *d = X().display();
    const KeyCode m = XKeysymToKeycode(d, modifier), k = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, m, True, CurrentTime);
    Screen().Taken();
    XTestFakeKeyEvent(d, k, True, CurrentTime);
    XTestFakeKeyEvent(d, k, False, CurrentTime);
    Screen().Taken();
    XTestFakeKeyEvent(d, m, False, CurrentTime);
    XFlush(d);
  }
  // A pen drag through 25 points from one screen point to another, pausing between them, and the
  // program at rest after it.
  void DragLine(int x0, int y0, int x1, int y1, int pauseMs = 15) {
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 24; ++i) points.emplace_back(x0 + (x1 - x0) * i / 24, y0 + (y1 - y0) * i / 24);
    X().Drag(points, pauseMs);
    Screen().Settle();
  }
  // The key pressed over the point until the tool option palette's title begins with the name: the key
  // passes along its tool family, and the title names the tool it came to. False when it never came.
  bool ChooseTool(Window options, const char *key, const std::string &name, int px, int py) {
    QvXInput &x = X();
    x.Move(px, py);
    for (int presses = 0; presses < 8 && x.Name(options).rfind(name, 0) != 0; ++presses) {
      const std::string before = x.Name(options);
      x.Type(key);
      QvXWait::Poll([&] { return x.Name(options) != before; }, 3000);
    }
    QvSettle(x);
    return x.Name(options).rfind(name, 0) == 0;
  }
  // The tool option palette with the tool of the key chosen over the paper's middle, as ChooseTool
  // chooses it; 0, with the failure recorded, when the palette did not show or the tool never came.
  Window ChooseToolOnPaper(const QvBox &paper, const char *key, const std::string &name) {
    const Window options = X().AwaitByName("options");
    if (!options) {
      ADD_FAILURE() << "no tool option palette";
      return 0;
    }
    if (!ChooseTool(options, key, name, (paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2)) {
      ADD_FAILURE() << "the tool option palette names \"" << X().Name(options) << "\", not \"" << name << "\"";
      return 0;
    }
    return options;
  }

  // The program's next question awaited for up to waitMs, saved as the shot, and answered; false, with
  // the failure recorded, when none came (what says what should have asked) or the answer did not end it.
  bool AnswerQuestion(const QvStartupQuestion &answer, int waitMs, const std::string &shot, const std::string &what) {
    QvXInput &x = X();
    const QvShownQuestion asked = QvAwaitStartupQuestion(x, waitMs);
    if (!asked.window) {
      ADD_FAILURE() << what;
      return false;
    }
    Screen().Shot(shot);
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{asked.window, &answer})) {
      ADD_FAILURE() << "the question stayed: " << shot;
      return false;
    }
    return true;
  }

  // Starts the program (on the files given), answers its questions and answers its frame's place; a
  // zero width, with the failure recorded, when it never showed a frame.
  QvXWindow StartProgram(QvProgram &program, const std::vector<std::string> &args, int firstWaitMs) {
    if (!program.Start(args)) {
      ADD_FAILURE() << "the program did not start: " << QvProgramPath();
      return {};
    }
    Screen().AnswerQuestions(firstWaitMs, &program);
    const Window frame = QvAwaitProgramFrame(X());
    if (!frame) {
      ADD_FAILURE() << "no frame after the questions";
      return {};
    }
    return X().Geometry(frame);
  }

  // The program started on its first page (or on the files given): the frame in frame and the paper in
  // it; an empty box, with the failure recorded, when either did not show.
  QvBox StartOnPaper(QvProgram &program, QvXWindow &frame, const std::vector<std::string> &files = {}) {
    frame = StartProgram(program, files, 40000);
    return frame.width > 0 ? FindPaper(frame) : QvBox{};
  }
  // The same on a story page, whose panels leave no white run as wide as its paper.
  QvBox StartOnStoryPaper(QvProgram &program, QvXWindow &frame, const std::vector<std::string> &files) {
    frame = StartProgram(program, files, 40000);
    return frame.width > 0 ? FindStoryPaper(frame) : QvBox{};
  }

  // File, Quit with the story not kept, and the program's end; failures recorded at the caller's line.
  void QuitProgram(QvProgram &program, const QvXWindow &frame,
                   const std::source_location &caller = std::source_location::current()) {
    Screen().QuitProgram(program, frame, QvPageScreen::AtQuit::kDeclineStory, "the program", caller);
  }

  // Layer, New (the menu's first item) with the bit count chosen in the new-layer dialog and OK; false,
  // with the failure recorded, when the dialog did not come or stayed.
  bool NewRasterLayer(const QvXWindow &frame, int depth) {
    // The dialog (240 x 160 dialog units): its bit-count box (in the pane at 7, 20) and its OK button.
    static const QvStartupQuestion field{"New Layer", "", 240, 160, RECT{145, 52, 221, 64}};
    static const QvStartupQuestion ok{"New Layer", "OK", 240, 160, RECT{130, 140, 180, 154}};
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kLayerTitleX, "layer_menu");
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(field.name);
    if (!dialog) {
      ADD_FAILURE() << "no new-layer dialog";
      return false;
    }
    // The box opens its list on a click; Home, Down to the depth (1, 2, 8, 32 in order) and Return.
    QvClickControl(x, dialog, field);
    x.Key(XK_Home);
    const int index = depth == 1 ? 0 : depth == 2 ? 1 : depth == 8 ? 2 : 3;
    for (int k = 0; k < index; ++k) x.Key(XK_Down);
    x.Key(XK_Return);
    QvSettle(x);
    Screen().Shot("depth_" + std::to_string(depth));
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &ok})) {
      ADD_FAILURE() << "the new-layer dialog stayed";
      return false;
    }
    return true;
  }

  // Clicks into the dialog's edit, clears it (as many characters as erased) and types.
  void TypeInto(Window dialog, const QvStartupQuestion &edit, const char *text, int erased = 8) {
    QvXInput &x = X();
    QvClickControl(x, dialog, edit);
    x.Key(XK_End);
    for (int k = 0; k < erased; ++k) x.Key(XK_BackSpace);
    x.Type(text);
    QvSettle(x);
  }

  // File, Import, Import Image (the tenth row of the File menu, its submenu's first row; row 2 is the
  // Photoshop import), the file's path typed into the open dialog's name box. False, with the failure
  // recorded, when the dialog did not come or stayed.
  bool ImportImage(const QvXWindow &frame, const std::string &path, int row = 1) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, "file_menu");
    for (int i = 0; i < 10; ++i) x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    for (int i = 0; i < row; ++i) x.Key(XK_Down);
    Screen().Shot("import_menu");
    x.Key(XK_Return);
    // Named "Open" exactly: a window manager's own windows may hold the word.
    Window dialog = 0;
    for (int waited = 0; waited < 10000 && !dialog; waited += 50) {
      for (const QvXInput::Top &t : x.TopClients(true))
        if (t.name == "Open") dialog = t.client;
      if (!dialog) QvXInput::Pause(50);
    }
    if (!dialog) {
      ADD_FAILURE() << "no open dialog";
      return false;
    }
    QvSettle(x);
    // The name box is the next control; a key typed at once after the move can be lost.
    x.Key(XK_Tab);
    QvSettle(x);
    x.Type(path);
    Screen().Shot("path_typed");
    x.Key(XK_Return);
    QvXWait::Poll([&] { return x.StackIndex(dialog) < 0; }, 10000);
    if (x.StackIndex(dialog) >= 0) {
      Screen().Shot("open_dialog_stayed");
      ADD_FAILURE() << "the open dialog stayed";
      return false;
    }
    return true;
  }
  // The white paper in the middle of the frame's document area; an empty box, with the failure
  // recorded, when no page lies there.
  QvBox FindPaper(const QvXWindow &frame) {
    Screen().Shot("frame");
    QvBox paper = QvPaperAround(Screen().Last(), frame.x + frame.width / 2, frame.y + frame.height / 2);
    // Handles or a balloon over the page's middle cut the runs short there: a point lower down may see
    // the whole paper.
    for (int eighths : {5, 6}) {
      const QvBox lower = QvPaperAround(Screen().Last(), frame.x + frame.width / 2, frame.y + frame.height * eighths / 8);
      if (lower.Width() * lower.Height() > paper.Width() * paper.Height()) paper = lower;
    }
    if (paper.Width() <= 100 || paper.Height() <= 100) {
      ADD_FAILURE() << "no page in the middle of the frame";
      return {};
    }
    return paper;
  }
  // The paper of a story page, whose panels leave no white run as wide as the paper, only a panel's inside:
  // its sides where the view's desk starts, on a row through the panels rather than through the shaded gaps
  // between them; an empty box, with the failure recorded, when none shows.
  QvBox FindStoryPaper(const QvXWindow &frame) {
    const QImage &shot = Screen().Shot("frame");
    QvBox paper;
    for (int eighths : {4, 3, 5, 6}) {
      const QvBox found = QvPaperOfPanels(shot, frame.x + frame.width / 2, frame.y + frame.height * eighths / 8);
      if (found.Width() * found.Height() > paper.Width() * paper.Height()) paper = found;
    }
    if (paper.Width() <= 100 || paper.Height() <= 100) {
      ADD_FAILURE() << "no story page in the middle of the frame";
      return {};
    }
    return paper;
  }

 private:
  static bool HaveServer() {
    static QvTestXServer server;
    static const bool started = server.Start("1600x1000x24");
    return started;
  }

  const std::string prefix_;
  QvTestWindowManager wm_;
  std::optional<ShellHome> home_;
  std::optional<QvXInput> x_;
  std::optional<QvPageScreen> screen_;
};

inline std::string QvJourneyName(const ::testing::TestParamInfo<QvTestWm> &info) { return QvTestWmName(info.param); }

// The open dialog: the standard part (260 x 176 dialog units) over the preview pane (170 high); its
// file-name field and its file list.
inline const QvStartupQuestion kQvOpenName{"Open", "", 260, 346, RECT{60, 128, 200, 140}};
inline const QvStartupQuestion kQvOpenList{"Open", "", 260, 346, RECT{7, 22, 253, 30}};

// File, Open by Ctrl+O, and what is typed into the dialog's name field with Return once the dialog has
// grown by its preview pane: the dialog's client window (a window manager's frame holds the name as
// well), or 0 when none came.
inline Window QvOpenTyped(QvXInput &x, const std::string &typed) {
  x.Key(XK_o, {XK_Control_L});
  Window open = 0;
  QvXWait::Poll([&] {
    for (const QvXInput::Top &t : x.TopClients(true))
      if (t.name == "Open") open = t.client;
    return open != 0;
  }, 10000);
  if (!open) return 0;
  QvXWait::Poll([&] { return x.Geometry(open).height > x.Geometry(open).width; }, 5000);
  QvSettle(x);
  QvClickControl(x, open, kQvOpenName);
  x.Type(typed);
  x.Key(XK_Return);
  QvSettle(x);
  return open;
}
