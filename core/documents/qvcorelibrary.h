// The core library's start, in place of work done when the library is loaded: its module handle, and
// the common library's start with its rule that a failed allocation raises error 8. A second call does
// nothing; QVMain::Initialize makes the first.
#pragma once

#include "platform/ulw/ulwtypes.h"

void qvInitializeCoreLibrary();
// The core library's own module.
HMODULE qvGetCoreLibraryInstance();
