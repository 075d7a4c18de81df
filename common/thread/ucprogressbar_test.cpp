/*
 * Checks the order in which UCProgressBar calls its procedures by letting each stub append to
 * g_log and comparing the whole string. Lower-case d and A come from the first set of stubs, D and
 * B from the second, so the log also shows which set was installed. TearDown removes all four,
 * since they outlive a test.
 */
#include "common/thread/ucprogressbar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_log;

int CreateA(int total, char const *title) {
  g_log += "A(" + std::to_string(total) + "," + title + ")";
  // 5 here and 6 in CreateB differ from the 1 that Create answers without a procedure.
  return 5;
}
void SetPosA(int pos) { g_log += "p" + std::to_string(pos); }
void StepA() { g_log += "s"; }
void DestroyA() { g_log += "d"; }
int CreateB(int, char const *) {
  g_log += "B";
  return 6;
}
void DestroyB() { g_log += "D"; }

class UCProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  void TearDown() override { Install(nullptr, nullptr, nullptr, nullptr); }
  static void Install(UCProgressBar::CreateProc c, UCProgressBar::SetPosProc p, UCProgressBar::StepProc s,
                      UCProgressBar::DestroyProc d) {
    UCProgressBar::SetCreateProc(c);
    UCProgressBar::SetSetPosProc(p);
    UCProgressBar::SetStepProc(s);
    UCProgressBar::SetDestroyProc(d);
  }
};

TEST_F(UCProgressBarTest, ACreatedDisplayClosesWithItsObject) {
  Install(&CreateA, &SetPosA, &StepA, &DestroyA);
  {
    UCProgressBar bar(10, "merge");
    bar.SetPos(3);
    bar.Step();
  }
  EXPECT_EQ("dA(10,merge)p3sd", g_log);  // Create closes any open display first
}

TEST_F(UCProgressBarTest, WithoutCreateProcedureNothingIsOwned) {
  Install(nullptr, nullptr, nullptr, &DestroyA);
  {
    UCProgressBar bar;
    EXPECT_EQ(1, bar.Create(4, "x"));
    EXPECT_EQ("d", g_log);
    bar.SetPos(1);
    bar.Step();
    bar.Destroy();  // still calls the installed procedure
    EXPECT_EQ("dd", g_log);
  }
  EXPECT_EQ("dd", g_log);  // the destructor does not
}

TEST_F(UCProgressBarTest, NothingInstalledDoesNothing) {
  UCProgressBar bar(3, "t");
  bar.Step();
  bar.Destroy();
  EXPECT_EQ("", g_log);
}

TEST_F(UCProgressBarTest, NestedRecoversRestoreWhatTheyFound) {
  Install(&CreateA, &SetPosA, &StepA, &DestroyA);
  {
    UCProgressBarRecover outer(&CreateB, nullptr, nullptr, &DestroyB);
    {
      // With all four null, the inner bar logs nothing, not even when it ends.
      UCProgressBarRecover inner(nullptr, nullptr, nullptr, nullptr);
      UCProgressBar bar;
      EXPECT_EQ(1, bar.Create(1, "none"));
    }
    UCProgressBar bar;
    EXPECT_EQ(6, bar.Create(1, "b"));
    bar.Step();
  }
  // Create logs D and B, Step finds no procedure, and the bar's end logs the last D; the bar is
  // declared after outer, so it ends while DestroyB is still installed.
  EXPECT_EQ("DBD", g_log);
  g_log.clear();
  UCProgressBar bar;
  EXPECT_EQ(5, bar.Create(2, "a"));
  EXPECT_EQ("dA(2,a)", g_log);
}

}  // namespace
