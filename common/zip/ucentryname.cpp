#include "common/zip/ucentryname.h"

#include "platform/ulw/ultext.h"

int ucIsSafeEntryName(const char *name, int folders) {
  if (!name || !*name || *name == '/') return 0;
  int componentStart = 0;
  for (int i = 0;; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0 || c == '/') {
      if (c == '/' && !folders) return 0;
      if (i - componentStart == 2 && name[componentStart] == '.' && name[componentStart + 1] == '.') return 0;
      if (c == 0) return 1;
      componentStart = i + 1;
      continue;
    }
    if (ulIsCP932LeadByte(c)) {
      // Only a real trail byte is passed over: a lead byte before the end or a separator leaves a
      // damaged name, whose separator the file system would still take as one.
      const unsigned char t = static_cast<unsigned char>(name[i + 1]);
      if (t < 0x40 || t == 0x7F || t > 0xFC) return 0;
      ++i;
      continue;
    }
    if (c == '\\' || c == ':') return 0;
  }
}
