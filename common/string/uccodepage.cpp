#include "common/string/uccodepage.h"

#include <iconv.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/ulw/ultext.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// CP932 leads 0x81-0x9F and 0xE0-0xFC with trails 0x40-0xFC; CP936 (GBK) leads and trails run to 0xFE.
bool IsTrailByte(unsigned char c, UINT page) { return c >= 0x40 && c <= (page == 936 ? 0xFE : 0xFC) && c != 0x7F; }
bool IsLeadByte(unsigned char c, UINT page) {
  return page == 936 ? c >= 0x81 && c <= 0xFE : (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Row of a lead byte in the double-byte table: CP932's 0x81-0x9F, then 0xE0-0xFC; CP936's in order.
int LeadRow(unsigned char lead, UINT page) {
  if (page == 936) return lead - 0x81;
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}
constexpr int kLeadRows = 0xFE - 0x81 + 1;

// Built once per page from iconv. 0 marks a code without a character (the NUL maps to itself).
struct CodeTables {
  UINT page;
  bool available = false;
  char16_t single[256] = {};
  std::vector<char16_t> dbcs;      // kLeadRows x 256
  std::vector<uint16_t> encode;    // 65536: the page's code (< 0x100 single byte) or 0

  explicit CodeTables(UINT codePage) : page(codePage), dbcs(kLeadRows * 256, 0), encode(65536, 0) {
    const char *wide = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open(wide, page == 936 ? "CP936" : "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto decode = [cd](const unsigned char *in, size_t n) -> char16_t {
      char16_t out[4];
      char *ip = const_cast<char *>(reinterpret_cast<const char *>(in));
      char *op = reinterpret_cast<char *>(out);
      size_t il = n, ol = sizeof(out);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
      if (sizeof(out) - ol != sizeof(char16_t)) return 0;  // no single unit: treat as unmapped
      return out[0];
    };
    for (int b = 1; b < 256; ++b) {
      if (IsLeadByte(static_cast<unsigned char>(b), page)) continue;
      unsigned char in = static_cast<unsigned char>(b);
      single[b] = decode(&in, 1);
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead), page)) continue;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail), page)) continue;
        unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        dbcs[LeadRow(in[0], page) * 256 + trail] = decode(in, 2);
      }
    }
    iconv_close(cd);

    for (int b = 1; b < 256; ++b)
      if (single[b] && !encode[single[b]]) encode[single[b]] = static_cast<uint16_t>(b);
    auto take = [this](int from, int to) {
      for (int lead = from; lead <= to; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          if (!IsTrailByte(static_cast<unsigned char>(trail), page)) continue;
          char16_t u = dbcs[LeadRow(static_cast<unsigned char>(lead), page) * 256 + trail];
          if (u && !encode[u]) encode[u] = static_cast<uint16_t>((lead << 8) | trail);
        }
    };
    if (page == 936) {
      take(0x81, 0xFE);
    } else {
      // Where several codes give one character, the encoder takes the standard one: single bytes, JIS X
      // 0208 rows, then the NEC row 13, the IBM extensions, the NEC-selected IBM rows, the rest.
      take(0x81, 0x84);
      take(0x88, 0x9F);
      take(0xE0, 0xEA);
      take(0x87, 0x87);
      take(0xFA, 0xFC);
      take(0xED, 0xEE);
      take(0x85, 0x86);
      take(0xEB, 0xEC);
      take(0xEF, 0xF9);
    }
    available = true;
  }
};

const CodeTables &TablesOf(UINT page) {
  if (page == 936) {
    static const CodeTables gbk(936);
    return gbk;
  }
  static const CodeTables shiftJis(932);
  return shiftJis;
}

// The tables of the process's ANSI code page.
const CodeTables &Tables() { return TablesOf(ulGetAnsiCodePage()); }

void EncodeUnit(const CodeTables &t, uint32_t c, std::string &out, bool &usedDefault) {
  uint16_t code = c < 0x10000 ? t.encode[c] : 0;
  if (c == 0) {
    out += '\0';
  } else if (code == 0) {
    out += '?';
    usedDefault = true;
  } else if (code < 0x100) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
}

// The next code point of a UTF-8 text, or UINT32_MAX for a malformed sequence (one byte consumed).
uint32_t NextUTF8(const unsigned char *&p) {
  unsigned char b = *p++;
  if (b < 0x80) return b;
  int extra;
  uint32_t c, min;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, c = b & 0x07, min = 0x10000;
  } else {
    return UINT32_MAX;
  }
  const unsigned char *q = p;
  for (int i = 0; i < extra; ++i, ++q) {
    if ((*q & 0xC0) != 0x80) return UINT32_MAX;
    c = (c << 6) | (*q & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return UINT32_MAX;
  p = q;
  return c;
}

}  // namespace

void ucAppendUTF8(uint32_t c, std::string &out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool ucCodePageAvailable() { return Tables().available; }

bool ucAnsiToUTF16(const char *src, size_t bytes, std::u16string &out) {
  const CodeTables &t = Tables();
  out.clear();
  if (!t.available) return false;
  auto s = reinterpret_cast<const unsigned char *>(src);
  out.reserve(bytes);
  for (size_t i = 0; i < bytes;) {
    unsigned char b = s[i];
    if (IsLeadByte(b, t.page)) {
      // A lead byte without a trail is one bad character; what follows it is read afresh.
      if (i + 1 < bytes && IsTrailByte(s[i + 1], t.page)) {
        char16_t u = t.dbcs[LeadRow(b, t.page) * 256 + s[i + 1]];
        out += u ? u : kReplacement;
        i += 2;
      } else {
        out += kReplacement;
        ++i;
      }
    } else {
      out += (b == 0 || t.single[b]) ? t.single[b] : kReplacement;
      ++i;
    }
  }
  return true;
}

bool ucUTF16ToAnsi(const char16_t *src, size_t units, std::string &out, bool *usedDefault) {
  return ucUTF16ToCodePage(src, units, ulGetAnsiCodePage(), out, usedDefault);
}

bool ucUTF16ToCodePage(const char16_t *src, size_t units, unsigned codePage, std::string &out, bool *usedDefault) {
  const CodeTables &t = TablesOf(codePage);
  out.clear();
  bool lost = false;
  if (!t.available) {
    if (usedDefault) *usedDefault = false;
    return false;
  }
  out.reserve(units * 2);
  for (size_t i = 0; i < units; ++i) {
    char16_t u = src[i];
    // A surrogate pair is one character, and CP932 has none of them.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) ++i;
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += '?';
      lost = true;
    } else {
      EncodeUnit(t, u, out, lost);
    }
  }
  if (usedDefault) *usedDefault = lost;
  return true;
}

bool ucAnsiToUTF8(const char *src, std::string &out) {
  out.clear();
  std::u16string wide;
  if (!ucAnsiToUTF16(src, std::char_traits<char>::length(src), wide)) return false;
  out.reserve(wide.size() * 3);
  for (char16_t u : wide) ucAppendUTF8(u, out);
  return true;
}

bool ucUTF8ToAnsi(const char *src, std::string &out, bool *usedDefault) {
  const CodeTables &t = Tables();
  out.clear();
  bool lost = false;
  if (t.available) {
    for (auto p = reinterpret_cast<const unsigned char *>(src); *p;) {
      uint32_t c = NextUTF8(p);
      if (c == UINT32_MAX) {
        out += '?';
        lost = true;
      } else {
        EncodeUnit(t, c, out, lost);
      }
    }
  }
  if (usedDefault) *usedDefault = lost;
  return t.available;
}
