// Where the balloon page of the property palette's text dialog lies on the screen, found from its line
// and tail width boxes at (44, 20) and (144, 20) of its template; a vertical unit is an eighth of the
// interface face's 12-pixel line. The word page lies at the same place with the same units. Include it
// after every other header: it brings in Xlib through pagescreen.h.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "app/shell/testsupport/pagescreen.h"

struct QvBalloonPage {
  double x = 0, y = 0, sx = 0, sy = 0;
  std::pair<int, int> At(double ux, double uy) const {
    return {static_cast<int>(std::lround(x + ux * sx)), static_cast<int>(std::lround(y + uy * sy))};
  }
};

// From the edit boxes found on the shown balloon page; sx 0 when fewer than the two widths are there.
inline QvBalloonPage QvFindBalloonPage(const std::vector<QvBox> &edits) {
  QvBalloonPage page;
  if (edits.size() < 2) return page;
  page.sx = double(edits[1].left - edits[0].left) / 100;
  page.sy = 12 / 8.0;
  page.x = edits[0].left - 44 * page.sx;
  page.y = edits[0].top - 20 * page.sy;
  return page;
}
