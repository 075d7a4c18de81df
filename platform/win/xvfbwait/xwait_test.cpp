// The waits of the screen tests against a plain X client on the test's own server: what comes late is
// found as soon as it comes, and what never comes fails at its time with the screen saved.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "platform/win/testsupport/xwait.h"

namespace {

bool haveServer() {
  static QvTestXServer server;
  static const bool started = [] {
    XInitThreads();
    return server.Start("640x480x24");
  }();
  return started;
}

// A window of another client, on its own connection and thread: mapped after mapMs, filled with the
// colour after fillMs, answering pings as a toolkit does when it answers.
class LateWindow {
 public:
  LateWindow(const char *name, int mapMs, unsigned long colour, int fillMs, bool answers)
      : thread_([=, this] { Run(name, mapMs, colour, fillMs, answers); }) {}
  ~LateWindow() {
    stop_ = true;
    thread_.join();
  }
  Window id() const { return id_; }
  // Until the window exists (it is made at once, mapped later).
  void AwaitMade() const {
    while (!id_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  void Run(const char *name, int mapMs, unsigned long colour, int fillMs, bool answers) {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return;
    const Window root = DefaultRootWindow(d);
    const Window w = XCreateSimpleWindow(d, root, 100, 80, 200, 120, 0, 0, 0x808080);
    XStoreName(d, w, name);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    XSync(d, False);
    id_ = w;
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    bool mapped = false, filled = false;
    while (!stop_) {
      if (!mapped && since() >= mapMs) {
        XMapWindow(d, w);
        mapped = true;
      }
      if (mapped && !filled && since() >= fillMs) {
        XSetWindowBackground(d, w, colour);
        XClearWindow(d, w);
        filled = true;
      }
      XFlush(d);
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (answers && e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == ping) {
          e.xclient.window = root;
          // As Qt answers: for the root's own structure events and its window manager.
          XSendEvent(d, root, False, StructureNotifyMask | SubstructureRedirectMask, &e);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
  }

  std::atomic<Window> id_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool allRed(const QImage &shown) {
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != qRgb(255, 0, 0)) return false;
  return true;
}

long msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The failures the call records, kept from the test's own result.
template <typename Call>
void catchFailures(::testing::TestPartResultArray &failures, Call call) {
  ::testing::ScopedFakeTestPartResultReporter catcher(
      ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
  call();
}

TEST(ScreenWaits, AWindowMappedAndFilledLateIsFoundWhenItComes) {
  if (!haveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvXInput x;
  ASSERT_TRUE(x);
  QvXWait wait(x);
  const auto start = std::chrono::steady_clock::now();
  LateWindow late("late window", 400, 0xFF0000, 700, true);
  EXPECT_EQ(x.FindByName("late window"), 0u);
  const Window found = wait.ForWindowNamed("late window", 5000);
  EXPECT_GE(msSince(start), 400);
  late.AwaitMade();
  EXPECT_EQ(found, late.id());
  EXPECT_TRUE(wait.ForPixels(found, allRed, "red", 5000));
  EXPECT_GE(msSince(start), 700);
  EXPECT_TRUE(wait.ForAnswer(found, 5000));
  // Found within a few polls of coming, not at the end of the time.
  EXPECT_LT(msSince(start), 3000);
  // Asking for an answer takes no window manager's part: what is mapped afterwards still shows.
  LateWindow after("mapped after the answer", 0, 0xFF0000, 0, true);
  EXPECT_NE(wait.ForWindowNamed("mapped after the answer", 3000), 0u);
}

TEST(ScreenWaits, WhatNeverComesFailsAtItsTimeWithTheScreenSaved) {
  if (!haveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvXInput x;
  ASSERT_TRUE(x);
  QvXWait wait(x);
  LateWindow grey("grey window", 0, 0x808080, 0, false);
  ASSERT_NE(wait.ForWindowNamed("grey window", 5000), 0u);
  const Window w = x.FindByName("grey window");
  const std::string file = QvTestOutputDir() + "/never-written";
  std::filesystem::remove(file);
  const struct {
    std::string what;
    std::function<bool()> wait;
  } cases[] = {
      {"pixels: red", [&] { return wait.ForPixels(w, allRed, "red", 500); }},
      {"a window: named \"no such window\"", [&] { return wait.ForWindowNamed("no such window", 500) != 0; }},
      {"an answer to a ping", [&] { return wait.ForAnswer(w, 500); }},
      {"the file " + file, [&] { return wait.ForFile(file, 500); }},
      {"the window to go: grey", [&] { return wait.ForGone(w, "grey", 500); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    bool came = true;
    ::testing::TestPartResultArray failures;
    catchFailures(failures, [&] { came = c.wait(); });
    const long took = msSince(start);
    EXPECT_FALSE(came);
    EXPECT_GE(took, 500);
    EXPECT_LT(took, 2500);
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
    const size_t at = message.find("the screen: ");
    ASSERT_NE(at, std::string::npos) << message;
    // The path ends the line; the trace follows it.
    const std::string path = message.substr(at + 12, message.find('\n', at) - at - 12);
    const QImage shot(QString::fromStdString(path));
    EXPECT_EQ(shot.size(), QSize(640, 480)) << message;
  }
}

TEST(ScreenWaits, AWindowThatGoesIsSeenGoneAndOneThatStaysIsNot) {
  if (!haveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvXInput x;
  ASSERT_TRUE(x);
  QvXWait wait(x);
  auto going = std::make_unique<LateWindow>("going window", 0, 0x808080, 0, false);
  const Window w = wait.ForWindowNamed("going window", 5000);
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(QvXWait::Poll([&] { return x.StackIndex(w) < 0; }, 200)) << "a shown window counted as gone";
  std::thread closer([&] { going.reset(); });
  EXPECT_TRUE(wait.ForGone(w, "going window", 5000));
  closer.join();
}

TEST(ScreenWaits, AFileWrittenLateIsFound) {
  if (!haveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string file = QvTestOutputDir() + "/written-late";
  std::filesystem::remove(file);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream(file) << "x";
  });
  QvXInput x;
  QvXWait wait(x);
  EXPECT_TRUE(wait.ForFile(file, 5000));
  writer.join();
}

}  // namespace
