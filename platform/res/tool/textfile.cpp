/*
 * Turns authored UTF-8 text tables into code page bytes. ConvertTextTable and ReadTextEntries both
 * go through WalkTable, which splits the text into lines, parses each, refuses repeated ids,
 * converts the line and hands the result to the caller's visitor; one collects the converted
 * lines, the other the ids with their texts. The first bad line ends the walk, and both assign
 * their output only after the whole table has passed. ConvertToCodePage converts through iconv and
 * uses DecodeUtf8 to explain a failure; ConvertToUtf16 uses that decoder directly.
 */
#include "platform/res/tool/textfile.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <map>

namespace qvrc {

namespace {

std::string Located(const std::string &source, int line, const std::string &what) {
  return source + ":" + std::to_string(line) + ": " + what;
}

// The code point of the UTF-8 sequence at p and its length in bytes, or -1 when it is not one.
long DecodeUtf8(const unsigned char *p, size_t left, size_t *length = nullptr) {
  if (left == 0) return -1;
  const unsigned c = p[0];
  const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0 || static_cast<size_t>(n) + 1 > left) return -1;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. For C3 A9 that
  // leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  long v = n == 0 ? c : c & (0x3F >> n);
  for (int i = 1; i <= n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return -1;
    v = (v << 6) | (p[i] & 0x3F);
  }
  static const long kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the last code point. C0 80 decodes to 0,
  // below the 0x80 that a two-byte sequence must reach.
  if (v < kSmallest[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return -1;
  if (length) *length = static_cast<size_t>(n) + 1;
  return v;
}

struct Line {
  int number;
  std::string text;  // without its line end
};

std::vector<Line> SplitLines(const std::string &s) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  // With <=, text that ends in a line feed yields a last empty line, which ConvertTextTable needs
  // to put the final line end back.
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    std::string t = s.substr(start, end - start);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    lines.push_back(Line{number++, t});
    start = end + 1;
  }
  return lines;
}

// Reads one line: false with an error for a line that defines nothing; defines false for blank and
// comment lines.
bool ParseLine(const std::string &line, bool &defines, unsigned &id, std::string &text, std::string &what) {
  defines = false;
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return true;
  if (line.compare(i, 2, "//") == 0) return true;
  const size_t tokenEnd = line.find_first_of(" \t", i);
  const std::string token = line.substr(i, tokenEnd == std::string::npos ? std::string::npos : tokenEnd - i);
  unsigned long value = 0;
  // The length limit keeps value from overflowing for a token of digits; a longer one is refused
  // whatever its value.
  bool digits = !token.empty() && token.size() <= 5;
  for (char c : token) {
    if (c < '0' || c > '9') digits = false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (!digits || value < 1 || value > 65535) {
    what = "the id \"" + token + "\" is not a number from 1 to 65535";
    return false;
  }
  const size_t open = tokenEnd == std::string::npos ? std::string::npos : line.find('"', tokenEnd);
  // The text runs to the last quote of the line, so inner quotes need no escape and what follows
  // the last one is ignored.
  const size_t close = line.rfind('"');
  if (open == std::string::npos || close == open) {
    what = "id " + token + " has no text between two double quotes";
    return false;
  }
  text.clear();
  for (size_t k = open + 1; k < close; ++k) {
    // Escapes are resolved in UTF-8, where no byte of a multibyte character equals a backslash; in
    // CP932, 表 ends in 0x5C and would be misread. Unknown escapes, and a backslash just before the
    // closing quote, stay as written.
    if (line[k] == '\\' && k + 1 < close) {
      const char e = line[k + 1];
      const char r = e == '\\' ? '\\' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : 0;
      if (r) {
        text += r;
        ++k;
        continue;
      }
    }
    text += line[k];
  }
  id = static_cast<unsigned>(value);
  defines = true;
  return true;
}

std::string WithoutMark(const std::string &s) {
  return s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? s.substr(3) : s;
}

// Walks the table's lines, checking each, and hands every line and its meaning to visit.
template <typename Visit>
bool WalkTable(const std::string &utf8, const std::string &source, unsigned codePage, std::string &error, Visit visit) {
  std::map<unsigned, int> firstLine;
  for (const Line &l : SplitLines(WithoutMark(utf8))) {
    bool defines = false;
    unsigned id = 0;
    std::string text, what;
    if (!ParseLine(l.text, defines, id, text, what)) {
      error = Located(source, l.number, what);
      return false;
    }
    if (defines) {
      auto [it, fresh] = firstLine.emplace(id, l.number);
      if (!fresh) {
        error = Located(source, l.number,
                        "id " + std::to_string(id) + " is defined twice (first at line " + std::to_string(it->second) + ")");
        return false;
      }
    }
    std::string converted;
    // Converts the line as written, comments included, so a character without a form is refused
    // even in a comment.
    if (!ConvertToCodePage(l.text, converted, what, codePage)) {
      error = Located(source, l.number, what);
      return false;
    }
    if (!visit(l, defines, id, text, converted, what)) {
      error = Located(source, l.number, what);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ConvertToUtf16(const std::string &utf8, std::u16string &utf16, std::string &error) {
  std::u16string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 0;
    const long cp = DecodeUtf8(p + i, utf8.size() - i, &length);
    if (cp < 0) {
      error = "byte " + std::to_string(i + 1) + " is not UTF-8";
      return false;
    }
    i += length;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // A surrogate pair carries the 20 bits above 0x10000: U+1F600 leaves 0xF600, which gives
      // 0xD83D and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  utf16 = out;
  return true;
}

bool IsTextCodePage(unsigned codePage) { return codePage == 932 || codePage == 936; }

bool ConvertToCodePage(const std::string &utf8, std::string &converted, std::string &error, unsigned codePage) {
  converted.clear();
  if (!IsTextCodePage(codePage)) {
    error = "code page " + std::to_string(codePage) + " is not one a text table is kept in";
    return false;
  }
  if (utf8.empty()) return true;
  const std::string page = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open(page.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "the system has no " + page + " converter";
    return false;
  }
  // Both code pages take at most two bytes a character, and a character has at least one byte in
  // UTF-8, so the output cannot run out of room.
  std::string out(utf8.size() * 2 + 4, '\0');
  char *in = const_cast<char *>(utf8.data());
  size_t inLeft = utf8.size();
  char *o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  // Saved before iconv_close, which may change errno.
  const int err = errno;
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) {
    const size_t at = utf8.size() - inLeft;
    // iconv stops at the offending sequence, so at is its offset. EILSEQ can mean malformed input
    // or a character the page lacks; if the bytes there decode, it is the latter.
    const long cp = err == EILSEQ ? DecodeUtf8(reinterpret_cast<const unsigned char *>(utf8.data()) + at, inLeft) : -1;
    if (cp < 0) {
      error = "byte " + std::to_string(at + 1) + " is not UTF-8";
    } else {
      char u[24];
      std::snprintf(u, sizeof(u), "U+%04lX", cp);
      size_t len = 1;
      DecodeUtf8(reinterpret_cast<const unsigned char *>(utf8.data()) + at, inLeft, &len);
      error = std::string("the character ") + u + " '" + utf8.substr(at, len) + "' has no " + page + " form";
    }
    return false;
  }
  out.resize(out.size() - outLeft);
  converted = out;
  return true;
}

bool ConvertTextTable(const std::string &utf8, const std::string &source, std::string &converted, std::string &error,
                      unsigned codePage) {
  std::string out;
  const std::string input = WithoutMark(utf8);
  // One CRLF anywhere makes every line end of the output CRLF, so a file with mixed ends comes out
  // uniform.
  const bool crlf = input.find("\r\n") != std::string::npos;
  bool first = true;
  const bool ok = WalkTable(input, source, codePage, error,
                            [&](const Line &, bool, unsigned, const std::string &, const std::string &converted,
                                std::string &) {
                              if (!first) out += crlf ? "\r\n" : "\n";
                              first = false;
                              out += converted;
                              return true;
                            });
  if (ok) converted = out;
  return ok;
}

bool ReadTextEntries(const std::string &utf8, const std::string &source, std::vector<TextEntry> &entries,
                     std::string &error, unsigned codePage) {
  std::vector<TextEntry> out;
  const bool ok = WalkTable(utf8, source, codePage, error,
                            [&](const Line &, bool defines, unsigned id, const std::string &text, const std::string &,
                                std::string &what) {
                              if (!defines) return true;
                              TextEntry e{id, {}};
                              // The walk converted the raw line; the text with its escapes
                              // resolved needs a conversion of its own.
                              if (!ConvertToCodePage(text, e.text, what, codePage)) return false;
                              out.push_back(e);
                              return true;
                            });
  if (ok) entries = out;
  return ok;
}

}  // namespace qvrc
