// A new user's first page, driven from outside as a person would on a virtual X server, without a window
// manager and under openbox: the start-up questions answered by clicks on their buttons, the pen chosen
// by its key, a stroke dragged with the mouse, undone with Ctrl+Z and redone with Ctrl+Y, the view zoomed
// from the Window menu, the page saved through the save dialog with its name typed, the program quit
// through File, Quit and started again on the saved file. Each step's screen is saved.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/testsupport/shellhome.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programsession.h"

namespace {

bool haveServer() {
  static QvTestXServer server;
  static const bool started = server.Start("1600x1000x24", 530);
  return started;
}

bool white(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
bool dark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 3 * 110; }

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The white paper around the point: the run of white pixels along its row and its column.
Box PaperAround(const QImage &shot, int x, int y) {
  Box b{x, y, x, y};
  if (!white(shot.pixel(x, y))) return {};
  while (b.left > 0 && white(shot.pixel(b.left - 1, y))) --b.left;
  while (b.right < shot.width() - 1 && white(shot.pixel(b.right + 1, y))) ++b.right;
  while (b.top > 0 && white(shot.pixel(x, b.top - 1))) --b.top;
  while (b.bottom < shot.height() - 1 && white(shot.pixel(x, b.bottom + 1))) ++b.bottom;
  return b;
}

// Pixels in the box that are dark now and were not before.
int NewInk(const QImage &before, const QImage &after, const Box &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) n += dark(after.pixel(x, y)) && !dark(before.pixel(x, y));
  return n;
}

int Changed(const QImage &a, const QImage &b, const Box &box) {
  int n = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Bytes of the page's layers that differ from their layer's most common byte (its empty paper): what was
// drawn on them.
int DrawnBytes(const std::string &path) {
  QVTestMain core;
  // The program makes its virtual memory at start-up; a page of this size does not fit without it.
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  if (!page.OnOpenDocument(file)) return -1;
  int drawn = 0;
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    // A layer's blocks are read as stored and decoded only when first drawn.
    if (layer->DecodeStoredImage() != 0) return -2;
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (!image || image->GetWidth() <= 0) continue;
    std::vector<long> counts(256, 0);
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth();) {
        int count = 0;
        const unsigned char *p = image->GetSpan(x, y, count);
        if (count <= 0) break;
        const int bytes = std::max(1, count * image->GetBitCount() / 8);
        if (p)
          for (int k = 0; k < bytes; ++k) ++counts[p[k]];
        x += count;
      }
    long total = 0, most = 0;
    for (long c : counts) {
      total += c;
      most = std::max(most, c);
    }
    drawn += static_cast<int>(total - most);
  }
  return drawn;
}

class FirstPage : public ::testing::TestWithParam<QvTestWm> {
 protected:
  void Shot(QvXInput &x, const std::string &step) {
    last = x.SettledScreen();
    last.save(QString::fromStdString("firstpage_" + std::string(QvTestWmName(GetParam())) + "_" + std::to_string(++shots) +
                                     "_" + step + ".png"));
  }
  // Answers every question the program asks until it has been quiet a while.
  void AnswerQuestions(QvXInput &x, int firstWaitMs) {
    QvAnswerStartupQuestions(x, [&](const QvShownQuestion &) { Shot(x, "question"); }, firstWaitMs, 6000);
  }
  // Waits until the screen inside the box differs from the given one; false after the time.
  bool AwaitChange(QvXInput &x, const QImage &from, const Box &box, int minimum, int timeoutMs = 8000) {
    for (int waited = 0; waited <= timeoutMs; waited += 200) {
      if (Changed(from, x.Screen(), box) >= minimum) return true;
      QvXInput::Pause(200);
    }
    return false;
  }
  void Quit(QvXInput &x, const QvXWindow &frame) {
    x.Click(frame.x + 19, frame.y + menuY);
    QvXInput::Pause(300);
    Shot(x, "file_menu");
    x.Key(XK_Up);
    x.Key(XK_Return);
  }
  QImage last;
  int shots = 0;
  // The File title's height in the frame's window: below the caption the program draws itself.
  const int menuY = 32;
  // The Window title's place in the menu bar, in the font the program uses.
  static constexpr int kWindowTitleX = 371;
};

TEST_P(FirstPage, DrawnWithTheMouseUndoneRedoneZoomedSavedAndReopened) {
  if (!haveServer()) GTEST_SKIP() << "no virtual X server here";
  QvTestWindowManager wm;
  if (!QvTestWindowManager::Available(GetParam())) GTEST_SKIP() << "no openbox here";
  ASSERT_TRUE(wm.Start(GetParam())) << "the window manager frames no window";
  ShellHome home;
  const std::string saved = home.Tmp() + "/first.qpg";
  QvXInput x;
  ASSERT_TRUE(x);
  Box paper, stroke;
  {
    QvProgram program;
    ASSERT_TRUE(program.Start()) << QvProgramPath();
    AnswerQuestions(x, 40000);
    const Window frame = QvAwaitProgramFrame(x);
    ASSERT_TRUE(frame) << "no frame after the questions";
    const QvXWindow f = x.Geometry(frame);
    Shot(x, "frame");
    // The page lies in the middle of the frame's document area.
    paper = PaperAround(last, f.x + f.width / 2, f.y + f.height / 2);
    ASSERT_GT(paper.Width(), 100) << "no page in the middle of the frame";
    ASSERT_GT(paper.Height(), 100) << "no page in the middle of the frame";

    // The pen, by its key over the page, and a stroke of 40 moves across it.
    const int cy = (paper.top + paper.bottom) / 2;
    x.Move((paper.left + paper.right) / 2, cy);
    x.Key(XK_p);
    Shot(x, "pen");
    const QImage blank = last;
    std::vector<std::pair<int, int>> points;
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, cy - 20 + 40 * i / 40);
    stroke = Box{x0 - 8, cy - 28, x1 + 8, cy + 28};
    x.Drag(points, 20);
    const bool shown = AwaitChange(x, blank, stroke, 40);
    Shot(x, "stroke");
    EXPECT_TRUE(shown) << "the stroke did not show";
    const int ink = NewInk(blank, last, stroke);
    EXPECT_GT(ink, (x1 - x0) / 2) << "too little of the stroke shows";

    x.Key(XK_z, {XK_Control_L});
    AwaitChange(x, last, stroke, ink / 2);
    Shot(x, "undone");
    EXPECT_LT(NewInk(blank, last, stroke), ink / 10) << "the stroke stayed after Ctrl+Z";
    x.Key(XK_y, {XK_Control_L});
    AwaitChange(x, last, stroke, ink / 2);
    Shot(x, "redone");
    EXPECT_GT(NewInk(blank, last, stroke), ink / 2) << "the stroke did not come back with Ctrl+Y";

    // Window, Zoom In: the third item, after New Window and Window Placement.
    const QImage unzoomed = last;
    const Box view{paper.left, paper.top, paper.right, paper.bottom};
    x.Click(f.x + kWindowTitleX, f.y + menuY);
    QvXInput::Pause(300);
    Shot(x, "window_menu");
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    EXPECT_TRUE(AwaitChange(x, unzoomed, view, view.Width() * view.Height() / 20)) << "the view did not change";
    Shot(x, "zoomed");

    // The first start's page belongs to a new story: Save As asks where to save it as a page of its own.
    x.Key(XK_s, {XK_Alt_L, XK_Shift_L});
    const Window dialog = x.AwaitByName("Save As");
    ASSERT_TRUE(dialog) << "no save dialog";
    Shot(x, "save_dialog");
    // The list holds the keyboard; Tab moves on to the name box, which offers the page's own name: it is
    // cleared and the path typed.
    x.Key(XK_Tab);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int i = 0; i < 40; ++i) x.Key(XK_BackSpace);
    x.Type(saved);
    Shot(x, "name_typed");
    x.Key(XK_Return);
    for (int waited = 0; waited < 10000 && access(saved.c_str(), F_OK) != 0; waited += 100) QvXInput::Pause(100);
    ASSERT_EQ(access(saved.c_str(), F_OK), 0) << "the page was not saved";
    Shot(x, "saved");


    // File, Quit: the last item of the File menu. The story the page came from was never saved: asked
    // about it, the person answers No.
    Quit(x, f);
    static const QvStartupQuestion kKeepStory{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
    const QvShownQuestion keep = QvAwaitStartupQuestion(x, 5000);
    if (keep.window) {
      Shot(x, "quit_question");
      EXPECT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{keep.window, &kKeepStory}));
    }
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  EXPECT_GT(DrawnBytes(saved), 20) << "the saved page's layers hold no stroke";

  // Started again on the saved file: the stroke shows.
  QvProgram again;
  ASSERT_TRUE(again.Start({saved}));
  AnswerQuestions(x, 8000);
  const Window frame = QvAwaitProgramFrame(x);
  ASSERT_TRUE(frame);
  const QvXWindow f = x.Geometry(frame);
  QvXInput::Pause(1000);
  Shot(x, "reopened");
  const Box reopened = PaperAround(last, f.x + f.width / 2, f.y + f.height / 2);
  int ink = 0;
  for (int yy = reopened.top; yy <= reopened.bottom; ++yy)
    for (int xx = reopened.left; xx <= reopened.right; ++xx) ink += dark(last.pixel(xx, yy));
  EXPECT_GT(ink, 40) << "the reopened page shows no stroke";
  Quit(x, f);
  Shot(x, "after_quit");
  EXPECT_EQ(again.WaitExit(20), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FirstPage, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const ::testing::TestParamInfo<QvTestWm> &info) { return QvTestWmName(info.param); });

}  // namespace
