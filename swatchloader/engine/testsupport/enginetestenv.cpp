// The engine's tests run over the process-wide image memory, as an import run makes it.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
