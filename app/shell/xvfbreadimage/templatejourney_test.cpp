// A template placed again from outside on a virtual X server: a black picture imported as a template
// layer (the kind the person chose last time) and applied with Enter, the page saved; the property
// palette's transform tab chosen over the template, the frame dragged with the mouse and the palette's
// OK clicked, the page saved; then Ctrl+Z and saved again. The second page's template lies where it was
// dragged, from its own picture; the third holds the first one again.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvtemplatelayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"
#include "app/shell/xvfbreadimage/readimagejourney.h"

namespace templatejourney_test {

// 2400 x 1600 pixels at 600 per inch, all black.
constexpr int kTemplateWidth = 2400;

void WriteTemplatePicture(const std::string &path) {
  QImage image(kTemplateWidth, 1600, QImage::Format_Grayscale8);
  image.fill(0);
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG", 100));
}

// The person's last import made a 32-bit template layer at 600 per inch.
void RememberTemplateImport() {
  CUserEnvironment env;
  env.Init(7);
  UCRegKey key;
  ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "Data\\ImportImageInfo", UCRegKey::kWrite));
  key.SetValue(int32_t(1283), "ImportImageLayerKind");
  key.SetValue(600.0, "ImportImageResolution");
  key.SetValue(int32_t(32), "ImportImageBitCount");
  key.Close();
}

// The saved page's template layer of the picture: its corners (millimetres) and where its pixels lie
// (page pixels); found false when the page or the layer is missing.
struct SavedTemplate {
  bool found = false;
  UCPointD corners[4];
  RECT drawn{};
};

SavedTemplate ReadSavedTemplate(const std::string &path) {
  SavedTemplate out;
  QvSavedPage page(path);
  if (!page.opened) return out;
  QVLayerArray *layers = page.page.GetLayerArray();
  int count = 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *t = dynamic_cast<QVTemplateLayer *>(layers->GetLayer(i));
    if (!t || t->GetLayerType() != QVKIND_TEMPLATE) continue;
    ++count;
    if (std::string(t->GetName().GetStr()) != "black" || t->DecodeStoredImage() != 0) continue;
    out.found = true;
    t->GetTransformPoint(out.corners);
    t->GetExtentRect(out.drawn);
  }
  // A second template would be the old one left behind.
  if (count != 1) out.found = false;
  return out;
}

// Whether the transform's cyan frame shows around the box.
bool TemplateFrameShown(const QImage &shot, const QvBox &b) {
  for (int y = std::max(0, b.top - 4); y <= std::min(shot.height() - 1, b.bottom + 4); ++y)
    for (int x = std::max(0, b.left - 4); x <= std::min(shot.width() - 1, b.right + 4); ++x) {
      const QRgb c = shot.pixel(x, y);
      if (qRed(c) < 80 && qGreen(c) > 200 && qBlue(c) > 200) return true;
    }
  return false;
}

class TemplateJourney : public QvReadImageJourney {
 protected:
  TemplateJourney() : QvReadImageJourney("templatejourney") {}
  void savePalette(const QImage &shot, const QvXWindow &p, const char *step) {
    shot.copy(p.x, p.y, p.width, p.height)
        .save(QString::fromStdString(std::string("templatejourney_") + QvTestWmName(GetParam()) + "_palette_" + step + ".png"));
  }
};

TEST_P(TemplateJourney, ATemplatePlacedAgainThroughThePaletteMovesAndOneUndoBringsItBack) {
  const std::string picture = Home().Tmp() + "/black.jpg";
  const std::string placed = Home().Tmp() + "/placed/placed.qpg", moved = Home().Tmp() + "/moved/moved.qpg",
                    undone = Home().Tmp() + "/undone/undone.qpg";
  WriteTemplatePicture(picture);
  RememberTemplateImport();
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const Window palette = QvShowPropertyPalette(x);
  ASSERT_TRUE(palette);

  ASSERT_TRUE(ImportImage(f, picture));
  const QvBox start = AwaitPicture(paper);
  ASSERT_GT(start.Width(), 60) << "the picture did not come in at the page's middle";
  // A quarter into the picture, clear of the frame's reference point at its middle.
  const int px = start.left + start.Width() / 4, py = start.top + start.Height() / 4;
  x.Key(XK_Return);
  const QImage applied = s.AwaitShot("applied", [&](const QImage &shot) { return !TemplateFrameShown(shot, start); });
  ASSERT_FALSE(TemplateFrameShown(applied, start)) << "Enter did not apply the placement";
  EXPECT_NEAR(QvDarkAround(applied, px, py).left, start.left, 1);
  const QvXWindow layerForm = x.Geometry(palette);
  ASSERT_TRUE(s.SaveAs(placed)) << "the page was not saved";
  savePalette(s.Shot("template_current"), layerForm, "template");

  // The transform tab, the last of the lower strip, places the template again: the palette shows the
  // transform's form.
  x.Click(layerForm.x + layerForm.width - 40, layerForm.y + 32);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height != layerForm.height; }, 8000))
      << "the transform tab showed no placement";
  const QvXWindow transformForm = x.Geometry(palette);
  savePalette(s.Shot("placing_again"), transformForm, "placing_again");
  const QvBox again = QvDarkAround(s.Last(), px, py);
  EXPECT_NEAR(again.left, start.left, 2) << "the placement did not start where the template lies";
  EXPECT_NEAR(again.Width(), start.Width(), 2);

  // Dragged inside the frame.
  const int dx = 60, dy = 40;
  const QvBox after = DragDarkBox(start, dx, dy, "dragged");
  ASSERT_NEAR(after.left, start.left + dx, 2) << "the drag did not move the frame";
  savePalette(s.Last(), x.Geometry(palette), "dragged");

  // The form's OK, at its bottom right.
  const QvXWindow form = x.Geometry(palette);
  x.Click(form.x + form.width - 70, form.y + form.height - 30);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerForm.height; }, 8000))
      << "the palette's OK did not end the placement";
  const QImage done = s.Shot("applied_again");
  const QvBox kept = QvDarkAround(done, after.left + 5, after.top + 5);
  EXPECT_NEAR(kept.left, after.left, 2) << "the template is not where it was dragged";
  EXPECT_FALSE(QvDark(done.pixel(start.left + 5, start.top + 5))) << "the old template still shows";
  ASSERT_TRUE(s.SaveAs(moved)) << "the page was not saved after the move";

  x.Key(XK_z, {XK_Control_L});
  const QImage back = s.AwaitShot("undone", [&](const QImage &shot) { return QvDark(shot.pixel(start.left + 5, start.top + 5)); });
  EXPECT_TRUE(QvDark(back.pixel(start.left + 5, start.top + 5))) << "Ctrl+Z did not bring the old template back";
  ASSERT_TRUE(s.SaveAs(undone)) << "the page was not saved after the undo";
  s.QuitProgram(program, f);

  const SavedTemplate first = ReadSavedTemplate(placed), second = ReadSavedTemplate(moved),
                      third = ReadSavedTemplate(undone);
  ASSERT_TRUE(first.found && second.found && third.found) << "each saved page holds the one template";
  // The screen's scale: the picture's width in page pixels over what the screen showed of it.
  const double perScreen = double(kTemplateWidth) / (start.Width() + 1);
  const double mm = 25.4 / 600;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((second.corners[i].x - first.corners[i].x) / mm, dx * perScreen, 3 * perScreen) << i;
    EXPECT_NEAR((second.corners[i].y - first.corners[i].y) / mm, dy * perScreen, 3 * perScreen) << i;
    EXPECT_DOUBLE_EQ(third.corners[i].x, first.corners[i].x) << i;
    EXPECT_DOUBLE_EQ(third.corners[i].y, first.corners[i].y) << i;
  }
  // The pixels went with the corners, the picture's size kept.
  EXPECT_NEAR(second.drawn.left - first.drawn.left, dx * perScreen, 3 * perScreen);
  EXPECT_NEAR(second.drawn.top - first.drawn.top, dy * perScreen, 3 * perScreen);
  EXPECT_NEAR(second.drawn.right - second.drawn.left, first.drawn.right - first.drawn.left, 2);
  EXPECT_EQ(third.drawn.left, first.drawn.left);
  EXPECT_EQ(third.drawn.top, first.drawn.top);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TemplateJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace templatejourney_test
