// The beginner's assistant panel as the journeys meet it at a first start: its width and where its
// tab strip's five tabs lie.
#pragma once

inline constexpr int kQvAssistantWidth = 360;

// The centre of a tab (0 sketch, 1 frames, 2 drawing, 3 tones, 4 text) from the panel's left edge: the
// strip lays its tabs at their own widths against its right end.
inline int QvAssistantTabX(int tab) {
  static constexpr int kFromRight[] = {232, 178, 120, 70, 25};
  return tab >= 0 && tab < 5 ? kQvAssistantWidth - kFromRight[tab] : kQvAssistantWidth / 2;
}
