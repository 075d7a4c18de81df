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
  int height = 0;  // a variable-height owner-drawn item's own height
};

class ListModel;

// What an owner-drawn list asks of its owner. The combo box speaks for its own list, so the owner sees
// the combo box's id and handle.
struct OwnerDraw {
  HWND control = nullptr;
  UINT type = 0;
  bool on = false;
  bool variable = false;
  bool strings = true;  // the list keeps texts; without them the item's value is its data

  static OwnerDraw of(HWND control, UINT type, DWORD style, DWORD fixed, DWORD variable, DWORD hasStrings);
  // A new item from the value a caller added.
  ListItem make(LPARAM value) const;
  // The height the owner gives item id (-1: a combo box's selection field); fallback when it answers 0.
  int measure(int id, LPARAM data, int fallback) const;
  void draw(HDC dc, int id, UINT action, UINT state, const RECT &rect, LPARAM data) const;
  // Tells the owner an item goes away, when it is owner-drawn or carries data.
  void removed(int id, LPARAM data) const;
  void removedAll(const ListModel &items) const;
  // Where a sorted list puts a new item: by text, or by the owner's comparison when there are none.
  int sortedPosition(const ListModel &items, const ListItem &item) const;
  // Adds the value at index (-1: at the end; sorted: in its place), measured by the owner of a variable
  // list; answers the index, or -1 when the index lies beyond the end.
  int add(ListModel &items, int index, LPARAM value, bool sorted, int fallbackHeight) const;
  // An item's height in a list whose fixed height is fixedHeight.
  int heightOf(const ListModel &items, int i, int fixedHeight) const;
};

class ListModel {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool valid(WPARAM i) const { return static_cast<size_t>(i) < items_.size(); }
  // Inserts the item at index (-1: at the end); -1 when the index lies beyond the end.
  int place(int index, ListItem item);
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
  // The same for a list without texts: the item's data goes into the buffer.
  LRESULT copyData(WPARAM i, LPARAM buffer) const;
  // The first item after start whose data equals value; -1 when none.
  int findData(int start, LPARAM value) const;

 private:
  std::vector<ListItem> items_;
};

void notifyCommand(HWND control, WORD code);
HFONT controlFont(HFONT font);

}  // namespace qvw
