// A photo turned into line and tone layers, driven from outside on a virtual X server. A photo written
// by the test (a dark ground, a strip that runs from white to black, a white square with sharp edges) is
// imported; the property palette's read-layer form is told to convert it into line and tone layers, the
// preview shows the conversion, and the picture is put down on the page. The saved page holds a layout
// folder named after the photo with a tone layer beneath a line layer, both drawn. A picture holding a
// mid grey shows it in the preview as the layer made holds it, and the preview follows "Reduce to".
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"
#include "app/shell/xvfbreadimage/readimagejourney.h"

namespace layoutjourney_test {

// 2400 x 1600 pixels at 600 per inch: a dark grey ground, across the top a strip from white to black,
// and a white square lower right.
void WritePhoto(const std::string &path) {
  QImage image(2400, 1600, QImage::Format_Grayscale8);
  image.fill(0x30);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 2400; ++x) image.setPixel(x, y, qRgb(255 - x * 255 / 2399, 255 - x * 255 / 2399, 255 - x * 255 / 2399));
  for (int y = 1000; y < 1400; ++y)
    for (int x = 1800; x < 2200; ++x) image.setPixel(x, y, qRgb(255, 255, 255));
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG", 100));
}

// The Template tab, from the palette's right edge in its tab row (second from the right, its titles cut
// alike for want of room), and on its form the read-layer page's check box "Lines and tones", beside
// "White becomes transparent", from the palette's top-left corner.
constexpr int kTemplateTabFromRight = 98, kTabRowY = 32;
constexpr int kLayoutCheckX = 240, kLayoutCheckY = 247;

class LayoutJourney : public QvReadImageJourney {
 protected:
  LayoutJourney() : QvReadImageJourney("layoutjourney") {}

  // The program started on its paper with the property palette shown, and the picture imported: its
  // box once it shows, empty when the program, the palette or the picture never came.
  QvBox StartAndImport(QvProgram &program, QvXWindow &f, const std::string &picture, Window &palette) {
    const QvBox paper = StartOnPaper(program, f);
    palette = paper.Width() > 0 ? QvShowPropertyPalette(X()) : 0;
    if (!palette || !ImportImage(f, picture)) return {};
    return AwaitPicture(paper);
  }
  // The Template tab's read-layer form shown; false when the palette did not change to it. The
  // palette's height before, through idleHeight.
  bool ShowReadLayerForm(Window palette, int &idleHeight, const std::string &step) {
    QvXInput &x = X();
    idleHeight = x.Geometry(palette).height;
    const QvXWindow tabs = x.Geometry(palette);
    x.Click(tabs.x + tabs.width - kTemplateTabFromRight, tabs.y + kTabRowY);
    const bool shown = QvXWait::Poll([&] { return x.Geometry(palette).height != idleHeight; }, 10000);
    QvSettle(x);
    Screen().Shot(step);
    return shown;
  }
};

TEST_P(LayoutJourney, APhotoBecomesALayoutFolderOfToneAndLineLayers) {
  const std::string photo = Home().Tmp() + "/photo.jpg", saved = Home().Tmp() + "/layout/layout.qpg";
  WritePhoto(photo);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  Window palette = 0;
  const QvBox picture = StartAndImport(program, f, photo, palette);
  ASSERT_GT(picture.Width(), 60) << "the photo did not come in";
  int idleHeight = 0;
  ASSERT_TRUE(ShowReadLayerForm(palette, idleHeight, "form")) << "the palette showed no read-layer form";

  // The ground, cut to black by the default conversion, shows as a tone once the layout is chosen.
  const int gx = picture.left + picture.Width() / 4, gy = picture.top + picture.Height() / 2;
  auto black = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 30; };
  ASSERT_TRUE(black(s.Shot("before_layout").pixel(gx, gy)));
  const QvXWindow g = x.Geometry(palette);
  x.Click(g.x + kLayoutCheckX, g.y + kLayoutCheckY);
  const QImage &converted = s.AwaitShot("layout", [&](const QImage &shot) { return !black(shot.pixel(gx, gy)); });
  EXPECT_FALSE(black(converted.pixel(gx, gy))) << "the preview did not show the conversion";

  // A double-click inside the frame puts the picture down.
  const int px = picture.left + picture.Width() / 4, py = picture.top + picture.Height() / 4;
  x.Click(px, py);
  x.Click(px, py);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == idleHeight; }, 15000))
      << "the double-click did not put the photo down";
  s.Shot("down");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.QuitProgram(program, f);

  int tones = 0, lines = 0;
  for (const QvSavedLayer &layer : QvSavedLayers(saved)) {
    if (layer.name == "photo Tones") tones = layer.drawn;
    if (layer.name == "photo Lines") lines = layer.drawn;
  }
  EXPECT_GT(tones, 0) << "no drawn tone layer";
  EXPECT_GT(lines, 0) << "no drawn line layer";
  QvSavedPage page(saved);
  ASSERT_TRUE(page.opened);
  QVLayerArray *layers = page.page.GetLayerArray();
  int folders = 0;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *folder = dynamic_cast<QVFolderLayer *>(layers->GetLayer(i));
        folder && std::string(folder->GetName().GetStr()) == "photo") {
      ++folders;
      EXPECT_EQ(folder->GetExtraDataType() & QVFolderLayer::EXTRA_2DLT, uint32_t(QVFolderLayer::EXTRA_2DLT));
      EXPECT_TRUE(folder->Get2DLTLayerInfo().Info().sourceImage) << "the layout's source was not kept";
    }
  EXPECT_EQ(folders, 1) << "the saved page holds one layout folder";
}

// 1200 x 800 pixels at 600 per inch, black, with a square of 50 % grey (128, what the threshold of
// 127 cuts to white) in its top-left quarter, clear of the middle's row and column.
constexpr int kGreyLeft = 96, kGreyTop = 64, kGreyRight = 400, kGreyBottom = 304;

void WriteGreySquare(const std::string &path) {
  QImage image(1200, 800, QImage::Format_Grayscale8);
  image.fill(0);
  for (int y = kGreyTop; y < kGreyBottom; ++y)
    for (int x = kGreyLeft; x < kGreyRight; ++x) image.setPixel(x, y, qRgb(128, 128, 128));
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG", 100));
}

// The read-layer form's "Reduce to" list, from the palette's top-left corner.
constexpr int kReduceToX = 255, kReduceToY = 175;

// The dark pixels among the 9 x 9 around a point.
int DarkAround(const QImage &shot, int cx, int cy) {
  int dark = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) dark += QvDark(shot.pixel(cx + dx, cy + dy));
  return dark;
}

TEST_P(LayoutJourney, ThePreviewCutsAMidGreyAsTheLayerMadeAndFollowsReduceTo) {
  const std::string picture = Home().Tmp() + "/grey.jpg", saved = Home().Tmp() + "/grey/grey.qpg";
  WriteGreySquare(picture);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  Window palette = 0;
  const QvBox box = StartAndImport(program, f, picture, palette);
  ASSERT_GT(box.Width(), 60) << "the picture did not come in";
  const int gx = box.left + (kGreyLeft + kGreyRight) / 2 * box.Width() / 1200,
            gy = box.top + (kGreyTop + kGreyBottom) / 2 * box.Height() / 800;
  // The default plain threshold at 127: the grey is white in the preview, as in the layer it makes.
  const QImage &cut = s.AwaitShot("grey_cut", [&](const QImage &shot) { return DarkAround(shot, gx, gy) == 0; });
  EXPECT_EQ(DarkAround(cut, gx, gy), 0) << "the preview shows the mid grey black";

  int idleHeight = 0;
  ASSERT_TRUE(ShowReadLayerForm(palette, idleHeight, "grey_form")) << "the palette showed no read-layer form";
  // "Reduce to" the next choice, by keys in the list: the preview dithers the grey at once.
  const QvXWindow g = x.Geometry(palette);
  x.Click(g.x + kReduceToX, g.y + kReduceToY);
  QvSettle(x);
  s.Shot("grey_list");
  x.Key(XK_Down);
  x.Key(XK_Return);
  auto midGrey = [&](const QImage &shot) {
    const int v = qGray(shot.pixel(gx, gy));
    return v > 40 && v < 220;
  };
  const QImage &dithered = s.AwaitShot("grey_dithered", midGrey);
  EXPECT_TRUE(midGrey(dithered)) << "the preview did not follow Reduce to";
  // And back to the threshold.
  x.Click(g.x + kReduceToX, g.y + kReduceToY);
  QvSettle(x);
  x.Key(XK_Up);
  x.Key(XK_Return);
  const QImage &back = s.AwaitShot("grey_cut_again", [&](const QImage &shot) { return DarkAround(shot, gx, gy) == 0; });
  EXPECT_EQ(DarkAround(back, gx, gy), 0) << "the preview did not come back to the threshold";

  const int px = box.left + box.Width() * 3 / 4, py = box.top + box.Height() * 3 / 4;
  x.Click(px, py);
  x.Click(px, py);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == idleHeight; }, 15000))
      << "the double-click did not put the picture down";
  const QImage &down = s.AwaitShot("grey_down", [&](const QImage &shot) { return QvDark(shot.pixel(px, py)); });
  EXPECT_EQ(DarkAround(down, gx, gy), 0) << "the page shows the grey other than the preview did";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.QuitProgram(program, f);

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *layer = QvMostDrawn(layers);
  ASSERT_TRUE(layer) << "no layer of the picture in the saved page";
  // The layer holds the picture centred on the page at its own resolution. Its black ground is the
  // most of what it holds, so ink tells the pixels that differ from black: all of the square, none of
  // the ground beside it.
  const double scale = layer->resolution / 600;
  const int left = int((layer->width - 1200 * scale) / 2), top = int((layer->height - 800 * scale) / 2);
  int squareBlack = 0, groundOther = 0;
  for (int y = int(kGreyTop * scale) + 4; y < int(kGreyBottom * scale) - 4; y += 3)
    for (int x = int(kGreyLeft * scale) + 4; x < int(kGreyRight * scale) - 4; x += 3) {
      squareBlack += layer->Ink(left + x, top + y) == 0;
      groundOther += layer->Ink(left + x + int(700 * scale), top + y) != 0;
    }
  EXPECT_EQ(squareBlack, 0) << "the layer holds the mid grey as black";
  EXPECT_EQ(groundOther, 0) << "the black ground is not black";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayoutJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layoutjourney_test
