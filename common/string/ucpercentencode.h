// Percent-encoding of bytes for addresses and desktop-entry paths.
#pragma once

#include <string>

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") and those in keep becomes
// "%XX" with upper-case hex digits.
std::string ucPercentEncode(const std::string &text, const char *keep = "");
