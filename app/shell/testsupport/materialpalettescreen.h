// The material palette of the running program as seen on a virtual X server: the user's tone folder the
// first start made and where the palette's client lies on the screen. Include it after every other
// header: it brings in Xlib through programjourney.h.
#pragma once

#include <QImage>

#include <filesystem>
#include <string>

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
