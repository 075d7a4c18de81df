// A long run of random but plausible input from outside, without a window manager and under openbox:
// tool keys, palette clicks and caption drags, strokes and drags over the page, undo and redo, menu
// commands with their dialogs answered, text typed, wheel turns and saves, for a given time and seed.
// Every minute the program must repaint within 5 s; at the end what was left open is ended as a person
// would, the page saved, the program quit and that page opened again. A crash or hang leaves the seed,
// the input log and the program's stderr in the run's folder, so that the run can be replayed.
//
// QV_SOAK_SECONDS (60), QV_SOAK_SEED (1) and QV_SOAK_OUT (soak_<window manager>_<seed> in the working
// folder) steer a run; QV_SOAK_REPLAY names the input log of a run to send again (with its seed);
// scripts/soak runs many.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

int EnvInt(const char *name, int fallback) {
  const char *v = getenv(name);
  return v && *v ? atoi(v) : fallback;
}

// The program's stderr goes to a file of the run while the object lives: the child inherits it.
class StderrTo {
 public:
  explicit StderrTo(const std::string &path) : kept_(dup(2)) {
    fflush(stderr);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
  }
  ~StderrTo() {
    fflush(stderr);
    if (kept_ >= 0) {
      dup2(kept_, 2);
      close(kept_);
    }
  }
  StderrTo(const StderrTo &) = delete;
  StderrTo &operator=(const StderrTo &) = delete;

 private:
  int kept_;
};

// A window of our own over the program for a moment: once it goes, the program must draw what it hid.
class ExposeProbe {
 public:
  explicit ExposeProbe(QvXInput &x) : x_(x) {}
  // True when the program repainted the box within the time.
  bool Repaints(int cx, int cy, int timeoutMs) {
    Display *dpy = x_.display();
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = kProbe;
    const Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), cx - kHalf, cy - kHalf, 2 * kHalf, 2 * kHalf, 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    // Shown over the program's window before it goes, so that its going exposes what lies below.
    QvXWait::Poll([&] { return (x_.Screen().pixel(cx, cy) & 0xFFFFFF) == kProbe; }, 2000);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return QvXWait::Poll([&] {
      const QImage shot = x_.Screen();
      int probe = 0;
      for (int y = cy - kHalf + 2; y < cy + kHalf - 2; y += 4)
        for (int x = cx - kHalf + 2; x < cx + kHalf - 2; x += 4) probe += (shot.pixel(x, y) & 0xFFFFFF) == kProbe;
      return probe == 0;
    }, timeoutMs, false);
  }

 private:
  static constexpr unsigned long kProbe = 0xFF00FF;
  static constexpr int kHalf = 24;
  QvXInput &x_;
};

class Soak : public QvProgramJourney {
 protected:
  // The seed in the shots' names keeps the shots of runs side by side apart.
  Soak() : QvProgramJourney("soak" + std::to_string(EnvInt("QV_SOAK_SEED", 1))) {}

  void SetUp() override {
    QvProgramJourney::SetUp();
    // Under CI a soak that could not start is a failure: a skip would pass as a quiet run.
    if (IsSkipped()) {
      const char *ci = getenv("CI");
      if (ci && *ci) FAIL() << "under CI the soak must run, but its X server or window manager did not start";
      return;
    }
    seconds_ = EnvInt("QV_SOAK_SECONDS", 60);
    seed_ = static_cast<uint32_t>(EnvInt("QV_SOAK_SEED", 1));
    const char *out = getenv("QV_SOAK_OUT");
    out_ = out && *out ? std::string(out)
                       : "soak_" + std::string(QvTestWmName(GetParam())) + "_" + std::to_string(seed_);
    std::filesystem::create_directories(out_);
    // The pages of a run before this one would turn its saves into questions about replacing them.
    std::filesystem::remove_all(out_ + "/pages");
    std::ofstream(out_ + "/seed") << seed_ << " " << seconds_ << " " << QvTestWmName(GetParam()) << "\n";
    if (const char *replay = getenv("QV_SOAK_REPLAY"); replay && *replay) ReadReplay(replay);
    log_.open(out_ + "/input.log");
    start_ = std::chrono::steady_clock::now();
  }

  // A step of a run's input log, with the answers given to the dialogs it brought.
  struct LoggedStep {
    std::string line;
    std::deque<bool> answers;  // Return when true
  };
  // Steps come again from the seed; what hung on the windows shown then (the palette a click chose, how
  // a dialog was answered) comes from the log, so that a replay sends what the run sent.
  void ReadReplay(const std::string &path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no input log at " << path;
    static const std::vector<std::string> kSteps = {"key ",     "stroke ",   "drag ",    "click ", "ctrl+",
                                                    "menu at ", "palette ", "text at ", "wheel "};
    for (std::string line; std::getline(in, line);) {
      if (line.size() < 10) continue;
      const std::string what = line.substr(9);
      if (what.starts_with("dialog ")) {
        if (!replay_.empty()) replay_.back().answers.push_back(what.ends_with(" Return"));
        continue;
      }
      for (const std::string &kind : kSteps)
        if (what.starts_with(kind)) {
          replay_.push_back({what, {}});
          break;
        }
    }
    replaying_ = true;
  }
  // The logged step the step about to be sent replays; none once the log is used up, and none for a
  // palette step that found no palette then (it logged nothing).
  const LoggedStep *Replayed(bool palette) {
    if (!replaying_ || next_ >= replay_.size()) return nullptr;
    if (palette && !replay_[next_].line.starts_with("palette ")) return nullptr;
    return &replay_[next_++];
  }

  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  void Log(const std::string &what) {
    char at[32];
    snprintf(at, sizeof at, "%8.2f ", Elapsed());
    log_ << at << what << "\n";
    if (!expected_.empty() && expected_ != what) log_ << "         (the replayed log had: " << expected_ << ")\n";
    expected_.clear();
    log_.flush();
  }
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <class T>
  const T &Pick(const std::vector<T> &from) {
    return from[static_cast<size_t>(Rand(0, static_cast<int>(from.size()) - 1))];
  }
  std::pair<int, int> OnPaper() {
    return {Rand(paper_.left + 4, paper_.right - 4), Rand(paper_.top + 4, paper_.bottom - 4)};
  }

  // The program's own top-levels other than the frame, of the given window type.
  std::vector<QvXWindow> Windows(const std::string &type) {
    std::vector<QvXWindow> out;
    for (const QvXWindow &t : X().TopLevels()) {
      const Window c = X().Client(t.id);
      if (c == frame_.id) continue;
      for (const std::string &name : X().WindowTypes(c))
        if (name == type) out.push_back(X().Geometry(c));
    }
    return out;
  }

  // A click held as a person holds it: a press on a caption starts the window manager's move, and a
  // release that comes before the move began leaves openbox moving, taking the keys that follow. The
  // press is let go once the program has answered for it, and so has asked for the move.
  void Click(int x, int y) {
    X().Move(x, y);
    QvXInput::Pause(30);
    X().Button(1, true);
    QvXWait(X()).Answers(frame_.id, 2000);
    X().Button(1, false);
  }

  // Dialogs and message boxes answered with Escape or Return at random until none shows; false when one
  // would not go.
  bool AnswerDialogs() {
    for (int round = 0; round < 12; ++round) {
      std::vector<QvXWindow> dialogs = Windows("_NET_WM_WINDOW_TYPE_DIALOG");
      if (dialogs.empty()) return true;
      const QvXWindow d = dialogs.back();
      // The keys go to the dialog once it has the focus: a click on its caption gives it.
      Click(d.x + d.width / 2, d.y + 6);
      QvSettle(X());
      bool ok = false;
      if (!answers_.empty()) {
        ok = answers_.front();
        answers_.pop_front();
      } else {
        ok = Rand(0, 2) == 0;
      }
      Log(std::string("dialog ") + X().Name(d.id) + (ok ? " Return" : " Escape"));
      X().Key(ok ? XK_Return : XK_Escape);
      QvSettle(X(), 3000);
    }
    return Windows("_NET_WM_WINDOW_TYPE_DIALOG").empty();
  }

  void Stroke() {
    std::vector<std::pair<int, int>> points;
    auto [x, y] = OnPaper();
    const int n = Rand(2, 40), step = Rand(3, 30);
    for (int i = 0; i < n; ++i) {
      points.emplace_back(x, y);
      x = std::clamp(x + Rand(-step, step), paper_.left, paper_.right);
      y = std::clamp(y + Rand(-step, step), paper_.top, paper_.bottom);
    }
    const int pause = Rand(3, 30);
    Log("stroke " + std::to_string(n) + " points from " + std::to_string(points[0].first) + "," +
        std::to_string(points[0].second) + " pause " + std::to_string(pause));
    X().Drag(points, pause);
  }

  void Menu() {
    // The titles of the frame's menu bar but File (its Quit and Close would end the run) and Help.
    // Story and View lie between Edit and Selection, Filter between Ruler and Window.
    static const std::vector<int> titles = {QvPageScreen::kEditTitleX, 95, 130, QvPageScreen::kSelectionTitleX,
                                            QvPageScreen::kLayerTitleX, QvPageScreen::kRulerTitleX, 320,
                                            QvPageScreen::kWindowTitleX};
    const int title = Pick(titles), down = Rand(1, 16), right = Rand(0, 3) == 0 ? Rand(1, 6) : 0;
    Log("menu at " + std::to_string(title) + " down " + std::to_string(down) + " sub " + std::to_string(right));
    Click(frame_.x + title, frame_.y + QvPageScreen::kMenuY);
    if (!X().AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU", 2000)) return;
    QvSettle(X());
    for (int i = 0; i < down; ++i) X().Key(XK_Down);
    if (right) {
      X().Key(XK_Right);
      QvSettle(X(), 3000);
      for (int i = 1; i < right; ++i) X().Key(XK_Down);
    }
    X().Key(Rand(0, 5) ? XK_Return : XK_Escape);
    QvSettle(X(), 3000);
    // A menu left open takes the next clicks.
    if (!Windows("_NET_WM_WINDOW_TYPE_POPUP_MENU").empty()) {
      X().Key(XK_Escape);
      X().Key(XK_Escape);
    }
  }

  void Palette(const LoggedStep *replayed) {
    std::vector<QvXWindow> palettes = Windows("_NET_WM_WINDOW_TYPE_UTILITY");
    if (replaying_ && !replayed) return;
    if (palettes.empty() && !replayed) return;
    const QvXWindow p = palettes.empty() ? QvXWindow{0, 0, 0, 20, 20} : Pick(palettes);
    if (p.width < 10 || p.height < 10) return;
    int x = p.x + Rand(2, p.width - 3), y = p.y + Rand(2, p.height - 3);
    bool caption = Rand(0, 4) == 0;
    if (replayed) {
      caption = replayed->line.starts_with("palette caption drag at ");
      sscanf(replayed->line.c_str() + replayed->line.find(" at ") + 4, "%d,%d", &x, &y);
    }
    if (caption) {
      // The caption: a short drag.
      const int cx = replayed ? x : p.x + Rand(4, p.width - 5), cy = replayed ? y : p.y + Rand(2, 10);
      Log("palette caption drag at " + std::to_string(cx) + "," + std::to_string(cy));
      X().Drag({{cx, cy}, {cx + Rand(-30, 30), cy + Rand(-30, 30)}, {cx + Rand(-60, 60), cy + Rand(-40, 40)}}, 30);
    } else {
      Log("palette click at " + std::to_string(x) + "," + std::to_string(y));
      Click(x, y);
    }
    QvSettle(X(), 3000);
    if (!Windows("_NET_WM_WINDOW_TYPE_POPUP_MENU").empty()) X().Key(Rand(0, 1) ? XK_Return : XK_Escape);
  }

  void Text() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ";
    auto [x, y] = OnPaper();
    std::string word;
    for (int i = Rand(1, 10); i > 0; --i) word += kLetters[Rand(0, 26)];
    Log("text at " + std::to_string(x) + "," + std::to_string(y) + " '" + word + "'");
    X().Move(x, y);
    X().Key(XK_t);
    Click(x, y);
    QvSettle(X(), 3000);
    X().Type(word);
    if (Rand(0, 1)) X().Key(XK_Return);
  }

  bool Save(int n) {
    const std::string name = "soak" + std::to_string(n);
    const std::string path = std::filesystem::absolute(out_).string() + "/pages/" + name + "/" + name + ".qpg";
    std::filesystem::create_directories(out_ + "/pages");
    // Save As starts from the File title, which a palette dragged there would cover.
    UncoverFileTitle();
    Log("save " + path);
    if (Screen().SaveAs(path)) {
      saved_ = path;
      return true;
    }
    Log("not saved");
    Screen().Shot("not_saved");
    return false;
  }

  // What a person ends before saving, more of it on each later try: menus and dialogs; an edit running
  // in the Properties palette, during which saving and quitting are refused (Escape in its first field
  // cancels a line filter's edit); the story shown with its page closed, where Save As is greyed (Story,
  // Open Page, with a page chosen first where none is); palettes hidden by Tab, which hide that edit's
  // field.
  void EndOpenWork(int attempt) {
    for (int i = 0; i < 3; ++i) X().Key(XK_Escape);
    AnswerDialogs();
    if (attempt >= 2) {
      Log("tab");
      X().Key(XK_Tab);
      QvSettle(X(), 3000);
    }
    for (const QvXWindow &p : Windows("_NET_WM_WINDOW_TYPE_UTILITY")) {
      if (X().Name(p.id) != "Properties") continue;
      Log("properties field escape");
      // The first field of the focus- and speed-line views lies in the row below their tool buttons; lower
      // down, between two fields, the click gives no field the keys.
      Click(p.x + 124, p.y + 82);
      QvSettle(X(), 3000);
      X().Key(XK_Escape);
      QvSettle(X(), 3000);
      AnswerDialogs();
    }
    if (attempt >= 2) ChoosePagePicture();
    if (attempt >= 1) {
      Log("open page");
      X().Key(XK_o, {XK_Control_L, XK_Shift_L});
      QvSettle(X(), 3000);
      AnswerDialogs();
    }
  }

  // The story shown with no page chosen: a click on the first page picture, a block of paper white (the
  // frame's own ground is a lighter grey) that the palettes do not cover, chooses its page for Story,
  // Open Page.
  void ChoosePagePicture() {
    const QImage shot = X().Screen();
    const std::vector<QvXWindow> palettes = Windows("_NET_WM_WINDOW_TYPE_UTILITY");
    auto white = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) return false;
      for (const QvXWindow &p : palettes)
        if (x >= p.x - 2 && x < p.x + p.width + 2 && y >= p.y - 2 && y < p.y + p.height + 2) return false;
      const QRgb c = shot.pixel(x, y);
      return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
    };
    for (int y = frame_.y + 90; y < frame_.y + frame_.height - 100; y += 6)
      for (int x = frame_.x + 10; x < frame_.x + frame_.width - 60; x += 6) {
        if (!white(x, y)) continue;
        int whites = 0;
        for (int dy = 0; dy <= 60; dy += 6)
          for (int dx = 0; dx <= 40; dx += 4) whites += white(x + dx, y + dy);
        if (whites < 11 * 11 * 9 / 10) continue;
        Log("page picture at " + std::to_string(x + 20) + "," + std::to_string(y + 30));
        Click(x + 20, y + 30);
        QvSettle(X(), 3000);
        return;
      }
  }

  // A step that dragged the frame's caption moved the frame, perhaps partly off the screen: the caption
  // is dragged back, so that the menus, the paper and the quit at the end are where they were; where it
  // stays elsewhere, they go with it.
  void FollowFrame() {
    QvXWindow now = X().Geometry(frame_.id);
    if (now.width <= 0 || (now.x == frame_.x && now.y == frame_.y)) return;
    Log("frame moved to " + std::to_string(now.x) + "," + std::to_string(now.y));
    const int grabX = std::clamp(now.x + now.width / 2, 40, DisplayWidth(X().display(), 0) - 40);
    const int grabY = now.y + 10;
    std::vector<std::pair<int, int>> back;
    for (int i = 0; i <= 8; ++i)
      back.emplace_back(grabX + (frame_.x - now.x) * i / 8, grabY + (frame_.y - now.y) * i / 8);
    X().Drag(back, 20);
    QvSettle(X(), 3000);
    now = X().Geometry(frame_.id);
    if (now.width <= 0 || (now.x == frame_.x && now.y == frame_.y)) return;
    Log("frame stays at " + std::to_string(now.x) + "," + std::to_string(now.y));
    const int dx = now.x - frame_.x, dy = now.y - frame_.y;
    paper_ = QvBox{paper_.left + dx, paper_.top + dy, paper_.right + dx, paper_.bottom + dy};
    frame_ = now;
  }

  // One random step. Its choices come from a stream of its own, seeded from the run's, so that a replay
  // sends the same steps however the dialogs between them went.
  void Step() {
    rng_.seed(steps_());
    static const std::vector<KeySym> toolKeys = {XK_p, XK_b, XK_e, XK_g, XK_m, XK_l, XK_u, XK_h, XK_r, XK_v,
                                                  XK_o, XK_k, XK_i, XK_j, XK_f, XK_c, XK_w, XK_a, XK_n, XK_t};
    const int what = Rand(0, 99);
    const LoggedStep *replayed = Replayed(what >= 75 && what < 85);
    answers_ = replayed ? replayed->answers : std::deque<bool>{};
    expected_ = replayed ? replayed->line : std::string();
    if (what < 14) {
      const KeySym k = Pick(toolKeys);
      Log(std::string("key ") + XKeysymToString(k));
      auto [x, y] = OnPaper();
      X().Move(x, y);
      X().Key(k);
    } else if (what < 40) {
      Stroke();
    } else if (what < 48) {
      auto [x0, y0] = OnPaper();
      auto [x1, y1] = OnPaper();
      Log("drag " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
          std::to_string(y1));
      std::vector<std::pair<int, int>> points;
      for (int i = 0; i <= 12; ++i) points.emplace_back(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
      X().Drag(points, 15);
    } else if (what < 52) {
      auto [x, y] = OnPaper();
      Log("click " + std::to_string(x) + "," + std::to_string(y));
      Click(x, y);
    } else if (what < 60) {
      const bool undo = Rand(0, 2) != 0;
      Log(undo ? "ctrl+z" : "ctrl+y");
      X().Key(undo ? XK_z : XK_y, {XK_Control_L});
    } else if (what < 63) {
      const bool all = Rand(0, 1) != 0;
      Log(all ? "ctrl+a" : "ctrl+d");
      X().Key(all ? XK_a : XK_d, {XK_Control_L});
    } else if (what < 75) {
      Menu();
    } else if (what < 85) {
      Palette(replayed);
    } else if (what < 90) {
      Text();
    } else if (what < 95) {
      auto [x, y] = OnPaper();
      const unsigned button = Rand(0, 1) ? 4 : 5;
      const bool ctrl = Rand(0, 1) != 0;
      Log(std::string("wheel ") + (button == 4 ? "up" : "down") + (ctrl ? " with ctrl" : ""));
      X().Move(x, y);
      if (ctrl) XTestFakeKeyEvent(X().display(), XKeysymToKeycode(X().display(), XK_Control_L), True, CurrentTime);
      X().Button(button, true);
      X().Button(button, false);
      if (ctrl) XTestFakeKeyEvent(X().display(), XKeysymToKeycode(X().display(), XK_Control_L), False, CurrentTime);
      XFlush(X().display());
    } else {
      static const std::vector<KeySym> keys = {XK_Escape, XK_Return, XK_Delete, XK_BackSpace, XK_space, XK_Tab};
      const KeySym k = Pick(keys);
      Log(std::string("key ") + XKeysymToString(k));
      X().Key(k);
    }
    QvXInput::Pause(Rand(10, 50));
    expected_.clear();
  }

  // A palette a step dragged over the File title would take the click that opens the menu: as a person
  // would, its caption is dragged down until the title shows.
  void UncoverFileTitle() {
    const int tx = frame_.x + QvPageScreen::kFileTitleX, ty = frame_.y + QvPageScreen::kMenuY;
    for (int round = 0; round < 6; ++round) {
      bool covered = false;
      for (const QvXWindow &p : Windows("_NET_WM_WINDOW_TYPE_UTILITY")) {
        if (tx < p.x - 2 || tx > p.x + p.width + 2 || ty < p.y - 2 || ty > p.y + p.height + 2) continue;
        covered = true;
        const int cx = p.x + p.width / 2, cy = p.y + 5, down = ty - p.y + 80;
        Log("palette off the File title from " + std::to_string(cx) + "," + std::to_string(cy));
        std::vector<std::pair<int, int>> path;
        for (int i = 0; i <= 8; ++i) path.emplace_back(cx, cy + down * i / 8);
        X().Drag(path, 20);
        QvSettle(X(), 3000);
      }
      if (!covered) return;
    }
  }

  // File, Quit with every question answered No (the page was saved), and the program's end awaited.
  bool Quit(QvProgram &program) {
    static const QvStartupQuestion kNo{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
    UncoverFileTitle();
    Log("quit");
    Screen().Quit(frame_);
    for (int waited = 0; waited < 30000; waited += 50) {
      if (!program.Running()) return program.WaitExit(1) == 0;
      for (const QvXWindow &d : Windows("_NET_WM_WINDOW_TYPE_DIALOG")) {
        Screen().Shot("quit_question");
        QvAnswerStartupQuestion(X(), QvShownQuestion{d.id, &kNo}, 2000);
      }
      QvXInput::Pause(50);
    }
    return program.WaitExit(5) == 0;
  }

  // True, with the failure recorded, when the program is no longer running.
  bool Ended(QvProgram &program, int steps) {
    if (program.Running()) return false;
    const int status = program.WaitExit(1);
    Log("ended with " + std::to_string(status));
    Screen().Shot("crash");
    ADD_FAILURE() << "the program ended with " << status << " after step " << steps << " (seed " << seed_
                  << "); see " << out_;
    return true;
  }

  void Stacks(QvProgram &program) {
    const std::string cmd = "gdb -p " + std::to_string(program.Pid()) + " -batch -ex 'thread apply all bt' > '" +
                            out_ + "/stacks.txt' 2>&1";
    [[maybe_unused]] const int ignored = system(cmd.c_str());
  }

  int seconds_ = 60;
  uint32_t seed_ = 1;
  std::string out_;
  std::ofstream log_;
  std::chrono::steady_clock::time_point start_;
  std::mt19937 steps_;
  std::mt19937 rng_;
  QvXWindow frame_;
  QvBox paper_;
  std::string saved_;
  std::vector<LoggedStep> replay_;
  size_t next_ = 0;
  bool replaying_ = false;
  std::deque<bool> answers_;
  std::string expected_;
};

TEST_P(Soak, RandomInputNeitherCrashesNorHangsTheProgramAndThePageReopens) {
  steps_.seed(seed_);
  int steps = 0;
  {
    StderrTo errors(out_ + "/program.stderr");
    QvProgram program;
    frame_ = StartProgram(program, {}, 40000);
    ASSERT_GT(frame_.width, 0);
    paper_ = FindPaper(frame_);
    ASSERT_GT(paper_.Width(), 0);
    ExposeProbe probe(X());
    double nextCheck = 60, nextSave = seconds_ > 120 ? 100 : 1e9;
    int saves = 0;
    while (Elapsed() < seconds_) {
      Step();
      ++steps;
      if (!AnswerDialogs()) Log("a dialog stayed");
      FollowFrame();
      if (Ended(program, steps)) return;
      if (Elapsed() >= nextCheck) {
        nextCheck += 60;
        Log("alive?");
        Screen().Shot("minute");
        if (!probe.Repaints(frame_.x + frame_.width / 2, frame_.y + QvPageScreen::kMenuY + 40, 5000)) {
          Screen().Shot("hang");
          Stacks(program);
          FAIL() << "no repaint within 5 s after step " << steps << " (seed " << seed_ << "); see " << out_;
        }
      }
      if (Elapsed() >= nextSave) {
        nextSave += 100;
        Save(++saves);
      }
    }
    Log("end after " + std::to_string(steps) + " steps");
    bool saved = false;
    for (int attempt = 0; attempt < 3 && !saved; ++attempt) {
      EndOpenWork(attempt);
      saved = Save(++saves);
      // A crash while ending the open work or saving is a crash, not a page that would not save.
      if (Ended(program, steps)) return;
    }
    ASSERT_TRUE(saved) << "the page was not saved at the end (seed " << seed_ << ")";
    EXPECT_TRUE(Quit(program)) << "the program did not quit (seed " << seed_ << ")";
  }
  std::ofstream(out_ + "/steps") << steps << " steps in " << seconds_ << " s\n";
  printf("soak seed %u: %d steps in %d s, %.1f per minute\n", seed_, steps, seconds_, steps * 60.0 / seconds_);
  EXPECT_FALSE(QvSavedLayers(saved_).empty()) << "the saved page does not open";

  // The page opens again in the program.
  StderrTo errors(out_ + "/program.stderr");
  QvProgram again;
  frame_ = StartProgram(again, {saved_}, 8000);
  ASSERT_GT(frame_.width, 0) << "the program did not start on the saved page";
  const QvBox window{frame_.x + 80, frame_.y + 105, frame_.x + 1150, frame_.y + 715};
  const QImage &shown = Screen().AwaitShot("reopened", [&](const QImage &shot) {
    return QvPaperAround(shot, (window.left + window.right) / 2, (window.top + window.bottom) / 2).Width() > 0 ||
           QvBlack(shot, window) > 0;
  });
  EXPECT_TRUE(Windows("_NET_WM_WINDOW_TYPE_DIALOG").empty()) << "opening the saved page asked or warned";
  (void)shown;
  EXPECT_TRUE(Quit(again));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Soak, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
