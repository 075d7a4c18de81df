// A layered Photoshop file brought into the page from outside on a virtual X server: File, Import, the
// Photoshop import; in its options dialog the top layer unchecked with a click, OK; the page saved, then
// Ctrl+Z and saved again. The first page holds the folder, the checked layers with the file's pixels and
// the type layer's hidden text, the second none of them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbreadimage/psdjourney.h"

namespace psdjourney_test {

psdtest::Layer PsdJourneyDivider(const char *name, uint32_t type) {
  psdtest::Layer l;
  l.name = name;
  l.extra = psdtest::SectionBlock(type);
  l.channels = {{-1, psdtest::RawChannel({})}, {0, psdtest::RawChannel({})}, {1, psdtest::RawChannel({})},
                {2, psdtest::RawChannel({})}};
  return l;
}

// A type layer's record: the text "A" in its engine data.
psdtest::Bytes PsdJourneyTypeBlock() {
  using namespace std::string_literals;
  const std::string engine = "<< /EngineDict << /Editor << /Text (\xFE\xFF\x00" "A\x00\r) >> >> /ResourceDict << "
                             "/SmallCapSize .7 >> >>"s;
  psdtest::Bytes p = {0, 1};
  p.insert(p.end(), 48, 0);
  psdtest::PutText(p, engine);
  return psdtest::Block("TySh", p);
}

void WriteLayeredPsd(const std::string &path) {
  psdtest::Document d;
  d.ppi = 600;
  d.rows = 400, d.columns = 600;
  // Bottom first: base, the group with its member, a type layer, and the top layer the person leaves out.
  psdtest::Layer words = PsdJourneyBlack("words", 320, 100, 360, 160);
  words.extra = PsdJourneyTypeBlock();
  d.layers = {PsdJourneyBlack("base", 100, 100, 200, 300), PsdJourneyDivider("</end>", 3),
              PsdJourneyBlack("inside", 250, 350, 300, 450), PsdJourneyDivider("panel", 1), words,
              PsdJourneyBlack("left out", 0, 0, 50, 50)};
  PsdJourneyWrite(d, path);
}

class PsdJourney : public QvProgramJourney {
 protected:
  PsdJourney() : QvProgramJourney("psdjourney") {}
};

TEST_P(PsdJourney, ALayeredFileComesInAsChosenInItsOptionsAndGoesWithOneUndo) {
  // The options dialog (360 x 200 dialog units): the first row's check box at the list's top-left, OK.
  static const QvStartupQuestion firstCheck{"Import Photoshop File", "", 360, 200, RECT{9, 21, 15, 27}};
  const QvStartupQuestion &ok = PsdJourneyOptionsOk();
  const std::string file = Home().Tmp() + "/layered.psd";
  const std::string imported = Home().Tmp() + "/imported/imported.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  WriteLayeredPsd(file);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);

  ASSERT_TRUE(ImportImage(f, file, 2));
  const Window dialog = x.AwaitByName(ok.name);
  ASSERT_TRUE(dialog) << "no options dialog";
  QvSettle(x);
  s.Shot("options");
  const POINT check = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &firstCheck});
  x.Click(check.x, check.y);
  QvSettle(x);
  s.Shot("top_unchecked");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &ok})) << "the options dialog stayed";
  QvSettle(x);
  s.Shot("imported");
  ASSERT_TRUE(s.SaveAs(imported)) << "the page was not saved through the save dialog";
  x.Key(XK_z, {XK_Control_L});
  QvSettle(x);
  s.Shot("undone");
  ASSERT_TRUE(s.SaveAs(undone));
  s.QuitProgram(program, f);

  {
    QvSavedPage page(imported);
    ASSERT_TRUE(page.opened) << imported;
    QVLayer *base = PsdJourneyLayer(page.page, "base");
    QVLayer *inside = PsdJourneyLayer(page.page, "inside");
    QVLayer *panel = PsdJourneyLayer(page.page, "panel");
    ASSERT_TRUE(base && inside && panel);
    EXPECT_EQ(PsdJourneyLayer(page.page, "left out"), nullptr) << "the unchecked layer came in";
    EXPECT_EQ(panel->GetLayerType(), uint32_t(QVKIND_FOLDER));
    EXPECT_EQ(inside->GetPaletteIndent(), 1) << "the member sits in its folder";
    // The file's pixels at the page's own resolution: black inside each rectangle, clear beside it.
    ASSERT_EQ(base->GetResolution(), 600);
    EXPECT_EQ(PsdJourneyPixel(base, 150, 150), 0xFF000000u);
    EXPECT_EQ(PsdJourneyPixel(base, 299, 199), 0xFF000000u);
    EXPECT_EQ(PsdJourneyPixel(base, 300, 150) >> 24, 0u);
    EXPECT_EQ(PsdJourneyPixel(inside, 400, 275), 0xFF000000u);
    EXPECT_EQ(PsdJourneyPixel(inside, 150, 150) >> 24, 0u);
    // The type layer: its pixels as a raster layer, its text beside it, hidden.
    QVLayer *wordsPixels = PsdJourneyLayer(page.page, "words", QVKIND_RASTER_V3);
    QVLayer *wordsText = PsdJourneyLayer(page.page, "words", QVKIND_TEXT);
    ASSERT_TRUE(wordsPixels && wordsText);
    EXPECT_EQ(wordsPixels->IsVisibility(), 1);
    EXPECT_EQ(PsdJourneyPixel(wordsPixels, 130, 340), 0xFF000000u);
    EXPECT_EQ(wordsText->IsVisibility(), 0) << "the text comes hidden";
  }
  QvSavedPage page(undone);
  ASSERT_TRUE(page.opened) << undone;
  for (const char *name : {"base", "inside", "panel", "words"}) EXPECT_EQ(PsdJourneyLayer(page.page, name), nullptr) << name;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PsdJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace psdjourney_test
