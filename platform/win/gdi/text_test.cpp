/*
 * Exercises text measuring, alignment, rotation and DrawText layout by drawing into small bitmaps
 * and reading the pixels back. The fixture registers one font file and maps the face QvFixture to
 * it before each test, so results do not hang on the machine's own fonts. Expected values mostly
 * come from a second route to the same result, such as another alignment, a turned run or a 32-bit
 * bitmap beside a one-bit one; two tests also compare with stored images. Fonts made during a test
 * are gathered in the fixture and deleted when it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QImage>

#include "platform/win/gdi/testsupport/canvas.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Without the variable the path is taken from the current directory, as in ./../testdata/name.
std::string testData(const char *name) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/../testdata/" + name;
}

struct TextTest : ::testing::Test {
  static const char *family() {
    // The static makes the font load once per process. A failed load is kept too, so every later
    // SetUp would stop at its assertion.
    static const char *f = winDriverAddFont(testData("DejaVuSansMono.ttf").c_str());
    return f;
  }
  HFONT font(const char *face, int height, int escapement = 0) {
    // Zeroing the structure leaves lfCharSet at ANSI_CHARSET, which the charset checks rely on,
    // and keeps the face name terminated after strncpy.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT f = CreateFontIndirectA(&lf);
    made.push_back(f);
    return f;
  }
  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so no test runs with a
    // missing font.
    ASSERT_NE(family(), nullptr);
    // QvFixture joins the substitutes after the set of interface faces was filled, so it keeps its
    // line metrics. The call also empties the font cache.
    winDriverSubstituteFace("QvFixture", family());
  }
  void TearDown() override {
    // The test body's canvases are gone by now, so no live DC still has one of these fonts
    // selected.
    for (HFONT f : made) DeleteObject(f);
  }
  std::vector<HFONT> made;
};

// A golden image beside the test; QV_WRITE_GOLDEN=1 writes it instead of comparing.
void expectGolden(const Canvas &c, const char *name) {
  QImage img(c.width, c.height, QImage::Format_RGB32);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) img.setPixel(x, y, 0xFF000000u | c.pixel(x, y));
  std::string path = testData(name);
  // Only the variable's presence counts, not its value.
  if (std::getenv("QV_WRITE_GOLDEN")) {
    ASSERT_TRUE(img.save(QString::fromStdString(path)));
    return;
  }
  QImage want(QString::fromStdString(path));
  // A failed ASSERT returns from this helper alone; the calling test carries on.
  ASSERT_FALSE(want.isNull()) << path;
  // Images of different formats compare unequal, and a PNG may load in another one, so it is
  // converted first.
  EXPECT_EQ(img, want.convertToFormat(QImage::Format_RGB32)) << name;
}

TEST_F(TextTest, MeasuresWithTheFixtureFont) {
  Canvas c(10, 10);
  SelectObject(c.dc, font("QvFixture", -16));
  SIZE one, three, pref;
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "a", 1, &one));
  GetTextExtentPoint32A(c.dc, "abc", 3, &three);
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(three.cx, 3 * one.cx);  // a fixed-pitch face
  const WCHAR wide[] = u"abc";
  GetTextExtentPoint32W(c.dc, wide, 3, &pref);
  EXPECT_EQ(pref.cx, three.cx);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight, three.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(tm.tmAveCharWidth, one.cx);
  EXPECT_GE(tm.tmHeight, 16);
  char face[LF_FACESIZE];
  GetTextFaceA(c.dc, sizeof face, face);
  // The name the font was created with comes back, not the family it is mapped to.
  EXPECT_STREQ(face, "QvFixture");
}

// The fixture's typographic ascent and descent are 1556 and 492 of 2048 units; its line metrics are taller.
TEST_F(TextTest, ASystemFaceHasItsEmAsTheCellWhilePageTextAndInstalledFacesKeepTheirLineMetrics) {
  // The face stays an interface face after this remapping, so system and installed text now use
  // the same glyphs and differ only in their cell. The mapping is not undone when the test ends.
  winDriverSubstituteFace("MS Shell Dlg", family());
  // Builds its own font because the fixture's helper takes no quality, the field that separates
  // page text from interface text.
  auto metrics = [&](const char *face, int height, BYTE quality) {
    Canvas c(4, 4);
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfQuality = quality;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT f = CreateFontIndirectA(&lf);
    made.push_back(f);
    SelectObject(c.dc, f);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(c.dc, &tm));
    return tm;
  };
  const TEXTMETRICA system = metrics("MS Shell Dlg", -16, DEFAULT_QUALITY);
  // At 16 pixels, 1556 * 16 / 2048 is 12.16, floored to 12; ascent and descent together give 2048
  // * 16 / 2048 = 16, which leaves 4 for the descent.
  EXPECT_EQ(system.tmAscent, 12);
  EXPECT_EQ(system.tmDescent, 4);
  EXPECT_EQ(system.tmInternalLeading, 0);
  // The first try at 20 pixels already has a cell of 20, so the correction 20 * 20 / 20 changes
  // nothing.
  EXPECT_EQ(metrics("MS Shell Dlg", 20, DEFAULT_QUALITY).tmHeight, 20);  // a positive height asks for the cell
  const TEXTMETRICA installed = metrics(family(), -16, DEFAULT_QUALITY);
  EXPECT_GT(installed.tmHeight, 16);
  // Proof quality switches off the typographic cell even for an interface face.
  EXPECT_EQ(metrics("MS Shell Dlg", -16, PROOF_QUALITY).tmHeight, installed.tmHeight);
  EXPECT_EQ(metrics("QvFixture", -16, DEFAULT_QUALITY).tmHeight, installed.tmHeight);

  Canvas ui(60, 40), page(60, 40);
  SelectObject(ui.dc, font("MS Shell Dlg", -16));
  SelectObject(page.dc, font(family(), -16));
  SIZE s;
  GetTextExtentPoint32A(ui.dc, "Ag", 2, &s);
  EXPECT_EQ(s.cy, 16);
  RECT r{0, 0, 100, 0};
  EXPECT_EQ(DrawTextA(ui.dc, "A\nB", -1, &r, DT_CALCRECT), 32);
  // Ink that reaches above the smaller cell is still drawn: on one baseline both runs ink alike.
  for (Canvas *c : {&ui, &page}) {
    // The two ascents differ, so top alignment would shift one run against the other; a shared
    // baseline at row 24 makes the pictures comparable.
    SetTextAlign(c->dc, TA_BASELINE);
    SetBkMode(c->dc, TRANSPARENT);
    TextOutW(c->dc, 2, 24, u"\u00C9qg|", 4);
  }
  EXPECT_EQ(ui.picture(), page.picture());
  int top = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if (ui.pixel(x, y) == 0) top = std::min(top, y);
  // The cell's top is 24 - 12 = row 12, so this demands ink in row 11 or higher, from the accent.
  EXPECT_LT(top, 24 - system.tmAscent);
  // Nor does a rectangle of just the cell cut it.
  Canvas drawn(60, 40);
  SelectObject(drawn.dc, font("MS Shell Dlg", -16));
  SetBkMode(drawn.dc, TRANSPARENT);
  // Rows 12 to 27, the 16-pixel cell around the same baseline. DrawText starts the cell at the
  // rectangle's top, so the baseline lands on row 24 again.
  RECT cell{2, 24 - system.tmAscent, 60, 24 + system.tmDescent};
  DrawTextW(drawn.dc, u"\u00C9qg|", 4, &cell, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(drawn.picture(), ui.picture());
}

TEST_F(TextTest, CharacterWidthsAndTheDescentMatchTheInk) {
  Canvas c(40, 24);
  SelectObject(c.dc, font("QvFixture", -16));
  ABC abc[3];
  ASSERT_TRUE(GetCharABCWidthsA(c.dc, 'i', 'k', abc));
  SIZE one;
  GetTextExtentPoint32A(c.dc, "i", 1, &one);
  // The three widths must add up to the advance, whichever of them are negative.
  for (const ABC &w : abc) EXPECT_EQ(w.abcA + static_cast<int>(w.abcB) + w.abcC, one.cx);
  // With an opaque background the cell would be filled as well; the scans below look for black ink
  // alone.
  SetBkMode(c.dc, TRANSPARENT);
  TextOutA(c.dc, 10, 0, "i", 1);
  int left = 40, right = -1, bottom = -1;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x)
      if (c.pixel(x, y) == 0) left = std::min(left, x), right = std::max(right, x);
  EXPECT_EQ(left, 10 + abc[0].abcA);
  // The last inked column is inclusive, hence the + 1 to compare it with an edge.
  EXPECT_EQ(right + 1, 10 + abc[0].abcA + static_cast<int>(abc[0].abcB));
  // A descender inks below the ascent and no further than the descent.
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc, &tm);
  TextOutA(c.dc, 25, 0, "g", 1);
  // The scan starts at column 25 to leave out the earlier letter; rows rise, so the last hit is
  // the lowest.
  for (int y = 0; y < 24; ++y)
    for (int x = 25; x < 40; ++x)
      if (c.pixel(x, y) == 0) bottom = y;
  EXPECT_GT(tm.tmDescent, 0);
  EXPECT_GE(bottom, tm.tmAscent);
  EXPECT_LT(bottom, tm.tmAscent + tm.tmDescent);
  // A double-byte character comes as lead * 256 + trail and measures as the two bytes do.
  ABC wide;
  ASSERT_TRUE(GetCharABCWidthsA(c.dc, 0x82A0, 0x82A0, &wide));
  SIZE two;
  GetTextExtentPoint32A(c.dc, "\x82\xA0", 2, &two);
  EXPECT_EQ(wide.abcA + static_cast<int>(wide.abcB) + wide.abcC, two.cx);
  EXPECT_GT(wide.abcB, 0u);
  // A range whose last code lies below its first is refused.
  EXPECT_FALSE(GetCharABCWidthsA(c.dc, 'k', 'i', abc));
  EXPECT_EQ(GetTextCharset(c.dc), ANSI_CHARSET);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  HFONT byDefault = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "QvFixture");
  made.push_back(byDefault);
  SelectObject(c.dc, byDefault);
  EXPECT_EQ(GetTextCharset(c.dc), SHIFTJIS_CHARSET);  // the system code page
}

TEST_F(TextTest, DrawsHorizontallyWithoutAntialiasingIntoAGoldenImage) {
  Canvas c(64, 20);
  SelectObject(c.dc, font("QvFixture", -14));
  SetTextColor(c.dc, RGB(0, 0, 255));
  SetBkMode(c.dc, TRANSPARENT);
  TextOutA(c.dc, 2, 1, "Qv-4.0", 6);
  int ink = c.count(RGB(0, 0, 255));
  EXPECT_GT(ink, 40);
  // Any blended edge pixel would match neither colour and make the sum fall short of 1280.
  EXPECT_EQ(ink + c.count(RGB(255, 255, 255)), 64 * 20);  // only pure colours
  expectGolden(c, "text_horizontal.png");

  // Opaque background fills the text cell in the background colour.
  Canvas o(64, 20);
  SelectObject(o.dc, font("QvFixture", -14));
  SetBkColor(o.dc, RGB(255, 0, 0));
  SIZE s;
  GetTextExtentPoint32A(o.dc, "Qv", 2, &s);
  TextOutA(o.dc, 0, 0, "Qv", 2);
  // No background mode is set, so this rests on a new DC being OPAQUE. Each cell pixel is either
  // ink or background, and ink outside the cell would push the sum past cx * cy.
  EXPECT_EQ(o.count(RGB(255, 0, 0)) + o.count(RGB(0, 0, 0)), s.cx * s.cy);
}

TEST_F(TextTest, AlignmentAndTheCurrentPosition) {
  Canvas a(80, 30), b(80, 30);
  SelectObject(a.dc, font("QvFixture", -14));
  SelectObject(b.dc, font("QvFixture", -14));
  TEXTMETRICA tm;
  GetTextMetricsA(a.dc, &tm);
  SIZE s;
  GetTextExtentPoint32A(a.dc, "xyz", 3, &s);
  TextOutA(a.dc, 10, 5, "xyz", 3);
  SetTextAlign(b.dc, TA_RIGHT | TA_BASELINE);
  // The reference point is the right end of the baseline; going back by the advance and up by the
  // ascent puts the cell at (10, 5), as in the first canvas.
  TextOutA(b.dc, 10 + s.cx, 5 + tm.tmAscent, "xyz", 3);
  EXPECT_EQ(a.picture(), b.picture());
  Canvas c(80, 30);
  SelectObject(c.dc, font("QvFixture", -14));
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 10, 5, nullptr);
  // Under TA_UPDATECP the coordinates passed are ignored: x starts at (10, 5) and moves the
  // position by its advance, where yz picks up.
  TextOutA(c.dc, 0, 0, "x", 1);
  TextOutA(c.dc, 0, 0, "yz", 2);
  EXPECT_EQ(a.picture(), c.picture());
  POINT p;
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p.x, 10 + s.cx);
}

TEST_F(TextTest, AtFaceRunsDownThePageAsTheHorizontalRunTurned) {
  Canvas h(40, 40), v(40, 40);
  SelectObject(h.dc, font("QvFixture", -14));
  // 2700 tenths of a degree counter-clockwise is a quarter turn clockwise.
  SelectObject(v.dc, font("@QvFixture", -14, 2700));
  SetBkMode(h.dc, TRANSPARENT);
  SetBkMode(v.dc, TRANSPARENT);
  TextOutA(h.dc, 4, 4, "Ab1", 3);
  TextOutA(v.dc, 30, 4, "Ab1", 3);
  // Latin letters lie along the line: the vertical run is the horizontal one turned a quarter clockwise
  // about the reference point.
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if (h.pixel(x, y) != 0) continue;
      ++inked;
      int ox = x - 4, oy = y - 4;
      // Distance below the reference point becomes distance to its left. The - 1 is there because
      // a pixel has width: (4, 4) lands on column 29, just left of the edge at 30, in row 4.
      int vx = 30 - oy - 1, vy = 4 + ox;
      ASSERT_TRUE(vx >= 0 && vx < 40 && vy >= 0 && vy < 40);
      EXPECT_EQ(v.pixel(vx, vy), 0u) << x << "," << y;
    }
  EXPECT_GT(inked, 20);
  // Every turned pixel was found above and no two share a target, so equal counts rule out stray
  // ink.
  EXPECT_EQ(v.count(RGB(0, 0, 0)), inked);
  expectGolden(v, "text_vertical.png");
}

// A one-bit section is drawn through a converted copy of only what a call can reach; a 32-bit bitmap in
// place. Whatever the turn, alignment, cell fill or clipping rectangle, both end alike.
TEST_F(TextTest, TextIntoAOneBitSectionInksAsIntoA32BitBitmap) {
  constexpr int kW = 90, kH = 90;
  struct {
    int escapement;
    UINT align;
    bool opaqueCell, rect;
  } cases[] = {{0, TA_LEFT | TA_TOP, true, false},      {900, TA_RIGHT | TA_BASELINE, true, false},
               {1800, TA_CENTER | TA_BOTTOM, true, false}, {2700, TA_LEFT | TA_BASELINE, false, true},
               {900, TA_CENTER | TA_TOP, false, true}};
  struct {
    BITMAPINFOHEADER h{};
    // The two entries directly follow the header, where BITMAPINFO expects its colour table: index
    // 0 is black, index 1 white.
    RGBQUAD colours[2]{{0, 0, 0, 0}, {255, 255, 255, 0}};
  } mono;
  mono.h.biSize = sizeof mono.h;
  mono.h.biWidth = kW;
  mono.h.biHeight = kH;
  mono.h.biPlanes = 1;
  mono.h.biBitCount = 1;
  for (const auto &c : cases) {
    Canvas want(kW, kH);
    void *bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&mono), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, section);
    // The section must start out white, as the canvas does, or untouched pixels would differ.
    PatBlt(mdc, 0, 0, kW, kH, WHITENESS);
    const RECT clip{20, 25, 70, 60};
    for (HDC dc : {want.dc, mdc}) {
      SelectObject(dc, font("QvFixture", -14, c.escapement));
      SetTextAlign(dc, c.align);
      SetBkMode(dc, c.opaqueCell ? OPAQUE : TRANSPARENT);
      SetBkColor(dc, RGB(0, 0, 0));
      // Only black and white are used, both of them exact palette entries, so the one-bit section
      // loses nothing. In the opaque cases black is the cell and white the letters, so inked
      // counts the cell there.
      SetTextColor(dc, c.opaqueCell ? RGB(255, 255, 255) : RGB(0, 0, 0));
      if (c.rect) {
        SetBkColor(dc, RGB(255, 255, 255));
        ExtTextOutA(dc, 45, 45, ETO_OPAQUE | ETO_CLIPPED, &clip, "Ab1xyz", 6, nullptr);
      } else {
        TextOutA(dc, 45, 45, "Ab1", 3);
      }
    }
    int inked = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t w = want.pixel(x, y);
        inked += w == 0;
        // GetPixel returns blue in the high byte and pixel() red, which makes no difference for
        // black and white; another colour would need its bytes swapped.
        ASSERT_EQ(GetPixel(mdc, x, y) & 0xFFFFFF, w) << c.escapement << " at " << x << "," << y;
      }
    EXPECT_GT(inked, 20) << c.escapement;
    if (c.escapement == 0) {
      // Nothing of a run far off the section lands, but the current position still moves on.
      SetTextAlign(mdc, TA_UPDATECP);
      // Starting at -500, the short run ends far left of the section, so the drawing target is
      // never opened.
      MoveToEx(mdc, -500, 5, nullptr);
      TextOutA(mdc, 0, 0, "xyz", 3);
      POINT p;
      GetCurrentPositionEx(mdc, &p);
      SIZE s;
      GetTextExtentPoint32A(mdc, "xyz", 3, &s);
      EXPECT_EQ(p.x, -500 + s.cx);
    }
    // The section has to leave the DC before it can be deleted.
    SelectObject(mdc, old);
    DeleteObject(section);
    DeleteDC(mdc);
  }
}

TEST_F(TextTest, DrawTextLaysOutLinesAndEllipses) {
  Canvas c(120, 60);
  SelectObject(c.dc, font("QvFixture", -12));
  SIZE s;
  GetTextExtentPoint32A(c.dc, "File", 4, &s);
  RECT r{0, 0, 200, 0};
  EXPECT_EQ(DrawTextA(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT), s.cy);
  EXPECT_EQ(r, (RECT{0, 0, s.cx, s.cy}));  // the prefix mark takes no room
  r = RECT{0, 0, 200, 0};
  DrawTextA(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_GT(r.right, s.cx);

  // Word breaks: two words that do not fit on one line of the width make two lines.
  SIZE word;
  GetTextExtentPoint32A(c.dc, "alpha", 5, &word);
  // One and a half times alpha is 7.5 characters wide, too narrow for the ten of the whole text.
  // The break falls at the space, and the measured rectangle shrinks to the wider word.
  r = RECT{0, 0, word.cx + word.cx / 2, 0};
  EXPECT_EQ(DrawTextA(c.dc, "alpha beta", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * s.cy);
  EXPECT_EQ(r.right, word.cx);

  // An ending ellipsis keeps the ink inside the rectangle.
  SetBkMode(c.dc, TRANSPARENT);
  RECT box{10, 10, 60, 30};
  // DT_NOCLIP leaves the shortening itself to keep the ink inside; with clipping the check would
  // pass even for uncut text.
  DrawTextA(c.dc, "a rather long caption", -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  int right = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      if (c.pixel(x, y) == 0) right = std::max(right, x);
  EXPECT_LT(right, 60);
  // Guards against cutting away more than the width requires.
  EXPECT_GT(right, 40);

  // Centred in both directions.
  Canvas d(100, 40);
  SelectObject(d.dc, font("QvFixture", -12));
  SetBkColor(d.dc, RGB(255, 0, 0));
  RECT all{0, 0, 100, 40};
  DrawTextA(d.dc, "mid", -1, &all, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  GetTextExtentPoint32A(d.dc, "mid", 3, &s);
  // The cell's corner may be background or ink, so it need only differ from white; the pixel just
  // left of the cell must be untouched.
  EXPECT_EQ(d.pixel((100 - s.cx) / 2, (40 - s.cy) / 2) != 0xFFFFFFu, true);
  EXPECT_EQ(d.pixel((100 - s.cx) / 2 - 1, 20), 0xFFFFFFu);
}

TEST_F(TextTest, TextBrokenIntoAMeasuredRectangleKeepsItsLines) {
  // A box laid out from DT_CALCRECT draws its text at the measured width: the widest line, whose
  // breaking space lies past its end, must not lose its last word to an extra line.
  Canvas c(10, 10);
  SelectObject(c.dc, font("QvFixture", -12));
  SIZE line;
  GetTextExtentPoint32A(c.dc, "x", 1, &line);
  const char *texts[] = {"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda",
                         "one two three\nfour five six seven eight nine ten eleven twelve", "short words a b c d e f g h"};
  for (const char *t : texts)
    for (int width : {60, 90, 140}) {
      RECT first{0, 0, width, 0};
      const int h = DrawTextA(c.dc, t, -1, &first, DT_WORDBREAK | DT_CALCRECT);
      // The second pass gets exactly the width the first one reported, so the widest line has no
      // room to spare.
      RECT again{0, 0, first.right, 0};
      EXPECT_EQ(DrawTextA(c.dc, t, -1, &again, DT_WORDBREAK | DT_CALCRECT), h) << t << " at " << width;
      EXPECT_EQ(again.right, first.right) << t << " at " << width;
      // Makes sure each text really wraps at each width, since a single line would prove nothing
      // about breaks.
      EXPECT_GE(h, 2 * line.cy);
    }
}

TEST_F(TextTest, EmptyOpaqueTextFillsItsRectangle) {
  Canvas c(10, 6);
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{2, 1, 8, 5};
  // Empty text never asks for a font, so none is selected; only the rectangle is painted.
  ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  // The right and bottom edges are exclusive: 6 columns by 4 rows make 24, and column 8 stays
  // white.
  EXPECT_EQ(c.count(RGB(0, 255, 0)), 24);
  EXPECT_EQ(c.pixel(2, 1), 0x00FF00u);
  EXPECT_EQ(c.pixel(8, 1), 0xFFFFFFu);
}

}  // namespace
