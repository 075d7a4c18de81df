// Waits of a screen test on what its X server shows: a window mapped, pixels shown, the program
// answering, a file written. Each polls its condition; when the time runs out it records a failure at
// the caller's line, with the screen saved below the build folder, and answers as if nothing came. A
// test waits for these instead of for time, so that it is as quick as the machine and never too early.
// Include it after every other header: it brings in xsession.h and with it Xlib.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <source_location>
#include <sstream>
#include <string>

#include "platform/win/testsupport/xsession.h"

// The state letter and the processor ticks (user and system) of a /proc stat line; false when unread.
inline bool QvReadStat(const std::string &file, char &state, long &ticks) {
  std::ifstream stat(file);
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name in parentheses may hold spaces; the fields after it are plain.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 3) state = field[0];
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return true;
}

// Every thread of the process asleep, none runnable or in the disk's wait, and its first thread not
// sleeping for time (Sleep): a program holding its splash before it goes on with its start is not waiting.
inline bool QvAllThreadsWait(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::error_code error;
  bool any = false;
  for (const auto &task : std::filesystem::directory_iterator(dir + "/task", error)) {
    char state = 0;
    long ticks = 0;
    if (!QvReadStat(task.path().string() + "/stat", state, ticks)) continue;
    if (state != 'S') return false;
    any = true;
  }
  std::ifstream wchan(dir + "/wchan");
  std::string where;
  if (std::getline(wchan, where) && where.find("nanosleep") != std::string::npos) return false;
  return any;
}

// The process waits for input for forMs: all its threads asleep (QvAllThreadsWait), none of them on the
// processor meanwhile, and the test's X server not busy at any look. A process kept from the processor by
// a loaded machine is runnable, not asleep; one waiting on a server kept from it sees the server runnable.
inline bool QvProcessIdle(pid_t pid, int forMs) {
  const pid_t server = QvTestXServer::Running();
  long used = -1;
  for (int waited = 0;; waited += 25) {
    char state = 0;
    long ticks = 0;
    if (!QvReadStat("/proc/" + std::to_string(pid) + "/stat", state, ticks)) return false;
    if ((used >= 0 && ticks != used) || !QvAllThreadsWait(pid)) return false;
    if (server > 0) {
      char serverState = 0;
      long serverTicks = 0;
      if (QvReadStat("/proc/" + std::to_string(server) + "/stat", serverState, serverTicks) && serverState != 'S')
        return false;
    }
    used = ticks;
    if (waited >= forMs) return true;
    QvXInput::Pause(25);
  }
}

class QvXWait {
 public:
  explicit QvXWait(QvXInput &x) : x_(x) {}
  QvXWait(const QvXWait &) = delete;
  QvXWait &operator=(const QvXWait &) = delete;
  ~QvXWait() {
    if (ping_) XCloseDisplay(ping_);
  }

  // The first mapped top-level client that match accepts, or 0.
  Window ForWindow(const std::function<bool(Window)> &match, const std::string &what, int timeoutMs = 10000,
                   const std::source_location &at = std::source_location::current()) {
    Window found = 0;
    Until([&] {
      for (const QvXInput::Top &t : x_.TopClients())
        if (match(t.client)) return (found = t.client) != 0;
      return false;
    }, "a window: " + what, timeoutMs, at);
    return found;
  }
  Window ForWindowNamed(const std::string &text, int timeoutMs = 10000,
                        const std::source_location &at = std::source_location::current()) {
    return ForWindow([&](Window c) { return x_.Name(c).find(text) != std::string::npos; }, "named \"" + text + "\"",
                     timeoutMs, at);
  }
  // Until the window's part of the screen passes the test; false after the time.
  bool ForPixels(Window w, const std::function<bool(const QImage &)> &test, const std::string &what,
                 int timeoutMs = 10000, const std::source_location &at = std::source_location::current()) {
    return Until([&] {
      const QvXWindow g = x_.Geometry(w);
      if (g.width <= 0 || g.height <= 0) return false;
      const QImage shown = x_.Screen(g);
      return !shown.isNull() && test(shown);
    }, "pixels: " + what, timeoutMs, at);
  }
  // The program that owns the window has taken in everything sent before: it answers a ping, which it can
  // only do once its interface thread has come round to it.
  bool ForAnswer(Window client, int timeoutMs = 10000,
                 const std::source_location &at = std::source_location::current()) {
    return Answers(client, timeoutMs) || Failed("an answer from the window's program", timeoutMs, at);
  }
  // The same without a failure, for a test that only asks.
  bool Answers(Window client, int timeoutMs) {
    XSync(x_.display(), False);
    if (!ping_) OpenPingConnection();
    if (!ping_) return false;
    const Atom protocols = XInternAtom(ping_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(ping_, "_NET_WM_PING", False);
    const long token = ++pings_;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = token;
    e.xclient.data.l[2] = static_cast<long>(client);
    XSendEvent(ping_, client, False, NoEventMask, &e);
    XFlush(ping_);
    return Poll([&] {
      while (XPending(ping_)) {
        XEvent got;
        XNextEvent(ping_, &got);
        if (got.type == ClientMessage && got.xclient.message_type == protocols &&
            static_cast<Atom>(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == token)
          return true;
      }
      return false;
    }, timeoutMs);
  }
  // The window's program has taken in what was sent and drawn what came of it: its process asleep and
  // the screen holding still. What a program does on a timer of its own is not waited for.
  bool ForCalm(Window client, int timeoutMs = 10000,
               const std::source_location &at = std::source_location::current()) {
    return Calm(client, timeoutMs) || Failed("the window's program to come to rest", timeoutMs, at);
  }
  bool Calm(Window client, int timeoutMs) {
    XSync(x_.display(), False);
    const pid_t pid = WindowPid(client);
    if (pid <= 0) return false;
    QImage last;
    return Poll([&] {
      if (!QvProcessIdle(pid, 100)) {
        last = QImage();
        return false;
      }
      QImage now = x_.Screen();
      const bool still = !last.isNull() && now == last;
      last = std::move(now);
      return still;
    }, timeoutMs, false);
  }
  // Characters beyond ASCII typed as keys (QvXInput::TypeUnicode), each map and key answered by the
  // program that owns the window before the next: a key that changes nothing visible is waited for too.
  bool TypeUnicode(Window client, const std::u32string &text,
                   const std::source_location &at = std::source_location::current()) {
    bool answered = true;
    const bool typed = x_.TypeUnicode(text, [&] { answered = ForAnswer(client, 10000, at) && answered; });
    return typed && answered;
  }
  // The window no longer shown: closed, or unmapped.
  bool ForGone(Window client, const std::string &what, int timeoutMs = 10000,
               const std::source_location &at = std::source_location::current()) {
    return Until([&] { return x_.StackIndex(client) < 0; }, "the window to go: " + what, timeoutMs, at);
  }
  bool ForFile(const std::string &path, int timeoutMs = 10000,
               const std::source_location &at = std::source_location::current()) {
    return Until([&] { return access(path.c_str(), F_OK) == 0; }, "the file " + path, timeoutMs, at);
  }

  // Polls done until it holds; at the time, the failure and the screen. The shared loop of the waits.
  bool Until(const std::function<bool()> &done, const std::string &what, int timeoutMs,
             const std::source_location &at = std::source_location::current()) {
    return Poll(done, timeoutMs) || Failed(what, timeoutMs, at);
  }
  // False when the time ran out first. A wait whose running out is an answer too (a program that does
  // not come to rest) keeps its time where condition waits last longer.
  static bool Poll(const std::function<bool()> &done, int timeoutMs, bool scaled = true) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled ? QvWaitMs(timeoutMs) : timeoutMs);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      QvXInput::Pause(kPollMs);
    }
  }

  static constexpr int kPollMs = 20;

 private:
  // The answer to a ping is sent to the root, for the root's own structure events (as Qt sends it) or for
  // those of its children, so a connection that only watches them sees it too; one that took the root's
  // redirection in place of a window manager would keep every window the program maps meanwhile from
  // showing.
  void OpenPingConnection() {
    ping_ = XOpenDisplay(DisplayString(x_.display()));
    if (!ping_) return;
    XSelectInput(ping_, DefaultRootWindow(ping_), StructureNotifyMask | SubstructureNotifyMask);
    XSync(ping_, False);
  }
  pid_t WindowPid(Window client) const {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(x_.display(), client, XInternAtom(x_.display(), "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
      if (count == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
      XFree(data);
    }
    return pid;
  }
  bool Failed(const std::string &what, int timeoutMs, const std::source_location &at) {
    const std::string shot = SaveScreen();
    ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
        << "waited " << timeoutMs << " ms for " << what << " in vain; the screen: " << shot;
    return false;
  }
  std::string SaveScreen() {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside_a_test";
    for (char &c : name)
      if (c == '/') c = '_';
    if (!x_) return "(no connection to the X server)";
    const std::string path = QvTestOutputDir() + "/" + name + "_timeout_" + std::to_string(++shots_) + ".png";
    return QvSaveShot(x_.Screen(), path) ? path : path + " (not saved)";
  }

  QvXInput &x_;
  Display *ping_ = nullptr;
  long pings_ = 0;
  int shots_ = 0;
};
