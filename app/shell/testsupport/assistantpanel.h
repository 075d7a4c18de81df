// The beginner's assistant panel as the journeys meet it at a first start: its width, where its tab
// strip's five tabs lie, and the panel shown through the Window menu. Include it after every other
// header: it brings in Xlib through pagescreen.h.
#pragma once

#include <QImage>

#include "app/shell/testsupport/pagescreen.h"
#include <X11/keysym.h>

inline constexpr int kQvAssistantWidth = 360;

// The centre of a tab (0 sketch, 1 frames, 2 drawing, 3 tones, 4 text) from the panel's left edge: the
// strip lays its tabs at their own widths against its right end.
inline int QvAssistantTabX(int tab) {
  static constexpr int kFromRight[] = {232, 178, 120, 70, 25};
  return tab >= 0 && tab < 5 ? kQvAssistantWidth - kFromRight[tab] : kQvAssistantWidth / 2;
}

// Window, Assistant (the menu's ninth item); the panel's client corner is the first pixel that changed
// down its middle. False when no panel showed.
inline bool QvShowAssistantPanel(QvXInput &x, QvPageScreen &s, const QvXWindow &frame, POINT &panel) {
  const QImage hidden = s.Shot("no_panel");
  s.OpenMenu(frame, QvPageScreen::kWindowTitleX, "window_menu");
  for (int i = 0; i < 9; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  const auto corner = [&](const QImage &shot) {
    const int column = frame.x + kQvAssistantWidth / 2;
    for (int y = frame.y + QvPageScreen::kMenuY; y < frame.y + frame.height / 2; ++y)
      if (hidden.pixel(column, y) != shot.pixel(column, y)) {
        int left = column;
        while (left > frame.x && hidden.pixel(left - 1, y + 4) != shot.pixel(left - 1, y + 4)) --left;
        panel = POINT{left, y};
        return true;
      }
    return false;
  };
  return corner(s.AwaitShot("panel", corner));
}
