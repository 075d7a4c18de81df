/*
 * Escapes a byte string in one pass, copying plain bytes and expanding the others.
 */
#include "common/string/ucpercentencode.h"

#include <cstring>

std::string ucPercentEncode(const std::string &text, const char *keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    // c is tested before strchr, which would otherwise match a NUL byte against keep's terminator
    // and leave it unescaped.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || (c && keep && std::strchr(keep, c));
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
