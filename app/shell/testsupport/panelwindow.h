// A story page's panel opened in its own window, from outside: the story's first page opened from the
// story view, the page's paper found on the screen and the panel chosen and opened with Enter under the
// frame tool. Include it after every other header: it brings in Xlib.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/testsupport/programjourney.h"

// The paper of a page view whose panels, guides and balloons cross it everywhere: the run of pixels
// that are not the desk's grey along the row through the point, and up its left edge to the desk above.
// The page's aspect gives its foot, which may lie below the view. An empty box when no paper lies there.
inline QvBox QvStoryPaper(const QImage &shot, int x, int y, int pageWidth, int pageHeight) {
  const auto paperLike = [](QRgb c) { return (c & 0xFFFFFF) != 0xC8C8C8; };
  if (!QvWhite(shot.pixel(x, y))) return {};
  QvBox row = QvRunAround(shot, x, y, paperLike);
  if (row.Width() < 100) return {};
  int top = y;
  while (top > 0 && paperLike(shot.pixel(row.left + 2, top - 1))) --top;
  const int height = static_cast<int>(static_cast<double>(row.Width() + 1) * pageHeight / pageWidth);
  return QvBox{row.left, top, row.right, top + height};
}

// The steps on a journey of the kind given (a plain or a print journey).
template <class Journey = QvProgramJourney>
class QvPanelWindowJourney : public Journey {
 protected:
  explicit QvPanelWindowJourney(std::string shotPrefix) : Journey(std::move(shotPrefix)) {}

  // The document area left of the palettes.
  static QvBox Client(const QvXWindow &f) { return QvBox{f.x + 80, f.y + 105, f.x + f.width - 600, f.y + f.height - 40}; }

  // A double click on the story view's first page cell opens the page: its paper, found with a point in
  // the page's left margin at its middle height, or an empty box.
  QvBox OpenFirstStoryPage(const QvXWindow &f, int pageWidth, int pageHeight) {
    QvXInput &x = this->X();
    const QImage &story = this->Screen().AwaitShot("story_view", [](const QImage &shot) { return !QvStoryPageCells(shot).empty(); });
    const std::vector<QvBox> cells = QvStoryPageCells(story);
    if (cells.empty()) return {};
    const QImage before = story;
    const QvBox &cell = cells.front();
    x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    if (!this->Screen().AwaitChange(before, Client(f), 2000)) return {};
    this->Screen().Settle();
    const QImage &shot = this->Screen().Shot("page_opened");
    // Along the client's middle row: the paper begins where the desk ends; its margin is white.
    const QvBox c = Client(f);
    const int y = (c.top + c.bottom) / 2;
    for (int px = c.left; px < c.right; ++px) {
      if ((shot.pixel(px - 1, y) & 0xFFFFFF) != 0xC8C8C8 || (shot.pixel(px, y) & 0xFFFFFF) == 0xC8C8C8) continue;
      while (px < c.right && !QvWhite(shot.pixel(px, y))) ++px;
      return QvStoryPaper(shot, px, y, pageWidth, pageHeight);
    }
    return {};
  }

  // F, the frame tool; a click inside the page's current panel at the page point, and Enter: the panel
  // opens in a window of its own. False when the screen showed no new window.
  bool OpenCurrentPanel(const QvXWindow &f, int atX, int atY) {
    QvXInput &x = this->X();
    x.Move(atX, atY);
    x.Key(XK_f);
    this->Screen().Settle();
    x.Click(atX, atY);
    this->Screen().Settle();
    const QImage page = this->Screen().Shot("frame_tool");
    x.Key(XK_Return);
    const bool opened = this->Screen().AwaitChange(page, Client(f), 2000);
    this->Screen().Settle();
    this->Screen().Shot("own_window");
    return opened;
  }
};
