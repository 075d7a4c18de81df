// The system clipboard between the program and another one on a virtual X server: the system copy of an
// inked selection is read by a second program, which then offers a text that the next paste turns into
// a text layer. The second program is this test program started again in its peer role: a small Qt
// client that reads the clipboard's image, reports it in a file, copies its text and keeps serving it
// until it is told to stop. The page with the pasted layer is saved for the eye.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/commands/clipboard.h"
#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/spreadscreen.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/testsupport/xserver.h"

extern char **environ;

namespace {

constexpr const char *kPeerText = "words from another program";

// The peer role: runs before the tests when the environment asks for it, and never returns.
[[maybe_unused]] const int kPeer = [] {
  const char *out = std::getenv("QV_CLIPBOARD_PEER_OUT");
  if (!out) return 0;
  int argc = 1;
  char name[] = "clipboard-peer";
  char *argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QClipboard *board = QGuiApplication::clipboard();
  const QImage image = board->image().convertToFormat(QImage::Format_RGB32);
  {
    std::ofstream report(out);
    report << image.width() << " " << image.height() << " "
           << (image.isNull() ? 0u : static_cast<unsigned>(image.pixel(0, 0) & 0xFFFFFFu)) << "\n";
  }
  board->setText(QString::fromUtf8(kPeerText));
  const std::string stop = std::string(out) + ".stop";
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QFile::exists(QString::fromStdString(stop))) app.quit();
  });
  poll.start(20);
  QTimer::singleShot(20000, &app, &QGuiApplication::quit);
  app.exec();
  std::_Exit(0);
}();

bool WaitFor(const std::string &path, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    QvSpreadPump();
    if (QFile::exists(QString::fromStdString(path))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ClipboardOnScreen, AnotherProgramReadsTheExportAndItsTextPastesAsALayer) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvClipboardShot");
  if (HasFatalFailure()) return;
  // Red ink in a 40 x 30 rectangle of a new raster layer, the whole page selected.
  QVLayer *ink = s.page->CreateNewLayer(0, 0, 32, 150, "ink", QVKIND_RASTER_V3, 0);
  ASSERT_NE(ink, nullptr);
  s.page->InsertLayer(ink, -1, 1);
  ink->GetOffscreenImage()->RectFill(UCRect(100, 120, 140, 150), 0, 0xFF0000FFu);
  for (int i = 0; i < s.page->GetLayerCount(); ++i) s.page->GetLayer(i)->Select(s.page->GetLayer(i) == ink);
  s.window->GetPageDocHandler()->GetSelectArea()->SelectAll(s.view);
  COMMAND_CONTEXT context = s.Context();
  std::unique_ptr<CCommandBase> systemCopy(CreateCommand(40127));
  ASSERT_EQ(systemCopy->Execute(&context), COMMAND_DONE);

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string report = std::string(testing::TempDir()) + "clipboard-peer-" + std::to_string(getpid());
  std::remove(report.c_str());
  std::remove((report + ".stop").c_str());
  setenv("QV_CLIPBOARD_PEER_OUT", report.c_str(), 1);
  char *argv[] = {self, nullptr};
  pid_t peer = -1;
  ASSERT_EQ(posix_spawn(&peer, self, nullptr, nullptr, argv, environ), 0);
  unsetenv("QV_CLIPBOARD_PEER_OUT");
  const bool reported = WaitFor(report, 15000);
  if (reported) {
    std::ifstream in(report);
    int w = 0, h = 0;
    unsigned pixel = 0;
    in >> w >> h >> pixel;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(pixel, 0xFF0000u) << "the exported red";
  }
  // The peer's text replaces the export; the next paste makes a text layer of it.
  for (int i = 0; i < 500 && CClipboard::GetInstance()->GetSystemFormat() != 1; ++i) {
    QvSpreadPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(CClipboard::GetInstance()->GetSystemFormat(), 1);
  const int before = s.page->GetLayerCount();
  std::unique_ptr<CCommandBase> paste(CreateCommand(40104));
  EXPECT_EQ(paste->Execute(&context), COMMAND_DONE);
  std::ofstream(report + ".stop") << "stop\n";
  waitpid(peer, nullptr, 0);
  ASSERT_TRUE(reported) << "the second program reported nothing";
  ASSERT_EQ(s.page->GetLayerCount(), before + 1);
  auto *text = dynamic_cast<QVTextLayer *>(s.page->GetCurrentLayer());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetStr()), kPeerText);
  s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  s.Save(QvSettledScreen(s.view), "clipboard_text_layer_screenshot.png");
}

}  // namespace
