// The font boxes of the story, text style and word dialogs: the face names of the program's font list,
// and a size shown in a chosen unit and kept in points.
#pragma once

#include <cstdint>

#include "app/controls/lengthedit.h"
#include "app/controls/listviewctrl.h"
#include "common/string/ucstring.h"
#include "common/window/ucwcombobox.h"
#include "platform/win/windows.h"

class UCWFontList;

// Both name boxes: a listed name selects its entry (1); another one selects entry 0 and is shown as the
// box's text (0), so that it is written back unchanged. Reading gives the text (0 and empty for none),
// and whether it is a listed name when asked.
class CWFontComboBox : public UCWComboBox {
 public:
  using UCWComboBox::operator=;
  void SetFontList(const UCWFontList *list);
  int SelectFontName(const char *name);
  int GetSelectFontName(UCString &name, int *found = nullptr) const;
  // The list opens on the typed name.
  void OnDropDown();

 private:
  const UCWFontList *m_fontList = nullptr;
};

// The names of a font list as a string enumerator for the shell's completion. The list is not owned.
class CWFontNameEnumString final : public IEnumString {
 public:
  explicit CWFontNameEnumString(const UCWFontList *list, int position = 0);
  LONG QueryInterface(const GUID &iid, void **out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  LONG Next(ULONG count, LPWSTR *strings, ULONG *fetched) override;
  LONG Skip(ULONG count) override;
  LONG Reset() override;
  LONG Clone(IEnumString **out) override;
  int GetPosition() const { return m_position; }

 private:
  ~CWFontNameEnumString();
  int Count() const;

  const UCWFontList *m_list;
  int32_t m_refs = 0;
  int32_t m_position;
  IMalloc *m_malloc = nullptr;
};

// The font name boxes of the text style dialog, over an extended combo box whose edit completes typed
// names.
class CWFontComboBoxEx : public UCWComboBoxEx {
 public:
  CWFontComboBoxEx() = default;
  ~CWFontComboBoxEx() override;
  CWFontComboBoxEx(const CWFontComboBoxEx &) = delete;
  CWFontComboBoxEx &operator=(const CWFontComboBoxEx &) = delete;
  // The names are listed whatever happens; 0 when completion could not be set up.
  int SetFontList(const UCWFontList *list);
  IAutoComplete *GetAutoComplete() const { return m_autoComplete; }
  int SelectFontName(const char *name);
  int GetSelectFontName(UCString &name, int *found = nullptr) const;
  void OnDropDown();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  const UCWFontList *m_fontList = nullptr;
  CWFontNameEnumString *m_names = nullptr;
  IAutoComplete *m_autoComplete = nullptr;
};

// A size box: an extended combo box whose edit is a length edit in a chosen unit, kept within 1 to 300
// points. Its list holds the standard sizes as plain numbers of that unit.
class CWFontSizeComboBox : public UCWComboBoxEx {
 public:
  enum : int { kPoints = 5, kQ = 6 };
  static constexpr double kMinimum = 1, kMaximum = 300, kDefault = 12;

  CWFontSizeComboBox() = default;
  CWFontSizeComboBox(const CWFontSizeComboBox &) = delete;
  // Takes the box's window and runs its edit with the length edit.
  CWFontSizeComboBox &operator=(HWND window);
  void SetUnit(int unit, double resolution, int integerOnly);
  // An entry taken from the list: its number ("%4.2f" unless integer-only), a blank and the unit.
  void OnSelChange();
  // The list opens on the entry of the number typed, when one reads as exactly that number.
  void OnDropDown();
  int IsIntegerOnly() const { return m_integerOnly; }
  int GetUnit() const { return m_unit; }
  void SetFontSize(int unit, double size);
  // The length edit's value in the unit; for a text that does not read, its answer and fallback.
  int GetFontSize(int unit, double &size, int report);
  CLengthEdit &GetLengthEdit() { return m_edit; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  UCString EditText() const;

  CLengthEdit m_edit;
  int32_t m_unit = kQ;
  int32_t m_integerOnly = 0;
};
