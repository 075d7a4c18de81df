// Conversion between the program's narrow text (CP932, or CP936 when the program chose it) and Unicode.
// The tables come from iconv once per process and page; only mappings that convert back to the same
// character are used, so no character is silently replaced by a look-alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// False when the system's iconv offers no CP932; every conversion then fails.
bool ucCodePageAvailable();

// A CP932 byte that starts no known character, or a double-byte code with no Unicode form,
// becomes U+FFFD. Returns false only when the tables are unavailable.
bool ucAnsiToUTF16(const char *src, size_t bytes, std::u16string &out);
// A character with no CP932 form (a lone surrogate among them) becomes '?' and sets *usedDefault.
bool ucUTF16ToAnsi(const char16_t *src, size_t units, std::string &out, bool *usedDefault);
// The same into the given page (932 or 936) whatever the process's page is: for text another program
// reads in its own page.
bool ucUTF16ToCodePage(const char16_t *src, size_t units, unsigned codePage, std::string &out, bool *usedDefault);

// Where the program meets Linux (file names, display, clipboard): CP932 to and from UTF-8.
// Invalid UTF-8 bytes count as characters without a CP932 form.
bool ucAnsiToUTF8(const char *src, std::string &out);
bool ucUTF8ToAnsi(const char *src, std::string &out, bool *usedDefault);
// Appends one code point as UTF-8 (a surrogate half as the three bytes of its value).
void ucAppendUTF8(uint32_t c, std::string &out);
