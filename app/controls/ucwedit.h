// A typed field over a standard edit control: plain text, an existing path, a file name, or a decimal or
// integer number with a range, a default, a format and a unit shown after it. Typed characters are
// filtered by kind, the length is limited to what the kind can hold, the value is validated on focus
// loss and on OK, and numbers switch the input method off while the field has the focus.
#pragma once

#include <cstdint>

#include "app/controls/ucwcontrol.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class UCWEdit : public UCWControl {
 public:
  enum Kind : int32_t {
    KIND_TEXT = 0,
    KIND_EXISTING_PATH = 1,
    KIND_FILE_NAME = 2,
    KIND_DECIMAL = 3,
    KIND_DECIMAL_POSITIVE = 4,
    KIND_INTEGER = 5,
    KIND_INTEGER_POSITIVE = 6,
    KIND_FREE_NUMBER = 7,
  };
  // As a mode to set: leave the input method as it is; as a saved mode: none saved.
  static constexpr uint32_t kNoImeMode = 0xF0000000u;

  UCWEdit() = default;

  // The program-wide switch (from the preferences) under which edits touch the input method; on by default.
  static void SetInputMethodControl(int on);
  static int IsInputMethodControl();

  void GetWndClassName(UCString &name) override { name = "EDIT"; }
  void OnAttach() override;
  int Validate() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  // decimal 0 makes an integer edit, else a decimal one; a default outside the range is pulled into it.
  void SetNumberRange(double decimal, double maximum, double minimum, double defaultValue, int notifyOnEnter,
                      const char *format = nullptr);
  void SetKind(int kind, int notifyOnEnter);
  // Numeric kinds 3-6 only.
  void SetUnitText(const char *text);
  void SetNotifyWindow(HWND hwnd) { m_notifyWindow = hwnd; }
  void SetValidateEnabled(int enabled) { m_validateEnabled = enabled; }
  void SetImeKeepOn(int on) { m_imeKeepOn = on; }
  int GetKind() const { return m_kind; }
  double GetMinimum() const { return m_minimum; }
  double GetMaximum() const { return m_maximum; }
  // The text limit the kind, range, format and unit give (0: none).
  int GetTextLimit() const;

  // The text without the unit; false (and empty) when there is none.
  int GetText(UCString &text);
  int GetTextBuffer(char *buffer, int size);
  // With mustExist, a path that does not exist beeps and answers false.
  int GetFilePath(UCFilePath &path, int mustExist);
  // True only for a valid value in range; otherwise the value corrected into the range (or the default
  // for an empty text), shown and warned of when report is set.
  int GetInt(int &value, int report);
  int GetDouble(double &value, int report);

  // Adds the unit; the control's modified flag stays as it was.
  void SetText(const char *text);
  void SetInt(int value, const char *format = "%d");
  void SetDouble(double value, const char *format = nullptr);
  void SetFilePath(const UCFilePath &path);

 protected:
  void ApplyKindToWindow();
  // Non-zero when the character is consumed.
  bool OnChar(unsigned ch, LPARAM lParam);
  void OnSetFocus();
  void OnKillFocus(HWND next);
  // Sets the open state and mode (unless mode is kNoImeMode) and reports those in use before.
  void SetInputMethodState(BOOL open, uint32_t mode, BOOL &wasOpen, uint32_t &wasMode);
  DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)); }
  int SelectionStart() const;

  int32_t m_kind = KIND_TEXT;
  int32_t m_notifyOnEnter = 0;
  int32_t m_negativeAllowed = 1;
  double m_minimum = 0.0;
  double m_maximum = 0.0;
  double m_defaultValue = 0.0;
  UCString m_format{"%.1f"};
  UCString m_unitText;
  int32_t m_validateEnabled = 1;
  HWND m_notifyWindow = nullptr;
  int32_t m_imeKeepOn = 0;
  int32_t m_savedImeOpen = 0;
  uint32_t m_savedImeMode = kNoImeMode;
};
