// Places on the tool option palette found on the screen: its rows follow the interface face, so the
// journeys take their clicks from what is drawn.
#pragma once

#include <QImage>

#include "platform/win/testsupport/xsession.h"

// The palette's rows follow the interface face, so its tabs and boxes are found on the screen: the tab
// strip's lower edge is the first row below the caption drawn out to the palette's right side, past the
// variant button and its menu button. The tabs' middle lies half a tab above it.
struct TabStrip {
  int edge = -1;
  int Middle() const { return edge - 7; }
};
inline TabStrip FindTabs(const QImage &shot, const QvXWindow &palette) {
  const int from = palette.x + palette.width * 95 / 100, to = palette.x + palette.width * 97 / 100;
  for (int row = palette.y + 24; row < palette.y + palette.height - 4; ++row) {
    bool across = true;
    for (int col = from; col <= to && across; ++col) {
      const QRgb c = shot.pixel(col, row);
      across = qRed(c) < 235 && qGreen(c) < 235 && qBlue(c) < 235;
    }
    if (across) return TabStrip{row};
  }
  return TabStrip{};
}
// The middle of the first button drawn in the columns below the row.
inline int FirstButtonY(const QImage &shot, int left, int right, int below, int bottom) {
  int top = -1;
  for (int row = below; row < bottom; ++row) {
    bool drawn = false;
    for (int col = left; col <= right && !drawn; ++col) {
      const QRgb c = shot.pixel(col, row);
      drawn = qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200;
    }
    if (drawn && top < 0) top = row;
    if (!drawn && top >= 0) return (top + row - 1) / 2;
  }
  return -1;
}
