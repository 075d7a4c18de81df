// Colours the palettes share with the controls drawn in them.
#pragma once

#include "platform/win/windows.h"

// The button face a little darker, for caption bars.
COLORREF GetCaptionBackColor();
