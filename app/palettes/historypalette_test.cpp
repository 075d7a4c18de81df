/*
 * Drives the history palette through a real window and checks what it draws by reading pixels back
 * from its list image. The fixture builds a frame, a history whose items write to a shared log,
 * and a palette whose history lookup is redirected to that history. A test changes the history,
 * calls Update so that the palette catches up, then compares entry counts, scroll offsets, cell
 * colours or the log. Row 0 stands for the state before the first item, so row n is the state
 * after item n.
 */
#include "app/palettes/historypalette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/history/testsupport/logitem.h"

namespace {

// The palette over a history of the test's own, on a frame of its own.
class TestHistoryPalette : public CHistoryPalette {
 public:
  CDoManager *history = nullptr;
  using CHistoryPalette::OnLButtonDown;
  using CHistoryPalette::OnSizing;

 protected:
  // Both out pointers may be null. The page name set here is the text that row 0 is expected to
  // show.
  CDoManager *FindHistory(CPageView **view, UCString *pageName) override {
    if (view) *view = nullptr;
    if (pageName) *pageName = "Page 1";
    return history;
  }
};

class HistoryPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    // The class stays registered after the first test, so later registrations fail and the window
    // is made from the class already there.
    wc.lpszClassName = "QvHistoryTestFrame";
    RegisterClassExA(&wc);
    frame = CreateWindowExA(0, "QvHistoryTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                            nullptr, nullptr, nullptr);
    // Set before Create, so a lookup made during creation already finds the history.
    palette.history = &history;
    const RECT r{100, 100, 310, 300};
    palette.Create(frame, &r);
  }
  void TearDown() override {
    // The palette goes first because the frame is its parent window.
    palette.Close();
    DestroyWindow(frame);
  }
  void Fill(int count) {
    // Items are named "1" to count, so a log entry such as "u3" means that item 3 was undone.
    for (int i = 1; i <= count; ++i) history.AddItem(new LogItem(&log, std::to_string(i).c_str()));
    palette.Update(1, nullptr);
  }
  // The list image's pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) {
    UCBitmap &image = const_cast<UCBitmap &>(palette.GetListImage());
    // Outside the image the top byte is set, which no real pixel has, so the result equals none of
    // the colours compared below, black included.
    if (!image.IsValid() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return 0xFF000000u;
    image.Lock();
    // A bottom-up image stores its last row first: with a height of 200, y 0 is stored row 199.
    const int row = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
    const BYTE *p = image.GetBaseAddress() + row * image.GetRowBytes() + x * 4;
    // A pixel takes four bytes in the order blue, green, red, unused.
    const uint32_t colour = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    image.Unlock();
    return colour;
  }
  // Pixels of the colour inside the cell of a row.
  int Count(int row, uint32_t colour) {
    const int top = CHistoryPalette::kRowHeight * row - palette.GetScrollOffset();
    int n = 0;
    // The cell's first pixel row and the columns at both edges are left out of the count.
    for (int y = top + 1; y < top + CHistoryPalette::kRowHeight; ++y)
      for (int x = 2; x < palette.GetListImage().GetWidth() - 3; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  uint32_t CellBackground(int row) { return Pixel(4, CHistoryPalette::kRowHeight * row - palette.GetScrollOffset() + 2); }
  POINT RowPoint(int row) {
    // Clicks use client coordinates, so the bar's height is added here, while Pixel works in image
    // coordinates that start below the bar.
    return POINT{30, CHistoryPalette::kBarHeight + CHistoryPalette::kRowHeight * row + 9 - palette.GetScrollOffset()};
  }

  HWND frame = nullptr;
  // Declared before the history and the palette, so it is destroyed after them and the address
  // given to the items stays valid.
  std::vector<std::string> log;
  CDoManager history{nullptr};
  TestHistoryPalette palette;
};

constexpr uint32_t kSelected = 0xC0D8F0, kWhite = 0xFFFFFF, kGrey = 0x7D7D7D, kBlack = 0;

TEST_F(HistoryPalette, AnEmptyHistoryShowsTheInitialStateHighlighted) {
  palette.Update(1, nullptr);
  EXPECT_EQ(palette.GetEntryCount(), 1);
  EXPECT_EQ(palette.GetCurrentEntry(), 0);
  EXPECT_EQ(CellBackground(0), kSelected);
  EXPECT_NE(CellBackground(1), kWhite) << "no row below the last";
  EXPECT_GT(Count(0, kBlack), 0) << "the page's name";
}

TEST_F(HistoryPalette, UndoneEntriesAreGreyAndTheCurrentOneIsHighlighted) {
  Fill(5);
  history.Undo(nullptr, 0);
  history.Undo(nullptr, 0);
  palette.Update(1, nullptr);
  ASSERT_EQ(palette.GetEntryCount(), 6);
  EXPECT_EQ(palette.GetCurrentEntry(), 3);
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    // Five items less two undone leave position 3: row 3 is highlighted, rows 0 to 3 have black
    // text, and rows 4 and 5 grey.
    EXPECT_EQ(CellBackground(row), row == 3 ? kSelected : kWhite);
    if (row <= 3) {
      EXPECT_GT(Count(row, kBlack), 0);
      EXPECT_EQ(Count(row, kGrey), 0);
    } else {
      EXPECT_GT(Count(row, kGrey), 0);
      EXPECT_EQ(Count(row, kBlack), 0);
    }
  }
}

TEST_F(HistoryPalette, AClickJumpsToItsRowAndTheCurrentRowChangesNothing) {
  Fill(5);
  history.Undo(nullptr, 0);
  history.Undo(nullptr, 0);
  log.clear();
  // The current row takes the click, yet nothing is undone or redone, as the empty log shows.
  EXPECT_EQ(palette.OnLButtonDown(RowPoint(3), 0), 1);
  EXPECT_EQ(history.GetPosition(), 3);
  EXPECT_TRUE(log.empty());
  palette.OnLButtonDown(RowPoint(2), 0);
  EXPECT_EQ(history.GetPosition(), 2);
  // Going from position 3 to 2 undoes item 3 and nothing else.
  EXPECT_EQ(log, (std::vector<std::string>{"u3"}));
  palette.OnLButtonDown(RowPoint(5), 0);
  EXPECT_EQ(history.GetPosition(), 5);
  const RECT list = palette.GetListRect();
  // Makes sure there is blank space below the six rows; otherwise the next click would land on a
  // row.
  ASSERT_GT(list.bottom - 3 - list.top, 6 * CHistoryPalette::kRowHeight);
  EXPECT_EQ(palette.OnLButtonDown(POINT{30, list.bottom - 3}, 0), 1) << "below the last row: taken, nothing selected";
  EXPECT_EQ(history.GetPosition(), 5);
  EXPECT_EQ(palette.OnLButtonDown(POINT{30, 5}, 0), 0) << "the button bar is not the list";
}

TEST_F(HistoryPalette, RowStepsSnapToRowsAndTheCurrentEntryIsScrolledIntoView) {
  Fill(30);
  const RECT list = palette.GetListRect();
  // The newest entry is in view at the bottom.
  EXPECT_EQ(palette.GetScrollOffset(), 31 * CHistoryPalette::kRowHeight - (list.bottom - list.top));
  struct Case {
    int from;
    uint32_t step;
    int to;
  };
  // A step goes to the nearest row edge in its direction: 5 goes down to 19 and 24 goes up to 19,
  // but 19, already on an edge, goes up a whole row to 0.
  for (const Case c : {Case{5, CHistoryPalette::kScrollRowDown, 19}, Case{24, CHistoryPalette::kScrollRowUp, 19},
                       Case{19, CHistoryPalette::kScrollRowUp, 0}}) {
    SCOPED_TRACE(c.from);
    // Without a step flag, the first argument is the offset itself.
    palette.Scroll(c.from, 0);
    ASSERT_EQ(palette.GetScrollOffset(), c.from);
    EXPECT_EQ(palette.Scroll(0, c.step | CHistoryPalette::kScrollRedraw), 1);
    EXPECT_EQ(palette.GetScrollOffset(), c.to);
  }
  EXPECT_EQ(palette.Scroll(0, CHistoryPalette::kScrollRowUp), 0) << "at the top already";
  // Starts from the bottom so that row 2 lies above the visible part when the history jumps there.
  palette.Scroll(0, CHistoryPalette::kScrollToEnd);
  history.JumpTo(nullptr, 2, 0);
  palette.Update(1, nullptr);
  EXPECT_EQ(palette.GetScrollOffset(), 2 * CHistoryPalette::kRowHeight) << "scrolled up to the current row";
}

TEST_F(HistoryPalette, SizingBelowTheSmallestClientIsRefused) {
  SIZE small{50, 60}, large{300, 200};
  // The size is corrected in place: 50 by 60 grows to the minimum of 76 by 100, while 300 by 200
  // passes unchanged.
  palette.OnSizing(small, WMSZ_BOTTOMRIGHT);
  EXPECT_EQ(small.cx, 76);
  EXPECT_EQ(small.cy, 100);
  palette.OnSizing(large, WMSZ_BOTTOMRIGHT);
  EXPECT_EQ(large.cx, 300);
  EXPECT_EQ(large.cy, 200);
}

}  // namespace
