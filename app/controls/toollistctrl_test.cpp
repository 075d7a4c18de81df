/*
 * Exercises the tool list through its windowed form, on a fixture of four named sets: order and
 * selection, the context menu, and the cached cell pictures. The picture tests open a parent,
 * create the list inside it, draw it into an off-screen bitmap and then count pixels in the
 * pictures the items hold. The counting reads the cache and not the screen bitmap, so a draw has
 * to come first. Pixel counts are tested against zero or against another cell, never against an
 * exact number.
 */
#include "app/controls/toollistctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls/menu.h"
#include "app/controls/testsupport/buttonparent.h"
#include "app/tools/pentool.h"
#include "app/tools/shapetool.h"
#include "app/tools/toolparam.h"
#include "common/bitmap/ucbitmap.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

namespace {

using ToolListWindow = CWThumbnailListCtrl<CToolListCtrl>;

class ToolList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lower-case name tells the two ways of sorting apart: ignoring case, "hard" comes second,
    // while by character codes it would come last, after "Soft".
    const char *names[] = {"Soft", "hard", "Airbrush", "Ink"};
    for (int i = 0; i < 4; ++i) {
      params[i].m_name = names[i];
      params[i].m_tool = &tool;
      // The group points into the fixture's own array, so a test can identify a set by its address
      // in params.
      group.m_params.push_back(&params[i]);
    }
    // Index 1 is "hard", which the list is expected to select when it takes the group.
    group.m_current = 1;
  }
  // Fixed dates, so that the sets' missing files do not decide the order.
  void Date(ToolListWindow &list) {
    // The date is looked up by the set's place in params and not by its row, so each set gets the
    // same date whatever order the list has. "Soft" gets 3000, "hard" 1000, "Airbrush" 4000 and
    // "Ink" 2000. This holds only for lists whose sets all come from params.
    const LONG dates[] = {3000, 1000, 4000, 2000};
    for (int i = 0; i < list.GetCount(); ++i)
      const_cast<UCTime &>(list.GetItem(i).created) = dates[list.GetItem(i).param - params];
  }
  static std::vector<std::string> Names(ToolListWindow &list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(std::string(list.GetItem(i).param->m_name));
    return out;
  }
  // Black pixels of an item's cached picture.
  static int Dark(ToolListWindow &list, int index, HWND window) {
    UCBitmap *image = list.GetItem(index).image.get();
    // -1 tells an item without a picture from one whose picture has no black, which gives 0.
    if (!image) return -1;
    UCGdi *gdi = image->GetGDI(window);
    int n = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x)
        if ((GetPixel(*gdi, x, y) & 0xFFFFFF) == 0) ++n;
    image->ReleaseGDI(gdi);
    return n;
  }
  static int Count(ToolListWindow &list, int index, HWND window, COLORREF colour) {
    // Unlike Dark, this needs the item's picture to exist already.
    UCBitmap *image = list.GetItem(index).image.get();
    UCGdi *gdi = image->GetGDI(window);
    int n = 0;
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x)
        if ((GetPixel(*gdi, x, y) & 0xFFFFFF) == colour) ++n;
    image->ReleaseGDI(gdi);
    return n;
  }
  CToolStandIn tool{0x50454E20, CResourceID(9903, 1)};
  CToolParam params[4];
  CToolParamGroup group;
};

TEST_F(ToolList, SortingKeepsTheSelectedSetAndTwiceIsOnce) {
  ToolListWindow list;
  list.SetTools(group);
  EXPECT_EQ(list.GetSelected(), 1);
  Date(list);
  // Reversed dates put the newest first: 4000, 3000, 2000, 1000. The selected "hard" thereby moves
  // to the last row, so the selection is compared by set and not by index.
  list.SetSortMode(LIST_SORT_DATE | LIST_SORT_REVERSED, 0);
  const std::vector<std::string> once = Names(list);
  EXPECT_EQ(once, (std::vector<std::string>{"Airbrush", "Soft", "Ink", "hard"}));
  EXPECT_EQ(list.GetItem(list.GetSelected()).param, &params[1]);
  // Sorting what is already sorted must not turn the reversed order round again.
  list.Sort();
  EXPECT_EQ(Names(list), once);
  list.SetSortMode(LIST_SORT_NAME, 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Airbrush", "hard", "Ink", "Soft"}));
  EXPECT_EQ(list.GetItem(list.GetSelected()).param, &params[1]);
  UCString help;
  ASSERT_TRUE(list.GetItemHelp(help, 0));
  EXPECT_NE(std::string(help).find("  Airbrush"), std::string::npos);
}

TEST_F(ToolList, TheMenuOffersWhatTheOptionsAllow) {
  struct Case {
    int options;
    bool stroke, kinds;
    int items;
  } cases[] = {{0, false, false, 7}, {1, false, true, 10}, {2, true, false, 8}, {3, true, true, 11}};
  // Without options the menu has 7 entries. Option 1 adds three, among them commands 45105 and
  // 45106, and option 2 adds one, command 45107, so both give 7 + 3 + 1 = 11.
  for (const Case &c : cases) {
    ToolListWindow list;
    list.m_options = c.options;
    CMenu menu;
    ASSERT_TRUE(list.MakeContextMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), c.items) << c.options;
    // GetMenuState returns all bits set for a command the menu does not hold, which makes it a
    // test for presence.
    EXPECT_EQ(GetMenuState(menu, 45107, MF_BYCOMMAND) != 0xFFFFFFFFu, c.stroke) << c.options;
    EXPECT_EQ(GetMenuState(menu, 45105, MF_BYCOMMAND) != 0xFFFFFFFFu, c.kinds) << c.options;
    EXPECT_EQ(GetMenuState(menu, 45106, MF_BYCOMMAND) != 0xFFFFFFFFu, c.kinds) << c.options;
    // No separator is left at the end.
    EXPECT_FALSE(GetMenuState(menu, static_cast<UINT>(c.items - 1), MF_BYPOSITION) & MF_SEPARATOR) << c.options;
  }
  ToolListWindow list;
  // This list has no window and no options set, yet it takes both commands: the options bear on
  // what the menu offers, not on what OnCommand accepts here.
  EXPECT_EQ(list.OnCommand(45107), 1);
  EXPECT_EQ(list.GetViewMode(), TOOLLIST_STROKE_VIEW);
  CThumbnailListCtrl::LAYOUTINFO layout;
  const RECT area{0, 0, 300, 300};
  list.GetLayout(layout, &area, &area);
  EXPECT_EQ(layout.cellWidth, 260);
  EXPECT_EQ(layout.cellHeight, 52);
  EXPECT_EQ(list.OnCommand(45106), 1);
  EXPECT_EQ(list.GetDisplayKind(), TOOLLIST_PREVIEWS);
}

// A pen set is pictured by its stamp among the previews and by its stroke in the stroke view; a set of
// no brush or shape has neither.
TEST_F(ToolList, PenSetsShowTheirStampAndStroke) {
  // The virtual memory outlives a single test, so it is created only if nothing before has done
  // so.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 300));
  CPenToolParam pen;
  pen.m_name = "Pen";
  pen.m_general.m_size = UCLength(1.0, 2);
  CToolParamGroup sets;
  sets.m_params = {&pen, &params[0]};
  // Without a tool this set has no icon to show either, which makes its cell the bare one to
  // compare with.
  params[0].m_tool = nullptr;
  struct Case {
    int view, kind;
  } cases[] = {{0x40, TOOLLIST_PREVIEWS}, {TOOLLIST_STROKE_VIEW, TOOLLIST_ICONS}};
  for (const Case &c : cases) {
    ToolListWindow list;
    list.SetTools(sets);
    list.m_viewMode = c.view;
    list.SetDisplayKind(c.kind, 0);
    ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 260, 260));
    UCBitmap screen;
    screen.Create(list, 260, 260, 32, 1);
    UCGdi *gdi = screen.GetGDI(list);
    ASSERT_NE(gdi, nullptr);
    list.Draw(gdi, nullptr);
    screen.ReleaseGDI(gdi);
    // The list may put the two sets in either order, so the pen's row is looked up and the other
    // is 1 minus it.
    const int penIndex = list.GetItem(0).param == &pen ? 0 : 1;
    const int plain = Dark(list, 1 - penIndex, list), drawn = Dark(list, penIndex, list);
    // The margin of 20 pixels keeps a slight difference between the cells from passing for a drawn
    // stamp or stroke.
    EXPECT_GT(drawn, plain + 20) << c.view;
  }
}

TEST_F(ToolList, PicturesAreMadeOncePerViewAndKind) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 300));
  ToolListWindow list;
  list.SetTools(group);
  list.m_viewMode = 0x20;
  params[2].m_iconColor = RGB(0, 200, 100);
  ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 260, 260));
  UCBitmap screen;
  screen.Create(list, 260, 260, 32, 1);
  UCGdi *gdi = screen.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  // One picture for each of the four sets; the second draw must find them all cached and add none.
  EXPECT_EQ(list.GetPicturesMade(), 4);
  list.Draw(gdi, nullptr);
  EXPECT_EQ(list.GetPicturesMade(), 4);
  list.SetDisplayKind(TOOLLIST_PREVIEWS, 0);
  list.Draw(gdi, nullptr);
  EXPECT_EQ(list.GetPicturesMade(), 8);
  // Going back to the icons makes four pictures once more, 12 in all: an item keeps one picture,
  // for the latest view and kind, and not one for each kind.
  list.SetDisplayKind(TOOLLIST_ICONS, 0);
  list.Draw(gdi, nullptr);
  EXPECT_EQ(list.GetPicturesMade(), 12);
  // The icon lies on its colour; a set without one has no such square.
  const int index = [&] {
    for (int i = 0; i < 4; ++i)
      if (list.GetItem(i).param == &params[2]) return i;
    return -1;
  }();
  EXPECT_GT(Count(list, index, list, RGB(0, 200, 100)), 0);
  // Any other set will do for comparison; the remainder wraps the last row round to row 0.
  EXPECT_EQ(Count(list, (index + 1) % 4, list, RGB(0, 200, 100)), 0);
  // Names are drawn under the picture, but not in the small list.
  for (CToolParam &p : params) p.m_tool = nullptr;
  // With the tools gone no icon adds black pixels, so the black found in view 0x20 comes from the
  // name, and view 0x40 must show none.
  list.SetViewMode(0x20, 0);
  list.SetDisplayKind(TOOLLIST_PREVIEWS, 0);
  list.Draw(gdi, nullptr);
  EXPECT_GT(Dark(list, 0, list), 0);
  list.SetViewMode(0x40, 0);
  list.Draw(gdi, nullptr);
  EXPECT_EQ(Dark(list, 0, list), 0);
  screen.ReleaseGDI(gdi);
}

// Sets read from files carry no tool of their own; the group's tool gives their icon and its colour.
TEST_F(ToolList, SetsWithoutAToolTakeTheGroupsIcon) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 300));
  CPenTool pen;
  for (CToolParam &p : params) p.m_tool = nullptr;
  params[2].m_iconColor = RGB(0, 200, 100);
  // The round without an owner is the counter-check: the set still has its colour, but with no
  // icon to lie on it the colour must not appear.
  for (CTool *owner : {static_cast<CTool *>(&pen), static_cast<CTool *>(nullptr)}) {
    // The owner has to be in the group before SetTools, which is where the list is handed the
    // group.
    group.m_owner = owner;
    ToolListWindow list;
    list.SetTools(group);
    list.m_viewMode = 0x20;
    ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 260, 260));
    UCBitmap screen;
    screen.Create(list, 260, 260, 32, 1);
    UCGdi *gdi = screen.GetGDI(list);
    ASSERT_NE(gdi, nullptr);
    list.Draw(gdi, nullptr);
    screen.ReleaseGDI(gdi);
    // The search has no bound of its own and relies on params[2] being in the group.
    int index = 0;
    while (list.GetItem(index).param != &params[2]) ++index;
    if (owner)
      EXPECT_GT(Count(list, index, list, RGB(0, 200, 100)), 0);
    else
      EXPECT_EQ(Count(list, index, list, RGB(0, 200, 100)), 0);
  }
}

// A shape set's cell tells its width after its name and shows the picture of what it makes in its corner; a
// set without such a label has neither.
TEST_F(ToolList, AShapeSetShowsItsLabelAndCreateTypePicture) {
  // The resource module serves as instance for the length of this test; the previous handle is
  // kept and put back at the end for the tests that follow.
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 300));
  CShapeRectToolParam shape(nullptr);
  shape.m_name = "Box";
  shape.m_general.m_size = UCLength(25.4, 2, 600);
  CToolParam plain;
  // Both sets bear the same name, so a difference in the name strip can only come from the label
  // after it.
  plain.m_name = "Box";
  CToolParamGroup sets;
  sets.m_params = {&plain, &shape};
  ToolListWindow list;
  list.SetTools(sets);
  list.m_viewMode = 0x20;
  ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 260, 260));
  UCBitmap screen;
  screen.Create(list, 260, 260, 32, 1);
  UCGdi *gdi = screen.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  screen.ReleaseGDI(gdi);
  const int at = list.GetItem(0).param == &shape ? 0 : 1;
  // Counts dark pixels and not just pure black ones, so the greys of smoothed edges are included.
  // The right and bottom bounds are exclusive and cut to the picture's size, which lets a caller
  // pass 400 for "up to the right edge".
  const auto dark = [&](int index, int x0, int y0, int x1, int y1) {
    UCBitmap *image = list.GetItem(index).image.get();
    if (!image) return -1;
    UCGdi *cell = image->GetGDI(list);
    int n = 0;
    for (int y = y0; y < std::min(y1, image->GetHeight()); ++y)
      for (int x = x0; x < std::min(x1, image->GetWidth()); ++x)
        if (const COLORREF c = GetPixel(*cell, x, y); GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100)
          ++n;
    image->ReleaseGDI(cell);
    return n;
  };
  EXPECT_GT(dark(at, 0, 0, 18, 18), 0) << "the stroke picture in the corner";
  EXPECT_EQ(dark(1 - at, 0, 0, 18, 18), 0);
  // The name strip is taken as the lowest 13 rows: in a picture 60 high, rows 47 to 59.
  const int h = list.GetItem(at).image->GetHeight();
  EXPECT_GT(dark(at, 0, h - 13, 400, h), dark(1 - at, 0, h - 13, 400, h)) << "the width after the name";
  ucwSetInstanceHandle(before);
}

}  // namespace
