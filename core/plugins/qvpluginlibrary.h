// Loading a plug-in library. The system loader maps a library without reading it through, so a file cut
// short ends the process (SIGBUS) when the loader touches the part that is not there: a plug-in file is
// looked at before it is handed over.
#pragma once

#include <string>

#include "platform/win/windows.h"

// Why the file at native path is not a whole shared library of this machine (ELF magic, class, byte
// order, machine, and every program header's file extent inside the file); empty when it is one.
std::string qvPlugInLibraryFault(const char *nativePath);

// LoadLibraryA for a plug-in: a file that is not a whole library of this machine is skipped with a line on
// the standard error, and null is answered as for a library that cannot be loaded.
HMODULE qvLoadPlugInLibrary(const char *path);
