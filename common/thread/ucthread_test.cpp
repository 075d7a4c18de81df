#include "common/thread/ucthread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class RecordingThread : public UCThread {
 public:
  void *seenParam = nullptr;
  std::atomic<int> sleepResult{-1};
  bool sleepFirst = false;

 protected:
  int RunThread(void *param) override {
    seenParam = param;
    if (sleepFirst) sleepResult = Sleep(kInfinite);
    return 7;
  }
};

int AbortSeven() { return 7; }

TEST(UCThread, WithoutThreadEveryCallIsHarmless) {
  UCThread thread;
  EXPECT_EQ(0, thread.IsCreateThread());
  EXPECT_EQ(128, thread.WaitForSignal());
  EXPECT_EQ(0, thread.Sleep(10));  // no event: returns at once
  thread.WakeUp();
  EXPECT_EQ(1, thread.CloseThread());
  EXPECT_EQ(0, thread.Abort());
  thread.SetAbortProc(&AbortSeven);
  EXPECT_EQ(7, thread.Abort());
}

TEST(UCThread, RunsTheBodyWithItsParameterAndEnds) {
  RecordingThread thread;
  int value = 0;
  ASSERT_EQ(1, thread.CreateThread(&value));
  EXPECT_EQ(1, thread.IsCreateThread());
  EXPECT_EQ(0, thread.WaitForSignal());
  EXPECT_EQ(&value, thread.seenParam);
  EXPECT_EQ(0, thread.WaitForSignal());  // an ended thread stays signalled
  EXPECT_EQ(1, thread.CloseThread());
  EXPECT_EQ(0, thread.IsCreateThread());
  EXPECT_EQ(128, thread.WaitForSignal());
}

TEST(UCThread, WakeUpReleasesOneSleepAndAPendingWakeCountsOnce) {
  UCThread thread;
  ASSERT_EQ(1, thread.CreateThread(nullptr));  // the base body returns at once; the event stays
  thread.WaitForSignal();

  EXPECT_EQ(1, thread.Sleep(20));  // nobody woke it: the time ran out

  thread.WakeUp();
  EXPECT_EQ(0, thread.Sleep(UCThread::kInfinite));  // a pending wake returns at once

  thread.WakeUp();
  thread.WakeUp();
  EXPECT_EQ(0, thread.Sleep(20));
  EXPECT_EQ(1, thread.Sleep(20));  // the second wake was absorbed by the first
  thread.CloseThread();
  EXPECT_EQ(0, thread.Sleep(20));
}

TEST(UCThread, WakeUpFromTheOwnerReleasesTheSleepingWorker) {
  RecordingThread thread;
  thread.sleepFirst = true;
  ASSERT_EQ(1, thread.CreateThread());
  thread.WakeUp();  // whether it comes before or during the Sleep, it releases it
  EXPECT_EQ(0, thread.WaitForSignal());
  EXPECT_EQ(0, thread.sleepResult.load());
}

TEST(UCThread, ACopySharesTheHandles) {
  UCThread thread;
  ASSERT_EQ(1, thread.CreateThread());
  UCThread copy(thread);
  EXPECT_EQ(1, copy.IsCreateThread());
  copy.WakeUp();
  EXPECT_EQ(0, thread.Sleep(20));
  EXPECT_EQ(0, copy.WaitForSignal());
  thread.CloseThread();
  copy = UCThread();  // forget the shared handles without closing them twice
}

}  // namespace
