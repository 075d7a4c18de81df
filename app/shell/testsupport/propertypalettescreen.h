// The property palette of the running program as seen on a virtual X server. Include it after every
// other header: it brings in Xlib through programjourney.h.
#pragma once

#include "app/shell/testsupport/programjourney.h"

// The property palette brought out from under the history and colour palettes, where the start lays
// it: F7 and F9 put those away, and F6 shows it when it is hidden. 0, with the failure recorded, when
// it does not show.
inline Window QvShowPropertyPalette(QvXInput &x) {
  for (KeySym key : {XK_F7, XK_F9}) {
    const Window w = x.AwaitByName(key == XK_F7 ? "History" : "Colour", 3000);
    if (!w) continue;
    x.Key(key);
    QvXWait::Poll([&] { return x.StackIndex(w) < 0; }, 8000);
  }
  Window palette = x.AwaitByName("Properties", 3000);
  if (!palette) {
    x.Key(XK_F6);
    palette = x.AwaitByName("Properties", 8000);
  }
  if (!palette || x.StackIndex(palette) < 0) {
    ADD_FAILURE() << "no property palette";
    return 0;
  }
  QvSettle(x);
  return palette;
}

// The property palette's dialogs start below its caption (22 pixels) and its tab strip (a line of the
// 12-pixel interface face and 6 pixels, and its base line); a vertical dialog unit is an eighth of that line.
constexpr int kQvPropertyFormTop = 22 + 12 + 6 + 1;
constexpr double kQvPropertyUnitY = 12 / 8.0;

// Where a control of the layer dialog lies on the screen: the dialog fills the palette's width (140
// dialog units) below its caption and tab strip.
struct QvPropertyDialogPlace {
  QvXWindow palette;
  POINT At(double x, double y) const {
    return POINT{palette.x + static_cast<int>(x * palette.width / 140.0),
                 palette.y + kQvPropertyFormTop + static_cast<int>(y * kQvPropertyUnitY)};
  }
};
