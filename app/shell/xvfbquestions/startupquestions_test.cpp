// A first start in an empty home, as a person meets it on a virtual X server without a window manager
// and under openbox: each question the program asks shows above its frame and is answered by a click
// on its button, and the program goes on to its frame. Each question's screen is saved.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/testsupport/shellhome.h"
#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programsession.h"

namespace {

bool haveServer() {
  static QvTestXServer server;
  static const bool started = server.Start("1600x1000x24");
  return started;
}

std::string slug(const char *name) {
  std::string s;
  for (const char *p = name; *p; ++p) s += (*p == ' ') ? '_' : static_cast<char>(std::tolower(*p));
  return s;
}

class StartupQuestions : public ::testing::TestWithParam<QvTestWm> {};

TEST_P(StartupQuestions, EachQuestionOfAFirstStartShowsAboveTheFrameAndTakesTheClickedAnswer) {
  if (!haveServer()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvTestWindowManager wm;
  if (!QvTestWindowManager::Available(GetParam())) QV_SCREEN_UNAVAILABLE() << "no openbox on PATH (scripts/setup installs it)";
  ASSERT_TRUE(wm.Start(GetParam())) << "the window manager frames no window";
  ShellHome home;
  QvProgram program;
  ASSERT_TRUE(program.Start()) << QvProgramPath();
  QvXInput x;
  ASSERT_TRUE(x);
  const std::string prefix = std::string("startup_") + QvTestWmName(GetParam()) + "_";
  int shown = 0;
  const std::vector<std::string> answered = QvAnswerStartupQuestions(x, [&](const QvShownQuestion &q) {
    SCOPED_TRACE(q.question->name);
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(x.SettledScreen().save(
        QString::fromStdString(prefix + std::to_string(++shown) + "_" + slug(q.question->name) + ".png")));
    if (const Window frame = QvProgramFrame(x)) {
      EXPECT_GT(x.StackIndex(q.window), x.StackIndex(frame)) << "the question is below the frame";
    }
  });
  EXPECT_EQ(static_cast<int>(answered.size()), shown) << "a click on its button did not answer a question";
  EXPECT_FALSE(answered.empty()) << "no question was asked";
  const Window frame = QvAwaitProgramFrame(x);
  EXPECT_TRUE(frame) << "no frame after the questions";
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(x.SettledScreen().save(QString::fromStdString(prefix + "frame.png")));
  for (const std::string &a : answered) std::printf("answered: %s\n", a.c_str());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StartupQuestions, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const ::testing::TestParamInfo<QvTestWm> &info) { return QvTestWmName(info.param); });

}  // namespace
