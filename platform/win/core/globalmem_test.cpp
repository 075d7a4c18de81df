/*
 * Tests the reading of the kernel's memory table twice over: the parser on made-up texts with
 * exact results, then the whole status call against /proc/meminfo read independently. The second
 * can only be approximate, as memory use moves between the two reads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/win/core/globalmem_p.h"
#include "platform/win/winbase.h"

namespace {

constexpr char kTable[] =
    "MemTotal:       24576000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:   12345678 kB\n"
    "Buffers:          200000 kB\n";

TEST(GlobalMemoryTable, TheAvailableLineIsFoundWhereverItStandsAndOnlyThere) {
  struct Case {
    const char *name;
    std::string text;
    bool found;
    uint64_t kb;
  } cases[] = {
      {"the kernel's table", kTable, true, 12345678},
      {"first line", "MemAvailable: 5 kB\nMemFree: 7 kB\n", true, 5},
      {"last line without its end", "MemFree: 7 kB\nMemAvailable:\t\t42 kB", true, 42},
      {"no unit", "MemAvailable: 9\n", true, 9},
      {"zero", "MemAvailable: 0 kB\n", true, 0},
      {"older kernels have no such line", "MemTotal: 100 kB\nMemFree: 50 kB\n", false, 0},
      {"empty", "", false, 0},
      {"a longer name", "MemAvailableX: 5 kB\n", false, 0},
      {"not at a line's start", "Low MemAvailable: 5 kB\n", false, 0},
      {"a name that only begins alike", "MemAvail: 5 kB\nMemAvailable: 6 kB\n", true, 6},
      {"no figure", "MemAvailable:  kB\nMemFree: 5 kB\n", false, 0},
      {"the name alone at the end", "MemFree: 5 kB\nMemAvailable:", false, 0},
      {"a figure past 64 bits of bytes", "MemAvailable: 18014398509481984 kB\n", false, 0},
      {"the largest that fits", "MemAvailable: 18014398509481983 kB\n", true, 18014398509481983ull},
  };
  for (const Case &c : cases) {
    // 77 is no multiple of 1024, so it cannot come from a parsed figure; finding it afterwards
    // proves that a failed parse wrote nothing.
    uint64_t bytes = 77;
    EXPECT_EQ(qvw::ParseMemAvailable(c.text.data(), c.text.size(), &bytes), c.found) << c.name;
    EXPECT_EQ(bytes, c.found ? c.kb * 1024 : 77u) << c.name;
  }
  // A text cut short ends where its size says, not at a terminator.
  const std::string cut = "MemAvailable: 123456 kB\n";
  uint64_t bytes = 0;
  // The name, its colon and the space take 14 characters, so 17 leaves just "123" of the figure.
  ASSERT_TRUE(qvw::ParseMemAvailable(cut.data(), 17, &bytes));
  EXPECT_EQ(bytes, 123u * 1024);
}

TEST(GlobalMemoryTable, TheStatusAgreesWithTheKernelsTableOverRepeatedCalls) {
  for (int i = 0; i < 3; ++i) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // Repeated because the implementation keeps the table open: a later call must read it from the
    // start again.
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    std::ifstream table("/proc/meminfo");
    std::string line;
    unsigned long long kb = 0;
    while (std::getline(table, line))
      if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kb) == 1) break;
    ASSERT_GT(kb, 0u);
    // Read a moment apart: the figures differ by what the system did meanwhile.
    const uint64_t other = uint64_t(kb) * 1024, own = status.ullAvailPhys;
    // A sixteenth of the physical memory is allowed as drift, for example 1 GiB on a 16 GiB
    // machine.
    EXPECT_LT(own > other ? own - other : other - own, status.ullTotalPhys / 16);
    EXPECT_LE(own, status.ullTotalPhys);
  }
  MEMORYSTATUSEX wrong{};
  // One byte less than the structure's size is enough for a refusal, as the length has to match
  // exactly.
  wrong.dwLength = sizeof wrong - 1;
  EXPECT_FALSE(GlobalMemoryStatusEx(&wrong));
}

}  // namespace
