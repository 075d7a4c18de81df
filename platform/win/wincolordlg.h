// The colour common dialog: the layer's own modal dialog with basic colours, red, green and blue fields
// and a preview of the colour.
#pragma once

#include "platform/win/windef.h"

enum : DWORD { CC_RGBINIT = 0x0001, CC_FULLOPEN = 0x0002, CC_PREVENTFULLOPEN = 0x0004 };

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF *lpCustColors;  // 16 colours
  DWORD Flags;
  LPARAM lCustData;
  void *lpfnHook;
  LPCSTR lpTemplateName;
};
using LPCHOOSECOLORA = CHOOSECOLORA *;

// The dialog's template is "CHOOSECOLOR" of the resource library; tests answer it by that name.
inline constexpr const char *QV_CHOOSECOLOR_TEMPLATE = "CHOOSECOLOR";
enum : int {
  QV_CC_RED = 706,
  QV_CC_GREEN = 707,
  QV_CC_BLUE = 708,
  QV_CC_PREVIEW = 709,
  QV_CC_BASIC = 720,   // the 16 basic colours, 720-735
  QV_CC_CUSTOM = 740,  // the 16 custom colours of the caller's array, 740-755
};

// TRUE when confirmed, with rgbResult the chosen colour; without CC_RGBINIT the dialog starts at black.
BOOL ChooseColorA(LPCHOOSECOLORA cc);
