// A person drawing on the program's page, seen from outside on a virtual X server: the page found on
// the screen, ink that came or went inside a box, each step's screen saved, the menus opened by clicks
// on their titles, and the layers of a saved page read back. Include it after every other header: it
// brings in programsession.h and with it Xlib.
#pragma once

#include <dirent.h>
#include <strings.h>

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <source_location>
#include <functional>
#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpimanager.h"
#include "app/shell/testsupport/programsession.h"

inline bool QvWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
inline bool QvDark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 3 * 110; }
// The red rulers are drawn in over the page.
inline bool QvRulerRed(QRgb c) { return qRed(c) > 200 && qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60; }

struct QvBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The centre of the first place in the box where one of the program's 16 x 16 button pictures
// (platform/res/images/ui/NAME.png) shows, its drawn pixels matched exactly; (-1, -1) when none does.
inline POINT QvFindPicture(const QImage &shot, const QvBox &box, const std::string &name) {
  const char *source = std::getenv("QV_SOURCE_DIR");
  const QImage picture(QString::fromStdString(std::string(source ? source : ".") + "/platform/res/images/ui/" + name + ".png"));
  if (picture.isNull()) return POINT{-1, -1};
  const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = std::max(0, box.top); y + p.height() <= std::min(shot.height(), box.bottom + 1); ++y)
    for (int x = std::max(0, box.left); x + p.width() <= std::min(shot.width(), box.right + 1); ++x) {
      bool same = true;
      for (int py = 0; py < p.height() && same; ++py)
        for (int px = 0; px < p.width() && same; ++px) {
          const QRgb want = p.pixel(px, py);
          if (qAlpha(want) == 255) same = (shot.pixel(x + px, y + py) & 0xFFFFFF) == (want & 0xFFFFFF);
        }
      if (same) return POINT{x + p.width() / 2, y + p.height() / 2};
    }
  return POINT{-1, -1};
}

// The run of pixels like the point's along its row and its column, on the screen.
template <typename Like>
QvBox QvRunAround(const QImage &shot, int x, int y, Like like) {
  QvBox b{x, y, x, y};
  if (!like(shot.pixel(x, y))) return {};
  while (b.left > 0 && like(shot.pixel(b.left - 1, y))) --b.left;
  while (b.right < shot.width() - 1 && like(shot.pixel(b.right + 1, y))) ++b.right;
  while (b.top > 0 && like(shot.pixel(x, b.top - 1))) --b.top;
  while (b.bottom < shot.height() - 1 && like(shot.pixel(x, b.bottom + 1))) ++b.bottom;
  return b;
}

// The white paper around the point: the run of white pixels along its row and its column.
inline QvBox QvPaperAround(const QImage &shot, int x, int y) { return QvRunAround(shot, x, y, QvWhite); }

// The paper of a page whose panels, ink and guides cut the white around the point: across the row up to
// the page view's desk on both sides, and up and down the white margin inside its left side, over the
// guides; empty unless its right side is a margin too.
inline QvBox QvPaperOfPanels(const QImage &shot, int x, int y) {
  if (x <= 0 || y <= 0 || x >= shot.width() - 1 || y >= shot.height() - 1) return {};
  const auto notDesk = [](QRgb c) { return (c & 0xFFFFFF) != 0xC8C8C8; };
  QvBox paper = QvRunAround(shot, x, y, notDesk);
  if (paper.Width() < 8) return {};
  // Up and down the white margin, over the cyan guide lines that cross the page.
  const auto paperOrGuide = [&](int row) {
    const QRgb c = shot.pixel(paper.left + 4, row);
    return QvWhite(c) || (qRed(c) < 120 && qGreen(c) > 180 && qBlue(c) > 180);
  };
  paper.top = paper.bottom = y;
  while (paper.top > 0 && paperOrGuide(paper.top - 1)) --paper.top;
  while (paper.bottom < shot.height() - 1 && paperOrGuide(paper.bottom + 1)) ++paper.bottom;
  // A palette over the view also stops the desk: then the run's right side is no paper margin.
  int margin = 0;
  for (int row = paper.top; row <= paper.bottom; ++row) {
    const QRgb c = shot.pixel(paper.right - 4, row);
    margin += QvWhite(c) || (qRed(c) < 120 && qGreen(c) > 180 && qBlue(c) > 180);
  }
  return margin * 10 >= (paper.bottom - paper.top + 1) * 9 ? paper : QvBox{};
}

// Pixels in the box that are dark now and were not before.
inline int QvNewInk(const QImage &before, const QImage &after, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) n += QvDark(after.pixel(x, y)) && !QvDark(before.pixel(x, y));
  return n;
}

// Ink as a stroke leaves it: near black, unlike the blue page marks that QvDark counts too.
inline int QvBlack(const QImage &shot, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const QRgb c = shot.pixel(x, y);
      n += qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
    }
  return n;
}

// The white boxes inside the area that are as high as an edit and no wider than a short one: the
// edits of a pane or palette, top first, then left to right.
inline std::vector<QvBox> QvEditBoxes(const QImage &shot, const QvBox &area) {
  std::vector<QvBox> boxes;
  const int right = std::min(shot.width(), area.right);
  for (int row = std::max(0, area.top); row < area.bottom && row < shot.height(); ++row) {
    for (int col = std::max(0, area.left); col < right; ++col) {
      if (!QvWhite(shot.pixel(col, row))) continue;
      bool known = false;
      for (const QvBox &b : boxes)
        if (col >= b.left && col <= b.right && row >= b.top && row <= b.bottom) known = true;
      if (known) continue;
      const QvBox b = QvPaperAround(shot, col, row);
      if (b.Width() >= 30 && b.Width() < 120 && b.Height() >= 10 && b.Height() <= 26) boxes.push_back(b);
      col = std::max(col, b.right);
    }
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const QvBox &a, const QvBox &b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  return boxes;
}

// The page cells a story view shows on the screen (a page is about 72 pixels wide), left to right.
inline std::vector<QvBox> QvStoryPageCells(const QImage &shot) {
  std::vector<QvBox> cells;
  // Left of the palettes, below the menu bar.
  for (int y = 110; y < std::min(shot.height(), 500); y += 6)
    for (int x = 70; x < std::min(shot.width(), 1015); x += 6) {
      const QvBox b = QvPaperAround(shot, x, y);
      if (b.Width() < 55 || b.Width() > 90 || b.Height() < 50 || b.Height() > 200) continue;
      bool seen = false;
      for (const QvBox &c : cells) seen |= c.left == b.left && c.top == b.top;
      if (!seen) cells.push_back(b);
    }
  std::sort(cells.begin(), cells.end(), [](const QvBox &a, const QvBox &b) { return a.left < b.left; });
  return cells;
}

inline int QvChanged(const QImage &a, const QImage &b, const QvBox &box) {
  int n = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// A layer of a saved page: its depth and the bytes that differ from its most common byte (its empty
// paper), that is what was drawn on it.
struct QvSavedLayer {
  int bits = 0;
  int drawn = 0;
  std::string name;  // in the program's code page
  int visible = 0;
  // Asked for: the image's size and pixels per inch, and for each pixel, row by row, how far it lies
  // from the paper (0 paper, 255 the farthest a channel goes).
  int width = 0, height = 0;
  double resolution = 0;
  std::vector<unsigned char> ink;
  int Ink(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

// Each pixel's distance from the image's most common pixel, the paper; blocks without data are paper.
// The test programs are built unoptimised, and a journey reads pages of millions of pixels: the values
// are counted a run at a time, and a value's distance is worked out once per run.
inline void QvReadLayerInk(UCVOffscreen *image, QvSavedLayer &out) {
  const int bits = image->GetBitCount(), w = image->GetWidth(), h = image->GetHeight();
  const int bytes = bits >= 8 ? bits / 8 : 0;
  UCVOffscreenAutoLock lock(image, 0);
  // The values of row y's pixels that have data, as runs of one value: fn(x, n, v).
  std::vector<uint32_t> values(static_cast<size_t>(std::max(w, 0)));
  const auto eachRun = [&](int y, const auto &fn) {
    for (int x = 0; x < w;) {
      int count = 0;
      const unsigned char *p = image->GetSpan(x, y, count);
      if (count <= 0) break;
      if (p) {
        uint32_t *v = values.data();
        if (bytes == 1) {
          for (int k = 0; k < count; ++k) v[k] = p[k];
        } else if (bytes) {
          for (int k = 0; k < count; ++k) {
            uint32_t one = 0;
            for (int i = 0; i < bytes; ++i) one = one << 8 | p[k * bytes + i];
            v[k] = one;
          }
        } else {
          const unsigned mask = (1u << bits) - 1;
          for (int k = 0; k < count; ++k) v[k] = (p[k * bits / 8] >> (8 - bits - (k * bits) % 8)) & mask;
        }
        for (int k = 0; k < count;) {
          int end = k + 1;
          while (end < count && v[end] == v[k]) ++end;
          fn(x + k, end - k, v[k]);
          k = end;
        }
      }
      x += count;
    }
  };
  std::map<uint32_t, long> counts;
  for (int y = 0; y < h; ++y) eachRun(y, [&](int, int n, uint32_t v) { counts[v] += n; });
  uint32_t paper = 0;
  long most = -1;
  for (const auto &[v, n] : counts)
    if (n > most) most = n, paper = v;
  out.width = w;
  out.height = h;
  out.resolution = image->GetResolution();
  out.ink.assign(static_cast<size_t>(w) * h, 0);
  const int channels = bytes ? bytes : 1, top = bytes ? 255 : (1 << bits) - 1;
  for (int y = 0; y < h; ++y)
    eachRun(y, [&](int x, int n, uint32_t v) {
      if (v == paper) return;
      int far = 0;
      for (int c = 0; c < channels; ++c) {
        const int a = static_cast<int>((v >> (8 * c)) & static_cast<uint32_t>(top));
        const int b = static_cast<int>((paper >> (8 * c)) & static_cast<uint32_t>(top));
        far = std::max(far, std::abs(a - b) * 255 / top);
      }
      std::memset(&out.ink[static_cast<size_t>(y) * w + x], far, static_cast<size_t>(n));
    });
}

// A page file the program saved, opened as the program would open it; opened tells whether it did.
struct QvSavedPage {
  QVTestMain core;
  // The program makes its virtual memory at start-up; a page of this size does not fit without it.
  int memory = [] {
    _CREATEVMPARAM param{16, nullptr, 0, 0};
    ucCreateVirtualMemory(&param);
    return 1;
  }();
  QVPageDocument page;
  bool opened = false;
  explicit QvSavedPage(const std::string &path) {
    page.ShowProgress(0);
    UCFilePath file(path.c_str());
    opened = page.OnOpenDocument(file) != 0;
  }
};

// The layers of the page file, bottom first; empty when it does not open or a layer does not decode.
// With pixels, each layer's ink as well.
inline std::vector<QvSavedLayer> QvSavedLayers(const std::string &path, bool pixels = false) {
  QvSavedPage saved(path);
  if (!saved.opened) return {};
  std::vector<QvSavedLayer> out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    // A layer's blocks are read as stored and decoded only when first drawn.
    if (layer->DecodeStoredImage() != 0) return {};
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (!image || image->GetWidth() <= 0) continue;
    std::vector<long> counts(256, 0);
    UCVOffscreenAutoLock lock(image, 0);
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth();) {
        int count = 0;
        const unsigned char *p = image->GetSpan(x, y, count);
        if (count <= 0) break;
        const int bytes = std::max(1, count * image->GetBitCount() / 8);
        if (p)
          for (int k = 0; k < bytes; ++k) ++counts[p[k]];
        x += count;
      }
    long total = 0, most = 0;
    for (long c : counts) {
      total += c;
      most = std::max(most, c);
    }
    QvSavedLayer one;
    one.bits = image->GetBitCount();
    one.drawn = static_cast<int>(total - most);
    one.name = static_cast<const char *>(layer->GetName());
    one.visible = layer->IsVisibility();
    out.push_back(std::move(one));
    if (pixels) QvReadLayerInk(image, out.back());
  }
  return out;
}

// Of the layers read back, the one with the most drawn pixels; null when none holds any.
inline const QvSavedLayer *QvMostDrawn(const std::vector<QvSavedLayer> &layers) {
  const QvSavedLayer *drawn = nullptr;
  for (const QvSavedLayer &layer : layers)
    if (!drawn || layer.drawn > drawn->drawn) drawn = &layer;
  return drawn && drawn->drawn > 0 ? drawn : nullptr;
}

// An image the program exported, read back through the plug-ins beside the program (build/PlugIn): its
// size, resolution and each pixel's ink as QvReadLayerInk gives it; empty when it does not read.
inline QvSavedLayer QvExportedImage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  std::string program = QvProgramPath();
  program.resize(program.rfind('/'));
  QVFPIManager plugins;
  QvSavedLayer out;
  if (!plugins.Initialize(UCFilePath((program + "/../PlugIn").c_str()))) return out;
  const UCFilePath file(path.c_str());
  QVFPIModule *reader = plugins.GetFPIModule(file, QVFPI_TYPE_READ);
  if (!reader) return out;
  try {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(reader->ReadImage(file, 600, nullptr),
                                                                  UCVOffscreen::DeleteOffscreen);
    if (!image) return out;
    out.bits = image->GetBitCount();
    QvReadLayerInk(image.get(), out);
  } catch (...) {
    return QvSavedLayer();
  }
  return out;
}

// The ink of an image read back, saved as a grey picture for the eye (ink dark), a quarter of its size.
inline void QvSaveInk(const QvSavedLayer &image, const std::string &png) {
  QImage out(std::max(1, image.width / 4), std::max(1, image.height / 4), QImage::Format_Grayscale8);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.scanLine(y)[x] = static_cast<uchar>(255 - image.Ink(x * 4, y * 4));
  QvSaveShot(out, png);
}

// The mean ink (0 to 1) of the exported image inside the rectangle (pixels of the image).
inline double QvMeanInk(const QvSavedLayer &image, const UCRect &r) {
  long sum = 0, n = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(image.height, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(image.width, int(r.right)); ++x, ++n) sum += image.Ink(x, y);
  return n ? static_cast<double>(sum) / (255.0 * n) : 0;
}

// The stroke's width on the layer: across a stroke that runs from left to right, the ink of each column
// summed as coverage, the median over the middle half of the stroke's columns, where the tapers are
// long over. Zero without ink.
inline double QvStrokeWidth(const QvSavedLayer &layer) {
  int left = layer.width, right = -1;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x)
      if (layer.Ink(x, y) > 0) left = std::min(left, x), right = std::max(right, x);
  if (right < left) return 0;
  std::vector<double> widths;
  for (int x = left + (right - left) / 4; x <= right - (right - left) / 4; ++x) {
    double sum = 0;
    for (int y = 0; y < layer.height; ++y) sum += layer.Ink(x, y) / 255.0;
    widths.push_back(sum);
  }
  std::sort(widths.begin(), widths.end());
  return widths[widths.size() / 2];
}

// The files below the folder, at any depth.
inline void QvFilesBelow(const std::string &folder, std::vector<std::string> &out) {
  DIR *d = opendir(folder.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    if (e->d_type == DT_DIR)
      QvFilesBelow(path, out);
    else
      out.push_back(path);
  }
  closedir(d);
}

// A white field on the screen: its left and right ends and its middle row.
struct QvField {
  int left = 0, right = 0, y = 0, height = 0;
};

// The white boxes whose rows hold a white run of at least `run` pixels between the columns, top down;
// lines too thin to be a field are left out.
inline std::vector<QvField> QvWhiteBoxes(const QImage &shot, int fromX, int toX, int fromY, int toY, int run) {
  std::vector<QvField> out;
  int top = -1;
  QvField box;
  for (int row = std::max(0, fromY); row <= std::min(toY, shot.height() - 1); ++row) {
    int length = 0, end = -1;
    for (int col = std::max(0, fromX); col <= std::min(toX, shot.width() - 1) && end < 0; ++col) {
      length = QvWhite(shot.pixel(col, row)) ? length + 1 : 0;
      if (length >= run) end = col;
    }
    if (end >= 0 && top < 0) {
      top = row;
      int left = end - length + 1, right = end;
      while (right + 1 < shot.width() && QvWhite(shot.pixel(right + 1, row))) ++right;
      box = QvField{left, right, row};
    }
    if (end < 0 && top >= 0) {
      box.y = (top + row - 1) / 2;
      box.height = row - top;
      if (box.height >= 10) out.push_back(box);
      top = -1;
    }
  }
  return out;
}

// The fields of the pen's general pane, top down: size, opacity, start, end. The first white box below
// the stroke preview is the size field; the others stand in a column at its left edge.
inline std::vector<QvField> QvPenFields(const QImage &shot, const QvXWindow &palette) {
  std::vector<QvField> out;
  bool inPreview = false, belowPreview = false;
  int left = -1, from = -1;
  for (int row = palette.y + 20; row < palette.y + palette.height && left < 0; ++row) {
    int run = 0, end = -1;
    for (int col = palette.x + 100; col < palette.x + 215 && end < 0; ++col) {
      run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
      if (run >= 40) end = col;
    }
    if (end >= 0 && belowPreview) left = end - run + 1, from = row;
    if (end >= 0) inPreview = true;
    else if (inPreview) belowPreview = true;
  }
  if (left < 0) return out;
  // A row inside a field is mostly white at its left even where the text runs through it.
  const auto inField = [&](int row) {
    int white = 0;
    for (int col = left; col < left + 60; ++col) white += QvWhite(shot.pixel(col, row));
    return white >= 15;
  };
  for (int row = from, top = -1; row < std::min(shot.height(), palette.y + palette.height); ++row) {
    const bool in = inField(row);
    if (in && top < 0) top = row;
    if (in || top < 0) continue;
    if (row - top >= 12 && row - top <= 30) {
      int right = left;
      while (right + 1 < shot.width() && QvWhite(shot.pixel(right + 1, top))) ++right;
      out.push_back(QvField{left, right, (top + row - 1) / 2, row - top});
    }
    top = -1;
  }
  return out;
}

// The steps of one screen test: each screen saved as <prefix>_<n>_<step>.png in the test's folder.
class QvPageScreen {
 public:
  QvPageScreen(QvXInput &x, std::string prefix) : x_(x), prefix_(std::move(prefix)) {}

  void Settle(int timeoutMs = 5000) { QvSettle(x_, timeoutMs); }
  const QImage &Shot(const std::string &step) {
    Settle();
    last_ = x_.Screen();
    Save(step);
    return last_;
  }
  const QImage &Last() const { return last_; }
  // Answers every question the program asks until it has been quiet a while, or, given the program,
  // until it waits in its message loop.
  void AnswerQuestions(int firstWaitMs, QvProgram *program = nullptr) {
    QvAnswerStartupQuestions(x_, [&](const QvShownQuestion &) { Shot("question"); }, firstWaitMs, 6000, program);
  }
  // The program has taken in everything sent so far (it answers a ping), without waiting for its drawing:
  // between wheel notches or keys that must each come on their own.
  void Taken(const std::source_location &at = std::source_location::current()) {
    QvXWait wait(x_);
    if (const Window frame = QvProgramFrame(x_)) wait.ForAnswer(frame, 10000, at);
  }
  // A press at the first point, a move to each after it and a release at the last, each step taken in by
  // the program before the next: a handle followed by a slow hand.
  void Drag(const std::vector<std::pair<int, int>> &points, const std::source_location &at = std::source_location::current()) {
    if (points.empty()) return;
    x_.Move(points.front().first, points.front().second);
    Taken(at);
    x_.Button(1, true);
    Taken(at);
    for (size_t i = 1; i < points.size(); ++i) {
      x_.Move(points[i].first, points[i].second);
      Taken(at);
    }
    x_.Button(1, false);
  }
  // Characters beyond ASCII typed as keys, each answered by the program before the next; false, with
  // the failure recorded, when no key was free or the program did not answer.
  bool TypeUnicode(const std::u32string &text, const std::source_location &at = std::source_location::current()) {
    QvXWait wait(x_);
    const Window frame = QvProgramFrame(x_);
    if (!frame) ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << "no program frame to type to";
    return frame && wait.TypeUnicode(frame, text, at);
  }
  // Waits until the screen inside the box differs from the given one; false after the time.
  bool AwaitChange(const QImage &from, const QvBox &box, int minimum, int timeoutMs = 8000) {
    return QvXWait::Poll([&] { return QvChanged(from, x_.Screen(), box) >= minimum; }, timeoutMs);
  }
  // Takes settled screens until one passes the test (a picture can show in parts while it renders) and
  // saves it as the step; the last screen taken when the time runs out.
  template <typename Test>
  const QImage &AwaitShot(const std::string &step, Test test, int timeoutMs = 15000) {
    QvXWait::Poll([&] {
      Settle();
      last_ = x_.Screen();
      return test(last_);
    }, timeoutMs);
    Save(step);
    return last_;
  }
  // Opens the menu whose title starts titleX pixels into the frame's menu bar.
  // Keys are sent only once the menu shows: on a loaded machine it can take longer than any fixed pause.
  void OpenMenu(const QvXWindow &frame, int titleX, const std::string &step) {
    // A click that reaches a busy program can open nothing: the title is clicked once more then.
    for (int attempt = 0; attempt < 2; ++attempt) {
      x_.Click(frame.x + titleX, frame.y + kMenuY);
      if (x_.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU")) break;
    }
    Shot(step);
  }
  // Edit, Undo: the Edit menu's first item; the screen saved as "undone" once the program is at rest.
  const QImage &Undo(const QvXWindow &frame) {
    OpenMenu(frame, kEditTitleX, "edit_menu");
    x_.Key(XK_Down);
    x_.Key(XK_Return);
    return Shot("undone");
  }
  // File, Quit: the last item of the File menu.
  void Quit(const QvXWindow &frame) {
    OpenMenu(frame, kFileTitleX, "file_menu");
    x_.Key(XK_Up);
    x_.Key(XK_Return);
  }
  // Save As (Alt+Shift+S): the page's folder and name typed into the save dialog. The page keeps a
  // folder of its own, so the path given is FOLDER/NAME/NAME.qpg; false when no dialog came or the file
  // did not appear. With asStory, a story's page chooses the story in the dialog's kind box first and
  // the path is FOLDER/NAME/NAME.qst. With older, the page goes as a copy in the older version the
  // dialog offers first.
  bool SaveAs(const std::string &path, bool asStory = false, bool older = false) {
    static const QvStartupQuestion kKind{"Save As", "", 260, 126, RECT{27, 8, 117, 20}};
    static const QvStartupQuestion kFolder{"Save As", "", 260, 126, RECT{50, 28, 236, 40}};
    static const QvStartupQuestion kName{"Save As", "", 260, 126, RECT{50, 44, 253, 56}};
    static const QvStartupQuestion kOk{"Save As", "OK", 260, 126, RECT{148, 108, 198, 122}};
    const size_t cut = path.rfind('/');
    const size_t up = cut == std::string::npos || cut == 0 ? std::string::npos : path.rfind('/', cut - 1);
    if (up == std::string::npos) return false;
    const std::string folder = path.substr(0, up), name = path.substr(up + 1, cut - up - 1);
    x_.Key(XK_s, {XK_Alt_L, XK_Shift_L});
    const Window dialog = x_.AwaitByName("Save As");
    if (!dialog) return false;
    Shot("save_dialog");
    if (asStory) {
      // The kind box lists the story above the page.
      const POINT kind = QvQuestionButtonCentre(x_, QvShownQuestion{dialog, &kKind});
      x_.Click(kind.x, kind.y);
      Settle();
      x_.Key(XK_Up);
      x_.Key(XK_Return);
      Shot("story_kind");
    }
    for (const auto &[edit, text] : {std::pair{&kFolder, folder}, std::pair{&kName, name}}) {
      const POINT at = QvQuestionButtonCentre(x_, QvShownQuestion{dialog, edit});
      x_.Click(at.x, at.y);
      Settle();
      x_.Key(XK_End);
      for (int i = 0; i < 120; ++i) x_.Key(XK_BackSpace);
      x_.Type(text);
    }
    Shot("name_typed");
    if (older) {
      static const QvStartupQuestion kCopy{"Save As", "", 260, 126, RECT{7, 74, 127, 86}};
      static const QvStartupQuestion kOlder{"Save As", "", 260, 126, RECT{19, 88, 119, 100}};
      for (const QvStartupQuestion *box : {&kCopy, &kOlder}) {
        const POINT at = QvQuestionButtonCentre(x_, QvShownQuestion{dialog, box});
        x_.Click(at.x, at.y);
        Settle();
      }
      Shot("older_version");
    }
    if (!QvAnswerStartupQuestion(x_, QvShownQuestion{dialog, &kOk})) return false;
    const bool saved = QvXWait::Poll([&] { return access(path.c_str(), F_OK) == 0; }, 10000);
    // A story's page goes as a copy, and the program says where it went.
    static const QvStartupQuestion kNoted{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};
    copyNoted_ = false;
    if (const Window noted = saved ? QvAwaitProgramMessageBox(x_, QvWaitMs(1000)) : 0) {
      Shot("copy_noted");
      copyNoted_ = QvAnswerStartupQuestion(x_, QvShownQuestion{noted, &kNoted});
    }
    Shot("saved");
    return saved;
  }
  // Whether the last Save As was answered by the note of where a story page's copy went.
  bool CopyNoted() const { return copyNoted_; }
  // Asked at Quit whether to keep the story the first start made, the person answers No; false when
  // the answer did not take.
  // Given the program, a program that ends without asking ends the wait.
  bool DeclineKeepingTheStory(QvProgram *program = nullptr) {
    static const QvStartupQuestion kKeepStory{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
    // A loaded machine can take its time over the question; waiting longer costs only where none comes.
    QvShownQuestion keep;
    QvXWait::Poll([&] { return (keep = QvFindStartupQuestion(x_)).window || (program && !program->Running()); },
                  15000);
    if (!keep.window) return true;
    Shot("quit_question");
    return QvAnswerStartupQuestion(x_, QvShownQuestion{keep.window, &kKeepStory});
  }

  // What the program asks at Quit: whether to keep the story a first start made, answered No (the
  // answer checked, or not), or nothing, as when it was started on a saved page.
  enum class AtQuit { kDeclineStory, kDeclineStoryUnchecked, kNothing };
  // File, Quit, its question met, and the program's end awaited: true when it ended with 0 within 20 s.
  // Otherwise, and where a checked No did not take, the failure is recorded; `who` names the program.
  bool QuitProgram(QvProgram &program, const QvXWindow &frame, AtQuit ask = AtQuit::kDeclineStory,
                   const std::string &who = "the program",
                   const std::source_location &caller = std::source_location::current()) {
    const ::testing::ScopedTrace at(caller.file_name(), static_cast<int>(caller.line()), "File, Quit");
    Quit(frame);
    if (ask != AtQuit::kNothing) {
      // A story's page saved as a copy still holds its change and is asked about first.
      bool declined = DeclineKeepingTheStory(&program);
      if (declined && program.Running()) declined = DeclineKeepingTheStory(&program);
      if (ask == AtQuit::kDeclineStory) {
        EXPECT_TRUE(declined) << "the No to keeping the story did not take";
      }
    }
    const int status = program.WaitExit(20);
    EXPECT_EQ(status, 0) << "File, Quit did not end " << who;
    return status == 0;
  }

  // File, Export, Export Image by Pixels: the export dialog answered with the folder and the format; true
  // once its OK was clicked. The format is the writer's extension; the list is moved to the first writer
  // whose caption begins with its first letter.
  // `beforeOk`, when given, sets more of the dialog first.
  bool AnswerExportDialog(const QvXWindow &frame, const std::string &folder, const std::string &format = "TIF",
                          const std::function<void(Window)> &beforeOk = nullptr) {
    static const QvStartupQuestion kFolder{"Export Image", "", 430, 248, RECT{60, 23, 235, 35}};
    static const QvStartupQuestion kOk{"Export Image", "OK", 430, 248, RECT{318, 226, 368, 240}};
    const Window dialog = OpenExportDialog(frame, 1, "export_menu", kOk, kFolder, folder);
    if (!dialog) return false;
    // Past the browse button to the format list, closed: the letter chooses.
    x_.Key(XK_Tab);
    x_.Key(XK_Tab);
    Settle();
    x_.Type(format.substr(0, 1));
    Settle();
    if (beforeOk) beforeOk(dialog);
    Shot("export_dialog");
    return QvAnswerStartupQuestion(x_, QvShownQuestion{dialog, &kOk});
  }

  // File, Export, the print-ready export of a story in its imposition view: the folder typed, the format
  // chosen by its first letter, and OK.
  bool AnswerPrintReadyDialog(const QvXWindow &frame, const std::string &folder, const std::string &format = "TIF") {
    static const QvStartupQuestion kFolder{"Print-ready Export", "", 330, 226, RECT{60, 23, 182, 35}};
    static const QvStartupQuestion kOk{"Print-ready Export", "OK", 330, 226, RECT{217, 204, 267, 218}};
    // Past the two image exports and the separator.
    const Window dialog = OpenExportDialog(frame, 3, "print_ready_menu", kOk, kFolder, folder);
    if (!dialog) return false;
    // Past the browse button to the format list, closed: the letter chooses.
    x_.Key(XK_Tab);
    x_.Key(XK_Tab);
    Settle();
    x_.Type(format.substr(0, 1));
    Settle();
    Shot("print_ready_dialog");
    return QvAnswerStartupQuestion(x_, QvShownQuestion{dialog, &kOk});
  }

  // File, Export, the row's dialog, with the folder typed into its folder field; the dialog, or 0.
  Window OpenExportDialog(const QvXWindow &frame, int row, const char *menuShot, const QvStartupQuestion &ok,
                          const QvStartupQuestion &folderField, const std::string &folder) {
    // The dialog writes only into a folder that is there, as one chosen in the folder browser is.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    OpenMenu(frame, kFileTitleX, "file_menu");
    // The eleventh row of the File menu, past its separators: Export.
    for (int i = 0; i < 11; ++i) x_.Key(XK_Down);
    x_.Key(XK_Right);
    Settle();
    for (int i = 0; i < row; ++i) x_.Key(XK_Down);
    Shot(menuShot);
    x_.Key(XK_Return);
    const Window dialog = x_.AwaitByName(ok.name);
    if (!dialog) return 0;
    Settle();
    const POINT at = QvQuestionButtonCentre(x_, QvShownQuestion{dialog, &folderField});
    x_.Click(at.x, at.y);
    Settle();
    x_.Key(XK_End);
    for (int i = 0; i < 200; ++i) x_.Key(XK_BackSpace);
    x_.Type(folder);
    return dialog;
  }

  // The export dialog answered as above, and the message at its end; the exported file's path, or empty
  // when none came. The file found is the one with the format as its extension, in any case.
  std::string ExportImage(const QvXWindow &frame, const std::string &folder, const std::string &format = "TIF",
                          const std::function<void(Window)> &beforeOk = nullptr) {
    static const QvStartupQuestion kFinished{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};
    if (!AnswerExportDialog(frame, folder, format, beforeOk)) return {};
    const QvShownQuestion done = QvAwaitStartupQuestion(x_, 60000);
    Shot("exported");
    if (done.window) QvAnswerStartupQuestion(x_, QvShownQuestion{done.window, &kFinished});
    // Keys sent next go to the page only once the box is gone and the window it hands back to has come to
    // rest, which a machine of two cores takes its time over.
    Settle();
    DIR *d = opendir(folder.c_str());
    std::string found;
    while (d)
      if (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > format.size() + 1 &&
            strcasecmp(name.substr(name.size() - format.size() - 1).c_str(), ("." + format).c_str()) == 0)
          found = folder + "/" + name;
      } else {
        closedir(d);
        d = nullptr;
      }
    return found;
  }

  // The menu titles' places in the frame's menu bar, in the font the program uses.
  static constexpr int kFileTitleX = 19;
  static constexpr int kEditTitleX = 52;
  static constexpr int kSelectionTitleX = 183;
  static constexpr int kLayerTitleX = 236;
  static constexpr int kRulerTitleX = 285;
  static constexpr int kWindowTitleX = 371;
  // The menu bar's height in the frame's window: below the caption the program draws itself.
  static constexpr int kMenuY = 32;

 private:
  void Save(const std::string &step) {
    QvSaveShot(last_, prefix_ + "_" + std::to_string(++shots_) + "_" + step + ".png");
  }

  QvXInput &x_;
  std::string prefix_;
  QImage last_;
  int shots_ = 0;
  bool copyNoted_ = false;
};
