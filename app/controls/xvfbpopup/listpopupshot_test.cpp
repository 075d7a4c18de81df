// The layer, tool and brush pattern list popups on a virtual X server, drawn with the fixture face: each
// is opened centred under a point of its owner and compared with its golden picture; a click injected on
// an item of the layer popup closes it with that item chosen, and the owner hears of the window going; a
// mode clicked in the brush pattern popup's box is taken; a face and a size are clicked in the font
// controls. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/testsupport/patternfolders.h"
#include "app/dialogs/fontcombos.h"
#include "app/dialogs/fontlistbutton.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/patternlistpopup.h"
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

// The brush pattern popup over a fixture set on disk: its top row with the set's name, the mode box and
// the pattern in use; a mode clicked in the box's dropped list selects the first pattern. Without a set
// the polygon button takes the box's place and the set's button is disabled.
TEST(ListPopupsOnScreen, TheBrushPatternPopupsTopRowAndAModeClickedInItsBox) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  QvPatternFolders dir;
  dir.Folder("user/inks");
  dir.Tip("user/inks/dot.brp", "Dot", 12);
  dir.Tip("user/inks/blot.brp", "Blot", 40);
  CPatternFilePathArray folders;
  folders.AddPath(dir.Path("user"));
  QvButtonParent owner;
  ASSERT_TRUE(owner.Open(40, 40, 300, 60));
  pump();

  CWBrushPatternListPopup patterns(folders);
  PATTERNSETFILEINFO inks;
  inks.name = "inks";
  inks.path = dir.Path("user/inks");
  patterns.GetList().SetPatternSet(&inks);
  patterns.GetList().SetViewMode(33, 0);
  PATTERNFILEINFO current;
  current.kind = 3;
  current.name = "Blot";
  current.path = dir.Path("user/inks/blot.brp");
  patterns.SetCurrentPattern(current);
  ASSERT_EQ(patterns.Popup(owner, 0, 300, 110, 2, 0), 1);
  patterns.GetList().SetSelected(-1);
  ::InvalidateRect(patterns.GetList(), nullptr, TRUE);
  const QImage setShot = shotOf(patterns);
  EXPECT_TRUE(setShot.save("brush_pattern_popup.png"));
  qvExpectGoldenImage(setShot, "brush_pattern_popup.png");

  HWND box = ::GetDlgItem(patterns, CWBrushPatternListPopup::kModeBox);
  ASSERT_TRUE(::IsWindowVisible(box));
  RECT closed;
  ::GetWindowRect(box, &closed);
  click(POINT{(closed.left + closed.right) / 2, (closed.top + closed.bottom) / 2});
  ASSERT_TRUE(::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) << "the click dropped no list";
  const int row = static_cast<int>(::SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
  // The third entry, below the closed box and the list's border.
  click(POINT{closed.left + 10, closed.bottom + 1 + row * 2 + row / 2});
  EXPECT_FALSE(::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(patterns.GetPatternMode(), 2);
  EXPECT_EQ(patterns.GetList().GetSelected(), 0) << "no first pattern selected";
  EXPECT_TRUE(::IsWindow(patterns)) << "the box's list closed the popup";
  const QImage modeShot = shotOf(patterns);
  EXPECT_TRUE(modeShot.save("brush_pattern_mode.png"));
  qvExpectGoldenImage(modeShot, "brush_pattern_mode.png");
  ::DestroyWindow(patterns);

  CWBrushPatternListPopup bare(folders);
  ASSERT_EQ(bare.Popup(owner, 0, 300, 110, 2, 0), 1);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(bare, CWBrushPatternListPopup::kModeBox)));
  const QImage bareShot = shotOf(bare);
  EXPECT_TRUE(bareShot.save("brush_pattern_noset.png"));
  qvExpectGoldenImage(bareShot, "brush_pattern_noset.png");
  ::DestroyWindow(bare);
  owner.Destroy();
}

// The font controls: the font popup of three faces (each the fixture face under its own name) opened in
// its first-use modes, a click on the second face closing it with that face; then a size box whose list
// is dropped by a click on its 16 and whose 14 is clicked shows "14.00 pt".
TEST(ListPopupsOnScreen, TheFontPopupAndTheSizeBoxTakeClickedChoices) {
  QvTestXServer x;
  if (!x.Start("800x500x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  QvPatternFolders::LoadTexts();  // the count text of the status bar
  const std::string fixture = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                              "/platform/win/testdata/DejaVuSansMono.ttf";
  const char *installed = winDriverAddFont(fixture.c_str());
  std::vector<CFontListCtrl::FONTINFO> faces;
  for (const char *face : {"Fixture Ink", "Fixture Pen", "Fixture Tone"}) {
    winDriverSubstituteFace(face, installed);
    faces.push_back({face, UCWideString(u"Aa Bb")});
  }
  QvButtonParent owner;
  ASSERT_TRUE(owner.Open(40, 40, 300, 60));
  pump();

  CWFontListPopup fonts;
  fonts.GetList().SetViewMode(2, 0);
  fonts.GetList().SetSortMode(1, 0);
  fonts.GetList().SetFonts(faces);
  fonts.GetList().SelectFont("Fixture Ink");
  ASSERT_EQ(fonts.Popup(owner, 0, 190, 110, 2, 0), 1);
  const QImage fontShot = shotOf(fonts);
  EXPECT_TRUE(fontShot.save("font_popup.png"));
  qvExpectGoldenImage(fontShot, "font_popup.png");
  CWThumbnailListCtrl<CFontListCtrl> &list = fonts.GetList();
  CThumbnailListCtrl::LAYOUTINFO layout;
  list.GetLayout(layout, nullptr, nullptr);
  POINT at{layout.contentRect.left + 10, layout.contentRect.top + layout.cellHeight + layout.cellHeight / 2};
  ::ClientToScreen(list, &at);
  click(at);
  EXPECT_FALSE(::IsWindow(fonts)) << "the click left the popup open";
  CFontListCtrl::FONTINFO chosen;
  ASSERT_TRUE(list.GetSelectedFont(chosen));
  EXPECT_STREQ(chosen.name, "Fixture Pen");

  HWND box = ::CreateWindowExA(0, "ComboBoxEx32", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 120, 200, owner,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(41)), nullptr, nullptr);
  ASSERT_TRUE(box);
  CWFontSizeComboBox size;
  size = box;
  size.SetUnit(CWFontSizeComboBox::kPoints, 0, 0);
  size.SetFontSize(CWFontSizeComboBox::kPoints, 16);
  RECT closed;
  ::GetWindowRect(box, &closed);
  // The drop button at the box's right end.
  click(POINT{closed.right - 6, (closed.top + closed.bottom) / 2});
  ASSERT_TRUE(::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) << "the click dropped no list";
  const int row = static_cast<int>(::SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
  // The list opens on 16, scrolled down just so far that it shows as the last of eight rows; 14 lies two
  // rows above it.
  click(POINT{closed.left + 10, closed.bottom + 1 + row * 5 + row / 2});
  EXPECT_FALSE(::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
  char shown[32] = {};
  ::GetWindowTextA(size.GetEditCtrl(), shown, sizeof shown);
  EXPECT_STREQ(shown, "14.00 pt");
  pump();
  const QImage sizeShot = shotOf(owner);
  EXPECT_TRUE(sizeShot.save("size_box.png"));
  qvExpectGoldenImage(sizeShot, "size_box.png");
  size.Detach();
  ::DestroyWindow(box);
  owner.Destroy();
}

}  // namespace listpopupshot_test
