// The speed-line filter driven from outside on a virtual X server, without a window manager and under
// openbox: run from the Filter menu on an inked layer over another, its centre dragged to another place
// on the page, the property palette's layer tab clicked and its question answered Yes. With "Other
// layers" ticked the layer below shows all the while. The lines are in the saved page, the very pixels a
// fresh run of the saved filter draws on the inked layer as it was; Edit, Undo gives every layer back
// pixel for pixel. Focus lines, over-sampled by a preset on a 300 ppi layer, show their lag outline with
// the lag pen and are applied the same way. Each step's screen is saved, and the palette's on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/plugins/qvfilterlines.h"
#include "common/base/ucexception.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulfile.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"

#include "app/shell/testsupport/journeypage.h"
#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"

namespace speedlines_test {

bool findCross(const QImage &shot, const QvBox &b, int &cx, int &cy);

class SpeedLines : public QvProgramJourney {
 protected:
  SpeedLines() : QvProgramJourney("speedlines") {}
  // Filter, Render Speed Lines (the menu's last item), its view taking the property palette over: the
  // palette, with the centre cross found on the paper (0, with the failure recorded, when either is missing).
  Window StartSpeedLines(const QvXWindow &frame, int titleX, const QvBox &paper, int &cx, int &cy) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, titleX, "filter_menu");
    x.Key(XK_Up);
    x.Key(XK_Return);
    const Window palette = x.AwaitByName("Properties", 10000);
    if (!palette) {
      ADD_FAILURE() << "no property palette";
      return 0;
    }
    bool shows = false;
    for (int waited = 0; waited < 8000 && !shows; waited += 200) {
      shows = findCross(x.Screen(), paper, cx, cy);
      if (!shows) QvSettle(x);
    }
    Screen().Shot("filter_started");
    if (!shows) ADD_FAILURE() << "no centre cross on the page";
    return shows ? palette : 0;
  }
  // The palette's part of the screen, as speedlines_<window manager>_palette_<step>.png.
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("speedlines_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }
};

// The menu titles' places in the frame's menu bar.
constexpr int kFilterTitleX = 321;

// The filter control's cross: the middle of its pixels inside the box; false when none shows.
bool findCross(const QImage &shot, const QvBox &b, int &cx, int &cy) {
  long sx = 0, sy = 0, n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const QRgb c = shot.pixel(x, y);
      // Cyan, or red once grabbed.
      const bool cyan = qRed(c) < 80 && qGreen(c) > 180 && qBlue(c) > 180;
      const bool red = qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
      if (cyan || red) sx += x, sy += y, ++n;
    }
  if (n < 4) return false;
  cx = static_cast<int>(sx / n);
  cy = static_cast<int>(sy / n);
  return true;
}

// Two saved pages side by side: for each layer, bottom first, its name and how many of its pixels
// differ, pixel by pixel as the layer reads them (blocks without data read as the empty pixel they
// stand for). Empty when a page does not open or the two hold different layers.
struct LayerDifference {
  std::string name;
  long pixels = 0;
};

std::vector<LayerDifference> compareLayers(const std::string &pathA, const std::string &pathB) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument a, b;
  a.ShowProgress(0);
  b.ShowProgress(0);
  UCFilePath fileA(pathA.c_str()), fileB(pathB.c_str());
  if (!a.OnOpenDocument(fileA) || !b.OnOpenDocument(fileB)) return {};
  QVLayerArray *la = a.GetLayerArray(), *lb = b.GetLayerArray();
  if (la->GetCount() != lb->GetCount()) return {};
  std::vector<LayerDifference> out;
  for (int i = 0; i < la->GetCount(); ++i) {
    QVLayer *x = la->GetLayer(i), *y = lb->GetLayer(i);
    if (x->DecodeStoredImage() != 0 || y->DecodeStoredImage() != 0) return {};
    UCVOffscreen *ix = x->GetOffscreenImage(), *iy = y->GetOffscreenImage();
    if (!ix || !iy || ix->GetWidth() <= 0) continue;
    if (ix->GetWidth() != iy->GetWidth() || ix->GetHeight() != iy->GetHeight() ||
        ix->GetBitCount() != iy->GetBitCount())
      return {};
    LayerDifference d;
    d.name = static_cast<const char *>(x->GetName());
    UCVOffscreenAutoLock lockX(ix, 0), lockY(iy, 0);
    for (int row = 0; row < ix->GetHeight(); ++row)
      for (int col = 0; col < ix->GetWidth(); ++col) {
        ix->MoveCursor(col, row);
        iy->MoveCursor(col, row);
        d.pixels += ix->GetColor() != iy->GetColor();
      }
    out.push_back(d);
  }
  return out;
}

// The one layer of the page after that holds a page filter of the kind: its twin in the page before
// (the same place in the layer list) filtered afresh by a copy of that filter, against its saved pixels.
// The number of pixels that differ; -1 when no single layer holds such a filter.
long freshRunDifference(const std::string &pathBefore, const std::string &pathAfter, uint32_t kind) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument before, after;
  before.ShowProgress(0);
  after.ShowProgress(0);
  UCFilePath fileBefore(pathBefore.c_str()), fileAfter(pathAfter.c_str());
  if (!before.OnOpenDocument(fileBefore) || !after.OnOpenDocument(fileAfter)) return -1;
  QVLayerArray *was = before.GetLayerArray(), *now = after.GetLayerArray();
  if (was->GetCount() != now->GetCount()) return -1;
  QVBitmapLayer *source = nullptr, *saved = nullptr;
  for (int i = 0; i < now->GetCount(); ++i) {
    auto *l = dynamic_cast<QVBitmapLayer *>(now->GetLayer(i));
    if (!l || !l->GetFilter() || l->GetFilter()->GetType() != kind) continue;
    if (saved) return -1;
    saved = l;
    source = dynamic_cast<QVBitmapLayer *>(was->GetLayer(i));
  }
  if (!source || !saved) return -1;
  if (source->DecodeStoredImage() != 0 || saved->DecodeStoredImage() != 0) return -1;
  std::unique_ptr<QVFilter> fresh(QVFilter::CreateFilter(kind));
  fresh->Copy(*saved->GetFilter());
  const UCRect page(0, 0, before.GetWidthAsPixel(), before.GetHeightAsPixel());
  fresh->Initialize(source, nullptr, nullptr, page, before.GetBaseResolution(), nullptr, 0);
  fresh->DoFilter(0);
  fresh->Finalize();
  UCVOffscreen *a = source->GetOffscreenImage(), *b = saved->GetOffscreenImage();
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return -1;
  long differ = 0;
  UCVOffscreenAutoLock lockA(a, 0), lockB(b, 0);
  for (int row = 0; row < a->GetHeight(); ++row)
    for (int col = 0; col < a->GetWidth(); ++col) {
      a->MoveCursor(col, row);
      b->MoveCursor(col, row);
      differ += a->GetColor() != b->GetColor();
    }
  return differ;
}

// A page of A4 at 600 ppi, which the window shows whole, with two 1-bit layers, each inked with a square
// in the page's lower left, clear of the lines and of the paper's search: "Below", and over it "Lines",
// the current one, which the filter works on.
constexpr int kPageWidth = 4960, kPageHeight = 7016;
constexpr RECT kBelowInk{500, 4800, 1500, 5800}, kLinesInk{2000, 4800, 3000, 5800};

bool writeTwoLayerPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kPageWidth, kPageHeight);
  QVLayer *current = nullptr;
  for (const auto &[name, ink] : {std::pair{"Below", kBelowInk}, std::pair{"Lines", kLinesInk}}) {
    QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, 1, name);
    if (!layer) return false;
    UCVOffscreen *image = qvNewTestImage(1, kPageWidth, kPageHeight, 600);
    {
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(UCRect(ink.left, ink.top, ink.right, ink.bottom), 0, 0xFF000000);
    }
    UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
    layer->SetOffscreenImage(image);
    current = layer;
  }
  page.GetLayerArray()->RefreshLowerStatus();
  page.GetLayerArray()->SetCurrentLayer(current, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

// The share of a layer square's place on the paper that shows dark, in per cent (its rim left out).
int darkShare(const QImage &shot, const QvBox &paper, const RECT &ink) {
  const int l = paper.left + ink.left * paper.Width() / kPageWidth, r = paper.left + ink.right * paper.Width() / kPageWidth;
  const int t = paper.top + ink.top * paper.Height() / kPageHeight, b = paper.top + ink.bottom * paper.Height() / kPageHeight;
  long dark = 0, all = 0;
  for (int y = t + 2; y < b - 2; ++y)
    for (int x = l + 2; x < r - 2; ++x, ++all) dark += qGray(shot.pixel(x, y)) < 100;
  return all ? static_cast<int>(dark * 100 / all) : 0;
}

TEST_P(SpeedLines, RunFromTheMenuPlacedOnThePageAndAppliedThroughTheLayerTab) {
  const std::string tmp = Home().Tmp();
  const std::string start = tmp + "/two.qpg", before = tmp + "/before/before.qpg", after = tmp + "/after/after.qpg",
                    undone = tmp + "/undone/undone.qpg";
  ASSERT_TRUE(writeTwoLayerPage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {start});
    ASSERT_TRUE(s.SaveAs(before)) << "the page was not saved before the filter";

    int fromX = 0, fromY = 0;
    const Window palette = StartSpeedLines(f, kFilterTitleX, paper, fromX, fromY);
    ASSERT_TRUE(palette);
    // "Other layers" is ticked: the layer below shows beside the filtered one.
    EXPECT_GT(darkShare(s.Last(), paper, kLinesInk), 80) << "the filtered layer's own ink is not in the preview";
    EXPECT_GT(darkShare(s.Last(), paper, kBelowInk), 80) << "the other layer is hidden in the preview";

    // The centre is taken by the pointer and put a third into the page.
    const int toX = paper.left + paper.Width() / 3, toY = paper.top + paper.Height() / 3;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 10; ++i) path.emplace_back(fromX + (toX - fromX) * i / 10, fromY + (toY - fromY) * i / 10);
    x.Drag(path, 40);
    int atX = 0, atY = 0;
    bool moved = false;
    for (int waited = 0; waited < 8000 && !moved; waited += 200) {
      moved = findCross(x.Screen(), QvBox{toX - 20, toY - 20, toX + 20, toY + 20}, atX, atY);
      if (!moved) QvSettle(x);
    }
    s.Shot("centre_placed");
    EXPECT_TRUE(moved) << "the centre did not follow the pointer";
    const QvXWindow p = x.Geometry(palette);
    savePalette(s.Last(), p, "editing");

    // The layer tab lies left of the selected speed-line tab, at the palette's right; leaving the edit
    // asks whether to apply it.
    x.Click(p.x + p.width - 107, p.y + 36);
    const Window question = QvAwaitProgramMessageBox(x, 8000);
    s.Shot("apply_question");
    ASSERT_TRUE(question) << "leaving the filter asked nothing";
    static const QvStartupQuestion kApply{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 3};
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{question, &kApply})) << "Yes did not take";
    QvSettle(x);
    s.Shot("applied");
    savePalette(s.Last(), x.Geometry(palette), "applied");
    ASSERT_TRUE(s.SaveAs(after)) << "the page was not saved with the lines";

    s.Undo(f);
    ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
    s.QuitProgram(program, f);
  }

  // One layer took the lines, eight rows of them about the centre a third into the page.
  const std::vector<LayerDifference> lined = compareLayers(before, after);
  ASSERT_FALSE(lined.empty()) << "the pages do not hold the same layers";
  int changed = -1;
  for (size_t i = 0; i < lined.size(); ++i)
    if (lined[i].pixels) {
      EXPECT_EQ(changed, -1) << "a second layer changed: " << lined[i].name;
      changed = static_cast<int>(i);
    }
  ASSERT_GE(changed, 0) << "no layer holds the lines";
  const std::vector<QvSavedLayer> inked = QvSavedLayers(after, true);
  ASSERT_EQ(inked.size(), lined.size());
  const QvSavedLayer &lines = inked[static_cast<size_t>(changed)];
  const int w = lines.width, h = lines.height;
  int rows = 0;
  bool previous = false;
  for (int y = 0; y < h; ++y) {
    const bool ink = lines.Ink(w / 3, y) > 0;
    rows += ink && !previous;
    previous = ink;
  }
  EXPECT_EQ(rows, 8) << "the default speed lines are eight rows";
  EXPECT_EQ(freshRunDifference(before, after, QVFILTER_SPEED_LINE), 0)
      << "the saved pixels are not what the saved filter draws";
  // The undo gives every layer back as it was, pixel for pixel.
  const std::vector<LayerDifference> back = compareLayers(before, undone);
  ASSERT_EQ(back.size(), lined.size());
  for (const LayerDifference &d : back) EXPECT_EQ(d.pixels, 0) << d.name << " differs after the undo";
}

// A page of 4 x 5 inches at 600 ppi whose one raster layer, current, has 300 ppi.
bool writeCoarsePage(const std::string &path) {
  return QvWriteJourneyPage(path, 2400, 3000, [](QVPageDocument &page) {
    QVLayer *layer = page.CreateNewLayer(0, 0, 8, 300, "Lines", QVKIND_RASTER_V3, 1);
    if (layer) page.GetLayerArray()->SimpleInsert(layer, -1);
    return layer;
  });
}

// The program's focus-line preset 0, over-sampling on: the filter view takes it for a new filter.
bool writeSmoothPreset(const std::string &data) {
  QVTestMain core;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(data + "/Quillvessel", error)) {
    if (!entry.is_directory() || entry.path().filename().string().rfind("Quillvessel Ver4", 0) != 0) continue;
    const std::filesystem::path folder = entry.path() / "Filter";
    std::filesystem::create_directories(folder / "CL", error);
    QVFilterCLData preset;
    preset.OverSampling = 1;
    std::strcpy(preset.Name, "Smooth");
    std::string inProgram;
    ulPathFromNative((folder / "CL" / "CLine000.pff").c_str(), inProgram);
    UCPreferenceFile file;
    if (!file.OpenPreferenceFile(1, UCFilePath(inProgram.c_str()))) return false;
    preset.RegSetValueA(file, 0);
    file.ClosePreferenceFile();
    return true;
  }
  return false;
}

// Render Focus Lines on a 300 ppi layer with over-sampling: the lag pen shows the outline where the
// lines begin; applied through the layer tab, the saved layer holds what the saved filter draws.
TEST_P(SpeedLines, FocusLinesOverSampledOnACoarseLayerShowTheirLagOutline) {
  const std::string tmp = Home().Tmp();
  const std::string start = tmp + "/coarse.qpg", after = tmp + "/after/after.qpg";
  ASSERT_TRUE(writeCoarsePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {start});
    bool presetWritten = false;
    try {
      presetWritten = writeSmoothPreset(Home().Data());
    } catch (const UCException &e) {
      ADD_FAILURE() << "writing the preset raised " << std::hex << e.GetErrorCode();
    }
    ASSERT_TRUE(presetWritten) << "no filter folder to hold the preset";

    s.OpenMenu(f, kFilterTitleX, "filter_menu");
    x.Key(XK_Up);
    x.Key(XK_Up);
    x.Key(XK_Return);
    const Window palette = x.AwaitByName("Properties", 10000);
    ASSERT_TRUE(palette) << "no property palette";
    int cx = 0, cy = 0;
    bool shows = false;
    for (int waited = 0; waited < 8000 && !shows; waited += 200) {
      shows = findCross(x.Screen(), paper, cx, cy);
      if (!shows) QvSettle(x);
    }
    s.Shot("focus_started");
    ASSERT_TRUE(shows) << "no centre cross on the page";
    const QvXWindow p = x.Geometry(palette);
    savePalette(s.Last(), p, "focus");

    // The third tool, the lag pen, shows the outline where the lines begin: red about the centre.
    x.Click(p.x + 70, p.y + 63);
    int red = 0;
    for (int waited = 0; waited < 8000 && red < 100; waited += 200) {
      QvSettle(x);
      const QImage shot = x.Screen();
      red = 0;
      for (int y = paper.top; y <= paper.bottom; ++y)
        for (int xx = paper.left; xx <= paper.right; ++xx) {
          const QRgb c = shot.pixel(xx, y);
          red += qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    }
    s.Shot("lag_outline");
    savePalette(s.Last(), p, "lag_pen");
    EXPECT_GE(red, 100) << "no lag outline on the page";

    // The layer tab, then Yes: the lines go into the layer. The row holds five tabs cut alike; the layer
    // tab is the third from the palette's right, left of the tone tab and the selected focus-lines tab.
    s.Shot("focus_tabs");
    x.Click(p.x + p.width - 135, p.y + 36);
    const Window question = QvAwaitProgramMessageBox(x, 8000);
    s.Shot("focus_apply_question");
    ASSERT_TRUE(question) << "leaving the filter asked nothing";
    static const QvStartupQuestion kApply{QvProgramName(), "Yes", 0, 0, RECT{}, 0, 3};
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{question, &kApply})) << "Yes did not take";
    QvSettle(x);
    s.Shot("focus_applied");
    ASSERT_TRUE(s.SaveAs(after)) << "the page was not saved with the lines";
    s.QuitProgram(program, f);
  }
  // Over-sampled four times onto the 300 ppi layer: grey edges, and the pixels a fresh run draws.
  const std::vector<QvSavedLayer> layers = QvSavedLayers(after, true);
  long grey = 0, black = 0;
  for (const QvSavedLayer &l : layers) {
    if (l.resolution != 300) continue;
    for (unsigned char v : l.ink) grey += v > 0 && v < 255, black += v == 255;
  }
  EXPECT_GT(black, 0) << "no lines in the 300 ppi layer";
  EXPECT_GT(grey, black / 10) << "the lines have no antialiased edges";
  EXPECT_EQ(freshRunDifference(start, after, QVFILTER_FOCUS_LINE), 0)
      << "the saved pixels are not what the saved filter draws";
}

// The share of a page box (page pixels of a page `width` wide) that shows ink or tone on the paper, in
// thousandths; the cyan guides are not counted.
int darkSharePage(const QImage &shot, const QvBox &paper, int width, const UCRect &box) {
  const QvPaperMap map(paper, width);
  const auto [l, t] = map(box.left, box.top);
  const auto [r, b] = map(box.right, box.bottom);
  long dark = 0, all = 0;
  for (int y = t + 3; y < b - 3; ++y)
    for (int x = l + 3; x < r - 3; ++x, ++all) {
      const QRgb c = shot.pixel(x, y);
      dark += qRed(c) < 210 && qGreen(c) < 210 && qBlue(c) < 210;
    }
  return all ? static_cast<int>(dark * 1000 / all) : 0;
}

// On a story page, speed lines run on the ink of a panel beside the page's middle, where they start: with
// "Other layers" unticked the other panels leave the preview, and the lines stay in it.
TEST_P(SpeedLines, WithTheOtherLayersUntickedTheStoryPageStillShowsTheLines) {
  const std::string start = Home().Tmp() + "/story/page.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) { return l.inks[2]; }));
  // The default lines run across the page's middle, into the third panel's right side.
  const UCRect &third = layout.panels[2];
  const UCRect lines(layout.width / 2 - 340, layout.height / 2 - 160, third.right - 20, layout.height / 2 + 160);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnStoryPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  const QImage page = s.Shot("story_page");
  const int linesBefore = darkSharePage(page, paper, layout.width, lines);
  const int otherBefore = darkSharePage(page, paper, layout.width, layout.panels[1]);
  ASSERT_GT(otherBefore, 0) << "the second panel's ink does not show";

  int cx = 0, cy = 0;
  const Window palette = StartSpeedLines(f, kFilterTitleX, paper, cx, cy);
  ASSERT_TRUE(palette);
  const QImage &lined = s.Last();
  const int linesShown = darkSharePage(lined, paper, layout.width, lines);
  ASSERT_GT(linesShown, linesBefore) << "the lines do not show in the third panel";

  // "Other layers", in the dialog that fills the palette's width (152 dialog units) below its tabs.
  const QvXWindow p = x.Geometry(palette);
  const int boxX = p.x + static_cast<int>(94 * p.width / 152.0);
  const int boxY = p.y + kQvPropertyFormTop + static_cast<int>(193 * kQvPropertyUnitY);
  x.Click(boxX, boxY);
  const QImage &alone = s.AwaitShot("others_hidden", [&](const QImage &shot) {
    return darkSharePage(shot, paper, layout.width, layout.panels[1]) < otherBefore / 4;
  });
  savePalette(alone, p, "others_unticked");
  EXPECT_LT(darkSharePage(alone, paper, layout.width, layout.panels[1]), otherBefore / 4)
      << "the other panels still show with the box unticked";
  EXPECT_GE(darkSharePage(alone, paper, layout.width, lines), linesShown * 3 / 4)
      << "the lines left the preview with the other layers";

  // Ticked again for the next edit, and the edit left unapplied.
  x.Click(boxX, boxY);
  s.AwaitShot("others_shown", [&](const QImage &shot) {
    return darkSharePage(shot, paper, layout.width, layout.panels[1]) >= otherBefore * 3 / 4;
  });
  x.Key(XK_Escape);
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SpeedLines, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace speedlines_test
