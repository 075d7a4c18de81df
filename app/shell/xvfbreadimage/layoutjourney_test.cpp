// A photo turned into line and tone layers, driven from outside on a virtual X server. A photo written
// by the test (a dark ground, a strip that runs from white to black, a white square with sharp edges) is
// imported; the property palette's read-layer form is told to convert it into line and tone layers, the
// preview shows the conversion, and the picture is put down on the page. The saved page holds a layout
// folder named after the photo with a tone layer beneath a line layer, both drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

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

// The Template tab, from the palette's right edge in its tab row once its strip, short of room, is scrolled
// to end one tab before its last, and on its form the read-layer page's
// check box "Lines and tones", beside "White becomes transparent", from the palette's top-left corner.
constexpr int kTemplateTabFromRight = 30, kTabRowY = 32;
constexpr int kLayoutCheckX = 240, kLayoutCheckY = 247;

class LayoutJourney : public QvReadImageJourney {
 protected:
  LayoutJourney() : QvReadImageJourney("layoutjourney") {}
};

TEST_P(LayoutJourney, APhotoBecomesALayoutFolderOfToneAndLineLayers) {
  const std::string photo = Home().Tmp() + "/photo.jpg", saved = Home().Tmp() + "/layout/layout.qpg";
  WritePhoto(photo);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnPaper(program, f);
  ASSERT_GT(paper.Width(), 0);
  const Window palette = QvShowPropertyPalette(x);
  ASSERT_TRUE(palette);

  ASSERT_TRUE(ImportImage(f, photo));
  const QvBox picture = AwaitPicture(paper);
  ASSERT_GT(picture.Width(), 60) << "the photo did not come in";
  const int idleHeight = x.Geometry(palette).height;
  QvScrollPropertyTabsToEnd(x, palette, kTabRowY, 1);
  const QvXWindow tabs = x.Geometry(palette);
  x.Click(tabs.x + tabs.width - kTemplateTabFromRight, tabs.y + kTabRowY);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height != idleHeight; }, 10000))
      << "the palette showed no read-layer form";
  QvSettle(x);
  s.Shot("form");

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

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayoutJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layoutjourney_test
