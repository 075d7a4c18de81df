// Loading a plug-in library. The system loader maps a library without reading it through, so a file cut
// short ends the process (SIGBUS) when the loader touches the part that is not there, and one damaged
// inside ends it while the loader relocates it: a plug-in file is looked at, and tried in a child
// process, before it is handed over.
#pragma once

#include <string>

#include "platform/win/windows.h"

// Why the file at native path is not a whole shared library of this machine (ELF magic, class, byte
// order, machine, and every program header's file extent inside the file); empty when it is one.
std::string qvPlugInLibraryFault(const char *nativePath);

// LoadLibraryA for a plug-in: a file that is not a whole library of this machine, or one that fails to
// load in a child process (with trial, the first calls the host makes into it, run there too), is
// skipped with a line on the standard error, and null is answered as for a library that cannot be
// loaded. The child's verdict is kept by path, size and modification time: a file is tried once.
HMODULE qvLoadPlugInLibrary(const char *path, int (*trial)(HMODULE) = nullptr);
// How many libraries were tried in a child so far.
int qvPlugInTrialCount();
