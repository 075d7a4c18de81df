// Consistency checks of the history's own bookkeeping. A failed check is a fault of the program: the
// checked build and the tests stop at it; the program people run refuses the operation instead (a
// UCException with the internal-fault alert, after writing where it failed to stderr), so that the
// page is not lost with it.
#pragma once

inline constexpr int DO_CHECK_FAILED = 0x200D0C4B;
// An error alert of the program's text table (text 963).
inline constexpr unsigned DO_ALERT_INTERNAL_FAULT = 0x008003C3u;

[[noreturn]] void DoCheckFailed(const char *condition, const char *file, int line, const char *function);
// The test hooks: refusing selects the behaviour of the program people run; every check fails while
// failures are forced.
bool DoCheckRefuses();
void DoCheckSetRefusing(bool refuse);
bool DoCheckForcedToFail();
void DoCheckForceFailure(bool fail);

#define DO_CHECK(condition) \
  ((condition) && !DoCheckForcedToFail() ? void(0) : DoCheckFailed(#condition, __FILE__, __LINE__, __func__))
