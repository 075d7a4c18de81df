/*
 * Runs a table of inputs through ucPercentEncode and compares the exact escaped text.
 */
#include "common/string/ucpercentencode.h"

#include <gtest/gtest.h>

TEST(PercentEncode, KeepsUnreservedAndAskedBytes) {
  const struct {
    // A std::string rather than a char pointer, so that an input can hold a NUL byte.
    std::string in;
    const char *keep;
    const char *want;
  } cases[] = {
      {"a-Z_0.~", "", "a-Z_0.~"},
      {"a b&c=d#", "", "a%20b%26c%3Dd%23"},
      {"/tmp/x y", "/", "/tmp/x%20y"},
      {"/tmp", "", "%2Ftmp"},
      {"\xE3\x81\x82", "", "%E3%81%82"},
      {std::string("a\0b", 3), "", "a%00b"},
  };
  for (const auto &c : cases) EXPECT_EQ(ucPercentEncode(c.in, c.keep), c.want) << c.want;
}
