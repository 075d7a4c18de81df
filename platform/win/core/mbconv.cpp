// Conversion between the ANSI code page (CP932) or UTF-8 and UTF-16, through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ulw/ultext.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winnls.h"

namespace {


// Converts all of in; false at a sequence the target has no form for.
bool convert(const char *to, const char *from, const char *in, size_t size, std::string &out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(size * 4 + 4, '\0');
  char *ip = const_cast<char *>(in), *op = out.data();
  size_t inLeft = size, outLeft = out.size();
  const bool ok = iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok;
}

const char *nameOf(UINT codePage) {
  if (codePage == CP_UTF8) return "UTF-8";
  if (codePage == 932) return "CP932";
  if (codePage == 936) return "CP936";
  return ulAnsiCodePageName();
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLength, LPWSTR dst, int dstSize) {
  if (!src || dstSize < 0) {
    qvw::setLastError(87);
    return 0;
  }
  const size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
  std::string bytes;
  if (!convert("UTF-16LE", nameOf(codePage), src, n, bytes)) {
    qvw::setLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  const int units = static_cast<int>(bytes.size() / 2);
  if (dstSize == 0) return units;
  if (units > dstSize) {
    qvw::setLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, bytes.data(), bytes.size());
  return units;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLength, LPSTR dst, int dstSize, LPCSTR,
                        BOOL *usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!src || dstSize < 0) {
    qvw::setLastError(87);
    return 0;
  }
  size_t n = 0;
  if (srcLength < 0) {
    while (src[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(srcLength);
  }
  std::string bytes;
  if (!convert(nameOf(codePage), "UTF-16LE", reinterpret_cast<const char *>(src), n * 2, bytes)) {
    qvw::setLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  const int size = static_cast<int>(bytes.size());
  if (dstSize == 0) return size;
  if (size > dstSize) {
    qvw::setLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, bytes.data(), bytes.size());
  return size;
}
