/*
 * Checks the colour chip and the tone chip inside a real test host window. The chip tests read
 * pixels back from that window and compare them with the expected checker, frame and button face
 * colours. Clicks and drags are fed straight into the mouse handlers, and the host records what
 * the controls report. Queued notices have to be pumped before they are counted.
 */
#include "app/controls/colorchip.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/testsupport/testhost.h"

namespace colorchip_test {

namespace {

COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

struct ChipHost {
  QvTestHost host;
  CColorIcon &chip = *new CColorIcon;  // the host deletes its controls
  explicit ChipHost(uint32_t color) {
    // The host's rectangle is 200 by 100 and the chip covers 10 to 40 in it on both axes, so (10,
    // 10) is the chip's corner pixel and (11, 11) the first one inside its outer frame.
    const RECT r{30, 30, 230, 130};
    host.Create(nullptr, &r);
    chip.Create(&host, 7, RECT{10, 10, 40, 40});
    host.AddControl(&chip);
    chip.SetColor(color, 1);
  }
};

TEST(ColorChip, CheckerColoursFollowOpacity) {
  // The second case carries colour bits under a zero top byte and must look just like the first:
  // with no opacity the colour does not count.
  struct Case {
    uint32_t color;
    COLORREF light, dark;
  } cases[] = {
      {0x00000000u, RGB(255, 255, 255), RGB(207, 207, 207)},
      {0x00123456u, RGB(255, 255, 255), RGB(207, 207, 207)},
      {0xFFFFFFFFu, RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  for (const Case &c : cases) {
    COLORREF light, dark;
    ChipCheckerColors(c.color, &light, &dark);
    EXPECT_EQ(light, c.light) << std::hex << c.color;
    EXPECT_EQ(dark, c.dark) << std::hex << c.color;
  }
  // An opaque colour shows itself on both, within one step.
  COLORREF light, dark;
  // The top byte is the opacity and the low byte is red, as in a COLORREF: 0xFF2080C0 gives red
  // 0xC0, green 0x80 and blue 0x20.
  ChipCheckerColors(0xFF2080C0u, &light, &dark);
  for (COLORREF c : {light, dark}) {
    EXPECT_NEAR(GetRValue(c), 0xC0, 1);
    EXPECT_NEAR(GetGValue(c), 0x80, 1);
    EXPECT_NEAR(GetBValue(c), 0x20, 1);
  }
}

TEST(ColorChip, TransparentChipShowsWhiteAndGrayCellsInsideItsFrames) {
  ChipHost h(0x00000000u);
  const HWND w = h.host;
  EXPECT_EQ(pixel(w, 10, 10), RGB(0x64, 0x64, 0x64));
  EXPECT_EQ(pixel(w, 11, 20), RGB(255, 255, 255));
  // The first cell from (11, 11) is dark, the next along the row and the row below light.
  EXPECT_EQ(pixel(w, 13, 13), RGB(207, 207, 207));
  EXPECT_EQ(pixel(w, 17, 13), RGB(255, 255, 255));
  EXPECT_EQ(pixel(w, 13, 17), RGB(255, 255, 255));
  EXPECT_EQ(pixel(w, 17, 17), RGB(207, 207, 207));
}

TEST(ColorChip, ClickChecksAndNotifiesWithoutRepainting) {
  ChipHost h(0xFFFF0000u);
  const HWND w = h.host;
  const COLORREF before = pixel(w, 12, 12);
  EXPECT_LE(GetRValue(before), 1);  // blue within one step, not the red frame
  EXPECT_EQ(h.chip.OnLButtonDown(POINT{20, 20}, 0), 1);
  EXPECT_EQ(h.chip.GetCheck(), 1);
  // The click has changed the check state, yet the pixel stays as it was until Update is called.
  EXPECT_EQ(pixel(w, 12, 12), before);
  // The second argument comes back as the notice code, so the two clicks must give 0 and then 1,
  // in that order.
  h.chip.OnLButtonDown(POINT{20, 20}, 1);
  h.host.Pump();
  ASSERT_EQ(h.host.notices.size(), 2u);
  EXPECT_EQ(h.host.notices[0].code, 0);
  EXPECT_EQ(h.host.notices[1].code, 1);
  // The owner's repaint shows the red frame.
  h.chip.Update();
  EXPECT_EQ(pixel(w, 12, 12), RGB(255, 0, 0));
}

TEST(ColorChip, DisabledChipShowsOnlyItsFrameAndIgnoresClicks) {
  ChipHost h(0xFF0000FFu);
  h.chip.Enable(0, 1);
  h.chip.Update();
  const HWND w = h.host;
  EXPECT_EQ(pixel(w, 25, 25), GetSysColor(COLOR_BTNFACE));
  // The left edge column is still drawn while the middle of the chip shows the plain button face.
  EXPECT_NE(pixel(w, 10, 25), GetSysColor(COLOR_BTNFACE));
  h.chip.OnLButtonDown(POINT{20, 20}, 0);
  h.host.Pump();
  EXPECT_EQ(h.chip.GetCheck(), 0);
  EXPECT_TRUE(h.host.notices.empty());
}

// Records each drag event in place of acting on it, so a test can check their order, kind and
// source.
class DragHost : public QvTestHost {
 public:
  int SendDragEvent(int kind, POINT, int dropped, void *, void *source) override {
    events.push_back({kind, dropped, source});
    return 0;
  }
  struct Event {
    int kind, dropped;
    void *source;
  };
  std::vector<Event> events;
};

TEST(ToneChip, DragsFromTwentyPixelsAndDropsOnlyAfterADrag) {
  DragHost host;
  const RECT r{30, 30, 230, 130};
  host.Create(nullptr, &r);
  CToneIcon &tone = *new CToneIcon;
  tone.Create(&host, 8, RECT{10, 10, 40, 40});
  host.AddControl(&tone);

  // Pressed and released in place: no drag, no drop.
  tone.OnLButtonDown(POINT{20, 20}, 0);
  EXPECT_TRUE(tone.HasCapture());
  // This is 19 pixels away on each axis, about 27 along the diagonal, and still no drag: the axes
  // are measured separately against 20.
  tone.OnMouseMove(POINT{39, 1});
  EXPECT_EQ(tone.IsDragging(), 0);
  tone.OnLButtonUp(POINT{39, 1});
  EXPECT_TRUE(host.events.empty());
  EXPECT_FALSE(tone.HasCapture());

  tone.OnLButtonDown(POINT{20, 20}, 0);
  // Moving 20 pixels down on one axis is just enough to start the drag.
  tone.OnMouseMove(POINT{20, 40});
  EXPECT_EQ(tone.IsDragging(), 1);
  tone.OnLButtonUp(POINT{20, 40});
  // One event comes from the move, with dropped 0, and one from the release, with dropped 1.
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].kind, 6);
  EXPECT_EQ(host.events[0].dropped, 0);
  EXPECT_EQ(host.events[1].dropped, 1);
  EXPECT_EQ(host.events[1].source, static_cast<void *>(&tone));
  EXPECT_EQ(tone.IsDragging(), 0);
}

}  // namespace

}  // namespace colorchip_test
