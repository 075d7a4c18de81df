// Golden pictures kept as text beside a test: QV_WRITE_GOLDEN=1 rewrites them from what the test drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Compares a drawn picture with the file of that name in the test's own folder.
inline void qvExpectGoldenText(const std::string &got, const char *name) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  const std::string path = std::string(dir ? dir : ".") + "/" + name;
  if (std::getenv("QV_WRITE_GOLDEN")) {
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    std::fputs(got.c_str(), f);
    std::fclose(f);
    return;
  }
  FILE *f = std::fopen(path.c_str(), "r");
  ASSERT_TRUE(f) << path;
  std::string want;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) want += buf;
  std::fclose(f);
  EXPECT_EQ(got, want);
}
