// Plug-in host tests run over the process-wide virtual memory.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class PlugInEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlugInEnvironment);

}  // namespace
