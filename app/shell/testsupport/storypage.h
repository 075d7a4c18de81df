// A story page for the journeys, as a person's pages look when the lettering starts: five panels, each a
// frame folder over a raster layer of ink, a dot tone in the second panel, and two balloons with words.
// Written as a page file, or as every page of a story file. Sizes are page pixels at 600 dpi.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/testsupport/balloonfile.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/tones/qvtonelayer.h"

// A4 and B4 (JIS) at 600 dpi.
constexpr int kQvA4Width = 4961, kQvA4Height = 7016;
constexpr int kQvB4Width = 6071, kQvB4Height = 8598;

struct QvStoryPageLayout {
  int width = 0, height = 0;
  std::vector<UCRect> panels;  // reading order: the wide top panel, then right to left, row by row
  int line = 12;               // the panels' border width
  UCRect tone;                 // the tone's extent, inside the second panel
  std::vector<UCRectD> balloons;
  std::vector<std::string> words;  // one per balloon
};

// A page of the size with its panels in three rows (one, two and two panels), the tone in the second
// panel's lower half and a balloon in the first and in the fourth panel.
inline QvStoryPageLayout QvStoryLayout(int width, int height) {
  QvStoryPageLayout l;
  l.width = width;
  l.height = height;
  const int margin = width / 10, gap = width / 50;
  const int left = margin, right = width - margin, top = height / 12, bottom = height - height / 12;
  const int rowHeight = (bottom - top - 2 * gap) / 3, middle = (left + right) / 2;
  const int row1 = top + rowHeight, row2Top = row1 + gap, row2 = row2Top + rowHeight, row3Top = row2 + gap;
  l.panels = {UCRect(left, top, right, row1),
              UCRect(middle + gap / 2, row2Top, right, row2),
              UCRect(left, row2Top, middle - gap / 2, row2),
              UCRect(middle + gap / 2, row3Top, right, bottom),
              UCRect(left, row3Top, middle - gap / 2, bottom)};
  const UCRect &second = l.panels[1];
  l.tone = UCRect(second.left + 40, (second.top + second.bottom) / 2, second.right - 40, second.bottom - 40);
  l.words = {"WAIT", "NO"};
  // Tall enough for the words running down at the texts' first size, in the panel's upper right.
  const auto balloonIn = [&](const UCRect &p, size_t letters) {
    const double w = 320, h = 160 + 110.0 * static_cast<double>(letters);
    return UCRectD(p.right - w - 80, p.top + 80, p.right - 80, p.top + 80 + h);
  };
  l.balloons = {balloonIn(l.panels[0], l.words[0].size()), balloonIn(l.panels[3], l.words[1].size())};
  return l;
}

struct QvStoryPageLayers {
  std::vector<QVLayer *> inks;  // one a panel
  std::vector<QVFrameFolderLayer *> folders;
  QVToneLayer *tone = nullptr;
  std::vector<QVTextFrameV4Layer *> balloons;
};

// Strokes of the pen as a page holds them: a ground line, two slants and a figure's block.
inline void QvInkPanel(QVLayer *ink, const UCRect &p) {
  UCVOffscreen *image = ink->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  const int w = p.right - p.left, h = p.bottom - p.top;
  image->RectFill(UCRect(p.left + w / 10, p.bottom - h / 4, p.right - w / 10, p.bottom - h / 4 + 8), 0, 0xFF000000);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < h / 2; i += 6) {
      const int x = p.left + w / 8 + k * w / 3 + i / 2, y = p.top + h / 6 + i;
      image->RectFill(UCRect(x, y, x + 8, y + 8), 0, 0xFF000000);
    }
  image->RectFill(UCRect(p.left + w / 2, p.top + h / 3, p.left + w / 2 + w / 12, p.bottom - h / 4), 0, 0xFF000000);
}

// The layers of the layout added to a page of its size, bottom first: each panel's ink under its
// folder (the tone with the second panel's ink), then the balloons.
inline QvStoryPageLayers QvFillStoryPage(QVPageDocument &page, const QvStoryPageLayout &l) {
  QvStoryPageLayers out;
  const double u = 16;  // panel geometry is in 1/9600 inch
  for (size_t i = 0; i < l.panels.size(); ++i) {
    const UCRect &b = l.panels[i];
    const std::string n = std::to_string(i + 1);
    QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 8, ("Ink " + n).c_str(), 1);
    if (!ink || !ink->GetOffscreenImage()) return out;
    QvInkPanel(ink, b);
    out.inks.push_back(ink);
    if (i == 1) {
      out.tone = dynamic_cast<QVToneLayer *>(qvAddLayer(page, QVKIND_TONE, 1, "Dots", 1));
      if (!out.tone) return out;
      QVTone dots = out.tone->GetTone();
      dots.SetToneType(QVTone::TONE_HALFTONE);
      dots.SetLine(60);
      dots.SetDensity(20);
      out.tone->SetToneAndMask(dots, 1, &l.tone);
    }
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, ("Panel " + n).c_str()));
    if (!folder) return out;
    folder->AddRulerObject2(qvPanel({UCPointD(b.left * u, b.top * u), UCPointD(b.right * u, b.top * u),
                                     UCPointD(b.right * u, b.bottom * u), UCPointD(b.left * u, b.bottom * u)},
                                    1, l.line * u));
    folder->RefreshRulerImage();
    folder->CalcFrameArea();
    folder->SetOpen(1);
    out.folders.push_back(folder);
  }
  page.GetLayerArray()->RefreshLowerStatus();
  for (QVFrameFolderLayer *f : out.folders) f->RefreshPreview(1);
  for (size_t i = 0; i < l.balloons.size(); ++i)
    out.balloons.push_back(
        QvAddBalloon(page, l.balloons[i], {}, i < l.words.size() ? l.words[i].c_str() : "", ("Balloon " + std::to_string(i + 1)).c_str()));
  return out;
}

// The layer a journey's page opens on: the first panel's ink unless the caller names another.
using QvStoryPageCurrent = std::function<QVLayer *(QvStoryPageLayers &)>;

inline bool QvSaveStoryPage(QVPageDocument &page, const UCFilePath &path, const QvStoryPageLayout &l,
                            const QvStoryPageCurrent &current) {
  page.ShowProgress(0);
  QvStoryPageLayers layers = QvFillStoryPage(page, l);
  if (layers.folders.size() != l.panels.size() || layers.balloons.size() != l.balloons.size()) return false;
  QVLayer *chosen = current ? current(layers) : layers.inks.front();
  if (!chosen) return false;
  page.GetLayerArray()->SetCurrentLayer(chosen, 0, 1);
  UCFilePath file(path);
  return page.OnSaveDocument(&file) != 0;
}

// The core library with the system's fonts, measuring texts as the program does, and its virtual memory.
struct QvSystemFontCore {
  QVTestMain core;
  UCWFontList fonts;
  QvSystemFontCore() {
    fonts.Enumerate(UCWFontList::kWithVertical);
    core->m_fontList = &fonts;
    _CREATEVMPARAM memory{16, nullptr, 0, 0};
    ucCreateVirtualMemory(&memory);
  }
};

// The page file of the layout.
inline bool QvWriteStoryPage(const std::string &path, const QvStoryPageLayout &l,
                             const QvStoryPageCurrent &current = nullptr) {
  // The balloons' words are measured as the program measures them, with the system's fonts.
  QvSystemFontCore core;
  QVPageDocument page;
  qvTestGeometry(page, l.width, l.height);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return QvSaveStoryPage(page, UCFilePath(path.c_str()), l, current);
}

// A story file of the page count whose every page holds the layout, in page folders beside it. The
// geometry, when given, brings crop marks and bleed; its size is the layout's.
inline bool QvWriteStory(const std::string &storyFile, int pages, const QvStoryPageLayout &l,
                         const QvStoryPageCurrent &current = nullptr, const QVPageInfo *geometry = nullptr) {
  // The balloons' words are measured as the program measures them, with the system's fonts.
  QvSystemFontCore core;
  std::filesystem::create_directories(std::filesystem::path(storyFile).parent_path());
  const UCFilePath file(storyFile.c_str());
  UCFilePath folder;
  file.GetFolderPath(folder);
  QVStoryDocument story;
  story.SetDocumentFilePath(file);
  QVPageInfo info = geometry ? *geometry : QVPageInfo();
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(l.width, 0, 600), UCLength(l.height, 0, 600));
  story.SetPageInfo(info);
  for (int i = 0; i < pages; ++i) {
    auto *e = new QVStoryLayer(folder, 0);
    e->SetPageFolderName(std::to_string(i + 1).c_str());
    e->SetPageInfo(info);
    e->CreatePageFolder();
    story.AddStoryLayer(e);
    UCFilePath pagePath;
    e->GetPageFilePath(pagePath);
    QVPageDocument page;
    *page.GetPageInfo() = info;
    if (!QvSaveStoryPage(page, pagePath, l, current)) return false;
  }
  return story.OnSaveDocument(nullptr) != 0;
}
