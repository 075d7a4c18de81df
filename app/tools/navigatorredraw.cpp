#include "app/tools/navigatorredraw.h"

#include "app/shell/baseapp.h"
#include "app/palettes/navigator.h"
#include "app/windows/palettewindow.h"

namespace {
CPaletteWindow *shownNavigator() {
  CBaseApp *app = GetApp();
  CPaletteWindow *nav = app ? app->FindPalette(PALETTE_NAVIGATOR) : nullptr;
  return nav && IsWindowVisible(*nav) ? nav : nullptr;
}
}  // namespace

void RedrawNavigator(const UCRect &pageRect) {
  CPaletteWindow *nav = pageRect.IsRectEmpty() ? nullptr : shownNavigator();
  if (!nav) return;
  UCRect r = pageRect;
  nav->Update(0x20000000, &r);
}

void ShowNavigatorLine(const UCPoint &from, const UCPoint &to) {
  if (auto *nav = dynamic_cast<CNavigator *>(shownNavigator())) nav->ShowLine(from, to);
}

void UpdateNavigatorInfo(const UCPoint *start, const UCPoint *end) {
  if (auto *nav = dynamic_cast<CNavigator *>(shownNavigator())) nav->UpdateInfo(start, end);
}
