/*
 * Creates the process-wide virtual memory before the first test runs, because the images from
 * NewMixerImage are created over it.
 */
#include "common/mixer/testsupport/mixertestenv.h"

#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"

namespace {

class MixerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(8u << 20, static_cast<const char *>(nullptr), 0); }
};

// Registration runs during static initialisation, and the test framework takes ownership of the
// environment.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new MixerEnvironment);

}  // namespace

MixerImage NewMixerImage(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return MixerImage(image);
}
