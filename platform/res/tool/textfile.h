// Text tables as authored: UTF-8 lines of an id and a quoted text, checked and converted to the bytes
// the program reads: CP932, or CP936 for the tables of the material pack programs.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

struct TextEntry {
  unsigned id;
  std::string text;  // in the table's code page, escapes resolved
};

// The code pages a table may be converted to.
bool IsTextCodePage(unsigned codePage);

// Converts one Unicode text from UTF-8 to the code page (932 unless given). On failure answers false and
// an error naming the first character that has no form there (or the first byte that is not UTF-8).
bool ConvertToCodePage(const std::string &utf8, std::string &converted, std::string &error, unsigned codePage = 932);
inline bool ConvertToCP932(const std::string &utf8, std::string &cp932, std::string &error) {
  return ConvertToCodePage(utf8, cp932, error, 932);
}

// Converts one text from UTF-8 to UTF-16; false with an error at the first byte that is not UTF-8.
bool ConvertToUtf16(const std::string &utf8, std::u16string &utf16, std::string &error);

// Checks a whole table and converts it, comments and escapes kept as written, for a reader of the line
// format. A line that is not a comment must hold an id of 1 to 65535 and a quoted text; an id defined
// twice is refused. Errors read "<source>:<line>: <what>". A leading byte-order mark is dropped.
bool ConvertTextTable(const std::string &utf8, const std::string &source, std::string &converted,
                      std::string &error, unsigned codePage = 932);

// The same checks, answering each id's text with its escapes resolved, in the order of the file.
bool ReadTextEntries(const std::string &utf8, const std::string &source, std::vector<TextEntry> &entries,
                     std::string &error, unsigned codePage = 932);

}  // namespace qvrc
