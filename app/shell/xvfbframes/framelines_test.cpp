// Panel frames made from outside on a virtual X server: on the first page a new frame border layer
// chosen from the layer palette's ruler section, its one frame split two by two through the Ruler menu's
// split dialog, the page saved and exported as a TIFF image. The saved layer holds four panels with
// gutters of the program's panel gaps. And a frame folder holding an older vector layer released
// through the Layer menu: the saved layer keeps the strokes cut to the frame, and after Edit, Undo the
// whole strokes again. And a story page with a ruler across its lowest panels, its first panel cut two by
// two through the Ruler menu's split dialog: the preview shows the page without the ruler, OK brings it
// back and the saved page holds the four new panels.
#include <gtest/gtest.h>

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/shell/apppreference.h"
#include "common/length/uclength.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorlayer.h"

#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/testsupport/printjourney.h"

namespace framelines_test {

// The split dialog (200 x 100 dialog units): its two counts and OK.
const QvStartupQuestion kAcross{"Separate Frames", "", 200, 100, RECT{70, 25, 100, 37}};
const QvStartupQuestion kDown{"Separate Frames", "", 200, 100, RECT{70, 43, 100, 55}};
const QvStartupQuestion kSplitOk{"Separate Frames", "OK", 200, 100, RECT{88, 79, 138, 93}};

// The expand dialog (200 x 90): its first side and Cancel.
const QvStartupQuestion kSide1{"Expand Frames", "", 200, 90, RECT{7, 25, 97, 37}};
const QvStartupQuestion kExpandCancel{"Expand Frames", "Cancel", 200, 90, RECT{143, 69, 193, 83}};

// Frame Line Split's and Frame Line Expand's rows in the Ruler menu, counted by the arrow keys.
constexpr int kSplitRow = 8, kExpandRow = 9;

// Frame coordinates are kept at this many units an inch.
constexpr double kUnitsPerInch = 9600;

struct SavedFrames {
  int layers = 0;  // frame border layers on the page
  // The panels' boxes, top row first, each row left to right.
  std::vector<UCRectD> panels;
};

SavedFrames ReadFrames(const std::string &path) {
  QvSavedPage saved(path);
  SavedFrames out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    auto *frames = dynamic_cast<QVFrameLineLayer *>(layer);
    if (!frames || layer->GetLayerType() != QVKIND_FRAME_LINE) continue;
    ++out.layers;
    for (int k = 0; k < frames->GetRulerCount(); ++k) out.panels.push_back(frames->GetRulerObject(k)->GetBoundingBox());
  }
  std::sort(out.panels.begin(), out.panels.end(), [](const UCRectD &a, const UCRectD &b) {
    return std::abs(a.top - b.top) > 1 ? a.top < b.top : a.left < b.left;
  });
  return out;
}

class FrameLineJourney : public QvPrintJourney {
 protected:
  FrameLineJourney() : QvPrintJourney("framelines") {}
};

TEST_P(FrameLineJourney, ANewFrameBorderLayerSplitTwoByTwoIsSavedAndExportedWithItsGutters) {
  const std::string saved = Home().Tmp() + "/framed/framed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  // The started program prints into this folder on its one printer.
  const std::string sink = Home().Tmp() + "/printed";
  setenv("QV_PRINT_SINK", sink.c_str(), 1);
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  unsetenv("QV_PRINT_SINK");
  ASSERT_GT(f.width, 0);
  const QvBox paper = FindStoryPaper(f);
  ASSERT_GT(paper.Width(), 0);

  ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
  const QImage based = s.Shot("frame_layer");

  // Ruler, Frame Line Split: the frame border layer is current and its one frame the only one.
  const Window dialog = ChooseMenuRow(f, QvPageScreen::kRulerTitleX, kSplitRow, "split", kSplitOk.name);
  ASSERT_TRUE(dialog) << "no split dialog";
  QvSettle(x);
  TypeInto(dialog, kAcross, "2");
  TypeInto(dialog, kDown, "2");
  s.Shot("split_dialog");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kSplitOk})) << "the split dialog stayed";
  QvXWait::Poll([&] { return !x.FindByName(kSplitOk.name); }, 8000);
  // The gutters' lines show on the page, drawn over the view.
  const QImage &split = s.AwaitShot("split", [&](const QImage &shot) { return QvChanged(based, shot, paper) > 400; });
  EXPECT_GT(QvChanged(based, split, paper), 400) << "the split did not show on the page";

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  // Once more, with the program's own EPS writer.
  const std::string eps = s.ExportImage(f, Home().Tmp() + "/exportedeps", "EPS");
  EXPECT_FALSE(eps.empty()) << "File, Export wrote no EPS file";

  // File, Print: two copies on the sink printer, the dialog answered by clicks.
  PrintFromFileMenu(f, "2");
  s.QuitProgram(program, f);

  const SavedFrames frames = ReadFrames(saved);
  ASSERT_EQ(frames.layers, 1) << "frame border layers on the saved page";
  ASSERT_EQ(frames.panels.size(), 4u) << "panels of the saved frame border layer";
  const std::vector<UCRectD> &p = frames.panels;
  // The gaps of a first start's preferences, across and down.
  const CAppPreference first;
  const double gx = UCLength(first.m_rulerHorzSetLength.GetAs(2), 2, kUnitsPerInch).GetAsPixel(kUnitsPerInch);
  const double gy = UCLength(first.m_rulerVertSetLength.GetAs(2), 2, kUnitsPerInch).GetAsPixel(kUnitsPerInch);
  // Boxes end one unit past their last point.
  EXPECT_NEAR(p[1].left - (p[0].right - 1), gx, 2) << "the top row's gutter";
  EXPECT_NEAR(p[3].left - (p[2].right - 1), gx, 2) << "the bottom row's gutter";
  EXPECT_NEAR(p[2].top - (p[0].bottom - 1), gy, 2) << "the left column's gutter";
  EXPECT_NEAR(p[3].top - (p[1].bottom - 1), gy, 2) << "the right column's gutter";
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(p[i].Width(), p[0].Width(), 2) << i;
    EXPECT_NEAR(p[i].Height(), p[0].Height(), 2) << i;
  }

  // The frame border layer of the ruler section is a guide, drawn over the page in the frame-line
  // colour; the page itself is exported whole.
  const QvSavedLayer image = QvExportedImage(exported);
  QvSaveInk(image, "framelines_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
  EXPECT_DOUBLE_EQ(image.resolution, 600) << exported;
  EXPECT_NEAR(image.width, 21 / 2.54 * 600, 1) << "an A4 page";
  EXPECT_NEAR(image.height, 29.7 / 2.54 * 600, 1);

  // The sink holds one printed page of the page at the printer's 300 dpi, and the two copies asked for.
  std::string sheetPath, copiesPath;
  if (DIR *d = opendir(sink.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 6 && name.substr(name.size() - 6) == "-1.png") sheetPath = sink + "/" + name;
      if (name.size() > 7 && name.substr(name.size() - 7) == ".copies") copiesPath = sink + "/" + name;
    }
    closedir(d);
  }
  ASSERT_FALSE(sheetPath.empty()) << "no printed page in " << sink;
  int copies = 0;
  if (FILE *c = fopen(copiesPath.c_str(), "r")) {
    if (fscanf(c, "%d", &copies) != 1) copies = 0;
    fclose(c);
  }
  EXPECT_EQ(copies, 2) << "copies asked of the printer";
  const QImage sheet(QString::fromStdString(sheetPath));
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet.width(), 2480);
  EXPECT_EQ(sheet.height(), 3507);
  // The printed page shows the page aids the print details switch on (the crop marks) and is kept to
  // be looked at.
  sheet.save(QString::fromStdString("framelines_" +
                                    QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_printed.png"));
  long printedInk = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) printedInk += qGray(sheet.pixel(x, y)) < 128;
  EXPECT_GT(printedInk, 0) << "the printed page is blank";

  // Ghostscript draws the EPS file as the TIFF export shows the page, but for the last pixels at the
  // edges that its whole-point bounding box cuts off.
  if (eps.empty()) return;
  const std::string pgm = Home().Tmp() + "/eps.png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r600 -sDEVICE=pnggray -sOutputFile=" + pgm +
                              " " + eps + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << eps;
  // A whole page at 600 dpi is more than the readers take by default.
  QImageReader::setAllocationLimit(0);
  const QImage drawn(QString::fromStdString(pgm));
  ASSERT_FALSE(drawn.isNull()) << command << " gave " << (access(pgm.c_str(), R_OK) == 0 ? "a file" : "no file")
                               << " that is no picture";
  EXPECT_NEAR(drawn.width(), image.width, 8);
  EXPECT_NEAR(drawn.height(), image.height, 8);
  long differ = 0;
  const int w = std::min(drawn.width(), image.width) - 2, h = std::min(drawn.height(), image.height) - 2;
  for (int y = 1; y < h; ++y)
    for (int x = 1; x < w; ++x) differ += (qGray(drawn.pixel(x, y)) < 128) != (image.Ink(x, y) > 128);
  EXPECT_EQ(differ, 0) << "pixels where the EPS file and the TIFF export differ";
}

// A stroke as its start and end in vector units (8 a pixel at 600 dpi).
using Stroke = std::pair<std::pair<int, int>, std::pair<int, int>>;

// A 1200 x 1600 pixel page: an older vector layer of three straight strokes (one out across the frame's
// right edge at 600 pixels, one inside, one outside), drawn into its image, in a folder whose frame is
// (100, 100) to (600, 800); the folder current.
bool WriteFolderPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, 1200, 1600);
  auto *lines = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "lines", 1));
  auto *folder = dynamic_cast<QVFolderLayer *>(qvAddLayer(page, QVKIND_FOLDER, 8, "frame"));
  if (!lines || !folder || !lines->GetDataBase()) return false;
  folder->SetFrameArea(UCRect(100, 100, 600, 800));
  _VREGISTINFO info{};
  info.color = 0xFF000000u;
  const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
  info.penHead.Set(1.0f, 0, 40.0f, 2, square, 4);
  for (const Stroke &k : {Stroke{{1200, 2400}, {7200, 2400}}, Stroke{{1600, 4000}, {4000, 5600}},
                          Stroke{{8000, 8000}, {9000, 11000}}}) {
    const tagPOINT a{k.first.first, k.first.second}, b{k.second.first, k.second.second};
    const _VCURVE c{a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b, 0, 0, 0, 0};
    if (!lines->GetDataBase()->RegPacketFromCurve(&c, 1, nullptr, info)) return false;
  }
  lines->GetVectorObject()->VectorRender(
      lines->GetOffscreenImage(),
      lines->MakeRenderInfo(POINT{0, 0}, RECT{0, 0, lines->GetWidth(), lines->GetHeight()}, nullptr, 1, 0));
  page.GetLayerArray()->SetCurrentLayer(folder, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

// The strokes of the saved page's older vector layers, list order; none when it does not open.
std::vector<Stroke> SavedStrokes(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<Stroke> out;
  if (!saved.opened) return out;
  for (int i = 0; i < saved.page.GetLayerCount(); ++i) {
    auto *lines = dynamic_cast<QVVectorLayer *>(saved.page.GetLayer(i));
    if (!lines || !lines->GetDataBase()) continue;
    const QVVectorPacket &t = lines->GetDataBase()->GetPacketTable();
    for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) {
      tagPOINT end = t.GetPacketPoint(p);
      for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) end = t.GetRecPoint(r, 1);
      out.push_back({{t.GetPacketPoint(p).x, t.GetPacketPoint(p).y}, {end.x, end.y}});
    }
  }
  return out;
}

TEST_P(FrameLineJourney, ReleasingAFrameFolderCutsItsOlderVectorStrokesAndUndoGivesThemBack) {
  const std::string start = Home().Tmp() + "/folder.qpg";
  const std::string cut = Home().Tmp() + "/cut/cut.qpg", undone = Home().Tmp() + "/undone/undone.qpg";
  ASSERT_TRUE(WriteFolderPage(start));
  const std::vector<Stroke> whole = SavedStrokes(start);
  ASSERT_EQ(whole.size(), 3u);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {start});
    ASSERT_GT(paper.Width(), 0);
    QvSettle(x);
    const QImage opened = s.Shot("opened");
    // Layer, Release: the fifth item, after New, Copy, Delete and Folder.
    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    for (int i = 0; i < 5; ++i) x.Key(XK_Down);
    s.Shot("release_item");
    x.Key(XK_Return);
    // The folder showed only what lies in its frame; released, the layer shows the same.
    QvSettle(x);
    EXPECT_LT(QvChanged(opened, s.Shot("released"), paper), 200) << "the page looks other than it did in the frame";
    ASSERT_TRUE(s.SaveAs(cut)) << "the released page was not saved";
    s.Undo(f);
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone page was not saved";
    QuitProgram(program, f);
  }
  // The frame's right edge belongs to it: the first point beyond it ends the cut stroke.
  const std::vector<Stroke> expected = {{{1200, 2400}, {4801, 2400}}, whole[1]};
  EXPECT_EQ(SavedStrokes(cut), expected);
  EXPECT_EQ(SavedStrokes(undone), whole);
}

// The story page with a ruler laid across its two lowest panels, on a ruler layer of its own; the first
// panel's folder current. Ruler, Frame Line Split: the dialog previews the first panel cut two by two at
// once, over a page that no longer shows the ruler; OK keeps the cut and the ruler shows again. Then
// Ruler, Frame Line Expand previews a side pushed out, again without the ruler, until Cancel.
TEST_P(FrameLineJourney, TheSplitAndExpandPreviewsShowThePageWithoutItsRuler) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/split/split.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  const UCRect &low = layout.panels[4], &lowRight = layout.panels[3];
  const int rulerY = (low.top + low.bottom) / 2 + 100;
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [&](QvStoryPageLayers &l) -> QVLayer * {
    QVPageDocument *page = l.folders.front()->GetPageDocument();
    auto *rulers = page ? dynamic_cast<QVRulerFunction *>(qvAddLayer(*page, QVKIND_RULER, 8, "Rulers")) : nullptr;
    if (!rulers) return nullptr;
    // Ruler points are in sixteenths of a page pixel.
    const UCPointD points[2] = {{low.left * 16.0, rulerY * 16.0}, {lowRight.right * 16.0, rulerY * 16.0}};
    rulers->AddRuler(points, 2, 0, UCLength(0.1, 2, 600), static_cast<RulerObjectType>(0));
    return l.folders.front();
  }));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnStoryPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  const QvPaperMap map(paper, layout.width);
  const auto box = [&](const UCRect &r, int inset) {
    const auto [l, t] = map(r.left, r.top);
    const auto [rr, b] = map(r.right, r.bottom);
    return QvBox{l + inset, t + inset, rr - inset, b - inset};
  };
  // Along the ruler, clear of the panels' borders; and the first panel's inside, where the cut shows.
  const int rulerRow = map(low.left, rulerY).second;
  const QvBox along{box(low, 6).left, rulerRow - 3, box(lowRight, 6).right, rulerRow + 4};
  const QvBox first = box(layout.panels[0], 8);
  x.Move(f.x + 5, f.y + f.height - 5);
  QvSettle(x);
  const QImage ruled = s.Shot("ruler_on_the_page");

  const Window dialog = ChooseMenuRow(f, QvPageScreen::kRulerTitleX, kSplitRow, "split", kSplitOk.name);
  ASSERT_TRUE(dialog) << "no split dialog";
  const QImage &preview = s.AwaitShot("split_preview", [&](const QImage &shot) { return QvChanged(ruled, shot, first) > 100; });
  EXPECT_GT(QvChanged(ruled, preview, first), 100) << "the cut of the first panel is not previewed";
  EXPECT_GT(QvChanged(ruled, preview, along), (along.right - along.left) / 2) << "the ruler shows over the preview";

  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kSplitOk})) << "the split dialog stayed";
  QvXWait::Poll([&] { return !x.FindByName(kSplitOk.name); }, 8000);
  x.Move(f.x + 5, f.y + f.height - 5);
  const QImage &kept = s.AwaitShot("split_kept", [&](const QImage &shot) { return QvChanged(ruled, shot, along) < 20; });
  EXPECT_LT(QvChanged(ruled, kept, along), 20) << "the ruler did not come back after OK";
  EXPECT_GT(QvChanged(ruled, kept, first), 100) << "the cut was not kept";

  // Ruler, Frame Line Expand, its first side checked: the preview pushes the current panel out over a
  // page without the ruler; Cancel takes it back and the ruler shows again.
  const Window expand = ChooseMenuRow(f, QvPageScreen::kRulerTitleX, kExpandRow, "expand", kSide1.name);
  ASSERT_TRUE(expand) << "no expand dialog";
  const QImage opened = s.Shot("expand_dialog");
  QvClickControl(x, expand, kSide1);
  const QImage &pushed = s.AwaitShot("expand_preview", [&](const QImage &shot) { return QvChanged(opened, shot, paper) > 100; });
  EXPECT_GT(QvChanged(opened, pushed, paper), 100) << "the checked side did not preview on the page";
  EXPECT_GT(QvChanged(ruled, pushed, along), (along.right - along.left) / 2) << "the ruler shows over the preview";
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{expand, &kExpandCancel})) << "the expand dialog stayed";
  QvXWait::Poll([&] { return !x.FindByName(kSide1.name); }, 8000);
  x.Move(f.x + 5, f.y + f.height - 5);
  const QImage &back = s.AwaitShot("expand_cancelled", [&](const QImage &shot) { return QvChanged(kept, shot, paper) < 40; });
  EXPECT_LT(QvChanged(kept, back, paper), 40) << "cancel did not give back the page and its ruler";

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  s.QuitProgram(program, f);
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  int folders = 0, rulerLayers = 0;
  for (int i = 0; i < page.page.GetLayerCount(); ++i) {
    folders += page.page.GetLayer(i)->GetLayerType() == QVKIND_FRAME_FOLDER;
    rulerLayers += page.page.GetLayer(i)->GetLayerType() == QVKIND_RULER;
  }
  EXPECT_EQ(folders, 8) << "the first panel's folder cut in four beside the other four";
  EXPECT_EQ(rulerLayers, 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameLineJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace framelines_test
