// The alert of a file that could not be read: the file's name and, after it, the failure's own words.
#pragma once

class UCException;

// "%s could not be read." and why: the library's text 103, a file name and a reason, a warning.
inline constexpr unsigned UC_ALERT_READ_FAILED = 0x44400067u;

// The failure raised again with the read alert, its code kept. A cancel, or a failure whose thrower
// gave words of its own, passes as it is.
[[noreturn]] void ucThrowReadFailure(const UCException &failure, const char *fileName);
[[noreturn]] void ucThrowReadFailure(int code, const char *fileName);
