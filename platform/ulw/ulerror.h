// The per-thread last error of the utility library, in Win32 numbers, and the one place where POSIX
// errno values become those numbers.
#pragma once

#include "platform/ulw/ulwtypes.h"

// The last error of this thread's memory, file and disk calls; 0 until one fails.
DWORD ulGetLastError();
void ulSetLastError(DWORD code);

// The Win32 number for an errno value: ENOENT 2, ENOTDIR 3, EACCES and EPERM 5, ENOMEM 8, EBUSY and
// ETXTBSY 32, ENOSPC 39, EEXIST 80, ENAMETOOLONG 206; others as close as Win32 has, else 31.
DWORD ulErrnoToError(int err);
// Sets this thread's last error from errno (or from the given value) and answers it.
DWORD ulSetLastErrorFromErrno();
DWORD ulSetLastErrorFromErrno(int err);
