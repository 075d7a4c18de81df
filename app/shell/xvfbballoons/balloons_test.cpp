// An older page's speech balloon taken into the program from outside on a virtual X server: the program
// is started on a page of the older layer model whose balloon is a text group, Layer, Change Layer Type
// turns the group's placeholder into a balloon, the layer palette's property menu separates the text
// from the balloon and combines the two again, and the page is saved through the save dialog. The
// program is started again on the saved page and exports it as a TIFF image. The saved page reads back
// one balloon holding its text; the exported image shows the outline, a white inside and text ink within
// the fit area. Each step's screen is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/memory/uctarray.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"

namespace balloons_test {

namespace {

constexpr int kWidth = 1200, kHeight = 1600;
constexpr double kCx = 600, kCy = 700, kRx = 360, kRy = 260;
const char kWords[] = "ab";

// A page saved by a version of the older layer model, holding one balloon as a text group: its outline
// a ruler layer, its words a text layer centred in it, a tail given in millimetres.
bool WriteOlderPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, kWidth, kHeight);
  auto group = std::make_unique<QVTextGroupLayer>();
  group->SetPageDocument(&page);
  group->SetName("balloon");
  auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0));
  ruler->SetPageDocument(&page);
  ruler->Create("outline");
  QVRulerObject *curve = QVRuler::CreateRulerObject(1);
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    curve->AddVertex(UCPointD((kCx + kRx * std::cos(a)) * 16, (kCy + kRy * std::sin(a)) * 16));
  }
  curve->SetClosed(1);
  curve->SetDrawMode(1);
  ruler->AddRulerObject(curve);
  group->AddLayer(ruler);
  auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, &page, 0));
  text->SetPageDocument(&page);
  text->Create(600, nullptr);
  text->SetString(kWords);
  text->RefreshTextBitmap();
  // The words' centre on the balloon's: the offset counts in the page's offset units.
  const UCRect area = text->GetTextAreaForPage(0);
  const double k = page.GetOffsetResolution() / 600.0;
  const UCPoint o = text->GetOffset();
  text->SetOffset(UCPoint(o.x + static_cast<int32_t>((kCx - (area.left + area.right) / 2.0) * k),
                          o.y + static_cast<int32_t>((kCy - (area.top + area.bottom) / 2.0) * k)));
  text->RefreshTextBitmap();
  group->SetTextLayer(text);
  // Millimetres from the page's corner: into the balloon's lower edge, out to below it.
  const double mm = 25.4 / 600;
  UCTArray<_TAILINFO> tails;
  tails.Add(_TAILINFO{{UCPointD(650 * mm, 920 * mm), UCPointD(720 * mm, 1050 * mm), UCPointD(800 * mm, 1200 * mm)}});
  group->SetTailInfo(tails);
  group->SetLineColor(0xFF000000u);
  group->SetInsideColor(0xFFFFFFFFu);
  group->SetLineWidth(UCLength(0.5, 2, 600));
  group->SetTailWidth(UCLength(3, 2, 600));
  page.GetLayerArray()->SimpleInsert(group.release(), -1);
  page.SetSerializeVersion(0x400);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

struct SavedPage {
  int balloons = 0, texts = 0, placeholders = 0;
  int rulers = 0;
  std::string words;
  UCRect fit;  // page pixels
};

SavedPage ReadPage(const std::string &path) {
  QvSavedPage saved(path);
  SavedPage out;
  if (!saved.opened) return out;
  QVPageDocument &page = saved.page;
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    QVLayer *l = page.GetLayer(i);
    out.texts += l->GetLayerType() == QVKIND_TEXT;
    out.placeholders += l->GetLayerType() == QVKIND_UNKNOWN;
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(l);
    if (!b) continue;
    ++out.balloons;
    out.rulers = b->GetRulerCount();
    if (b->GetFrameTextLayer()) out.words = b->GetFrameTextLayer()->GetString().GetStr();
    const UCRectD f = b->QVLayer::LayerToPage(b->GetFitRect());
    out.fit = UCRect(int(f.left), int(f.top), int(f.right), int(f.bottom));
  }
  return out;
}

// The rightmost pixel of the current (highlighted) row of the layer palette at the screen row y,
// searched leftwards from the palette's right edge; -1 when none is highlighted there.
int CurrentRowRight(const QImage &shot, const QvXWindow &palette, int y) {
  for (int x = palette.x + palette.width - 1; x > palette.x + palette.width / 2; --x) {
    const QRgb c = shot.pixel(x, y);
    if (qBlue(c) > 200 && qRed(c) < 190 && qGreen(c) < 190) return x;
  }
  return -1;
}

// Rows of the drawing section: white or highlighted, never the grey of the next section's header.
int DrawingRows(const QImage &shot, const QvLayerRows &r) {
  int n = 0;
  for (; n < 20; ++n) {
    const QRgb c = shot.pixel(r.NameX(), r.Y(n));
    if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 240) break;
  }
  return n;
}

class Balloons : public QvProgramJourney {
 protected:
  Balloons() : QvProgramJourney("balloons") {}

  // The property button at the right end of the current row opens the row's menu; its last item is
  // chosen. False, with the failure recorded, when no row is current there.
  bool ChooseLastPropertyItem(const QvXWindow &palette, const QvLayerRows &rows, int row, const std::string &step) {
    const int y = rows.Y(row);
    const int right = CurrentRowRight(Screen().Shot(step + "_row"), palette, y);
    if (right < 0) {
      ADD_FAILURE() << "no current row " << row << " in the layer palette for " << step;
      return false;
    }
    X().Click(right - 9, y);
    if (!X().AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU")) {
      ADD_FAILURE() << "no property menu for " << step;
      return false;
    }
    QvSettle(X());
    X().Key(XK_Up);
    Screen().Shot(step + "_menu");
    X().Key(XK_Return);
    return true;
  }
};

TEST_P(Balloons, AnOlderBalloonConvertsSeparatesRecombinesAndIsSavedReopenedAndExported) {
  const std::string older = Home().Tmp() + "/older.qpg", saved = Home().Tmp() + "/saved/saved.qpg";
  ASSERT_TRUE(WriteOlderPage(older));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {older});
    ASSERT_GT(paper.Width(), 0);
    const Window palette = x.AwaitByName("Layers");
    ASSERT_TRUE(palette) << "no layer palette";
    const QvXWindow p = x.Geometry(palette);
    int cx = 0, cy = 0;
    ASSERT_TRUE(QvLayerPaletteClient(s.Shot("opened"), p, cx, cy)) << "no layer palette client";
    const QvLayerRows rows(cx, cy);
    // The palette lists changed rows when it next paints, which a loaded machine does late.
    const auto rowsShown = [&](const char *step, int count) {
      return DrawingRows(s.AwaitShot(step, [&](const QImage &shot) { return DrawingRows(shot, rows) == count; }), rows);
    };

    // The text group's placeholder is the current layer: Layer, Change Kind (Ctrl+Alt+E) asks whether
    // to keep it; No converts it and takes it away.
    const QImage before = s.Last();
    x.Key(XK_e, {XK_Control_L, XK_Alt_L});
    static const QvStartupQuestion kDropSource{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
    const QvShownQuestion keep = QvAwaitStartupQuestion(x, 15000);
    ASSERT_TRUE(keep.window) << "Change Kind asked nothing";
    s.Shot("keep_question");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{keep.window, &kDropSource}));
    // The balloon's tail comes with it.
    EXPECT_TRUE(s.AwaitChange(before, paper, 200)) << "the converted balloon did not show";
    QvSettle(x);
    rowsShown("converted", 1);

    // The property menu of the balloon's row: Separate Text Frame puts the words on a text layer of
    // their own above an empty balloon; the property menu of that text layer, now current: Recombine
    // Text Frame puts them back.
    ASSERT_EQ(DrawingRows(s.Last(), rows), 1) << "the balloon's row";
    ASSERT_TRUE(ChooseLastPropertyItem(p, rows, 0, "separate"));
    EXPECT_EQ(rowsShown("separated", 2), 2) << "a text layer and an empty balloon";
    ASSERT_TRUE(ChooseLastPropertyItem(p, rows, 0, "recombine"));
    EXPECT_EQ(rowsShown("recombined", 1), 1) << "one balloon again";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.Quit(f);
    s.DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  const SavedPage b = ReadPage(saved);
  ASSERT_EQ(b.balloons, 1) << "balloons on the saved page";
  EXPECT_EQ(b.texts, 0) << "text layers left beside the balloon";
  EXPECT_EQ(b.placeholders, 0) << "the text group's placeholder";
  EXPECT_EQ(b.rulers, 2) << "the outline and the tail";
  EXPECT_EQ(b.words, kWords);
  ASSERT_FALSE(b.fit.IsRectEmpty());

  // Started again on the saved page, the balloon shows and the page is exported.
  std::string file;
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {saved});
    ASSERT_GT(paper.Width(), 0);
    EXPECT_GT(QvBlack(s.Shot("reopened"), paper), 200) << "the balloon's outline on the screen";
    file = s.ExportImage(f, Home().Tmp() + "/exported");
    s.Quit(f);
    s.DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  ASSERT_FALSE(file.empty()) << "File, Export wrote no image";
  const QvSavedLayer image = QvExportedImage(file);
  QvSaveInk(image, "balloons_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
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
