/*
 * Gives the palettes their system metrics, fonts and button images, the last two from the
 * application's shared resources. Without an application or its resources, fonts come from
 * GetSharedUIFont and a button image is a null pointer.
 */
#include "app/palettes/palettelook.h"

#include "app/controls/basecontrol.h"
#include "app/controls/shareduiresources.h"
#include "app/shell/baseapp.h"

const PaletteMetrics &GetPaletteMetrics() {
  // Filled at the first call and kept, so later changes of the system colours do not show here.
  static const PaletteMetrics m{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL),
                                GetSysColor(COLOR_BTNFACE),    GetSysColor(COLOR_3DDKSHADOW),
                                GetSysColor(COLOR_BTNSHADOW),  GetSysColor(COLOR_BTNTEXT)};
  return m;
}

CSharedUIResources *GetPaletteSharedResources() {
  CBaseApp *app = GetApp();
  return app ? app->GetSharedUIResources() : nullptr;
}

HFONT GetPaletteFont(int index) {
  CSharedUIResources *s = GetPaletteSharedResources();
  if (UCFont *font = s ? s->GetFont(index) : nullptr) return *font;
  return GetSharedUIFont(index);
}

BUTTONRESINFO GetPaletteButtonImage(int index) {
  BUTTONRESINFO d;
  d.flags = BBR_SHARED;
  CSharedUIResources *s = GetPaletteSharedResources();
  d.shared = s ? s->GetButtonImage(index) : nullptr;
  return d;
}
