// The layer move tool and the colour pick tool driven from outside on a virtual X server, without a
// window manager and under openbox: two strokes on two new layers, the upper layer dragged with the layer
// move tool and nudged with the arrow keys; the colour pick tool, chosen on the tool palette, takes the
// transparent slot off an empty spot and the drawing colour off the stroke; the page saved and read back
// with the layer moved, the page area as shown before saving being the saved page at the view's scale.
// And a selection by two colours picked while the colour level dialog is open,
// whose content Delete clears. And a page file holding an older vector layer, which cannot be modified: the
// layer move tool's drag and arrows leave it where it was, and the page saved and read back holds its
// strokes as they were. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorlayer.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace layermovepick_test {

class LayerMovePick : public QvProgramJourney {
 protected:
  LayerMovePick() : QvProgramJourney("layermovepick") {}

  // A stroke of 30 moves across the middle three fifths of the paper at height y.
  void Stroke(const QvBox &paper, int y) {
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int k = 0; k <= 30; ++k) points.emplace_back(x0 + (x1 - x0) * k / 30, y);
    X().Drag(points, 20);
  }
};

// The middle of the red frame drawn round the current colour chip; (-1, -1) without one.
POINT RedFrame(const QImage &shot, const QvBox &box) {
  long sx = 0, sy = 0, n = 0;
  for (int y = std::max(0, box.top); y < std::min(shot.height(), box.bottom); ++y)
    for (int x = std::max(0, box.left); x < std::min(shot.width(), box.right); ++x) {
      const QRgb c = shot.pixel(x, y);
      if (qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80) sx += x, sy += y, ++n;
    }
  return n ? POINT{static_cast<int>(sx / n), static_cast<int>(sy / n)} : POINT{-1, -1};
}
int RedFrameX(const QImage &shot, const QvBox &box) { return RedFrame(shot, box).x; }

// The box of the dark pixels of the rows about y inside the box.
QvBox DarkSpan(const QImage &shot, const QvBox &box, int y) {
  QvBox span{1 << 30, 1 << 30, -1, -1};
  for (int row = std::max(box.top, y - 3); row <= std::min(box.bottom, y + 3); ++row)
    for (int col = std::max(0, box.left); col < std::min(shot.width(), box.right); ++col)
      if (QvDark(shot.pixel(col, row))) {
        span.left = std::min(span.left, col);
        span.right = std::max(span.right, col);
        span.top = std::min(span.top, row);
        span.bottom = std::max(span.bottom, row);
      }
  return span;
}

// The drawn extents of the saved page's 8-bit layers, bottom first, in page pixels.
std::vector<RECT> SavedExtents(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<RECT> out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    if (layer->GetBitCount() != 8 || layer->DecodeStoredImage() != 0) continue;
    RECT e{0, 0, 0, 0};
    layer->GetExtentRect(e);
    if (e.right > e.left) out.push_back(e);
  }
  return out;
}

// The black pixels of the screen and of the saved page's drawn layers rendered at the view's scale, the
// page's pixel (x, y) showing at origin + (x, y) / perScreen, inside the box of the screen, and how many of
// each have one of the other within 2 pixels.
struct InkMatch {
  int shown = 0, shownFound = 0, rendered = 0, renderedFound = 0;
};
InkMatch MatchInk(const QImage &shot, const QvBox &within, const std::string &path, double perScreen, double originX,
                  double originY) {
  InkMatch m;
  QvSavedPage saved(path);
  if (!saved.opened || perScreen <= 0) return m;
  QVLayerArray drawn(0);  // borrows the page's layers
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (QVLayer *l = layers->GetLayer(i); l->GetBitCount() == 8 && l->DecodeStoredImage() == 0) drawn.SimpleInsert(l, drawn.GetCount());
  const double dpi = saved.page.GetBaseResolution();
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(saved.page.RenderPreview(dpi / perScreen, &drawn, nullptr, 0),
                                                                 [](UCVOffscreen *o) { UCVOffscreen::DeleteOffscreen(o); });
  while (drawn.GetCount()) drawn.SimpleDelete(0, 0);
  if (!image) return m;
  const int ox = static_cast<int>(std::lround(originX)), oy = static_cast<int>(std::lround(originY));
  const int w = std::min(image->GetWidth(), shot.width() - ox), h = std::min(image->GetHeight(), shot.height() - oy);
  if (w <= 0 || h <= 0 || ox < 0 || oy < 0) return m;
  std::vector<char> onScreen(static_cast<size_t>(w) * h), onPage(static_cast<size_t>(w) * h);
  {
    UCVOffscreenAutoLock lock(image.get(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        image->MoveCursor(x, y);
        const uint32_t c = image->GetCurrentAddress() ? image->Get32BitColor() : 0xFFFFFFFFu;
        onPage[static_cast<size_t>(y) * w + x] = (c >> 16 & 0xFF) < 110 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 110;
        const QRgb q = shot.pixel(ox + x, oy + y);
        onScreen[static_cast<size_t>(y) * w + x] = qRed(q) < 110 && qGreen(q) < 110 && qBlue(q) < 110;
      }
  }
  const auto near = [&](const std::vector<char> &in, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < w && yy < h && in[static_cast<size_t>(yy) * w + xx]) return true;
      }
    return false;
  };
  for (int y = std::max(0, within.top - oy); y < std::min(h, within.bottom - oy); ++y)
    for (int x = std::max(0, within.left - ox); x < std::min(w, within.right - ox); ++x) {
      if (onScreen[static_cast<size_t>(y) * w + x]) ++m.shown, m.shownFound += near(onPage, x, y);
      if (onPage[static_cast<size_t>(y) * w + x]) ++m.rendered, m.renderedFound += near(onScreen, x, y);
    }
  return m;
}

TEST_P(LayerMovePick, TheUpperLayerMovesByDragAndArrowsAndPicksChooseTheColourSlot) {
  const std::string saved = Home().Tmp() + "/moved/moved.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox paper;
  QImage shown;
  const int nudges = 10, dx = 80, dy = -60;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    const int cx = (paper.left + paper.right) / 2;
    const int y1 = paper.top + paper.Height() / 3, y2 = paper.top + paper.Height() * 2 / 3;

    ASSERT_TRUE(NewRasterLayer(f, 8));
    x.Move(cx, y1);
    x.Key(XK_p);
    Stroke(paper, y1);
    ASSERT_TRUE(NewRasterLayer(f, 8));
    x.Move(cx, y2);
    Stroke(paper, y2);
    QvSettle(x);
    const QImage drawn = s.Shot("two_strokes");

    // The layer move tool by its key, and a drag from the lower stroke up and to the right.
    x.Move(cx, y2);
    x.Key(XK_k);
    QvSettle(x);
    std::vector<std::pair<int, int>> drag;
    for (int k = 0; k <= 20; ++k) drag.emplace_back(cx + dx * k / 20, y2 + dy * k / 20);
    x.Drag(drag, 30);
    const QvBox band{paper.left, y2 + dy - 12, paper.right, y2 + 12};
    EXPECT_TRUE(s.AwaitChange(drawn, band, 200)) << "the dragged layer did not show moved";
    const QImage moved = s.Shot("dragged");
    EXPECT_GT(QvBlack(moved, QvBox{paper.left, y2 + dy - 6, paper.right, y2 + dy + 6}), 60)
        << "the stroke is not where it was dragged to";
    EXPECT_LT(QvBlack(moved, QvBox{paper.left + paper.Width() / 5, y2 - 4, paper.left + paper.Width() / 5 + 40, y2 + 4}), 10)
        << "the stroke stayed where it was";
    for (int k = 0; k < nudges; ++k) x.Key(XK_Right);
    QvSettle(x);
    s.Shot("nudged");
    // The upper stroke stayed.
    EXPECT_GT(QvBlack(s.Last(), QvBox{paper.left, y1 - 4, paper.right, y1 + 4}), 60) << "the lower layer moved too";

    // The colour pick tool's button on the tool palette, below the hand and the zoom. A click on an empty
    // spot of the moved layer makes the transparent slot current, one on its stroke the drawing colour:
    // the colour palette frames the current slot's chip in red.
    const Window palette = x.AwaitByName("Colour");
    ASSERT_TRUE(palette) << "no colour palette";
    const QvXWindow p = x.Geometry(palette);
    const QvBox chips{p.x, p.y + 20, p.x + p.width, p.y + 60};
    const int atStart = RedFrameX(s.Shot("before_pick"), chips);
    // The tool palette: the one tall narrow palette; the pipette ends the view tools' row.
    QvXWindow tools{};
    for (const QvXWindow &w : x.TopLevels())
      if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
    ASSERT_TRUE(tools.id) << "no tool palette";
    x.Click(tools.x + 14, tools.y + 295);
    QvSettle(x);
    s.Shot("pick_tool");
    ASSERT_GT(atStart, 0) << "no current slot framed on the colour palette";
    // The palette shows a pick when it next paints, which a loaded machine does late.
    x.Click(paper.left + 40, paper.bottom - 40);
    const int onEmpty = RedFrameX(
        s.AwaitShot("picked_empty", [&](const QImage &shot) { return RedFrameX(shot, chips) > atStart + 40; }), chips);
    x.Click(cx + dx, y2 + dy);
    const int onInk = RedFrameX(
        s.AwaitShot("picked_ink", [&](const QImage &shot) { return std::abs(RedFrameX(shot, chips) - atStart) <= 6; }),
        chips);
    EXPECT_GT(onEmpty, atStart + 40) << "a pick on an empty spot did not make the transparent slot current";
    EXPECT_NEAR(onInk, atStart, 6) << "a pick on the stroke did not make the drawing colour current";

    x.Move(f.x + 20, f.y + f.height - 20);
    QvSettle(x);
    shown = s.Shot("before_save");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<RECT> extents = SavedExtents(saved);
  ASSERT_EQ(extents.size(), 2u) << "the saved page does not hold the two strokes";
  // The page's pixels per screen pixel, from the strokes' length on both. A loaded machine may lose the
  // first motions of a stroke: the longer stroke gives the scale, and the strokes are compared by their
  // last points, their right ends.
  const RECT &still = extents[0], &upper = extents[1];
  const double perScreen =
      std::max(still.right - still.left, upper.right - upper.left) / (paper.Width() * 3.0 / 5.0);
  const int wantX = static_cast<int>(dx * perScreen) + nudges, wantY = static_cast<int>(dy * perScreen);
  // A few screen pixels either way: the pointer's path on a loaded machine.
  const int slack = static_cast<int>(perScreen * 5) + 2;
  EXPECT_NEAR(upper.right - still.right, wantX, slack) << "the saved layer's offset is not the move";
  const int drawnGap = static_cast<int>((paper.Height() * 2 / 3 - paper.Height() / 3) * perScreen);
  EXPECT_NEAR(upper.top - still.top, drawnGap + wantY, slack) << "the saved layer's offset is not the move";

  // What the page showed before saving (inside its frame, where nothing else is drawn) is the saved page
  // drawn at the view's scale: the unmoved stroke as shown ties the page to the screen, its length the
  // scale and its ends and row the origin.
  const QvBox line = DarkSpan(shown, paper, paper.top + paper.Height() / 3);
  ASSERT_GT(line.right - line.left, paper.Width() / 5) << "the unmoved stroke is not shown on its row";
  const double shownScale = static_cast<double>(still.right - still.left) / (line.right - line.left + 1);
  const double originX = line.right + 1 - still.right / shownScale;
  const double originY = (line.top + line.bottom + 1) / 2.0 - (still.top + still.bottom) / 2.0 / shownScale;
  const InkMatch match = MatchInk(shown, paper, saved, shownScale, originX, originY);
  EXPECT_GT(match.shown, 100) << "no ink on the page";
  EXPECT_GT(match.shownFound * 10, match.shown * 9) << "ink shown that the saved page does not hold there";
  EXPECT_GT(match.renderedFound * 10, match.rendered * 9) << "ink of the saved page that the view did not show";
}

// The saved page's 8-bit layer: its pixels of full ink and of some ink well below full.
struct Densities {
  int full = 0, part = 0;
};
Densities SavedDensities(const std::string &path) {
  Densities d;
  for (const QvSavedLayer &layer : QvSavedLayers(path, true))
    if (layer.bits == 8 && layer.drawn > 0)
      for (unsigned char v : layer.ink) {
        d.full += v > 230;
        d.part += v > 60 && v < 190;
      }
  return d;
}

TEST_P(LayerMovePick, TwoDensitiesPickedWhileTheColourLevelDialogIsOpenSelectBothStrokes) {
  const std::string drawnPath = Home().Tmp() + "/drawn/drawn.qpg";
  const std::string clearedPath = Home().Tmp() + "/cleared/cleared.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  static const QvStartupQuestion addType{"Select Colour Level", "", 190, 84, RECT{25, 7, 41, 23}};
  static const QvStartupQuestion ok{"Select Colour Level", "OK", 190, 84, RECT{133, 7, 183, 21}};
  {
    QV_START_ON_PAPER(program, f, paper);
    const int cx = (paper.left + paper.right) / 2;
    // Both strokes above the middle, where the dialog does not cover them: one in full black, one at
    // about half density, chosen by a click in the middle of the colour palette's density slider (right
    // of and below the drawing colour's chip).
    const int y1 = paper.top + paper.Height() / 5, y2 = paper.top + paper.Height() * 2 / 5;
    ASSERT_TRUE(NewRasterLayer(f, 8));
    const Window palette = x.AwaitByName("Colour");
    ASSERT_TRUE(palette) << "no colour palette";
    const QvXWindow p = x.Geometry(palette);
    const QvBox chips{p.x, p.y + 20, p.x + p.width, p.y + 60};
    const POINT drawing = RedFrame(s.Shot("colours"), chips);
    ASSERT_GT(drawing.x, 0) << "no current slot framed on the colour palette";
    x.Move(cx, y1);
    x.Key(XK_p);
    Stroke(paper, y1);
    x.Click(drawing.x + 74, drawing.y + 36);
    QvSettle(x);
    s.Shot("half_density");
    x.Move(cx, y2);
    Stroke(paper, y2);
    QvSettle(x);
    s.Shot("two_densities");
    ASSERT_TRUE(s.SaveAs(drawnPath));

    // Selection, Colour Level (the sixth item), the create type that adds picks, a pick on each stroke.
    s.OpenMenu(f, QvPageScreen::kSelectionTitleX, "selection_menu");
    for (int k = 0; k < 6; ++k) x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(addType.name);
    ASSERT_TRUE(dialog) << "no colour level dialog";
    const POINT add = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &addType});
    x.Click(add.x, add.y);
    QvSettle(x);
    x.Click(cx, y1);
    QvSettle(x);
    x.Click(cx, y2);
    QvSettle(x);
    s.Shot("two_picked");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &ok})) << "the dialog stayed";
    QvSettle(x);
    s.Shot("selected");
    // Delete clears what is selected: both strokes.
    x.Move(cx, (y1 + y2) / 2);
    x.Key(XK_Delete);
    QvSettle(x);
    s.Shot("cleared");
    ASSERT_TRUE(s.SaveAs(clearedPath));
    s.QuitProgram(program, f);
  }
  const Densities before = SavedDensities(drawnPath), after = SavedDensities(clearedPath);
  EXPECT_GT(before.full, 200) << "the black stroke was not drawn";
  EXPECT_GT(before.part, 200) << "the half-density stroke was not drawn";
  EXPECT_LT(after.full, before.full / 20) << "the black stroke stayed: its colour was not picked";
  EXPECT_LT(after.part, before.part / 20) << "the lighter stroke stayed: its colour was not picked";
}

// An older vector layer's packets: each one's start and its first record's ends, in list order.
std::vector<tagPOINT> PacketPoints(const QVVectorDataBase &db) {
  std::vector<tagPOINT> out;
  const QVVectorPacket &t = db.GetPacketTable();
  for (int q : qvPacketList(db)) {
    out.push_back(t.GetPacketPoint(q));
    out.push_back(t.GetRecPoint(t.GetPacketRec(q), 0));
    out.push_back(t.GetRecPoint(t.GetPacketRec(q), 1));
  }
  return out;
}

constexpr int kOlderWidth = 800, kOlderHeight = 1100;
// The bar the older layer's stored image shows, in page pixels, away from the page's middle row and
// column where the paper is looked for.
const RECT kOlderBar{150, 300, 350, 330};

// A page file with one older vector layer, current: packets along the bar and its stored image showing
// the bar. The layer's packets and offset, or no packets when it could not be written.
struct OlderVectorPage {
  std::vector<tagPOINT> packets;
  UCPoint offset;
};
OlderVectorPage WriteOlderVectorPage(const std::string &path) {
  OlderVectorPage out;
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kOlderWidth, kOlderHeight);
  auto *layer = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "older lines"));
  if (!layer || !layer->GetDataBase() || !layer->GetOffscreenImage()) return out;
  // 8 vector units to the page pixel at 600 pixels per inch.
  for (int k = 0; k < 5; ++k)
    qvAddTestStroke(*layer->GetDataBase(), (kOlderBar.left + 40 * k) * 8, (kOlderBar.top + 15) * 8, k % 3);
  {
    UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
    layer->GetOffscreenImage()->RectFill(kOlderBar, 0, UCVOffscreen::ccrBlack32Bit);
  }
  layer->PushModify();
  page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  UCFilePath file(path.c_str());
  if (!page.OnSaveDocument(&file)) return out;
  out.packets = PacketPoints(*layer->GetDataBase());
  out.offset = layer->GetOffset();
  return out;
}

TEST_P(LayerMovePick, AnOlderVectorLayerStaysUnderTheLayerMoveToolAndIsSavedWithItsStrokes) {
  const std::string older = Home().Tmp() + "/older.qpg", saved = Home().Tmp() + "/olderSaved/olderSaved.qpg";
  const OlderVectorPage written = WriteOlderVectorPage(older);
  ASSERT_EQ(written.packets.size(), 15u) << "the page fixture was not written";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const int dx = 60, dy = 40;
  {
    QV_START_ON_PAPER(program, f, paper, {older});
    const double scale = (paper.Width() + 1) / static_cast<double>(kOlderWidth);
    const int bx = static_cast<int>(paper.left + (kOlderBar.left + kOlderBar.right) / 2 * scale);
    const int by = static_cast<int>(paper.top + (kOlderBar.top + kOlderBar.bottom) / 2 * scale);
    const QvBox bar{bx - 20, by - 3, bx + 20, by + 3};
    const QImage opened = s.AwaitShot("opened", [&](const QImage &shot) { return QvBlack(shot, bar) > 100; });
    ASSERT_GT(QvBlack(opened, bar), 100) << "the older layer's picture does not show";

    x.Move(bx, by);
    x.Key(XK_k);
    QvSettle(x);
    std::vector<std::pair<int, int>> drag;
    for (int k = 0; k <= 20; ++k) drag.emplace_back(bx + dx * k / 20, by + dy * k / 20);
    x.Drag(drag, 30);
    for (int k = 0; k < 10; ++k) x.Key(XK_Right);
    QvSettle(x);
    const QImage after = s.Shot("dragged_and_nudged");
    EXPECT_GT(QvBlack(after, bar), 100) << "the layer left its place";
    EXPECT_LT(QvBlack(after, QvBox{bar.left + dx, bar.top + dy, bar.right + dx, bar.bottom + dy}), 10)
        << "the layer showed where it was dragged to";
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  QvSavedPage back(saved);
  ASSERT_TRUE(back.opened) << "the saved page does not open";
  ASSERT_EQ(back.page.GetLayerCount(), 1);
  auto *layer = dynamic_cast<QVVectorLayer *>(back.page.GetLayer(0));
  ASSERT_TRUE(layer && layer->GetDataBase()) << "the saved layer is no older vector layer";
  EXPECT_EQ(layer->GetOffset().x, written.offset.x);
  EXPECT_EQ(layer->GetOffset().y, written.offset.y);
  const std::vector<tagPOINT> got = PacketPoints(*layer->GetDataBase());
  ASSERT_EQ(got.size(), written.packets.size()) << "the saved store lost packets";
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, written.packets[i].x) << "point " << i;
    EXPECT_EQ(got[i].y, written.packets[i].y) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerMovePick, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layermovepick_test
