// The font boxes of the story information dialog: the face names of the program's font list, and a
// size shown in a chosen unit and kept in points.
#pragma once

#include "app/controls/listviewctrl.h"
#include "common/string/ucstring.h"
#include "common/window/ucwcombobox.h"

class UCWFontList;

class CWFontComboBox : public UCWComboBox {
 public:
  using UCWComboBox::operator=;
  void SetFontList(const UCWFontList *list);
  // A name the list lacks is shown as it stands, so that it is written back unchanged.
  void SelectFontName(const char *name);
  void GetSelectFontName(UCString &name) const;
};

// The font name boxes of the text style dialog, over an extended combo box.
class CWFontComboBoxEx : public UCWComboBoxEx {
 public:
  void SetFontList(const UCWFontList *list);
  // A name the list lacks is added, so that it is written back unchanged.
  void SelectFontName(const char *name);
  // 0 (and empty) while no name is chosen.
  int GetSelectFontName(UCString &name) const;
};

class CWFontSizeComboBox : public UCWComboBox {
 public:
  enum : int { kPoints = 5 };
  static constexpr double kMinimum = 1, kMaximum = 300, kDefault = 12;

  CWFontSizeComboBox &operator=(HWND window);
  // The unit the sizes are shown in; the list offers the standard sizes in it.
  void SetUnit(int unit, int, int);
  void SetFontSize(int unit, double size);
  // The size typed or chosen, pulled into 1..300 points; an entry that is no number gives 12 (and 0).
  int GetFontSize(int unit, double &size, int report);

 private:
  int m_unit = kPoints;
};
