/*
 * Draws the overlays into a transparent bitmap and judges them by which pixels became
 * non-transparent and in what colour. The text-layer tests share a fixture that builds a layer, a
 * view and a page image of one flat colour, so an inverted pixel has a single known value. Drawing
 * adds to what the bitmap holds, so it is cleared before a new case is counted. Expected places
 * come from the layer's own layout rectangles, moved by the fixture's offset, rather than from
 * fixed coordinates. The group-layer test sets up its own page and bitmap and compares pixel
 * counts in the same way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"
#include "core/text/testsupport/qvtexttest.h"

namespace qvtextlayeroverlay_test {

namespace {

constexpr uint32_t kUnder = 0x336699;  // the page image under the overlays

// Plain fields stand behind the overridden getters, so a test can change flags, current layer or
// rotation between two draws. The null current layer by default lets the text-area frame appear.
struct View : QVFakePageView {
  using QVFakePageView::QVFakePageView;
  uint32_t GetRenderFlags() override { return flags; }
  QVLayer *GetCurrentLayer() override { return current; }
  int GetRotate() override { return rotate; }
  uint32_t flags = 0;
  QVLayer *current = nullptr;
  int rotate = 0;
};

// A text layer at the page's resolution over a 32-bit display bitmap, with the page image it covers.
struct Overlay {
  Overlay() {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    // The cast relies on the kind passed in, and the smart pointer takes ownership. The text must
    // be set and refreshed before the layer's width and height are used to size the bitmaps below.
    layer.reset(static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0)));
    layer->Create(page.GetBaseResolution(), nullptr);
    layer->SetString(u"ab", "QvFixture", 24);
    layer->RefreshTextBitmap();
    // Away from the page's corner, so the offset counts.
    layer->SetOffset(UCPoint(static_cast<int>(8 * layer->GetOffsetResolution() / page.GetBaseResolution()),
                             static_cast<int>(6 * layer->GetOffsetResolution() / page.GetBaseResolution())));
    // The 40 spare pixels leave room for the offset of 8 and 6 and for frames or carets that reach
    // past the text. The page image gets the same size and depth, since unequal depths would make
    // the inverting fill draw nothing.
    display.Create(layer->GetWidth() + 40, layer->GetHeight() + 40, 32);
    under.Create(display.GetWidth(), display.GetHeight(), 32);
    under.RectFill(UCRect(0, 0, under.GetWidth(), under.GetHeight()), 0xFF000000u | kUnder, 0);
    Clear();
  }
  // The overlay starts transparent; the view lays it over the page image.
  void Clear() { display.ClearRect(UCRect(0, 0, display.GetWidth(), display.GetHeight()), 1); }
  int Draw() { return layer->BitmapBlendRenderImpl(display, &view, UCRect(0, 0, display.GetWidth(), display.GetHeight()), under); }
  // Packs the bytes in the order the inverting pen uses, first byte on top, so results compare
  // directly with pen colours.
  uint32_t At(int x, int y) const {
    const unsigned char *p = display.GetBaseAddress() + static_cast<intptr_t>(y) * display.GetRowBytes() + 4 * x;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  // Tests the fourth byte, the alpha; any value but zero counts as drawn, not just 255.
  bool Opaque(int x, int y) const {
    return display.GetBaseAddress()[static_cast<intptr_t>(y) * display.GetRowBytes() + 4 * x + 3] != 0;
  }
  // The drawn pixels: those no longer transparent.
  int Count(const std::function<bool(int, int, uint32_t)> &where) const {
    int n = 0;
    for (int y = 0; y < display.GetHeight(); ++y)
      for (int x = 0; x < display.GetWidth(); ++x)
        if (Opaque(x, y) && where(x, y, At(x, y))) ++n;
    return n;
  }
  int Drawn() const { return Count([](int, int, uint32_t) { return true; }); }
  // Adding 8 and 6 is enough because the layer has the page's resolution, so layer pixels need no
  // scaling. The rectangle is a copy and the caller's stays unchanged.
  UCRect OnPage(UCRect r) const {
    r.OffsetRect(8, 6);
    return r;
  }

  // Order matters here: the view takes the page's address on construction, and members are
  // destroyed in reverse, so the layer goes before the view, the page and the fonts.
  QVTextTestFonts fonts;
  QVPageDocument page;
  View view{&page};
  std::unique_ptr<QVTextLayer> layer;
  QVBitmap display, under;
};

bool Near(const UCRect &r, int x, int y, int margin) {
  return x >= r.left - margin && x <= r.right + margin && y >= r.top - margin && y <= r.bottom + margin;
}

// True within one pixel of a side, inside or out: for a left edge at 8, columns 7 to 9 count. The
// slack absorbs rounding of the frame's position.
bool OnEdge(const UCRect &r, int x, int y) {
  return Near(r, x, y, 1) && (std::abs(x - r.left) <= 1 || std::abs(x - r.right) <= 1 || std::abs(y - r.top) <= 1 ||
                              std::abs(y - r.bottom) <= 1);
}

}  // namespace

TEST(QVTextLayerOverlay, FramesOfMissingFontsAndOfTheTextArea) {
  Overlay o;
  o.fonts.Main()->m_textFrameColor = 0x00FF00;
  const UCRect area = o.layer->GetTextAreaForPage(0);
  const auto areaFrame = [&](int x, int y, uint32_t c) { return c == 0x00FF00 && OnEdge(area, x, y); };
  ASSERT_EQ(o.Draw(), 1);
  // Width plus height is half the outline, a lower bound that does not depend on exact corner
  // pixels. The equality after it shows that no pixel lies elsewhere or has another colour.
  EXPECT_GT(o.Count(areaFrame), area.Width() + area.Height()) << "the text-area frame";
  EXPECT_EQ(o.Drawn(), o.Count(areaFrame)) << "nothing else without missing fonts";

  // The current layer shows no frame unless locked; a hidden area or a view without guides none.
  const struct {
    const char *what;
    bool current, locked, hidden, guides;
    bool framed;
  } cases[] = {{"current", true, false, false, true, false},
               {"current but locked", true, true, false, true, true},
               {"area hidden", false, false, true, true, false},
               {"no guides", false, false, false, false, false}};
  // Settings persist from one case to the next and beyond the loop. The last case turns the guides
  // off, so the missing-font check that follows sees no text-area frame.
  for (const auto &c : cases) {
    o.Clear();
    o.view.current = c.current ? o.layer.get() : nullptr;
    o.layer->Lock(c.locked);
    o.layer->SetTextAreaVisibility(!c.hidden);
    o.view.m_showFrames = c.guides;
    ASSERT_EQ(o.Draw(), 1) << c.what;
    EXPECT_EQ(o.Drawn() > 0, c.framed) << c.what;
  }

  // A word in a missing font: a red frame (the colour's low byte) just inside its draw rectangle.
  o.Clear();
  o.layer->GetTextRef().GetWord(1)->SetUseUnknownFont(1);
  const UCRect word = o.OnPage(o.layer->GetWord(1).GetDrawRect());
  ASSERT_EQ(o.Draw(), 1);
  const int red = o.Count([](int, int, uint32_t c) { return c == 0x0000FF; });
  EXPECT_GT(red, word.Width() + word.Height());
  // Equal counts mean that no red pixel lies more than one pixel outside the second word, so the
  // first word, whose font is present, got no frame.
  EXPECT_EQ(red, o.Count([&](int x, int y, uint32_t c) { return c == 0x0000FF && Near(word, x, y, 1); }));

  // Output and the view's no-overlay flag leave it to the host; a hidden layer draws nothing.
  o.Clear();
  o.view.flags = QVRENDER_OUTPUT;
  // Zero reports that the overlay was not handled, whereas the hidden layer below returns 1,
  // handled with nothing to draw.
  EXPECT_EQ(o.Draw(), 0);
  o.view.flags = 0;
  o.layer->SetVisibility(0);
  EXPECT_EQ(o.Draw(), 1);
  EXPECT_EQ(o.Drawn(), 0);
}

TEST(QVTextLayerOverlay, TheCaretBoxAtEachPlace) {
  // Caret width 1 px and height 10 px at the layer's resolution.
  const struct {
    const char *what;
    const char16_t *text;
    uint32_t style;
    int caret;
    // A function rather than a fixed rectangle, because draw rectangles exist only once the case's
    // text has been laid out.
    std::function<UCRect(const QVTextLayer &)> box;  // in layer pixels, before the offset
  } cases[] = {
      {"horizontal, before the second word", u"ab", 0, 1,
       [](const QVTextLayer &l) {
         // The caret covers one pixel on each side of the word's left edge, over its full height.
         // That width assumes a view at 100 % or more; a reduced view would widen it.
         const UCRect d = l.GetWord(1).GetDrawRect();
         return UCRect(d.left - 1, d.top, d.left + 1, d.bottom);
       }},
      {"vertical, before the second word", u"ab", QVTEXT_VERTICAL, 1,
       [](const QVTextLayer &l) {
         const UCRect d = l.GetWord(1).GetDrawRect();
         return UCRect(d.left, d.top - 1, d.right, d.top + 1);
       }},
      {"horizontal, at the end", u"ab", 0, 2,
       [](const QVTextLayer &l) {
         // Caret index 2 equals the word count, so the caret stands on the last word's right edge
         // instead of a left one.
         const UCRect d = l.GetWord(1).GetDrawRect();
         return UCRect(d.right - 1, d.top, d.right + 1, d.bottom);
       }},
      // Nothing to stand on: the line box (0, 0, 1, 1) below which a caret line starts.
      {"horizontal, empty text", u"", 0, 0, [](const QVTextLayer &) { return UCRect(0, 2, 2, 13); }},
      {"vertical, empty text, lines from the end", u"", QVTEXT_VERTICAL | QVTEXT_END, 0,
       [](const QVTextLayer &l) { return UCRect(-11, l.GetHeight(), -1, l.GetHeight() + 2); }},
  };
  // For the empty vertical text, width 1 and height 10 give left 0 - 10 - 1 = -11 and right 0 - 1
  // = -1. The end style puts the start at the layer's height h; the one-pixel box h to h + 1 then
  // becomes h to h + 2.
  for (const auto &c : cases) {
    // A fresh fixture for each case keeps style, text and caret from carrying over.
    Overlay o;
    QVTextLayer &l = *o.layer;
    l.SetString(c.text, "QvFixture", 24);
    l.GetTextRef().SetStyle(c.style);
    // Refreshing comes after both text and style, so the rectangles read later belong to this
    // case's layout.
    l.RefreshTextBitmap();
    const double r = l.GetResolution();
    l.SetCaretSize(UCLength(1, 0, r), UCLength(10, 0, r));
    l.SetInput(1);
    l.GetTextRef().SetCaretIndex(c.caret);
    // Any value but 0 suppresses the drawing while the box is still computed, which lets the
    // position be checked apart from the pixels.
    l.GetTextRef().SetBlinkCaret(1);
    ASSERT_EQ(o.Draw(), 1) << c.what;
    EXPECT_EQ(l.GetCaretBox(), o.OnPage(c.box(l))) << c.what;
    EXPECT_EQ(o.Drawn(), 0) << c.what << ": a blinked-off caret is not drawn";
  }
}

TEST(QVTextLayerOverlay, CaretAndSelectionInvertThePageImage) {
  Overlay o;
  QVTextLayer &l = *o.layer;
  const double r = l.GetResolution();
  l.SetCaretSize(UCLength(1, 0, r), UCLength(10, 0, r));
  l.SetInput(1);
  l.GetTextRef().SetCaretIndex(1);
  // 0x336699 XOR 0xFFFFFF is 0xCC9966.
  constexpr uint32_t kInverted = kUnder ^ 0xFFFFFF;
  ASSERT_EQ(o.Draw(), 1);
  const UCRect caret = l.GetCaretBox();
  // Equality with the box's area shows that the fill covers it completely, leaves out the right
  // and bottom edges and is not clipped by the bitmap.
  EXPECT_EQ(o.Count([](int, int, uint32_t c) { return c == kInverted; }), caret.Width() * caret.Height());
  EXPECT_EQ(o.Drawn(), o.Count([&](int x, int y, uint32_t c) { return c == kInverted && caret.PtInRect(UCPoint(x, y)); }))
      << "only the caret, and no text-area frame while typing";

  // The selection's ends are both words; the caret blinked off.
  o.Clear();
  // With the caret off, every drawn pixel can be put down to the selection.
  l.GetTextRef().SetBlinkCaret(1);
  l.GetTextRef().SetEditSelection(0, 1);
  ASSERT_EQ(o.Draw(), 1);
  for (int i = 0; i < 2; ++i) {
    const UCRect d = o.OnPage(l.GetWord(i).GetDrawRect());
    EXPECT_EQ(o.At((d.left + d.right) / 2, (d.top + d.bottom) / 2), kInverted) << "word " << i;
  }
  const UCRect first = o.OnPage(l.GetWord(0).GetDrawRect()), second = o.OnPage(l.GetWord(1).GetDrawRect());
  UCRect all;
  all.UnionRect(&first, &second);
  // The union may include a gap between the words, so this bounds where pixels lie; the midpoints
  // above prove that each word was filled.
  EXPECT_EQ(o.Drawn(), o.Count([&](int x, int y, uint32_t) { return all.PtInRect(UCPoint(x, y)); }));

  // In a turned view the same fill goes through the polygon path: the same pixels at a right angle.
  const int straight = o.Drawn();
  o.Clear();
  // 45 is not a multiple of 90, which is what selects the polygon fill.
  o.view.rotate = 45;
  ASSERT_EQ(o.Draw(), 1);
  // Polygon edges may take in slightly different border pixels, so a tenth is allowed: 500
  // straight pixels would accept 450 to 550.
  EXPECT_NEAR(o.Drawn(), straight, straight / 10);
}

TEST(QVTextGroupOverlay, OutlinesTheUnionFrameArea) {
  QVTextTestFonts fonts;
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  QVPageDocument page;
  QVTextGroupLayer group;
  group.SetPageDocument(&page);
  group.SetResolution(page.GetBaseResolution());
  group.SetFrameArea(UCRect(10, 12, 60, 50));
  View view(&page);
  QVBitmap display;
  display.Create(90, 80, 32);
  // Drawn pixels of the colour; 0 counts the transparent ones.
  const auto drawn = [&](uint32_t colour) {
    int n = 0;
    for (int y = 0; y < display.GetHeight(); ++y)
      for (int x = 0; x < display.GetWidth(); ++x) {
        const unsigned char *p = display.GetBaseAddress() + y * display.GetRowBytes() + 4 * x;
        // Colour 0 switches to counting transparent pixels, so black itself cannot be counted. The
        // first byte is on top, which makes 0xFF0000 the blue of the cases below.
        n += colour ? p[3] && (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) == colour : !p[3];
      }
    return n;
  };
  const struct {
    const char *what;
    int selected, guides;
    uint32_t flags;
    uint32_t colour;
    // The frame area is 50 by 38, or 52 by 40 once widened by a pixel on every side. That gives 2
    // * 92 = 184 for a one-pixel line and 368 for two; 0 means nothing may be drawn.
    int least;  // pixels of the colour at least
  } cases[] = {
      {"unselected: one pixel of blue", 0, 1, 0, 0xFF0000, 2 * (52 + 40)},
      {"selected: two pixels of red", 1, 1, 0, 0x0000FF, 4 * (52 + 40)},
      {"no guides", 0, 0, 0, 0xFF0000, 0},
      {"drawing flags set", 0, 1, QVRENDER_OUTPUT, 0xFF0000, 0},
  };
  const UCRect u = group.GetUnionFrameAreaForPage();
  ASSERT_EQ(u, UCRect(10, 12, 60, 50)) << "the group lies at the page's origin at its resolution";
  for (const auto &c : cases) {
    // Cleared for each case, or the frame of the case before would be counted too.
    display.ClearRect(UCRect(0, 0, 90, 80), 1);
    group.Select(c.selected);
    view.m_showFrames = c.guides;
    view.flags = c.flags;
    group.BitmapRender(&display, &view, UCRect(0, 0, 90, 80));
    const int n = drawn(c.colour);
    if (c.least == 0) {
      EXPECT_EQ(drawn(0), 90 * 80) << c.what;
      continue;
    }
    EXPECT_GE(n, c.least) << c.what;
    // Transparent and coloured pixels must add up to all 7200, which rules out a third colour. The
    // loop after it checks columns 12 to 57 and rows 14 to 47, so the outline may not reach into
    // the interior.
    EXPECT_EQ(drawn(0) + n, 90 * 80) << c.what << ": one colour, nothing else";
    // Widened by one pixel on every side at 100 %: nothing inside the area's own rows and columns.
    for (int y = u.top + 2; y < u.bottom - 2; ++y)
      for (int x = u.left + 2; x < u.right - 2; ++x)
        ASSERT_EQ(display.GetBaseAddress()[y * display.GetRowBytes() + 4 * x + 3], 0) << c.what << " at " << x << ", " << y;
  }
}

}  // namespace qvtextlayeroverlay_test
