// The thread's last error under its system names; it is the utility library's own last error.
#pragma once

#include "platform/ulw/ulwtypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);
