// printf formatting of wide texts. As the wide functions of the program's C run time do, %s and %c take
// wide (char16_t) arguments and %hs, %S and %hc multibyte (CP932) ones; numbers print with '.'.
// %n writes nothing.
#pragma once

#include <cstdarg>
#include <string>

std::u16string ucWideFormatV(const char16_t *format, va_list args);
