// Numbers in texts and files use '.', whatever locale the toolkit set for the process.
#pragma once

#include <locale.h>

inline locale_t ucCLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Formats and reads numbers in the C locale for the life of the scope, on this thread only.
class UCScopedCLocale {
 public:
  UCScopedCLocale() : m_old(uselocale(ucCLocale())) {}
  ~UCScopedCLocale() { uselocale(m_old); }
  UCScopedCLocale(const UCScopedCLocale &) = delete;
  UCScopedCLocale &operator=(const UCScopedCLocale &) = delete;

 private:
  locale_t m_old;
};
