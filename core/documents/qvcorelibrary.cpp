/*
 * Finds the core library's module handle and starts the common library, each held in a
 * function-local static so that the work runs on the first call only.
 */
#include "core/documents/qvcorelibrary.h"

#include "common/dialog/uclibrary.h"
#include "platform/ulw/ultext.h"

HMODULE qvGetCoreLibraryInstance() {
  static const HMODULE instance = ulGetModuleHandle(reinterpret_cast<const void *>(&qvGetCoreLibraryInstance));
  return instance;
}

void qvInitializeCoreLibrary() {
  static const bool started = [] {
    qvGetCoreLibraryInstance();
    // One allocation-failure handler serves the process: the common library's.
    ucwInitializeLibrary();
    return true;
  }();
  (void)started;
}
