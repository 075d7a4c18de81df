// The font, layer and tool lists, a list that takes drags and a value edit in one window on a virtual X
// server: the injector scrolls, selects and drags, and each state is captured from the screen.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>
#include <vector>

#include "app/controls/fontlistctrl.h"
#include "app/controls/layerlistctrl.h"
#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/toollistctrl.h"
#include "app/controls/valueedit.h"
#include "app/tools/toolparam.h"
#include "platform/win/testsupport/xserver.h"

namespace {

class DropList : public CBehaviorListCtrl {
 public:
  static constexpr const char *kClassName = "QvTestShotDropList";
  int GetCount() override { return 8; }
  bool GetItemText(UCString &text, int index) override {
    text = index % 2 ? "odd item" : "even item";
    return true;
  }
  void DrawItemImage(UCGdi *, const RECT &, int) override {}
  int DropItems(int, int index, void *, void *) override {
    drops.push_back(index);
    return 1;
  }
  std::vector<int> drops;
};

void pump() {
  for (int i = 0; i < 5; ++i) {
    QvButtonParent::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

QImage grab() {
  pump();
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

TEST(ListsOnScreen, ScrollSelectAndDrag) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(20, 20, 760, 440));

  CWThumbnailListCtrl<CFontListCtrl> fonts;
  std::vector<CFontListCtrl::FONTINFO> faces;
  for (int i = 0; i < 40; ++i) faces.push_back({("Face " + std::to_string(i)).c_str(), UCWideString(u"Aa")});
  fonts.SetFonts(faces);
  ASSERT_TRUE(fonts.Create(parent, WS_CHILD | WS_VISIBLE, 0, 1, "", 10, 10, 180, 200));

  CWThumbnailListCtrl<CLayerListCtrl> layers;
  std::vector<CLayerListCtrl::LAYERFILEINFO> records;
  for (const char *n : {"Sky", "Ground", "Trees", "Figures", "Text"}) records.push_back({n, {}, {}, nullptr});
  layers.SetItems(records);
  ASSERT_TRUE(layers.Create(parent, WS_CHILD | WS_VISIBLE, 0, 2, "", 200, 10, 170, 200));

  CToolStandIn tool(0x50454E20, CResourceID(9903, 1));
  CToolParam params[6];
  CToolParamGroup group;
  for (int i = 0; i < 6; ++i) {
    params[i].m_name = ("Pen " + std::to_string(i)).c_str();
    params[i].m_tool = &tool;
    params[i].m_iconColor = i % 2 ? RGB(250, 200, 60) : 0;
    group.m_params.push_back(&params[i]);
  }
  CWThumbnailListCtrl<CToolListCtrl> tools;
  tools.m_viewMode = TLV_LARGE;
  tools.SetTools(group);
  ASSERT_TRUE(tools.Create(parent, WS_CHILD | WS_VISIBLE, 0, 3, "", 380, 10, 180, 200));

  CWThumbnailListCtrl<DropList> drops;
  drops.m_behavior = CBehaviorListCtrl::kDragOut | CBehaviorListCtrl::kAcceptDrops | CBehaviorListCtrl::kInsertDrops;
  ASSERT_TRUE(drops.Create(parent, WS_CHILD | WS_VISIBLE, 0, 4, "", 570, 10, 170, 200));

  CValueEdit edit;
  edit.Attach(CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 230, 80, 22, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(20)), nullptr, nullptr));
  edit.InitInt(parent, 21, 100, 0, 50, 0, VALUE_UNIT_PERCENT);
  edit.SetInt(50);
  // The parent clips no children: all of them are drawn again after it.
  RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  QImage shot = grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save("lists_screenshot.png"));

  // The wheel over the font list, once it has the focus, scrolls one row.
  const POINT overFonts = parent.Screen(fonts, 50, 50);
  winInjectMouseMove(overFonts);
  winInjectMouseButton(VK_LBUTTON, true, overFonts);
  winInjectMouseButton(VK_LBUTTON, false, overFonts);
  pump();
  EXPECT_EQ(fonts.GetSelected(), 3);
  winInjectMouseWheel(-120, overFonts, false);
  pump();
  EXPECT_EQ(fonts.GetScrollPos(), 16);

  // A click selects a layer.
  const POINT layer = parent.Screen(layers, 20, 23 * 2 + 10);
  winInjectMouseMove(layer);
  winInjectMouseButton(VK_LBUTTON, true, layer);
  winInjectMouseButton(VK_LBUTTON, false, layer);
  pump();
  EXPECT_EQ(layers.GetSelected(), 2);

  // An item dragged down the list lands between two others.
  const POINT from = parent.Screen(drops, 20, 10), to = parent.Screen(drops, 20, 23 * 5 + 5);
  winInjectMouseMove(from);
  winInjectMouseButton(VK_LBUTTON, true, from);
  pump();
  for (int y = from.y; y <= to.y; y += 10) winInjectMouseMove(POINT{from.x, y});
  winInjectMouseMove(to);
  pump();
  EXPECT_EQ(drops.GetDropInfo().index, 5);
  shot = grab();
  EXPECT_TRUE(shot.save("lists_drag_screenshot.png"));
  winInjectMouseButton(VK_LBUTTON, false, to);
  pump();
  EXPECT_EQ(drops.drops, (std::vector<int>{5}));
  shot = grab();
  EXPECT_TRUE(shot.save("lists_done_screenshot.png"));
  DestroyWindow(parent);
}

}  // namespace
