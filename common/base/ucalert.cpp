/*
 * Turns a packed alert id and its stored argument texts into a message box. SetAlertID stores the
 * id and cuts the arguments to fit; doAlert then gets the title, has GetAlertMessage load and fill
 * in the text, derives the style from the id's bits, shows the box and clears the alert. The title
 * and the program module are shared by all alerts in the process, while id and arguments belong to
 * each object. Texts come from a string table, the library or the program, and for system errors
 * from the code itself.
 */
#include "common/base/ucalert.h"

#include <cstdio>
#include <cstring>

#include "common/base/ucbasestrings.h"
#include "common/base/ucerror.h"
#include "common/base/ucmessagebox.h"
#include "common/dialog/ucwdialog.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

// The library's text for a code that has no words of its own.
constexpr UINT kUnknownErrorText = 24;

UCString &TitleText() {
  static UCString *title = new UCString;  // never destroyed: alerts may be shown during exit
  return *title;
}

// Starts as the executable's module on first use; the reference lets SetProgramModule replace it.
HMODULE &ProgramModule() {
  static HMODULE module = ulGetModuleHandle(nullptr);
  return module;
}

// Copies text into a buffer of size bytes, cut on a character boundary.
void CopyCut(char *dst, const char *src, int size) {
  if (!src) src = "";
  int n = static_cast<int>(std::strlen(src));
  if (n > size - 1) {
    n = size - 1;
    // The last byte kept may be the first half of a pair. With size 256 and 300 bytes of
    // double-byte text, n is 255 and byte 254 is a lead byte, so 254 bytes are kept.
    if (ulIsDoubleByteCheckEx(src, n - 1) == 1) --n;
  }
  std::memcpy(dst, src, static_cast<size_t>(n));
  dst[n] = '\0';
}

// Substitutes the first count arguments for the %s conversions of format; any other conversion is
// kept as text, so a loaded text can never make the formatter read what was not passed.
void Substitute(const char *format, const char *const args[], int count, char *out, int size) {
  // o is the write position and next the argument to use. Each write stops at size - 1, which
  // leaves room for the terminator.
  int o = 0, next = 0;
  auto put = [&](const char *s, int n) {
    for (int i = 0; i < n && o < size - 1; ++i) out[o++] = s[i];
  };
  for (int i = 0; format[i] && o < size - 1;) {
    // Both bytes are copied together, so the second is not examined as a character of its own.
    if (ulIsDoubleByteCheckEx(format, i) == 1) {
      put(format + i, 2);
      i += 2;
      continue;
    }
    if (format[i] != '%') {
      put(format + i, 1);
      ++i;
      continue;
    }
    if (format[i + 1] == '%') {
      put("%", 1);
      i += 2;
      continue;
    }
    // Skips flags, width and precision. The test for the terminator is needed because strchr also
    // finds '\0'. A '*' is not in the set, so \"%*s\" stays text and no width is read from a
    // missing argument.
    int j = i + 1;
    while (format[j] && std::strchr("-+ #0123456789.", format[j])) ++j;
    if (format[j] == 's') {
      char directive[32];
      char piece[UC_ALERT_MESSAGE_SIZE];
      const int len = j - i + 1;
      // A directive of 32 characters or more writes nothing but still uses up its argument. An %s
      // beyond count is formatted with an empty text.
      if (len < static_cast<int>(sizeof(directive))) {
        std::memcpy(directive, format + i, static_cast<size_t>(len));
        directive[len] = '\0';
        std::snprintf(piece, sizeof(piece), directive, next < count ? args[next] : "");
        put(piece, static_cast<int>(std::strlen(piece)));
      }
      ++next;
      i = j + 1;
      continue;
    }
    // Copies the '%' and its flags and leaves the conversion letter to the next pass, so %d comes
    // out as %d. Since j is past i, the loop moves on.
    put(format + i, j - i);
    i = j;
  }
  // A cut must not leave half of a double-byte character.
  out[o] = '\0';
  if (o > 0 && ulIsDoubleByteCheckEx(out, o - 1) == 0 && ulIsCP932LeadByte(static_cast<unsigned char>(out[o - 1])))
    out[o - 1] = '\0';
}

}  // namespace

// 0xE2400064 gives string 100, selector 0, source 1, one argument, buttons 4 and icon 3. Bits 20,
// 21 and 24 are ignored.
UCAlertIDParts ucDecodeAlertID(unsigned id) {
  UCAlertIDParts p;
  p.stringId = id & 0xFFFF;
  p.selector = (id >> 16) & 0xF;
  p.source = static_cast<int>((id >> 22) & 0x3);
  p.argumentCount = static_cast<int>((id >> 25) & 0x3);
  p.buttons = static_cast<int>((id >> 27) & 0x7);
  p.icon = static_cast<int>((id >> 30) & 0x3);
  return p;
}

UINT ucAlertStyle(unsigned alertId, bool systemError) {
  if (systemError) return MB_ICONWARNING | MB_OK;
  const UCAlertIDParts p = ucDecodeAlertID(alertId);
  // The icon has two bits and the buttons three, so 4 and 8 entries cover every decoded value and
  // no range check is needed. Button values 3 and 4 give the same box, and 5 to 7 fall back to OK.
  static const UINT icons[4] = {MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION};
  static const UINT buttons[8] = {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_YESNOCANCEL, MB_OK, MB_OK, MB_OK};
  return icons[p.icon] | buttons[p.buttons];
}

UCAlert::UCAlert() { InitializeAlertID(); }

UCAlert::UCAlert(const UCAlert &src) { *this = src; }

UCAlert &UCAlert::operator=(const UCAlert &src) {
  if (this != &src) {
    m_alertId = src.m_alertId;
    std::memcpy(m_args, src.m_args, sizeof(m_args));
    m_systemError = src.m_systemError;
  }
  return *this;
}

UCAlert::~UCAlert() = default;

void UCAlert::SetAlertID(unsigned alertId, int code, const char *a1, const char *a2, const char *a3, const char *a4,
                         const char *a5) {
  // Tested first, so a cancel wins over whatever alert id and arguments came with it, and doAlert
  // then shows nothing.
  if (code == UC_ERR_CANCEL) {
    m_alertId = 0;
    std::memset(m_args, 0, sizeof(m_args));
    m_systemError = 0;
    return;
  }
  // The code replaces the id here; in the other branch it is not kept. A system error with code 0
  // therefore ends with id 0, which doAlert does not show.
  if (alertId == UC_ALERT_SYSTEM_ERROR) {
    m_alertId = static_cast<unsigned>(code);
    m_systemError = 1;
  } else {
    m_alertId = alertId;
    m_systemError = 0;
  }
  const char *args[5] = {a1, a2, a3, a4, a5};
  for (int i = 0; i < 5; ++i) CopyCut(m_args[i], args[i], UC_ALERT_TEXT_SIZE);
}

void UCAlert::InitializeAlertID() { SetAlertID(0, 0, "", "", "", "", ""); }

void UCAlert::GetTitleText(UCString &out) {
  // An empty title counts as not set, and the file name of the executable is used.
  if (!TitleText().IsEmpty()) {
    out = TitleText();
    return;
  }
  char path[MAX_PATH] = {};
  char name[MAX_PATH] = {};
  ulGetModuleFileName(ulGetModuleHandle(nullptr), path, sizeof(path));
  ulGetFileNamefromFullPath(path, name, sizeof(name));
  out = name;
}

void UCAlert::SetTitleText(const char *title) { TitleText() = title ? title : ""; }

void UCAlert::SetProgramModule(HMODULE module) { ProgramModule() = module; }

HMODULE UCAlert::GetProgramModule() { return ProgramModule(); }

void UCAlert::GetAlertMessage(UCString &out, UCStringResource *table) const {
  char text[UC_ALERT_MESSAGE_SIZE] = {};
  if (m_systemError) {
    const int code = static_cast<int>(m_alertId);
    // The library's own text comes first, then the system's message, then the number. For code
    // 1223 the last form inserts 0x000004C7.
    if (const UINT id = ULErrorToString(code))
      ulLoadString(ucGetLibraryInstance(), id, 0, text, sizeof(text));
    else
      ulFormatSystemMessage(static_cast<DWORD>(code), text, sizeof(text));
    // A box never shows no words: a code nobody describes is named by its number.
    if (!text[0]) {
      char format[UC_ALERT_MESSAGE_SIZE] = {};
      char number[16];
      std::snprintf(number, sizeof(number), "0x%08X", static_cast<unsigned>(code));
      const char *const args[1] = {number};
      ulLoadString(ucGetLibraryInstance(), kUnknownErrorText, 0, format, sizeof(format));
      Substitute(format, args, 1, text, sizeof(text));
    }
    out = text;
    return;
  }
  const UCAlertIDParts p = ucDecodeAlertID(m_alertId);
  switch (p.source) {
    case UC_ALERT_SOURCE_TABLE:
      // A table passed in takes precedence over the shared one. With neither, the text stays
      // empty.
      if (UCStringResource *t = table ? table : ucGetStringResource())
        t->LoadStringA(text, sizeof(text), static_cast<int>(p.stringId));
      break;
    case UC_ALERT_SOURCE_LIBRARY:
      ulLoadString(ucGetLibraryInstance(), p.stringId, p.selector, text, sizeof(text));
      break;
    default:
      ulLoadString(GetProgramModule(), p.stringId, p.selector, text, sizeof(text));
      break;
  }
  // Without arguments the text is used as loaded, so even %% stays doubled. The count has two
  // bits, so at most three of the five stored arguments are substituted.
  if (p.argumentCount > 0) {
    const char *const args[3] = {m_args[0], m_args[1], m_args[2]};
    char formatted[UC_ALERT_MESSAGE_SIZE] = {};
    Substitute(text, args, p.argumentCount, formatted, sizeof(formatted));
    out = formatted;
    return;
  }
  out = text;
}

int UCAlert::doAlert(HWND owner, UCStringResource *table) {
  if (m_alertId == 0) return -1;
  UCString title, message;
  GetTitleText(title);
  GetAlertMessage(message, table);
  const UINT style = ucAlertStyle(m_alertId, m_systemError != 0);
  if (!owner) owner = ucwGetMainWnd();
  // Counted as a modal dialog, so the program's other windows stay disabled while the box is up.
  ucwModalDlgInitialize(nullptr, 0);
  int answer;
  try {
    answer = ucMessageBox(owner, message, title, style);
  } catch (...) {
    ucwModalDlgDestroy(nullptr);
    throw;
  }
  ucwModalDlgDestroy(nullptr);
  // A second doAlert on the same object now returns -1. If the box throws, this is skipped and the
  // alert keeps its id.
  InitializeAlertID();
  return answer;
}
