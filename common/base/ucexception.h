// The exception of the whole system: an error code and the alert that describes it, thrown by value
// through ucThrowError and caught by reference.
#pragma once

#include "common/base/ucalert.h"
#include "common/base/ucerror.h"

// Carries what a handler needs after the throwing code is gone: copied source text, the code, the
// alert by value and a pointer to the string table. ucReadFailureAlert, for example, decides from
// the code, the alert id and IsSystemError whether to keep the alert.
class UCException {
 public:
  UCException();
  UCException(const char *file, int line, int code, unsigned alertId, const char *a1 = "", const char *a2 = "",
              const char *a3 = "", const char *a4 = "", const char *a5 = "");
  UCException(int code, unsigned alertId, const char *a1 = "", const char *a2 = "", const char *a3 = "",
              const char *a4 = "", const char *a5 = "");
  UCException(const char *file, int line, int code, const UCAlert &alert);
  UCException(int code, const UCAlert &alert);
  UCException(const UCException &src);
  UCException &operator=(const UCException &src);
  virtual ~UCException();

  const char *GetFile() const { return m_file; }
  int GetLine() const { return m_line; }
  int GetErrorCode() const { return m_code; }
  // Lets the exception stand where an int is expected; one with code 0 therefore tests as false.
  operator int() const { return m_code; }
  unsigned GetAlertID() const { return m_alert.GetAlertID(); }
  int IsSystemError() const { return m_alert.IsSystemError(); }
  const UCAlert &GetAlert() const { return m_alert; }
  UCStringResource *GetStringResource() const { return m_table; }
  // Stores the pointer only. The table must live until the last handler has asked for the message
  // or shown the alert, since copies of the exception share it.
  void SetStringResource(UCStringResource *table) { m_table = table; }

  void GetAlertMessage(UCString &out) const;
  int doAlert(HWND owner = nullptr);

 private:
  char m_file[MAX_PATH];
  int m_line;
  int m_code;
  UCAlert m_alert;
  // Borrowed, never freed here; null unless SetStringResource gave one.
  UCStringResource *m_table;
};

[[noreturn]] void ucThrowError(int code, unsigned alertId = UC_ALERT_SYSTEM_ERROR, const char *a1 = "",
                               const char *a2 = "", const char *a3 = "", const char *a4 = "", const char *a5 = "");
[[noreturn]] void ucThrowError(int code, const UCAlert &alert);
[[noreturn]] void ucThrowError(UCStringResource *table, const UCAlert &alert);
[[noreturn]] void ucThrowError(UCStringResource *table, unsigned alertId, const char *a1 = "", const char *a2 = "",
                               const char *a3 = "", const char *a4 = "", const char *a5 = "");
