// Loading a plug-in library. The system loader maps a library without reading it through, so a file cut
// short ends the process (SIGBUS) when the loader touches the part that is not there, and one damaged
// inside ends it while the loader relocates it: a plug-in file is looked at, and tried in a child
// process, before it is handed over.
#pragma once

#include <string>
#include <vector>

#include "platform/win/windows.h"

// Why the file at native path is not a whole shared library of this machine (ELF magic, class, byte
// order, machine, and every program header's file extent inside the file); empty when it is one.
std::string qvPlugInLibraryFault(const char *nativePath);

// LoadLibraryA for a plug-in: a file that is not a whole library of this machine, or one that fails to
// load in a child process (with trial, the calls the host makes into it run there too, and the library
// is unloaded as the program's end unloads it), or whose trial does not end in 20 seconds, is skipped
// with a line on the standard error, and null is answered as for a library that cannot be loaded. The
// child's verdict is kept by path, with the file's size, modification time, inode number and inode
// change time: a file is tried once, and again when it is rewritten even in place.
HMODULE qvLoadPlugInLibrary(const char *path, int (*trial)(HMODULE) = nullptr);
// The trials of those of the libraries that have no verdict yet, side by side, so that the time of
// several that hang does not add up; qvLoadPlugInLibrary then finds their verdicts.
void qvTryPlugInLibraries(const std::vector<std::string> &paths, int (*trial)(HMODULE));
// How many libraries were tried in a child so far.
int qvPlugInTrialCount();
// For tests: the time a trial is given, in milliseconds; 0 gives back the 20 seconds.
void qvSetPlugInTrialTime(int milliseconds);
