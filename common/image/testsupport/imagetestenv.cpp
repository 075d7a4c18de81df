// Image tests run over the process-wide virtual memory with a small budget, so eviction happens.
#include <gtest/gtest.h>

#include "common/image/testsupport/imagetestenv.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

class ImageEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(kImageTestBudget, static_cast<const char *>(nullptr), 0); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new ImageEnvironment);

}  // namespace

UCVOffscreen *NewImage(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}
