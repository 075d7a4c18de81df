/*
 * Formats UTF-16 text by walking the format one directive at a time. Flags, width, precision and
 * size prefix are parsed before the conversion, because each '*' and each value must be taken from
 * the argument list in format order. Numbers are rebuilt as a narrow directive for snprintf, while
 * texts and characters are converted to UTF-16 and padded here. The scoped C locale lives for the
 * whole call.
 */
#include "common/string/ucwideformat.h"

#include <cstdio>
#include <cstring>

#include "common/string/uccodepage.h"
#include "common/string/ucmbstring.h"
#include "common/string/ucnumlocale_p.h"

namespace {

enum class Size { None, Char, Short, Long, LongLong, LongDouble, SizeT, IntMax, PtrDiff, Wide };

// Calls snprintf twice, first to measure and then to fill, so no output length has to be guessed.
// T must be exactly the type the directive names. Each byte becomes one unit; an error or an empty
// result adds nothing.
template <class T>
void PrintNarrow(const std::string &directive, T value, std::u16string &out) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (n <= 0) return;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), directive.c_str(), value);
#pragma GCC diagnostic pop
  for (int i = 0; i < n; ++i) out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

// Pads with spaces to width, counted in UTF-16 units: "ab" with width 5 gets three. A width of -1
// means none was given, and longer text is not cut.
void PutPadded(const char16_t *text, size_t n, int width, bool left, std::u16string &out) {
  size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
  if (!left) out.append(pad, u' ');
  out.append(text, n);
  if (left) out.append(pad, u' ');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string ucWideFormatV(const char16_t *f, va_list args) {
  UCScopedCLocale c;
  std::u16string out;
  while (*f) {
    if (*f != u'%') {
      out += *f++;
      continue;
    }
    // Kept so that an unfinished or unknown directive can be copied out as written.
    const char16_t *specStart = f++;
    if (*f == u'%') {
      out += u'%';
      ++f;
      continue;
    }
    std::string directive = "%";
    bool left = false;
    // The range test must come before the cast: 0x3020 would otherwise shrink to 0x20 and pass for
    // the space flag.
    while (*f && *f < 0x80 && std::strchr("-+ #0", static_cast<char>(*f))) {
      if (*f == u'-') left = true;
      directive += static_cast<char>(*f++);
    }
    int width = -1;
    if (*f == u'*') {
      width = va_arg(args, int);
      ++f;
      // A negative '*' width means left alignment: -5 acts as the flag '-' with width 5.
      if (width < 0) {
        left = true;
        width = -width;
        directive += '-';
      }
      directive += std::to_string(width);
    } else if (IsDigit(*f)) {
      width = 0;
      while (IsDigit(*f)) {
        width = width * 10 + (*f - u'0');
        directive += static_cast<char>(*f++);
      }
    }
    int precision = -1;
    if (*f == u'.') {
      ++f;
      if (*f == u'*') {
        precision = va_arg(args, int);
        ++f;
      } else {
        precision = 0;
        while (IsDigit(*f)) precision = precision * 10 + (*f++ - u'0');
      }
      // A negative '*' precision counts as not given, so it stays out of the directive and cuts no
      // text.
      if (precision >= 0) {
        directive += '.';
        directive += std::to_string(precision);
      }
    }
    Size size = Size::None;
    // Longer prefixes are tested before their first letter alone, or "hh" would be read as "h"
    // with an unknown conversion 'h'.
    if (f[0] == u'h' && f[1] == u'h') {
      size = Size::Char, f += 2;
    } else if (f[0] == u'h') {
      size = Size::Short, ++f;
    } else if (f[0] == u'l' && f[1] == u'l') {
      size = Size::LongLong, f += 2;
    } else if (f[0] == u'l') {
      size = Size::Long, ++f;
    } else if (f[0] == u'L') {
      size = Size::LongDouble, ++f;
    } else if (f[0] == u'z') {
      size = Size::SizeT, ++f;
    } else if (f[0] == u'j') {
      size = Size::IntMax, ++f;
    } else if (f[0] == u't') {
      size = Size::PtrDiff, ++f;
    } else if (f[0] == u'w') {
      size = Size::Wide, ++f;
    } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
      size = Size::LongLong, f += 3;
    } else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') {
      // The size stays None, which reads a plain int.
      f += 3;
    } else if (f[0] == u'I') {
      size = Size::SizeT, ++f;
    }
    char16_t conversion = *f;
    // The format ended inside a directive, so "%5" comes out as "%5".
    if (!conversion) {
      out.append(specStart, f);
      break;
    }
    ++f;
    switch (conversion) {
      case u'd':
      case u'i': {
        long long v;
        switch (size) {
          case Size::Long: v = va_arg(args, long); break;
          case Size::LongLong: v = va_arg(args, long long); break;
          case Size::SizeT: v = static_cast<long long>(va_arg(args, size_t)); break;
          case Size::IntMax: v = va_arg(args, intmax_t); break;
          case Size::PtrDiff: v = va_arg(args, ptrdiff_t); break;
          // Variadic calls promote char and short to int, so the value is cut back here: %hhd with
          // 300 prints 44.
          case Size::Char: v = static_cast<signed char>(va_arg(args, int)); break;
          case Size::Short: v = static_cast<short>(va_arg(args, int)); break;
          default: v = va_arg(args, int); break;
        }
        // The parsed size prefix was never put in the directive, so "ll" is its only one and
        // matches the widened value.
        PrintNarrow(directive + "lld", v, out);
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        unsigned long long v;
        switch (size) {
          case Size::Long: v = va_arg(args, unsigned long); break;
          case Size::LongLong: v = va_arg(args, unsigned long long); break;
          case Size::SizeT: v = va_arg(args, size_t); break;
          case Size::IntMax: v = va_arg(args, uintmax_t); break;
          case Size::PtrDiff: v = static_cast<unsigned long long>(va_arg(args, ptrdiff_t)); break;
          case Size::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Size::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          // Reading as unsigned avoids sign extension: %x with -1 prints ffffffff, not sixteen
          // digits.
          default: v = va_arg(args, unsigned); break;
        }
        PrintNarrow(directive + "ll" + static_cast<char>(conversion), v, out);
        break;
      }
      case u'e':
      case u'E':
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        if (size == Size::LongDouble)
          PrintNarrow(directive + "L" + static_cast<char>(conversion), va_arg(args, long double), out);
        else
          PrintNarrow(directive + static_cast<char>(conversion), va_arg(args, double), out);
        break;
      case u'p':
        PrintNarrow(directive + "p", va_arg(args, void *), out);
        break;
      case u'c':
      case u'C': {
        int v = va_arg(args, int);
        // %hc and plain %C take a multibyte character; %lC and %wC stay wide.
        bool narrow = size == Size::Short || (conversion == u'C' && size != Size::Long && size != Size::Wide);
        std::u16string unit;
        if (narrow) {
          char b = static_cast<char>(v);
          ucAnsiToUTF16(&b, 1, unit);
        } else {
          unit.assign(1, static_cast<char16_t>(v));
        }
        PutPadded(unit.data(), unit.size(), width, left, out);
        break;
      }
      case u's':
      case u'S': {
        bool narrow = size == Size::Short || (conversion == u'S' && size != Size::Long && size != Size::Wide);
        std::u16string text;
        if (narrow) {
          const char *s = va_arg(args, const char *);
          if (!s) s = "(null)";
          ucAnsiToUTF16(s, std::strlen(s), text);
        } else {
          const char16_t *s = va_arg(args, const char16_t *);
          text = s ? s : u"(null)";
        }
        size_t n = text.size();
        // Precision applies after conversion and counts UTF-16 units, not CP932 bytes, so %.1hs
        // keeps a two-byte character whole. The argument needs a terminator even with a precision,
        // as it is read in full first.
        if (precision >= 0 && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
        PutPadded(text.data(), n, width, left, out);
        break;
      }
      // The argument is still taken, so that later directives read their own.
      case u'n':
        (void)va_arg(args, void *);
        break;
      default:
        out.append(specStart, f);
        break;
    }
  }
  return out;
}
