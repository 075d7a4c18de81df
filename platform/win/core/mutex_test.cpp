/*
 * Checks that a named mutex has one holder at a time, first within a process and then across a
 * fork. RuntimeFolder points XDG_RUNTIME_DIR at a folder of the test's own, so it has to exist
 * before the first mutex is made. Two pipes keep the processes in step: the child reports each
 * finding as a letter on ready, and waits on go until the parent has closed its handle.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/windows.h"

namespace {

struct RuntimeFolder {
  std::string path = testing::TempDir() + "mutex_runtime";
  std::string before;
  // Tells an unset variable from an empty one, so that the destructor restores exactly what was
  // there.
  bool had;
  RuntimeFolder() {
    std::filesystem::create_directories(path);
    const char *old = std::getenv("XDG_RUNTIME_DIR");
    had = old != nullptr;
    if (old) before = old;
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (had)
      setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(path);
  }
};

constexpr const char *kName = "7C3E91B2-4D05-4F6A-9E28-B61C0D5A3F47";

TEST(NamedMutex, OneHolderAtATimeInAProcessAndBetweenProcesses) {
  RuntimeFolder folder;
  HANDLE first = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE second = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), 183u) << "held by the first";
  EXPECT_TRUE(CloseHandle(second));

  // Another process asks while this one holds it, then takes it once this one lets go.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The copy of this process's handle a fork leaves would hold the lock on: a started program has none.
    CloseHandle(first);
    HANDLE h = CreateMutexA(nullptr, FALSE, kName);
    char answer = h && GetLastError() == 183 ? 'h' : 'f';
    (void)!write(ready[1], &answer, 1);
    char wait = 0;
    (void)!read(go[0], &wait, 1);
    // The lock is tried when a handle is created and not again later, so the child needs a new
    // handle to take it.
    if (h) CloseHandle(h);
    h = CreateMutexA(nullptr, FALSE, kName);
    answer = h && GetLastError() == 0 ? 't' : 'n';
    (void)!write(ready[1], &answer, 1);
    // Leaves without running destructors, so the child does not remove the folder the parent still
    // uses.
    _exit(0);
  }
  char seen = 0;
  // Blocks until the child has made its first attempt, so the parent cannot let go too early.
  ASSERT_EQ(read(ready[0], &seen, 1), 1);
  EXPECT_EQ(seen, 'h') << "the other process finds it held";
  EXPECT_TRUE(CloseHandle(first));
  (void)!write(go[1], "x", 1);
  ASSERT_EQ(read(ready[0], &seen, 1), 1);
  EXPECT_EQ(seen, 't') << "and takes it once let go";
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_FALSE(CloseHandle(first)) << "a handle closes once";
  EXPECT_EQ(GetLastError(), 6u);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, ""), nullptr);
}

}  // namespace
