/*
 * Fills a fully black 8-bit layer with its clear colour under no selection, a whole-page one and a
 * rectangle, inside and outside, then counts the black pixels left. The count checks which pixels
 * were written, apart from the answer Fill gives.
 */
#include "app/commands/fillinselectarea.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/layerpage.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"

namespace {

// The pixels holding ink, the image's own value of black.
int Ink(UCVOffscreen *image, uint32_t ink) {
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // A missing block holds no ink of its own, so it is passed over.
      if (!image->GetBlockExist(x, y)) continue;
      image->MoveCursor(x, y);
      n += image->GetColor() == ink;
    }
  return n;
}

// The rectangle covers 10 by 20 pixels, 200 of 120000: filling inside leaves 119800 black, filling
// outside leaves those 200.
TEST(FillInSelectArea, AnswersBySelectionState) {
  enum Selection { kNone, kWhole, kRect };
  struct Case {
    Selection selection;
    int outside;
    int answer;
    int inkLeft;  // pixels of the layer still black afterwards
  } cases[] = {
      {kNone, 1, 0, 300 * 400}, {kNone, 0, 0, 300 * 400},  {kWhole, 1, 0, 300 * 400},
      {kWhole, 0, 1, 0},        {kRect, 1, 1, 10 * 20},    {kRect, 0, 1, 300 * 400 - 10 * 20},
  };
  for (const Case &c : cases) {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    QVLayer *ink = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    UCVOffscreen *image = ink->GetOffscreenImage();
    image->RectFill(image->GetRect(), 0, 0xFF000000u);
    uint32_t black = 0;
    {
      UCVOffscreenAutoLock lock(image, 0);
      image->MoveCursor(0, 0);
      // GetColor gives the image's own value, not the 32-bit colour, so black is read back from a
      // filled pixel.
      black = image->GetColor();
    }
    CSelectArea *area = p.handler->GetSelectArea();
    area->CreateMaskLayers(1);
    if (c.selection == kWhole) area->SelectAll(nullptr);
    if (c.selection == kRect) area->SelectRect(nullptr, UCRect(50, 60, 60, 80), SELECT_NEW, 0, 0);
    uint32_t clear = 0;
    image->GetClearColor(&clear);
    UCRect changed;
    EXPECT_EQ(c.answer, CFillInSelectArea::Fill(ink, area, clear, 0, c.outside, changed, 0))
        << c.selection << " " << c.outside;
    EXPECT_EQ(c.inkLeft, Ink(image, black)) << c.selection << " " << c.outside;
  }
}

}  // namespace
