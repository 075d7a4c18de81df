#include "app/controls/dropdownbox.h"

#include <gtest/gtest.h>

#include "app/controls/testsupport/testhost.h"

namespace dropdownbox_test {

namespace {

// Refuses every query while refuse is set, and counts the queries.
class DropHost : public QvTestHost {
 public:
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override {
    QvTestHost::OnControlNotify(control, sent, code, record);
    if (sent && code == 2) {
      ++queries;
      static_cast<CONTROLNOTIFYRESULT *>(record)->result = refuse;
    }
    return 0;
  }
  int refuse = 0;
  int queries = 0;
};

struct Fixture {
  DropHost host;
  CDropDownBox *box = new CDropDownBox(0);
  explicit Fixture(int strings = 3, RECT rect = RECT{10, 10, 150, 30}) {
    const RECT r{20, 20, 220, 120};
    host.Create(nullptr, &r);
    box->Create(&host, 5, rect);
    host.AddControl(box);
    const char *names[] = {"one", "two", "three"};
    for (int i = 0; i < strings; ++i) box->AddString(names[i]);
  }
  ~Fixture() { winDriverSetMenuChooser(nullptr); }
  // Presses at from, releases at to; answers the posted codes.
  std::vector<int> click(POINT from, POINT to) {
    return qvPressPolled(host, from, {qvMoveTo(host, to.x, to.y), qvRelease(host, to.x, to.y)},
                         [&] { box->OnLButtonDown(from, 0); });
  }
};

const POINT kLeft{20, 20}, kRight{140, 20}, kBox{80, 20};

TEST(DropDownBox, LayoutOfArrowsAndBox) {
  Fixture f;
  EXPECT_EQ(static_cast<RECT>(f.box->GetLeftArrowRect()), (RECT{10, 10, 30, 30}));
  EXPECT_EQ(static_cast<RECT>(f.box->GetBoxRect()), (RECT{30, 10, 130, 30}));
  EXPECT_EQ(static_cast<RECT>(f.box->GetRightArrowRect()), (RECT{130, 10, 150, 30}));
  EXPECT_EQ(f.box->HitTest(kLeft), 0);
  EXPECT_EQ(f.box->HitTest(kRight), 1);
  EXPECT_EQ(f.box->HitTest(kBox), 2);
  EXPECT_EQ(f.box->HitTest(POINT{5, 5}), -1);
  f.box->Enable(0, 0);
  EXPECT_EQ(f.box->HitTest(kBox), -1);
}

TEST(DropDownBox, ArrowsWrapBothWaysAndTheReleaseDecides) {
  struct Case {
    int start;
    POINT from, to;
    int expected;
  };
  const Case cases[] = {
      {0, kLeft, kLeft, 2}, {2, kRight, kRight, 0}, {1, kLeft, kLeft, 0},
      {0, kLeft, kRight, 1},   // pressed on the left, released on the right: forward
      {1, kLeft, POINT{5, 5}, 1},  // released outside every part
  };
  for (const Case &c : cases) {
    Fixture f;
    f.box->SetCurSel(c.start, 0);
    const std::vector<int> codes = f.click(c.from, c.to);
    EXPECT_EQ(f.box->GetCurSel(), c.expected) << c.start << " -> " << c.to.x;
    EXPECT_EQ(codes, c.expected == c.start ? std::vector<int>{} : std::vector<int>{1}) << c.start;
  }
}

TEST(DropDownBox, RefusalKeepsTheIndexAndPostsNothing) {
  Fixture f;
  f.host.refuse = 1;
  EXPECT_TRUE(f.click(kRight, kRight).empty());
  EXPECT_EQ(f.box->GetCurSel(), 0);
  EXPECT_EQ(f.host.queries, 1);
  winDriverSetMenuChooser([](HMENU, POINT, UINT) -> UINT { return 3; });
  EXPECT_TRUE(f.click(kBox, kBox).empty());
  EXPECT_EQ(f.box->GetCurSel(), 0);
}

TEST(DropDownBox, MenuListsTheStringsAndTheCurrentOneSendsNothing) {
  Fixture f;
  f.box->SetCurSel(1, 0);
  int items = 0;
  UINT checkedState = 0;
  POINT where{};
  UINT answer = 2;
  winDriverSetMenuChooser([&](HMENU menu, POINT screen, UINT) -> UINT {
    items = GetMenuItemCount(menu);
    checkedState = GetMenuState(menu, 2, MF_BYCOMMAND);
    where = screen;
    return answer;
  });
  EXPECT_TRUE(f.click(kBox, kBox).empty());
  EXPECT_EQ(f.host.queries, 0);
  EXPECT_EQ(items, 3);
  EXPECT_TRUE(checkedState & MF_CHECKED);
  EXPECT_EQ(where.x, qvScreenPoint(f.host, 30, 10).x);
  EXPECT_EQ(where.y, qvScreenPoint(f.host, 30, 10).y);
  answer = 3;
  EXPECT_EQ(f.click(kBox, kBox), std::vector<int>{1});
  EXPECT_EQ(f.box->GetCurSel(), 2);
  answer = 0;  // dismissed
  EXPECT_TRUE(f.click(kBox, kBox).empty());
  EXPECT_EQ(f.box->GetCurSel(), 2);
}

TEST(DropDownBox, WithoutArrowsTheBoxIsTheWholeControl) {
  Fixture f;
  f.box->SetBoxStyle(DROPDOWN_NO_ARROWS, 1);
  EXPECT_EQ(static_cast<RECT>(f.box->GetBoxRect()), (RECT{10, 10, 150, 30}));
  int opened = 0;
  winDriverSetMenuChooser([&](HMENU, POINT, UINT) -> UINT { return ++opened, 0; });
  for (POINT p : {kLeft, kRight, kBox}) {
    EXPECT_EQ(f.box->HitTest(p), 2);
    f.click(p, p);
  }
  EXPECT_EQ(opened, 3);
}

TEST(DropDownBox, EmptyListStepsToMinusOneAndOffersNoMenu) {
  Fixture f(0);
  int opened = 0;
  winDriverSetMenuChooser([&](HMENU, POINT, UINT) -> UINT { return ++opened, 1; });
  EXPECT_TRUE(f.click(kBox, kBox).empty());
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(f.click(kLeft, kLeft), std::vector<int>{1});
  EXPECT_EQ(f.box->GetCurSel(), -1);
  f.box->AddString("late");  // drawn only once the index names it
  f.box->Update();
  EXPECT_EQ(f.click(kRight, kRight), std::vector<int>{1});
  EXPECT_EQ(f.box->GetCurSel(), 0);
  f.box->ResetContent();
  EXPECT_EQ(f.box->GetCount(), 0);
  EXPECT_EQ(f.box->GetCurSel(), 0);
}

// The count of pixels in the text colour of one column range of the box, on the host's surface.
int inked(HWND host, int left, int right, int bottom = 28) {
  HDC dc = GetDC(host);
  int n = 0;
  for (int x = left; x < right; ++x)
    for (int y = 12; y < bottom; ++y) n += GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT);
  ReleaseDC(host, dc);
  return n;
}

TEST(DropDownBox, LongStringEndsInAnEllipsisInsideTheBox) {
  Fixture f(0, RECT{10, 10, 110, 30});
  f.box->AddString("a string that is far too wide for the box to show");
  f.box->Update();
  // The text stays left of the box's right edge - 6, its last columns being the ellipsis' dots.
  EXPECT_GT(inked(f.host, 31, 84), 0);
  EXPECT_EQ(inked(f.host, 84, 89, 22), 0);  // above the drop arrow
  EXPECT_GT(inked(f.host, 74, 84), 0);
}

}  // namespace

}  // namespace dropdownbox_test
