// What the common dialogs share: the thread's extended error.
#pragma once

#include <string>

#include "platform/win/windef.h"

namespace qvw {
void setCommDlgError(DWORD code);
// 0: no such printer; 1: one of the print system's; 2: one the driver configured.
int printerSource(const std::string &name);
// The sink folder the environment names for a started program (an absolute path), or empty.
std::string printSinkFromEnvironment();
// The paper a print system's queue takes by default, in tenths of a millimetre; false when it does not tell.
bool queuePaper(const std::string &name, int &width, int &length);
}  // namespace qvw
