// The tests of the older engine draw into tiled images over the process-wide virtual memory.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class LegacyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new LegacyEnvironment);

}  // namespace
