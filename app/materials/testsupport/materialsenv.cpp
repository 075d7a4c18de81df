// The material tests' tones and layers live in the process-wide virtual memory.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class MaterialsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new MaterialsEnvironment);

}  // namespace
