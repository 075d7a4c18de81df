// The centre lines of a vector layer's strokes, from outside on a virtual X server, without a window
// manager and under openbox: a person whose settings keep the vector centre line on opens a story page
// with a vector layer over its panels; the centre lines show over the strokes where the page view shows
// them. Each step's screen is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/testsupport/storypage.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace centreline_test {

// The core library's vector settings as an earlier run left them: the centre line shown.
void StoreCentreLineOn() {
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  char folder[1024] = {};
  env.GetPreferenceFolder().GetNativePath(folder);
  std::filesystem::create_directories(folder);
  UCRegKey core, vector;
  ASSERT_TRUE(core.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "QVCore"), UCRegKey::kWrite));
  ASSERT_TRUE(vector.Open(core, "VectorSetting", UCRegKey::kWrite));
  vector.SetValue(static_cast<int32_t>(1), "CenterLine");
}

// The story page with a vector layer on top, current, whose one black stroke runs level across the third
// panel's middle, `width` page pixels wide.
bool WriteStrokePage(const std::string &path, const QvStoryPageLayout &l, int y, int x0, int x1, int width) {
  QvSystemFontCore core;
  QVPageDocument page;
  qvTestGeometry(page, l.width, l.height);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return QvSaveStoryPage(page, UCFilePath(path.c_str()), l, [&](QvStoryPageLayers &) -> QVLayer * {
    auto *strokes = dynamic_cast<QVVectorV4Layer *>(qvAddLayer(page, QVKIND_VECTOR_V4, 2, "Strokes"));
    if (!strokes || !strokes->GetDataBase()) return nullptr;
    QVVec4DataBase *store = strokes->GetDataBase();
    PEN_HEAD_STRUCT head{};
    head.ratio = 1;
    // Vector units are sixteenths of a layer pixel.
    const UCPoint a(x0 * 16, y * 16), b(x1 * 16, y * 16);
    QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&head), width * 16, 0xFF000000,
                                    nullptr);
    s->AddCurve(a, (a + b) / 2);
    s->SetTailPoint(b);
    s->RecalcRect();
    strokes->GetSearch()->AddStrokeDirect(s);
    strokes->DrawOffscreen(UCRect(0, 0, strokes->GetWidth(), strokes->GetHeight()), nullptr);
    return strokes;
  });
}

// Pixels of the centre line's colour (magenta for a black stroke) in the box.
int Magenta(const QImage &shot, const QvBox &box) {
  int n = 0;
  for (int y = std::max(box.top, 0); y < box.bottom && y < shot.height(); ++y)
    for (int x = std::max(box.left, 0); x < box.right && x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y);
      n += qRed(c) > 180 && qBlue(c) > 180 && qGreen(c) < 90;
    }
  return n;
}

class CentreLine : public QvProgramJourney {
 protected:
  CentreLine() : QvProgramJourney("centreline") {}
};

TEST_P(CentreLine, TheCentreLinesOfAStoryPagesStrokesLieOverThem) {
  const std::string start = Home().Tmp() + "/story/page.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2);
  const UCRect &panel = layout.panels[2];
  const int y = (panel.top + panel.bottom) / 2, x0 = panel.left + 60, x1 = panel.right - 60;
  ASSERT_NO_FATAL_FAILURE(StoreCentreLineOn());
  ASSERT_TRUE(WriteStrokePage(start, layout, y, x0, x1, 24));
  QV_START_ON_STORY_PAPER(program, f, paper, {start});
  QvPageScreen &s = Screen();
  const QvPaperMap screen(paper, layout.width);
  const auto [left, row] = screen(x0, y);
  const auto [right, unused] = screen(x1, y);
  (void)unused;
  const QvBox over{left + 4, row - 6, right - 4, row + 7};
  const QImage shown = s.AwaitShot("centre_line", [&](const QImage &shot) { return Magenta(shot, over) > (right - left) / 2; });
  EXPECT_GT(Magenta(shown, over), (right - left) / 2) << "no centre line over the stroke";
  // Nowhere else on the paper.
  const QvBox stroke{left - 3, row - 6, right + 4, row + 7}, all{paper.left, paper.top, paper.right, paper.bottom};
  EXPECT_EQ(Magenta(shown, all), Magenta(shown, stroke)) << "centre-line pixels away from the stroke";
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CentreLine, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace centreline_test
