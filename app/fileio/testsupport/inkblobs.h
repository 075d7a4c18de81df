// The black blobs of a printed sheet or an exported picture (4-connected pixels darker than mid grey),
// for tests that find what they drew on it.
#pragma once

#include <QImage>
#include <algorithm>
#include <utility>
#include <vector>

struct QvInkBlob {
  int left, top, right, bottom;  // inclusive
  int count;                     // its pixels
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

inline std::vector<QvInkBlob> QvInkBlobs(const QImage &sheet) {
  std::vector<QvInkBlob> blobs;
  const int w = sheet.width(), h = sheet.height();
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  const auto black = [&](int x, int y) { return qGray(sheet.pixel(x, y)) < 128; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[size_t(y) * w + x] || !black(x, y)) continue;
      QvInkBlob b{x, y, x, y, 0};
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[size_t(y) * w + x] = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        ++b.count;
        b.left = std::min(b.left, px), b.right = std::max(b.right, px);
        b.top = std::min(b.top, py), b.bottom = std::max(b.bottom, py);
        for (const auto &[nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx] || !black(nx, ny)) continue;
          seen[size_t(ny) * w + nx] = 1;
          todo.emplace_back(nx, ny);
        }
      }
      blobs.push_back(b);
    }
  return blobs;
}
