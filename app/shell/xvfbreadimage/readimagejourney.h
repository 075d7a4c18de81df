// The steps the read-image journeys share: a black picture found on the screen and dragged by its
// placement's frame. Include it after every other header: it brings in Xlib through programjourney.h.
#pragma once

#include <QImage>
#include <cstdlib>
#include <string>

#include "app/shell/testsupport/programjourney.h"

// The black picture: 1200 x 800 pixels at 600 per inch, a JPEG that holds exactly black.
constexpr int kQvBlackPictureWidth = 1200, kQvBlackPictureHeight = 800;

// The dark run through the point, along its row and its column.
inline QvBox QvDarkAround(const QImage &shot, int x, int y) { return QvRunAround(shot, x, y, QvDark); }

class QvReadImageJourney : public QvProgramJourney {
 protected:
  explicit QvReadImageJourney(std::string shotPrefix) : QvProgramJourney(std::move(shotPrefix)) {}

  // The black picture written into the home's temporary folder: its path.
  std::string BlackPicture() {
    const std::string path = Home().Tmp() + "/black.jpg";
    QImage image(kQvBlackPictureWidth, kQvBlackPictureHeight, QImage::Format_Grayscale8);
    image.fill(0);
    image.setDotsPerMeterX(23622);
    image.setDotsPerMeterY(23622);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "JPG", 100)) << path;
    return path;
  }

  // The picture's box once it shows over the paper's middle (wider than 60 pixels), saved as
  // "placing"; an empty box when it never came.
  QvBox AwaitPicture(const QvBox &paper) {
    // Clear of the middle's row and column, where the transform's reference point is drawn.
    const int px = (paper.left + paper.right) / 2 + 25, py = (paper.top + paper.bottom) / 2 + 18;
    const QImage &shot =
        Screen().AwaitShot("placing", [&](const QImage &s) { return QvDarkAround(s, px, py).Width() > 60; });
    const QvBox box = QvDarkAround(shot, px, py);
    return box.Width() > 60 ? box : QvBox{};
  }

  // The dark box dragged by (dx, dy) from a point a quarter into it, clear of the frame's handles and of
  // the reference point at its middle, slowly (the frame follows every move); the box once the screen
  // shows it there, saved as the step.
  QvBox DragDarkBox(const QvBox &start, int dx, int dy, const std::string &step) {
    const int gx = start.left + start.Width() / 4, gy = start.top + start.Height() / 4;
    DragLine(gx, gy, gx + dx, gy + dy, 80);
    const QImage &shot = Screen().AwaitShot(step, [&](const QImage &s) {
      const QvBox b = QvDarkAround(s, gx + dx, gy + dy);
      return std::abs(b.left - (start.left + dx)) <= 2 && std::abs(b.top - (start.top + dy)) <= 2;
    });
    return QvDarkAround(shot, gx + dx, gy + dy);
  }
};
