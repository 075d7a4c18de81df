// What the common dialogs share: the thread's extended error.
#pragma once

#include "platform/win/windef.h"

namespace qvw {
void setCommDlgError(DWORD code);
}  // namespace qvw
