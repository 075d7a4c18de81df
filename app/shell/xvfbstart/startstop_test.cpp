// The program started as a child process on a virtual X server by a returning user: its frame appears,
// its palettes stand around it and Tab hides and shows them, its File menu opens at a click and closes
// with Escape, File, Quit ends it with 0, and it stores its settings on the way out.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <QImage>
#include <chrono>
#include <climits>
#include <ctime>
#include <string>
#include <thread>

#include "app/shell/apppreference.h"
#include "app/shell/testsupport/returninguser.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/testsupport/preferencekey.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "platform/win/testsupport/xwait.h"

extern char **environ;

namespace {

std::string programPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string dir(self);
  dir.resize(dir.rfind('/'));
  return dir + "/../app/QV_Sprig";
}

// The file of a key of the user's settings store.
std::string keyFile(const char *key) {
  UCRegKey reg;
  if (!QvOpenPreferenceKey(reg, key, UCRegKey::kRead)) return {};
  return static_cast<const char *>(reg.GetFilePath());
}

time_t modified(const std::string &path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// The largest mapped top-level window: the frame, once it is shown.
Window findFrame(Display *dpy, int minWidth) {
  Window root, parent, *kids = nullptr;
  unsigned count = 0;
  Window best = 0;
  int bestArea = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable || a.width < minWidth) continue;
    if (a.width * a.height > bestArea) {
      bestArea = a.width * a.height;
      best = kids[i];
    }
  }
  if (kids) XFree(kids);
  return best;
}

bool saveScreen(Display *dpy, const char *path) {
  Window root = DefaultRootWindow(dpy);
  XWindowAttributes a;
  XGetWindowAttributes(dpy, root, &a);
  XImage *image = XGetImage(dpy, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  QImage shot(a.width, a.height, QImage::Format_RGB32);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) shot.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
  XDestroyImage(image);
  return shot.save(path);
}

// The mapped top-level windows.
int mappedWindows(Display *dpy) {
  Window root, parent, *kids = nullptr;
  unsigned count = 0;
  int mapped = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable) ++mapped;
  }
  if (kids) XFree(kids);
  return mapped;
}

// Waits until the count of mapped top-level windows is the given one; false after the time.
bool awaitMapped(Display *dpy, int count, int ms) {
  return QvXWait::Poll([&] { return mappedWindows(dpy) == count; }, ms);
}

// Ends the child when the test stops early.
struct ChildGuard {
  pid_t pid = 0;
  ~ChildGuard() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The exit status, or -1 when the child outlived the guard.
int waitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(ProgramOnScreen, AReturningUserStartsTheProgramAndClosesItsFrame) {
  QvTestXServer x;
  if (!x.Start("1280x800x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const std::string program = programPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
  ShellHome home;
  WriteReturningUser();
  const std::string prefFile = keyFile("PrefInfo");
  ASSERT_FALSE(prefFile.empty());
  // Written long ago, so that the program's own save shows.
  utimbuf old{946684800, 946684800};
  utime(prefFile.c_str(), &old);

  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  ChildGuard guard{pid};
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_TRUE(dpy);
  // A window listed by XQueryTree may be gone when it is asked about (the splash, a closed menu):
  // such errors are no failure, and Xlib's default handler would end the test process.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  Window frame = 0;
  for (int i = 0; i < 400 && !frame; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    frame = findFrame(dpy, 600);
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended before its frame showed";
  }
  ASSERT_TRUE(frame) << "no frame appeared";
  // The splash keeps its minimum time, then the loop paints the frame and the palettes show.
  EXPECT_TRUE(QvXWait::Poll([&] { return mappedWindows(dpy) >= 9 && QvProcessIdle(pid, 200); }, 30000))
      << "the program did not come to rest with its palettes shown";
  EXPECT_TRUE(saveScreen(dpy, "program_screenshot.png"));

  // A click on the File title opens its menu under it; Escape closes it again.
  int frameX = 0, frameY = 0;
  Window inner = 0;
  XTranslateCoordinates(dpy, frame, DefaultRootWindow(dpy), 0, 0, &frameX, &frameY, &inner);
  const int before = mappedWindows(dpy);
  XTestFakeMotionEvent(dpy, -1, frameX + 19, frameY + 32, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(awaitMapped(dpy, before + 1, 3000)) << "no menu opened";
  QvXWait::Poll([&] { return QvProcessIdle(pid, 100); }, 5000);
  EXPECT_TRUE(saveScreen(dpy, "file_menu_screenshot.png"));
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), True, CurrentTime);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(awaitMapped(dpy, before, 3000)) << "the menu stayed open";

  // The eight palettes stand around the frame; Tab hides them all and brings them back.
  EXPECT_GE(before, 9) << "the palettes are not on screen";
  // The click gives the frame the keys; it lands beside the page window, where a pen would draw nothing.
  XTestFakeMotionEvent(dpy, -1, frameX + 400, frameY + 680, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Tab), True, CurrentTime);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Tab), False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(awaitMapped(dpy, before - 8, 3000)) << "the palettes did not hide";
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Tab), True, CurrentTime);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Tab), False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(awaitMapped(dpy, before, 3000)) << "the palettes did not come back";

  // A second start hands its paths to the running program and ends at once.
  const std::string missing = home.Tmp() + "/gone.qpg";
  char *second[] = {const_cast<char *>(program.c_str()), const_cast<char *>(missing.c_str()), nullptr};
  pid_t other = 0;
  ASSERT_EQ(posix_spawn(&other, program.c_str(), nullptr, nullptr, second, environ), 0);
  EXPECT_EQ(waitExit(other, 10), 0);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the first program still runs";
  // Quit through File, Quit: the last item of the menu.
  XTestFakeMotionEvent(dpy, -1, frameX + 19, frameY + 32, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(awaitMapped(dpy, before + 1, 3000)) << "no menu opened";
  for (KeySym key : {XK_Up, XK_Return}) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, key), True, CurrentTime);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, key), False, CurrentTime);
  }
  XFlush(dpy);
  int code = waitExit(pid, 15);
  if (code == -1) {
    ADD_FAILURE() << "File, Quit did not end the program";
  } else {
    EXPECT_EQ(code, 0);
  }
  guard.pid = 0;
  XCloseDisplay(dpy);

  EXPECT_GT(modified(prefFile), 946684800) << "the preferences were not stored";
  EXPECT_FALSE(keyFile(MakeRegKeyPath("Data", "AppPath")).empty()) << "the paths were not stored";
}

}  // namespace
