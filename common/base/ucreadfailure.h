// The alert of a file that could not be read: the file's name and, after it, the failure's own words.
#pragma once

#include "common/base/ucalert.h"

class UCException;

// "%s could not be read." and why: the library's text 103, a file name and a reason, a warning.
inline constexpr unsigned UC_ALERT_READ_FAILED = 0x44400067u;

// The alert that tells of the failure: the read alert, or the failure's own when it is a cancel or its
// thrower gave words of its own.
UCAlert ucReadFailureAlert(const UCException &failure, const char *fileName);
// The failure raised again with that alert, its code kept.
[[noreturn]] void ucThrowReadFailure(const UCException &failure, const char *fileName);
[[noreturn]] void ucThrowReadFailure(int code, const char *fileName);
