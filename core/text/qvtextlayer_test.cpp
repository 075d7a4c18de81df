/*
 * Checks the text layer's bitmaps, hit testing, resizing, naming, copying, archive round trips and
 * rendering, together with the style functions of the text block it holds. TextPage supplies
 * fonts, a page and a layer; the helpers turn bitmaps into pictures of '#' and '.', bytes into
 * layers and a layer into an image, so that tests can compare strings and count pixels. Expected
 * ink is taken from the layer's own bitmap or from a second drawing of the same text. Changes made
 * through GetTextRef do not redraw, so RefreshTextBitmap has to follow them before bitmaps are
 * looked at.
 */
#include "core/text/qvtextlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextstyle.h"
#include "core/text/testsupport/qvtexttest.h"
#include "platform/win/testsupport/goldentext.h"

namespace qvtextlayer_test {

namespace {

// A text layer at 600 pixels per inch on a page of the same resolution.
struct TextPage {
  TextPage() {
    // The virtual memory must exist before images are created from it. The cast below relies on
    // QVKIND_TEXT being registered for this class.
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    layer.reset(static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0)));
    layer->Create(600, nullptr);
  }
  // The text's own style word; words keep theirs.
  QVTextLayer &Set(const char16_t *text, uint32_t style = 0, double size = 12) {
    // SetString already redraws, but with the former style; the style set afterwards through
    // GetTextRef needs a refresh of its own.
    layer->SetString(text, "QvFixture", size);
    layer->GetTextRef().SetStyle(style);
    layer->RefreshTextBitmap();
    return *layer;
  }
  // Members are destroyed in reverse order of declaration, so the layer goes before the page and
  // the fonts.
  QVTextTestFonts fonts;
  QVPageDocument page;
  std::unique_ptr<QVTextLayer> layer;
};

// Rows of '#' for ink and '.' for background of a 1-bit bitmap (0 bits ink, rows bottom-up).
std::string Picture(const UCBitmap &b) {
  auto &bits = const_cast<UCBitmap &>(b);
  bits.Lock();
  std::string out;
  for (int y = 0; y < b.GetHeight(); ++y) {
    // Stored row h - 1 is the top of the picture. Each line takes width + 1 characters with its
    // newline, which matters when a test indexes into the string.
    const BYTE *row = bits.GetBaseAddress() + static_cast<size_t>(b.GetHeight() - 1 - y) * b.GetRowBytes();
    for (int x = 0; x < b.GetWidth(); ++x) out += (row[x / 8] >> (7 - x % 8)) & 1 ? '.' : '#';
    out += '\n';
  }
  bits.Unlock();
  return out;
}

QVBytes Written(QVLayer &layer, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

std::unique_ptr<QVTextLayer> ReadBack(const QVBytes &bytes, QVPageDocument &page, uint32_t order = 4) {
  auto ar = qvLoadingArchive(bytes, order);
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(*ar, &page, 0));
  // The cast comes before the release, so a layer of another class is still deleted by made when
  // null is returned.
  auto *text = dynamic_cast<QVTextLayer *>(made.get());
  if (!text) return nullptr;
  made.release();
  std::unique_ptr<QVTextLayer> out(text);
  out->Read(*ar);
  return out;
}

// A 32-bit image of the layer's box rendered at the resolution; alpha is the coverage drawn.
std::unique_ptr<UCVOffscreen> Rendered(QVTextLayer &layer, double resolution, int bits = 32, uint32_t flags = 0) {
  std::unique_ptr<UCVOffscreen> image;
  if (bits == 32) image = std::make_unique<UCVOffscreen32Bit>();
  else if (bits == 2) image = std::make_unique<UCVOffscreen2Bit>();
  else image = std::make_unique<UCVOffscreen8Bit>();
  // The 2 spare pixels keep truncation from cutting the box: 101 pixels at half resolution give
  // 50, and the image gets 52.
  const int w = static_cast<int>(layer.GetWidth() * resolution / layer.GetResolution()) + 2;
  const int h = static_cast<int>(layer.GetHeight() * resolution / layer.GetResolution()) + 2;
  image->Create(ucGetVirtualMemory(), w, h, resolution);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, w, h);
  info.renderFlags = flags;
  layer.Render(image.get(), nullptr, info);
  return image;
}

uint32_t Pixel(UCVOffscreen &image, int x, int y) {
  // The lock has to be held while the cursor moves and the pixel is read. Only a 32-bit image
  // yields alpha in the top byte; others return a 24-bit colour.
  UCVOffscreenAutoLock lock(&image, x, y, 0);
  image.MoveCursor(x, y);
  return image.GetBitCount() == 32 ? image.Get32BitColor() : image.Get24BitColor();
}

int InkCount(const std::string &picture) { return static_cast<int>(std::count(picture.begin(), picture.end(), '#')); }

}  // namespace

TEST(QVTextLayer, RefreshBuildsBitmapsAtTheDrawRectangle) {
  TextPage t;
  // Words without characters draw nothing: the first bitmap stays.
  QVTextWord empty;
  // AddWord does not redraw, so the refresh is called by hand.
  t.layer->AddWord(empty);
  t.layer->AddWord(empty);
  EXPECT_EQ(t.layer->RefreshTextBitmap(), 0);
  EXPECT_TRUE(t.layer->GetTextRect().IsRectEmpty());
  EXPECT_EQ(t.layer->GetTextBitmap().GetWidth(), 32);
  EXPECT_EQ(t.layer->GetTextBitmap().GetHeight(), 32);
  RECT none;
  t.layer->GetExtentRect(none);
  EXPECT_EQ(none.right - none.left, 32);

  // An edge of 0.1 mm at 600 dpi is 2 pixels: the text moves in by 2 and the bitmap grows by 4.
  QVTextLayer &edged = t.Set(u"Ho", QVTEXT_EDGE, 24);
  edged.GetTextRef().SetEdgeWidth(0.1);
  ASSERT_EQ(edged.RefreshTextBitmap(), 1);
  EXPECT_EQ(edged.GetEdgePixels(), 2);
  // Widths come to the nearest pixel: 0.15 mm is 3.54 pixels, 0.12 mm 2.83.
  for (const auto &[mm, pixels] : {std::pair{0.15, 4}, std::pair{0.12, 3}, std::pair{0.105, 2}}) {
    // GetEdgePixels reads the width directly, so no refresh is needed here. 0.105 mm is 2.48
    // pixels and goes down to 2.
    edged.GetTextRef().SetEdgeWidth(mm);
    EXPECT_EQ(edged.GetEdgePixels(), pixels) << mm;
  }
  edged.GetTextRef().SetEdgeWidth(0.1);
  QVText plain = edged.GetText();
  QVTextTestSurface probe(8, 8);
  UCRect draw;
  ASSERT_EQ(plain.GetDrawRect(probe.Gdi(), draw), 1);
  EXPECT_EQ(edged.GetTextBitmap().GetWidth(), draw.Width() + 4);
  EXPECT_EQ(edged.GetTextBitmap().GetHeight(), draw.Height() + 4);
  // A second drawing of the same text at (2, 2), made without the layer, is the yardstick for the
  // layer's bitmap.
  QVTextTestSurface at22(draw.Width() + 4, draw.Height() + 4);
  plain.DrawGDI(at22.Gdi(), 2, 2);
  EXPECT_EQ(Picture(edged.GetTextBitmap()), at22.Picture());
  ASSERT_TRUE(edged.GetEdgeBitmap().IsValid());
  // The edge rings the ink and holds none of it.
  const std::string ink = Picture(edged.GetTextBitmap()), ring = Picture(edged.GetEdgeBitmap());
  ASSERT_EQ(ink.size(), ring.size());
  for (size_t i = 0; i < ink.size(); ++i) {
    if (ink[i] == '#') {
      ASSERT_EQ(ring[i], '.') << i;
    }
  }
  // It reaches two pixels beyond the ink on the left.
  const auto leftmost = [](const std::string &picture) {
    // npos is the largest size_t, so the first real column replaces it through min; a picture
    // without ink returns npos.
    size_t best = std::string::npos;
    for (size_t row = 0, at = 0; at < picture.size(); ++row) {
      const size_t end = picture.find('\n', at);
      const size_t x = picture.substr(at, end - at).find('#');
      if (x != std::string::npos) best = std::min(best, x);
      at = end + 1;
    }
    return best;
  };
  // This also depends on the glyphs being drawn 2 pixels in; at the border the ring would have no
  // room on the left.
  EXPECT_EQ(leftmost(ring) + 2, leftmost(ink));

  // While editing, the edge shows only with its preview on.
  edged.SetEdit(1, 0);
  edged.GetTextRef().SetEdgePreview(0);
  edged.RefreshTextBitmap();
  EXPECT_FALSE(edged.GetEdgeBitmap().IsValid());
  edged.GetTextRef().SetEdgePreview(1);
  edged.RefreshTextBitmap();
  EXPECT_TRUE(edged.GetEdgeBitmap().IsValid());
  // An inverted text has no edge.
  edged.SetEdit(0, 0);
  // Editing is off again, so the inversion bit alone can be what removes the edge.
  edged.GetTextRef().SetStyle(QVTEXT_EDGE | 0x400);
  edged.RefreshTextBitmap();
  EXPECT_FALSE(edged.GetEdgeBitmap().IsValid());
}

TEST(QVTextLayer, ResizeTextLimitsTheFactorBySize) {
  const struct {
    double size, factor;
    int done;
    double after;
  } cases[] = {
      {200, 2.0, 1, 300},   // held at 300 points: the factor becomes 1.5
      {400, 2.0, 0, 400},   // outside 1..300: refused
      {300, 2.0, 0, 300},   // the limited factor ends at 1
      {12, 0.5, 1, 6},
      {2, 0.1, 1, 1},       // at least 1 point
  };
  for (const auto &c : cases) {
    TextPage t;
    // At 72 pixels per inch a point is one pixel; at 600 a size of 300 points would be 2500
    // pixels.
    t.layer->Create(72, nullptr);  // large sizes stay small bitmaps
    QVTextLayer &l = t.Set(u"a", 0, c.size);
    l.GetTextRef().GetWord(0)->SetFontSize(c.size);
    l.GetTextRef().GetWord(0)->SetWordGap(2);
    EXPECT_EQ(l.ResizeText(c.factor, 0), c.done) << c.size;
    EXPECT_DOUBLE_EQ(l.GetWord(0).GetFontSize(), c.after) << c.size;
    // The gap follows the limited factor, not the one asked for: going from 200 to 300 points
    // makes 2 into 3, while a refused call leaves 2.
    EXPECT_DOUBLE_EQ(l.GetWord(0).GetWordGap(), c.done ? 2 * c.after / c.size : 2) << c.size;
    // ResizeText sets the editing flag for its own work and has to clear it again.
    EXPECT_EQ(l.IsEditing(), 0);
  }
}

TEST(QVTextLayer, CaretHitTest) {
  TextPage t;
  QVTextLayer &l = t.Set(u"ab", 0, 24);
  // The layer was given no offset, so word rectangles can be used directly as page points.
  const UCRect a = l.GetWord(0).GetDrawRect(), b = l.GetWord(1).GetDrawRect();
  ASSERT_FALSE(a.IsRectEmpty());
  // Inside a word: before it from its first half, after it from its second.
  EXPECT_EQ(l.SetCaretIndex(UCPoint(a.left, a.top + 1), 0, 0, 0), 1);
  EXPECT_EQ(l.GetText().GetCaretIndex(), 0);
  // PtInRect leaves out the right side, so right - 1 is the last column inside the word.
  EXPECT_EQ(l.SetCaretIndex(UCPoint(b.right - 1, b.top + 1), 0, 0, 0), 1);
  EXPECT_EQ(l.GetText().GetCaretIndex(), 2);
  // Outside every word: found only when asked for the nearest.
  const UCPoint right(b.right + 40, (b.top + b.bottom) / 2), left(a.left - 40, (a.top + a.bottom) / 2);
  EXPECT_EQ(l.SetCaretIndex(right, 0, 0, 0), 0);
  EXPECT_EQ(l.SetCaretIndex(right, 0, 1, 0), 1);
  EXPECT_EQ(l.GetText().GetCaretIndex(), 2) << "the end of the last word is nearer than its centre";
  // Here the centre of the first word is nearest, which puts the caret before it.
  EXPECT_EQ(l.SetCaretIndex(left, 0, 1, 0), 1);
  EXPECT_EQ(l.GetText().GetCaretIndex(), 0);
  // Extending selects from the caret.
  EXPECT_EQ(l.SetCaretIndex(right, 1, 0, 0), 1);
  // The caret stood at 0 and the nearest position is 2, so the selection, which includes both
  // ends, runs from word 0 to 1. Extending looks for the nearest position even with that argument
  // at 0.
  int s = -1, e = -1;
  l.GetText().GetEditSelection(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
}

TEST(QVTextLayer, NameSuffixFollowsAttributeAndPageStructure) {
  // Structure 1 is a single page, where 5 to 8 share the suffixes of 1 to 4; attribute 9 lies past
  // the suffix tables and adds none.
  const struct {
    int structure;
    uint32_t attribute;
    const char *name;
  } cases[] = {
      {1, 0, "n"},
      {1, 1, "n (story name)"},
      {1, 7, "n (page number)"},
      {1, 6, "n (nombre)"},
      {1, 4, "n (author)"},
      {0, 1, "n (story name, first page)"},
      {0, 3, "n (page number, first page)"},
      {0, 8, "n (author, second page)"},
      {0, 6, "n (nombre, second page)"},
      {0, 9, "n"},
  };
  for (const auto &c : cases) {
    TextPage t;
    t.page.GetPageInfo()->SetStructure(c.structure, 0);
    // SetName puts the suffix together when it is called, so attribute and structure have to be
    // set first.
    t.layer->SetTextAttribute(c.attribute);
    t.layer->SetName("n");
    EXPECT_EQ(std::string(t.layer->GetName().GetStr()), c.name) << c.structure << " " << c.attribute;
  }
}

TEST(QVTextLayer, CopyTakesTextAndDropsThePastedMark) {
  TextPage t;
  QVTextLayer &l = t.Set(u"copy me");
  // 9 must become 0 in the copy, while 3 stands for the attributes that are kept.
  for (uint32_t attribute : {9u, 3u}) {
    l.SetTextAttribute(attribute);
    std::unique_ptr<QVLayer> copy(l.CopyLayer(1, &t.page, 0, 0));
    auto *c = dynamic_cast<QVTextLayer *>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTextAttribute(), attribute == 9 ? 0u : attribute);
    EXPECT_EQ(c->GetWideString(), UCWideString(u"copy me"));
    // Copying within the same page changes no resolution, so box and pixels must match exactly.
    EXPECT_EQ(c->GetTextRect(), l.GetTextRect());
    EXPECT_EQ(Picture(c->GetTextBitmap()), Picture(l.GetTextBitmap()));
  }
}

TEST(QVTextLayerFile, RoundTripInBothByteOrders) {
  for (uint32_t order : {4u, 8u}) {
    for (uint32_t style : {uint32_t(QVTEXT_VERTICAL), 0u}) {
      SCOPED_TRACE(style ? "vertical" : "horizontal");
      TextPage t;
      QVTextLayer &l = t.Set(u"ab\r\ncd", style);
      // The attribute differs from its default of 0, so a value lost on the way would show.
      l.SetTextAttribute(6);
      l.SetOffset(UCPoint(120, 80));
      const auto back = ReadBack(Written(l, order), t.page, order);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->GetText(), l.GetText());
      EXPECT_EQ(back->GetTextAttribute(), 6u);
      EXPECT_EQ(back->GetOffset(), UCPoint(120, 80));
      // Read breaks carry a glyph of their own; the box and the ink stay those of the text as made.
      EXPECT_FALSE(back->GetTextRect().IsRectEmpty());
      EXPECT_TRUE(back->GetTextRect() == l.GetTextRect());
      EXPECT_TRUE(Picture(back->GetTextBitmap()) == Picture(l.GetTextBitmap()));
      const auto again = ReadBack(Written(*back, order), t.page, order);
      EXPECT_TRUE(again->GetTextRect() == l.GetTextRect());
    }
  }
}

TEST(QVTextLayerFile, OlderVersionHasNoAttributeAndNarrowsNoMark) {
  TextPage t;
  QVTextLayer &l = t.Set(u"a\uFF0Cb");
  l.SetTextAttribute(2);
  l.GetTextRef().SetOption(0xffff);
  // With version 0x200 WriteSelf leaves the attribute out, so the 2 set above comes back as 0.
  l.SetSerializeVersion(0x200);
  const auto back = ReadBack(Written(l), t.page);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetTextAttribute(), 0u);
  // ReadSelf calls AdjustWordSize for this version, and the U+FF0C in the text makes it clear bit
  // 0x4 of 0xffff.
  EXPECT_EQ(back->GetText().GetOption(), 0xfffbu);
}

TEST(QVTextLayerFile, DamagedFilesAreRefusedAndLeaveTheLayer) {
  TextPage t;
  QVTextLayer &l = t.Set(u"words");
  l.SetTextAttribute(1);
  const QVBytes whole = Written(l);
  // Cuts after 1, 4, 7 and so on bytes end the data in different places, and each has to raise
  // UCException.
  for (size_t cut = 1; cut < whole.size(); cut += 3) {
    const QVBytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    std::unique_ptr<QVTextLayer> kept(static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &t.page, 0)));
    QVTextLayer &keep = *kept;
    keep.Create(600, nullptr);
    keep.SetString(u"kept");
    auto ar = qvLoadingArchive(part);
    EXPECT_THROW(keep.Read(*ar), UCException) << cut;
    // ReadSelf assigns the text only after the whole form has been read, which is what keeps this
    // string.
    EXPECT_EQ(keep.GetWideString(), UCWideString(u"kept")) << cut;
  }
}

TEST(QVTextLayerRender, WhatIsDrawnAndWithWhichColour) {
  TextPage t;
  QVTextLayer &l = t.Set(u"H", 0, 24);
  const int ink = InkCount(Picture(l.GetTextBitmap()));
  ASSERT_GT(ink, 0);
  // Alpha counts the pixels drawn; the colour is read at the first full one.
  const auto drawn = [&](uint32_t flags, uint32_t *colour = nullptr, int bits = 32) {
    // Layer and image are both at 600, so each ink bit maps to one pixel and the count can be
    // compared with ink.
    auto image = Rendered(l, 600, bits, flags);
    int n = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) {
        const uint32_t p = Pixel(*image, x, y);
        if (bits == 2) {
          // Pixel returns no alpha for a 2-bit image, so black pixels are counted instead.
          const uint32_t c = p & 0xFFFFFF;
          EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << std::hex << p;
          n += c == 0;
          continue;
        }
        if ((p >> 24) == 0) continue;
        if (colour && n == 0) *colour = p;
        ++n;
      }
    return n;
  };
  EXPECT_EQ(drawn(0), ink);
  EXPECT_EQ(drawn(0, nullptr, 2), ink) << "2-bit targets get black or white";
  l.SetVisibility(0);
  EXPECT_EQ(drawn(0), 0);
  EXPECT_EQ(drawn(QVRENDER_OUTPUT), 0);
  l.SetVisibility(1);
  // 0 makes the layer vanish and 256 is full strength, which is put back for the checks that
  // follow.
  l.SetTransparency(0);
  EXPECT_EQ(drawn(QVRENDER_OUTPUT), 0);
  l.SetTransparency(256);

  // Output settings: ordinary texts can be left out while page-information texts stay.
  QVMain *main = QVMain::GetMain();
  QVWriteSettings write;
  // The global settings point at a local object until the old pointer is put back below. The
  // checks in between use EXPECT, because a failing ASSERT would leave the function with the
  // pointer still set.
  QVWriteSettings *kept = main->m_writeSettings;
  main->m_writeSettings = &write;
  QVOutputDetails &d = write.m_details;
  d.m_text = 0;
  d.m_paper = 1;
  d.m_nombre = 1;
  EXPECT_EQ(drawn(QVRENDER_OUTPUT), 0);
  // Attribute 2 is governed by m_nombre and no longer by m_text, which is still 0.
  l.SetTextAttribute(2);
  EXPECT_EQ(drawn(QVRENDER_OUTPUT), ink);
  d.m_nombre = 0;
  EXPECT_EQ(drawn(QVRENDER_OUTPUT), 0);
  l.SetTextAttribute(0);
  d.m_text = 1;
  // Colour mode 2 with the text's switch 1 outputs light blue; the layer keeps its own colours.
  d.m_colorMode = 2;
  d.m_textColor = 1;
  l.SetMainColor(0xFF112233);
  uint32_t colour = 0;
  EXPECT_EQ(drawn(QVRENDER_OUTPUT, &colour), ink);
  EXPECT_EQ(colour, 0xFFFFFFC0u);
  // The output colour is a substitute for the render alone and must not be stored in the layer.
  EXPECT_EQ(l.GetMainColor(), 0xFF112233u);
  EXPECT_EQ(l.IsColorize(), 0);
  main->m_writeSettings = kept;

  // Inverted: the box is painted and the characters stay clear.
  l.GetTextRef().SetStyle(0x400);
  l.RefreshTextBitmap();
  const UCRect &box = l.GetTextRect();
  // The bitmap holds the letter as before, so what is painted is the area of the box less the ink
  // counted at the start.
  EXPECT_EQ(drawn(0), box.Width() * box.Height() - ink);
}

// Clipped to the layers below, the text keeps their coverage: half-covered paper stays half covered
// and only darkens under the ink; unclipped, the ink covers it whole.
TEST(QVTextLayerRender, AClippedTextKeepsTheCoverageBelow) {
  TextPage t;
  QVTextLayer &l = t.Set(u"H", 0, 24);
  const int ink = InkCount(Picture(l.GetTextBitmap()));
  ASSERT_GT(ink, 0);
  for (const int clipped : {1, 0}) {
    SCOPED_TRACE(clipped);
    UCVOffscreen32Bit image;
    const int w = l.GetWidth() + 2, h = l.GetHeight() + 2;
    image.Create(ucGetVirtualMemory(), w, h, 600);
    {
      // The inner block ends the lock before Render gets the image.
      UCVOffscreenAutoLock lock(&image, 1);
      image.RectFill(UCRect(0, 0, w, h), 0, 0x80FFFFFFu);
    }
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, w, h);
    info.clipping = clipped;
    l.Render(&image, nullptr, info);
    int opaque = 0, darkened = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = Pixel(image, x, y);
        opaque += (p >> 24) == 0xFF;
        darkened += (p & 0xFFFFFF) != 0xFFFFFF;
      }
    EXPECT_EQ(opaque, clipped ? 0 : ink);
    // Colour is what shows the ink in both cases, since clipped ink leaves alpha below 0xFF.
    EXPECT_GE(darkened, ink);
  }
}

TEST(QVTextLayerRender, HalfResolutionAveragesTwoByTwo) {
  TextPage t;
  QVTextLayer &l = t.Set(u"Hg", 0, 30);
  const std::string full = Picture(l.GetTextBitmap());
  const int w = l.GetTextBitmap().GetWidth(), h = l.GetTextBitmap().GetHeight();
  auto image = Rendered(l, 300);
  bool quarter = false;
  for (int y = 0; y < (h + 1) / 2; ++y)
    for (int x = 0; x < (w + 1) / 2; ++x) {
      int inked = 0, seen = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = 2 * x + dx, sy = 2 * y + dy;
          // Source pixels past the bitmap do not count, so at the border of an odd size the
          // average is over 2 pixels or 1.
          if (sx >= w || sy >= h) continue;
          ++seen;
          // The step of w + 1 passes over the newline at the end of each picture row.
          inked += full[static_cast<size_t>(sy) * (w + 1) + sx] == '#';
        }
      const int coverage = 255 * inked / seen;
      if (inked == 1 && seen == 4) {
        // One of four gives 63.75, cut to 63; the flag makes sure that this case really occurred.
        quarter = true;
        EXPECT_EQ(coverage, 63);
      }
      ASSERT_EQ(static_cast<int>(Pixel(*image, x, y) >> 24), coverage) << x << "," << y;
    }
  EXPECT_TRUE(quarter) << "the fixture has a pixel with one ink pixel of four";
}

TEST(QVTextLayerRender, GoldenPicturesOfEightBitImages) {
  const struct {
    const char *golden;
    uint32_t style;
    int percent;
  } cases[] = {
      {"qvtextlayer_horizontal_100.txt", QVTEXT_EDGE, 100},
      {"qvtextlayer_horizontal_50.txt", QVTEXT_EDGE, 50},
      {"qvtextlayer_vertical_100.txt", QVTEXT_EDGE | QVTEXT_VERTICAL, 100},
      {"qvtextlayer_vertical_50.txt", QVTEXT_EDGE | QVTEXT_VERTICAL, 50},
  };
  for (const auto &c : cases) {
    TextPage t;
    t.layer->Create(72, nullptr);
    QVTextLayer &l = t.Set(u"ab\r\ncd", c.style, 14);
    l.GetTextRef().SetEdgeWidth(0.8);  // two pixels at 72 dpi
    l.RefreshTextBitmap();
    ASSERT_TRUE(l.GetEdgeBitmap().IsValid());
    auto image = Rendered(l, 72.0 * c.percent / 100, 8);
    // Two hex digits a pixel: the stored grey (0 white, ff black).
    std::string picture;
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 0);
    for (int y = 0; y < image->GetHeight(); ++y) {
      for (int x = 0; x < image->GetWidth(); ++x) {
        image->MoveCursor(x, y);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", image->Get8BitColor());
        picture += hex;
      }
      picture += '\n';
    }
    qvExpectGoldenText(picture, c.golden);
  }
}

TEST(QVTextLayerRender, ThumbnailIsCentred) {
  TextPage t;
  QVTextLayer &l = t.Set(u"H", 0, 24);
  l.GetTextRef().SetStyle(0x400);  // the whole box inked but the letter
  l.RefreshTextBitmap();
  UCVOffscreen32Bit thumb;
  thumb.Create(ucGetVirtualMemory(), 60, 60, 72);
  l.RenderThumbnail(&thumb, 0);
  int first = -1, last = -1, top = -1, bottom = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if ((Pixel(thumb, x, y) & 0xFFFFFF) != 0xFFFFFF) {
        // Rows are visited in rising order, so the first and last hits give top and bottom;
        // columns restart in each row and need a minimum and a maximum.
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
        if (top < 0) top = y;
        bottom = y;
      }
  ASSERT_GE(first, 0);
  // The left margin is first and the right one is 59 - last; an odd remainder may make them differ
  // by one.
  EXPECT_LE(std::abs(first - (59 - last)), 1);
  EXPECT_LE(std::abs(top - (59 - bottom)), 1);
}

TEST(QVTextStyleApply, RunsRubiAndLines) {
  QVTextTestFonts fonts;
  QVTextStyle style;
  style.SetAutoSpecialWord(1);
  style.SetATCYKuminumSize(2);
  style.SetAuto1_3Size(1);
  style.Set1_3NumberFontName("QvFixture");
  style.SetFontPercent(0);
  style.Set1_3NumberFontSize(7);
  style.SetLineGap(5);
  style.SetLinePercent(120);
  const auto special = [](const QVText &t, int i) { return (t.GetWord(i)->GetStyle() & QVTEXTWORD_SPECIAL) != 0; };
  const auto text = [](const char16_t *s) {
    QVText t;
    t.SetString(s, "QvFixture", 12);
    return t;
  };
  {
    QVText t = text(u"ab\u3042c\u3042");
    // The last two arguments are the first and last word of the range, both included.
    EXPECT_EQ(t.RefreshFromStyle(style, 0, 0, t.GetWordCount() - 1), 1);
    EXPECT_TRUE(special(t, 0) && special(t, 1)) << "two letters before a kana";
    EXPECT_FALSE(special(t, 3)) << "one letter alone";
    QVText end = text(u"\u3042ab");
    end.RefreshFromStyle(style, 0, 0, 2);
    EXPECT_TRUE(special(end, 1) && special(end, 2)) << "a run through the range's last word";
    EXPECT_EQ(t.CheckFromStyle(style, 0, 0, t.GetWordCount() - 1), 1);
    // Taking the mark from one word is enough for CheckFromStyle to report a mismatch.
    t.GetWord(0)->SetStyle(t.GetWord(0)->GetStyle() & ~QVTEXTWORD_SPECIAL);
    EXPECT_EQ(t.CheckFromStyle(style, 0, 0, t.GetWordCount() - 1), 0);
  }
  {
    QVText t = text(u"12\u3042345");
    t.RefreshFromStyle(style, 0, 0, t.GetWordCount() - 1);
    EXPECT_NE(t.GetWord(0)->GetFontSize(), 7) << "two digits keep their size";
    for (int i = 3; i < 6; ++i) EXPECT_EQ(t.GetWord(i)->GetFontSize(), 7) << i;
  }
  {
    QVText t = text(u"a\r\nb\r\nc");
    // 9 and 90 differ from the style's values and from 0 and 100, so untouched lines can be told
    // from changed ones.
    for (int line = 0; line < 3; ++line) t.SetLineGap(line, 9), t.SetLinePercent(line, 90);
    const int last = t.GetWordCount() - 1;
    t.RefreshFromStyle(style, 1, last, last);  // by lines, line 2 only
    EXPECT_EQ(t.GetLineGap(0), 9);
    EXPECT_EQ(t.GetLineGap(1), 9);
    EXPECT_EQ(t.GetLineGap(2), 5);
    EXPECT_EQ(t.GetLinePercent(2), 120);
    t.RefreshFromStyle(style, 0, last, last);
    EXPECT_EQ(t.GetLineGap(0), 0);
    EXPECT_EQ(t.GetLinePercent(0), 100);
    EXPECT_EQ(t.GetLineGap(1), 5);
    EXPECT_EQ(t.CheckFromStyle(style, 0, 0, last), 0) << "words before the last were not styled";
    t.RefreshFromStyle(style, 0, 0, last);
    EXPECT_EQ(t.CheckFromStyle(style, 0, 0, last), 1);
  }
  {
    // A ruby whose range begins at a line break carries the line of its first printed word.
    QVText t = text(u"a\r\nb\r\nc");
    QVTextRubi r;
    r.SetText(UCWideString(u"x"));
    r.SetWordStart(3);
    r.SetWordEnd(4);
    t.AddRubi(r);
    style.SetRubiLineGap(7);
    style.SetRubiLinePercent(160);
    t.RefreshFromStyle(style, 0, 0, t.GetWordCount() - 1);
    EXPECT_EQ(t.GetLinePercent(1), 120);
    EXPECT_EQ(t.GetLineGap(2), 7);
    EXPECT_EQ(t.GetLinePercent(2), 160);
  }
  // An empty text has no words to style and returns 0, but it still takes over the style's
  // options.
  QVText empty;
  EXPECT_EQ(empty.RefreshFromStyle(style, 0, 0, 0), 0);
  EXPECT_EQ(empty.GetOption(), style.GetOption());
}

TEST(QVTextStyleApply, AdjustWordSizeClearsTheMarksFound) {
  QVTextTestFonts fonts;
  QVText t;
  t.SetString(u"a\uFF0Cb");
  t.SetOption(0xffff);
  t.AdjustWordSize();
  EXPECT_EQ(t.GetOption(), 0xfffbu);
  t.SetString(u"\uFF1A\u30FB");
  // The option word is filled again because the first run cleared a bit; these two characters
  // clear 0x20 and 0x10 between them.
  t.SetOption(0xffff);
  t.AdjustWordSize();
  EXPECT_EQ(t.GetOption(), 0xffffu & ~0x20u & ~0x10u);
}

}  // namespace qvtextlayer_test
