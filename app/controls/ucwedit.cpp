/*
 * Runs an edit field that filters typing by kind, checks its content when the focus leaves or a
 * dialog asks, and switches the input method along with the focus. SetNumberRange and SetKind
 * choose the kind, and ApplyKindToWindow carries it to the window, at once or later from OnAttach.
 * Keys go through OnChar; leaving goes through OnKillFocus to Validate, which reads with the Get
 * methods, and the number readers show a corrected value through the Set methods. SetText appends
 * the unit and GetText cuts it off again, so callers deal with the bare value.
 */
#include "app/controls/ucwedit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <new>
#include <vector>

#include "common/base/ucexception.h"

namespace {

// One switch shared by all edits in the process, on until it is turned off.
int32_t &inputMethodSwitch() {
  static int32_t on = 1;
  return on;
}

// The smallest n >= 1 with value below 10^n.
int digitsOf(double value) {
  // 250 is below neither 10 nor 100 but below 1000, which gives 3; 0 gives 1. The cap ends the
  // loop for an infinite value, which no limit exceeds.
  int n = 1;
  for (double limit = 10.0; value >= limit && n < 310; limit *= 10.0) ++n;
  return n;
}

bool isDigit(unsigned ch) { return ch >= '0' && ch <= '9'; }

void refuse() { MessageBeep(MB_OK); }

}  // namespace

void UCWEdit::SetInputMethodControl(int on) { inputMethodSwitch() = on ? 1 : 0; }
int UCWEdit::IsInputMethodControl() { return inputMethodSwitch(); }

int UCWEdit::GetTextLimit() const {
  switch (m_kind) {
    case KIND_EXISTING_PATH:
      return 260;
    case KIND_FILE_NAME:
      return 256;
    case KIND_DECIMAL:
    case KIND_DECIMAL_POSITIVE:
    case KIND_INTEGER:
    case KIND_INTEGER_POSITIVE: {
      // Room for the longer bound, a sign, the decimals and the unit. With -100 to 50, "%.2f" and
      // the unit "mm": 3 digits, 1 for the sign, 2 + 1 for the decimals and their point, 2 + 1 for
      // the unit and its blank, 10 in all, just enough for "-100.00 mm".
      const double low = std::fabs(std::trunc(m_minimum)), high = std::trunc(m_maximum);
      int limit = digitsOf(low > high ? low : high);
      if (m_minimum < 0) ++limit;
      if (m_kind == KIND_DECIMAL || m_kind == KIND_DECIMAL_POSITIVE) {
        if (const char *point = std::strchr(m_format, '.')) limit += std::atoi(point + 1) + 1;
      }
      if (!m_unitText.IsEmpty()) limit += m_unitText.GetLength() + 1;
      return limit;
    }
    default:
      // For EM_LIMITTEXT, 0 means the largest length the control supports, not an empty field.
      return 0;
  }
}

void UCWEdit::ApplyKindToWindow() {
  // The kind may be set before a window is attached; OnAttach then applies it.
  if (!m_hWnd) return;
  SendMessageA(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(GetTextLimit()), 0);
  // ES_NUMBER would stop the minus sign and the point before they arrive, so the filtering is left
  // to OnChar.
  if (m_kind != KIND_TEXT)
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() & ~static_cast<DWORD>(ES_NUMBER)));
}

void UCWEdit::OnAttach() { ApplyKindToWindow(); }

void UCWEdit::SetNumberRange(double decimal, double maximum, double minimum, double defaultValue, int notifyOnEnter,
                             const char *format) {
  m_maximum = maximum;
  m_minimum = minimum;
  // A default outside the range moves to the nearer bound: with 1 to 10, a default of 0 becomes 1.
  if (minimum > defaultValue) defaultValue = minimum;
  if (maximum < defaultValue) defaultValue = maximum;
  m_defaultValue = defaultValue;
  m_negativeAllowed = minimum < 0 ? 1 : 0;
  m_format = format ? format : "%.1f";
  m_notifyOnEnter = notifyOnEnter;
  // The argument merely decides between whole and decimal numbers; the number of places comes from
  // the format.
  if (decimal == 0)
    m_kind = m_negativeAllowed ? KIND_INTEGER : KIND_INTEGER_POSITIVE;
  else
    m_kind = m_negativeAllowed ? KIND_DECIMAL : KIND_DECIMAL_POSITIVE;
  ApplyKindToWindow();
}

void UCWEdit::SetKind(int kind, int notifyOnEnter) {
  m_kind = kind;
  m_notifyOnEnter = notifyOnEnter;
  ApplyKindToWindow();
}

void UCWEdit::SetUnitText(const char *text) {
  // Ignored unless a number kind is already set, so the kind has to be chosen before the unit.
  if (m_kind < KIND_DECIMAL || m_kind > KIND_INTEGER_POSITIVE) return;
  m_unitText = text ? text : "";
  ApplyKindToWindow();
}

int UCWEdit::GetText(UCString &text) {
  text.Empty();
  if (!m_hWnd) return 0;
  try {
    const int length = GetWindowTextLengthA(m_hWnd);
    if (length <= 0) return 0;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (GetWindowTextA(m_hWnd, buffer.data(), length + 1) <= 0) return 0;
    // The unit follows the first blank: "12.5 mm" is read as "12.5".
    if (!m_unitText.IsEmpty())
      if (char *blank = std::strchr(buffer.data(), ' ')) *blank = '\0';
    text = buffer.data();
  } catch (const std::bad_alloc &) {
    text.Empty();
    return 0;
  } catch (const UCException &e) {
    // Lack of memory counts as an empty field, as for bad_alloc above; other errors go on to the
    // caller.
    if (e.GetErrorCode() != ERROR_NOT_ENOUGH_MEMORY) throw;
    text.Empty();
    return 0;
  }
  return text.IsEmpty() ? 0 : 1;
}

int UCWEdit::GetTextBuffer(char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated up front, so the buffer holds a valid string even when the answer is 0.
  buffer[0] = '\0';
  if (!m_hWnd || GetWindowTextA(m_hWnd, buffer, size) <= 0) return 0;
  if (!m_unitText.IsEmpty())
    if (char *blank = std::strchr(buffer, ' ')) *blank = '\0';
  return buffer[0] ? 1 : 0;
}

int UCWEdit::GetFilePath(UCFilePath &path, int mustExist) {
  UCString text;
  GetText(text);
  // Filled in before the check, so the caller gets the typed path even when it is refused.
  path = text.GetStr();
  if (mustExist && !path.IsExistence()) {
    refuse();
    return 0;
  }
  return 1;
}

namespace {

// The parsed value when it stands, else the default (nothing read) or the nearer bound; a value that had
// to change is shown and warned of when report is set.
template <class T, class Show>
int settle(T &value, bool read, T parsed, T fallback, T low, T high, bool anyValue, int report, Show show) {
  // With bounds 1 and 10, a parsed 25 makes value 10 and answers 0. The answer stays 0 although
  // value is now usable, so an OK is refused while the field shows the corrected number.
  if (read) {
    value = parsed;
    if (anyValue || (value <= high && value >= low)) return 1;
    value = value > high ? high : low;
  } else {
    value = fallback;
  }
  if (report) {
    show(value);
    MessageBeep(MB_ICONWARNING);
  }
  return 0;
}

}  // namespace

int UCWEdit::GetInt(int &value, int report) {
  UCString text;
  const bool read = GetText(text) != 0;
  // Three zeros stand for no range at all; taken literally they would accept nothing but 0.
  const bool anyValue = m_maximum == 0 && m_minimum == 0 && m_defaultValue == 0;
  return settle(value, read, read ? static_cast<int>(text.GetINT32()) : 0, static_cast<int>(m_defaultValue),
                static_cast<int>(m_minimum), static_cast<int>(m_maximum), anyValue, report,
                [this](int v) { SetInt(v); });
}

int UCWEdit::GetDouble(double &value, int report) {
  UCString text;
  const bool read = GetText(text) != 0;
  const bool anyValue = m_maximum == 0 && m_minimum == 0 && m_defaultValue == 0;
  return settle(value, read, read ? text.GetDOUBLE() : 0.0, m_defaultValue, m_minimum, m_maximum, anyValue, report,
                [this](double v) { SetDouble(v); });
}

void UCWEdit::SetText(const char *text) {
  if (!m_hWnd) return;
  UCString shown(text ? text : "");
  // An empty field stays empty: a unit alone reads as a value.
  if (!m_unitText.IsEmpty() && !shown.IsEmpty()) {
    shown += ' ';
    shown += m_unitText;
  }
  // The modify flag is read before the text is replaced and put back after, so a value set by the
  // program neither marks the field as edited nor hides that the user did so.
  const LRESULT modified = SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0);
  SetWindowTextA(m_hWnd, shown);
  SendMessageA(m_hWnd, EM_SETMODIFY, static_cast<WPARAM>(modified), 0);
}

void UCWEdit::SetInt(int value, const char *format) {
  UCString text;
  text.SetNumber(value, format ? format : "%d");
  SetText(text);
}

void UCWEdit::SetDouble(double value, const char *format) {
  UCString text;
  // Decimal kinds ignore the argument and use the format from SetNumberRange, the one GetTextLimit
  // counted places by.
  if (m_kind == KIND_DECIMAL || m_kind == KIND_DECIMAL_POSITIVE)
    text.SetNumber(value, static_cast<const char *>(m_format));
  else
    text.SetNumber(value, format ? format : "%.1f");
  SetText(text);
}

void UCWEdit::SetFilePath(const UCFilePath &path) {
  UCString text;
  path.GetFullPath(text);
  SetText(text);
}

int UCWEdit::Validate() {
  const DWORD style = GetStyle();
  // A field that is disabled, read-only or hidden passes unread, since the user could not correct
  // it there.
  if (!IsWindowEnabled(m_hWnd) || (style & ES_READONLY) || !IsWindowVisible(m_hWnd) || !m_validateEnabled) return 1;
  int ok;
  switch (m_kind) {
    case KIND_EXISTING_PATH: {
      UCFilePath path;
      ok = GetFilePath(path, 1);
      break;
    }
    case KIND_DECIMAL:
    case KIND_DECIMAL_POSITIVE: {
      double v;
      ok = GetDouble(v, 1);
      break;
    }
    case KIND_INTEGER:
    case KIND_INTEGER_POSITIVE: {
      int v;
      ok = GetInt(v, 1);
      break;
    }
    default: {
      // The remaining kinds have no rule beyond not being empty.
      UCString text;
      ok = GetText(text);
      break;
    }
  }
  if (!ok) {
    // With everything selected, the next key replaces the refused text.
    SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
    SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
  }
  return ok;
}

// Without a selection this is the caret position, which OnChar uses to tell whether a character
// would come first.
int UCWEdit::SelectionStart() const {
  DWORD start = 0;
  SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int>(start);
}

// True means the key is used up; false hands it to the edit's own procedure.
bool UCWEdit::OnChar(unsigned ch, LPARAM lParam) {
  // Characters a program posts carry no scan code and are not the user's typing.
  if (((lParam >> 16) & 0xFF) == 0) return false;
  if (ch == '\r') {
    if (GetStyle() & ES_WANTRETURN) return false;
    // Comes before the notice, so the parent reads a number already corrected. The answer is not
    // used: the notice goes out after a refusal too.
    Validate();
    if (m_notifyOnEnter) {
      HWND parent = GetParent(m_hWnd);
      const WPARAM command = MAKEWPARAM(GetDlgCtrlID(m_hWnd), 1);
      SendMessageA(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(m_hWnd));
      // The extra window is told unless it is the parent, which would otherwise get the same
      // command twice.
      if (m_notifyWindow && m_notifyWindow != parent)
        SendMessageA(m_notifyWindow, WM_COMMAND, command, reinterpret_cast<LPARAM>(m_hWnd));
    }
    SetFocus(GetForegroundWindow());
    return true;
  }
  if (ch == '\t' && !(GetStyle() & ES_MULTILINE)) {
    // Tab leaves a one-line field, as on any desktop, for the next field of its window (Shift+Tab the
    // one before), or for the window itself when there is none; leaving is what applies the value.
    // Dialogs move their focus before the key gets here.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    HWND next = nullptr;
    // Past the last sibling the walk goes on from the other end and stops when it is back at this
    // field. With no other usable edit, next stays null and the parent gets the focus.
    for (HWND w = ::GetWindow(m_hWnd, back ? GW_HWNDPREV : GW_HWNDNEXT); !next; ) {
      if (!w) w = ::GetWindow(m_hWnd, back ? GW_HWNDLAST : GW_HWNDFIRST);
      if (!w || w == m_hWnd) break;
      // Longer class names are cut to 7 characters, which still cannot equal "Edit".
      char cls[8];
      if (GetClassNameA(w, cls, sizeof cls) > 0 && strcasecmp(cls, "Edit") == 0 && IsWindowVisible(w) &&
          IsWindowEnabled(w))
        next = w;
      else
        w = ::GetWindow(w, back ? GW_HWNDPREV : GW_HWNDNEXT);
    }
    SetFocus(next ? next : GetParent(m_hWnd));
    if (next) SendMessageA(next, EM_SETSEL, 0, -1);
    return true;
  }
  if (ch == 27) {
    // Escape leaves without applying what was typed: a parent that applies on leaving asks the flag.
    SendMessageA(m_hWnd, EM_SETMODIFY, FALSE, 0);
    SetFocus(GetForegroundWindow());
    return true;
  }
  // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and the like are the edit's own commands, in a number as in
  // any text.
  if ((ch < 0x20 && ch != '\b' && ch != '\t') || ch == 0x7F) return false;
  // One point per number, and not as its first character: with the caret at 0, "." is refused.
  const auto point = [&] {
    UCString text;
    GetText(text);
    return std::strchr(text, '.') == nullptr && SelectionStart() != 0;
  };
  bool pass;
  switch (m_kind) {
    case KIND_EXISTING_PATH:
    case KIND_FILE_NAME: {
      // A path takes this system's separator; a name takes none.
      const char *refused = m_kind == KIND_FILE_NAME ? "/;,\"*?<>|\\:" : ";,\"*?<>|";
      pass = ch == 0 || std::strchr(refused, static_cast<int>(ch)) == nullptr;
      break;
    }
    case KIND_DECIMAL:
      // A minus is taken just at the start of the text.
      pass = ch == '\b' || isDigit(ch) || (ch == '.' && point()) || (ch == '-' && SelectionStart() == 0);
      break;
    case KIND_DECIMAL_POSITIVE:
      pass = ch == '\b' || isDigit(ch) || (ch == '.' && point());
      break;
    case KIND_INTEGER:
      pass = ch == '\b' || isDigit(ch) || (ch == '-' && SelectionStart() == 0);
      break;
    case KIND_INTEGER_POSITIVE:
      pass = ch == '\b' || isDigit(ch);
      break;
    case KIND_FREE_NUMBER:
      // Checks characters, not their order or number, and takes no minus.
      pass = ch == '\b' || ch == '+' || ch == '.' || isDigit(ch);
      break;
    default:
      pass = true;
      break;
  }
  if (pass) return false;
  refuse();
  return true;
}

// Reports the state it finds, then sets the new one. With kNoImeMode as mode it just reads.
// Without an input context the answers are FALSE and kNoImeMode, so handing them back later
// changes nothing.
void UCWEdit::SetInputMethodState(BOOL open, uint32_t mode, BOOL &wasOpen, uint32_t &wasMode) {
  wasOpen = FALSE;
  wasMode = kNoImeMode;
  HIMC context = ImmGetContext(m_hWnd);
  if (!context) return;
  DWORD current = 0, sentence = 0;
  wasOpen = ImmGetOpenStatus(context);
  if (ImmGetConversionStatus(context, &current, &sentence)) wasMode = current;
  if (mode != kNoImeMode) {
    ImmSetOpenStatus(context, open);
    ImmSetConversionStatus(context, mode, sentence);
  }
  ImmReleaseContext(m_hWnd, context);
}

void UCWEdit::OnSetFocus() {
  if (!IsInputMethodControl()) return;
  HIMC context = ImmGetContext(m_hWnd);
  if (!context) return;
  DWORD current = 0;
  uint32_t mode = m_savedImeMode;
  // With no mode saved, the current one is extended by full-shape and native input, or a fixed set
  // is used when it cannot be read.
  if (mode == kNoImeMode)
    mode = ImmGetConversionStatus(context, &current, nullptr)
               ? (current | IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE)
               : (IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE | IME_CMODE_ROMAN);
  // Given back before SetInputMethodState fetches a context of its own.
  ImmReleaseContext(m_hWnd, context);
  const bool text = m_kind <= KIND_FILE_NAME;
  // Number kinds switch the input method off. Text kinds switch it on if m_imeKeepOn is set;
  // otherwise the mode set here makes the call below record the state without changing it.
  if (text && !m_imeKeepOn) mode = kNoImeMode;
  BOOL wasOpen;
  uint32_t wasMode;
  SetInputMethodState(text ? TRUE : FALSE, mode, wasOpen, wasMode);
  m_savedImeOpen = wasOpen;
  m_savedImeMode = wasMode;
}

void UCWEdit::OnKillFocus(HWND next) {
  // On the way to the OK button the check is left to the dialog's own validation, so one bad value
  // does not warn twice.
  if (IsWindowVisible(m_hWnd) && GetDlgCtrlID(next) != IDOK) Validate();
  if (!IsInputMethodControl()) return;
  BOOL inUseOpen;
  uint32_t inUseMode;
  // Puts back what OnSetFocus found and keeps the mode used in this field, from which the next
  // OnSetFocus starts.
  SetInputMethodState(m_savedImeOpen, m_savedImeMode, inUseOpen, inUseMode);
  m_savedImeMode = inUseMode;
}

BOOL UCWEdit::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) {
  if (mapId != 0) return FALSE;
  switch (msg) {
    case WM_SETFOCUS:
      m_bHandled = 1;
      OnSetFocus();
      // FALSE lets the edit's own procedure see the focus change as well, which it needs for its
      // caret.
      return FALSE;
    case WM_KILLFOCUS:
      m_bHandled = 1;
      OnKillFocus(reinterpret_cast<HWND>(wParam));
      return FALSE;
    case WM_CHAR:
      m_bHandled = 1;
      if (!OnChar(static_cast<unsigned>(wParam), lParam)) return FALSE;
      result = 0;
      return TRUE;
    case WM_LBUTTONDBLCLK: {
      // A number's unit is no word to type over: a double click anywhere selects the number.
      if (m_unitText.IsEmpty() || m_kind < KIND_DECIMAL || m_kind > KIND_INTEGER_POSITIVE) return FALSE;
      m_bHandled = 1;
      // The double click is consumed here, so the field has to take the focus itself.
      if (GetFocus() != m_hWnd) SetFocus(m_hWnd);
      UCString number;
      GetText(number);
      // GetText leaves the unit out, so "12.5 mm" gets its first 4 characters selected.
      SendMessageA(m_hWnd, EM_SETSEL, 0, number.GetLength());
      result = 0;
      return TRUE;
    }
    default:
      return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
  }
}
