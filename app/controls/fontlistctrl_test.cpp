#include "app/controls/fontlistctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/menu.h"
#include "app/controls/testsupport/buttonparent.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"

namespace {

using FontListWindow = CWThumbnailListCtrl<CFontListCtrl>;

std::vector<CFontListCtrl::FONTINFO> Fonts(std::initializer_list<const char *> names) {
  std::vector<CFontListCtrl::FONTINFO> out;
  for (const char *n : names) out.push_back(CFontListCtrl::FONTINFO{n, UCWideString(u"Aa")});
  return out;
}

TEST(FontList, RowsAreSizedByView) {
  struct Case {
    int mode, width, height;
  } cases[] = {{1, 160, 16}, {2, 300, 38}, {3, 300, 38}};
  for (const Case &c : cases) {
    FontListWindow list;
    list.SetFonts(Fonts({"A", "B"}));
    list.m_viewMode = c.mode;
    CThumbnailListCtrl::LAYOUTINFO layout;
    const RECT area{0, 0, 320, 200};
    list.GetLayout(layout, &area, &area);
    EXPECT_EQ(layout.cellWidth, c.width) << c.mode;
    EXPECT_EQ(layout.cellHeight, c.height) << c.mode;
    EXPECT_EQ(layout.frameCell + layout.frameImage, 0);
  }
}

TEST(FontList, TheLeadEntryComesFirstAndHasNoHelp) {
  FontListWindow list;
  list.SetFonts(Fonts({"Alpha", "Beta", "Gamma"}));
  UCString help = "x";
  EXPECT_TRUE(list.GetItemHelp(help, 1));
  EXPECT_EQ(std::string(help), "x  Beta");
  list.SelectFont("Gamma");
  EXPECT_EQ(list.GetSelected(), 2);
  list.m_hasLead = 1;
  list.m_lead.name = "Lead";
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(std::string(list.GetItem(0)->name), "Lead");
  EXPECT_EQ(std::string(list.GetItem(1)->name), "Alpha");
  help.Empty();
  EXPECT_FALSE(list.GetItemHelp(help, 0));
  EXPECT_FALSE(list.GetItemHelp(help, -1));
  list.SelectFont("Gamma");
  EXPECT_EQ(list.GetSelected(), 3);
  EXPECT_TRUE(list.m_lead.name.IsEmpty());
  CFontListCtrl::FONTINFO record;
  ASSERT_TRUE(list.GetSelectedFont(record));
  EXPECT_EQ(std::string(record.name), "Gamma");
  // An unknown name keeps the selection; a selection outside the rows reads nothing.
  list.SelectFont("Delta");
  EXPECT_EQ(list.GetSelected(), 3);
  list.SetSelected(9);
  record.name = "kept";
  EXPECT_FALSE(list.GetSelectedFont(record));
  EXPECT_EQ(std::string(record.name), "kept");
}

TEST(FontList, TheMenuChecksOnlyTheCurrentView) {
  for (int mode : {1, 2, 3}) {
    FontListWindow list;
    list.m_viewMode = mode;
    CMenu menu;
    ASSERT_TRUE(list.MakeContextMenu(menu));
    int checked = 0;
    for (int id : {45120, 45121, 45122})
      if (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) checked += id;
    EXPECT_EQ(checked, 45119 + mode) << mode;
  }
  FontListWindow list;
  EXPECT_EQ(list.OnCommand(45122), 1);
  EXPECT_EQ(list.GetViewMode(), 3);
  EXPECT_EQ(list.OnCommand(45123), 0);
}

TEST(FontList, ALongNameStaysInsideItsRow) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 200));
  FontListWindow list;
  list.SetFonts(Fonts({"A very long font name that cannot fit in one row of the list"}));
  ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 240, 100));
  UCBitmap image;
  image.Create(list, 240, 100, 32, 1);
  UCGdi *gdi = image.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  int inside = 0, outside = 0;
  for (int y = 1; y < 15; ++y)
    for (int x = 0; x < 240; ++x)
      if ((GetPixel(*gdi, x, y) & 0xFFFFFF) == 0) ++(x < 160 ? inside : outside);
  image.ReleaseGDI(gdi);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace
