// A popup menu answered by a test: what it offered (its item count and the position checked, -1 none)
// and the command chosen in it, while the object lives.
#pragma once

#include "platform/win/menu/winmenu.h"
#include "platform/win/windriver.h"

struct QvMenuChoice {
  int items = 0;
  int checked = -2;  // -2: no menu opened
  explicit QvMenuChoice(UINT choose) {
    winDriverSetMenuChooser([this, choose](HMENU menu, POINT, UINT) -> UINT {
      items = GetMenuItemCount(menu);
      checked = -1;
      for (int i = 0; i < items; ++i)
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checked = i;
      return choose;
    });
  }
  ~QvMenuChoice() { winDriverSetMenuChooser(nullptr); }
  QvMenuChoice(const QvMenuChoice &) = delete;
  QvMenuChoice &operator=(const QvMenuChoice &) = delete;
};
