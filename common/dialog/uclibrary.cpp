#include "common/dialog/uclibrary.h"

#include <new>

#include "common/base/ucbasestrings.h"
#include "common/dialog/ucwdialog.h"
#include "common/window/ucwenv.h"

namespace {

bool g_started = false;
std::new_handler g_previous = nullptr;

struct BadAllocation : std::bad_alloc {
  const char *what() const noexcept override { return "bad allocation"; }
};

[[noreturn]] void outOfMemory() { throw BadAllocation(); }

}  // namespace

void ucwInitializeLibrary() {
  if (g_started) return;
  g_started = true;
  *ucwGetHiDpiHelper() = CHiDpiHelper::FromScreen();
  ucGetLibraryInstance();
  ucwInitializeWindowEnvironment();
  g_previous = std::set_new_handler(outOfMemory);
}

void ucwTerminateLibrary() {
  if (!g_started) return;
  std::set_new_handler(g_previous);
  g_previous = nullptr;
  g_started = false;
}
