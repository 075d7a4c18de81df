/*
 * Runs UCAbort::CheckAbort against a scripted user and checks what it answers, throws and
 * dispatches. One hook hands out the values of g_answers in turn, the other logs a letter for each
 * message pumped. The hooks are plain function pointers, so script and log are globals; SetUp
 * rewinds them, and a test that uses the script fills g_answers itself.
 */
#include "common/thread/ucabort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "platform/ulw/ulhooks.h"

namespace {

std::vector<int> g_answers;
size_t g_next = 0;
std::string g_dispatched;

// A script that has run out answers 0, which ends the check instead of letting it wait on.
int ScriptedCallback() { return g_next < g_answers.size() ? g_answers[g_next++] : 0; }
void RecordDispatch(UINT message) {
  g_dispatched += message == UCAbort::kPaintMessage ? 'P' : message == UCAbort::kEraseBackgroundMessage ? 'E' : '?';
}
int AnswerSeven() { return 7; }
int AnswerZero() { return 0; }

class UCAbortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_next = 0;
    g_dispatched.clear();
    UCAbort::SetCallback(&ScriptedCallback);
    UCAbort::SetDispatchProc(&RecordDispatch);
  }
  void TearDown() override {
    UCAbort::SetCallback(nullptr);
    UCAbort::SetDispatchProc(nullptr);
    ulSetAbortProcs(nullptr, nullptr);
  }
};

TEST_F(UCAbortTest, WaitingRepaintsUntilTheStopThatThrowsTheCancelError) {
  g_answers = {2, 2, 2, 1};
  UCAbort abort;
  try {
    abort.CheckAbort();
    FAIL() << "no exception";
  } catch (UCException &e) {
    EXPECT_EQ(0x20010004, e.GetErrorCode());
    EXPECT_EQ(0u, e.GetAlertID());  // a cancel never shows a box
  }
  EXPECT_EQ("PEPEPE", g_dispatched);
}

TEST_F(UCAbortTest, AnswersWithoutTheThrowFlag) {
  struct Case {
    std::vector<int> answers;
    int expected;
    const char *dispatched;
  };
  // Each 2 pumps one paint and one erase message and asks again, so {2, 2, 2, 1} logs PE three
  // times before 1 stops it. 5, -1 and 0 end the check with 0.
  const Case cases[] = {
      {{2, 2, 2, 1}, 1, "PEPEPE"}, {{5}, 0, ""}, {{-1}, 0, ""}, {{0}, 0, ""}, {{2, 0}, 0, "PE"}, {{1}, 1, ""},
  };
  for (const Case &c : cases) {
    SetUp();
    g_answers = c.answers;
    UCAbort abort(0, 0);
    EXPECT_EQ(c.expected, abort.CheckAbort());
    EXPECT_EQ(c.dispatched, g_dispatched);
  }
}

TEST_F(UCAbortTest, WaitingWithoutADispatcherPumpsNothing) {
  UCAbort::SetDispatchProc(nullptr);
  g_answers = {2, 2, 0};
  UCAbort abort;
  EXPECT_EQ(0, abort.CheckAbort());
  EXPECT_EQ(3u, g_next);
}

TEST_F(UCAbortTest, WithoutCallbackTheUtilityTestsDecide) {
  UCAbort::SetCallback(nullptr);
  // The second argument picks the procedure: 0 asks the first given to ulSetAbortProcs, 1 the
  // second. Their 7 comes out as 1.
  UCAbort plain(0, 0), extended(0, 1);
  ulSetAbortProcs(&AnswerSeven, &AnswerZero);
  EXPECT_EQ(1, plain.CheckAbort());
  EXPECT_EQ(0, extended.CheckAbort());
  ulSetAbortProcs(&AnswerZero, &AnswerSeven);
  EXPECT_EQ(0, plain.CheckAbort());
  EXPECT_EQ(1, extended.CheckAbort());
  UCAbort throwing;
  EXPECT_EQ(0, throwing.CheckAbort());
  ulSetAbortProcs(&AnswerSeven, &AnswerSeven);
  EXPECT_THROW(throwing.CheckAbort(), UCException);
  EXPECT_EQ("", g_dispatched);
}

}  // namespace
