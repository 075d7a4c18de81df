/*
 * Checks the errno table against literal Win32 numbers and the separation of the last error
 * between two threads.
 */
#include "platform/ulw/ulerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(UlError, ErrnoMapsToWin32Numbers) {
  const struct {
    int err;
    DWORD code;
  } cases[] = {{ENOENT, 2},  {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},   {ENOMEM, 8},
               {EBUSY, 32},  {ETXTBSY, 32}, {ENOSPC, 39}, {EEXIST, 80}, {ENAMETOOLONG, 206},
               {EINVAL, 87}, {ENOTEMPTY, 145}, {0, 0}};
  for (const auto &c : cases) EXPECT_EQ(ulErrnoToError(c.err), c.code) << "errno " << c.err;
}

TEST(UlError, LastErrorIsPerThread) {
  ulSetLastError(5);
  // Starts at 1, so the 0 expected below can only have come from the new thread's own copy.
  DWORD seen = 1;
  std::thread([&] {
    seen = ulGetLastError();
    ulSetLastErrorFromErrno(ENOSPC);
  }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(ulGetLastError(), 5u);
}

}  // namespace
