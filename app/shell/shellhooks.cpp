#include "app/shell/shellhooks.h"

namespace {
CShellHooks *&installed() {
  static CShellHooks *hooks = nullptr;
  return hooks;
}
}  // namespace

CShellHooks &shellHooks() {
  static CShellHooks defaults;
  CShellHooks *hooks = installed();
  return hooks ? *hooks : defaults;
}

CShellHooks *SetShellHooks(CShellHooks *hooks) {
  CShellHooks *previous = installed();
  installed() = hooks;
  return previous;
}
