// The common library's own texts (English and Japanese), registered with the utility library's string
// loader under the library's module handle.
#pragma once

#include "platform/ulw/ulwtypes.h"

// The library's module handle; its texts are registered on first use.
HMODULE ucGetLibraryInstance();
