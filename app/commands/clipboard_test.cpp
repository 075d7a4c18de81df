#include "app/commands/clipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// A page of the size in pixels at 600 dpi, and the clipboard reset onto it with nothing held.
struct ClipPage {
  ClipPage(int width, int height) {
    QVPageInfo *info = page.GetPageInfo();
    info->SetBaseResolution(600);
    info->SetUnit(0);
    info->SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    clip->Reset(&page);
  }
  // What the test left on the system clipboard counts as the program's own for the tests that follow.
  ~ClipPage() {
    clip->Reset(nullptr);
    clip->EndCopy(nullptr, 0);
  }
  // A 32-bit raster layer of the page's size for the clipboard, painted in the rectangle.
  QVLayer *Raster(const UCRect &paint, uint32_t colour = 0xFF000000u) {
    QVLayer *l = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, &page, 0);
    const QVPageInfo *info = page.GetPageInfo();
    l->Create(info->GetWidthAsPixel(), info->GetHeightAsPixel(), 32, 600, "r");
    UCVOffscreen *img = l->GetOffscreenImage();
    UCVOffscreenAutoLock lock(img, 1);
    for (int y = paint.top; y < paint.bottom; ++y)
      for (int x = paint.left; x < paint.right; ++x) {
        img->MoveCursor(x, y);
        img->Set32BitColor(colour);
      }
    return l;
  }
  QVPageDocument page;
  CClipboard *clip = CClipboard::GetInstance();
};

void PutForeign(int width, int height, uint32_t pixel, const char *text) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
  winDriverPutForeignClipboard(width > 0 ? px.data() : nullptr, width, height, text);
}

TEST(Clipboard, FormatPreferenceAndLocks) {
  ClipPage p(64, 48);
  p.clip->AddLayer(p.Raster(UCRect()));
  p.clip->AddLayer(p.Raster(UCRect()));
  p.clip->EndCopy(nullptr, 0);
  EXPECT_EQ(p.clip->GetSystemFormat(), 0);  // the program's own copy is not foreign
  struct Case {
    int width;
    const char *text;
    int format;
  } cases[] = {{4, "t", 2}, {4, nullptr, 2}, {0, "t", 1}};
  for (const Case &c : cases) {
    PutForeign(c.width, 4, 0x123456, c.text);
    EXPECT_EQ(p.clip->GetSystemFormat(), c.format) << c.width;
    EXPECT_EQ(p.clip->GetLayerCount(), 1);
    EXPECT_EQ(p.clip->GetLayer(0), nullptr);
    CClipboardLock outer(p.clip);
    {
      CClipboardLock inner(p.clip);
      EXPECT_EQ(p.clip->GetSystemFormat(), 0);
    }
    EXPECT_EQ(p.clip->GetSystemFormat(), 0);
    EXPECT_EQ(p.clip->GetLayerCount(), 2);  // the held layers while locked
    EXPECT_EQ(p.clip->GetLockCount(), 1);
  }
  EXPECT_EQ(p.clip->GetLockCount(), 0);
}

TEST(Clipboard, ForeignCopyIsImportedOnceAndOwnCopyHidesOldContent) {
  ClipPage p(64, 48);
  PutForeign(8, 8, 0x00FF00, nullptr);
  p.clip->AddLayer(p.Raster(UCRect()));
  p.clip->EndCopy(nullptr, 0);
  QVLayer *own = p.clip->GetLayer(0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(p.clip->ImportSystem(&p.page), 1);  // the old bitmap stays where it is
  EXPECT_EQ(p.clip->GetLayer(0), own);

  PutForeign(8, 8, 0x0000FF, nullptr);
  EXPECT_EQ(p.clip->HasData(), 1);
  ASSERT_EQ(p.clip->ImportSystem(&p.page), 1);
  EXPECT_EQ(p.clip->GetSystemFormat(), 0);
  QVLayer *imported = p.clip->GetLayer(0);
  ASSERT_NE(imported, nullptr);
  EXPECT_NE(imported, own);
  EXPECT_EQ(p.clip->GetPage(), imported->GetPageDocument());
  EXPECT_EQ(p.clip->ImportSystem(&p.page), 1);  // a second paste takes the held layer
  EXPECT_EQ(p.clip->GetLayer(0), imported);
  EXPECT_EQ(p.clip->GetLayerCount(), 1);
}

TEST(Clipboard, ImportedBitmapCoversThePageWithTheImageTopLeft) {
  ClipPage p(2000, 3000);
  // Blue, green, red bytes of the other program's pixel.
  PutForeign(100, 100, 0x00112233u, nullptr);
  ASSERT_EQ(p.clip->ImportSystem(&p.page), 1);
  QVLayer *l = p.clip->GetLayer(0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetLayerType(), static_cast<uint32_t>(QVKIND_RASTER_V3));
  UCVOffscreen *img = l->GetOffscreenImage();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetWidth(), 2000);
  EXPECT_EQ(img->GetHeight(), 3000);
  EXPECT_EQ(img->GetBitCount(), 32);
  UCVOffscreenAutoLock lock(img, 0);
  img->MoveCursor(0, 0);
  EXPECT_EQ(img->Get32BitColor(), 0xFF332211u);  // red 0x11 in the low byte
  img->MoveCursor(99, 99);
  EXPECT_EQ(img->Get32BitColor(), 0xFF332211u);
  img->MoveCursor(100, 99);
  EXPECT_NE(img->Get32BitColor(), 0xFF332211u);
  img->MoveCursor(1999, 2999);
  EXPECT_NE(img->Get32BitColor(), 0xFF332211u);
}

TEST(Clipboard, ForeignTextBecomesAMarkedTextLayer) {
  ClipPage p(64, 48);
  winDriverPutForeignClipboard(nullptr, 0, 0, "pasted words");
  ASSERT_EQ(p.clip->GetSystemFormat(), 1);
  ASSERT_EQ(p.clip->ImportSystem(&p.page), 1);
  auto *text = dynamic_cast<QVTextLayer *>(p.clip->GetLayer(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLayerType(), static_cast<uint32_t>(QVKIND_TEXT));
  EXPECT_EQ(text->GetTextAttribute(), 9u);
  EXPECT_EQ(std::string(text->GetString().GetStr()), "pasted words");
  EXPECT_EQ(text->GetResolution(), 600);
  // Text of more lines than a layer holds goes on in a second layer; nothing is lost.
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += std::to_string(i) + "\r\n";
  winDriverPutForeignClipboard(nullptr, 0, 0, lines.c_str());
  ASSERT_EQ(p.clip->ImportSystem(&p.page), 1);
  auto *first = dynamic_cast<QVTextLayer *>(p.clip->GetLayer(0));
  auto *second = dynamic_cast<QVTextLayer *>(p.clip->GetLayer(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetText().GetLineCount(), 256);
  EXPECT_EQ(second->GetText().GetLineCount(), 45) << "44 lines and the empty one after the last break";
  EXPECT_EQ(std::string(second->GetString().GetStr()).substr(0, 5), "256\r\n");
}

TEST(Clipboard, CopyOverTextOnlyPutsTheTextBackAlone) {
  ClipPage p(64, 48);
  winDriverPutForeignClipboard(nullptr, 0, 0, "keep me");
  p.clip->AddLayer(p.Raster(UCRect()));
  p.clip->EndCopy(nullptr, 0);
  EXPECT_EQ(winDriverReadClipboardText(), "keep me");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(p.clip->GetSystemFormat(), 0);
  // With a bitmap beside the text nothing is put back: both stay.
  PutForeign(2, 2, 0x1, "both");
  p.clip->EndCopy(nullptr, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(winDriverReadClipboardText(), "both");
}

TEST(Clipboard, SystemCopyExportsTheFlattenedExtentOnly) {
  struct Case {
    const char *name;
    UCRect paint;
    int common;
    int width, height;  // 0: nothing exported
  } cases[] = {
      {"33 wide", UCRect(5, 7, 38, 9), 0, 33, 2},
      {"empty merge", UCRect(), 0, 0, 0},
      {"common layer", UCRect(5, 7, 38, 9), 1, 0, 0},
  };
  for (const Case &c : cases) {
    ClipPage p(300, 40);
    winDriverPutForeignClipboard(nullptr, 0, 0, "before");
    QVLayer *l = p.Raster(c.paint, 0xFF0000FFu);
    l->SetCommonLayer(c.common);
    p.clip->AddLayer(l);
    p.clip->EndCopy(nullptr, 1);
    EXPECT_EQ(p.clip->GetSystemFormat(), 0) << c.name;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    const bool image = winDriverReadClipboardImage(&px, &w, &h);
    if (c.width == 0) {
      EXPECT_FALSE(image) << c.name;
      EXPECT_EQ(winDriverReadClipboardText(), "before") << c.name;
      continue;
    }
    ASSERT_TRUE(image) << c.name;
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    // Red in every column, the last ones too: the white padding of the block stays outside.
    for (int x = 0; x < w; ++x) EXPECT_EQ(px[static_cast<size_t>(x)] & 0xFFFFFF, 0xFF0000u) << x;
  }
}

TEST(Clipboard, RulerOnlyAndEmptyAnswers) {
  ClipPage p(64, 48);
  p.clip->EndCopy(nullptr, 0);
  EXPECT_EQ(p.clip->IsRulerOnly(), 1);
  EXPECT_EQ(p.clip->IsCommonLayer(), 0);
  EXPECT_EQ(p.clip->HasData(), 0);
  p.clip->AddLayer(QVLayer::CreateLayer(QVKIND_RULER, 0, &p.page, 0));
  EXPECT_EQ(p.clip->IsRulerOnly(), 1);
  p.clip->AddLayer(p.Raster(UCRect()));
  EXPECT_EQ(p.clip->IsRulerOnly(), 0);
}

TEST(Clipboard, HostileSizesAndUnterminatedText) {
  struct Case {
    int64_t width, height;
    uint64_t bytes;
  } cases[] = {
      {100, 100, 40000},       {33, 1, 132},         {0, 10, 0},
      {10, -1, 0},             {int64_t{1} << 21, 1, 0}, {70000, 70000, 0},
      {1 << 20, 2048, uint64_t{1} << 33},
  };
  for (const Case &c : cases) EXPECT_EQ(ClipboardImportBytes(c.width, c.height), c.bytes) << c.width << "x" << c.height;

  const char block[3] = {'a', 'b', 'c'};  // no terminator inside the block
  std::vector<char> text = ClipboardTerminatedText(block, sizeof block);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(std::string(text.data()), "abc");
  const char early[5] = {'x', '\0', 'y', 'z', '\0'};
  EXPECT_EQ(ClipboardTerminatedText(early, sizeof early).size(), 2u);
  EXPECT_EQ(ClipboardTerminatedText(nullptr, 0).size(), 1u);
}

TEST(RulerClipboard, OwnsItsClonesInOrder) {
  CRulerClipboard *rulers = CRulerClipboard::GetInstance();
  rulers->Clear();
  EXPECT_EQ(rulers->HasData(), 0);
  auto *a = new QVRulerObject(1), *b = new QVRulerObject(2);
  rulers->Add(a);
  rulers->Add(b);
  EXPECT_EQ(rulers->GetCount(), 2);
  EXPECT_EQ(rulers->GetRuler(0), a);
  EXPECT_EQ(rulers->GetRuler(1), b);
  EXPECT_EQ(rulers->GetRuler(2), nullptr);
  rulers->Clear();
  EXPECT_EQ(rulers->GetCount(), 0);
}

}  // namespace
