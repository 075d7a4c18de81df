// New tone layers made from outside on a virtual X server, by both routes the program offers: with
// everything selected, "New Tone Layer" chosen from the new-layer menu of the layer palette's raster
// section, and then the selection launcher's new-tone button; each time a density and a line count typed
// into the simple tone dialog, OK. The page saved and read back holds two tone layers with those values,
// named after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"

namespace tonelayer_test {

// The simple tone dialog (252 x 146 dialog units): its density and line count edits, OK.
const QvStartupQuestion kDensity{"Tone", "", 252, 146, RECT{60, 7, 100, 19}};
const QvStartupQuestion kLines{"Tone", "", 252, 146, RECT{60, 23, 100, 35}};
const QvStartupQuestion kToneOk{"Tone", "OK", 252, 146, RECT{140, 125, 190, 139}};

struct SavedTone {
  int density = 0;
  double line = 0;
  std::string name;
};

// The page's tone layers, bottom first.
std::vector<SavedTone> ReadTones(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedTone> out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    // Raster layers share the tone layer's class; the kind tells them apart.
    if (auto *tone = dynamic_cast<QVToneLayer *>(layers->GetLayer(i)); tone && tone->GetLayerType() == QVKIND_TONE)
      out.push_back(SavedTone{tone->GetTone().GetDensity(), tone->GetTone().GetLine(), tone->GetName().GetStr()});
  return out;
}

class ToneLayerJourney : public QvProgramJourney {
 protected:
  ToneLayerJourney() : QvProgramJourney("tonelayer") {}
  // Clicks into the dialog's edit, clears it and types.
  void TypeInto(Window dialog, const QvStartupQuestion &edit, const char *text) {
    QvXInput &x = X();
    const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &edit});
    x.Click(at.x, at.y);
    QvXInput::Pause(200);
    x.Key(XK_End);
    for (int k = 0; k < 8; ++k) x.Key(XK_BackSpace);
    x.Type(text);
    QvXInput::Pause(200);
  }
};

TEST_P(ToneLayerJourney, NewToneLayersFromTheLayerMenuAndTheSelectionLauncherKeepTheTypedValues) {
  const std::string saved = Home().Tmp() + "/toned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});
    QvXInput::Pause(500);

    // The raster section's header opens its new-layer menu on a click: a new raster layer, the raster
    // kinds' submenu, then the new tone layer. The pointer leaves the menu so that only the keys
    // choose.
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("all_selected"), x.Geometry(palette), cx, cy)) << "no layer palette client";
    const QvLayerRows rows(cx, cy);
    // The launcher centres its ten 30-pixel buttons under the selection (near the view's bottom when the
    // selection reaches it); the new tone layer is the last. Its face is the first grey below the paper
    // in its column (the crop marks are blue), found while the page is still white.
    const QImage &selected = s.Last();
    const int button = (paper.left + paper.right) / 2 + 30 * 4 + 15;
    int top = 0;
    for (int y = paper.bottom + 4; y < paper.bottom + 200 && y < selected.height() && !top; ++y) {
      const QRgb c = selected.pixel(button, y);
      if (qBlue(c) < qRed(c) + 40 && qGray(c) < 235) top = y;
    }
    ASSERT_GT(top, 0) << "no launcher row below the paper";
    x.Click(rows.NameX(), rows.HeaderY());
    QvXInput::Pause(500);
    x.Move(f.x + 20, f.y + f.height - 20);
    QvXInput::Pause(200);
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    QvXInput::Pause(200);
    s.Shot("new_layer_menu");
    x.Key(XK_Return);
    Window dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog from the new-layer menu";
    TypeInto(dialog, kDensity, "70");
    TypeInto(dialog, kLines, "42.5");
    s.Shot("menu_tone_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    // The palettes the dialog hid come back then, above the frame.
    for (int waited = 0; waited < 8000 && x.FindByName(kToneOk.name); waited += 100) QvXInput::Pause(100);
    QvXInput::Pause(1000);
    s.Shot("menu_toned");
    EXPECT_GT(x.StackIndex(palette), x.StackIndex(QvProgramFrame(x))) << "the layer palette came back below the frame";

    x.Move(button, top + 12);
    QvXInput::Pause(300);
    x.Click(button, top + 12);
    dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog from the launcher";
    TypeInto(dialog, kDensity, "40");
    TypeInto(dialog, kLines, "30");
    s.Shot("launcher_tone_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    QvXInput::Pause(500);
    s.Shot("toned");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  const std::vector<SavedTone> tones = ReadTones(saved);
  std::string listed;
  for (const SavedTone &t : tones) listed += " [" + t.name + "]";
  ASSERT_EQ(tones.size(), 2u) << "the saved page's tone layers:" << listed;
  struct Typed {
    int density;
    double line;
  } typed[] = {{70, 42.5}, {40, 30.0}};
  for (const Typed &t : typed) {
    int found = 0;
    for (const SavedTone &tone : tones)
      if (tone.density == t.density) {
        ++found;
        EXPECT_DOUBLE_EQ(tone.line, t.line) << t.density;
        EXPECT_NE(tone.name.find(std::to_string(t.density)), std::string::npos) << tone.name;
      }
    EXPECT_EQ(found, 1) << "tone layers of density " << t.density;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneLayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonelayer_test
