/*
 * Keeps one process-wide hooks pointer, which SetShellHooks() swaps without taking ownership, so
 * an installed object must stay alive until it is replaced. While the pointer is null,
 * shellHooks() hands out a shared default object.
 */
#include "app/shell/shellhooks.h"

#include "app/shell/accelerator.h"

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
  SetMenuHooks(hooks);
  return previous;
}

void CShellHooks::SetMenuShortcuts(HMENU menu) {
  if (CAccelerator *set = GetShortcuts()) set->SetMenuShortcuts(menu);
}
