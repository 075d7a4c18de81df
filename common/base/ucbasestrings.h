// The common library's own texts (English and Japanese) and drawing patterns come from the resource
// library, attached under the library's module handle.
#pragma once

#include "platform/ulw/ulwtypes.h"

// The library's module handle; its texts are registered on first use.
HMODULE ucGetLibraryInstance();
