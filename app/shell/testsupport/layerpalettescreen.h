// The layer palette of the running program as seen on a virtual X server: where its client and its
// rows lie on the screen. Include it after every other header: it brings in Xlib through
// programjourney.h.
#pragma once

#include <QImage>

#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/shell/testsupport/programjourney.h"

// The palette's client origin on the screen: the opacity edit's white inside begins 26 pixels right and
// 4 below it (the edit at 24, 2 with a two-pixel client edge). False when no edit shows.
inline bool QvLayerPaletteClient(const QImage &shot, const QvXWindow &palette, int &x, int &y) {
  for (int row = palette.y; row < palette.y + 80 && row < shot.height(); ++row) {
    int run = 0;
    for (int col = palette.x; col < palette.x + 120 && col < shot.width(); ++col) {
      run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
      if (run == 30) {
        x = col - 29 - 26;
        y = row - 4;
        return true;
      }
    }
  }
  return false;
}

// Where the view's rows lie: the lower view (the only one at a first start) starts below the bar and
// the splitter, inside its one-pixel frame; the raster section's header comes first.
struct QvLayerRows {
  int left, top;
  QvLayerRows(int clientX, int clientY)
      : left(clientX + 1), top(clientY + CLayerPalette::kBarHeight + CLayerPalette::kSplitter + 1) {}
  int Y(int fromTop) const { return top + CLayerView::kHeaderHeight + fromTop * 21 + 10; }
  int HeaderY() const { return top + CLayerView::kHeaderHeight / 2; }
  // The header of a later section (raster 0, selection 1, ruler 2, ...) with the rows of the open
  // sections above it.
  int HeaderY(int section, int rowsAbove) const { return HeaderY() + section * CLayerView::kHeaderHeight + rowsAbove * 21; }
  int EyeX() const { return left + 12; }
  // Right of the selection header's buttons, which end at 118.
  int NameX() const { return left + 150; }
};

// A new frame border layer as a person makes one at a first start: the ruler section's header (below the
// raster section's folder with its layer and the empty selection section) opens its new-layer menu on a
// click, whose third row is the frame border layer. The pointer ends at the frame's lower left corner;
// false, with the failure recorded, when no layer palette is found.
inline bool QvNewFrameBorderLayer(QvXInput &x, QvPageScreen &s, const QvXWindow &frame) {
  const Window palette = x.AwaitByName("Layers");
  int px = 0, py = 0;
  if (!palette || !QvLayerPaletteClient(s.Shot("palette"), x.Geometry(palette), px, py)) {
    ADD_FAILURE() << "no layer palette";
    return false;
  }
  const QvLayerRows rows(px, py);
  x.Click(rows.NameX(), rows.HeaderY(2, 2));
  // Keys go to the menu only once it shows.
  x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  QvSettle(x);
  x.Move(frame.x + 20, frame.y + frame.height - 20);
  QvSettle(x);
  for (int i = 0; i < 2; ++i) x.Key(XK_Down);
  QvSettle(x);
  s.Shot("new_layer_menu");
  x.Key(XK_Return);
  QvSettle(x);
  return true;
}
