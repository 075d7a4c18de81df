/*
 * Builds, copies and throws the library's exception. The constructors put the source place, the
 * code and an alert into one object, and the ucThrowError overloads fill such an object and throw
 * it. A string table, where one is given, travels beside the alert and is handed to it when the
 * message is fetched or shown. The two overloads that take a table must set it before the throw,
 * because the handler receives a copy.
 */
#include "common/base/ucexception.h"

#include <cstring>

#include "common/string/ucstring.h"

namespace {

// The source recorded for every error the library throws.
constexpr const char *kThrowSource = "common/base/ucexception.cpp";

// A null file is stored as empty text. strncpy adds no terminator when the source fills the count,
// so the last byte is set by hand and longer paths are cut to MAX_PATH - 1 characters.
void CopySource(char *dst, const char *file) {
  std::strncpy(dst, file ? file : "", MAX_PATH - 1);
  dst[MAX_PATH - 1] = '\0';
}

}  // namespace

UCException::UCException() : m_file{}, m_line(0), m_code(0), m_table(nullptr) {}

UCException::UCException(const char *file, int line, int code, unsigned alertId, const char *a1, const char *a2,
                         const char *a3, const char *a4, const char *a5)
    : m_line(line), m_code(code), m_table(nullptr) {
  CopySource(m_file, file);
  m_alert.SetAlertID(alertId, code, a1, a2, a3, a4, a5);
}

UCException::UCException(int code, unsigned alertId, const char *a1, const char *a2, const char *a3, const char *a4,
                         const char *a5)
    : UCException("", 0, code, alertId, a1, a2, a3, a4, a5) {}

UCException::UCException(const char *file, int line, int code, const UCAlert &alert)
    : m_line(line), m_code(code), m_alert(alert), m_table(nullptr) {
  CopySource(m_file, file);
}

UCException::UCException(int code, const UCAlert &alert) : UCException("", 0, code, alert) {}

UCException::UCException(const UCException &src)
    : m_line(src.m_line), m_code(src.m_code), m_alert(src.m_alert), m_table(src.m_table) {
  // The whole array can be copied because the constructors fill it to its end: strncpy pads short
  // text with zeros.
  std::memcpy(m_file, src.m_file, sizeof(m_file));
}

UCException &UCException::operator=(const UCException &src) {
  if (this != &src) {
    std::memcpy(m_file, src.m_file, sizeof(m_file));
    m_line = src.m_line;
    m_code = src.m_code;
    m_alert = src.m_alert;
    m_table = src.m_table;
  }
  return *this;
}

UCException::~UCException() = default;

void UCException::GetAlertMessage(UCString &out) const { m_alert.GetAlertMessage(out, m_table); }

int UCException::doAlert(HWND owner) { return m_alert.doAlert(owner, m_table); }

void ucThrowError(int code, unsigned alertId, const char *a1, const char *a2, const char *a3, const char *a4,
                  const char *a5) {
  // Source and number are fixed for each overload, so GetFile and GetLine tell which overload
  // threw, not who called it.
  throw UCException(kThrowSource, 241, code, alertId, a1, a2, a3, a4, a5);
}

void ucThrowError(int code, const UCAlert &alert) { throw UCException(kThrowSource, 247, code, alert); }

void ucThrowError(UCStringResource *table, const UCAlert &alert) {
  // With a table there is no code parameter, and the exception carries code 1.
  UCException e(kThrowSource, 252, 1, alert);
  e.SetStringResource(table);
  throw e;
}

void ucThrowError(UCStringResource *table, unsigned alertId, const char *a1, const char *a2, const char *a3,
                  const char *a4, const char *a5) {
  UCException e(kThrowSource, 261, 1, alertId, a1, a2, a3, a4, a5);
  e.SetStringResource(table);
  throw e;
}
