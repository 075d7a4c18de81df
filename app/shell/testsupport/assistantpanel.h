// The beginner's assistant of the running program as seen on a virtual X server: its width, where its
// tab strip's five tabs lie, and the panel shown through the Window menu and found by where the screen
// changed. Include it after every other header: it brings in Xlib through programjourney.h.
#pragma once

#include <QImage>

#include <string>

#include "app/shell/testsupport/programjourney.h"

// Window, Assistant: the ninth item (after the new window, placement and zoom items and Hide Palettes).
constexpr int kQvAssistantWindowItem = 9;
// The panel's width and, from its client's corner, the top of the tab strip's pages: the caption is 18
// high, the tab strip 134 below it and 18 high.
constexpr int kQvAssistantWidth = 360, kQvAssistantTabTop = 18 + 134 + 18;

// The centre of a tab (0 sketch, 1 frames, 2 drawing, 3 tones, 4 text) from the panel's left edge: the
// strip lays its tabs at their own widths against its right end.
inline int QvAssistantTabX(int tab) {
  static constexpr int kFromRight[] = {232, 178, 120, 70, 25};
  return tab >= 0 && tab < 5 ? kQvAssistantWidth - kFromRight[tab] : kQvAssistantWidth / 2;
}

// The panel's client corner: the first changed pixel down the frame's left part once it shows.
inline bool QvFindAssistant(const QImage &before, const QImage &after, const QvXWindow &frame, POINT &corner) {
  const int column = frame.x + kQvAssistantWidth / 2;
  for (int y = frame.y + QvPageScreen::kMenuY; y < frame.y + frame.height / 2; ++y)
    if (before.pixel(column, y) != after.pixel(column, y)) {
      int left = column;
      while (left > frame.x && before.pixel(left - 1, y + 4) != after.pixel(left - 1, y + 4)) --left;
      corner = POINT{left, y};
      return true;
    }
  return false;
}

// Window, Assistant shows the panel at the frame's left; false when nothing changed there.
inline bool QvShowAssistant(QvXInput &x, QvPageScreen &s, const QvXWindow &frame, POINT &panel) {
  const QImage hidden = s.Shot("no_panel");
  s.OpenMenu(frame, QvPageScreen::kWindowTitleX, "window_menu");
  for (int i = 0; i < kQvAssistantWindowItem; ++i) x.Key(XK_Down);
  s.Shot("window_menu_item");
  x.Key(XK_Return);
  QvSettle(x);
  const QImage &shown = s.AwaitShot("panel", [&](const QImage &shot) { return QvFindAssistant(hidden, shot, frame, panel); });
  return QvFindAssistant(hidden, shown, frame, panel);
}
