// Command tests make layer images under the process-wide virtual memory, and show dialogs of the common
// controls (the export progress dialog) as the program does after its start.
#include <gtest/gtest.h>

#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/windows.h"

namespace {

class CommandEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
    const INITCOMMONCONTROLSEX controls{8, 0x715};
    InitCommonControlsEx(&controls);
  }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommandEnvironment);

}  // namespace
