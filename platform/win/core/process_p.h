// What the calls that start programs and close handles share. Only the implementation includes this header.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace qvw {

// The arguments of a command line: blanks separate them, double quotes group blanks into one, and a
// quote itself is never part of an argument.
std::vector<std::string> splitCommandLine(const char *line);

// Starts the program (a native path) with the arguments (CP932; the program's path when there are none)
// in the folder (CP932; the caller's when empty), never through a shell; -1 and the spawn's error when it
// cannot start. Nothing reaps the child.
pid_t spawnProgram(const std::string &program, const std::vector<std::string> &args, const char *folder, int *error);

// Closes a process handle; false when the handle is none.
bool closeProcessHandle(HANDLE handle);

}  // namespace qvw
