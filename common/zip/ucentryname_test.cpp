#include "common/zip/ucentryname.h"

#include <gtest/gtest.h>

TEST(UCEntryName, RefusesNamesThatLeaveTheTarget) {
  struct Case {
    const char *name;
    int folders;
    int safe;
  } cases[] = {
      {"a.txt", 0, 1},         {"a/b/c.txt", 1, 1},    {"a/", 1, 1},         {"a//b", 1, 1},
      {"a..b.txt", 1, 1},      {"..a", 0, 1},          {"./a", 1, 1},        {"", 1, 0},
      {"/etc/passwd", 1, 0},   {"../x.txt", 1, 0},     {"a/../../x", 1, 0},  {"a/..", 1, 0},
      {"..", 0, 0},            {"c:/y", 1, 0},         {"c:y", 0, 0},        {"a\\b", 1, 0},
      {"\\x", 1, 0},           {"a/b", 0, 0},
      // CP932: the trail byte 0x5C of a double-byte character is not a separator.
      {"\x95\x5C.txt", 0, 1},  {"d/\x83\x5C", 1, 1},   {"\x95", 0, 0},
      // A lead byte before a separator is no character: the separator stays one.
      {"a\xF0/b", 0, 0},       {"\x83/..", 1, 0},      {"\x83\x7F", 0, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(ucIsSafeEntryName(c.name, c.folders), c.safe) << c.name;
  EXPECT_EQ(ucIsSafeEntryName(nullptr, 1), 0);
}
