// An alert: what a message box shows (a text named by a 32-bit id, up to five argument texts) and with
// which buttons and icon. Alert id bits: 0-15 string id, 16-19 selector for the string loader, 22-23
// source (2 a string table, 1 the library's own texts, 0 and 3 the main program's), 25-26 number of
// arguments substituted, 27-29 buttons, 30-31 icon.
#pragma once

#include "platform/ulw/ulwtypes.h"

class UCString;
class UCStringResource;

inline constexpr unsigned UC_ALERT_SYSTEM_ERROR = 0xFFFFFFFFu;
inline constexpr int UC_ALERT_TEXT_SIZE = 256;
inline constexpr int UC_ALERT_MESSAGE_SIZE = 768;

enum UCAlertSource : int {
  UC_ALERT_SOURCE_PROGRAM = 0,
  UC_ALERT_SOURCE_LIBRARY = 1,
  UC_ALERT_SOURCE_TABLE = 2,
  UC_ALERT_SOURCE_PROGRAM3 = 3,
};

// The fields of an alert id, and the message-box style they select.
struct UCAlertIDParts {
  unsigned stringId;
  unsigned selector;
  int source;
  int argumentCount;
  int buttons;
  int icon;
};
UCAlertIDParts ucDecodeAlertID(unsigned alertId);
// A system error always gets the warning icon and OK.
UINT ucAlertStyle(unsigned alertId, bool systemError);

class UCAlert {
 public:
  UCAlert();
  UCAlert(const UCAlert &src);
  UCAlert &operator=(const UCAlert &src);
  virtual ~UCAlert();

  // Code 0x20010004 clears the alert. Id 0xFFFFFFFF makes the code itself the message.
  void SetAlertID(unsigned alertId, int code, const char *a1 = "", const char *a2 = "", const char *a3 = "",
                  const char *a4 = "", const char *a5 = "");
  void InitializeAlertID();
  unsigned GetAlertID() const { return m_alertId; }
  operator unsigned int() const { return m_alertId; }
  int IsSystemError() const { return m_systemError; }
  const char *GetArgument(int i) const { return m_args[i]; }

  static void GetTitleText(UCString &out);
  static void SetTitleText(const char *title);

  void GetAlertMessage(UCString &out, UCStringResource *table = nullptr) const;
  // -1 when nothing is shown (id 0), else the box's answer; the alert is cleared either way.
  int doAlert(HWND owner = nullptr, UCStringResource *table = nullptr);

  // The main program's module, whose texts alerts of sources 0 and 3 name; the executable until set.
  static void SetProgramModule(HMODULE module);
  static HMODULE GetProgramModule();

 private:
  unsigned m_alertId;
  char m_args[5][UC_ALERT_TEXT_SIZE];
  int m_systemError;
};
