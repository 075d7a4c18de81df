/*
 * Finds the module that contains this function and attaches its resources once, on the first call.
 */
#include "common/base/ucbasestrings.h"

#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"

HMODULE ucGetLibraryInstance() {
  static const HMODULE instance = [] {
    HMODULE m = ulGetModuleHandle(reinterpret_cast<const void *>(&ucGetLibraryInstance));
    qvResAttachModule(m, "qvwCmn");
    return m;
  }();
  return instance;
}
