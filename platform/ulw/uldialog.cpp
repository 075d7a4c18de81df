/*
 * Reads a number from a dialog item, limits it to a range and writes it back, through two
 * replaceable procs that are never null.
 */
#include "platform/ulw/uldialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int NoText(HWND, int, char *buffer, int size) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
void Nowhere(HWND, int, const char *) {}

std::atomic<ULDLGGETTEXTPROC> g_getText{NoText};
std::atomic<ULDLGSETTEXTPROC> g_setText{Nowhere};

}  // namespace

void ulSetDialogTextProcs(ULDLGGETTEXTPROC get, ULDLGSETTEXTPROC set) {
  g_getText.store(get ? get : NoText);
  g_setText.store(set ? set : Nowhere);
}

// Answers 0, leaving item and value untouched, without a finite leading number. Trailing text is
// dropped: "12abc" becomes 12. The value stored is not rounded by format. Needs minimum <=
// maximum.
int ulwDoubleValueCheck(HWND dialog, int item, double minimum, double maximum, const char *format, double *value) {
  char text[128] = "";
  g_getText.load()(dialog, item, text, static_cast<int>(sizeof text));
  text[sizeof text - 1] = 0;
  char *end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return 0;
  v = std::clamp(v, minimum, maximum);
  char corrected[128];
  std::snprintf(corrected, sizeof corrected, format ? format : "%g", v);
  g_setText.load()(dialog, item, corrected);
  if (value) *value = v;
  return 1;
}
