// The material palette of the running program as seen on a virtual X server: the user's tone folder the
// first start made and where the palette's client lies on the screen. Include it after every other
// header: it brings in Xlib through programjourney.h.
#pragma once

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/materials/materialview.h"
#include "app/shell/testsupport/programjourney.h"

// Window, Material: the seventeenth item (after the zoom, palette and bar items and the other palettes).
inline constexpr int kQvMaterialWindowItem = 17;

// The user's tone folder the program made at its first start; empty when there is none.
inline std::string QvUserToneFolder(const std::string &data) {
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(data + "/Quillvessel", error))
    if (entry.path().filename().string().rfind("Quillvessel Ver4", 0) == 0 &&
        std::filesystem::is_directory(entry.path() / "Tone"))
      return (entry.path() / "Tone").string();
  return {};
}

// The palette's client origin from its view-mode box, a white box at the client's (168, 2) whose inside
// starts one pixel in: the first white run of 40 pixels that begins 150 to 200 pixels into the palette.
inline bool QvMaterialPaletteClient(const QImage &shot, const QvXWindow &palette, int &x, int &y) {
  for (int row = palette.y; row < palette.y + 80 && row < shot.height(); ++row) {
    int run = 0;
    for (int col = palette.x + 150; col < palette.x + 240 && col < shot.width(); ++col) {
      run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
      if (run == 40 && col - 39 <= palette.x + 200) {
        x = col - 39 - 169;
        y = row - 3;
        return true;
      }
    }
  }
  return false;
}

// The inside corner of the list right of the tree, whose split follows the tree's labels: the list's
// sunken edge is a dark column beside the splitter's face, from the list's top down. Found right of the
// tree's first labels, on the rows below the path box.
inline bool QvMaterialViewCorner(const QImage &shot, int cx, int cy, POINT &corner) {
  const auto dark = [&](int col, int row) { return qGray(shot.pixel(col, row)) < 128; };
  for (int col = cx + 60; col < cx + 400 && col < shot.width(); ++col) {
    bool edge = true;
    for (int row = cy + 51; row < cy + 91 && edge; ++row) edge = dark(col, row) && !dark(col - 1, row);
    if (edge) {
      corner = POINT{col + 1, cy + 51};
      return true;
    }
  }
  return false;
}

// The list's inside width from its corner: its sunken edge's dark top line, a row or two above the
// corner, runs along it.
inline int QvMaterialListWidth(const QImage &shot, POINT corner) {
  int width = 0;
  for (int row = std::max(0, corner.y - 3); row <= corner.y; ++row) {
    int col = corner.x;
    while (col < shot.width() && qGray(shot.pixel(col, row)) < 128) ++col;
    width = std::max(width, col - corner.x);
  }
  return width;
}

// The list's inside from its corner: right to the end of its dark top line, down to the end of its dark
// left one.
inline QvBox QvMaterialListBox(const QImage &shot, POINT corner) {
  int bottom = corner.y;
  while (bottom + 1 < shot.height() && qGray(shot.pixel(corner.x - 1, bottom + 1)) < 128) ++bottom;
  return QvBox{static_cast<int>(corner.x), static_cast<int>(corner.y), static_cast<int>(corner.x) + QvMaterialListWidth(shot, corner) - 1, bottom};
}

// The palette raised above what lies over it and its client found: without a window manager the colour
// palette lies over its path box, and a click on the caption raises it. False, with the failure
// recorded, when no view-mode box shows.
inline bool QvRaiseMaterialPalette(QvXInput &x, QvPageScreen &s, Window palette, bool withoutWm, QvXWindow &at, int &cx,
                                   int &cy, const std::string &step = "palette_raised") {
  if (withoutWm) {
    const QvXWindow shown = x.Geometry(palette);
    x.Click(shown.x + shown.width - 60, shown.y + 6);
  }
  at = x.Geometry(palette);
  const QImage &raised = s.AwaitShot(step, [&](const QImage &shot) { return QvMaterialPaletteClient(shot, at, cx, cy); });
  if (QvMaterialPaletteClient(raised, at, cx, cy)) return true;
  ADD_FAILURE() << "no view-mode box on the material palette";
  return false;
}

// The tree holds the factory stores and scrolls with its selection, so its rows are reached by keys: a
// click on its first row gives it the keyboard, and the keys are pressed one by one, each but Home (the
// row the click chose) awaited on the tree or the list beside it. False, with the failure recorded,
// when one changed nothing.
inline bool QvWalkMaterialTree(QvXInput &x, QvPageScreen &s, int cx, int cy, const std::vector<KeySym> &keys,
                               const std::string &step) {
  POINT items{};
  if (!QvMaterialViewCorner(s.Shot(step + "_list"), cx, cy, items)) {
    ADD_FAILURE() << step << ": no list beside the material tree";
    return false;
  }
  const QvBox tree{cx + 2, cy + 30, cx + 120, cy + 100}, list{items.x, items.y, items.x + 172, cy + 200};
  x.Click(cx + 60, cy + 40);
  QvSettle(x);
  for (size_t i = 0; i < keys.size(); ++i) {
    const QImage before = s.Shot(step + "_key" + std::to_string(i));
    x.Key(keys[i]);
    if (keys[i] == XK_Home) {
      QvSettle(x);
      continue;
    }
    if (!s.AwaitChange(before, tree, 20) && !s.AwaitChange(before, list, 20, 2000)) {
      ADD_FAILURE() << step << ": key " << i << " changed nothing in the material tree";
      return false;
    }
  }
  QvSettle(x);
  s.Shot(step);
  return true;
}

// The list's cells of the small-icon view, the first at the list's corner.
struct QvMaterialCells {
  POINT items{};
  int columns = 0;
  QvBox Of(int index) const {
    const int w = CMaterialView::MetricsOf(2).cellWidth - 1, h = CMaterialView::MetricsOf(2).cellHeight - 1;
    const int col = index % columns, row = index / columns;
    return QvBox{items.x + col * w, items.y + row * h, items.x + (col + 1) * w, items.y + (row + 1) * h};
  }
  POINT Centre(int index) const {
    const QvBox b = Of(index);
    return POINT{(b.left + b.right) / 2, b.top + 30};
  }
};

// The columns of the list: its first row's cells whose picture shows something other than the face.
inline QvMaterialCells QvCountMaterialColumns(const QImage &shot, int cx, int cy, const QvXWindow &palette) {
  QvMaterialCells c;
  if (!QvMaterialViewCorner(shot, cx, cy, c.items)) return c;
  const int w = CMaterialView::MetricsOf(2).cellWidth - 1;
  const QRgb face = shot.pixel(c.items.x + 2, c.items.y + 2);
  for (int col = 0; c.items.x + (col + 1) * w < palette.x + palette.width; ++col) {
    int n = 0;
    for (int yy = c.items.y + 8; yy < c.items.y + 40; ++yy)
      for (int xx = c.items.x + col * w + 12; xx < c.items.x + col * w + w - 12; ++xx) n += shot.pixel(xx, yy) != face;
    if (n < 40) break;
    c.columns = col + 1;
  }
  return c;
}

// A material dragged from the cell's centre to the screen point, through 30 points.
inline void QvDragMaterialOnto(QvXInput &x, POINT from, int tx, int ty) {
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i <= 30; ++i) points.emplace_back(from.x + (tx - from.x) * i / 30, from.y + (ty - from.y) * i / 30);
  x.Drag(points, 30);
}
