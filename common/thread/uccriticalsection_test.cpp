#include "common/thread/uccriticalsection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Starts a thread that enters and leaves the section; answers whether it got in within the patience.
// A thread that must get in is given long (it answers as soon as it did); one that must not, briefly.
constexpr int kGetsIn = 5000, kStaysOut = 50;
bool OtherThreadEnters(UCCriticalSection &section, std::thread &worker, std::atomic<bool> &entered, int patienceMs) {
  worker = std::thread([&section, &entered] {
    UCCriticalSectionAutoLeave hold(&section);
    entered = true;
  });
  for (int i = 0; i < patienceMs && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return entered;
}

TEST(UCCriticalSection, ReEntrantForTheOwnerAndExclusiveForOthers) {
  UCCriticalSection section;
  section.Initialize();
  section.Initialize();  // a second call keeps the same section
  section.EnterSection();
  section.EnterSection();
  section.LeaveSection();

  std::thread worker;
  std::atomic<bool> entered{false};
  EXPECT_FALSE(OtherThreadEnters(section, worker, entered, kStaysOut));  // still held once
  section.LeaveSection();
  worker.join();
  EXPECT_TRUE(entered);
}

TEST(UCCriticalSection, UninitialisedLocksNothing) {
  UCCriticalSection section;
  section.EnterSection();
  std::thread worker;
  std::atomic<bool> entered{false};
  EXPECT_TRUE(OtherThreadEnters(section, worker, entered, kGetsIn));
  worker.join();
  section.LeaveSection();

  section.Initialize();
  section.Delete();
  section.EnterSection();  // deleted again: nothing
  section.LeaveSection();
}

TEST(UCCriticalSection, ACopyLocksTheSourceAndItsEndLeavesTheSourceIntact) {
  UCCriticalSection section;
  section.Initialize();
  {
    UCCriticalSection copy(section);
    copy.EnterSection();
    std::thread worker;
    std::atomic<bool> entered{false};
    EXPECT_FALSE(OtherThreadEnters(section, worker, entered, kStaysOut));
    copy.LeaveSection();
    worker.join();
  }
  section.EnterSection();
  std::thread worker;
  std::atomic<bool> entered{false};
  EXPECT_FALSE(OtherThreadEnters(section, worker, entered, kStaysOut));
  section.LeaveSection();
  worker.join();
}

TEST(UCCriticalSectionAutoLeave, HoldsForItsScopeAndIgnoresNull) {
  UCCriticalSectionAutoLeave none(nullptr);
  none.Leave();

  UCCriticalSection section;
  section.Initialize();
  std::thread worker;
  std::atomic<bool> entered{false};
  {
    UCCriticalSectionAutoLeave hold(&section);
    EXPECT_FALSE(OtherThreadEnters(section, worker, entered, kStaysOut));
  }
  worker.join();
  EXPECT_TRUE(entered);

  UCCriticalSectionAutoLeave early;
  early.Enter(&section);
  early.Leave();
  early.Leave();  // holds nothing any more
  std::thread again;
  std::atomic<bool> enteredAgain{false};
  EXPECT_TRUE(OtherThreadEnters(section, again, enteredAgain, kGetsIn));
  again.join();
}

}  // namespace
