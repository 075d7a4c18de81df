// Rulers drawn into the vector layer they belong to, driven from outside on a virtual X server,
// without a window manager and under openbox: a page whose vector layer holds a ruler layer with two
// straight rulers opened, the ruler layer current, the property palette's ruler dialog set to draw the
// lines and its "Draw into layer" button pressed; the page saved. Read back, a vector layer of the old
// one's name holds a stroke for each ruler and the rulers no longer draw. Each step's screen is saved.
#include <gtest/gtest.h>

#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"

namespace burnvector_test {

constexpr int kWidth = 800, kHeight = 1100;

bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kWidth, kHeight);
  // The ruler layer one level below the vector layer that owns it.
  QVLayer *rulers = qvAddLayer(page, QVKIND_RULER, 8, "Rulers", 1);
  QVLayer *owner = qvAddLayer(page, QVKIND_VECTOR_V4, 8, "Strokes");
  auto *function = dynamic_cast<QVRulerFunction *>(rulers);
  if (!function || !owner) return false;
  rulers->SetLayerCategory(owner->GetLayerCategory());
  // Ruler points are in sixteenths of a page pixel.
  const UCPointD first[2] = {{100 * 16, 200 * 16}, {350 * 16, 200 * 16}};
  const UCPointD second[2] = {{100 * 16, 260 * 16}, {350 * 16, 320 * 16}};
  function->AddRuler(first, 2, 0, UCLength(1, 2, 600), 0);
  function->AddRuler(second, 2, 0, UCLength(1, 2, 600), 0);
  page.GetLayerArray()->SetCurrentLayer(rulers, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

struct Burnt {
  int vectors = 0, strokes = 0, drawnRulers = 0, rulers = 0;
  std::string name;
};

Burnt ReadBurnt(const std::string &path) {
  QvSavedPage saved(path);
  Burnt out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    if (auto *vector = dynamic_cast<QVVectorV4Layer *>(layer); vector && layer->GetLayerType() == QVKIND_VECTOR_V4) {
      ++out.vectors;
      out.name = layer->GetName().GetStr();
      for (QVVStroke *s = vector->GetDataBase() ? vector->GetDataBase()->GetStroke().GetHead() : nullptr; s; s = s->Next())
        ++out.strokes;
    }
    if (layer->GetLayerType() == QVKIND_RULER)
      for (int r = 0; r < layer->GetRulerCount(); ++r) {
        ++out.rulers;
        out.drawnRulers += layer->GetRulerObject(r)->GetDrawMode() != 0;
      }
  }
  return out;
}

class BurnVector : public QvProgramJourney {
 protected:
  BurnVector() : QvProgramJourney("burnvector") {}
};

TEST_P(BurnVector, TheRulersBecomeStrokesOfTheirVectorLayer) {
  const std::string page = Home().Tmp() + "/rulers.qpg", saved = Home().Tmp() + "/burnt/burnt.qpg";
  ASSERT_TRUE(WritePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {page});
    const Window palette = QvShowPropertyPalette(x);
    ASSERT_TRUE(palette);
    const QvXWindow layerForm = x.Geometry(palette);
    s.Shot("layer_tab");
    // The ruler tab, the last of the strip.
    x.Click(layerForm.x + layerForm.width - 20, layerForm.y + 36);
    s.Settle();
    const QvXWindow form = x.Geometry(palette);
    // The ruler dialog is 156 dialog units wide, filling the palette below its caption (22 pixels) and
    // its strip (a line of the 12-pixel interface face, 6 pixels and its base line); a vertical unit is
    // an eighth of that line.
    constexpr int kFormTop = 22 + 12 + 6 + 1;
    constexpr double kUnitY = 12 / 8.0;
    const auto place = [&](double ux, double uy) {
      return POINT{form.x + static_cast<int>(ux * form.width / 156.0), form.y + kFormTop + static_cast<int>(uy * kUnitY)};
    };
    const QImage before = s.Shot("ruler_dialog");
    const POINT lines = place(10, 10);
    x.Click(lines.x, lines.y);
    s.Shot("lines_ticked");
    const POINT burn = place(115, 91);
    x.Click(burn.x, burn.y);
    const QvBox rulersOnPaper{paper.left, paper.top, paper.left + paper.Width() / 2, paper.top + paper.Height() / 3};
    EXPECT_TRUE(s.AwaitChange(before, rulersOnPaper, 50)) << "the page shows no change after the burn";
    s.Shot("burnt");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const Burnt burnt = ReadBurnt(saved);
  EXPECT_EQ(burnt.vectors, 1);
  EXPECT_EQ(burnt.name, "Strokes");
  EXPECT_GE(burnt.strokes, 2) << "a stroke for each ruler";
  EXPECT_EQ(burnt.rulers, 2);
  EXPECT_EQ(burnt.drawnRulers, 0) << "the rulers no longer draw";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BurnVector, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace burnvector_test
