/*
 * Reads a dialog item's text, accepts it as a decimal number within limits, and otherwise shows
 * the limits and selects the item's text for retyping. On failure the caller's value stays
 * untouched.
 */
#include "app/controls/intvaluecheck.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/base/ucalert.h"
#include "platform/win/dialog/windialog.h"

namespace {

constexpr unsigned kAlertOutOfRange = 0x8080000Bu;

}  // namespace

int ulwParseIntInRange(const char *text, int &value, int maximum, int minimum) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  // Blanks inside the text survive the trim and fail the digit test.
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  size_t at = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Nine digits at most, leading zeros included: 999999999 fits an int, so strtol cannot overflow.
  if (at == s.size() || s.size() - at > 9) return 0;
  for (size_t i = at; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < minimum || v > maximum) return 0;
  value = static_cast<int>(v);
  return 1;
}

int ulwIntValueCheck(HWND dialog, int id, int &value, int maximum, int minimum) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  if (ulwParseIntInRange(text, value, maximum, minimum)) return 1;
  char low[16], high[16];
  std::snprintf(low, sizeof low, "%d", minimum);
  std::snprintf(high, sizeof high, "%d", maximum);
  UCAlert alert;
  alert.SetAlertID(kAlertOutOfRange, 0, low, high);
  alert.doAlert(dialog);
  if (HWND item = GetDlgItem(dialog, id)) {
    SetFocus(item);
    SendMessageA(item, EM_SETSEL, 0, -1);
    // The item may be an edit or a combo box, and each has its own select message.
    SendMessageA(item, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }
  return 0;
}
