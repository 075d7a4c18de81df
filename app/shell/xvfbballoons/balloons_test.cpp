// A page holding a speech balloon, driven from outside on a virtual X server: the program is started on
// the page, shows the balloon, saves it through the save dialog and exports it as a TIFF image. The saved
// page reads back a balloon holding its text; the exported image shows the outline, a white inside and
// text ink within the fit area. Each step's screen is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace balloons_test {

namespace {

constexpr int kWidth = 1200, kHeight = 1600;
constexpr double kCx = 600, kCy = 700, kRx = 360, kRy = 260;

// The page file with one balloon (an ellipse with a tail, its words inside): made with the core's own
// classes, as a page saved earlier would be.
bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, kWidth, kHeight);
  auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &page, 0));
  b->SetPageDocument(&page);
  b->Create("balloon", 1, 0);
  QVRulerObject *e = QVRuler::CreateRulerObject(1);
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    e->AddVertex(UCPointD((kCx + kRx * std::cos(a)) * 16, (kCy + kRy * std::sin(a)) * 16));
  }
  e->SetClosed(1);
  e->SetLineWidth(UCLength(12, 0, 600));
  e->SetDrawMode(3);
  b->AddRulerObject(e);
  QVRulerObject *tail = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(650, 850), UCPointD(720, 1050), UCPointD(800, 1200)})
    tail->AddVertex(UCPointD(p.x * 16, p.y * 16));
  tail->SetTail(1);
  tail->SetClosed(0);
  tail->SetTailWidth(UCLength(80, 0, 600));
  tail->SetLineWidth(UCLength(12, 0, 600));
  tail->SetDrawMode(3);
  b->AddRulerObject2(tail);
  b->RefreshRulerImage();
  b->CalcFitRect();
  b->GetFrameTextLayer()->SetString("ab");
  b->GetFrameTextLayer()->RefreshTextBitmap();
  b->FitPosWork(1, 0);
  page.GetLayerArray()->SimpleInsert(b, -1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

struct SavedBalloon {
  bool found = false;
  std::string words;
  UCRect fit;  // page pixels
  UCRect text;
};

SavedBalloon ReadBalloon(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath file(path.c_str());
  SavedBalloon out;
  if (!page.OnOpenDocument(file)) return out;
  for (int i = 0; i < page.GetLayerCount(); ++i)
    if (auto *b = dynamic_cast<QVTextFrameV4Layer *>(page.GetLayer(i))) {
      out.found = b->GetRulerCount() == 2 && b->GetFrameTextLayer();
      if (!out.found) continue;
      out.words = b->GetFrameTextLayer()->GetString().GetStr();
      const UCRectD f = b->QVLayer::LayerToPage(b->GetFitRect());
      out.fit = UCRect(int(f.left), int(f.top), int(f.right), int(f.bottom));
      out.text = b->GetFrameTextLayer()->GetTextAreaForPage(0);
    }
  return out;
}

class Balloons : public QvProgramJourney {
 protected:
  Balloons() : QvProgramJourney("balloons") {}
};

TEST_P(Balloons, APageWithABalloonShowsSavesAndExportsIt) {
  const std::string page = Home().Tmp() + "/balloon.qpg", saved = Home().Tmp() + "/saved/saved.qpg";
  ASSERT_TRUE(WritePage(page));
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {page}, 40000);
  ASSERT_GT(f.width, 0);
  QvXInput::Pause(1000);
  const QImage shown = s.Shot("opened");
  int dark = 0;
  for (int y = f.y; y < f.y + f.height; ++y)
    for (int x = f.x; x < f.x + f.width; ++x) dark += QvDark(shown.pixel(x, y));
  EXPECT_GT(dark, 200) << "the balloon's outline on the screen";

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  const std::string file = s.ExportImage(f, Home().Tmp() + "/exported");
  s.Quit(f);
  s.DeclineKeepingTheStory();
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";

  const SavedBalloon b = ReadBalloon(saved);
  ASSERT_TRUE(b.found) << "the saved page holds no balloon with its rulers and text";
  EXPECT_EQ(b.words, "ab");
  ASSERT_FALSE(b.fit.IsRectEmpty());

  ASSERT_FALSE(file.empty()) << "File, Export wrote no image";
  const QvSavedLayer image = QvExportedImage(file);
  QvSaveInk(image, "balloons_export.png");
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // The outline where the balloon crosses its middle row, a white inside, and the text's ink inside the
  // balloon only within the fit area.
  int outline = 0;
  for (int x = int(kCx - kRx) - 40; x < int(kCx - kRx) + 80; ++x) outline += image.Ink(x, int(kCy)) > 128;
  EXPECT_GT(outline, 4) << "the outline";
  EXPECT_LT(QvMeanInk(image, UCRect(int(kCx - kRx / 2), int(kCy - kRy / 2), int(kCx - kRx / 2) + 40,
                                    int(kCy - kRy / 2) + 40)),
            0.02)
      << "the white inside";
  UCRect within = b.fit;
  within.InflateRect(4, 4);
  long inFit = 0, stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Well inside the outline.
      if (std::hypot((x - kCx) / (kRx - 100), (y - kCy) / (kRy - 100)) >= 1 || image.Ink(x, y) <= 128) continue;
      if (x >= within.left && x < within.right && y >= within.top && y < within.bottom)
        ++inFit;
      else
        ++stray;
    }
  EXPECT_GT(inFit, 50) << "the text's ink in the fit area " << b.fit.left << ", " << b.fit.top << " - " << b.fit.right
                       << ", " << b.fit.bottom;
  EXPECT_EQ(stray, 0) << "ink inside the balloon outside the fit area";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Balloons, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloons_test
