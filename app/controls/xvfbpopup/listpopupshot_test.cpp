// The layer and tool list popups on a virtual X server, drawn with the fixture face: each is opened
// centred under a point of its owner and compared with its golden picture; a click injected on an item
// of the layer popup closes it with that item chosen, and the owner hears of the window going. Runs in
// its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "app/controls/testsupport/buttonparent.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/testsupport/screenstroke.h"
#include "app/palettes/tooloptionpalette.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/testsupport/xserver.h"

namespace listpopupshot_test {

using palettetest::click;
using palettetest::pump;

// The window as the screen shows it once two grabs in a row agree.
QImage shotOf(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  QImage last;
  for (int i = 0; i < 100; ++i) {
    pump(2);
    QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(r.left, r.top, r.right - r.left,
                                                                                  r.bottom - r.top);
    if (!last.isNull() && now == last) return now;
    last = now;
  }
  return last;
}

TEST(ListPopupsOnScreen, TheLayerAndToolPopupsOpenUnderTheirPointAndAClickChooses) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  QvButtonParent owner;
  ASSERT_TRUE(owner.Open(40, 40, 300, 60));
  pump();

  CWLayerListPopup layers;
  std::vector<CLayerListCtrl::LAYERFILEINFO> entries(3);
  entries[0].name = "Ink";
  entries[1].name = "Tone";
  entries[2].name = "Sketch";
  layers.SetEntries(entries);
  layers.SetModes(1, 1);
  ASSERT_EQ(layers.Popup(owner, 0, 190, 110, 2, 0), 1);
  RECT place;
  ::GetWindowRect(layers, &place);
  EXPECT_EQ(place.left, 190 - 80);
  EXPECT_EQ(place.top, 110);
  const QImage layerShot = shotOf(layers);
  EXPECT_TRUE(layerShot.save("layer_popup.png"));
  qvExpectGoldenImage(layerShot, "layer_popup.png");

  // The second row of the list in its text view.
  CWThumbnailListCtrl<CLayerListCtrl> &list = layers.GetList();
  CThumbnailListCtrl::LAYOUTINFO layout;
  list.GetLayout(layout, nullptr, nullptr);
  POINT at{layout.contentRect.left + 10, layout.contentRect.top + layout.cellHeight + layout.cellHeight / 2};
  ::ClientToScreen(list, &at);
  owner.commands.clear();
  click(at);
  EXPECT_FALSE(::IsWindow(layers)) << "the click left the popup open";
  CLayerListCtrl::LAYERFILEINFO chosen;
  ASSERT_TRUE(layers.GetChosen(chosen));
  std::vector<int> codes;
  for (const QvCommand &c : owner.commands) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<int>{LISTPOPUP_DESTROYED}));
  // The list sorts by name: Ink, Sketch, Tone.
  EXPECT_STREQ(chosen.name, "Sketch");

  CWToolListPopup tools(3);
  ASSERT_EQ(tools.Popup(owner, 0, 190, 110, 2, 0), 1);
  const QImage toolShot = shotOf(tools);
  EXPECT_TRUE(toolShot.save("tool_popup.png"));
  qvExpectGoldenImage(toolShot, "tool_popup.png");
  ::DestroyWindow(tools);
  owner.Destroy();
}

}  // namespace listpopupshot_test
