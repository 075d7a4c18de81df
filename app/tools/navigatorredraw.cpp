#include "app/tools/navigatorredraw.h"

#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"

void RedrawNavigator(const UCRect &pageRect) {
  if (pageRect.IsRectEmpty()) return;
  CBaseApp *app = GetApp();
  CPaletteWindow *nav = app ? app->FindPalette(PALETTE_NAVIGATOR) : nullptr;
  if (!nav || !IsWindowVisible(*nav)) return;
  UCRect r = pageRect;
  nav->Update(0x20000000, &r);
}
