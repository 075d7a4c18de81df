// A new tone layer made from outside on a virtual X server: everything selected, the selection
// launcher's new-tone button clicked, a density and a line count typed into the simple tone dialog, OK;
// the page saved and read back holds a tone layer with those values, named after them.
#include <gtest/gtest.h>

#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/tones/qvtonelayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace tonelayer_test {

// The simple tone dialog (252 x 146 dialog units): its density and line count edits, OK.
const QvStartupQuestion kDensity{"Tone", "", 252, 146, RECT{60, 7, 100, 19}};
const QvStartupQuestion kLines{"Tone", "", 252, 146, RECT{60, 23, 100, 35}};
const QvStartupQuestion kToneOk{"Tone", "OK", 252, 146, RECT{140, 125, 190, 139}};

struct SavedTone {
  int found = 0, density = 0;
  double line = 0;
  std::string name;
};

SavedTone ReadTone(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  SavedTone out;
  if (!page.OnOpenDocument(file)) return out;
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *tone = dynamic_cast<QVToneLayer *>(layers->GetLayer(i))) {
      out.found = 1;
      out.density = tone->GetTone().GetDensity();
      out.line = tone->GetTone().GetLine();
      out.name = tone->GetName().GetStr();
    }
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

TEST_P(ToneLayerJourney, ANewToneLayerFromTheSelectionLauncherKeepsTheTypedValues) {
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
    const QImage selected = s.Shot("all_selected");
    // The launcher centres its ten 30-pixel buttons under the selection (near the view's bottom when the
    // selection reaches it); the new tone layer is the last. Its face is the first grey below the paper
    // in its column (the crop marks are blue).
    const int button = (paper.left + paper.right) / 2 + 30 * 4 + 15;
    int top = 0;
    for (int y = paper.bottom + 4; y < paper.bottom + 200 && y < selected.height() && !top; ++y) {
      const QRgb c = selected.pixel(button, y);
      if (qBlue(c) < qRed(c) + 40 && qGray(c) < 235) top = y;
    }
    ASSERT_GT(top, 0) << "no launcher row below the paper";
    x.Move(button, top + 12);
    QvXInput::Pause(300);
    x.Click(button, top + 12);
    const Window dialog = x.AwaitByName(kToneOk.name);
    ASSERT_TRUE(dialog) << "no simple tone dialog";
    TypeInto(dialog, kDensity, "70");
    TypeInto(dialog, kLines, "42.5");
    s.Shot("tone_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kToneOk})) << "the tone dialog stayed";
    QvXInput::Pause(500);
    s.Shot("toned");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }
  const SavedTone tone = ReadTone(saved);
  ASSERT_TRUE(tone.found) << "the saved page has no tone layer";
  EXPECT_EQ(tone.density, 70);
  EXPECT_DOUBLE_EQ(tone.line, 42.5);
  EXPECT_NE(tone.name.find("70"), std::string::npos) << tone.name;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneLayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonelayer_test
