// A layered CMYK Photoshop file brought in from outside on a virtual X server: with its layers kept
// apart the import answers with the alert that they do not come in one by one and that merging brings
// the file in; with the merge ticked it comes in as one picture, placed with Return; the next import's
// options have the tick off again, so the same file is answered by the alert once more. The saved page
// holds the merged picture with both layers' pixels.
#include <gtest/gtest.h>

#include <string>

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbreadimage/readimagejourney.h"
#include "app/shell/xvfbreadimage/psdjourney.h"

namespace psdcmykjourney_test {

// Opaque black in CMYK: every stored value is the complement of its ink, so no colour ink and all black.
psdtest::Layer PsdCmykBlack(const char *name, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  psdtest::Layer l;
  l.top = top, l.left = left, l.bottom = bottom, l.right = right;
  l.name = name;
  const size_t n = size_t(bottom - top) * size_t(right - left);
  l.channels = {{-1, psdtest::RawChannel(psdtest::Bytes(n, 255))},
                {0, psdtest::RawChannel(psdtest::Bytes(n, 255))},
                {1, psdtest::RawChannel(psdtest::Bytes(n, 255))},
                {2, psdtest::RawChannel(psdtest::Bytes(n, 255))},
                {3, psdtest::RawChannel(psdtest::Bytes(n, 0))}};
  return l;
}

class PsdCmykJourney : public QvReadImageJourney {
 protected:
  PsdCmykJourney() : QvReadImageJourney("psdcmykjourney") {}

  // File, Import, the Photoshop import of the file, its options shot as the step, the merge box
  // clicked when asked, then OK; false, with the failure recorded, when the options did not come or stayed.
  bool ImportCmyk(const QvXWindow &frame, const std::string &file, bool tickMerge, const std::string &step) {
    // The merge box's square, at the left of its row (dialog units).
    static const QvStartupQuestion merge{"Import Photoshop File", "", 360, 200, RECT{134, 136, 144, 147}};
    QvXInput &x = X();
    if (!ImportImage(frame, file, 2)) return false;
    const Window dialog = x.AwaitByName(PsdJourneyOptionsOk().name);
    if (!dialog) {
      ADD_FAILURE() << "no options dialog";
      return false;
    }
    QvSettle(x);
    Screen().Shot(step);
    if (tickMerge) {
      const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &merge});
      x.Click(at.x, at.y);
      QvSettle(x);
      Screen().Shot(step + "_merge_ticked");
    }
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &PsdJourneyOptionsOk()})) {
      ADD_FAILURE() << "the options dialog stayed";
      return false;
    }
    return true;
  }

  // The program's alert over the frame, shot as the step and closed with its one button; false when
  // none came.
  bool AnswerAlert(const std::string &step) {
    static const QvStartupQuestion ok{QvProgramName(), "OK", 0, 0, RECT{}, 0, 1};
    QvXInput &x = X();
    Window alert = 0;
    for (int waited = 0; waited <= 10000 && !alert; waited += 50) {
      for (const QvXWindow &t : x.TopLevels())
        if (const Window c = x.Client(t.id); x.Name(c) == QvProgramName() && x.TransientFor(c)) alert = c;
      if (!alert) QvXInput::Pause(50);
    }
    if (!alert) return false;
    QvSettle(x);
    Screen().Shot(step);
    EXPECT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{alert, &ok})) << "the alert stayed";
    QvSettle(x);
    return true;
  }
};

TEST_P(PsdCmykJourney, LayersKeptApartAreRefusedWithTheAlertAndTheMergeTickedForItIsNotKept) {
  const std::string file = Home().Tmp() + "/cmyk.psd", saved = Home().Tmp() + "/merged/merged.qpg";
  psdtest::Document d;
  d.mode = 4;
  d.channels = 4;
  // Four by three inches: the merged picture shows wide on the page, over its middle.
  d.ppi = 300;
  d.rows = 800, d.columns = 1200;
  d.layers = {PsdCmykBlack("base", 100, 100, 700, 850), PsdCmykBlack("ink", 725, 900, 775, 1100)};
  PsdJourneyWrite(d, file);
  QV_START_ON_PAPER(program, f, paper);

  // Layer by layer: the alert, and nothing comes in.
  ASSERT_TRUE(ImportCmyk(f, file, false, "options"));
  EXPECT_TRUE(AnswerAlert("alert")) << "the layers kept apart came in without a word";
  // Merged: one picture, placed at the page's middle and put down with Return.
  ASSERT_TRUE(ImportCmyk(f, file, true, "options_merge"));
  const QvBox picture = AwaitPicture(paper);
  EXPECT_GT(picture.Width(), 60) << "the merged picture did not show";
  X().Key(XK_Return);
  QvSettle(X());
  Screen().Shot("placed");
  // The next import's options have the tick off: the file is refused again.
  ASSERT_TRUE(ImportCmyk(f, file, false, "options_again"));
  EXPECT_TRUE(AnswerAlert("alert_again")) << "the merge chosen for the CMYK file was kept for the next";
  ASSERT_TRUE(Screen().SaveAs(saved)) << "the page was not saved through the save dialog";
  QuitProgram(program, f);

  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened) << saved;
  EXPECT_EQ(PsdJourneyLayer(page.page, "base"), nullptr) << "a layer came in by itself";
  EXPECT_EQ(PsdJourneyLayer(page.page, "ink"), nullptr);
  QVLayer *merged = PsdJourneyLayer(page.page, "cmyk");
  ASSERT_TRUE(merged && merged->GetOffscreenImage()) << "no merged layer of the file";
  // The merged pixels span both layers, 1000 by 675 file pixels from the first's top-left corner.
  UCRect drawn;
  merged->GetOffscreenImage()->GetExtentRect(drawn, nullptr);
  ASSERT_GT(drawn.Width(), 0);
  const double k = drawn.Width() / 1000.0;
  EXPECT_NEAR(drawn.Height(), 675 * k, 2);
  const auto at = [&](int fileX, int fileY) {
    return PsdJourneyPixel(merged, drawn.left + int((fileX - 100) * k), drawn.top + int((fileY - 100) * k));
  };
  EXPECT_EQ(at(300, 300), 0xFF000000u) << "inside the first layer";
  EXPECT_EQ(at(1000, 750), 0xFF000000u) << "inside the second layer";
  EXPECT_EQ(at(1000, 300) >> 24, 0u) << "beside both";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PsdCmykJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace psdcmykjourney_test
