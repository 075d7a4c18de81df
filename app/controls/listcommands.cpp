/*
 * Builds the shared sort and view menu items, carries out their commands on a thumbnail list and
 * sets their check marks. The three functions are tied together by the command ids, so an id has
 * to agree in all of them.
 */
#include "app/controls/listcommands.h"

#include "app/controls/menu.h"
#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"

namespace {
struct ViewCommand {
  int id, mode;
};
// Both the command handling and the check marks use this table; a new view needs a row here and an
// item in AddListSortAndViewItems.
constexpr ViewCommand kViews[] = {{45100, 1}, {45101, 0x21}, {45102, 0x41}, {45103, 0x10}, {45104, 0x20}};
}  // namespace

void AddListSortAndViewItems(CMenuItem *root) {
  CMenuItem *sort = root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 31020);
  sort->AddItem(CMenuItem::COMMAND, sort, 45109, 31021, 0, 0, "LIST_SORT_NAME");
  sort->AddItem(CMenuItem::COMMAND, sort, 45108, 31022, 0, 0, "LIST_SORT_DATE");
  sort->AddItem(CMenuItem::SEPARATOR, sort, 0, 0);
  sort->AddItem(CMenuItem::COMMAND, sort, 45111, 31023, 0, 0, "LIST_SORT_REVERSE");
  root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  root->AddItem(CMenuItem::COMMAND, nullptr, 45100, 31025, 0, 0, "LIST_VIEW_TEXT");
  root->AddItem(CMenuItem::COMMAND, nullptr, 45103, 31026, 0, 0, "LIST_VIEW_THUMB_L");
  root->AddItem(CMenuItem::COMMAND, nullptr, 45104, 31027, 0, 0, "LIST_VIEW_THUMB_S");
  root->AddItem(CMenuItem::COMMAND, nullptr, 45101, 31028, 0, 0, "LIST_VIEW_LIST_L");
  root->AddItem(CMenuItem::COMMAND, nullptr, 45102, 31029, 0, 0, "LIST_VIEW_LIST_S");
}

// View ids are looked up first, then the sort ids. A new kind keeps the reversed bit: date
// reversed, 0x10001, becomes name reversed, 0x10002, on 45109. 45111 flips that bit alone.
int ListSortViewCommand(CThumbnailListCtrl &list, int id) {
  for (const ViewCommand &v : kViews) {
    if (v.id == id) {
      list.SetViewMode(v.mode, 1);
      return 1;
    }
  }
  const int sort = list.GetSortKind();
  switch (id) {
    case 45108: list.SetSortMode(LIST_SORT_DATE | (sort & LIST_SORT_REVERSED), 1); return 1;
    case 45109: list.SetSortMode(LIST_SORT_NAME | (sort & LIST_SORT_REVERSED), 1); return 1;
    case 45111: list.SetSortMode(sort ^ LIST_SORT_REVERSED, 1); return 1;
    default: return 0;
  }
}

void CheckListSortAndView(CMenu &menu, int viewMode, int sortWord) {
  for (const ViewCommand &v : kViews) menu.CheckMenuItem(static_cast<unsigned>(v.id), 1, viewMode == v.mode);
  // The reversed bit is masked off, or neither kind would be checked in a reversed list.
  const int kind = sortWord & 0xFFFF;
  menu.CheckMenuItem(45108, 1, kind == LIST_SORT_DATE);
  menu.CheckMenuItem(45109, 1, kind == LIST_SORT_NAME);
  menu.CheckMenuItem(45111, 1, (sortWord & LIST_SORT_REVERSED) != 0);
}
