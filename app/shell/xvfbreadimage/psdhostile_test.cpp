// Photoshop files that must cost the program no more than they are worth, brought in from outside on a
// virtual X server through File, Import and the Photoshop import's options: one whose resolution field
// is 1 (1/65536 per inch), and one at 1 per inch whose layer would not fit on the page, come in at once
// at 72 per inch; a big valid one stopped with Escape while it comes in leaves the page as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

// Last: Xlib defines names the other headers use.
#include "app/shell/xvfbreadimage/psdjourney.h"

namespace psdhostile_test {

// A side x side layer of opaque black, each channel's rows packed as runs of 128 equal bytes.
psdtest::Layer PsdHostileBigBlack(const char *name, int32_t side) {
  psdtest::Bytes row;
  for (int32_t left = side; left > 0; left -= 128) {
    const int n = std::min<int32_t>(left, 128);
    row.push_back(uint8_t(1 - n));
    row.push_back(0);
  }
  psdtest::Layer l;
  l.bottom = l.right = side;
  l.name = name;
  const std::vector<psdtest::Bytes> black(size_t(side), row);
  std::vector<psdtest::Bytes> opaque(size_t(side), row);
  for (psdtest::Bytes &r : opaque)
    for (size_t i = 1; i < r.size(); i += 2) r[i] = 255;
  l.channels = {{-1, psdtest::PackedChannel(opaque)},
                {0, psdtest::PackedChannel(black)},
                {1, psdtest::PackedChannel(black)},
                {2, psdtest::PackedChannel(black)}};
  return l;
}

long long PsdHostileMsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

class PsdHostileJourney : public QvProgramJourney {
 protected:
  PsdHostileJourney() : QvProgramJourney("psdhostile") {}

  // File, Import, the Photoshop import of the file, and OK in its options; false, with the failure
  // recorded, when the options did not come or stayed. The time OK was clicked.
  bool ImportWithOptions(const QvXWindow &frame, const std::string &file,
                         std::chrono::steady_clock::time_point &clicked) {
    QvXInput &x = X();
    if (!ImportImage(frame, file, 2)) return false;
    const Window dialog = x.AwaitByName(PsdJourneyOptionsOk().name);
    if (!dialog) {
      ADD_FAILURE() << "no options dialog";
      return false;
    }
    QvSettle(x);
    Screen().Shot("options");
    clicked = std::chrono::steady_clock::now();
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &PsdJourneyOptionsOk()})) {
      ADD_FAILURE() << "the options dialog stayed";
      return false;
    }
    return true;
  }
};

// Resolution field 1, and 1 per inch, whose layer would not fit on the page: both come in at 72.
TEST_P(PsdHostileJourney, AFileOfResolutionOneComesInAtOnceAt72PerInch) {
  const std::string saved = Home().Tmp() + "/speck/speck.qpg";
  struct File {
    const char *name;
    uint32_t field;
  } files[] = {{"speck", 1}, {"inch", 65536}};
  QvXInput &x = X();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  for (const File &one : files) {
    SCOPED_TRACE(one.name);
    const std::string file = Home().Tmp() + "/" + one.name + ".psd";
    psdtest::Document d;
    d.rows = 200, d.columns = 300;
    d.resolutionField = one.field;
    d.layers = {PsdJourneyBlack(one.name, 20, 40, 120, 240)};
    PsdJourneyWrite(d, file);
    std::chrono::steady_clock::time_point clicked;
    ASSERT_TRUE(ImportWithOptions(f, file, clicked));
    QvXWait wait(x);
    ASSERT_TRUE(wait.ForCalm(QvProgramFrame(x), 120000)) << "the import never ended";
    const long long ms = PsdHostileMsSince(clicked);
    std::printf("[psdhostile] resolution field %u: at rest %lld ms after OK\n", one.field, ms);
    RecordProperty(std::string(one.name) + "_import_ms", std::to_string(ms));
    // Generous: the fault took minutes; the import itself takes milliseconds.
    EXPECT_LT(ms, 20000) << "the import took as long as the fault did";
    Screen().Shot(std::string("imported_") + one.name);
    ASSERT_FALSE(QvFindStartupQuestion(x).window) << "the import was refused";
  }
  ASSERT_TRUE(Screen().SaveAs(saved));
  Screen().QuitProgram(program, f);

  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened) << saved;
  for (const File &one : files) {
    SCOPED_TRACE(one.name);
    QVLayer *layer = PsdJourneyLayer(page.page, one.name);
    ASSERT_TRUE(layer) << "the layer did not come in";
    // 72 per inch as the page takes it for a layer; the file's pixels scaled from 72 per inch to that.
    const double r = page.page.RevisionResolution(72);
    EXPECT_EQ(layer->GetResolution(), r);
    const auto at = [&](int fileX, int fileY) { return PsdJourneyPixel(layer, int(fileX * r / 72), int(fileY * r / 72)); };
    EXPECT_EQ(at(140, 70), 0xFF000000u) << "inside the file's black rectangle";
    EXPECT_EQ(at(260, 70) >> 24, 0u) << "beside it";
    EXPECT_EQ(at(140, 150) >> 24, 0u) << "below it";
  }
}

TEST_P(PsdHostileJourney, EscapeStopsALongImportAndThePageStaysAsItWas) {
  const std::string file = Home().Tmp() + "/big.psd", saved = Home().Tmp() + "/big/big.qpg";
  const std::string whole = Home().Tmp() + "/whole/whole.qpg";
  psdtest::Document d;
  d.ppi = 600;
  d.rows = d.columns = 6000;
  d.layers = {PsdHostileBigBlack("first", 6000), PsdHostileBigBlack("second", 6000)};
  PsdJourneyWrite(d, file);
  QvXInput &x = X();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);

  std::chrono::steady_clock::time_point clicked;
  ASSERT_TRUE(ImportWithOptions(f, file, clicked));
  // The status bar's progress, drawn while the import runs: then Escape.
  const QImage before = Screen().Last();
  const QvBox status{f.x + 2, f.y + f.height - 22, f.x + f.width / 2, f.y + f.height - 4};
  QImage during;
  const bool shown = QvXWait::Poll([&] {
    during = x.Screen();
    return QvChanged(before, during, status) > 200;
  }, 30000);
  during.save(QString::fromStdString("psdhostile_" + std::string(GetParam() == QvTestWm::kNone ? "none" : "openbox") +
                                     "_importing.png"));
  ASSERT_TRUE(shown) << "no progress showed while the file came in";
  const auto pressed = std::chrono::steady_clock::now();
  x.Key(XK_Escape);
  QvXWait wait(x);
  ASSERT_TRUE(wait.ForCalm(QvProgramFrame(x), 120000)) << "the import never ended";
  std::printf("[psdhostile] Escape %lld ms after OK; at rest %lld ms after Escape\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(pressed - clicked).count()), PsdHostileMsSince(pressed));
  Screen().Shot("stopped");
  ASSERT_TRUE(Screen().SaveAs(saved));
  // The same import left to run: it was under way when Escape came, and comes in whole.
  ASSERT_TRUE(ImportWithOptions(f, file, clicked));
  ASSERT_TRUE(wait.ForCalm(QvProgramFrame(x), 120000)) << "the import never ended";
  std::printf("[psdhostile] the whole import: at rest %lld ms after OK\n", PsdHostileMsSince(clicked));
  Screen().Shot("imported");
  ASSERT_TRUE(Screen().SaveAs(whole));
  Screen().QuitProgram(program, f);

  {
    QvSavedPage page(saved);
    ASSERT_TRUE(page.opened) << saved;
    EXPECT_EQ(PsdJourneyLayer(page.page, "first"), nullptr) << "a layer made before Escape stayed";
    EXPECT_EQ(PsdJourneyLayer(page.page, "second"), nullptr);
  }
  QvSavedPage page(whole);
  ASSERT_TRUE(page.opened) << whole;
  QVLayer *first = PsdJourneyLayer(page.page, "first");
  ASSERT_TRUE(first && PsdJourneyLayer(page.page, "second"));
  EXPECT_EQ(PsdJourneyPixel(first, 3000, 3000), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PsdHostileJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace psdhostile_test
