// What the palettes draw with: the system's sizes and colours read once (palettes take them at
// start-up), and the program's shared fonts and button images, with the controls' own fonts until the
// application has made its set.
#pragma once

#include "app/windows/basewindow.h"
#include "platform/win/windows.h"

class CSharedUIResources;

struct PaletteMetrics {
  int barWidth;        // a vertical scroll bar's width
  int barHeight;       // a horizontal scroll bar's height
  COLORREF face;       // button face
  COLORREF darkShadow; // 3D dark shadow
  COLORREF shadow;     // button shadow
  COLORREF text;       // button text
};
const PaletteMetrics &GetPaletteMetrics();

CSharedUIResources *GetPaletteSharedResources();
// index 0 the plain face, 1 the bold one.
HFONT GetPaletteFont(int index);
BUTTONRESINFO GetPaletteButtonImage(int index);
