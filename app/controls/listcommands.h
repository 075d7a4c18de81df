// What the layer and tool lists share: the sort and view part of their context menus and commands, and
// the date-or-name order of their rows.
#pragma once

#include <algorithm>
#include <vector>

#include "common/string/ucmbstring.h"
#include "common/time/uctime.h"

class CMenu;
class CMenuItem;
class CThumbnailListCtrl;

// Sort word: the kind in the low 16 bits, the reversed bit above.
enum : int { LIST_SORT_DATE = 1, LIST_SORT_NAME = 2, LIST_SORT_REVERSED = 0x10000 };

// The sort submenu, a separator and the five view items.
void AddListSortAndViewItems(CMenuItem *root);
// The view and sort commands; 1 when the id was one of them.
int ListSortViewCommand(CThumbnailListCtrl &list, int id);
void CheckListSortAndView(CMenu &menu, int viewMode, int sortWord);

// A selection sort by date (equal dates by name) or by name without regard to case (equal names by
// date), then reversed with the reversed bit; other kinds leave the order. A null name sorts first.
template <class Row, class Name, class Date>
void SortListRows(std::vector<Row> &rows, int sortWord, Name nameOf, Date dateOf) {
  const int kind = sortWord & 0xFFFF;
  if (kind != LIST_SORT_DATE && kind != LIST_SORT_NAME) return;
  const auto less = [&](const Row &a, const Row &b) {
    const int byDate = UCTime::CompareTime(dateOf(a), dateOf(b));
    const char *na = nameOf(a), *nb = nameOf(b);
    const int byName = !na || !nb ? (na ? 1 : 0) - (nb ? 1 : 0) : ucMbsICmp(na, nb);
    const int first = kind == LIST_SORT_DATE ? byDate : byName;
    return first != 0 ? first < 0 : (kind == LIST_SORT_DATE ? byName : byDate) < 0;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < rows.size(); ++j)
      if (less(rows[j], rows[smallest])) smallest = j;
    if (smallest != i) std::swap(rows[i], rows[smallest]);
  }
  if (sortWord & LIST_SORT_REVERSED) std::reverse(rows.begin(), rows.end());
}
