// The item list that the list box and the combo box share: texts, item data, sorting and search.
#pragma once

#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace qvw {

struct ListItem {
  std::string text;
  LPARAM data = 0;
  bool selected = false;
};

class ListModel {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool valid(WPARAM i) const { return static_cast<size_t>(i) < items_.size(); }
  // Appends, or inserts in order when sorted; answers the index.
  int add(const char *text, bool sorted);
  // Inserts before index (-1: at the end); -1 when the index lies beyond the end.
  int insert(int index, const char *text);
  // The remaining count, or -1.
  int remove(WPARAM index);
  void clear() { items_.clear(); }
  // The first item from after start (-1: from the beginning) whose text starts with (or, exact, equals)
  // the text, case-blind for ASCII letters; -1 when none.
  int find(int start, const char *text, bool exact) const;
  ListItem &at(WPARAM i) { return items_[static_cast<size_t>(i)]; }
  const ListItem &at(WPARAM i) const { return items_[static_cast<size_t>(i)]; }
  // LB_GETTEXT / CB_GETLBTEXT into a caller's buffer (no size given: the caller sized it from the length).
  LRESULT copyText(WPARAM i, LPARAM buffer) const;

 private:
  std::vector<ListItem> items_;
};

void notifyCommand(HWND control, WORD code);
HFONT controlFont(HFONT font);

}  // namespace qvw
