// The material palette of the running program as seen on a virtual X server: the user's tone folder the
// first start made and where the palette's client lies on the screen. Include it after every other
// header: it brings in Xlib through programjourney.h.
#pragma once

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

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
  const QvBox tree{cx + 2, cy + 30, cx + 120, cy + 100}, list{cx + 128, cy + 51, cx + 300, cy + 200};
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
