// New tone layers made from outside on a virtual X server, by both routes the program offers: with
// everything selected, "New Tone Layer" chosen from the new-layer menu of the layer palette's raster
// section, and then the selection launcher's new-tone button; each time a density and a line count typed
// into the simple tone dialog, OK. The page saved and read back holds two tone layers with those values,
// named after them. And a tone over a picture's rectangle, saved and exported as a TIFF image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/tonejourney.h"

namespace tonelayer_test {

class ToneLayerJourney : public QvToneJourney {
 protected:
  ToneLayerJourney() : QvToneJourney("tonelayer") {}
};

TEST_P(ToneLayerJourney, NewToneLayersFromTheLayerMenuAndTheSelectionLauncherKeepTheTypedValues) {
  const std::string saved = Home().Tmp() + "/toned/toned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});

    // The raster section's header opens its new-layer menu on a click: a new raster layer, the raster
    // kinds' submenu, then the new tone layer. The pointer leaves the menu so that only the keys
    // choose.
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    // The launcher centres its ten 30-pixel buttons under the selection (near the view's bottom when the
    // selection reaches it); the new tone layer is the last. Its face is the first grey below the paper
    // in its column (the crop marks are blue), found while the page is still white.
    const int button = (paper.left + paper.right) / 2 + 30 * 4 + 15;
    const auto launcherTop = [&](const QImage &shot) {
      for (int y = paper.bottom + 4; y < paper.bottom + 200 && y < shot.height(); ++y) {
        const QRgb c = shot.pixel(button, y);
        if (qBlue(c) < qRed(c) + 40 && qGray(c) < 235) return y;
      }
      return 0;
    };
    const QImage &selected = s.AwaitShot("all_selected", [&](const QImage &shot) { return launcherTop(shot) > 0; });
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(selected, x.Geometry(palette), cx, cy)) << "no layer palette client";
    const QvLayerRows rows(cx, cy);
    const int top = launcherTop(selected);
    ASSERT_GT(top, 0) << "no launcher row below the paper";
    x.Click(rows.NameX(), rows.HeaderY());
    x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    QvSettle(x);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    QvSettle(x);
    s.Shot("new_layer_menu");
    x.Key(XK_Return);
    Window dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog from the new-layer menu";
    TypeInto(dialog, kDensity, "70");
    TypeInto(dialog, kLines, "42.5");
    s.Shot("menu_tone_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    // The palettes the dialog hid come back then, above the frame.
    QvXWait::Poll([&] { return !x.FindByName(kToneOk.name); }, 8000);
    QvXWait::Poll([&] { return x.StackIndex(palette) > x.StackIndex(QvProgramFrame(x)); }, 8000);
    s.Shot("menu_toned");
    EXPECT_GT(x.StackIndex(palette), x.StackIndex(QvProgramFrame(x))) << "the layer palette came back below the frame";

    x.Move(button, top + 12);
    QvSettle(x);
    x.Click(button, top + 12);
    dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog from the launcher";
    TypeInto(dialog, kDensity, "40");
    TypeInto(dialog, kLines, "30");
    s.Shot("launcher_tone_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    QvSettle(x);
    s.Shot("toned");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<QvSavedTone> tones = QvReadTones(saved);
  std::string listed;
  for (const QvSavedTone &t : tones) listed += " [" + t.name + "]";
  ASSERT_EQ(tones.size(), 2u) << "the saved page's tone layers:" << listed;
  struct Typed {
    int density;
    double line;
  } typed[] = {{70, 42.5}, {40, 30.0}};
  for (const Typed &t : typed) {
    int found = 0;
    for (const QvSavedTone &tone : tones)
      if (tone.density == t.density) {
        ++found;
        EXPECT_DOUBLE_EQ(tone.line, t.line) << t.density;
        EXPECT_NE(tone.name.find(std::to_string(t.density)), std::string::npos) << tone.name;
      }
    EXPECT_EQ(found, 1) << "tone layers of density " << t.density;
  }
}

// A page of one picture, as imported: white with a black rectangle, 600 pixels per inch.
const UCRect kRectangle(600, 800, 1400, 1600);

void WritePicturePage(const std::string &path) { QvWriteSelectionPage(path, 2000, 2400, kRectangle, true); }

// The picture's rectangle selected from the page's selection layer, the picture hidden by its eye in the layer palette, a
// tone layer of 30 % at 60 lines made from the selection launcher: the saved page holds the tone over the
// rectangle, and the exported image is about 30 % ink inside it and white outside.
TEST_P(ToneLayerJourney, AToneOverTheSelectedRectangleIsSavedAndExported) {
  const std::string page = Home().Tmp() + "/picture.qpg", saved = Home().Tmp() + "/toned/toned.qpg";
  WritePicturePage(page);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  // The rectangle on the screen: along the frame's middle row, right of the tool palette, the paper's
  // white and then the picture's black; up and down from there while it stays black.
  const int middle = f.y + f.height / 2;
  const auto firstBlack = [&](const QImage &shot) {
    int left = f.x + 80;
    while (left < f.x + f.width / 2 && !QvWhite(shot.pixel(left, middle))) ++left;
    int black = left;
    while (black < f.x + f.width / 2 && !QvDark(shot.pixel(black, middle))) ++black;
    return black;
  };
  // The page renders in time slices after its window shows.
  const QImage opened =
      s.AwaitShot("opened", [&](const QImage &shot) { return firstBlack(shot) < f.x + f.width / 2; });
  const int black = firstBlack(opened);
  ASSERT_LT(black, f.x + f.width / 2) << "no picture on the frame's middle row";
  int right = black;
  while (QvDark(opened.pixel(right + 1, middle))) ++right;
  int top = middle, bottom = middle;
  while (top > f.y && QvDark(opened.pixel(black + 2, top - 1))) --top;
  while (bottom < f.y + f.height - 1 && QvDark(opened.pixel(black + 2, bottom + 1))) ++bottom;
  const int inside = (black + right) / 2;

  // Selection, to Select: the selection from the page's selection layer, which holds the rectangle.
  s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
  for (int i = 0; i < 8; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
  const QImage selected = s.Shot("rectangle_selected");

  // The picture, the page's top raster row in the layer palette, is hidden by its eye.
  const QImage hidden = HideTopRasterRow(selected);
  ASSERT_FALSE(hidden.isNull());

  // The launcher centred under the selection: its last button makes a tone layer.
  ASSERT_TRUE(MakeTone(hidden, inside + 30 * 4 + 15, bottom + 2, "30", "60"));
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  s.QuitProgram(program, f);

  ExpectToneOver(saved, exported, kRectangle, 2000, 2400, 30, 60,
                 "tonelayer_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneLayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonelayer_test
