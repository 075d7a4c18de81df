// A vector layer's strokes on a story page, from outside on a virtual X server, without a window manager
// and under openbox: with the settings keeping the vector centre line on, the centre lines show over the
// strokes where the page view shows them; a layer whose black line a white stroke partly covers, copied
// and pasted with white left out, keeps the covered part hidden in the pasted layer. Each step's screen
// is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell/testsupport/storypage.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/preferencekey.h"

namespace centreline_test {

// The core library's vector settings as an earlier run left them: the centre line shown.
void StoreCentreLineOn() {
  UCRegKey core, vector;
  ASSERT_TRUE(QvOpenPreferenceKey(core, MakeRegKeyPath("Data", "QVCore"), UCRegKey::kWrite));
  ASSERT_TRUE(vector.Open(core, "VectorSetting", UCRegKey::kWrite));
  vector.SetValue(static_cast<int32_t>(1), "CenterLine");
}

// A level black stroke from (x0, y) to (x1, y) and, with cover, a white one down across its middle, `width`
// page pixels wide each, in a vector layer on top of the story page, current.
struct Strokes {
  int y = 0, x0 = 0, x1 = 0, width = 24;
  bool cover = false;
};

QVVStroke *AddStroke(QVVectorV4Layer &layer, const UCPoint &a, const UCPoint &b, int width, uint32_t flags) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT head{};
  head.ratio = 1;
  // Vector units are sixteenths of a layer pixel; a white stroke is drawn in the layer's sub colour.
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE | flags, store->AddPenHead(&head), width * 16,
                                  flags & QVV_WHITE_2BIT ? 0xFFFFFFFF : 0xFF000000, nullptr);
  s->AddCurve(UCPoint(a.x * 16, a.y * 16), UCPoint((a.x + b.x) * 8, (a.y + b.y) * 8));
  s->SetTailPoint(UCPoint(b.x * 16, b.y * 16));
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

bool WriteStrokePage(const std::string &path, const QvStoryPageLayout &l, const Strokes &k) {
  QvSystemFontCore core;
  QVPageDocument page;
  qvTestGeometry(page, l.width, l.height);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return QvSaveStoryPage(page, UCFilePath(path.c_str()), l, [&](QvStoryPageLayers &) -> QVLayer * {
    auto *strokes = dynamic_cast<QVVectorV4Layer *>(qvAddLayer(page, QVKIND_VECTOR_V4, 2, "Strokes"));
    if (!strokes || !strokes->GetDataBase()) return nullptr;
    AddStroke(*strokes, UCPoint(k.x0, k.y), UCPoint(k.x1, k.y), k.width, 0);
    const int mid = (k.x0 + k.x1) / 2;
    if (k.cover) AddStroke(*strokes, UCPoint(mid, k.y - 4 * k.width), UCPoint(mid, k.y + 4 * k.width), 3 * k.width, QVV_WHITE_2BIT);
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
  ASSERT_TRUE(WriteStrokePage(start, layout, Strokes{y, x0, x1}));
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

// The saved page's vector layers, and the 2-bit codes of the uppermost at two page pixels of a row.
struct Pasted {
  int layers = 0, crossing = -1, line = -1;
};

Pasted ReadPasted(const std::string &path, int crossingX, int lineX, int y) {
  QvSavedPage saved(path);
  Pasted out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  QVLayer *top = nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (QVLayer *l = layers->GetLayer(i); l->GetLayerType() == QVKIND_VECTOR_V4) ++out.layers, top = l;
  if (!top || top->DecodeStoredImage() != 0 || !top->GetOffscreenImage() || top->GetBitCount() != 2) return out;
  UCVOffscreen *image = top->GetOffscreenImage();
  const UCPoint o = top->GetRealOffset();
  UCVOffscreenAutoLock lock(image, 0);
  const auto code = [&](int x) {
    image->MoveCursor(x - o.x, y - o.y);
    return static_cast<int>(image->Get2BitColor());
  };
  out.crossing = code(crossingX);
  out.line = code(lineX);
  return out;
}

class PasteWithoutWhite : public QvProgramJourney {
 protected:
  PasteWithoutWhite() : QvProgramJourney("pastewhite") {}
};

// All selected, copied, and pasted with Edit, Paste Transparent (Ctrl+Shift+V): the pasted layer leaves
// the white stroke out and, with it, the part of the black line the white covered.
TEST_P(PasteWithoutWhite, TheBlackAWhiteStrokeCoveredStaysHiddenInThePastedLayer) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/pasted/pasted.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2);
  const UCRect &panel = layout.panels[2];
  const Strokes k{(panel.top + panel.bottom) / 2, panel.left + 60, panel.right - 60, 24, true};
  ASSERT_TRUE(WriteStrokePage(start, layout, k));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_STORY_PAPER(program, f, paper, {start});
    s.Shot("covered");
    x.Key(XK_a, {XK_Control_L});
    s.Settle();
    x.Key(XK_c, {XK_Control_L});
    s.Settle();
    x.Key(XK_v, {XK_Control_L, XK_Shift_L});
    s.Settle();
    s.Shot("pasted");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    QuitProgram(program, f);
  }
  const Pasted p = ReadPasted(saved, (k.x0 + k.x1) / 2, k.x0 + 40, k.y);
  EXPECT_EQ(p.layers, 2) << "no layer was pasted";
  EXPECT_NE(p.crossing, 3) << "the black the white stroke covered came back in the pasted layer";
  EXPECT_EQ(p.line, 3) << "the black line away from the white is gone";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PasteWithoutWhite, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

INSTANTIATE_TEST_SUITE_P(WindowManagers, CentreLine, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace centreline_test
