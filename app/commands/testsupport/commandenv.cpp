// Command tests make layer images under the process-wide virtual memory.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class CommandEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommandEnvironment);

}  // namespace
