// A page file opened again as the program opens it, its texts measured with the system's fonts, and
// rendered whole for output at its base resolution: each pixel's ink (255 less its grey), and where the
// rubies and words of its texts and balloons were drawn (page pixels). Empty when the page does not open or
// render. Include it after every other header: it brings in Xlib through
// pagescreen.h.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/testsupport/pagescreen.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvpageinfo.h"
#include "core/render/testsupport/outputrender.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

struct QvReopenedPage {
  QvSavedLayer render;
  std::vector<UCRect> rubies;
  // Every word's drawn box, text after text in word order; a line break's is empty.
  std::vector<UCRect> words;
};

inline QvReopenedPage QvRenderedPage(const std::string &path) {
  QVTestMain core;
  UCWFontList fonts;
  fonts.Enumerate(UCWFontList::kWithVertical);
  core->m_fontList = &fonts;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QvReopenedPage out;
  {
    QVPageDocument page;
    page.ShowProgress(0);
    UCFilePath file(path.c_str());
    if (page.OnOpenDocument(file)) {
      // Rendered for output, as an export renders: tones as their dots alone.
      const double res = page.GetPageInfo()->GetBaseResolution();
      const int width = page.GetPageInfo()->GetWidth().GetAsPixel(res), height = page.GetPageInfo()->GetHeight().GetAsPixel(res);
      std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                    UCVOffscreen::DeleteOffscreen);
      image->Create(ucGetVirtualMemory(), width, height, res);
      qvRenderForOutput(image.get(), page.GetLayerArray());
      {
        // The render's alpha tells coverage, not ink: the colour alone is read.
        QvSavedLayer &r = out.render;
        r.width = image->GetWidth();
        r.height = image->GetHeight();
        r.resolution = image->GetResolution();
        r.ink.assign(static_cast<size_t>(r.width) * r.height, 0);
        UCVOffscreenAutoLock lock(image.get(), 0);
        for (int y = 0; y < r.height; ++y)
          for (int x = 0; x < r.width; ++x) {
            image->MoveCursor(x, y);
            const uint32_t c = image->Get32BitColor();
            const int grey = static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
            r.ink[static_cast<size_t>(y) * r.width + x] = static_cast<unsigned char>(255 - grey);
          }
      }
      for (int i = 0; i < page.GetLayerCount(); ++i) {
        QVLayer *l = page.GetLayer(i);
        auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(l);
        auto *text = dynamic_cast<QVTextLayer *>(balloon ? balloon->GetTextLayer() : l);
        if (!text) continue;
        // The ruby is drawn into the text's picture, which lies at the text area's corner.
        const UCRect area = text->GetTextAreaForPage(0);
        for (int k = 0; k < text->GetText().GetRubiCount(); ++k) {
          UCRect r = text->GetText().GetRubi(k)->GetDrawRect();
          r.OffsetRect(area.left, area.top);
          out.rubies.push_back(r);
        }
        for (int k = 0; k < text->GetText().GetWordCount(); ++k) {
          const QVTextWord *w = text->GetText().GetWord(k);
          UCRect r = w->IsReturnCode() ? UCRect() : w->GetDrawedRect();
          if (!r.IsRectEmpty()) r.OffsetRect(area.left, area.top);
          out.words.push_back(r);
        }
      }
    }
  }
  core->m_fontList = nullptr;
  return out;
}

// The share of the box's pixels (clipped to both images) where the two images agree on ink (over half
// of a channel's range) or on paper; 0 when the box holds none.
inline double QvInkAgreement(const QvSavedLayer &a, const QvSavedLayer &b, const UCRect &box) {
  long same = 0, all = 0;
  const int right = std::min({a.width, b.width, static_cast<int>(box.right)});
  const int bottom = std::min({a.height, b.height, static_cast<int>(box.bottom)});
  for (int y = std::max(0, static_cast<int>(box.top)); y < bottom; ++y)
    for (int x = std::max(0, static_cast<int>(box.left)); x < right; ++x) {
      ++all;
      same += (a.Ink(x, y) > 128) == (b.Ink(x, y) > 128);
    }
  return all ? static_cast<double>(same) / all : 0;
}
